/*
 * Keeps each trail's points in a ring, oldest first, and turns them into textured quads. An update
 * fades and drifts the stored points, drops spent ones, samples the latest motion at fixed
 * intervals and appends a live head at the present position, which the next update normally takes
 * off again. Bounds are the union of the trail boxes, so they are gathered after the trails were
 * updated. Drawing relies on pointTotal being the sum of the trail counts, since the vertex count
 * is derived from it.
 */
#include "Engine/graphics/GrStreak.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrEffect.h"

namespace {

// Two vertices per point through 16-bit indices.
constexpr float kMaxPoints = 32768.0f;

GrStreak* Resolve(HGrStreak streak) {
    return static_cast<GrStreak*>(GrIdLookupHandle(GR_ID_GEOMETRY, streak));
}

bool Finite(float v) { return std::isfinite(v); }

Vector3 Load(const float p[3]) { return {p[0], p[1], p[2]}; }
Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Works from an inverted box (min at +infinity, max at -infinity): the first point then sets both
// corners.
void Grow(GrStreakTrail* t, const Vector3& p) {
    t->boxMin = {std::fmin(t->boxMin.x, p.x), std::fmin(t->boxMin.y, p.y),
                 std::fmin(t->boxMin.z, p.z)};
    t->boxMax = {std::fmax(t->boxMax.x, p.x), std::fmax(t->boxMax.y, p.y),
                 std::fmax(t->boxMax.z, p.z)};
}

// The next free slot at the young end; a full ring gives up its oldest.
GrStreakPoint& Append(GrStreakTrail* t) {
    if (t->count == t->capacity) {
        t->head = (t->head + 1) % t->capacity;
        --t->count;
    }
    ++t->count;
    return t->At(t->count - 1);
}

void UpdateTrail(GrStreakTrail* t, float d, const Vector3& posA, const Vector3& velA,
                 const Vector3& posB, const Vector3& velB) {
    // The box is rebuilt on every update, because points drift and expire and an old box could not
    // shrink.
    t->boxMax = {-INFINITY, -INFINITY, -INFINITY};
    t->boxMin = {INFINITY, INFINITY, INFINITY};
    // A new trail has no history. With all three positions equal the blend below gives that
    // position, as its weights add up to 1.
    if (t->fresh) {
        t->fresh = 0;
        t->earlierA = t->previousA = posA;
        t->earlierB = t->previousB = posB;
    }
    // A head that is the only point stays in the ring and becomes the start of the trail.
    if (t->count > 1) --t->count;  // the previous live head
    // From here on d is a length instead of a time, and so are duration, interval, the timer and
    // the factor for the drift.
    if (t->flags & GR_STREAK_BY_DISTANCE) {
        Vector3 m = Minus(posA, t->previousA);
        d = std::sqrt(Vector3Dot(m, m));
    }
    // The share of alpha lost in this step: d = 0.05 with a duration of 0.5 takes 0.1 from every
    // point.
    float fade = d / t->duration;
    // Keep one faded point behind the last one still visible.
    while (t->count >= 2 && t->At(1).alpha <= fade) {
        // The test looks at the second oldest point. With alphas 0.05, 0.1, 0.3 and a fade of 0.1
        // the first is dropped, the second stays and goes to 0, and the ribbon ends in a smooth
        // fade.
        t->head = (t->head + 1) % t->capacity;
        --t->count;
    }
    for (uint32_t k = 0; k < t->count; ++k) {
        GrStreakPoint& p = t->At(k);
        p.alpha = p.alpha - fade > 0 ? p.alpha - fade : 0;
        p.edgeA += p.velocityA * d;
        p.edgeB += p.velocityB * d;
        Grow(t, p.edgeA);
        Grow(t, p.edgeB);
    }
    t->timer += d;
    t->timer = GrEffectCutTimer(t->timer, t->duration, t->interval);
    // One sample per whole interval, oldest first; the timer left after the subtraction is the
    // sample's age. With d = 0.1, interval 0.05 and timer 0.12 the ages are 0.07 and 0.02, so s,
    // the fraction of the step already passed, is 0.3 and then 0.8.
    while (t->timer >= t->interval) {
        t->total += t->interval;
        t->timer -= t->interval;
        float s = (d - t->timer) / d;
        // Cubic weights over the last three positions. At s = 0 only the previous position counts,
        // at s = 1 only the present one, so the curves of successive updates join without a gap.
        float q = 0.75f * s * s - 0.25f * s * s * s;
        float wNow = 0.5f * s + q, wPrev = 1 - 2 * q, wEarlier = q - 0.5f * s;
        GrStreakPoint& p = Append(t);
        p.edgeA = Plus(Plus(posA * wNow, t->previousA * wPrev), t->earlierA * wEarlier);
        p.edgeB = Plus(Plus(posB * wNow, t->previousB * wPrev), t->earlierB * wEarlier);
        p.velocityA = velA;
        p.velocityB = velB;
        p.time = t->total;
        // The sample was born timer ago, so it starts with the fade and the drift it would have
        // gathered since then.
        p.alpha = 1 - t->timer / t->duration;
        p.edgeA += velA * t->timer;
        p.edgeB += velB * t->timer;
    }
    // The history moves on only after the loop, which still reads both older positions.
    t->earlierA = t->previousA;
    t->previousA = posA;
    t->earlierB = t->previousB;
    t->previousB = posB;
    // The live head ties the ribbon to the present edges at full alpha. Its time, total plus
    // timer, is the trail's current time.
    GrStreakPoint& head = Append(t);
    head = {posA, posB, velA, velB, 1.0f, t->total + t->timer};
    Grow(t, posA);
    Grow(t, posB);
}

// The vertex layout written for format 265, the one OutputVertices accepts.
struct Vtx {
    float x, y, z;
    uint32_t color;
    float u, v;
};

}  // namespace

