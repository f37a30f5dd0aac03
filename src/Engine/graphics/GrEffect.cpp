/*
 * Supplies the random draws, key lookup, colour resampling and timer arithmetic that particle
 * effects build on. Randomness comes from RandomRand15 alone, so the number and order of draws
 * matter: an extra or swapped draw changes the values that follow. GrEffectSampleColors takes its
 * blending weights from GrEffectFindKey.
 */
#include "Engine/graphics/GrEffect.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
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
        // Maps 0 to 32767 onto -range to range. Points of the cube outside the ball are drawn
        // again, which keeps the spread uniform.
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
        // A zero vector is rejected as well, because its length is the divisor below.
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

void GrEffectFindKey(uint32_t count, const float* times, float t, uint32_t* k, float* w) {
    // Of keys with equal times the last one wins: times {0, 1, 1, 3} at t = 2 give key 2 with
    // weight 0.5.
    uint32_t i = 0;
    while (i + 1 < count && times[i + 1] <= t) ++i;
    *k = i;
    *w = 0;
    if (t < times[0] || i + 1 >= count) return;
    float t0 = times[i], t1 = times[i + 1];
    if (t1 == t0) return;
    // In double, far-apart keys give no infinity; a time that is not a number
    // weighs nothing.
    const double f = (double(t < t1 ? t : t1) - t0) / (double(t1) - t0);
    *w = f >= 0.0 ? (f <= 1.0 ? static_cast<float>(f) : 1.0f) : 0.0f;
}

void GrEffectSampleColors(Array<uint32_t>* out, uint32_t n, float samplesPerSecond, uint32_t count,
                          const float* times, const uint8_t* colors) {
    out->Clear();
    for (uint32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / samplesPerSecond;
        uint32_t k;
        float w;
        GrEffectFindKey(count, times, t, &k, &w);
        const uint8_t* c0 = colors + 4 * k;
        const uint8_t* c1 = colors + 4 * (k + 1 < count ? k + 1 : k);
        uint32_t v = 0;
        for (uint32_t ch = 0; ch < 4; ++ch) {
            auto b = static_cast<uint32_t>(c0[ch] * (1 - w) + c1[ch] * w);
            v |= (b & 0xFF) << (8 * ch);
        }
        out->Append(v);
    }
}

float GrEffectCutTimer(float timer, float limit, float interval) {
    if (!(timer > limit)) return timer;
    // The result may end up just below limit: timer 10.3, limit 2 and interval 0.5 give 16.6
    // intervals, rounded to 17, and so 1.8.
    float cut = timer - std::nearbyint((timer - limit) / interval) * interval;
    if (cut <= limit + interval) return cut;
    float r = std::fmod(timer - limit, interval);
    return limit + (r > 0.5f * interval ? r - interval : r);
}

Vector3 GrEffectIntoFrame(const GrTransform& m, const Vector3& p) {
    ASSERTMSG(!(m.flags & GR_TRANS_NONUNIFORM), "non-uniform scale");
    Vector3 d = {p.x - m.rows[0][3], p.y - m.rows[1][3], p.z - m.rows[2][3]};
    const float(*r)[4] = m.rows;
    Vector3 out = {r[0][0] * d.x + r[1][0] * d.y + r[2][0] * d.z,
                   r[0][1] * d.x + r[1][1] * d.y + r[2][1] * d.z,
                   r[0][2] * d.x + r[1][2] * d.y + r[2][2] * d.z};
    if (m.flags & GR_TRANS_SCALED) {
        // The transposed matrix applies the scale a second time instead of undoing it, so with
        // scale 2 the point comes out 4 times too large; s is that factor.
        float s = r[0][0] * r[0][0] + r[1][0] * r[1][0] + r[2][0] * r[2][0];
        out = out * (1.0f / s);
    }
    return out;
}
