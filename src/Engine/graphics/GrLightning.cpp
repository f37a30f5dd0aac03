/*
 * Simulates lightning bolts and turns the live ones into ribbon geometry. Creation and the source
 * and target setters check their records and fill the GrLightning object; the per-frame update
 * then ages bolts, renews their shapes and fires new ones from sources whose timers have run over.
 * OutputVertices reads the resulting bolt list, colour table and texture offset without changing
 * them, so the picture moves only when the update runs. Bolts refer to sources and targets by
 * index, which lets a moved source or target carry its bolts along. Shape buffers pass between
 * live bolts and a free list, and both are released with the object.
 */
#include "Engine/graphics/GrLightning.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"
#include "Engine/graphics/GrEffect.h"

namespace {

// Two vertices per displaced point plus both ends, indexed by 16 bits.
constexpr uint32_t kMaxSegments = 32766;

// The cast is unchecked, so the handle must be one that GrLightningCreate returned and not that of
// another kind of geometry.
GrLightning* Resolve(HGrLightning lightning) {
    return static_cast<GrLightning*>(GrIdLookupHandle(GR_ID_GEOMETRY, lightning));
}

bool Finite(float v) { return std::isfinite(v); }

// Turns {min, max} into a start and a width for random sampling. Two finite ends can still lie so
// far apart that their difference overflows to infinity, hence the last test. The outputs may
// already be written when it returns false.
bool Range(const float in[2], float* min, float* width) {
    if (!Finite(in[0]) || !Finite(in[1]) || in[0] > in[1]) return false;
    *min = in[0];
    *width = in[1] - in[0];
    return Finite(*width);
}

bool FinitePoint(const float p[3]) { return Finite(p[0]) && Finite(p[1]) && Finite(p[2]); }

Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// All bits below count (every bit for 32 or more).
uint32_t BitsBelow(uint32_t count) { return count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1u; }

// Picks a random point around position. A disc lies in the XY plane whatever the bolt's direction;
// only the hemisphere uses d, the vector toward the bolt's other end. The setters refuse spreads
// above GR_LIGHTNING_BALL, so the default case guards against a damaged record.
Vector3 Endpoint(const Vector3& position, uint32_t spread, float min, float width,
                 const Vector3& d) {
    Vector3 o;
    switch (spread) {
        case GR_LIGHTNING_DISC: {
            float angle = GrEffectRandom() * 6.2831855f;
            float r = GrEffectSample(min, width);
            o = {std::cos(angle) * r, std::sin(angle) * r, 0};
            break;
        }
        case GR_LIGHTNING_HEMISPHERE:
            RandomHemisphereVector(&o, min, width, d);
            break;
        case GR_LIGHTNING_BALL:
            RandomBallVector(&o, min, width);
            break;
        default:
            ASSERTMSG(false, "lightning spread out of range");
            o = {0, 0, 0};
    }
    return Plus(position, o);
}

// Midpoint displacement of the stretch a..b (b - a intervals).
void Displace(float* shape, uint32_t a, uint32_t b, uint32_t segments, float amplitude) {
    uint32_t n = b - a;
    if (n <= 1) return;
    uint32_t m = a + n / 2;
    float r1 = static_cast<float>(RandomRand15());
    float r2 = static_cast<float>(RandomRand15());
    // The offset shrinks with the stretch. With 7 segments the first call spans 8 intervals and
    // moves point 4 by up to 8/7 of the amplitude; points 2 and 6 then move by up to 4/7, and the
    // odd points by up to 2/7.
    float scale = static_cast<float>(n) / static_cast<float>(segments) * amplitude;
    shape[2 * m] = (shape[2 * a] + shape[2 * b]) / 2 + (r2 * (2 / 32767.0f) - 1) * scale;
    shape[2 * m + 1] =
        (shape[2 * a + 1] + shape[2 * b + 1]) / 2 + (r1 * (2 / 32767.0f) - 1) * scale;
    // Both halves average the midpoint, so it must be written before they are entered.
    Displace(shape, a, m, segments, amplitude);
    Displace(shape, m, b, segments, amplitude);
}

// Rebuilds the jagged line in place. The ends are zeroed first because a recycled buffer holds old
// values and Displace writes only the points between; zero offsets there keep the bolt attached to
// its start and end. The phase is redrawn too, so a new shape also shifts the texture when
// GR_LIGHTNING_PHASE is set.
void Reshape(GrLightning* l, GrLightningBolt* bolt) {
    float* s = bolt->shape;
    uint32_t last = l->segments + 1;
    s[0] = s[1] = 0;
    s[2 * last] = s[2 * last + 1] = 0;
    Displace(s, 0, last, l->segments, l->amplitude);
    bolt->phase = GrEffectRandom();
}

void Spawn(GrLightning* l, uint32_t s, uint32_t mask) {
    const GrLightningSource& src = l->sources[s];
    uint32_t bits = src.targets & mask;
    // No target both allowed and enabled: nothing to strike.
    if (bits == 0) return;
    // Chooses evenly among the set bits: count them, then clear the lowest one k times and take
    // the lowest that remains. For bits 1011 the count is 3; k = 2 leaves 1000, which is target 3.
    uint32_t c = 0;
    for (uint32_t b = bits; b; b &= b - 1) ++c;
    for (uint32_t k = RandomRand15() % c; k > 0; --k) bits &= bits - 1;
    uint32_t t = 0;
    while (!(bits & (1u << t))) ++t;
    ASSERT(mask & (1u << t));
    const GrLightningTarget& tgt = l->targetList[t];
    Vector3 d = Minus(tgt.position, src.position);
    GrLightningBolt bolt{};
    bolt.source = s;
    bolt.target = t;
    bolt.end = Endpoint(tgt.position, tgt.spread, tgt.rangeMin, tgt.rangeWidth, d * -1.0f);
    // With equal limits the lifetime is exact and no random number is drawn.
    bolt.lifetime = l->lifeMin == l->lifeMax
                        ? l->lifeMin
                        : l->lifeMin + GrEffectRandom() * (l->lifeMax - l->lifeMin);
    bolt.start = Endpoint(src.position, src.spread, src.rangeMin, src.rangeWidth, d);
    // Buffers are interchangeable because segments is set once at creation, so all have the same
    // size: two floats for each of segments + 2 points.
    if (!l->freeShapes.Empty()) {
        bolt.shape = l->freeShapes.Pop();
    } else {
        bolt.shape =
            static_cast<float*>(MemAlloc(8 * (l->segments + 2), 0, "GrLightning", __LINE__));
    }
    Reshape(l, &bolt);
    l->bolts.Append(bolt);
}

// The caller's vertex memory is written through this struct, so the order and size of its fields
// must stay in step with the format GetFvf reports.
struct Vtx {
    float x, y, z;
    uint32_t color;
    float u, v;
};

}  // namespace

