#pragma once
// What the game view and walking call of the camera and of the map's picking,
// modules that land beside the view. The program fills the table; a null
// member is skipped (no camera: no requests, the view vector from the view's
// camera snapshot, free look off; no picking: a click or a steering ray hits
// nothing).

#include <cstdint>

#include "Base/rtl/RtlMath.h"

struct GmHooks {
    // The camera's frame step: writes the eye, the look-at point and the field of view.
    void (*camUpdate)(float elapsed, Vector3* eye, Vector3* lookAt, float* fov);
    void (*camSetRequest)(uint32_t request, uint32_t on);
    void (*camGetViewVector)(Vector3* out);
    uint32_t (*camIsFreeLook)();
    void (*camNoteKeyboardMove)();
    void (*camNoteClickMove)();
    void (*camWheel)(float steps);
    void (*camMouseMove)(uint32_t buttons, float dx, float dy);
    void (*camClear)();
    void (*camFollowAgent)(uint32_t agent);
    // The first ground point along the ray (from, to): 1 with the point and its plane.
    uint32_t (*mapPickRay)(const Vector3* from, const Vector3* to, Vector3* hit, uint32_t* plane);
    // The camera follows a map marker, forgets a removed agent, and hears of
    // the effects on the player's own character.
    void (*camFollowMarker)(uint32_t marker);
    void (*camForgetAgent)(uint32_t agent);
    void (*camBuffAdded)(uint32_t skillId, uint32_t word, uint32_t buffId);
    void (*camBuffRemoved)(uint32_t buffId);
    // The reverse view and free look, held while their keys are.
    void (*camSetReverse)(uint32_t on);
    void (*camSetFreeLook)(uint32_t on);
    // Uses a skill-bar slot (below 8) of the controlled agent.
    void (*skUseSlot)(uint32_t agent, uint32_t slot);
    // Camera shake: plain jitter, and the smooth curve with its period.
    void (*camShake)(float amplitude, float duration);
    void (*camShakeSmooth)(float amplitude, float period, float duration);
    // The camera's view now (the reverse view allowed), for the view's query event.
    void (*camGetView)(Vector3* eye, Vector3* lookAt, float* fov);
    // The free camera: its request, its keys' bindings and the keys themselves.
    uint32_t (*camGetRequest)(uint32_t request);
    void (*camBindFreeKeys)(uint32_t frame);
    void (*camFreeKeyDown)(uint32_t code, uint32_t* handled);
    void (*camFreeKeyUp)(uint32_t code, uint32_t* handled);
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
