#include "client/core/MainCli.h"
#include "client/core/PrApi.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/WebPage.h"
#include "platform/CritSect.h"

namespace IMainCli {

struct IResult {
    const char* name;
    uint32_t result;
};

struct ITrace {
    CCritSect lock;
    MainCliStep steps[MAINCLI_TRACE_MAX];
    uint32_t count = 0;
    IResult results[32];
    uint32_t resultCount = 0;
};

ITrace& pTrace() {
    static ITrace* trace = new ITrace;
    return *trace;
}

void pStep(const char* name, uint32_t arg = 0) {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    if (t.count < MAINCLI_TRACE_MAX) t.steps[t.count++] = {name, arg};
}

MainCliHooks s_hooks{};
LogQueueRec* s_logReader;
uint32_t s_dnStarted;
uint32_t s_installFlag;

// The hooks, resolved to the build's defaults on first use.
const MainCliHooks& pHooks() {
    if (s_hooks.mainWait == nullptr) MainCliSetHooks(nullptr);
    return s_hooks;
}

template <class F>
F pPick(F set, F fallback) {
    return set != nullptr ? set : fallback;
}

// The option's text when it is not empty, else the preference's.
void pCopyOptionOrPref(char16_t* dst, uint32_t n, uint32_t option, uint32_t pref, int32_t lineOption,
                       int32_t linePref) {
    const char16_t* text = ParamGetString(option);
    if (text == nullptr) EdAssertFailed("option", "MainCli", lineOption);
    if (text[0] == 0) {
        text = PrGetString(pref);
        if (text == nullptr) EdAssertFailed("preference", "MainCli", linePref);
    }
    StrCopyW(dst, text, n);
}

void pQuitAndEnd(const char* why) {
    LogPrintfA(0, "MainCli: start-up ends (%s)", why);
    pStep("EvtRequestQuit");
    EvtRequestQuit();
}

}  // namespace IMainCli

using namespace IMainCli;

void MainCliSetHooks(const MainCliHooks* hooks) {
    const MainCliHooks& d = MainCliDefaultHooks();
    MainCliHooks h = hooks ? *hooks : MainCliHooks{};
    s_hooks.setDirToModule = pPick(h.setDirToModule, d.setDirToModule);
    s_hooks.getUserLanguage = pPick(h.getUserLanguage, d.getUserLanguage);
    s_hooks.watchdogConfigure = pPick(h.watchdogConfigure, d.watchdogConfigure);
    s_hooks.parseParams = pPick(h.parseParams, d.parseParams);
    s_hooks.getUserDir = pPick(h.getUserDir, d.getUserDir);
    s_hooks.setUserDir = pPick(h.setUserDir, d.setUserDir);
    s_hooks.mainWait = pPick(h.mainWait, d.mainWait);
    s_hooks.isKeyDown = pPick(h.isKeyDown, d.isKeyDown);
    s_hooks.runMediaCenter = pPick(h.runMediaCenter, d.runMediaCenter);
}

uint32_t MainCliTraceCount() {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    return t.count;
}

MainCliStep MainCliTraceGet(uint32_t index) {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    return index < t.count ? t.steps[index] : MainCliStep{nullptr, 0};
}

void MainCliTraceClear() {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    t.count = 0;
}

uint32_t MainCliStandIn(const char* name, uint32_t arg) {
    pStep(name, arg);
    LogPrintfA(0, "MainCli: %s (%u) is not available; a stand-in answers", name, arg);
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    for (uint32_t i = 0; i < t.resultCount; ++i)
        if (std::strcmp(t.results[i].name, name) == 0) return t.results[i].result;
    return 1;
}

void MainCliStandInSetResult(const char* name, uint32_t result) {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    for (uint32_t i = 0; i < t.resultCount; ++i) {
        if (std::strcmp(t.results[i].name, name) == 0) {
            t.results[i].result = result;
            return;
        }
    }
    ASSERT(t.resultCount < 32);
    t.results[t.resultCount++] = {name, result};
}

void MainCliStandInResetResults() {
    ITrace& t = pTrace();
    CCritSectLock hold(t.lock);
    t.resultCount = 0;
}

int MainCliRun() {
    MainCliStartup();
    pStep("ExeMainWait");
    pHooks().mainWait();
    MainCliShutdown();
    return 0;
}

