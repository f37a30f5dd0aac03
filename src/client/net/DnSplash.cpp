/*
 * Shows the start-up progress of the file client in one of two views, a plain progress page or an
 * install sequence with a folder choice. The caller makes a view with DnSplashCreate and calls
 * Update repeatedly with the client's state; each call advances the page, refreshes the controls,
 * pumps the window and returns false once the splash is closed. MayContinue tells whether the view
 * is on its progress or download page. Both views open the progress tracker in their constructor
 * and close it in their destructor. The plain view draws through the DnSplashWindow functions at
 * the end, while the install view owns its dialog directly.
 */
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

// Least time in milliseconds between two ordinary refreshes of the progress page.
constexpr uint32_t kRefreshMs = 200;

enum : uint32_t { kPageConnecting = 0, kPageProgress = 1, kPageFailed = 2, kPageClosed = 3 };

// Keeps what is on screen in m_shown, so that the page logic also works when there is no window.
class CNormalSplash final : public DnSplashView {
public:
    CNormalSplash() {
        // Held until the start set is queued: the bar shows that set alone.
        DnTrackBegin(true, false);
        m_window = DnSplashWindowCreate();
        // Zero is kPageConnecting and also means no refresh yet; the first Update relies on both.
        std::memset(&m_shown, 0, sizeof(m_shown));
    }
    ~CNormalSplash() override {
        if (m_window) DnSplashWindowDestroy(m_window);
        DnTrackEnd();
    }

