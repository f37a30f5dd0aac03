#pragma once
// The splash window that the start-up download runs behind: its pages
// (connecting, progress, failed, closed), refreshed from the tracker.
// The portable part decides what is shown; the window is a download dialog
// (DnDlg.h) with the progress page and the failure panel.

#include <cstdint>

#include "client/net/FcApi.h"

class DnSplashView {
public:
    virtual ~DnSplashView() = default;
    // false once the user closed the window.
    virtual bool Update(uint32_t state, const FcProgress& progress) = 0;
    // true while the download may go on to its next stage.
    virtual bool MayContinue() = 0;
};

// A splash dialog; it brackets its life with DnTrackBegin and DnTrackEnd.
// The install variant (the program runs from elsewhere) connects, then asks
// for or checks the install folder, then shows the download.
DnSplashView* DnSplashCreate(bool installVariant);

// The install variant asks the front end's hooks (DnHooks) for the installed
// path, the folder check, the folder dialog and the default folder.

// Install splash pages.
enum : uint32_t {
    DN_INSTALL_START = 0,
    DN_INSTALL_CONNECTING = 1,
    DN_INSTALL_FOLDER = 2,
    DN_INSTALL_CHECK = 3,
    DN_INSTALL_DOWNLOADING = 4,
    DN_INSTALL_NO_CONNECTION = 5,
    DN_INSTALL_FAILED = 6,
    DN_INSTALL_CLOSED = 7,
};
// The install variant's page (0 for a normal splash).
uint32_t DnSplashGetPage(DnSplashView* view);
// The install folder the install variant settled on (n characters).
void DnSplashGetFolder(DnSplashView* view, uint32_t n, char16_t* out);
// Shows the install variant's page for a failed install of the program.
void DnSplashShowInstallFailed(DnSplashView* view);
// The connection animation's bar (0..4096) after elapsedMs.
uint32_t DnSplashAnimationSteps(uint32_t elapsedMs);
// The dialog that shows the install variant (tests look at its controls).
class AlertDlg* DnSplashGetDialog(DnSplashView* view);

// What the window shows now (also the test's view of it).
struct DnSplashShown {
    uint32_t page;  // 0 connecting, 1 progress, 2 failed, 3 closed
    uint32_t percent;
    char status[64];
    char files[64];
    uint32_t refreshes;  // texts refreshed so far
};
// The figures of a normal splash made by DnSplashCreate (null for the install variant).
const DnSplashShown* DnSplashGetShown(DnSplashView* view);
// Presses the "OK" button of the failure panel or, on the install variant,
// of the folder page or a failure page (as the window does on a click).
void DnSplashPressOk(DnSplashView* view);

// ---- The window --------------------------------------------------
struct DnSplashWindow;
DnSplashWindow* DnSplashWindowCreate();
void DnSplashWindowShow(DnSplashWindow* window, const DnSplashShown& shown);
// One step of the message pump; false when the window was closed. Sets
// *okPressed when the failure panel's button was pressed.
bool DnSplashWindowPump(DnSplashWindow* window, bool* okPressed);
void DnSplashWindowDestroy(DnSplashWindow* window);