GrStreak::~GrStreak() {
    for (GrStreakTrail* t : trails) delete t;
}

HGrStreak GrStreakCreate(uint32_t bone) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    return HandleCreate(new GrStreak(bone), "HGrStreak", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

GrStreak* GrStreakResolve(HGrStreak streak) { return Resolve(streak); }

int32_t GrStreakAddTrail(HGrStreak streak, uint32_t flags, float duration, float interval,
                         float uScale) {
    GrStreak* s = Resolve(streak);
    if (!Finite(duration) || !(duration > 0) || !Finite(interval) || !(interval > 0)) return -1;
    if (!Finite(uScale)) return -1;
    // Room for one point per interval within the duration and three more, for extras such as the
    // faded tail and the live head: 1.0 / 0.25 gives 4 + 3 = 7.
    float points = std::ceil(duration / interval) + 3;
    // Also refuses an infinite quotient, which must not reach the integer cast below.
    if (!(points <= kMaxPoints)) return -1;
    auto* t = new GrStreakTrail();
    t->flags = flags;
    t->duration = duration;
    t->interval = interval;
    t->uScale = uScale;
    t->capacity = static_cast<uint32_t>(points);
    t->boxMax = {-INFINITY, -INFINITY, -INFINITY};
    t->boxMin = {INFINITY, INFINITY, INFINITY};
    t->ring.GrowCount(t->capacity, true);
    s->trails.Append(t);
    return static_cast<int32_t>(s->trails.Count() - 1);
}

bool GrStreakSetTrailColor(HGrStreak streak, uint32_t trail, const uint32_t* color) {
    GrStreak* s = Resolve(streak);
    if (trail >= s->trails.Count()) return false;
    s->trails[trail]->color = *color;
    return true;
}

bool GrStreakUpdateTrail(HGrStreak streak, uint32_t trail, float seconds, const float posA[3],
                         const float velA[3], const float posB[3], const float velB[3]) {
    GrStreak* s = Resolve(streak);
    if (trail >= s->trails.Count()) return false;
    GrStreakTrail* t = s->trails[trail];
    uint32_t before = t->count;
    UpdateTrail(t, seconds, Load(posA), Load(velA), Load(posB), Load(velB));
    // Swaps this trail's old count for its new one, so pointTotal stays the sum over all trails.
    s->pointTotal = s->pointTotal - before + t->count;
    return true;
}

void GrStreakUpdateBounds(HGrStreak streak) {
    GrStreak* s = Resolve(streak);
    Vector3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
    // A trail that was never updated still has its inverted box and leaves the union unchanged.
    for (const GrStreakTrail* t : s->trails) {
        lo = {std::fmin(lo.x, t->boxMin.x), std::fmin(lo.y, t->boxMin.y),
              std::fmin(lo.z, t->boxMin.z)};
        hi = {std::fmax(hi.x, t->boxMax.x), std::fmax(hi.y, t->boxMax.y),
              std::fmax(hi.z, t->boxMax.z)};
    }
    // No trail or no point: nothing to bound (the infinite box is refused).
    s->SetBounds(&lo, &hi);
}

// Each pair of neighbouring points makes one quad of six indices: 4 points give 18. Empty trails
// are skipped because count - 1 would wrap around.
uint32_t GrStreak::GetIndexCount() const {
    uint32_t n = 0;
    for (const GrStreakTrail* t : trails)
        if (t->count) n += 6 * (t->count - 1);
    return n;
}

void GrStreak::OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                              uint32_t indexCount, uint16_t* indexDestination, const GrTransform*,
                              const GrCamera*, uint32_t* outPreTransformed, uint32_t drawFlags) {
    ASSERT(format == 265);
    ASSERT(vertexCount == GetVertexCount());
    ASSERT(indexCount == GetIndexCount());
    *outPreTransformed = 0;
    auto* out = static_cast<Vtx*>(vertexDestination);
    uint16_t* ix = indexDestination;
    uint32_t base = 0;
    for (const GrStreakTrail* t : trails) {
        float now = t->total + t->timer;
        for (uint32_t k = 0; k < t->count; ++k) {
            const GrStreakPoint& p = t->At(k);
            uint32_t color = t->color & 0x00FFFFFFu;
            if (t->flags & GR_STREAK_OPAQUE) {
                color |= 0xFF000000u;
            } else {
                // The trail colour's top byte is its alpha, scaled by the point's fade: 0x80 at
                // 0.5 gives 0x40.
                auto a = static_cast<uint32_t>(std::floor((t->color >> 24) * p.alpha));
                color |= (a & 0xFF) << 24;
            }
            // Halves all four channels at once; the mask clears the bit that each byte's shift
            // pushes into its neighbour.
            if (drawFlags & 0x2000) color = (color >> 1) & 0x7F7F7F7Fu;
            // With a fixed texture u depends on the point's own time and stays with it. Otherwise
            // u is measured back from now: the head has 1 and, at uScale 1, a point half a
            // duration old has 0.5.
            float u = (t->flags & GR_STREAK_FIXED_TEXTURE)
                          ? p.time * t->uScale / t->duration
                          : (p.time - now) * t->uScale / t->duration + 1;
            *out++ = {p.edgeA.x, p.edgeA.y, p.edgeA.z, color, u, 0};
            *out++ = {p.edgeB.x, p.edgeB.y, p.edgeB.z, color, u, 1};
        }
        for (uint32_t k = 0; k + 1 < t->count; ++k) {
            uint32_t i = base + 2 * k;
            // Vertices i and i + 1 are edges A and B of this point, i + 2 and i + 3 those of the
            // next. Both triangles share the diagonal i to i + 3 and wind the same way.
            const uint32_t tri[6] = {i, i + 2, i + 3, i, i + 3, i + 1};
            for (uint32_t v : tri) *ix++ = static_cast<uint16_t>(v);
        }
        // Moves past this trail's vertices, so no quad joins two trails.
        base += 2 * t->count;
    }
}