// A shape buffer is either with a live bolt or in the free list, so the two loops free each one
// once.
GrLightning::~GrLightning() {
    for (GrLightningBolt& b : bolts) MemFree(b.shape);
    for (float* s : freeShapes) MemFree(s);
}

HGrLightning GrLightningCreate(uint32_t bone, const float life[2], float shapeRate,
                               uint32_t segments, float scrollRate, float textureLength,
                               float halfWidth, float amplitude, uint32_t flags) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    float lifeMin, lifeWidth;
    if (!Range(life, &lifeMin, &lifeWidth)) return nullptr;
    // At the limit one bolt has 2 x 32767 = 65534 vertices, which 16-bit indices can still reach.
    if (segments == 0 || segments > kMaxSegments) return nullptr;
    if (!Finite(shapeRate) || !Finite(scrollRate) || !Finite(halfWidth) || !Finite(amplitude))
        return nullptr;
    // The texture repeats every textureLength units of bolt.
    if (!Finite(textureLength) || !(textureLength > 0)) return nullptr;
    auto* l = new GrLightning(bone);
    l->lifeMin = life[0];
    l->lifeMax = life[1];
    l->shapeRate = shapeRate;
    l->shapeTimer = shapeRate != 0 ? 1.0f / shapeRate : 0.0f;
    l->segments = segments;
    l->scrollRate = scrollRate;
    l->textureLength = textureLength;
    l->halfWidth = halfWidth;
    l->amplitude = amplitude;
    l->flags = flags;
    // Drawing reads the entry at Count() - 1 at the latest, so the table must never be empty.
    // Until keys are set, bolts are plain white.
    l->colors.Append(0xFFFFFFFFu);
    return HandleCreate(l, "HGrLightning", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

GrLightning* GrLightningResolve(HGrLightning lightning) { return Resolve(lightning); }

int32_t GrLightningAddSource(HGrLightning lightning, uint32_t spread, float period,
                             const float range[2], const float position[3], uint32_t targets) {
    GrLightning* l = Resolve(lightning);
    GrLightningSource s{};
    if (spread > GR_LIGHTNING_BALL || !Finite(period) || !FinitePoint(position)) return -1;
    if (!Range(range, &s.rangeMin, &s.rangeWidth)) return -1;
    s.spread = spread;
    s.period = period > 0.01f ? period : 0.01f;
    // A random start within the period keeps sources with equal periods from firing in step.
    s.timer = GrEffectRandom() * s.period;
    s.position = {position[0], position[1], position[2]};
    s.targets = targets;
    l->sources.Append(s);
    // This index is what GrLightningSetSource takes, and its bit in enabledSources switches the
    // source on.
    return static_cast<int32_t>(l->sources.Count() - 1);
}

bool GrLightningAddTarget(HGrLightning lightning, uint32_t spread, const float range[2],
                          const float position[3]) {
    GrLightning* l = Resolve(lightning);
    if (l->targetList.Count() >= kGrLightningMaxTargets) return false;
    GrLightningTarget t{};
    if (spread > GR_LIGHTNING_BALL || !FinitePoint(position)) return false;
    if (!Range(range, &t.rangeMin, &t.rangeWidth)) return false;
    t.spread = spread;
    t.position = {position[0], position[1], position[2]};
    // The count before the append is the new target's index. The limit checked above keeps the
    // shift below 32.
    l->targetBits |= 1u << l->targetList.Count();
    l->targetList.Append(t);
    return true;
}

bool GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t spread, float period,
                          const float range[2], const float position[3], uint32_t targets) {
    GrLightning* l = Resolve(lightning);
    if (index >= l->sources.Count()) return false;
    // The range goes into locals first, so a refused record leaves the source as it was.
    float min, width;
    if (spread > GR_LIGHTNING_BALL || !Finite(period) || !FinitePoint(position)) return false;
    if (!Range(range, &min, &width)) return false;
    GrLightningSource& s = l->sources[index];
    s.spread = spread;
    s.rangeMin = min;
    s.rangeWidth = width;
    // A period of 0 would spin the firing loop forever.
    s.period = period > 0.01f ? period : 0.01f;
    s.targets = targets;
    Vector3 p = {position[0], position[1], position[2]};
    // Live bolts shift by the same step as the source, which preserves each one's random offset
    // from it. The timer is left alone, so moving a source every frame does not disturb its
    // firing.
    Vector3 d = Minus(p, s.position);
    s.position = p;
    for (GrLightningBolt& b : l->bolts)
        if (b.source == index) b.start += d;
    return true;
}

