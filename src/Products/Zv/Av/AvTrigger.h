#pragma once
// Timed triggers on the agent-view clock (f64 seconds, advanced once a frame
// by AvTriggerUpdate): pooled records in one min-heap by fire time. A trigger
// addresses an agent's view (its OnTriggerFired runs) or carries a callback,
// and may hold queued action records that end with it.
//
//   IAgentView::CTrigger* t = AvTriggerCreate(code, agent, 0.5f, 0, 0);
//   view->triggers.InsertTail(t);       // the owner's list, through t->link
//   AvTriggerRelease(t);                // or let it fire

#include <cstdint>

#include "Base/rtl/List.h"
#include "Base/rtl/PriQ.h"
#include "Products/Zv/Av/AvMap.h"

namespace IAgentView {

struct CTrigger;
using TriggerProc = void (*)(CTrigger* trigger);

struct CTrigger {
    PriQNode queue;
    float fireTime = 0.0f;
    ListLink<CTrigger> link;
    uint32_t agent = 0;
    uint32_t fired = 0;
    uint32_t code = 0;
    TriggerProc callback = nullptr;
    uint32_t param1 = 0, param2 = 0;
    List<ActionChar> actions{LIST_OFFSET(ActionChar, triggerLink)};
};

}  // namespace IAgentView

void AvTriggerInit();
// The agent-view clock in seconds.
double AvTriggerGetClock();
IAgentView::CTrigger* AvTriggerCreate(uint32_t code, uint32_t agent, float delay, uint32_t param1,
                                      uint32_t param2);
IAgentView::CTrigger* AvTriggerCreateCallback(uint32_t code, IAgentView::TriggerProc callback,
                                              float delay, uint32_t param1, uint32_t param2);
// Advances the clock and fires every due trigger, including those a handler
// creates with delay 0.
void AvTriggerUpdate(float elapsed);
void AvTriggerSetParams(IAgentView::CTrigger* trigger, uint32_t param1, uint32_t param2);
void AvTriggerFireNow(IAgentView::CTrigger* trigger);
// Off the queue and out of its owner's list; freed unless it is firing now.
void AvTriggerRelease(IAgentView::CTrigger* trigger);
// The number of pending triggers.
uint32_t AvTriggerGetPendingCount();
// Discards every pending trigger without firing it and frees the pool.
void AvTriggerShutdown();
