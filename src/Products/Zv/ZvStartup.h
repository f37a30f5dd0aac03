#pragma once
// The program's start-up and shutdown order. The process core runs the
// phases (ZvProgram, through MainCliRun); this module decides what each phase
// does, in which order, with which arguments.
//
// Every step calls through one slot of ZvSteps. ZvDefaultSteps fills each
// slot with its module's real function; a subsystem this program does not
// have yet leaves its slots null, and the order skips a null step (where the
// step's result decides the run, the fallback written at the slot applies).
// A subsystem that arrives fills its slots in ZvDefaultSteps; the order code
// stays as it is. Tests install their own table to watch the order.

#include <cstdint>

#include "Base/rtl/Log.h"
#include "client/core/MainCli.h"

struct ZvSteps {
    // ---- Platform (the build's MainCliHooks)
    void (*setDirToModule)();
    uint32_t (*getUserLanguage)();
    void (*watchdogConfigure)(uint32_t set, uint32_t clear);
    void (*parseParams)();
    void (*setUserDir)(const char16_t* folder);
    void (*runMediaCenter)();

    // ---- Process core and base
    void (*urlSetLanguage)(uint32_t language);
    LogQueueRec* (*logQueueOpen)(uint32_t flags);
    void (*logQueueClose)(LogQueueRec* reader);
    void (*requestQuit)();
    void (*setFrameRate)(uint32_t fps);
    void (*prLoad)();
    void (*getConfig)(ClientConfig* config);
    uint32_t (*startContext)(const ClientConfig* config);
    void (*randomSeed)(uint32_t seed);

    // ---- Crash reporter: its localized text slots 0 to 9 (null: the reporter keeps its own).
    void (*crashSetText)(uint32_t slot, const char* text);

    // ---- Game state
    // Built-in 8-bit text of a row (null: steps that hand these texts on are skipped).
    const char* (*constTxtEmbGetText)(uint32_t row);
    // The built-in text table of text id 100267 (null: the id is registered without strings).
    const char16_t* const* (*constTextGetTable)();
    void (*agWorldReleaseAll)(uint32_t flag);

    // ---- Install integration
    // The fifteen install texts (the install identity is the install module's own).
    void (*installInit)(const char* const* texts, uint32_t count);
    // The user's folder (null: the build's MainCliHooks, the program's folder).
    void (*getUserDir)(char16_t* out, uint32_t n);
    // The install check; 0 ends start-up (null: the run goes on).
    uint32_t (*installCheck)(uint32_t arg);
    // The flag the install check leaves (null: 0).
    uint32_t (*installFlag)();
    // A negative or out-of-range territory takes the preference's (null: nothing to check).
    int32_t (*getTerritory)();
    void (*setTerritory)(uint32_t territory);

    // ---- Network diagnostic, server connections, server client
    void (*diagRunDialog)(const char16_t* logPath);
    uint32_t (*gcConnSetAuthServer)(const char16_t* text);
    // The file servers' port handed to the server client (both needed).
    uint32_t (*fcSrvGetPort)();
    void (*gcApiInit)(uint32_t port);
    void (*gcApiShutdown)();

    // ---- Download front end
    void (*dnSetEnabled)(uint32_t enabled);
    // 0 ends start-up (null: the run goes on).
    uint32_t (*dnInitialize)();
    // (not installed, "image", "update" or "repair", 0, "fqdn"); 0 requests quit (null: the run
    // goes on).
    uint32_t (*dnStart)(uint32_t notInstalled, uint32_t image, uint32_t update, uint32_t zero,
                        uint32_t fqdn);
    void (*dnCloseSplash)();
    void (*dnShutdown)();

    // ---- Text store
    void (*textSetBuiltinTable)(uint32_t textId, const char16_t* const* table);

    // ---- Models and composite characters
    void (*modelSetClientMode)(uint32_t value);
    void (*modelSuspendLod)(uint32_t raise);
    void (*modelSuspendLodTwin)(uint32_t raise);
    void (*modelShutdown)();
    void (*cpsInit)();
    void (*cpsCloseAll)();
    // The agent presentation: the start-up leaves it stopped (the game root
    // starts it at each map load, the views' tests through this slot); the
    // quit stops it, should a world still be open, before the agent world is
    // released.
    void (*avInit)();
    void (*avShutdown)();

    // ---- UI shell
    // 0 ends the start handler (null: the run goes on).
    uint32_t (*uiInit)(LogQueueRec** logReader, ClientConfig* config);
    void (*uiCreateRoot)();
    void (*uiShutdown)();
    // Whether a folder exists, for the frame driver's screen capture (null: never).
    uint32_t (*folderExists)(const char16_t* path);

    // ---- Sound
    void (*sndSetParam)(uint32_t setting, uint32_t value);
    void (*sndSetDeviceKind)(uint32_t kind);
    void (*sndLoadCategories)(const char16_t* name);
    void (*sndLoadFile2)(const char16_t* name);
    void (*sndInit)(uint32_t arg);
    void (*sndShutdown)();
    void (*sndSetFocus)(uint32_t focus);
};

// The UI slot of a program that has installed its graphics back ends: joins
// the frame system to the graphics engine, then starts the UI (UiStart).
uint32_t ZvUiInit(LogQueueRec** logReader, ClientConfig* config);

// The program's table: every slot whose module exists holds its function.
ZvSteps ZvDefaultSteps();

// Installs the steps (null: ZvDefaultSteps) and clears the run's state.
void ZvStateInit(const ZvSteps* steps);
// Forgets the steps and the run's state (the next use installs the defaults).
void ZvStateShutdown();

// Runs the network diagnostic's window with its report "NetworkDiag.log" in
// the user folder.
void ZvRunNetDiag();

// The phases, as MainCliProgram runs them.
void ZvStartup();
void ZvOnStart(ClientConfig* config);
void ZvOnQuit();
void ZvOnFocus(uint32_t gained);
void ZvShutdown();
const MainCliProgram& ZvProgram();

// The body of the process entry: MainCliRun with ZvProgram; returns 0.
int ZvRun();
