#pragma once
// Random helpers shared by the particle effects (clouds, lightning). They
// draw from the 15-bit generator of Random.h so that an effect behaves the
// same in every build.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrTrans.h"

// rand () / 32767: 0 to 1, both included.
float GrEffectRandom();
// A range kept as {min, max - min}: min + range x GrEffectRandom (), or min
// without a draw when range is 0.
float GrEffectSample(float min, float range);
// Zero for {0, 0}; uniform in the ball of radius range for min 0; else a
// random direction times a sample of {min, range}. Draws z, then y, then x.
void RandomBallVector(Vector3* out, float min, float range);
// RandomBallVector turned to the side of n.
void RandomHemisphereVector(Vector3* out, float min, float range, const Vector3& n);

// Key k at or before age t and the weight of key k + 1 (0 before the first
// key, after the last and between keys of equal time).
void GrEffectFindKey(uint32_t count, const float* times, float t, uint32_t* k, float* w);
// out = n colours at ages i / samplesPerSecond, each channel (B, G, R, A
// bytes per key) blended between its two keys and truncated.
void GrEffectSampleColors(Array<uint32_t>* out, uint32_t n, float samplesPerSecond, uint32_t count,
                          const float* times, const uint8_t* colors);

// A sampling timer that ran past limit is cut back by the nearest whole
// number of intervals (samples that would already be gone are skipped).
// Where float precision leaves it far above limit, the exact remainder is
// used, so the caller's sampling loop stays bounded.
float GrEffectCutTimer(float timer, float limit, float interval);

// A point into the frame of m: R^T (p - T), over the squared column length
// when m is uniformly scaled (a non-uniform scale is the caller's error).
Vector3 GrEffectIntoFrame(const GrTransform& m, const Vector3& p);

// In-place quicksort with the middle element as pivot and an explicit stack;
// the smaller side is taken first so the stack stays shallow.
template <typename T, typename Less>
void GrEffectSort(T* v, int32_t n, Less less) {
    if (n < 2) return;
    int32_t stack[128];
    int top = 0;
    stack[top++] = 0;
    stack[top++] = n - 1;
    while (top > 0) {
        int32_t hi = stack[--top];
        int32_t lo = stack[--top];
        while (lo < hi) {
            T pivot = v[lo + (hi - lo) / 2];
            int32_t i = lo, j = hi;
            while (i <= j) {
                while (less(v[i], pivot)) ++i;
                while (less(pivot, v[j])) --j;
                if (i <= j) {
                    T t = v[i];
                    v[i] = v[j];
                    v[j] = t;
                    ++i;
                    --j;
                }
            }
            if (j - lo < hi - i) {
                if (i < hi) {
                    stack[top++] = i;
                    stack[top++] = hi;
                }
                hi = j;
            } else {
                if (lo < j) {
                    stack[top++] = lo;
                    stack[top++] = j;
                }
                lo = i;
            }
        }
    }
}