bool GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t spread,
                          const float range[2], const float position[3]) {
    GrLightning* l = Resolve(lightning);
    if (index >= l->targetList.Count()) return false;
    float min, width;
    if (spread > GR_LIGHTNING_BALL || !FinitePoint(position)) return false;
    if (!Range(range, &min, &width)) return false;
    GrLightningTarget& t = l->targetList[index];
    t.spread = spread;
    t.rangeMin = min;
    t.rangeWidth = width;
    Vector3 p = {position[0], position[1], position[2]};
    Vector3 d = Minus(p, t.position);
    t.position = p;
    for (GrLightningBolt& b : l->bolts)
        if (b.target == index) b.end += d;
    return true;
}

bool GrLightningSetColorKeys(HGrLightning lightning, uint32_t count, const float* times,
                             const uint8_t* colors) {
    GrLightning* l = Resolve(lightning);
    if (count == 0 || times == nullptr || colors == nullptr) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (!Finite(times[k])) return false;
    // One key, or a lifetime of zero, leaves nothing to fade: the first colour becomes the whole
    // table, and a rate of 0 makes every age look up entry 0.
    if (count < 2 || !(l->lifeMax > 0)) {
        uint32_t v;
        std::memcpy(&v, colors, 4);
        l->colors.Clear();
        l->colors.Append(v);
        l->samplesPerSecond = 0;
        return true;
    }
    // About 60 entries per second of the longest life, at most 16, spaced so that the last falls
    // at lifeMax. A lifeMax of 0.5 gives 31, cut to 16, at 15 / 0.5 = 30 entries per second.
    float n = std::floor(l->lifeMax * 60.0f) + 1.0f;
    uint32_t entries = n < 16.0f ? static_cast<uint32_t>(n) : 16u;
    l->samplesPerSecond = static_cast<float>(entries - 1) / l->lifeMax;
    GrEffectSampleColors(&l->colors, entries, l->samplesPerSecond, count, times, colors);
    return true;
}

