// The host build has no windows: the splash logs what it would show.
#include "Base/rtl/Log.h"
#include "client/net/DnSplash.h"

struct DnSplashWindow {
    int unused;
};

DnSplashWindow* DnSplashWindowCreate() { return new DnSplashWindow{0}; }

void DnSplashWindowShow(DnSplashWindow*, const DnSplashShown& shown) {
    LogPrintfA(2, "Dn: splash %u%% %s %s", shown.percent, shown.status, shown.files);
}

bool DnSplashWindowPump(DnSplashWindow*, bool* okPressed) {
    *okPressed = false;
    return true;
}

void DnSplashWindowDestroy(DnSplashWindow* window) { delete window; }
