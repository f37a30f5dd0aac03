#pragma once
// Timers served by the "ExeTimer" thread: each calls its procedure when due,
// and the procedure's result says when to call it again.

#include <cstdint>

#include "Base/rtl/List.h"
#include "Base/rtl/PriQ.h"

struct PropContext;

// Returns the milliseconds until the next call, or 0xFFFFFFFF for none.
using ExeTimerProc = uint32_t (*)(uint32_t arg);

constexpr uint32_t EXE_TIMER_NEVER = 0xFFFFFFFFu;
// Intervals that are negative as signed numbers are replaced by this.
constexpr uint32_t EXE_TIMER_NEGATIVE_DELAY = 120000;

struct ExeTimerRec {
    PriQNode node;
    uint32_t due;
    ExeTimerProc proc;
    ExeTimerProc finalProc;
    uint32_t arg;
    PropContext* context;
    ListLink<ExeTimerRec> destroyLink;
    uint32_t warned;  // the negative-interval warning was logged
};

// ExeTimerSchedule flags.
enum : uint32_t {
    EXE_TIMER_ONLY_EARLIER = 1,  // move a queued timer only to an earlier time
};

void ExeTimerCreate(ExeTimerRec** out, ExeTimerProc proc, uint32_t delayMs, uint32_t arg,
                    PropContext* context);
void ExeTimerSchedule(ExeTimerRec* timer, uint32_t delayMs, uint32_t flags);
// Hands the timer to the timer thread, which frees it (calling the final
// procedure first, when given).
void ExeTimerDestroy(ExeTimerRec* timer, ExeTimerProc finalProc);
// ExeTimerDestroy; with flags bit 0 then waits while the timer's procedure is
// being called by the timer thread.
void ExeTimerDestroyWait(ExeTimerRec* timer, uint32_t flags);
// Stops the timer thread (the platform's exit routine).
void ExeTimerStop(uint32_t timeoutMs);

// One turn of the timer thread: frees destroyed timers and calls every due
// timer; returns the milliseconds until the next one is due (0xFFFFFFFF: none).
uint32_t ExeTimerServe();
// Frees the destroyed timers that remain and checks that none is queued.
void ExeTimerShutdownQueue();
// Queued timers (for checks and tests).
uint32_t ExeTimerQueuedCount();

// The thread binding: starts the thread (once, under the timer lock) and wakes it.
void ExeTimerThreadStart();
void ExeTimerThreadWake();