uint32_t GrLightningUpdate(HGrLightning lightning, uint32_t enabledSources, float seconds,
                           uint32_t enabledTargets) {
    GrLightning* l = Resolve(lightning);
    // Capping the step at one second bounds the catch-up after a long pause: at the shortest
    // period of 0.01 a source fires about 100 bolts, not thousands.
    float dt = seconds < 1.0f ? seconds : 1.0f;
    for (uint32_t i = 0; i < l->bolts.Count();) {
        GrLightningBolt& b = l->bolts[i];
        b.age += dt;
        if (b.age > b.lifetime) {
            // The buffer is saved before the last bolt overwrites this slot. The index stays put
            // so that the bolt moved here is aged as well; bolt order is therefore not stable.
            l->freeShapes.Append(b.shape);
            b = l->bolts.Last();
            l->bolts.SetCount(l->bolts.Count() - 1);
            continue;
        }
        ++i;
    }
    if (!l->bolts.Empty()) {
        Vector3 lo = l->bolts[0].start, hi = lo;
        for (const GrLightningBolt& b : l->bolts) {
            for (const Vector3& p : {b.start, b.end}) {
                lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
                hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
            }
        }
        l->SetBounds(&lo, &hi);
    }
    l->shapeTimer -= dt;
    // A rate of zero or below never reshapes; bolts then keep the shape they were fired with.
    if (l->shapeTimer <= 0 && l->shapeRate > 0) {
        l->uBase = static_cast<float>(RandomRand15()) * (2 / 32767.0f) - 1;
        l->shapeTimer = 1.0f / l->shapeRate;
        for (GrLightningBolt& b : l->bolts) Reshape(l, &b);
    }
    // Bits without a source or target behind them are dropped here, so the indexing below and in
    // Spawn stays within the arrays.
    uint32_t sources = enabledSources & BitsBelow(l->sources.Count());
    uint32_t targets = enabledTargets & BitsBelow(l->targetList.Count());
    for (uint32_t s = 32; s-- > 0;) {
        if (!(sources & (1u << s))) continue;
        GrLightningSource& src = l->sources[s];
        src.timer += dt;
        // Fires once per elapsed period and keeps the remainder. With period 0.3, timer 0.2 and a
        // step of 0.5, the timer reaches 0.7, two bolts are fired and 0.1 is left. These bolts
        // start at age 0, since ageing is already done.
        while (src.timer > src.period) {
            src.timer -= src.period;
            Spawn(l, s, targets);
        }
    }
    return !l->bolts.Empty();
}

