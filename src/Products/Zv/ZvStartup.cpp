/*
 * Runs the program's life in fixed phases that the process core calls through the ZvProgram table:
 * start-up, start of the context, focus changes, quit and shutdown. Each phase mixes direct engine
 * calls with optional slots from the installed ZvSteps table, skipping most empty slots. One
 * process-wide ZvState carries the steps, the log reader, the install flag and the download front
 * end's started mark from one phase to the next. A phase that cannot go on requests a quit through
 * the event system and returns early, so the later phases must cope with a run that was only
 * partly started.
 */
#include "Products/Zv/ZvStartup.h"

#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Trn.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/model/Model.h"
#include "Engine/sound/DsDev.h"
#include "Engine/sound/FModDev.h"
#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndDevices.h"
#include "client/core/CfgSettings.h"
#include "client/core/EdMail.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/ConstText.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/net/GcConn.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvMap.h"
#include "Products/Zv/ZvPrefs.h"
#include "Products/Zv/ZvUi.h"

namespace {

constexpr uint32_t kBuiltinTextId = 100267;
constexpr FileId kSoundCategoryFile = 175192;
constexpr FileId kSoundFile2 = 175191;
// Valid territories run from 0 to 6; ZvOnStart replaces any other value with the stored
// preference.
constexpr uint32_t kTerritoryCount = 7;
constexpr uint32_t kPrNumberTerritory = 21;
constexpr uint32_t kPrNumberLastDevice = 12;

// The run's state, shared by all phases. dnStarted and logReader tell ZvShutdown what there is to
// undo; installFlag is read in ZvStartup and used in ZvOnStart.
struct ZvState {
    bool installed = false;
    ZvSteps steps{};
    LogQueueRec* logReader = nullptr;
    uint32_t dnStarted = 0;
    uint32_t installFlag = 0;
};

ZvState& pState() {
    static ZvState* state = new ZvState;  // lives past static destruction
    return *state;
}

// Installs the defaults on first use, so a phase works without an earlier ZvStateInit. The
// reference points into the shared state: a later ZvStateInit or ZvStateShutdown changes what it
// shows.
const ZvSteps& pSteps() {
    ZvState& s = pState();
    if (!s.installed) ZvStateInit(nullptr);
    return s.steps;
}

// Names the step about to run in the test's trace.
void pTrace(const char* step) {
    if (pSteps().trace) pSteps().trace(step);
}

void pRunNetDiag(const char16_t* userDir) {
    char16_t logPath[260];
    PathCombine(logPath, userDir, u"NetworkDiag.log", 260);
    if (pSteps().diagRunDialog) pSteps().diagRunDialog(logPath);
}

// Only requests the quit and comes back, so the caller must return straight after it or start-up
// would go on.
void pQuitAndEnd(const char* why) {
    LogPrintfA(0, "Zv: start-up ends (%s)", why);
    pTrace("requestQuit");
    EvtRequestQuit();
}

// The game window's size in pixels: the current display mode's.
}  // namespace

uint32_t ZvUiInit(LogQueueRec**, ClientConfig* config) {
    // A deployment that knows its video card presets the last device seen.
    if (const char* device = CfgSettingsGet("ui.last-device")) {
        // The number must be the entire text: "12x" leaves end at the x and empty text leaves end
        // at the start, and both are refused with the stored preference kept.
        const char* end = nullptr;
        uint32_t id = StrToUintA(device, &end, 10);
        if (end != device && end != nullptr && *end == 0)
            PrSetNumber(kPrNumberLastDevice, id);
        else
            LogPrintfA(0, "Settings: ui.last-device refused; the preference stays");
    }
    // The game-rule rows the UI start reads (text files, fonts, styles), and
    // the text store's way to the text files they name.
    ZvGameLoadTables();
    // Comes after ZvGameLoadTables because the text files are named by rows that it loads; both
    // must precede UiStart, which reads those rows.
    ZvUiInstallTextFiles();
    FrDriverSteps steps{};
    steps.folderExists = pSteps().folderExists;
    FrSetDriverSteps(&steps);
    return UiStart(config);
}

// Can run without ZvStartup, since pSteps installs the defaults when needed. An empty getUserDir
// slot falls back to the platform hook, and without a diagRunDialog slot nothing is shown.
void ZvRunNetDiag() {
    const ZvSteps& st = pSteps();
    char16_t userDir[260];
    userDir[0] = 0;
    (st.getUserDir ? st.getUserDir : MainCliDefaultHooks().getUserDir)(userDir, 260);
    pRunNetDiag(userDir);
}

// Slots not set here stay null. ZvStartup and ZvShutdown call the platform slots copied here,
// except getUserDir, without a null test, so a custom table should start from this one.
ZvSteps ZvDefaultSteps() {
    const MainCliHooks& h = MainCliDefaultHooks();
    ZvSteps s{};
    s.setDirToModule = h.setDirToModule;
    s.getUserLanguage = h.getUserLanguage;
    s.watchdogConfigure = h.watchdogConfigure;
    s.parseParams = h.parseParams;
    s.setUserDir = h.setUserDir;
    s.runMediaCenter = h.runMediaCenter;
    s.getUserDir = h.getUserDir;
    return s;
}

