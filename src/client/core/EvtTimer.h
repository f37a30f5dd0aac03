#pragma once
// One-shot timers of an event context in the context's own time. They fire
// during the frame tick of the first run whose context time has reached
// their due time, on the context's thread, before the frame-tick handlers.

#include <cstdint>

#include "Base/rtl/PriQ.h"
#include "client/core/EvtDispatch.h"

struct EvtTimerRec {
    EvtHandlerProc proc;
    uint32_t value;
    uint32_t armed;  // context time when armed
    PriQNode node;
    uint32_t due;  // context ms
};

using EvtTimerQueue = PriQ<EvtTimerRec, PriQByTime<EvtTimerRec, &EvtTimerRec::due>>;

// What a timer procedure receives as data.
struct EvtTimerCall {
    uint32_t value;
    float seconds;  // context time since the timer was armed
};

// The context time in ms after `delaySeconds` from `armed` (truncated toward zero, modulo 2^32).
uint32_t EvtTimerDueTime(uint32_t armed, float delaySeconds);

// Timers of the current context.
void EvtTimerSet(EvtHandlerProc proc, uint32_t value, float delaySeconds);
void EvtTimerKill(EvtHandlerProc proc, uint32_t value);

// The queue operations (the context calls these; tests use them directly).
void EvtTimerAdd(EvtTimerQueue* timers, EvtHandlerProc proc, uint32_t value, float delaySeconds,
                 uint32_t now);
void EvtTimerRemove(EvtTimerQueue* timers, EvtHandlerProc proc, uint32_t value);
void EvtTimerFire(EvtTimerQueue* timers, uint32_t contextTime);
uint32_t EvtTimerNext(EvtTimerQueue* timers, uint32_t* due);
void EvtTimerDestroyAll(EvtTimerQueue* timers);