void MainCliStartup() {
    const MainCliHooks& h = pHooks();
    pStep("SetDirToModule");
    h.setDirToModule();
    pStep("OsGetUserLanguage");
    uint32_t language = h.getUserLanguage();
    pStep("OsUrlSetLanguage", language);
    OsUrlSetLanguage(language);
    MainCliStandIn("CrashSetTexts", 10);
    pStep("LogQueueOpen");
    s_logReader = LogQueueOpen(0);
    pStep("ExeWatchdogConfigure", 1);
    h.watchdogConfigure(1, 0);
    pStep("ParamParse");
    h.parseParams();
    if (ParamGetFlag(PARAM_EXIT)) {
        pQuitAndEnd("exit");
        return;
    }
    MainCliStandIn("InInstallInit", 15);
    char16_t userDir[260];
    userDir[0] = 0;
    pStep("InGetUserDir");
    h.getUserDir(userDir, 260);
    pStep("ExeSetUserDir");
    h.setUserDir(userDir);
    if (ParamGetFlag(PARAM_DIAG)) {
        char16_t logPath[260];
        PathCombine(logPath, userDir, u"NetworkDiag.log", 260);
        MainCliStandIn("DiagRunDialog", 0);
        pQuitAndEnd("diag");
        return;
    }
    if (MainCliStandIn("MainInstCheck", 0) == 0) {
        pQuitAndEnd("install check");
        return;
    }
    s_installFlag = 0;
    const char16_t* authsrv = ParamGetString(PARAM_AUTHSRV);
    if (authsrv != nullptr && authsrv[0] != 0) MainCliStandIn("GcConnSetAuthServer", 0);
    uint32_t fps = ParamGetNumber(PARAM_FPS);
    pStep("EvtSetFrameRate", fps);
    EvtSetFrameRate(fps);
    s_dnStarted = 1;
    MainCliStandIn("DnSetEnabled", 1);
    if (MainCliStandIn("DnInitialize", 0) == 0) {
        pQuitAndEnd("download front end");
        return;
    }
    pStep("PrLoad");
    PrLoad();
    ClientConfig config;
    pStep("MainCliGetConfig");
    MainCliGetConfig(&config);
    pStep("EvtStartContext");
    EvtStartContext(MainCliOnStart, sizeof(config), &config);
}

void MainCliGetConfig(ClientConfig* c) {
    std::memset(c, 0, sizeof(*c));
    c->startFlags = 0;
    c->soundEax = PrGetFlag(54);
    c->soundOptimizeStereo = PrGetFlag(78);
    pCopyOptionOrPref(c->email, 256, PARAM_EMAIL, 0, 120, 123);
    const MainCliHooks& h = pHooks();
    c->keyChord = h.isKeyDown(0) && h.isKeyDown(1) && h.isKeyDown(2) ? 1u : 0u;
    c->postProcess = PrGetFlag(PR_FLAG_POST_PROCESS);
    c->soundGlobalFocus = PrGetFlag(55);
    c->soundHardware3d = PrGetFlag(56);
    const char16_t* password = ParamGetString(PARAM_PASSWORD);
    StrCopyW(c->password, password != nullptr ? password : u"", 256);
    pCopyOptionOrPref(c->character, 20, PARAM_CHARACTER, 2, 135, 138);
    c->reflections = static_cast<uint32_t>(PrGetEnum(PR_CHOICE_REFLECTIONS));
    c->shadowQuality = static_cast<uint32_t>(PrGetEnum(PR_CHOICE_SHADOW_QUALITY));
    c->terrainQuality = static_cast<uint32_t>(PrGetEnum(PR_CHOICE_TERRAIN_QUALITY));
    c->textureLod = PrGetNumber(PR_NUMBER_TEXTURE_LOD);
    c->volMusic = PrGetNumber(PR_NUMBER_VOL_MUSIC);
    c->volBackground = PrGetNumber(24);
    c->volDialog = PrGetNumber(25);
    c->volEffect = PrGetNumber(26);
    c->volUi = PrGetNumber(28);
    c->soundQuality = PrGetNumber(19);
}

