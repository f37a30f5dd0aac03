#pragma once
// The program's start-up and shutdown order. The process core runs the
// phases (ZvProgram, through MainCliRun); this module decides what each phase
// does, in which order, with which arguments.
//
// The steps that are the same in every build are direct calls; ZvSteps holds
// only what differs between builds: the platform's hooks, and the install,
// download, server client, UI and sound modules that the Windows program
// fills (ZvWireProgram) and a host build leaves null, where the order skips
// the step (where the step's result decides the run, the fallback written at
// the slot applies). Tests install their own table to watch the order.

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

    // ---- Network diagnostic, server client
    void (*diagRunDialog)(const char16_t* logPath);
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

    // ---- Trace: the name of each step as it runs, direct or through a slot
    // (null: no trace). The tests read the start-up order from it.
    void (*trace)(const char* step);
};

// The UI slot of a program that has installed its graphics back ends: joins
// the frame system to the graphics engine, then starts the UI (UiStart).
uint32_t ZvUiInit(LogQueueRec** logReader, ClientConfig* config);

// The table of every build: the platform's hooks; the Windows program adds
// its modules' steps (ZvWireProgram).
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
