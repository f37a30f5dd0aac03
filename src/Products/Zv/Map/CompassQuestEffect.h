#pragma once
// The burst over a new quest point: two orange squares that grow, turn in
// opposite directions and fade, for one second.

#include <cstdint>

struct CompassQuestEffectState {
    float size = 65;  // frame side
    float smoothTime = 0.5f;
    float value = 0.0001f;  // scale factor
    float goal = 0;
    float velocity = 0;
    float age = 0;  // seconds
};

// The model's alpha byte at an age: fades in over 0.1 s and out over the last 0.1 s.
uint32_t CompassQuestEffectAlpha(float age);
// One update of dt seconds: age and the scale's spring; 1 when the effect is over.
uint32_t CompassQuestEffectStep(CompassQuestEffectState* s, float dt);

#include "Engine/frame/FrMsg.h"

// The burst's frame procedure; the creation data is the address of a f32 side.
// The frame takes no mouse input and destroys itself after one second.
uint32_t CompassQuestEffectProc(FrameMsg* msg, FrWord w, FrWord l);
// Class message: the burst's side into the f32 at word 2.
constexpr uint32_t COMPASS_QUEST_EFFECT_GET_SIDE = 64;
