#pragma once
// What the game view and walking call of the camera and of the map's picking,
// modules that land beside the view. The program fills the table; a null
// member is skipped (no camera: no requests, the view vector from the view's
// camera snapshot, free look off; no picking: a click or a steering ray hits
// nothing).

#include <cstdint>

#include "Base/rtl/RtlMath.h"

struct GmHooks {
    // The first ground point along the ray (from, to): 1 with the point and its plane.
    uint32_t (*mapPickRay)(const Vector3* from, const Vector3* to, Vector3* hit, uint32_t* plane);
    // Uses a skill-bar slot (below 8) of the controlled agent.
    void (*skUseSlot)(uint32_t agent, uint32_t slot);
    // Forgets which skill-list groups the player opened or closed (context reset).
    void (*skListResetGroups)();
    // The skill lists' open groups follow the team's attributes: all at view
    // creation, one agent's attribute on a change, a hero of the own player when added.
    void (*skListRefreshGroups)();
    void (*skListAttributeChanged)(uint32_t agent, uint32_t attribute);
    void (*skListPlayerUpdated)(uintptr_t word0, uintptr_t word1);
};

void GmSetHooks(const GmHooks* hooks);  // null empties the table
const GmHooks& GmGetHooks();
