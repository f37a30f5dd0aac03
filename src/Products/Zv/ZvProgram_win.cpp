// Fills the program's start-up steps and the Windows bindings' tables: the
// graphics back ends, install integration, the download front end's steps,
// sound, the UI's alerts and window calls, the edit and IME services, and
// joins the network, game-state and UI wiring of ZvNet, ZvGame and ZvUi.
#include "Products/Zv/ZvProgram.h"

#include <windows.h>

#include <cstdio>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/UiHooks.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvMap.h"
#include "Products/Zv/ZvNet.h"
#include "Products/Zv/ZvUi.h"
#include "client/core/EvtInput.h"
#include "client/core/Param.h"
#include "client/game/ConstText.h"
#include "client/net/AlertShow.h"
#include "client/net/DiagLib.h"
#include "client/net/DnApi.h"
#include "client/net/DnDlg.h"
#include "client/net/DnSplash.h"
#include "client/net/DnUpdateSig.h"
#include "client/net/FcSrv.h"
#include "client/net/GcApi.h"
#include "platform/ImeInput.h"
#include "platform/InInstall.h"
#include "platform/OsClipboard.h"
#include "platform/OsInstance.h"
#include "platform/OsPath.h"
#include "platform/OsPatch.h"
#include "platform/OsStr.h"
#include "platform/OsWindow.h"

namespace {

constexpr uint32_t kKeyCapsLock = 5;

DWORD g_startTick = GetTickCount();

// One timed line from process start to the root's first drawn frame.
void pFirstFrameDrawn() {
    unsigned long ms = GetTickCount() - g_startTick;
    LogPrintfA(2, "Zv: first frame drawn %lu ms after start", ms);
    std::fprintf(stderr, "Zv: first frame drawn %lu ms after start\n", ms);
    std::fflush(stderr);
}

// One timed line from process start to the first drawn frame that shows the
// login dialog with its fields.
void pLoginScreenDrawn() {
    unsigned long ms = GetTickCount() - g_startTick;
    LogPrintfA(2, "Zv: login screen drawn %lu ms after start", ms);
    std::fprintf(stderr, "Zv: login screen drawn %lu ms after start\n", ms);
    std::fflush(stderr);
}

// Started with a standard error (a pipe or a file, as the start-up tests and
// scripts give it), the program copies its error lines there, so that what
// went wrong is seen outside the process; a program started from the desktop
// has none and writes nothing.
void pLogToStdErr(uint32_t level, const char16_t* text) {
    if (level < kLogError) return;
    char line[kLogLineChars * 3];
    StrUtf16ToUtf8(line, text, sizeof(line));
    std::fprintf(stderr, "%s: %s\n", LogLevelName(level), line);
    std::fflush(stderr);
}

uint32_t pDnInitialize() {
    if (!OsPatchFinish(DnUpdateVerify)) return 0;
    uint32_t timedOut = 0;
    if (OsSingleInstanceCheck("Zarvane", &timedOut) != 0) {
        if (timedOut) DnHooksInUse().showError(ConstTxtEmbGetText(11));
        DnArchiveOpen(false);
        return 0;
    }
    return DnInitialize() ? 1 : 0;
}

uint32_t pDnStart(uint32_t notInstalled, uint32_t image, uint32_t update, uint32_t zero,
                  uint32_t fqdn) {
    return DnStart(notInstalled != 0, image != 0, update != 0, zero, fqdn != 0) ? 1 : 0;
}

// Install integration: the install texts, the install check and its values;
// the install splash asks for, and checks, the install folder.
void pWireInstall(ZvSteps* s) {
    static const InInstallHooks kInstallHooks = {DnShowInstallChoice,
                                                 [] { return ParamGetFlag(PARAM_UNINSTALL) != 0; }};
    InSetInstallHooks(&kInstallHooks);
    s->installInit = InInstallInit;
    s->getUserDir = InGetUserDir;
    s->installCheck = MainInstCheck;
    s->installFlag = MainInstIsRunningFromInstall;
    s->getTerritory = InGetTerritory;
    s->setTerritory = InSetTerritory;
}

// The download front end: the archive beside the program, filled from the
// file servers behind the splash at start; a pending self-update step and the
// single-instance check come before the archive opens. The server client
// starts on the port of the file client that the front end started.
void pWireDownload(ZvSteps* s) {
    s->fcSrvGetPort = FcSrvGetPort;
    s->gcApiInit = ZvNetGcApiInit;
    s->gcApiShutdown = GcApiShutdown;
    s->dnSetEnabled = [](uint32_t on) { DnSetEnabled(on != 0); };
    s->dnInitialize = pDnInitialize;
    s->dnStart = pDnStart;
    s->dnCloseSplash = DnCloseSplash;
    s->dnShutdown = DnShutdown;
    // The "diag" option runs the network diagnostic's window and ends.
    // Its report goes into the user folder, made when missing.
    s->diagRunDialog = [](const char16_t* logPath) {
        PathCreateDirectory(logPath, PATH_DIR_OF_FILE | PATH_DIR_ALL_LEVELS);
        DiagRunDialog(logPath);
    };
}

// Sound: the device the options choose, its category and environment files,
// and the focus that mutes it in the background.
void pWireSound(ZvSteps* s) {
    s->sndSetParam = SndSetParam;
    s->sndSetDeviceKind = SndSetDevice;
    s->sndLoadCategories = SndCategoryLoadFile;
    s->sndLoadFile2 = [](const char16_t* name) { SndEnvironmentLoadFile(name); };
    s->sndInit = SndInit;
    s->sndShutdown = SndShutdown;
    s->sndSetFocus = [](uint32_t focus) { SndSetAppActive(focus != 0); };
}

// The edit boxes and the input-method windows reach the platform's input
// method through the device (commands), the input state (status, Caps Lock)
// and the IME layer (text, caret, composition place, candidate pages), and
// the clipboard.
void pWireEdit() {
    static const CtlEditServices kEditServices = {
        [](uint32_t command) { GrDevImeCommand(nullptr, command, 0, 0); },
        [](uint32_t status, uint32_t language) {
            const EvtImeStatus pair = {0, status, language};
            EvtSetImeStatus(&pair);
        },
        [](const char16_t* text, uint32_t length) { ImeSetText(text, length); },
        ImeSetSelection,
        ImeSetCompositionPos,
        OsClipboardGetText,
        OsClipboardSetText,
        [] { return EvtIsKeyToggled(kKeyCapsLock); },
        [](uint32_t command, uint32_t a, uint32_t b) { GrDevImeCommand(nullptr, command, a, b); },
        ImeSendPageDownKey,
        ImeSendPageUpKey};
    CtlEditSetServices(&kEditServices);
}

// Screen capture looks for its folder among the directories.
uint32_t pFolderExists(const char16_t* path) {
    Array<PathFindRecord> found;
    PathFindFiles(&found, path, PATH_FIND_DIRS);
    const uint32_t exists = found.Empty() ? 0u : 1u;
    found.Free();
    return exists;
}

}  // namespace

