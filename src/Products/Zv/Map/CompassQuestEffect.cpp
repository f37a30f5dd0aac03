#include "Products/Zv/Map/CompassQuestEffect.h"

#include <algorithm>
#include <cmath>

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
    s->goal = s->age < 0.5f ? 1.0f : 0.0001f;
    // A critically damped spring of the scale towards its goal.
    const float omega = 2.0f / s->smoothTime, x = omega * dt;
    const float change = s->value - s->goal;
    const float temp = (s->velocity + omega * change) * dt;
    const float e = 1.0f / (1.0f + x + x * x / 2 + x * x * x / 6);
    s->value = s->goal + (change + temp) * e;
    s->velocity = (s->velocity - omega * temp) * e;
    return s->age > 1.0f ? 1 : 0;
}
