// Process entry of Zv.exe.
#include <windows.h>

#include <cstdio>

#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvStartup.h"
#include "client/net/AlertShow.h"
#include "client/core/EdError.h"
#include "client/core/WebPage.h"
#include "client/core/CfgSettings.h"
#include "Products/Zv/ZvSettings.h"
#include "client/net/DiagLib.h"
#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/DnResolve.h"
#include "client/net/DnSplash.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/FcSrv.h"
#include "client/net/GcConn.h"
#include "platform/OsPath.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "client/net/FileProvider.h"
#include "platform/ImeInput.h"
#include "platform/OsClipboard.h"
#include "platform/OsDll.h"
#include "platform/OsWindow.h"
#include "client/core/Param.h"
#include "client/game/ConstText.h"
#include "platform/InFolder.h"
#include "platform/InInstall.h"
#include "platform/OsInstance.h"
#include "platform/OsPatch.h"

namespace {

DWORD g_startTick = 0;

// One timed line from process start to the root's first drawn frame.
void pFirstFrameDrawn() {
    unsigned long ms = GetTickCount() - g_startTick;
    LogPrintfA(2, "Zv: first frame drawn %lu ms after start", ms);
    std::fprintf(stderr, "Zv: first frame drawn %lu ms after start\n", ms);
    std::fflush(stderr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Libraries come from the system folder and the program's, never the current one.
    OsDllRestrictSearch();
    g_startTick = GetTickCount();
    // From here on every failed check and unhandled exception ends in a crash report.
    EdErrorInstall();
    OsWindowSetLanguage(OsGetCodePageIndex(), OsGetUserLanguage());
    // The command line is read from the process by the option parser.
    // Paths and archive files open through the asynchronous file layer.
    FileProviderInstall();
    // The graphics engine's device back ends that this program links.
    static const GrBackEnds kBackEnds = {DxDdiExecute, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    // The deployment's settings beside the program: servers, keys and the
    // report mail (the "authsrv" option, parsed later, still wins).
    char16_t dir[FILE_PATH_CHARS];
    char16_t path[FILE_PATH_CHARS];
    PathGetModuleDir(dir, FILE_PATH_CHARS);
    PathCombine(path, dir, u"Zv.settings", FILE_PATH_CHARS);
    if (CfgSettingsLoadFile(path)) ZvSettingsApply();
    FcSrvHooks srvHooks{};
    srvHooks.lookup = DnResolveLookup;
    FcSrvSetHooks(&srvHooks);
    // The download front end: the archive beside the program, filled from
    // the file servers behind the splash at start.
    ZvSteps steps = ZvDefaultSteps();
    steps.dnSetEnabled = [](uint32_t on) { DnSetEnabled(on != 0); };
    // Install integration: the install texts, the install check and its
    // values; before the archive opens, a pending self-update step and the
    // single-instance check.
    static const InInstallHooks kInstallHooks = {DnShowInstallChoice,
                                                 [] { return ParamGetFlag(PARAM_UNINSTALL) != 0; }};
    InSetInstallHooks(&kInstallHooks);
    // The install splash asks for, and checks, the install folder.
    static const DnSplashInstallHooks kSplashHooks = {
        [](uint32_t n, char16_t* out) { return InGetInstallPath(n, out); }, InFolderCheck,
        InFolderBrowse, InFolderGetDefault};
    DnSplashSetInstallHooks(&kSplashHooks);
    steps.installInit = InInstallInit;
    steps.getUserDir = InGetUserDir;
    steps.installCheck = MainInstCheck;
    steps.installFlag = MainInstIsRunningFromInstall;
    steps.getTerritory = InGetTerritory;
    steps.setTerritory = InSetTerritory;
    steps.dnInitialize = []() -> uint32_t {
        if (!OsPatchFinish(DnUpdateVerify)) return 0;
        uint32_t timedOut = 0;
        if (OsSingleInstanceCheck("Zarvane", &timedOut) != 0) {
            if (timedOut) DnHooksInUse().showError(ConstTxtEmbGetText(11));
            DnArchiveOpen(false);
            return 0;
        }
        return DnInitialize() ? 1 : 0;
    };
    steps.dnStart = [](uint32_t notInstalled, uint32_t image, uint32_t update, uint32_t zero,
                       uint32_t fqdn) -> uint32_t {
        return DnStart(notInstalled != 0, image != 0, update != 0, zero, fqdn != 0) ? 1 : 0;
    };
    steps.dnCloseSplash = DnCloseSplash;
    // The "diag" option runs the network diagnostic's window and ends.
    steps.diagRunDialog = DiagRunDialog;
    steps.dnShutdown = DnShutdown;
    // Sound: the device the options choose, its category and environment
    // files, and the focus that mutes it in the background.
    steps.sndSetParam = SndSetParam;
    steps.sndSetDeviceKind = SndSetDevice;
    steps.sndLoadCategories = SndCategoryLoadFile;
    steps.sndLoadFile2 = [](const char16_t* name) { SndEnvironmentLoadFile(name); };
    steps.sndInit = SndInit;
    steps.sndShutdown = SndShutdown;
    steps.sndSetFocus = [](uint32_t focus) { SndSetAppActive(focus != 0); };
    // The user interface on the graphics device: its alerts and the game
    // window's minimise and restore come from the platform.
    UiStartHooks uiHooks{};
    uiHooks.alertShow = AlertShow;
    uiHooks.alertAsk = AlertAsk;
    uiHooks.windowMinimize = OsWindowMinimize;
    uiHooks.windowRestore = OsWindowRestore;
    uiHooks.firstFrameDrawn = pFirstFrameDrawn;
    UiSetStartHooks(&uiHooks);
    // The edit boxes and the input-method windows reach the platform's input
    // method through the device (commands) and the IME layer (text, caret,
    // composition place, candidate pages), and the clipboard.
    static const CtlEditServices kEditServices = {
        [](uint32_t command) { GrDevImeCommand(nullptr, command, 0, 0); },
        nullptr,
        [](const char16_t* text, uint32_t length) { ImeEditSetText(text, length); },
        ImeEditSetSelection,
        ImeEditSetTextRect,
        OsClipboardGetText,
        OsClipboardSetText,
        nullptr};
    CtlEditSetServices(&kEditServices);
    static const CtlImeServices kImeServices = {
        [](uint32_t command, uint32_t a, uint32_t b) { GrDevImeCommand(nullptr, command, a, b); },
        ImeSendPageDown, ImeSendPageUp};
    CtlImeSetServices(&kImeServices);
    steps.uiInit = ZvUiInit;
    steps.uiCreateRoot = UiCreateRoot;
    steps.uiShutdown = UiStop;
    ZvStateInit(&steps);
    return ZvRun();
}
