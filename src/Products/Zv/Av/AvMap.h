#pragma once
// The agent views' map companion: the instance type and map row cached when
// the presentation starts, the ground point under a map position, and the
// pools of the character and gadget views' queued action and effect records.

#include <cstdint>

#include "Base/rtl/List.h"
#include "Base/rtl/RtlMath.h"

namespace IAgentView {

struct ActionChar;

// A queued effect, tied to the action that holds it back (or to none).
struct EffectChar {
    uint32_t kind = 0;
    uint32_t agentId = 0;
    ActionChar* action = nullptr;
    ListLink<EffectChar> queueLink;   // the view's effect queue
    ListLink<EffectChar> actionLink;  // the tied action's effects
    uint32_t arg[6] = {};
};

// A queued action of a character or gadget view.
struct ActionChar {
    uint32_t kind = 0;
    uint32_t agentId = 0;
    float queuedAt = 0.0f;             // on the agent-view clock
    ListLink<ActionChar> queueLink;    // the view's action queue or held list
    ListLink<ActionChar> globalLink;   // the process-wide action list
    ListLink<ActionChar> triggerLink;  // a timed trigger's action list
    List<EffectChar> effects{LIST_OFFSET(EffectChar, actionLink)};
    uint32_t arg[6] = {};
};

}  // namespace IAgentView

void AvMapInit();
void AvMapShutdown();
// 2 (no instance) until the presentation starts in an instance.
uint32_t AvMapGetInstanceType();
// Words 2 and 4 of the current map's row; 0 without a row.
uint32_t AvMapGetRowWord2();
uint32_t AvMapGetRowFlags();
// {x, y, the map's altitude there}; z 0 without a map.
void AvMapGroundPoint(Vector3* out, const Vector2* point, uint32_t plane);

// A record with its links unlinked; the caller sets the fields.
IAgentView::ActionChar* AvActionCharNew();
// Its effects stay alive, untied; it leaves its lists and the pool takes it.
void AvActionCharFree(IAgentView::ActionChar* action);
IAgentView::EffectChar* AvEffectCharNew();
void AvEffectCharFree(IAgentView::EffectChar* effect);
// The records handed out and not yet freed.
uint32_t AvMapGetLiveRecords();
// Frees the pools' storage (the presentation's shutdown).
void AvMapFreePools();
