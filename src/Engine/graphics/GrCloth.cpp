/*
 * Simulates cloth as particles joined by length constraints and turns them into vertices for
 * drawing. After creation and set-up, GrClothUpdate runs fixed steps of 1/30 second, and
 * OutputVertices blends between the last two states. Step carries the cloth along with its anchor,
 * the bone of the first bone index, and ends by refreshing bounds and normals. Pinned vertices
 * come first, and the coarse level is made of the first vertices of the full one, so an index
 * means the same vertex in both levels. The enable switch and the output buffers are shared by all
 * cloths.
 */
#include "Engine/graphics/GrCloth.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrEffect.h"
#include "Engine/graphics/GrMatrix.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr float kJumpSquared = 1600.0f;  // 40 units

// The arrays are scratch space that OutputVertices sizes anew for each cloth, so their contents do
// not outlast a call and two calls must not overlap.
struct ClothState {
    uint32_t enabled = 1;
    Array<Vector3> positions;
    Array<Vector3> normals;
    Array<Vector3> skinned;
};
ClothState s_cloth;

GrCloth* Resolve(HGrCloth cloth) {
    return static_cast<GrCloth*>(GrIdLookupHandle(GR_ID_GEOMETRY, cloth));
}

// Old contents are dropped before growing. UpdateNormals adds straight into an array sized here,
// so the new elements have to start at zero.
template <typename T>
void Resize(Array<T>* a, uint32_t n) {
    a->Clear();
    a->GrowCount(n, true);
}

bool Finite(float v) { return std::isfinite(v); }

Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 Apply(const GrTransform& m, const Vector3& p) {
    const float(*r)[4] = m.rows;
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + r[0][3],
            r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + r[1][3],
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + r[2][3]};
}

Vector3 ApplyLinear(const GrTransform& m, const Vector3& v) {
    const float(*r)[4] = m.rows;
    return {r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z,
            r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
            r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
}

Vector3 Translation(const GrTransform& m) { return {m.rows[0][3], m.rows[1][3], m.rows[2][3]}; }

// Every level is scaled, not just the active one, so that a later level switch finds rest lengths
// that match anchorScale.
void ScaleRestLengths(GrCloth* c, float factor) {
    for (uint32_t l = 0; l < c->levelCount; ++l)
        for (GrClothConstraint& k : c->levels[l].constraints) k.restLength *= factor;
}

// Ascending by first, ties by second, compared as signed differences.
int CompareConstraints(const GrClothConstraint& a, const GrClothConstraint& b) {
    int32_t d = static_cast<int32_t>(a.first - b.first);
    if (d == 0) d = static_cast<int32_t>(a.second - b.second);
    return d;
}

// Reads doubleSided and pinnedCount, so both must be set before the call. The first 12 bytes of a
// record are its position and the rest is skipped; recordSize is 12 when the source is a plain
// array of positions.
void SetUpLevel(GrCloth* c, uint32_t l, uint32_t n, const uint8_t* records, uint32_t recordSize,
                uint32_t indexCount, const uint16_t* indices) {
    GrClothLevel& level = c->levels[l];
    c->vertexCount[l] = n;
    level.particleCount = n;
    Resize(&level.current, n);
    Resize(&level.previous, n);
    Array<uint16_t>& idx = c->indices[l];
    idx.Clear();
    idx.Append(indices, indexCount);
    if (c->doubleSided) {
        // The back side repeats the triangles with reversed winding and indices raised by n: with
        // n 100, {0, 1, 2} adds {102, 101, 100}. They follow the whole front side, and
        // UpdateNormals relies on the front being the first half.
        for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
            idx.Append(static_cast<uint16_t>(indices[t + 2] + n));
            idx.Append(static_cast<uint16_t>(indices[t + 1] + n));
            idx.Append(static_cast<uint16_t>(indices[t] + n));
        }
    }
    for (uint32_t k = 0; k < n; ++k) std::memcpy(&level.current[k], records + k * recordSize, 12);
    level.pinnedBind.Clear();
    level.pinnedBind.Append(level.current.Data(), c->pinnedCount);
    Resize(&level.pinnedWorld, c->pinnedCount);
    // Equal previous and current positions give the particles no starting velocity.
    level.previous.Clear();
    level.previous.Append(level.current.Data(), n);
}