// Copies the table, so the caller's may go out of scope. A given table is used as it is, with no
// defaults merged into its empty slots. The log reader is dropped without being closed, so this
// belongs before ZvStartup or after ZvShutdown, not between them.
void ZvStateInit(const ZvSteps* steps) {
    ZvState& s = pState();
    s.steps = steps ? *steps : ZvDefaultSteps();
    s.installed = true;
    // The sound devices the program links, and the map the occlusion asks.
    static const SndDevices kSndDevices{SndFModDevice, SndDsDevice, SndMuteDevice,
                                        ZvMapSoundIsLoaded, ZvMapSoundTraceRay};
    SndSetDevices(&kSndDevices);
    s.logReader = nullptr;
    s.dnStarted = 0;
    s.installFlag = 0;
}

void ZvStateShutdown() {
    ZvState& s = pState();
    s = ZvState{};
}

// The order carries the dependencies: options are parsed before any is tested, the user folder is
// set before the diagnostic writes its report there, and preferences are loaded before the
// configuration is built. Each early return has already requested a quit.
void ZvStartup() {
    const ZvSteps& st = pSteps();
    ZvState& s = pState();
    st.setDirToModule();
    const uint32_t language = st.getUserLanguage();
    pTrace("urlSetLanguage");
    OsUrlSetLanguage(language);
    // The crash dialog's texts come from the built-in text rows.
    pTrace("crashSetText");
    // Uses built-in texts 42 to 51, the ten that follow the fifteen install texts 27 to 41 fetched
    // further down.
    for (uint32_t i = 0; i < 10; ++i) EdSetDialogText(i, ConstTxtEmbGetText(42 + i));
    pTrace("logQueueOpen");
    s.logReader = LogQueueOpen(0);
    st.watchdogConfigure(1, 0);
    st.parseParams();
    if (ParamGetFlag(PARAM_EXIT)) {
        pQuitAndEnd("exit");
        return;
    }
    if (st.installInit) {
        const char* texts[15];
        for (uint32_t i = 0; i < 15; ++i) texts[i] = ConstTxtEmbGetText(27 + i);
        st.installInit(texts, 15);
    }
    char16_t userDir[260];
    userDir[0] = 0;
    (st.getUserDir ? st.getUserDir : MainCliDefaultHooks().getUserDir)(userDir, 260);
    st.setUserDir(userDir);
    AcctCliTemplateSetUserDir(userDir);
    // Tested before the install check and the download front end, so the diagnostic can still run
    // when either of those would end start-up.
    if (ParamGetFlag(PARAM_DIAG)) {
        pRunNetDiag(userDir);
        pQuitAndEnd("diag");
        return;
    }
    if (st.installCheck && st.installCheck(0) == 0) {
        pQuitAndEnd("install check");
        return;
    }
    // Read after the check, which is what leaves the flag. Without a slot it is 0, which ZvOnStart
    // passes on as "not installed".
    s.installFlag = st.installFlag ? st.installFlag() : 0;
    const char16_t* authsrv = ParamGetString(PARAM_AUTHSRV);
    if (authsrv != nullptr && authsrv[0] != 0) {
        pTrace("gcConnSetAuthServer");
        if (GcConnSetAuthServer(authsrv) == 0)
            LogPrintfA(0, "Zv: the auth server option is not an address; the default stays");
    }
    pTrace("setFrameRate");
    EvtSetFrameRate(ParamGetNumber(PARAM_FPS));
    // Marked before dnInitialize runs, so that ZvShutdown calls dnShutdown even when
    // initialisation fails and start-up ends here.
    s.dnStarted = 1;
    if (st.dnSetEnabled) st.dnSetEnabled(1);
    if (st.dnInitialize && st.dnInitialize() == 0) {
        pQuitAndEnd("download front end");
        return;
    }
    // Must come before PrLoad, so that the program's preference setup is in place when the stored
    // values are read.
    ZvPrInstall();
    pTrace("prLoad");
    PrLoad();
    ClientConfig config;
    pTrace("getConfig");
    MainCliGetConfig(&config);
    pTrace("startContext");
    MainCliStartContext(&config);
    // The context has its own copy; the password must not linger on this stack.
    MainCliWipe(config.password, sizeof(config.password));
}

