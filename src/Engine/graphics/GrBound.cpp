/*
 * Builds bounding volumes and answers visibility and distance questions about them. What the
 * builders compute passes through pCheck, which swaps a volume made from bad numbers for the empty
 * one; the queries do no such check themselves. GrBoundCull uses the sphere for quick rejection
 * and turns to the box where the sphere leaves doubt, while the other queries read one of the two
 * shapes. Nothing is kept between calls.
 */
#include "Engine/graphics/GrBound.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrModel.h"

namespace {

// Input that is not a number fails the comparison as well and gives 0, so a caller that needs to
// keep it must put it back, as GrBoundFromPoints does.
float pSqrt(float x) {
    if (!(x > 0.0f)) return 0.0f;  // the table has no exact zero
    MathFastSqrt(&x);
    return x;
}

float pDistance(const float p[4], const Vector3& c) {
    return p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
}

// A volume built from values that are not numbers: radius + 1 below every
// half size (a comparison with such a value counts as below), or any field
// not a number.
bool pRejected(const GrBoundingVolume& v) {
    float r1 = v.radius + 1.0f;
    // A radius that is not a number fails all three tests. They must fail together: a thin box
    // with half {1000, 0, 0} whose table root comes out at 997 still passes on y and z.
    if (!(r1 >= v.half.x) && !(r1 >= v.half.y) && !(r1 >= v.half.z)) return true;
    const float f[7] = {v.centre.x, v.centre.y, v.centre.z, v.radius, v.half.x, v.half.y, v.half.z};
    for (float x : f)
        if (x != x) return true;
    return false;
}

void pFromBox(GrBoundingVolume* v, const Vector3& mn, const Vector3& mx) {
    v->centre = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    v->half = {(mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f, (mx.z - mn.z) * 0.5f};
    v->radius = pSqrt(Vector3Dot(v->half, v->half));
}

void pCheck(GrBoundingVolume* v) {
    if (pRejected(*v)) GrBoundClear(v);
}

}  // namespace

void GrBoundClear(GrBoundingVolume* volume) { std::memset(volume, 0, sizeof(*volume)); }

void GrBoundFromBox(GrBoundingVolume* volume, const Vector3* min, const Vector3* max) {
    pFromBox(volume, *min, *max);
    pCheck(volume);
}

// The first pass finds the box and its centre, the second the point farthest from that centre. The
// sphere can be tighter than one round the box's corners: points at +2 and -2 on the x and y axes
// give half {2, 2, 0} but radius 2, not 2.83.
void GrBoundFromPoints(GrBoundingVolume* volume, uint32_t count, const void* points,
                       uint32_t stride) {
    if (count == 0) {
        GrBoundClear(volume);
        return;
    }
    auto* p = static_cast<const uint8_t*>(points);
    Vector3 first;
    std::memcpy(&first, p, sizeof(first));
    Vector3 mn = first, mx = first;
    for (uint32_t i = 1; i < count; ++i) {
        Vector3 q;
        std::memcpy(&q, p + i * stride, sizeof(q));
        if (q.x < mn.x) mn.x = q.x;
        if (q.y < mn.y) mn.y = q.y;
        if (q.z < mn.z) mn.z = q.z;
        if (q.x > mx.x) mx.x = q.x;
        if (q.y > mx.y) mx.y = q.y;
        if (q.z > mx.z) mx.z = q.z;
    }
    Vector3 c = {(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f};
    volume->centre = c;
    volume->half = {mx.x - c.x, mx.y - c.y, mx.z - c.z};
    float largest = 0.0f;
    for (uint32_t i = 0; i < count; ++i) {
        Vector3 q;
        std::memcpy(&q, p + i * stride, sizeof(q));
        Vector3 d = {q.x - c.x, q.y - c.y, q.z - c.z};
        float d2 = Vector3Dot(d, d);
        // Once largest is not a number it stays so, because no later distance compares greater.
        if (d2 > largest || d2 != d2) largest = d2;
    }
    volume->radius = pSqrt(largest);
    // pSqrt has turned a value that is not a number into 0, which would pass as a radius; putting
    // it back makes pCheck clear the volume.
    if (largest != largest) volume->radius = largest;
    pCheck(volume);
}

// Boxes the spheres, then draws a sphere round that box, so the result is loose: one sphere of
// radius 1 gives half {1, 1, 1} and a radius of about 1.73.
void GrBoundFromSpheres(GrBoundingVolume* volume, uint32_t count, const float (*spheres)[4]) {
    ASSERTMSG(count >= 1, "bounds from no spheres");
    const float* s = spheres[0];
    Vector3 mn = {s[0] - s[3], s[1] - s[3], s[2] - s[3]};
    Vector3 mx = {s[0] + s[3], s[1] + s[3], s[2] + s[3]};
    for (uint32_t i = 1; i < count; ++i) {
        s = spheres[i];
        if (s[0] - s[3] < mn.x) mn.x = s[0] - s[3];
        if (s[1] - s[3] < mn.y) mn.y = s[1] - s[3];
        if (s[2] - s[3] < mn.z) mn.z = s[2] - s[3];
        if (s[0] + s[3] > mx.x) mx.x = s[0] + s[3];
        if (s[1] + s[3] > mx.y) mx.y = s[1] + s[3];
        if (s[2] + s[3] > mx.z) mx.z = s[2] + s[3];
    }
    pFromBox(volume, mn, mx);
    pCheck(volume);
}

bool GrBoundOverlapsBox(const GrBoundingVolume* volume, const Vector3* min, const Vector3* max) {
    const float c[3] = {volume->centre.x, volume->centre.y, volume->centre.z};
    const float h[3] = {volume->half.x, volume->half.y, volume->half.z};
    const float lo[3] = {min->x, min->y, min->z}, hi[3] = {max->x, max->y, max->z};
    for (int i = 0; i < 3; ++i) {
        // a and b bound the stretch both intervals share on this axis. A volume with a half size
        // of 0 shares no length and so overlaps nothing.
        float a = c[i] - h[i] > lo[i] ? c[i] - h[i] : lo[i];
        float b = c[i] + h[i] < hi[i] ? c[i] + h[i] : hi[i];
        if (!(a < b)) return false;
    }
    return true;
}

bool GrBoundIntersectsCone(const GrBoundingVolume* volume, const Vector3* apex, const Vector3* axis,
                           float slope) {
    Vector3 v = {volume->centre.x - apex->x, volume->centre.y - apex->y,
                 volume->centre.z - apex->z};
    float t = Vector3Dot(v, *axis);
    Vector3 w = v;
    if (t <= 0.0f)
        t = 0.0f;
    else
        w = {v.x - axis->x * t, v.y - axis->y * t, v.z - axis->z * t};
    // Compared square to the axis: with slope 0.5, t 4 and radius 1 the centre may lie up to 3
    // from the axis. Behind the apex t is 0, so the sphere must reach the apex itself.
    return t * slope + volume->radius >= pSqrt(Vector3Dot(w, w));
}

// Writes *depth for a visible volume and leaves it alone otherwise. With farDistance 1000, d4 -500
// and radius 100 the sphere's front lies at 400, giving 0.4 * 1023/1024 + 1/1024, about 0.4006.
bool GrBoundCull(const GrBoundingVolume* volume, const float planes[5][4], float farDistance,
                 uint32_t occluderPlaneCount, const float (*occluderPlanes)[4], float* depth) {
    const Vector3& c = volume->centre;
    const float r = volume->radius;
    // The box extends at least its smallest half size in every direction, so a centre no farther
    // out than e means the box reaches the plane and needs no corner test.
    float e = volume->half.x;
    if (volume->half.y < e) e = volume->half.y;
    if (volume->half.z < e) e = volume->half.z;
    ASSERTMSG(!(e > r), "bounding box wider than its sphere");
    bool marked[5] = {};
    float d4 = pDistance(planes[4], c);
    if (d4 > r || d4 < -farDistance - r) return false;
    if (d4 > e) marked[4] = true;
    for (int p = 0; p < 2; ++p) {
        float d = pDistance(planes[p], c);
        if (d > r) return false;
        // The opposite side is tested once the sphere lies wholly inside this one. Skipping it
        // otherwise may keep a hidden volume but cannot drop a visible one.
        if (d < -r) {
            float opposite = pDistance(planes[p + 2], c);
            if (opposite > r) return false;
            if (opposite > e) marked[p + 2] = true;
        } else if (d > e) {
            marked[p] = true;
        }
    }
    for (int p = 0; p < 5; ++p) {
        if (!marked[p]) continue;
        const float* n = planes[p];
        // The corner farthest against the normal: if even this one is outside, the whole box is.
        Vector3 corner = {c.x + (n[0] > 0 ? -volume->half.x : volume->half.x),
                          c.y + (n[1] > 0 ? -volume->half.y : volume->half.y),
                          c.z + (n[2] > 0 ? -volume->half.z : volume->half.z)};
        if (pDistance(n, corner) > 0.0f) return false;
    }
    // The count is in planes, not occluders. A sphere is hidden when it lies wholly on the
    // negative side of all five planes of one group.
    for (uint32_t g = 0; g + 5 <= occluderPlaneCount; g += 5) {
        bool inside = true;
        for (uint32_t k = 0; k < 5 && inside; ++k)
            inside = pDistance(occluderPlanes[g + k], c) <= -r;
        if (inside) return false;
    }
    *depth = (d4 + farDistance - r) * 0.9990234375f / farDistance + 0.0009765625f;
    return true;
}

float GrBoundRayDistance(const GrBoundingVolume* volume, const Vector3* origin,
                         const Vector3* direction) {
    Vector3 v = {volume->centre.x - origin->x, volume->centre.y - origin->y,
                 volume->centre.z - origin->z};
    float t = Vector3Dot(v, *direction);
    Vector3 w = v;
    if (t <= 0.0f)
        t = 0.0f;
    else
        w = {v.x - direction->x * t, v.y - direction->y * t, v.z - direction->z * t};
    float w2 = Vector3Dot(w, w), r2 = volume->radius * volume->radius;
    if (w2 > r2) return std::numeric_limits<float>::infinity();
    // Steps back half the chord from the closest approach: a centre 10 ahead on the ray with
    // radius 3 gives 7. From inside, the result is negative and becomes 0.
    float enter = t - pSqrt(r2 - w2);
    return enter > 0.0f ? enter : 0.0f;
}

void GrBoundModelsExtent(uint32_t count, const HHandle* models, const float point[2], float* reach,
                         float zRange[2]) {
    *reach = 0.0f;
    zRange[0] = std::numeric_limits<float>::infinity();
    zRange[1] = -std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < count; ++i) {
        GrModel* m = GrModelResolve(models[i]);
        uint32_t groups = 0;
        GrModelGetGroupSpheres(m, &groups);  // brings the part bounds up to date
        for (const GrModelPart& p : m->parts) {
            const GrBoundingVolume& b = p.bound;
            // An empty volume sits at the origin and would pull the extent towards it.
            if (b.radius == 0.0f) continue;
            const float dx = b.centre.x - point[0], dy = b.centre.y - point[1];
            const float r = std::sqrt(dx * dx + dy * dy) + b.radius;
            if (r > *reach) *reach = r;
            if (b.centre.z - b.radius < zRange[0]) zRange[0] = b.centre.z - b.radius;
            if (b.centre.z + b.radius > zRange[1]) zRange[1] = b.centre.z + b.radius;
        }
    }
}