// Accepts whole triangles only; a null pointer passes when the count is 0.
bool IndicesBelow(uint32_t count, const uint16_t* indices, uint32_t limit) {
    if (count % 3 != 0 || (count != 0 && indices == nullptr)) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (indices[k] >= limit) return false;
    return true;
}

// Moves each end by about half the length error without a square root: (d squared + r squared) /
// 2r stands in for the distance and is never below it. With r 10 and the ends 12 apart the
// estimate is 12.2, f is 0.5 * 2.2 / 12.2 = 0.09 and each end moves 1.08, leaving about 9.84. A
// pair that is too close gets a negative f and is pushed apart. Pinned ends move as well; Step
// puts them back.
void Relax(Array<Vector3>& p, const GrClothConstraint& k) {
    Vector3 d;
    Vector3Sub(&d, p[k.second], p[k.first]);
    float r = k.restLength;
    float s = Vector3Dot(d, d) + r * r;
    float rs = s;
    MathFastRecip(&rs);
    float m = 2.0f * r * rs;
    // m is the reciprocal of the estimated length; the cap keeps the correction from growing when
    // that length is below 1.
    if (m > 1.0f) m = 1.0f;
    float r2 = 2.0f * r;
    MathFastRecip(&r2);
    float f = 0.5f * (s * r2 - r) * m;
    p[k.first] += d * f;
    p[k.second] -= d * f;
}

// Brings the collider from its bone's space into that of the particles and pushes out those inside
// it. The axis is normalised after the transform because the bone may scale it. The loops start at
// pinnedCount, since pinned particles follow their bones whatever they touch.
void Collide(GrCloth* c, Array<Vector3>& p, const GrClothCollider& col, const GrTransform& b) {
    Vector3 centre = Apply(b, {col.offset[0], col.offset[1], col.offset[2]});
    Vector3 axis = ApplyLinear(b, {col.axis[0], col.axis[1], col.axis[2]});
    float len = Vector3Dot(axis, axis);
    MathFastRsqrt(&len);
    axis = axis * len;
    float radius = GrMatrixGetLargestScale(&b) * col.radius;
    float r2 = radius * radius;
    uint32_t n = c->levels[c->activeLevel].particleCount;
    switch (col.kind) {
        case GR_CLOTH_SPHERE:
            for (uint32_t i = c->pinnedCount; i < n; ++i) {
                Vector3 e;
                Vector3Sub(&e, p[i], centre);
                float e2 = Vector3Dot(e, e);
                // Uses the same root-free length estimate as Relax. As it is never too short, a
                // particle is not thrown past the surface but may stop below it: at distance 1 in
                // a sphere of radius 2 the estimate is 1.25 and the particle ends at 1.6. Further
                // iterations bring it closer.
                if (e2 < r2)
                    Vector3Add(&p[i], centre, e * (radius / ((e2 + r2) / (2 * radius) + 1e-8f)));
            }
            break;
        case GR_CLOTH_CYLINDER:
            for (uint32_t i = c->pinnedCount; i < n; ++i) {
                Vector3 e;
                Vector3Sub(&e, p[i], centre);
                float t = Vector3Dot(e, axis);
                // The cylinder starts at centre and runs on along the axis without an end;
                // particles behind the start are left alone.
                if (t < 0) continue;
                Vector3 along = axis * t;
                Vector3 r;
                Vector3Sub(&r, e, along);
                float rr = Vector3Dot(r, r);
                if (rr < r2) {
                    Vector3Add(&p[i], centre, along);
                    p[i] += r * (radius / ((rr + r2) / (2 * radius) + 1e-8f));
                }
            }
            break;
        case GR_CLOTH_PLANE: {
            // The plane passes through centre and pushes along its axis. The radius plays no part.
            float k = Vector3Dot(centre, axis);
            for (uint32_t i = c->pinnedCount; i < n; ++i) {
                float s = Vector3Dot(p[i], axis);
                if (s < k) p[i] += axis * (k - s);
            }
            break;
        }
        default:
            ASSERTMSG(false, "cloth collider kind out of range");
    }
}

