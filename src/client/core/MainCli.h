#pragma once
// The process core: start-up on the main thread, the start handler of the
// one event context, the quit and focus handlers, and shutdown after the
// main wait. Steps whose subsystem is not part of this program yet call a
// stand-in that logs and records the call, so the order stays fixed.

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

// The platform steps of start-up and shutdown; the Windows build fills them
// with the real calls. Null members fall back to the build's defaults.
struct MainCliHooks {
    void (*setDirToModule)();
    uint32_t (*getUserLanguage)();
    void (*watchdogConfigure)(uint32_t set, uint32_t clear);
    void (*parseParams)();
    void (*getUserDir)(char16_t* out, uint32_t n);
    void (*setUserDir)(const char16_t* folder);
    void (*mainWait)();
    uint32_t (*isKeyDown)(uint32_t key);
    void (*runMediaCenter)();
};
void MainCliSetHooks(const MainCliHooks* hooks);
// The build's defaults (MainCli_win.cpp, or the host stand-ins).
const MainCliHooks& MainCliDefaultHooks();

// The process entry's body: start-up, main wait, shutdown; returns 0.
int MainCliRun();
void MainCliStartup();
void MainCliShutdown();
void MainCliGetConfig(ClientConfig* config);
void MainCliOnStart(const EvtDispatchInfo* info, const void* data);
void MainCliOnQuit(const EvtDispatchInfo* info, const void* data);
void MainCliOnFocusGained(const EvtDispatchInfo* info, const void* data);
void MainCliOnFocusLost(const EvtDispatchInfo* info, const void* data);
// The sound device kind that the options select (first match wins) and the
// sound setting they switch on (0 for none).
uint32_t MainCliChooseSound(uint32_t* setting);

// The record of steps taken (every step, real or stand-in) and the results
// that stand-ins give (1 unless set).
struct MainCliStep {
    const char* name;
    uint32_t arg;
};
constexpr uint32_t MAINCLI_TRACE_MAX = 256;
uint32_t MainCliTraceCount();
MainCliStep MainCliTraceGet(uint32_t index);
void MainCliTraceClear();
uint32_t MainCliStandIn(const char* name, uint32_t arg);
void MainCliStandInSetResult(const char* name, uint32_t result);
void MainCliStandInResetResults();
