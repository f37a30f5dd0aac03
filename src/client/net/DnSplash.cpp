#include "client/net/DnSplash.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/net/AlertDlg.h"
#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/DnServices.h"
#include "client/net/DnTrack.h"

namespace {

constexpr uint32_t kRefreshMs = 200;

enum : uint32_t { kPageConnecting = 0, kPageProgress = 1, kPageFailed = 2, kPageClosed = 3 };

class CNormalSplash final : public DnSplashView {
public:
    CNormalSplash() {
        DnTrackBegin(false, false);
        m_window = DnSplashWindowCreate();
        std::memset(&m_shown, 0, sizeof(m_shown));
    }
    ~CNormalSplash() override {
        if (m_window) DnSplashWindowDestroy(m_window);
        DnTrackEnd();
    }

    bool Update(uint32_t state, const FcProgress& progress) override {
        if (m_shown.page == kPageConnecting) {
            DnTrackOut none{};
            none.filesRemaining = -1;
            DnTrackStatusText(none, m_shown.status, sizeof(m_shown.status));
            m_shown.page = kPageProgress;
            Show();
        }
        if (m_shown.page == kPageProgress) Refresh(state, progress);
        bool ok = false;
        bool alive = m_window ? DnSplashWindowPump(m_window, &ok) : true;
        if (ok) Press();
        if (!alive) m_shown.page = kPageClosed;
        return m_shown.page != kPageClosed;
    }
    bool MayContinue() override { return m_shown.page == kPageProgress; }

    void Press() {
        if (m_shown.page == kPageFailed) m_shown.page = kPageClosed;
    }
    const DnSplashShown& Shown() const { return m_shown; }

private:
    void Refresh(uint32_t state, const FcProgress& progress) {
        DnTrackOut o{};
        DnTrackGetProgress(state, &progress, &o);
        uint32_t now = DnHooksInUse().now();
        bool due = m_shown.refreshes == 0 || now - m_lastRefresh >= kRefreshMs || o.percent == 100;
        if (due && (m_shown.refreshes == 0 || o.summary != m_summary)) {
            m_summary = o.summary;
            m_lastRefresh = now;
            m_shown.percent = o.percent;
            DnTrackStatusText(o, m_shown.status, sizeof(m_shown.status));
            DnTrackFilesText(o.filesRemaining, m_shown.files, sizeof(m_shown.files));
            m_shown.refreshes += 1;
            Show();
        }
        if (state > FC_STATE_DONE) {
            ASSERTMSG(state == FC_STATE_NO_SERVER, "file client state out of range");
            m_shown.page = kPageFailed;
            Show();
        }
    }
    void Show() {
        if (m_window) DnSplashWindowShow(m_window, m_shown);
    }

    DnSplashWindow* m_window = nullptr;
    DnSplashShown m_shown;
    uint32_t m_summary = 0;
    uint32_t m_lastRefresh = 0;
};

}  // namespace

DnSplashView* DnSplashCreate(bool) {
    // The install variant shows the same progress; the install-location pages
    // belong to the install check.
    return new CNormalSplash;
}

const DnSplashShown* DnSplashGetShown(DnSplashView* view) {
    auto* splash = static_cast<CNormalSplash*>(view);
    return splash ? &splash->Shown() : nullptr;
}

void DnSplashPressOk(DnSplashView* view) {
    auto* splash = static_cast<CNormalSplash*>(view);
    if (splash) splash->Press();
}

// ---- The window: a download dialog with the progress page and, after a
// failure, the failure panel over it.

namespace {

class CSplashDlg final : public DnDlg {
public:
    CSplashDlg() : DnDlg(DnDlgText(52), 512, 360, 1) {}
    void OnCommand(uint32_t id) override {
        if (id == 6) okPressed = true;
    }
    bool okPressed = false;
};

}  // namespace

struct DnSplashWindow {
    CSplashDlg dlg;
    bool failurePanel = false;
};

DnSplashWindow* DnSplashWindowCreate() {
    auto* w = new DnSplashWindow;
    DnDlgAddBackground(&w->dlg);
    AlertCtl* controls[] = {
        new DnCtlText(3, {28, 234, 484, 254}, DN_COLOR_LIGHT, 0x20, DnDlgText(14)),
        new DnCtlText(4, {28, 234, 484, 254}, DN_COLOR_LIGHT, 0x22, ""),
        new DnCtlPercent(2, {28, 254, 484, 278}, DN_COLOR_DARK, DN_COLOR_LIGHT, 0),
        nullptr,
    };
    w->dlg.AddControls(controls);
    return w;
}

void DnSplashWindowShow(DnSplashWindow* w, const DnSplashShown& shown) {
    w->dlg.SetControlText(3, shown.status);
    w->dlg.SetControlText(4, shown.files);
    w->dlg.SetControlValue(2, shown.percent);
    if (shown.page == kPageFailed && !w->failurePanel) {
        w->failurePanel = true;
        AlertCtl* controls[] = {
            new DnCtlBox(0, {20, 180, 492, 340}, 0xC0C02040u),
            new DnCtlFrame(0, {20, 180, 492, 340}, 0xFFC02040u),
            new DnCtlText(0, {24, 184, 470, 334}, 0xFFFFFFE0u, 0x30, DnDlgText(8)),
            new DnCtlButton(6, {400, 308, 484, 332}, 0xE0E0E0C0u, 0x20202020u, ALERT_CTL_DEFAULT,
                            DnDlgText(13)),
            nullptr,
        };
        w->dlg.AddControls(controls);
    }
    w->dlg.Flush();
}

bool DnSplashWindowPump(DnSplashWindow* w, bool* okPressed) {
    bool alive = w->dlg.HasWindow() && AlertWndPump(false);
    *okPressed = w->dlg.okPressed;
    w->dlg.okPressed = false;
    return alive;
}

void DnSplashWindowDestroy(DnSplashWindow* w) { delete w; }