// The box of the particles in the frame of the anchor: all eight corners go
// through the transform, so the result holds the rotated box.
void UpdateBounds(GrCloth* c) {
    const GrClothLevel& level = c->levels[c->activeLevel];
    Vector3 lo = {INFINITY, INFINITY, INFINITY};
    Vector3 hi = {-INFINITY, -INFINITY, -INFINITY};
    for (const Vector3& p : level.current) {
        lo.x = p.x < lo.x ? p.x : lo.x;
        lo.y = p.y < lo.y ? p.y : lo.y;
        lo.z = p.z < lo.z ? p.z : lo.z;
        hi.x = p.x > hi.x ? p.x : hi.x;
        hi.y = p.y > hi.y ? p.y : hi.y;
        hi.z = p.z > hi.z ? p.z : hi.z;
    }
    if (level.particleCount == 0) {
        c->ClearBounds();
        return;
    }
    Vector3 min = {INFINITY, INFINITY, INFINITY};
    Vector3 max = {-INFINITY, -INFINITY, -INFINITY};
    for (uint32_t k = 0; k < 8; ++k) {
        // The three bits of k choose high or low per axis: k 5 takes hi.x, lo.y and hi.z.
        Vector3 corner = {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        Vector3 l = GrEffectIntoFrame(c->anchor, corner);
        min.x = std::fmin(min.x, l.x);
        min.y = std::fmin(min.y, l.y);
        min.z = std::fmin(min.z, l.z);
        max.x = std::fmax(max.x, l.x);
        max.y = std::fmax(max.y, l.y);
        max.z = std::fmax(max.z, l.z);
    }
    c->SetBounds(&min, &max);
}

void UpdateNormals(GrCloth* c) {
    const GrClothLevel& level = c->levels[c->activeLevel];
    // The last normals become previousNormals by exchanging buffers, because OutputVertices blends
    // between the two sets.
    Array<Vector3> t = static_cast<Array<Vector3>&&>(c->previousNormals);
    c->previousNormals = static_cast<Array<Vector3>&&>(c->normals);
    c->normals = static_cast<Array<Vector3>&&>(t);
    Resize(&c->normals, level.particleCount);
    const Array<uint16_t>& idx = c->indices[c->activeLevel];
    // Back-side indices start at the particle count and would run past the normals, so the front
    // half alone is summed.
    uint32_t count = c->doubleSided ? idx.Count() / 2 : idx.Count();
    for (uint32_t k = 0; k + 2 < count; k += 3) {
        uint16_t a = idx[k], b = idx[k + 1], d = idx[k + 2];
        Vector3 e1, e2, n;
        Vector3Sub(&e1, level.current[b], level.current[a]);
        Vector3Sub(&e2, level.current[d], level.current[a]);
        Vector3Cross(&n, e1, e2);
        // The cross product is added at its full length, so larger triangles weigh more in a
        // vertex normal.
        c->normals[a] += n;
        c->normals[b] += n;
        c->normals[d] += n;
    }
    if (!(c->flags & GR_CLOTH_RENORMALISE)) return;
    for (Vector3& n : c->normals) {
        float n2 = Vector3Dot(n, n);
        uint32_t bits;
        std::memcpy(&bits, &n2, 4);
        // Halving the float's bit pattern gives a first guess at 1 / sqrt(n2), and one correction
        // step refines it. For n2 = 2 the guess is 0.75 and the result 0.706, against an exact
        // 0.707. A zero normal stays zero.
        uint32_t ybits = (0xBE800000u - bits) >> 1;
        float y0;
        std::memcpy(&y0, &ybits, 4);
        n = n * ((1.47f - 0.47f * n2 * y0 * y0) * y0);
    }
}

// Advances the active level by one step of kStep. The anchor is settled first, then the particles
// are moved, then the constraints and colliders correct them. The palette must cover the cloth's
// bone indices, which GrClothUpdate checks.
void Step(GrCloth* c, uint32_t iterations, const GrClothPose* pose, Vector3 accel, float weight) {
    GrClothLevel& level = c->levels[c->activeLevel];
    c->ownerTag = pose->tag;
    const GrTransform& a = pose->palette[c->boneIndices[0]];
    bool jump = false;
    // Until the first step the particles are still in the bind pose; here they move to the anchor
    // bone, at rest, and the rest lengths take on its scale.
    if (c->resetPending) {
        c->anchor = c->previousAnchor = a;
        c->anchorScale = GrMatrixGetLargestScale(&a);
        if (c->anchorScale != 1.0f) ScaleRestLengths(c, c->anchorScale);
        for (uint32_t i = 0; i < level.particleCount; ++i) {
            level.previous[i] = Apply(a, level.previous[i]);
            level.current[i] = level.previous[i];
        }
        c->resetPending = 0;
        jump = true;
    }
    Vector3 d;
    Vector3 ta = Translation(a);
    Vector3 tAnchor = Translation(c->anchor);
    Vector3Sub(&d, ta, tAnchor);
    // An anchor that moves more than 40 units in one step carries the whole cloth along. Otherwise
    // the constraints would have to drag it there and leave it with a huge velocity.
    if (Vector3Dot(d, d) > kJumpSquared) {
        for (uint32_t i = 0; i < level.particleCount; ++i) {
            level.previous[i] += d;
            level.current[i] = level.previous[i];
        }
        jump = true;
    }
    // This must come before anchor is overwritten, as it keeps the old anchor for blending. After
    // a jump both are the same, so OutputVertices does not sweep the cloth across the gap.
    c->previousAnchor = jump ? a : c->anchor;
    c->anchor = a;
    float s = GrMatrixGetLargestScale(&a);
    // Rest lengths already include anchorScale, so they are multiplied by the ratio of the new
    // scale to the old.
    if (std::fabs(s - c->anchorScale) > 1e-8f) {
        ScaleRestLengths(c, s / c->anchorScale);
        c->anchorScale = s;
    }
    Vector3 v;
    Vector3Sub(&v, Translation(c->anchor), Translation(c->previousAnchor));
    float dist = Vector3Dot(v, v);
    MathFastSqrt(&dist);
    // Drag against the anchor's motion. The distance cancels out, leaving velocity / weight: 1
    // unit per step is 30 units per second, and with weight 2 it takes 15 off the acceleration.
    // GrClothUpdate keeps weight from being 0.
    if (dist > 1e-8f && !jump) accel -= v * ((1.0f / dist) * (dist / kStep) / weight);

    // Verlet: new = 2p - q + a h^2, no damping.
    Vector3 ah2 = accel * (kStep * kStep);
    // Velocity is not stored; it is the difference between current and previous. Pinned particles
    // are moved here too and put back in the loop below.
    for (uint32_t i = 0; i < level.particleCount; ++i) {
        Vector3 p = level.current[i];
        Vector3& q = level.previous[i];
        Vector3 next = {2 * p.x - q.x + ah2.x, 2 * p.y - q.y + ah2.y, 2 * p.z - q.z + ah2.z};
        q = p;
        level.current[i] = next;
    }
    for (uint32_t k = 0; k < c->pinnedCount; ++k)
        level.pinnedWorld[k] = Apply(pose->palette[c->boneIndices[k]], level.pinnedBind[k]);

    // The order sets the priority: colliders may undo part of what the constraints did, and the
    // pinned particles come last so that they end exactly on their bones. That placement happens
    // inside the loop, so it takes at least one iteration.
    for (uint32_t it = 0; it < iterations; ++it) {
        for (const GrClothConstraint& k : level.constraints) Relax(level.current, k);
        for (const GrClothCollider& col : c->colliders) {
            // GrClothAddCollider does not check the bone against a pose, so a collider whose bone
            // this pose lacks is passed over here.
            if (col.bone >= pose->boneCount) continue;
            Collide(c, level.current, col, pose->bones[col.bone]);
        }
        for (uint32_t k = 0; k < c->pinnedCount; ++k) level.current[k] = level.pinnedWorld[k];
    }
    // Without this, the corrections made after a jump would count as velocity in the next step.
    if (jump) {
        level.previous.Clear();
        level.previous.Append(level.current.Data(), level.particleCount);
    }
    UpdateBounds(c);
    UpdateNormals(c);
}

// Writes position, normal and then sets pairs of texture coordinates: 24 + 8 * sets bytes, 32 for
// one set. A side of -1 turns the normals round for the back.
void WriteVertices(uint8_t* out, uint32_t stride, uint32_t sets, uint32_t n, const Vector3* pos,
                   const Vector3* nrm, const float* uvs, float side) {
    for (uint32_t k = 0; k < n; ++k) {
        float* f = reinterpret_cast<float*>(out + k * stride);
        f[0] = pos[k].x;
        f[1] = pos[k].y;
        f[2] = pos[k].z;
        f[3] = side * nrm[k].x;
        f[4] = side * nrm[k].y;
        f[5] = side * nrm[k].z;
        std::memcpy(f + 6, uvs + k * 2 * sets, 8 * sets);
    }
}

}  // namespace

