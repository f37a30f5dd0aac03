/*
 * Keeps one heap-allocated record per armed timer in a priority queue ordered by due time.
 * EvtTimerSet and EvtTimerKill find the current context and pass its queue to EvtTimerAdd and
 * EvtTimerRemove, while EvtTimerFire pops due records and calls their procedures. The queue links
 * records without freeing them, so whichever function takes a record out must also free it.
 */
#include "client/core/EvtTimer.h"

#include <cmath>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "client/core/EvtApi.h"

namespace {

const EvtDispatchInfo kTimerInfo{0, EVT_TYPE_TIMER, sizeof(EvtTimerCall), nullptr, nullptr};

void pFreeRec(EvtTimerRec* rec) {
    rec->~EvtTimerRec();
    MemFree(rec);
}

}  // namespace

// The sum wraps modulo 2^32: armed 1000 and a delay of 0.25 s give 1250, and a delay of -0.5 s
// gives 500, which is already due.
uint32_t EvtTimerDueTime(uint32_t armed, float delaySeconds) {
    float ms = delaySeconds * 1000.0f;
    int64_t whole = 0;
    // Out-of-range delays are kept finite before the integer conversion.
    if (std::isnan(ms))
        whole = 0;
    else if (ms >= 9.0e18f)
        whole = INT64_C(9000000000000000000);
    else if (ms <= -9.0e18f)
        whole = -INT64_C(9000000000000000000);
    else
        whole = static_cast<int64_t>(ms);  // truncation toward zero
    return armed + static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

void EvtTimerAdd(EvtTimerQueue* timers, EvtHandlerProc proc, uint32_t value, float delaySeconds,
                 uint32_t now) {
    void* block = MemAlloc(sizeof(EvtTimerRec), 0, "EvtTimer", 60);
    auto* rec = new (block) EvtTimerRec{proc, value, now, {}, EvtTimerDueTime(now, delaySeconds)};
    timers->Insert(rec);
}

// Nothing stops the same pair from being armed twice; one call removes a single match, and no
// match is not an error.
void EvtTimerRemove(EvtTimerQueue* timers, EvtHandlerProc proc, uint32_t value) {
    for (uint32_t i = 0; i < timers->Count(); ++i) {
        EvtTimerRec* rec = timers->At(i);
        if (rec->proc == proc && rec->value == value) {
            timers->RemoveAt(i);
            pFreeRec(rec);
            return;
        }
    }
}

void EvtTimerFire(EvtTimerQueue* timers, uint32_t contextTime) {
    while (EvtTimerRec* first = timers->Top()) {
        // The signed difference keeps the order right across the clock's wrap: due 5 at time
        // 0xFFFFFFFB is 10 ms ahead, so the loop stops.
        if (static_cast<int32_t>(first->due - contextTime) > 0) break;
        EvtTimerCall call{first->value, static_cast<float>(contextTime - first->armed) * 0.001f};
        EvtHandlerProc proc = first->proc;
        // Freed before the call, so the procedure may arm or kill timers freely.
        timers->Pop();
        pFreeRec(first);
        ASSERTMSG(proc != nullptr, "EvtTimer: no procedure");
        proc(&kTimerInfo, &call);
    }
}

// due is left untouched when no timer is armed.
uint32_t EvtTimerNext(EvtTimerQueue* timers, uint32_t* due) {
    EvtTimerRec* first = timers->Top();
    if (first == nullptr) return 0;
    *due = first->due;
    return 1;
}

void EvtTimerDestroyAll(EvtTimerQueue* timers) {
    while (EvtTimerRec* rec = timers->Pop()) pFreeRec(rec);
}

void EvtTimerSet(EvtHandlerProc proc, uint32_t value, float delaySeconds) {
    EvtContext* context = EvtGetContextOrNull();
    ASSERTMSG(context != nullptr, "EvtTimer: no event context");
    ASSERTMSG(proc != nullptr, "EvtTimer: no procedure");
    EvtTimerAdd(&context->timers, proc, value, delaySeconds, context->sliceTime);
}

void EvtTimerKill(EvtHandlerProc proc, uint32_t value) {
    EvtContext* context = EvtGetContextOrNull();
    ASSERTMSG(context != nullptr, "EvtTimer: no event context");
    EvtTimerRemove(&context->timers, proc, value);
}
