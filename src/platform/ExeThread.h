#pragma once
// Program threads (ExeThreadCreate), the list of running threads that the
// deadlock report walks, the deadlock watchdog and the process settings.

#include <cstdint>

#include "Base/rtl/List.h"
#include "platform/CritSect.h"

struct ExeThreadRec;
using ExeThreadProc = uint32_t (*)(ExeThreadRec* record);

struct ExeThreadRec {
    ListLink<ExeThreadRec> link;
    ExeThreadProc proc;
    uintptr_t handle;  // 0 until the thread exists
    uint32_t arg;
    char16_t name[16];
};

// Creates a program thread; the caller owns (and closes) the returned handle.
uintptr_t ExeThreadCreate(ExeThreadProc proc, uint32_t arg, const char16_t* name);

// The list of running program threads and its lock (the deadlock report).
List<ExeThreadRec>& ExeThreadList();
CCritSect& ExeThreadListLock();

// Record handling shared by the binding: a new record (name cut to 15
// characters), linking it at the tail of the list, and the body of the
// thread's start routine (counts, runs, unlinks and frees the record).
ExeThreadRec* ExeThreadRecCreate(ExeThreadProc proc, uint32_t arg, const char16_t* name);
void ExeThreadRecLink(ExeThreadRec* record);
uint32_t ExeThreadRun(ExeThreadRec* record);

// Watchdog: flags = (flags | set) & ~clear; a nonzero set starts it once.
enum : uint32_t { EXE_WATCHDOG_KEYS = 1 };
void ExeWatchdogConfigure(uint32_t set, uint32_t clear);
void ExeWatchdogStop(uint32_t timeoutMs);
uint32_t ExeWatchdogFlags();
// Deadlock report of all threads; installed by the crash reporter. The
// argument is the thread to single out (0: none) and the report's title.
using ExeDeadlockReportProc = void (*)(uintptr_t thread, const char* title);
void ExeSetDeadlockReportProc(ExeDeadlockReportProc proc);
ExeDeadlockReportProc ExeGetDeadlockReportProc();

// Settings.
void ExeSetUserDir(const char16_t* folder);
void ExeSetUserDirFromModule(const char16_t* relativeName);
void ExeGetUserDir(uint32_t capacity, char16_t* out);
void ExeSetAppInfo(const char* name, uint32_t flag);
uint32_t ExeGetAppFlag();
const char* ExeGetAppName();
