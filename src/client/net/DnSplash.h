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
DnSplashView* DnSplashCreate(bool installVariant);

// What the window shows now (also the test's view of it).
struct DnSplashShown {
    uint32_t page;  // 0 connecting, 1 progress, 2 failed, 3 closed
    uint32_t percent;
    char status[64];
    char files[64];
    uint32_t refreshes;  // texts refreshed so far
};
// The figures of a splash made by DnSplashCreate.
const DnSplashShown* DnSplashGetShown(DnSplashView* view);
// Presses the failure panel's "OK" button (as the window does on a click).
void DnSplashPressOk(DnSplashView* view);

// ---- The window --------------------------------------------------
struct DnSplashWindow;
DnSplashWindow* DnSplashWindowCreate();
void DnSplashWindowShow(DnSplashWindow* window, const DnSplashShown& shown);
// One step of the message pump; false when the window was closed. Sets
// *okPressed when the failure panel's button was pressed.
bool DnSplashWindowPump(DnSplashWindow* window, bool* okPressed);
void DnSplashWindowDestroy(DnSplashWindow* window);
