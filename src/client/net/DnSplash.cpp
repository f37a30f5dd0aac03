#include "client/net/DnSplash.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "client/net/DnApi.h"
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
