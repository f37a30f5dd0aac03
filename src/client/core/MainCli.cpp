/*
 * Runs the phases of the process around a table of program callbacks and a table of platform
 * hooks, both held in one state object. MainCliRun stores the program table, calls start-up,
 * waits, then calls shutdown; the handlers registered by MainCliOnStart forward the context's quit
 * and focus events to the same table. A configuration passed to MainCliStartContext reaches the
 * program as data of the start event, and MainCliOnStart wipes the password from the payload and
 * from its own copy.
 */
#include "client/core/MainCli.h"

#include <cstddef>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"

namespace {

struct MainCliState {
    MainCliHooks hooks{};
    MainCliProgram program{};
};

MainCliState& pState() {
    static MainCliState* state = new MainCliState;  // lives past static destruction
    return *state;
}

// The hooks, resolved to the build's defaults on first use.
const MainCliHooks& pHooks() {
    MainCliState& s = pState();
    // mainWait stands for the whole table: MainCliSetHooks fills the members together, so a null
    // here means that no table has been set yet.
    if (s.hooks.mainWait == nullptr) MainCliSetHooks(nullptr);
    return s.hooks;
}

template <class F>
F pPick(F set, F fallback) {
    return set != nullptr ? set : fallback;
}

// The option's text when it is not empty, else the preference's. A null
// address from both is fatal.
void pCopyOptionOrPref(char16_t* dst, uint32_t n, uint32_t option, uint32_t pref) {
    const char16_t* text = ParamGetString(option);
    ASSERTMSG(text != nullptr, "MainCli: option text missing");
    if (text[0] == 0) {
        text = PrGetString(pref);
        ASSERTMSG(text != nullptr, "MainCli: preference text missing");
    }
    StrCopyW(dst, text, n);
}

}  // namespace

void MainCliSetHooks(const MainCliHooks* hooks) {
    const MainCliHooks& d = MainCliDefaultHooks();
    // Copied by value first, so hooks may even point at the table being rewritten.
    MainCliHooks h = hooks ? *hooks : MainCliHooks{};
    MainCliHooks& s = pState().hooks;
    s.setDirToModule = pPick(h.setDirToModule, d.setDirToModule);
    s.getUserLanguage = pPick(h.getUserLanguage, d.getUserLanguage);
    s.watchdogConfigure = pPick(h.watchdogConfigure, d.watchdogConfigure);
    s.parseParams = pPick(h.parseParams, d.parseParams);
    s.getUserDir = pPick(h.getUserDir, d.getUserDir);
    s.setUserDir = pPick(h.setUserDir, d.setUserDir);
    s.mainWait = pPick(h.mainWait, d.mainWait);
    s.isKeyDown = pPick(h.isKeyDown, d.isKeyDown);
    s.runMediaCenter = pPick(h.runMediaCenter, d.runMediaCenter);
}

const MainCliHooks& MainCliGetHooks() { return pHooks(); }

void MainCliShutdownState() {
    pState().program = MainCliProgram{};
    MainCliSetHooks(nullptr);
}

void MainCliStartup() {
    if (pState().program.startup) pState().program.startup();
}

void MainCliShutdown() {
    if (pState().program.shutdown) pState().program.shutdown();
}

int MainCliRun(const MainCliProgram* program) {
    MainCliState& s = pState();
    // A null program gives an empty table, so every phase is skipped and only the main wait runs.
    s.program = program ? *program : MainCliProgram{};
    MainCliStartup();
    pHooks().mainWait();
    MainCliShutdown();
    s.program = MainCliProgram{};
    return 0;
}

uint32_t MainCliStartContext(const ClientConfig* config) {
    ASSERT(config != nullptr);
    return EvtStartContext(MainCliOnStart, sizeof(*config), config);
}

void MainCliGetConfig(ClientConfig* c) {
    std::memset(c, 0, sizeof(*c));
    c->startFlags = 0;
    c->soundEax = PrGetFlag(54);
    c->soundOptimizeStereo = PrGetFlag(78);
    pCopyOptionOrPref(c->email, 256, PARAM_EMAIL, 0);
    const MainCliHooks& h = pHooks();
    // 1 only when all three keys are down at this moment; pHooks resolves the hook even if
    // MainCliSetHooks was never called.
    c->keyChord = h.isKeyDown(0) && h.isKeyDown(1) && h.isKeyDown(2) ? 1u : 0u;
    c->postProcess = PrGetFlag(PR_FLAG_POST_PROCESS);
    c->soundGlobalFocus = PrGetFlag(55);
    c->soundHardware3d = PrGetFlag(56);
    const char16_t* password = ParamGetString(PARAM_PASSWORD);
    // A missing password becomes empty text here, where a missing e-mail or character text is
    // fatal.
    StrCopyW(c->password, password != nullptr ? password : u"", 256);
    // The character field has room for 20 units, terminator included, far less than the option
    // store's 260.
    pCopyOptionOrPref(c->character, 20, PARAM_CHARACTER, 2);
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

void MainCliWipe(void* p, uint32_t n) { MemWipe(p, n); }

// Clears only the option store's copy; MainCliOnStart wipes the copies in the start event and in
// its own local record.
void MainCliWipeStartPassword() { ParamWipeString(PARAM_PASSWORD); }

// The order of the tests is the precedence: with both nosound and sndasio given, the result is
// MAINCLI_SOUND_NONE and the setting stays 0.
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
    // The fast-buffer option changes the setting but leaves the default device.
    if (ParamGetFlag(PARAM_SNDFASTBUF)) *setting = MAINCLI_SND_SETTING_FASTBUF;
    return MAINCLI_SOUND_DEFAULT;
}

void MainCliOnStart(const EvtDispatchInfo* info, const void* data) {
    EvtAddHandler(EVT_QUIT, MainCliOnQuit, 0);
    EvtAddHandler(EVT_FOCUS_GAINED, MainCliOnFocusGained, 0);
    EvtAddHandler(EVT_FOCUS_LOST, MainCliOnFocusLost, 0);
    // The start data (the configuration) follows the payload's header; it is
    // copied out so the program sees an aligned record.
    ASSERTMSG(
        info != nullptr && info->size >= EVT_START_HEADER + sizeof(ClientConfig) && data != nullptr,
        "MainCli: the start event carries no configuration");
    ClientConfig config;
    // The const is cast away because the wipe below writes into the event's own payload.
    auto* payload = static_cast<uint8_t*>(const_cast<void*>(data)) + EVT_START_HEADER;
    std::memcpy(&config, payload, sizeof(config));
    // The payload's password goes at once; the program's copy lives until it is handed on.
    MainCliWipe(payload + offsetof(ClientConfig, password), sizeof(config.password));
    const MainCliProgram& p = pState().program;
    // The program gets a pointer to a local that dies with this handler, so it must copy what it
    // needs; the password field is zeroed as soon as the call returns.
    if (p.start) p.start(&config);
    MainCliWipe(config.password, sizeof(config.password));
}

void MainCliOnQuit(const EvtDispatchInfo*, const void*) {
    const MainCliProgram& p = pState().program;
    if (p.quit) p.quit();
}

void MainCliOnFocusGained(const EvtDispatchInfo*, const void*) {
    const MainCliProgram& p = pState().program;
    if (p.focus) p.focus(1);
}

void MainCliOnFocusLost(const EvtDispatchInfo*, const void*) {
    const MainCliProgram& p = pState().program;
    if (p.focus) p.focus(0);
}