// ---- Creation -------------------------------------------------------------------

HGrCloth GrClothCreate(uint32_t texCoordSets, uint32_t vertexCount, const void* vertices,
                       uint32_t indexCount, const uint16_t* indices, uint32_t pinnedCount,
                       const uint32_t* boneIndices, uint32_t countArrayLength,
                       const uint32_t* countArray, uint32_t boneIdCount, const uint32_t* boneIds,
                       uint32_t flags) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    // Model-file records: refuse what the simulation cannot hold.
    uint32_t limit = (flags & GR_CLOTH_DOUBLE_SIDED) ? 32768u : 65536u;
    if (texCoordSets < 1 || texCoordSets > 4) return nullptr;
    if (vertexCount == 0 || vertexCount > limit || vertices == nullptr) return nullptr;
    if (!IndicesBelow(indexCount, indices, vertexCount)) return nullptr;
    if (pinnedCount > vertexCount) return nullptr;
    // A skinned cloth needs a bone for each vertex, others for the pinned ones alone. Step reads
    // the first entry as the anchor, so there must be at least one.
    uint32_t bones = (flags & GR_CLOTH_SKINNED) ? vertexCount : pinnedCount;
    if (bones == 0) return nullptr;  // no anchor bone
    uint32_t entries = countArrayLength > 1 ? countArrayLength : 1;
    for (uint32_t k = 0; countArray && k < entries; ++k)
        if (countArray[k] == 0) return nullptr;
    uint32_t recordSize = 12 + 8 * texCoordSets;
    const auto* records = static_cast<const uint8_t*>(vertices);
    for (uint32_t k = 0; k < vertexCount; ++k) {
        // Eleven floats hold the largest record: a position and four sets of coordinates, 44
        // bytes. One value that is not finite would spread through the constraints to its
        // neighbours.
        float f[11];
        std::memcpy(f, records + k * recordSize, recordSize);
        for (uint32_t i = 0; i < recordSize / 4; ++i)
            if (!Finite(f[i])) return nullptr;
    }

    auto* c = new GrCloth(countArrayLength, countArray, boneIdCount, boneIds);
    c->doubleSided = flags & GR_CLOTH_DOUBLE_SIDED;
    c->flags = flags;
    c->texCoordSets = texCoordSets;
    // Sets one bit per coordinate set from bit 8 upwards: for two sets 1024 - 256 = 0x300, and
    // with the 5 the result is 0x305.
    c->fvf = ((256u << texCoordSets) - 256u) | 5u;
    c->vertexStride = GrFvfGetStride(c->fvf);
    GrMatrixIdentity(&c->anchor);
    GrMatrixIdentity(&c->previousAnchor);
    c->pinnedCount = pinnedCount;
    for (uint32_t k = 0; k < vertexCount; ++k) {
        Vector3 p;
        std::memcpy(&p, records + k * recordSize, 12);
        c->bindPositions.Append(p);
        float uv[8];
        std::memcpy(uv, records + k * recordSize + 12, 8 * texCoordSets);
        c->uvs.Append(uv, 2 * texCoordSets);
    }
    // Without an index array the bones all become 0.
    for (uint32_t k = 0; k < bones; ++k) c->boneIndices.Append(boneIndices ? boneIndices[k] : 0);
    Resize(&c->normals, vertexCount);
    Resize(&c->previousNormals, vertexCount);
    SetUpLevel(c, 0, vertexCount, records, recordSize, indexCount, indices);
    return HandleCreate(c, "HGrCloth", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

GrCloth* GrClothResolve(HGrCloth cloth) { return Resolve(cloth); }

bool GrClothSetConstraints(HGrCloth cloth, uint32_t level, uint32_t count, const uint16_t* pairs,
                           const float* restLengths) {
    GrCloth* c = Resolve(cloth);
    if (level >= c->levelCount) return false;
    if (count != 0 && (pairs == nullptr || restLengths == nullptr)) return false;
    GrClothLevel& l = c->levels[level];
    // The whole input is checked before the old list is cleared, so a refused call changes
    // nothing. Level 1 can be given constraints once GrClothSetCoarseLevel has added it.
    for (uint32_t k = 0; k < count; ++k) {
        if (pairs[2 * k] >= l.particleCount || pairs[2 * k + 1] >= l.particleCount) return false;
        // A rest length of 0 divides by zero in the relaxation.
        if (!(restLengths[k] > 0.0f) || !Finite(restLengths[k])) return false;
    }
    l.constraints.Clear();
    for (uint32_t k = 0; k < count; ++k)
        l.constraints.Append({pairs[2 * k], pairs[2 * k + 1], restLengths[k] * c->anchorScale});
    // Relax changes positions that the next constraint reads, so the order affects the result;
    // sorting makes it independent of the order in pairs.
    GrEffectSort(l.constraints.Data(), static_cast<int32_t>(l.constraints.Count()),
                 [](const GrClothConstraint& a, const GrClothConstraint& b) {
                     return CompareConstraints(a, b) < 0;
                 });
    return true;
}

// Adds the second level, once per cloth. The vertices beyond coarseVertexCount each get three
// coarse vertices and weights, from which GrClothSelectLevel rebuilds them. Pinned vertices have
// to be part of the coarse level.
bool GrClothSetCoarseLevel(HGrCloth cloth, uint32_t coarseVertexCount, uint32_t indexCount,
                           const uint16_t* indices, const float* weights,
                           const uint16_t* vertices) {
    GrCloth* c = Resolve(cloth);
    uint32_t total = c->vertexCount[0];
    if (c->levelCount != 1 || coarseVertexCount == 0) return false;
    if (coarseVertexCount < c->pinnedCount || coarseVertexCount > total) return false;
    if (!IndicesBelow(indexCount, indices, coarseVertexCount)) return false;
    uint32_t n = total - coarseVertexCount;
    if (n != 0 && (weights == nullptr || vertices == nullptr)) return false;
    for (uint32_t k = 0; k < 3 * n; ++k)
        if (vertices[k] >= coarseVertexCount || !Finite(weights[k])) return false;
    // Positions come from level 0's current array, which holds the bind pose until the first step,
    // and pinnedBind is copied from them. The coarse level therefore has to be added before the
    // cloth is first stepped.
    SetUpLevel(c, 1, coarseVertexCount,
               reinterpret_cast<const uint8_t*>(c->levels[0].current.Data()), 12, indexCount,
               indices);
    c->interp.Clear();
    for (uint32_t i = 0; i < n; ++i) {
        GrClothInterp r;
        std::memcpy(r.weight, weights + 3 * i, sizeof r.weight);
        std::memcpy(r.vertex, vertices + 3 * i, sizeof r.vertex);
        c->interp.Append(r);
    }
    c->levelCount = 2;
    return true;
}

// Takes one weight per unpinned vertex. Bones for the unpinned vertices exist if the cloth was
// created with GR_CLOTH_SKINNED, and such a cloth needs its weights before OutputVertices, which
// asserts their count.
bool GrClothSetSkinWeights(HGrCloth cloth, uint32_t count, const float* weights) {
    GrCloth* c = Resolve(cloth);
    // The blend needs a bone for every vertex.
    if (count != c->vertexCount[0] - c->pinnedCount) return false;
    if (c->boneIndices.Count() < c->vertexCount[0]) return false;
    if (count != 0 && weights == nullptr) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (!Finite(weights[k])) return false;
    c->skinWeights.Clear();
    c->skinWeights.Append(weights, count);
    c->flags |= GR_CLOTH_SKINNED;
    return true;
}

bool GrClothAddCollider(HGrCloth cloth, uint32_t kind, uint32_t bone, const float offset[3],
                        const float axis[3], float radius) {
    GrCloth* c = Resolve(cloth);
    // Treats GR_CLOTH_SPHERE as the highest kind; one numbered above it would be refused here.
    if (kind > GR_CLOTH_SPHERE) return false;
    GrClothCollider col{};
    col.kind = kind;
    col.bone = bone;
    std::memcpy(col.offset, offset, sizeof col.offset);
    std::memcpy(col.axis, axis, sizeof col.axis);
    col.radius = radius;
    for (uint32_t k = 0; k < 3; ++k)
        if (!Finite(col.offset[k]) || !Finite(col.axis[k])) return false;
    if (!Finite(radius) || radius < 0.0f) return false;
    // The axis is normalised: a zero axis has no direction.
    bool needsAxis = kind != GR_CLOTH_SPHERE;
    if (needsAxis && col.axis[0] == 0 && col.axis[1] == 0 && col.axis[2] == 0) return false;
    c->colliders.Append(col);
    return true;
}

// ---- Simulation -----------------------------------------------------------------

void GrClothSelectLevel(HGrCloth cloth, uint32_t level) {
    GrCloth* c = Resolve(cloth);
    // A level that does not exist falls back to the coarsest one there is.
    uint32_t l = level < c->levelCount - 1 ? level : c->levelCount - 1;
    if (l == c->activeLevel) return;
    uint32_t old = c->activeLevel;
    // Makes the next update that passes any time run a step, which also replaces the normals
    // resized below.
    c->timeToStep = 0;
    uint32_t n = c->levels[l].particleCount;
    Resize(&c->normals, n);
    Resize(&c->previousNormals, n);
    uint32_t m = n < c->levels[old].particleCount ? n : c->levels[old].particleCount;
    // Vertices present in both levels keep their position and velocity.
    for (uint32_t i = 0; i < m; ++i) {
        c->levels[l].current[i] = c->levels[old].current[i];
        c->levels[l].previous[i] = c->levels[old].previous[i];
    }
    if (l < old) {
        ASSERTMSG(l == 0 && old == 1, "cloth level switch");
        GrClothLevel& full = c->levels[0];
        const GrClothLevel& coarse = c->levels[1];
        // Going back to the full level, the remaining vertices are rebuilt from three coarse ones
        // each: with 10 coarse vertices, vertex 12 uses interp[2]. Equal current and previous
        // leave them without velocity.
        for (uint32_t k = coarse.particleCount; k < full.particleCount; ++k) {
            const GrClothInterp& r = c->interp[k - coarse.particleCount];
            Vector3 p = coarse.current[r.vertex[0]] * r.weight[0];
            p += coarse.current[r.vertex[1]] * r.weight[1];
            p += coarse.current[r.vertex[2]] * r.weight[2];
            full.current[k] = p;
            full.previous[k] = p;
        }
    }
    c->activeLevel = l;
}

// Counts timeToStep down and runs at most one step per call. With 0.01 left and 0.02 seconds
// passed it steps and leaves about 0.023 to the next.
void GrClothUpdate(HGrCloth cloth, uint32_t iterations, float seconds, const GrClothPose* pose,
                   const float acceleration[3], float weight) {
    GrCloth* c = Resolve(cloth);
    if (!s_cloth.enabled) return;
    if (seconds < 1e-8f && !c->resetPending) return;
    c->timeToStep -= seconds;
    if (c->timeToStep > 0) return;
    c->timeToStep += kStep;
    // Time beyond one step is dropped, not caught up: after a long frame of 0.1 seconds the timer
    // stands at 0 and the next update steps again.
    if (c->timeToStep < 0) c->timeToStep = 0;
    if (weight == 0) weight = 1e-8f;
    // A palette that does not cover the cloth's bones cannot pose it.
    if (pose == nullptr || pose->palette == nullptr) return;
    // The timer has already been wound on at this point, so an unfit pose costs the cloth that
    // step.
    for (uint32_t b : c->boneIndices)
        if (b >= pose->paletteCount) return;
    Step(c, iterations, pose, {acceleration[0], acceleration[1], acceleration[2]}, weight);
}

void GrClothEnable(uint32_t on) { s_cloth.enabled = on; }

// ---- Geometry operations ----------------------------------------------------------

uint32_t GrCloth::GetIndexCount() const {
    // A count of 0 makes a disabled cloth draw nothing.
    return s_cloth.enabled ? indices[activeLevel].Count() : 0;
}

uint32_t GrCloth::GetVertexCount() const {
    if (!s_cloth.enabled) return 0;
    uint32_t n = vertexCount[activeLevel];
    return doubleSided ? 2 * n : n;
}

// Builds the drawn vertices from the last two simulated states. The buffers must have the sizes
// given by GetVertexCount and GetIndexCount and the format fixed at creation.
void GrCloth::OutputVertices(uint32_t count, void* vertexDestination, GrFvfCode format,
                             uint32_t indexCount, uint16_t* indexDestination,
                             const GrTransform* palette, const GrCamera*,
                             uint32_t* outPreTransformed, uint32_t) {
    const GrClothLevel& level = levels[activeLevel];
    uint32_t n = vertexCount[activeLevel];
    ASSERT(format == fvf);
    ASSERT(indexCount == indices[activeLevel].Count());
    ASSERT(count == (doubleSided ? 2 * n : n));
    ASSERT(n <= bindPositions.Count() && n == normals.Count() && n == previousNormals.Count());
    ASSERT(boneIndices.Count() >= pinnedCount);
    *outPreTransformed = 1;

    // Right after a step timeToStep is near kStep and t near 0, which shows the previous state;
    // with 1/120 second left t is 0.75. What is drawn thus trails the simulation by up to one
    // step.
    float t = 1.0f - timeToStep / kStep;
    GrTransform lerp;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t k = 0; k < 4; ++k)
            lerp.rows[r][k] =
                previousAnchor.rows[r][k] + (anchor.rows[r][k] - previousAnchor.rows[r][k]) * t;
    // The blend keeps the flags of both ends, so a scale present in just one of them is still
    // marked.
    lerp.flags = previousAnchor.flags | anchor.flags;
    GrMatrixInvert(&lerp);
    GrTransform m;
    // m undoes the blended anchor and applies palette[0], so the cloth follows the pose being
    // drawn and not the one it was last stepped with.
    GrMatrixMultiply(&m, &palette[0], &lerp);

    Resize(&s_cloth.positions, n);
    Resize(&s_cloth.normals, n);
    Resize(&s_cloth.skinned, n);
    bool skinned = (flags & GR_CLOTH_SKINNED) != 0;
    if (skinned) {
        ASSERT(boneIndices.Count() >= n);
        ASSERT(skinWeights.Count() == vertexCount[0] - pinnedCount);
    }
    for (uint32_t k = 0; k < n; ++k) {
        // Pinned vertices skip the simulation and are posed from the current palette, without the
        // delay of the blend.
        if (k < pinnedCount) {
            s_cloth.positions[k] = Apply(palette[boneIndices[k]], bindPositions[k]);
            continue;
        }
        Vector3 p = Plus(level.previous[k], Minus(level.current[k], level.previous[k]) * t);
        Vector3 x = Apply(m, p);
        if (skinned) {
            Vector3 s = Apply(palette[boneIndices[k]], bindPositions[k]);
            // A weight of 0 keeps the simulated position and 1 gives the plain skinned one.
            // Weights start at the first unpinned vertex.
            x += Minus(s, x) * skinWeights[k - pinnedCount];
        }
        s_cloth.positions[k] = x;
    }
    for (uint32_t k = 0; k < n; ++k) {
        Vector3 nv = normals[k];
        // Normals are blended on the full level; the coarse level uses the latest ones as they
        // are.
        if (activeLevel == 0)
            nv = Plus(previousNormals[k], Minus(normals[k], previousNormals[k]) * t);
        s_cloth.normals[k] = ApplyLinear(m, nv);
    }
    auto* out = static_cast<uint8_t*>(vertexDestination);
    WriteVertices(out, vertexStride, texCoordSets, n, s_cloth.positions.Data(),
                  s_cloth.normals.Data(), uvs.Data(), 1.0f);
    // The back copy begins at vertex n, where the raised indices from SetUpLevel point, and has
    // the same positions with opposite normals.
    if (doubleSided)
        WriteVertices(out + vertexStride * n, vertexStride, texCoordSets, n,
                      s_cloth.positions.Data(), s_cloth.normals.Data(), uvs.Data(), -1.0f);
    std::memcpy(indexDestination, indices[activeLevel].Data(), 2 * indexCount);
}

void GrClothInit() { s_cloth.enabled = 1; }

// Frees the shared buffers and switches cloth back on, so a GrClothEnable(0) does not carry over
// into a later start.
void GrClothShutdown() {
    s_cloth.positions.Free();
    s_cloth.normals.Free();
    s_cloth.skinned.Free();
    s_cloth.enabled = 1;
}