void ZvOnStart(ClientConfig* config) {
    const ZvSteps& st = pSteps();
    ZvState& s = pState();
    uint32_t t = TimeGetMs();
    // Spreads the fast-changing low bits of the clock into the high half before hashing. For t = 1
    // this is 0x00010000 ^ 0xFFFFFFFE = 0xFFFEFFFE.
    uint32_t x = (t << 16) ^ ~t;
    pTrace("randomSeed");
    RandomSeed(HashKeyU32(x));
    pTrace("textSetBuiltinTable");
    TextSetBuiltinTable(kBuiltinTextId, ConstTextGetTable());
    pTrace("modelSetClientMode");
    ModelSetClientMode(1);
    // Both slots are needed, as a bad value that is read must also be replaced. -1 and 7 are
    // replaced; 0 to 6 are left alone.
    if (st.getTerritory && st.setTerritory) {
        int32_t territory = st.getTerritory();
        if (territory < 0 || territory >= static_cast<int32_t>(kTerritoryCount))
            st.setTerritory(PrGetNumber(kPrNumberTerritory));
    }
    // Runs before the server client starts, because that takes its port from the file client this
    // step brings up. A result of 0 quits before game data, UI or sound are touched.
    if (st.dnStart) {
        uint32_t notInstalled = s.installFlag == 0 ? 1u : 0u;
        uint32_t update = ParamGetFlag(PARAM_UPDATE) || ParamGetFlag(PARAM_REPAIR) ? 1u : 0u;
        if (st.dnStart(notInstalled, ParamGetFlag(PARAM_IMAGE), update, 0,
                       ParamGetFlag(PARAM_FQDN)) == 0) {
            pTrace("requestQuit");
            EvtRequestQuit();
            return;
        }
    }
    pTrace("cpsInit");
    CpsLoadData();
    // The agent views start when a game world is entered (the map load), not here.
    if (st.gcApiInit && st.fcSrvGetPort) st.gcApiInit(st.fcSrvGetPort());
    // 0 ends the handler here: sound is not started, the root is not created and the splash is not
    // closed by this function.
    if (st.uiInit && st.uiInit(&s.logReader, config) == 0) return;
    uint32_t setting = 0;
    // A setting of 0 and the default kind both mean that nothing was chosen, so the sound module
    // keeps its own values. Choices and data files are handed over before sndInit.
    uint32_t kind = MainCliChooseSound(&setting);
    if (setting != 0 && st.sndSetParam) st.sndSetParam(setting, 1);
    if (kind != MAINCLI_SOUND_DEFAULT && st.sndSetDeviceKind) st.sndSetDeviceKind(kind);
    char16_t name[4];
    if (st.sndLoadCategories) {
        FileMakeName(kSoundCategoryFile, name);
        st.sndLoadCategories(name);
    }
    if (st.sndLoadFile2) {
        FileMakeName(kSoundFile2, name);
        st.sndLoadFile2(name);
    }
    if (st.sndInit) st.sndInit(0);
    if (st.uiCreateRoot) st.uiCreateRoot();
    if (ParamGetFlag(PARAM_LODFULL)) {
        pTrace("modelSuspendLod");
        ModelSuspendLod(1);
        ModelSuspendMeshLod(1);
    }
    // Last on purpose: the splash stays up until the root exists and sound is ready.
    if (st.dnCloseSplash) st.dnCloseSplash();
}

// Takes things down from the user inward: the UI first, as it holds the map, then agent
// presentation, agent world, server client, game data, models and finally sound. Moving a step up
// could release something that an earlier one still uses.
void ZvOnQuit() {
    const ZvSteps& st = pSteps();
    if (st.uiShutdown) st.uiShutdown();
    // The UI has freed the map: the terrain's shared buffers go with it.
    TrnShutdown();
    // The game root starts the agent presentation at each map load; the quit
    // stops it, should a world still be open, before the agent world goes.
    pTrace("avShutdown");
    AvShutdown();
    pTrace("agWorldReleaseAll");
    AgWorldReleaseAll(1);
    if (st.gcApiShutdown) st.gcApiShutdown();
    pTrace("cpsCloseAll");
    CpsCloseAll();
    pTrace("modelShutdown");
    ModelShutdown();
    if (st.sndShutdown) st.sndShutdown();
}

void ZvOnFocus(uint32_t gained) {
    const ZvSteps& st = pSteps();
    if (st.sndSetFocus) st.sndSetFocus(gained);
}

void ZvShutdown() {
    const ZvSteps& st = pSteps();
    ZvState& s = pState();
    // The mark is cleared before the call and the reader is nulled after closing, so a second
    // ZvShutdown does not repeat either. Both tests also cover a start-up that ended early.
    if (s.dnStarted) {
        s.dnStarted = 0;
        if (st.dnShutdown) st.dnShutdown();
    }
    if (s.logReader != nullptr) {
        pTrace("logQueueClose");
        LogQueueClose(s.logReader);
    }
    s.logReader = nullptr;
    // Handed over at the very end, when the front end is down and the log queue closed.
    if (ParamGetFlag(PARAM_MCE)) st.runMediaCenter();
}

// The entries are positional, so their order must match the members of MainCliProgram. The table
// is static, which keeps the returned reference valid for the whole run.
const MainCliProgram& ZvProgram() {
    static const MainCliProgram program{ZvStartup, ZvOnStart, ZvOnQuit, ZvOnFocus, ZvShutdown};
    return program;
}

int ZvRun() { return MainCliRun(&ZvProgram()); }
