#pragma once
// The process core: the entry mechanics of the program. The program fills a
// MainCliProgram with its own start-up, start, quit, focus and shutdown steps
// (it owns their order); MainCliRun runs start-up on the main thread, blocks
// in the platform's main wait until the last event context has ended, and
// runs shutdown. The start handler of the first context registers the quit
// and focus handlers and then hands the context to the program's start step.
// The core itself calls no module above it.

#include <cstdint>

#include "client/core/EvtDispatch.h"

struct ClientConfig {
    uint32_t startFlags;
    uint32_t soundEax;
    uint32_t soundOptimizeStereo;
    char16_t email[256];
    uint32_t keyChord;  // Alt, Ctrl and Shift held at start-up
    uint32_t postProcess;
    uint32_t soundGlobalFocus;
    uint32_t soundHardware3d;
    char16_t password[256];
    char16_t character[20];
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
    uint32_t volMusic;
    uint32_t volBackground;
    uint32_t volDialog;
    uint32_t volEffect;
    uint32_t volUi;
    uint32_t soundQuality;
};

// Sound device kinds chosen from the options.
enum : uint32_t {
    MAINCLI_SOUND_DEFAULT = 0,
    MAINCLI_SOUND_ASIO_WINMM = 1,
    MAINCLI_SOUND_DSOUND = 2,
    MAINCLI_SOUND_MUTE = 3,
    MAINCLI_SOUND_NONE = 4,
};
// Sound settings the options switch on.
constexpr uint32_t MAINCLI_SND_SETTING_ASIO = 0x30027bea;
constexpr uint32_t MAINCLI_SND_SETTING_WINMM = 0x30311cd0;
constexpr uint32_t MAINCLI_SND_SETTING_FASTBUF = 0x636fff0f;

// The platform functions that start-up and shutdown use, chosen by the build
// (MainCli_win.cpp or the host stand-ins): the program takes its platform
// steps from here, the core its main wait and key state. Null members of a
// table given to MainCliSetHooks fall back to the build's defaults.
struct MainCliHooks {
    void (*setDirToModule)();
    uint32_t (*getUserLanguage)();
    void (*watchdogConfigure)(uint32_t set, uint32_t clear);
    void (*parseParams)();
    // The user's folder; until the install integration exists, the program's folder.
    void (*getUserDir)(char16_t* out, uint32_t n);
    void (*setUserDir)(const char16_t* folder);
    void (*mainWait)();
    uint32_t (*isKeyDown)(uint32_t key);
    void (*runMediaCenter)();
};
// Null restores the build's defaults.
void MainCliSetHooks(const MainCliHooks* hooks);
const MainCliHooks& MainCliGetHooks();
// The build's defaults (MainCli_win.cpp, or the host stand-ins).
const MainCliHooks& MainCliDefaultHooks();

// What the program runs at each phase of the process. It is the core's one
// way up: filled by the program (src/Products/Zv) before MainCliRun and
// called by the core from the process entry and the first context's
// handlers. A null member is skipped.
struct MainCliProgram {
    // Main thread, before the main wait. Ends either with the first context
    // started (MainCliStartContext) or with quit requested.
    void (*startup)();
    // The first context's start event, after the quit and focus handlers are
    // registered; config is the context's copy of the start configuration.
    void (*start)(ClientConfig* config);
    // The first context's quit event.
    void (*quit)();
    // Focus gained (1) or lost (0).
    void (*focus)(uint32_t gained);
    // Main thread, after the main wait has returned.
    void (*shutdown)();
};

// The process entry's body: the program's start-up, the main wait, the
// program's shutdown; returns 0. The program table stays in force until the
// end of shutdown.
int MainCliRun(const MainCliProgram* program);
// The start-up and the shutdown routine of the program table in force (the
// steps MainCliRun takes before and after the main wait).
void MainCliStartup();
void MainCliShutdown();
// Starts the first event context with MainCliOnStart and a copy of config as
// its start data; the result of EvtStartContext.
uint32_t MainCliStartContext(const ClientConfig* config);
// Forgets the program table and restores the default hooks.
void MainCliShutdownState();

void MainCliGetConfig(ClientConfig* config);
// Overwrites n bytes with zeros in a way the compiler keeps (for secrets).
void MainCliWipe(void* p, uint32_t n);
// Wipes the start-up password where start-up kept it: the "password" option
// of the option store and the start data of the first context.
void MainCliWipeStartPassword();
void MainCliOnStart(const EvtDispatchInfo* info, const void* data);
void MainCliOnQuit(const EvtDispatchInfo* info, const void* data);
void MainCliOnFocusGained(const EvtDispatchInfo* info, const void* data);
void MainCliOnFocusLost(const EvtDispatchInfo* info, const void* data);
// The sound device kind that the options select (first match wins) and the
// sound setting they switch on (0 for none).
uint32_t MainCliChooseSound(uint32_t* setting);
