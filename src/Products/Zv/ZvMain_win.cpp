// Process entry of Zv.exe.
#include <windows.h>

#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/EdError.h"
#include "client/core/WebPage.h"
#include "client/net/FileProvider.h"
#include "platform/OsWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // From here on every failed check and unhandled exception ends in a crash report.
    EdErrorInstall();
    OsWindowSetLanguage(OsGetCodePageIndex(), OsGetUserLanguage());
    // The command line is read from the process by the option parser.
    // Paths and archive files open through the asynchronous file layer.
    FileProviderInstall();
    // The graphics engine's device back ends that this program links.
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    return ZvRun();
}
