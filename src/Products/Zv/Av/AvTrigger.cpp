/*
 * Runs timed triggers from one min-heap ordered by absolute fire time. Both create functions meet
 * in pCreate, which takes a record from the pool and queues it; the record later leaves by firing
 * (pFire, then pFree), by release or at shutdown. Clock, pool and heap live in one static state.
 * The fired mark links firing with release, as it decides which of the two frees the record.
 */
#include "Products/Zv/Av/AvTrigger.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Pool.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvManager.h"

using IAgentView::CTrigger;

namespace {

struct AvTriggerState {
    double clock = 0.0;
    Pool<CTrigger> pool;
    PriQ<CTrigger, PriQByKeyMin<CTrigger, &CTrigger::fireTime>> queue{LIST_OFFSET(CTrigger, queue)};
};

AvTriggerState& pState() {
    static AvTriggerState state;
    return state;
}

// Off the queue and out of the owner's list.
void pDetach(CTrigger* t) {
    AvTriggerState& s = pState();
    // A trigger can be detached twice, by its handler's release and again after the handler
    // returns, so the heap removal depends on the node still being queued.
    if (t->queue.queue) s.queue.Remove(t);
    t->link.Unlink();
}

void pFree(CTrigger* t) {
    t->actions.UnlinkAll();
    pDetach(t);
    pState().pool.Delete(t);
}

void pFire(CTrigger* t) {
    // Set before the handler runs: an AvTriggerRelease of this trigger from inside it then only
    // detaches, and the record lasts until the caller's pFree.
    t->fired = 1;
    if (t->agent != 0) {
        if (CAvAgent* view = AvGetView(t->agent)) view->OnTriggerFired(t);
    } else if (t->callback) {
        t->callback(t);
    }
    pDetach(t);
}

CTrigger* pCreate(uint32_t code, uint32_t agent, IAgentView::TriggerProc callback, float delay,
                  uint32_t param1, uint32_t param2) {
    AvTriggerState& s = pState();
    CTrigger* t = s.pool.New();
    // An absolute time: at clock 12.0 a delay of 0.5 gives 12.5. It must be set before the insert
    // below, since the heap orders by it.
    t->fireTime = static_cast<float>(s.clock + delay);
    t->agent = agent;
    t->code = code;
    t->callback = callback;
    t->param1 = param1;
    t->param2 = param2;
    s.queue.Insert(t);
    return t;
}

}  // namespace

void AvTriggerInit() { pState().clock = 0.0; }

double AvTriggerGetClock() { return pState().clock; }

CTrigger* AvTriggerCreate(uint32_t code, uint32_t agent, float delay, uint32_t param1,
                          uint32_t param2) {
    return pCreate(code, agent, nullptr, delay, param1, param2);
}

CTrigger* AvTriggerCreateCallback(uint32_t code, IAgentView::TriggerProc callback, float delay,
                                  uint32_t param1, uint32_t param2) {
    return pCreate(code, 0, callback, delay, param1, param2);
}

void AvTriggerUpdate(float elapsed) {
    AvTriggerState& s = pState();
    s.clock += elapsed;
    // The head is read again after each trigger: a handler may queue new ones.
    while (CTrigger* t = s.queue.Top()) {
        // The head has the earliest time, so one not yet due ends the pass; a time equal to the
        // clock is due.
        if (static_cast<double>(t->fireTime) > s.clock) break;
        pFire(t);
        pFree(t);
    }
}

void AvTriggerSetParams(CTrigger* trigger, uint32_t param1, uint32_t param2) {
    trigger->param1 = param1;
    trigger->param2 = param2;
}

void AvTriggerFireNow(CTrigger* trigger) {
    pFire(trigger);
    pFree(trigger);
}

void AvTriggerRelease(CTrigger* trigger) {
    pDetach(trigger);
    // A trigger releasing itself from its handler is freed by the firing loop.
    if (!trigger->fired) pFree(trigger);
}

uint32_t AvTriggerGetPendingCount() { return pState().queue.Count(); }

void AvTriggerShutdown() {
    AvTriggerState& s = pState();
    while (CTrigger* t = s.queue.Top()) pFree(t);
    s.queue.Clear();
    s.pool.FreeAll();
    s.clock = 0.0;
}
