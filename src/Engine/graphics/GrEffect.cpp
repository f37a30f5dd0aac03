#include "Engine/graphics/GrEffect.h"

#include "Base/rtl/Random.h"

float GrEffectRandom() { return static_cast<float>(RandomRand15()) * 3.051851e-5f; }

float GrEffectSample(float min, float range) {
    return range == 0 ? min : min + range * GrEffectRandom();
}

void RandomBallVector(Vector3* out, float min, float range) {
    if (min == 0 && range == 0) {
        *out = {0, 0, 0};
        return;
    }
    if (min == 0) {
        float scale = 2 * range / 32767.0f;
        Vector3 v;
        do {
            v.z = RandomRand15() * scale - range;
            v.y = RandomRand15() * scale - range;
            v.x = RandomRand15() * scale - range;
        } while (Vector3Dot(v, v) > range * range);
        *out = v;
        return;
    }
    Vector3 v;
    float l2;
    do {
        v.z = RandomRand15() * (2 / 32767.0f) - 1;
        v.y = RandomRand15() * (2 / 32767.0f) - 1;
        v.x = RandomRand15() * (2 / 32767.0f) - 1;
        l2 = Vector3Dot(v, v);
    } while (!(l2 > 0 && l2 <= 1));
    float len = l2;
    MathFastSqrt(&len);
    *out = v * (GrEffectSample(min, range) / len);
}

void RandomHemisphereVector(Vector3* out, float min, float range, const Vector3& n) {
    RandomBallVector(out, min, range);
    if (Vector3Dot(*out, n) < 0) *out = *out * -1.0f;
}