void ZvWireProgram(ZvSteps* steps) {
    // Log lines in 8 bits widen through the system's code page.
    LogSetAnsiToWideProc(OsStrAnsiToWide);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err != nullptr && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN)
        LogAddSink(pLogToStdErr);
    // The graphics engine's device back ends that this program links.
    static const GrBackEnds kBackEnds = {DxDdiExecute, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    pWireInstall(steps);
    pWireDownload(steps);
    pWireSound(steps);
    // The server client, the download front end's services, the game state.
    ZvNetInstall();
    // A context's map goes with the context.
    ZvMapInstall();
    // The user interface on the graphics device: its alerts and the game
    // window's minimise and restore come from the platform.
    UiHooks ui = UiGetHooks();
    ui.start = ZvUiStartHooks();
    ui.start.alertShow = AlertShow;
    ui.start.alertAsk = AlertAsk;
    ui.start.windowMinimize = OsWindowMinimize;
    ui.start.windowRestore = OsWindowRestore;
    ui.start.firstFrameDrawn = pFirstFrameDrawn;
    ui.start.loginScreenDrawn = pLoginScreenDrawn;
    // Screenshots go to the user's folder.
    ui.screen = ZvUiScreenHooks();
    ui.screen.userDir = InGetUserDir;
    UiSetHooks(&ui);
    ZvUiInstall();
    pWireEdit();
    steps->uiInit = ZvUiInit;
    steps->uiCreateRoot = UiCreateRoot;
    steps->uiShutdown = UiStop;
    steps->folderExists = pFolderExists;
}