uint32_t MainCliChooseSound(uint32_t* setting) {
    *setting = 0;
    if (ParamGetFlag(PARAM_NOSOUND)) return MAINCLI_SOUND_NONE;
    if (ParamGetFlag(PARAM_MUTE)) return MAINCLI_SOUND_MUTE;
    if (ParamGetFlag(PARAM_DSOUND)) return MAINCLI_SOUND_DSOUND;
    if (ParamGetFlag(PARAM_SNDASIO)) {
        *setting = MAINCLI_SND_SETTING_ASIO;
        return MAINCLI_SOUND_ASIO_WINMM;
    }
    if (ParamGetFlag(PARAM_SNDWINMM)) {
        *setting = MAINCLI_SND_SETTING_WINMM;
        return MAINCLI_SOUND_ASIO_WINMM;
    }
    if (ParamGetFlag(PARAM_SNDFASTBUF)) *setting = MAINCLI_SND_SETTING_FASTBUF;
    return MAINCLI_SOUND_DEFAULT;
}

void MainCliOnStart(const EvtDispatchInfo*, const void*) {
    pStep("EvtAddHandler");
    EvtAddHandler(EVT_QUIT, MainCliOnQuit, 0);
    EvtAddHandler(EVT_FOCUS_GAINED, MainCliOnFocusGained, 0);
    EvtAddHandler(EVT_FOCUS_LOST, MainCliOnFocusLost, 0);
    uint32_t t = TimeGetMs();
    uint32_t x = (t << 16) ^ ~t;
    pStep("RandomSeed");
    RandomSeed(HashKeyU32(x));
    MainCliStandIn("TextSetBuiltinTable", 100267);
    MainCliStandIn("ModelSetClientMode", 1);
    int32_t territory = static_cast<int32_t>(MainCliStandIn("InGetTerritory", 0));
    if (territory < 0 || territory >= 7) MainCliStandIn("InSetTerritory", PrGetNumber(21));
    uint32_t dnArgs = (s_installFlag == 0 ? 1u : 0u) | (ParamGetFlag(PARAM_IMAGE) ? 2u : 0u) |
                      (ParamGetFlag(PARAM_UPDATE) || ParamGetFlag(PARAM_REPAIR) ? 4u : 0u) |
                      (ParamGetFlag(PARAM_FQDN) ? 16u : 0u);
    if (MainCliStandIn("DnStart", dnArgs) == 0) {
        pStep("EvtRequestQuit");
        EvtRequestQuit();
        return;
    }
    MainCliStandIn("CpsInit", 13290);
    MainCliStandIn("GcApiInit", 6112);
    // The configuration in the start payload (after its header) is for the
    // subsystems that are stand-ins here.
    if (MainCliStandIn("UiInit", 0) == 0) return;
    uint32_t setting = 0;
    uint32_t kind = MainCliChooseSound(&setting);
    if (setting != 0) MainCliStandIn("SndSetSetting", setting);
    if (kind != MAINCLI_SOUND_DEFAULT) MainCliStandIn("SndSelectDevice", kind);
    MainCliStandIn("SndLoadCategories", 175192);
    MainCliStandIn("SndLoadFile", 175191);
    MainCliStandIn("SndInit", 0);
    MainCliStandIn("UiCreateRootFrame", 0);
    if (ParamGetFlag(PARAM_LODFULL)) {
        MainCliStandIn("ModelSuspendLod", 1);
        MainCliStandIn("ModelSuspendLodTwin", 1);
    }
    MainCliStandIn("DnCloseSplash", 0);
}

void MainCliOnQuit(const EvtDispatchInfo*, const void*) {
    MainCliStandIn("UiShutdown", 0);
    MainCliStandIn("AgentReleaseAll", 1);
    MainCliStandIn("GcApiShutdown", 0);
    MainCliStandIn("CpsCloseAll", 0);
    MainCliStandIn("ModelShutdown", 0);
    MainCliStandIn("SndShutdown", 0);
}

void MainCliOnFocusGained(const EvtDispatchInfo*, const void*) {
    MainCliStandIn("SndSetFocus", 1);
}

void MainCliOnFocusLost(const EvtDispatchInfo*, const void*) {
    MainCliStandIn("SndSetFocus", 0);
}

void MainCliShutdown() {
    if (s_dnStarted) {
        s_dnStarted = 0;
        MainCliStandIn("DnShutdown", 0);
    }
    pStep("LogQueueClose");
    if (s_logReader != nullptr) LogQueueClose(s_logReader);
    s_logReader = nullptr;
    if (ParamGetFlag(PARAM_MCE)) {
        pStep("OsRunMediaCenter");
        pHooks().runMediaCenter();
    }
}
