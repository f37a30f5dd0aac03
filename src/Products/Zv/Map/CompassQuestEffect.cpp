/*
 * Runs the burst as a frame that owns its state. Creation stores a new state in the frame's
 * instance slot and subscribes to updates; each update steps the age and the scale's spring. When
 * the step reports the end, the frame destroys itself, and the destroy message frees the state.
 */
#include "Products/Zv/Map/CompassQuestEffect.h"

#include <algorithm>
#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"

// The peak is floor(0.85 * 255) = 216, and age 0.05 gives f = 0.5 and alpha 108. Ages past 1 count
// as 1.
uint32_t CompassQuestEffectAlpha(float age) {
    const float t = std::min(age, 1.0f);
    float f = 1.0f;
    if (t <= 0.1f)
        f = 10.0f * t;
    else if (t > 0.9f)
        f = 1.0f - 10.0f * (t - 0.9f);
    f = std::clamp(f, 0.0f, 1.0f);
    return uint32_t(std::floor(f * 0.85f * 255.0f));
}

uint32_t CompassQuestEffectStep(CompassQuestEffectState* s, float dt) {
    s->age += dt;
    // The scale grows for the first half second, then is pulled back towards almost nothing.
    s->goal = s->age < 0.5f ? 1.0f : 0.0001f;
    // A critically damped spring of the scale towards its goal.
    SmoothValue v{s->smoothTime, s->value, s->goal, s->velocity};
    // The spring works on a copy, so value and velocity must be written back for the next step to
    // continue the motion.
    SmoothDampStep(&v, dt);
    s->value = v.current;
    s->velocity = v.velocity;
    return s->age > 1.0f ? 1 : 0;
}

uint32_t CompassQuestEffectProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* s = msg->instance ? reinterpret_cast<CompassQuestEffectState*>(*msg->instance) : nullptr;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && !s, "CompassQuestEffect: created twice");
            s = new CompassQuestEffectState{};
            // The create parameter arrives by address: the address of the side.
            const FrWord arg = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            // A null at either level keeps the default side.
            if (arg) s->size = *reinterpret_cast<const float*>(arg);
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            FrSubscribe(msg->frameId, FR_MSG_UPDATE);
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            return 0;
        }
        case FR_MSG_DESTROY:
            delete s;
            *msg->instance = 0;
            return 0;
        case COMPASS_QUEST_EFFECT_GET_SIDE:
            if (s && l) *reinterpret_cast<float*>(l) = s->size;
            return 0;
        case FR_MSG_UPDATE:
            // Nothing may read s after FrDestroy, as the destroy message deletes it.
            if (s && w && CompassQuestEffectStep(s, *reinterpret_cast<const float*>(w)))
                FrDestroy(msg->frameId);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}
