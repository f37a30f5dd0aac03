// Process entry of Zv.exe: the start-up steps in their order.
#include <windows.h>

#include "Base/rtl/File.h"
#include "Base/rtl/Path.h"
#include "Products/Zv/ZvProgram.h"
#include "Products/Zv/ZvSettings.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/CfgSettings.h"
#include "client/core/EdError.h"
#include "client/core/WebPage.h"
#include "client/net/FileProvider.h"
#include "platform/OsDll.h"
#include "platform/OsPath.h"
#include "platform/OsWindow.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries come from the system folder and the program's, never the current one.
    OsDllRestrictSearch();
    // From here on every failed check and unhandled exception ends in a crash report.
    EdErrorInstall();
    OsWindowSetLanguage(OsGetCodePageIndex(), OsGetUserLanguage());
    // The command line is read from the process by the option parser.
    // Paths and archive files open through the asynchronous file layer.
    FileProviderInstall();
    // The deployment's settings beside the program: servers, keys, the
    // manifest and the report mail (the "authsrv" option, parsed later, still wins).
    char16_t dir[FILE_PATH_CHARS];
    char16_t path[FILE_PATH_CHARS];
    PathGetModuleDir(dir, FILE_PATH_CHARS);
    PathCombine(path, dir, u"Zv.settings", FILE_PATH_CHARS);
    if (CfgSettingsLoadFile(path)) ZvSettingsApply();
    // Every module's step and every table the modules call up through.
    ZvSteps steps = ZvDefaultSteps();
    ZvWireProgram(&steps);
    ZvStateInit(&steps);
    return ZvRun();
}