    bool Update(uint32_t state, const FcProgress& progress) override {
        // The connecting page lasts for one call: its text is shown, then the same Update goes on
        // to the first progress refresh.
        if (m_shown.page == kPageConnecting) {
            DnTrackOut none{};
            none.filesRemaining = -1;
            DnTrackStatusText(none, m_shown.status, sizeof(m_shown.status));
            m_shown.page = kPageProgress;
            Show();
        }
        if (m_shown.page == kPageProgress) Refresh(state, progress);
        bool ok = false;
        // Without a window the view counts as alive, and the failed page is then left through
        // Press.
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
        // The unsigned difference from m_lastRefresh stays right when the millisecond counter
        // wraps.
        uint32_t now = DnHooksInUse().now();
        // A failure is shown at once: the page does not refresh after it.
        bool due = m_shown.refreshes == 0 || now - m_lastRefresh >= kRefreshMs ||
                   o.percent == 100 || state > FC_STATE_DONE;
        // Being due is not enough: after the first refresh the summary must have changed too. A
        // change 150 ms after the last refresh waits until 200 ms have passed, unless the
        // percentage is 100 or the state is beyond done. m_lastRefresh moves only when something
        // is shown, so a change after a long quiet spell appears at once.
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
            // Needed in addition to the refresh above, which still showed the progress page; the
            // window adds its failure panel only when it sees kPageFailed.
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

// ---- The install variant

namespace {

constexpr uint32_t kPathChars = 260;
constexpr uint32_t kAnimCost = 4000;
// The connection animation runs at least this long, even if the client is ready sooner.
constexpr uint32_t kReadyAfterMs = 750;
// How long the sweep over the emblem runs before the next page.
constexpr uint32_t kDoneAfterMs = 500;
constexpr uint32_t kFrameGrey = 0xFF404040u;

// The install splash's own window: it notes the command of a click.
class CInstallDlg final : public DnDlg {
public:
    CInstallDlg() : DnDlg(DnDlgText(52), 512, 360, 1) {}
    // Only stores the id. Update acts on it after the pump has returned, so the controls are not
    // replaced from inside the dialog's own callback.
    void OnCommand(uint32_t id) override { command = id; }
    uint32_t command = 0;
};

// A page machine driven by Update: connecting, then the folder page or straight to the check, then
// downloading. A folder that fails the check leads back to the folder page. The failure pages wait
// for their button and then close.
class CInstallSplash final : public DnSplashView {
public:
    CInstallSplash() {
        DnTrackBegin(true, false);
        DnHooksInUse().installFolder(kPathChars, m_folder);
    }
    ~CInstallSplash() override { DnTrackEnd(); }

    bool Update(uint32_t state, const FcProgress& progress) override {
        switch (m_page) {
            case DN_INSTALL_START:
                BuildConnecting();
                m_page = DN_INSTALL_CONNECTING;
                [[fallthrough]];
            case DN_INSTALL_CONNECTING:
                if (state >= FC_STATE_NO_SERVER) {
                    BuildFailure(DN_INSTALL_NO_CONNECTION);
                } else if (Animate(state == 2 || state == 3)) {
                    char16_t installed[kPathChars] = {};
                    // A non-empty installed path skips the folder page, but m_folder still has to
                    // pass the check on the next update.
                    if (DnHooksInUse().getInstallPath(kPathChars, installed) && installed[0] != 0) {
                        BuildDownload();
                        m_page = DN_INSTALL_CHECK;
                    } else {
                        // BuildFolder sets m_page itself; BuildDownload leaves that to its caller,
                        // because the check and download pages share its controls.
                        BuildFolder();
                    }
                }
                break;
            case DN_INSTALL_CHECK:
                if (!DnHooksInUse().folderCheck(nullptr, kPathChars, m_folder)) {
                    BuildFolder();
                } else {
                    BuildDownload();
                    m_page = DN_INSTALL_DOWNLOADING;
                }
                break;
            case DN_INSTALL_DOWNLOADING:
                if (state > FC_STATE_DONE) {
                    BuildFailure(DN_INSTALL_NO_CONNECTION);
                } else {
                    DnTrackOut o{};
                    DnTrackGetProgress(state, &progress, &o);
                    SetValue(5, o.position);
                }
                break;
            default:
                break;
        }
        // Flushed before the pump, which on the folder page waits for the user.
        m_dlg.Flush();
        // Only the folder page waits for the user; every other page keeps going.
        bool alive = m_dlg.HasWindow() && AlertWndPump(m_page == DN_INSTALL_FOLDER);
        uint32_t command = m_dlg.command;
        // Cleared before it is handled, so one click acts once.
        m_dlg.command = 0;
        if (command) OnCommand(command);
        // Comes after the command, so a closed window wins over any page the command has just
        // chosen.
        if (!alive) m_page = DN_INSTALL_CLOSED;
        return m_page != DN_INSTALL_CLOSED;
    }
    bool MayContinue() override { return m_page == DN_INSTALL_DOWNLOADING; }

    void ShowInstallFailed() { BuildFailure(DN_INSTALL_FAILED); }
    // The page's "OK" button, as a click on it.
    void PressOk() {
        // Command 3 moves on to the check page, which the next test does not match, so one press
        // never answers two pages.
        if (m_page == DN_INSTALL_FOLDER) OnCommand(3);
        if (m_page == DN_INSTALL_NO_CONNECTION || m_page == DN_INSTALL_FAILED) OnCommand(4);
    }
    uint32_t Page() const { return m_page; }
    const char16_t* Folder() const { return m_folder; }
    AlertDlg* Dialog() { return &m_dlg; }

private:
    // The ids are those of the page's buttons: 2 browses, 3 accepts the folder, 4 leaves a failure
    // page. An id that does not belong to the current page is ignored.
    void OnCommand(uint32_t id) {
        if (m_page == DN_INSTALL_FOLDER) {
            if (id == 2) {
                char16_t chosen[kPathChars];
                // Browsing works on a copy, so m_folder stays as it was when folderBrowse returns
                // false.
                StrCopyW(chosen, m_folder, kPathChars);
                if (DnHooksInUse().folderBrowse(kPathChars, chosen)) {
                    StrCopyW(m_folder, chosen, kPathChars);
                    BuildFolder();
                }
            } else if (id == 3) {
                // The folder is checked on the next update.
                BuildDownload();
                m_page = DN_INSTALL_CHECK;
            }
        } else if ((m_page == DN_INSTALL_NO_CONNECTION || m_page == DN_INSTALL_FAILED) && id == 4) {
            m_page = DN_INSTALL_CLOSED;
        }
    }

    // The connection animation; true once it is done.
    bool Animate(bool ready) {
        uint32_t now = DnHooksInUse().now();
        if (!m_animStarted) {
            m_animStarted = true;
            m_animStart = now;
        }
        uint32_t elapsed = now - m_animStart;
        if (ready && elapsed >= kReadyAfterMs) {
            if (!m_readySeen) {
                m_readySeen = true;
                m_readyTime = now;
                AlertCtl* controls[] = {
                    new DnCtlImage(0, {415, 292, 495, 356}, DnImageGet(DN_IMAGE_EMBLEM)),
                    new DnCtlSweep(1, {415, 292, 495, 356}, 0xFFE0E0E0u, 0xFF404040u, 0xFF6A6A6Au),
                    nullptr,
                };
                m_dlg.AddControls(controls);
            }
            SetValue(5, 4096);
            SetValue(1, (now - m_readyTime) / 2);
            return now - m_readyTime >= kDoneAfterMs;
        }
        SetValue(5, DnSplashAnimationSteps(elapsed));
        return false;
    }

    // Setting a value on an id the dialog lacks is fatal, so the control is searched for first. An
    // equal value is skipped, which avoids marking the dialog dirty for nothing. Id 0 is shared by
    // several controls and does not suit this method.
    void SetValue(uint32_t id, uint32_t value) {
        for (uint32_t i = 0; i < m_dlg.ControlCount(); ++i) {
            AlertCtl* c = m_dlg.Control(i);
            if (c->id == id && c->Value() != value) {
                m_dlg.SetControlValue(id, value);
                return;
            }
        }
    }

    // Swaps the whole page. The background must be added before the page's controls, or it would
    // cover them. The array has to end with a null pointer.
    void Replace(AlertCtl* const* controls) {
        m_dlg.ClearControls();
        DnDlgAddBackground(&m_dlg);
        m_dlg.AddControls(controls);
        m_dlg.MarkDirty();
    }

    void BuildConnecting() {
        AlertCtl* controls[] = {
            new DnCtlText(0, {60, 298, 502, 326}, DN_COLOR_DARK, 0x100, DnDlgText(15)),
            new DnCtlBar(5, {80, 330, 404, 334}, DN_COLOR_DARK, 0),
            nullptr,
        };
        Replace(controls);
    }

    void BuildFolder() {
        // Three bytes for each of the 260 UTF-16 units, the most UTF-8 needs per unit.
        char path[780];
        StrUtf16ToUtf8(path, m_folder, sizeof(path));
        AlertCtl* controls[] = {
            new DnCtlImage(0, {415, 292, 495, 356}, DnImageGet(DN_IMAGE_EMBLEM)),
            new DnCtlShadeImage(0, {0, 214, 512, 298}, DnImageGet(DN_IMAGE_BANNER)),
            new DnCtlBox(0, {15, 230, 404, 254}, DN_COLOR_FACE),
            new DnCtlFrame(0, {15, 230, 404, 254}, kFrameGrey),
            new DnCtlImage(0, {22, 234, 38, 252}, DnImageGet(DN_IMAGE_PATH_ICON)),
            new DnCtlText(0, {42, 234, 402, 252}, DN_COLOR_BLACK, 0, path),
            new DnCtlButton(3, {417, 258, 496, 282}, DN_COLOR_FACE, DN_COLOR_BLACK,
                            ALERT_CTL_DEFAULT, DnDlgText(13)),
            new DnCtlButton(2, {417, 230, 496, 254}, DN_COLOR_FACE, DN_COLOR_BLACK, 0,
                            DnDlgText(12)),
            nullptr,
        };
        Replace(controls);
        m_page = DN_INSTALL_FOLDER;
    }

    // The bar has the same id 5 as on the connecting page, so SetValue serves both; here it starts
    // again at 0.
    void BuildDownload() {
        AlertCtl* controls[] = {
            new DnCtlImage(0, {415, 292, 495, 356}, DnImageGet(DN_IMAGE_EMBLEM)),
            new DnCtlText(0, {60, 298, 502, 326}, DN_COLOR_DARK, 0x100, DnDlgText(16)),
            new DnCtlBar(5, {80, 330, 404, 334}, DN_COLOR_DARK, 0),
            nullptr,
        };
        Replace(controls);
    }

    void BuildFailure(uint32_t page) {
        bool install = page == DN_INSTALL_FAILED;
        AlertCtl* controls[] = {
            new DnCtlBox(0, {32, 158, 480, 294}, DN_COLOR_PANEL),
            new DnCtlFrame(0, {32, 158, 480, 294}, DN_COLOR_BLACK),
            new DnCtlText(0, {36, 162, 458, 290}, DN_COLOR_WHITE, 0x30, DnDlgText(install ? 9 : 8)),
            new DnCtlButton(4, {388, 258, 468, 282}, DN_COLOR_FACE, DN_COLOR_BLACK, 0,
                            DnDlgText(13)),
            nullptr,
        };
        m_dlg.ClearControls();
        DnDlgAddBackground(&m_dlg);
        // The emblem goes in before the panel because the two overlap between y = 292 and 294, and
        // the panel must lie on top. This extra step between background and panel is why Replace
        // is not used.
        if (install) {
            AlertCtl* emblem[] = {
                new DnCtlImage(0, {415, 292, 495, 356}, DnImageGet(DN_IMAGE_EMBLEM)),
                nullptr,
            };
            m_dlg.AddControls(emblem);
        }
        m_dlg.AddControls(controls);
        m_dlg.MarkDirty();
        m_page = page;
    }

    CInstallDlg m_dlg;
    uint32_t m_page = DN_INSTALL_START;
    char16_t m_folder[kPathChars] = {};
    bool m_animStarted = false, m_readySeen = false;
    uint32_t m_animStart = 0, m_readyTime = 0;
};

}  // namespace

// Turns elapsed time into a bar value from 0 to 4096 that climbs ever more slowly. A step takes
// cost / 4096 ms, and each step raises the cost by about a thousandth. The first 32 steps round
// down to 0 ms, so 0 ms gives 0, 1 ms gives 33, 2 ms still 33 and 3 ms gives 34. The loop
// condition guarantees t >= cost / 4096, so the subtraction cannot wrap.
uint32_t DnSplashAnimationSteps(uint32_t elapsedMs) {
    uint64_t t = elapsedMs;
    uint64_t cost = kAnimCost;
    uint32_t k = 0;
    while (k < 4096 && t * 4096 / cost >= 1) {
        t -= cost / 4096;
        cost += cost / 1024;
        ++k;
    }
    return k;
}

// The caller owns the view. Creating it already starts the tracker, and deleting it ends the
// tracking.
DnSplashView* DnSplashCreate(bool installVariant) {
    if (installVariant) return new CInstallSplash;
    return new CNormalSplash;
}

// Null for an install view. The result points into the view and is valid only as long as the view
// lives.
const DnSplashShown* DnSplashGetShown(DnSplashView* view) {
    auto* splash = dynamic_cast<CNormalSplash*>(view);
    return splash ? &splash->Shown() : nullptr;
}

void DnSplashPressOk(DnSplashView* view) {
    if (auto* splash = dynamic_cast<CNormalSplash*>(view)) splash->Press();
    if (auto* splash = dynamic_cast<CInstallSplash*>(view)) splash->PressOk();
}

// Gives 0 for a normal splash or a null view.
uint32_t DnSplashGetPage(DnSplashView* view) {
    auto* splash = dynamic_cast<CInstallSplash*>(view);
    return splash ? splash->Page() : 0;
}

void DnSplashGetFolder(DnSplashView* view, uint32_t n, char16_t* out) {
    auto* splash = dynamic_cast<CInstallSplash*>(view);
    StrCopyW(out, splash ? splash->Folder() : u"", n);
}

void DnSplashShowInstallFailed(DnSplashView* view) {
    auto* splash = dynamic_cast<CInstallSplash*>(view);
    if (splash) splash->ShowInstallFailed();
}

// The dialog is a member of the install view, so the caller must not delete it; a normal splash
// gives null.
AlertDlg* DnSplashGetDialog(DnSplashView* view) {
    auto* splash = dynamic_cast<CInstallSplash*>(view);
    return splash ? splash->Dialog() : nullptr;
}

// ---- The window: a download dialog with the progress page and, after a
// failure, the failure panel over it.

namespace {

class CSplashDlg final : public DnDlg {
public:
    CSplashDlg() : DnDlg(DnDlgText(52), 512, 360, 1) {}
    // The press is remembered until DnSplashWindowPump collects it; id 6 is the button on the
    // failure panel.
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
    // failurePanel makes sure the panel is added once, however often a failed page is shown. The
    // progress controls stay beneath it, so the three updates above still find their ids.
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
    // Once the window is gone nothing is pumped, but a press noted earlier is still reported and
    // then reset, so it counts once.
    bool alive = w->dlg.HasWindow() && AlertWndPump(false);
    *okPressed = w->dlg.okPressed;
    w->dlg.okPressed = false;
    return alive;
}

void DnSplashWindowDestroy(DnSplashWindow* w) { delete w; }
