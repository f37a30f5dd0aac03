/*
 * Caches the instance type and map row for the agent views, and owns the pooled records of their
 * queued actions and effects. Init fills the cache and shutdown resets it, while the pools have
 * their own separate release. An effect can be linked to an action, so freeing either one first
 * cuts the links between them. One counter covers the records of both pools.
 */
#include "Products/Zv/Av/AvMap.h"

#include "Base/rtl/Pool.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"

using IAgentView::ActionChar;
using IAgentView::EffectChar;

namespace {

struct AvMapState {
    uint32_t instanceType = 2;
    const ConstMapRow* row = nullptr;
    Pool<ActionChar> actions;
    Pool<EffectChar> effects;
    uint32_t live = 0;
};

AvMapState& pState() {
    static AvMapState state;
    return state;
}

}  // namespace

void AvMapInit() {
    AvMapState& s = pState();
    s.instanceType = MsCliGetInstanceType();
    // The map id stays "no map" until the first instance.
    const uint32_t map = MsCliGetMapId();
    // An id outside the table, such as the one meaning no map, gives a null row, which the row
    // getters answer with 0.
    s.row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
}

void AvMapShutdown() {
    AvMapState& s = pState();
    s.row = nullptr;
    s.instanceType = 2;
}

uint32_t AvMapGetInstanceType() { return pState().instanceType; }
uint32_t AvMapGetRowWord2() { return pState().row ? pState().row[2] : 0u; }
uint32_t AvMapGetRowFlags() { return pState().row ? pState().row[4] : 0u; }

void AvMapGroundPoint(Vector3* out, const Vector2* point, uint32_t plane) {
    const MapPoint p{point->x, point->y, plane};
    *out = {point->x, point->y, MapGetCurrent() ? MapGetAltitude(&p, 1.0f) : 0.0f};
}

ActionChar* AvActionCharNew() {
    ++pState().live;
    return pState().actions.New();
}

void AvActionCharFree(ActionChar* a) {
    if (!a) return;
    // Unlinking the head is what moves this loop on to the next effect.
    while (EffectChar* e = a->effects.Head()) {
        e->actionLink.Unlink();
        e->action = nullptr;  // the effect outlives its action: no pointer left to it
    }
    // The record must leave its three lists before the pool takes it back, or they would still
    // reach freed storage.
    a->triggerLink.Unlink();
    a->globalLink.Unlink();
    a->queueLink.Unlink();
    pState().actions.Delete(a);
    --pState().live;
}

EffectChar* AvEffectCharNew() {
    ++pState().live;
    return pState().effects.New();
}

void AvEffectCharFree(EffectChar* e) {
    if (!e) return;
    // Leaving the action's list here keeps a later AvActionCharFree from walking into a freed
    // effect.
    e->actionLink.Unlink();
    e->queueLink.Unlink();
    pState().effects.Delete(e);
    --pState().live;
}

uint32_t AvMapGetLiveRecords() { return pState().live; }

// Drops all records at once without unlinking them, so no list or view may use one afterwards.
void AvMapFreePools() {
    AvMapState& s = pState();
    s.actions.FreeAll();
    s.effects.FreeAll();
    s.live = 0;
}