void GrLightning::OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                                 uint32_t indexCount, uint16_t* indexDestination,
                                 const GrTransform* palette, const GrCamera* camera,
                                 uint32_t* outPreTransformed, uint32_t drawFlags) {
    ASSERT(format == 265);
    ASSERT(vertexCount == GetVertexCount() && indexCount == GetIndexCount());
    *outPreTransformed = 0;
    // The camera's position in the geometry's own space.
    Vector3 eye = GrEffectIntoFrame(palette[0], GrEffectIntoFrame(camera->view, {0, 0, 0}));
    auto* out = static_cast<Vtx*>(vertexDestination);
    uint16_t* ix = indexDestination;
    uint32_t base = 0;
    for (const GrLightningBolt& b : bolts) {
        Vector3 dir = Minus(b.end, b.start);
        float len = std::sqrt(Vector3Dot(dir, dir));
        // A bolt whose ends meet has no direction: it collapses onto its start.
        dir = len > 0 ? dir * (1.0f / len) : Vector3{0, 0, 0};
        Vector3 side;
        // Perpendicular to both the bolt and the line of sight, so the ribbon turns its face to
        // the camera. When the eye lies on the bolt's line the product is zero, and the ribbon
        // gets no width instead of a division by zero.
        Vector3Cross(&side, Minus(eye, b.start), dir);
        float s2 = Vector3Dot(side, side);
        if (s2 > 0) {
            MathFastRsqrt(&s2);
            side = side * s2;
        } else {
            side = {0, 0, 0};
        }
        Vector3 axisA = {dir.y, -dir.x, 0};
        Vector3 axisB;
        Vector3Cross(&axisB, dir, axisA);
        float u0 = uBase;
        // Only the fraction of a repeat is kept, so the coordinate stays small as the bolt ages.
        // With rate 2 and age 0.7, fmod gives -0.2 and u0 moves by -0.4, which equals -1.4 without
        // its whole repeat.
        if (scrollRate != 0) u0 += std::fmod(-b.age, 1.0f / scrollRate) * scrollRate;
        if (flags & GR_LIGHTNING_PHASE) u0 += b.phase;
        // Texture advance per interval. A bolt of length 8 with 3 segments and textureLength 4
        // advances 0.5 per interval, 2 repeats in total.
        float du = (len / static_cast<float>(segments + 1)) / textureLength;
        float at = std::floor(b.age * samplesPerSecond + 0.5f);
        uint32_t last = colors.Count() - 1;
        // The comparison is made in float before the cast, so an age past the table ends on the
        // last entry.
        uint32_t ci = at < static_cast<float>(last) ? static_cast<uint32_t>(at > 0 ? at : 0) : last;
        uint32_t color = colors[ci];
        // Halves all four channels at once; the mask removes the bit each byte would pass to its
        // neighbour.
        if (drawFlags & 0x2000) color = (color >> 1) & 0x7F7F7F7Fu;
        *out++ = {b.start.x, b.start.y, b.start.z, color, u0, 0.5f};
        for (uint32_t k = 1; k <= segments; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(segments + 1);
            Vector3 p = Plus(b.start, dir * (t * len));
            // Shape offsets are fractions of the bolt's length, so long bolts swing wider. Both
            // edges get the same offset, which keeps the ribbon's width.
            Vector3 d = Plus(axisB * b.shape[2 * k], axisA * b.shape[2 * k + 1]) * len;
            Vector3 a = Plus(Plus(p, side * halfWidth), d);
            Vector3 c = Plus(Minus(p, side * halfWidth), d);
            float u = u0 + static_cast<float>(k) * du;
            *out++ = {a.x, a.y, a.z, color, u, 0};
            *out++ = {c.x, c.y, c.z, color, u, 1};
        }
        *out++ = {b.end.x, b.end.y, b.end.z, color, u0 + static_cast<float>(segments + 1) * du,
                  0.5f};
        auto put = [&ix](uint32_t a, uint32_t b2, uint32_t c) {
            *ix++ = static_cast<uint16_t>(a);
            *ix++ = static_cast<uint16_t>(b2);
            *ix++ = static_cast<uint16_t>(c);
        };
        // A triangle at each tip with two per quad between makes 2 x segments triangles. For 2
        // segments the vertices are 0, the pairs 1-2 and 3-4, and 5; the triangles are 0 2 1, 1 2
        // 3, 2 4 3 and 3 4 5.
        put(base, base + 2, base + 1);
        for (uint32_t j = 1; j < segments; ++j) {
            uint32_t a = base + 2 * j - 1;
            put(a, a + 1, a + 2);
            put(a + 1, a + 3, a + 2);
        }
        uint32_t e = base + 2 * segments - 1;
        put(e, e + 1, e + 2);
        base += 2 * (segments + 1);
    }
    ASSERT(static_cast<uint32_t>(out - static_cast<Vtx*>(vertexDestination)) == vertexCount);
    ASSERT(static_cast<uint32_t>(ix - indexDestination) == indexCount);
}
