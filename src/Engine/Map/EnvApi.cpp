// The environment state: interned names, the default settings, the zones and
// their per-frame blend, EnvFade and what the blend drives (post-processing,
// device fog, lights, model wind).
#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/MapCloud.h"
#include "Engine/Map/MapFirework.h"
#include "Engine/Map/MapSky.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/model/Model.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kPartitionCell = 16;  // cells of 16 x 96 = 1536 map units

// The table owns text, and that pointer is what every holder keeps. Records may move when the
// array changes, but the text stays in place until its last reference goes.
struct NameRec {
    char16_t* text;
    uint32_t refs;
};

// State shared by all environments: the name table, the clock behind the wind gusts, and a scratch
// list that EnvUpdate refills on each call and that keeps no meaning between calls.
struct Globals {
    Array<NameRec> names;
    float windClock = 0.0f;
    Array<EnvZone*> visited;
    // The environment whose fog the device holds: only its destruction
    // clears the fog, so a map's new environment keeps its own fog when the
    // old map goes after it.
    const EnvState* fogOwner = nullptr;
};

Globals& pGlobals() {
    static Globals g;
    return g;
}

// Fields not set here stay zero from the value initialisation, so there are no names to count.
// Colour bytes run blue, green, red: the sun's {128, 255, 255} is a light yellow, the ambient
// {255, 200, 200} a pale blue.
EnvSettings pMakeDefaults() {
    EnvSettings s{};
    s.overrideMask = 0xFFFFFFFFu;
    s.cloudA = 1.0f;
    s.cloudHeight = 1600.0f;
    s.cloudTiling = 4.0f;
    s.cloudDrift = 0.5f;
    s.postProc[1] = 1.0f;
    std::memset(s.tintColour, 255, 3);
    const uint8_t fog[3] = {0x80, 0x80, 0x60};
    std::memcpy(s.fogColour, fog, 3);
    s.fogStart = 5000.0f;
    s.fogEnd = 15000.0f;
    s.fogLow = -1000.0f;
    s.fogHigh = -1000.0f;
    const uint8_t ambient[3] = {255, 200, 200}, sun[3] = {128, 255, 255};
    std::memcpy(s.ambientColour, ambient, 3);
    s.ambientIntensity = 0.7f;
    std::memcpy(s.sunColour, sun, 3);
    s.sunIntensity = 0.8f;
    s.sunElevation = kPi / 4.0f;
    s.skyA = 1.0f;
    s.waterKind = 1;
    s.waterFlags = 7;
    const float values[9] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f};
    std::memcpy(s.waterValues, values, sizeof(values));
    const uint8_t c1[4] = {0xd0, 0xb0, 0x80, 0xc0}, c2[4] = {0x80, 0x80, 0x80, 0x60};
    std::memcpy(s.waterColour1, c1, 4);
    std::memcpy(s.waterColour2, c2, 4);
    return s;
}

// Every name field of a block.
template <typename S, typename F>
void pEachName(S& s, F f) {
    // Reference counting for whole blocks goes through this list. A name field added to
    // EnvSettings must be added here too, or its references are neither taken nor dropped.
    f(s.cloudTexture);
    f(s.extraTexture);
    for (auto& t : s.skyTexture) f(t);
    f(s.sunTexture);
    for (auto& t : s.waterTexture) f(t);
}

void pReleaseNames(EnvSettings* s) {
    pEachName(*s, [](const char16_t*& n) {
        EnvNameRelease(n);
        n = nullptr;
    });
}

// Copies the settings from the cloud group on (not the region and the
// override mask), keeping the name counts balanced.
void pCopyGroups(EnvSettings* to, const EnvSettings& from) {
    const EnvSettings old = *to;
    // Relies on the declaration order in EnvSettings: what stands before cloudA (centre, radii,
    // override mask) is kept, and everything from cloudA on is overwritten. A new region field
    // must therefore be declared above cloudA.
    const size_t at = offsetof(EnvSettings, cloudA);
    std::memcpy(reinterpret_cast<uint8_t*>(to) + at, reinterpret_cast<const uint8_t*>(&from) + at,
                sizeof(EnvSettings) - at);
    // The new names gain their references before the old ones lose theirs. A name present in both
    // blocks would otherwise reach zero and be freed while still in use. The result of
    // EnvNameAddRef can be ignored because the names are already interned and come back as the
    // same pointer.
    pEachName(*to, [](const char16_t*& n) { EnvNameAddRef(n); });
    EnvSettings released = old;
    pReleaseNames(&released);
}

GrColor pFogColour(const uint8_t c[3]) {
    // Packs blue, green, red bytes into an opaque colour: the default fog {0x80, 0x80, 0x60}
    // becomes 0xFF608080.
    return 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

void pSetFog(const EnvState* env, const EnvSettings& s) {
    // Ownership is recorded even without a device, so the last environment to set fog is the one
    // whose destruction clears it.
    pGlobals().fogOwner = env;
    if (!GrDevExists()) return;
    const GrColor c = pFogColour(s.fogColour);
    GrDevSetFog(nullptr, &c, s.fogStart, s.fogEnd);
}

void pSetFogHeight(const EnvState* env, const EnvSettings& s) {
    pGlobals().fogOwner = env;
    // The heights change sign on the way to the device: the default of -1000 is passed as 1000.
    if (GrDevExists()) GrDevSetFogHeight(nullptr, -s.fogLow, -s.fogHigh);
}

EnvLightGroup pLightGroup(const EnvSettings& s) {
    EnvLightGroup g;
    std::memcpy(g.ambientColour, s.ambientColour, 3);
    g.ambientIntensity = s.ambientIntensity;
    std::memcpy(g.sunColour, s.sunColour, 3);
    g.sunIntensity = s.sunIntensity;
    g.sunElevation = s.sunElevation;
    return g;
}

EnvTag* pFindTag(const EnvState* env, uint32_t tag) {
    for (EnvTag* t : env->tags)
        if (t->tag == tag) return t;
    return nullptr;
}

float pSegmentDistance2(const Vector2& p, const Vector2& a, const Vector2& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // The projection onto the segment is clamped to its ends, so beyond an end the distance is the
    // one to that end point. A segment of zero length takes t = 0 and measures to a. The result
    // stays squared because the zone's falloff width is stored squared.
    float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// Winding number of the closed polygon around the point.
int32_t pWinding(const Array<Vector2>& poly, const Vector2& p) {
    int32_t w = 0;
    const uint32_t n = poly.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[(i + 1) % n];
        const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
        // The half-open test (one end at or below the point, the other strictly above) counts a
        // vertex level with the point once and skips horizontal edges. With x to the right and y
        // up, a simple counterclockwise polygon gives 1 around an inner point, a clockwise one -1,
        // and a point outside 0.
        if (a.y <= p.y) {
            if (b.y > p.y && side > 0.0f) ++w;
        } else if (b.y <= p.y && side < 0.0f) {
            --w;
        }
    }
    return w;
}

// A blend accumulator of n floats.
template <uint32_t N>
struct Acc {
    float sum[N] = {};
    float weight = 0.0f;
    void Add(const float (&v)[N], float w) {
        for (uint32_t i = 0; i < N; ++i) sum[i] += w * v[i];
        weight += w;
    }
    // Tops the weight up to 1 with the default's values, then divides.
    void Finish(const float (&def)[N]) {
        // Example: one zone of weight 0.25 with value 100 and a default of 20 give 25 + 0.75 * 20
        // = 40. Two zones of weight 1 get no share of the default and are averaged. The weight is
        // at least 1 after this line, so the division below cannot meet zero.
        if (weight < 1.0f) Add(def, 1.0f - weight);
        for (float& s : sum) s /= weight;
    }
};

// These helpers flatten a setting group into floats for Acc. The slot order is a contract with
// EnvUpdate, which unpacks the sums by the same indices, so both ends must change together.
void pPostProcValues(const EnvSettings& s, float (&v)[6]) {
    for (int i = 0; i < 3; ++i) v[i] = s.postProc[i], v[3 + i] = s.tintColour[i];
}
void pFogValues(const EnvSettings& s, float (&v)[7]) {
    for (int i = 0; i < 3; ++i) v[i] = s.fogColour[i];
    v[3] = s.fogStart, v[4] = s.fogEnd, v[5] = s.fogLow, v[6] = s.fogHigh;
}
// Slots 0 to 2 and 4 to 6 hold the two colours, slots 3 and 7 their intensities. The sun's
// elevation is not among them and so takes no part in the blend.
void pLightValues(const EnvSettings& s, float (&v)[8]) {
    for (int i = 0; i < 3; ++i) v[i] = s.ambientColour[i], v[4 + i] = s.sunColour[i];
    v[3] = s.ambientIntensity, v[7] = s.sunIntensity;
}
void pSkyValues(const EnvSettings& s, float (&v)[6]) {
    v[0] = s.skyA, v[1] = s.skyB, v[2] = s.skyC, v[3] = s.scrollU, v[4] = s.scrollV,
    v[5] = s.sunSize;
}
void pWaterValues(const EnvSettings& s, float (&v)[17]) {
    for (int i = 0; i < 9; ++i) v[i] = s.waterValues[i];
    for (int i = 0; i < 4; ++i) v[9 + i] = s.waterColour1[i], v[13 + i] = s.waterColour2[i];
}
void pWindValues(const EnvSettings& s, float (&v)[4]) {
    v[0] = s.windAzimuth, v[1] = s.windElevation, v[2] = s.gustStrength, v[3] = s.windSpeed;
}

uint8_t pColourByte(float v) {
    // A weighted average of bytes stays within 0 to 255; the half above that leaves room for float
    // error and still rounds to 255. Slightly negative results become 0.
    ASSERTMSG(v < 255.5f, "blended colour component");
    return uint8_t(std::lround(v < 0.0f ? 0.0f : v));
}

void pNormalize(Vector3* v) {
    float l2 = v->x * v->x + v->y * v->y + v->z * v->z;
    // A zero vector has no direction and is left alone, which also keeps zero out of the
    // reciprocal root. MathFastRsqrt replaces l2 in place, so l2 is a scale factor from there on.
    if (l2 <= 0.0f) return;
    MathFastRsqrt(&l2);
    v->x *= l2, v->y *= l2, v->z *= l2;
}

void pWind(EnvState* env, const EnvSettings& prev, const EnvSettings& next, float dt) {
    const bool changed = prev.windAzimuth != next.windAzimuth ||
                         prev.windElevation != next.windElevation ||
                         prev.gustStrength != next.gustStrength || prev.windSpeed != next.windSpeed;
    // Without gusts and with the same four values as last frame, the direction would come out the
    // same, so the model wind, windDirection and the clock are left as they are.
    if (!(next.gustStrength > 0.0f) && !changed) return;
    float& t = pGlobals().windClock;
    t += dt;
    // The gust heading wanders in the horizontal plane. The two sines differ in frequency so that
    // it does not just swing along one line, and the phase offset keeps the vector from being zero
    // at t = 0, where it normalises to (0, 1, 0).
    Vector3 g{std::sin(2.223f * t), std::sin(3.223f * t + 0.12431229f), 0.0f};
    pNormalize(&g);
    const float ce = std::cos(next.windElevation);
    // Azimuth and elevation, in radians, become a unit vector; both at 0 give (1, 0, 0).
    const Vector3 d{ce * std::cos(next.windAzimuth), ce * std::sin(next.windAzimuth),
                    std::sin(next.windElevation)};
    env->windDirection = d;
    const float k = next.gustStrength;
    // Gust strength moves the direction from the steady wind (0) to the gust heading (1). The mix
    // is shorter than a unit vector in general, so it is normalised again before the speed sets
    // its length.
    Vector3 w{d.x + (g.x - d.x) * k, d.y + (g.y - d.y) * k, d.z + (g.z - d.z) * k};
    pNormalize(&w);
    w.x *= next.windSpeed, w.y *= next.windSpeed, w.z *= next.windSpeed;
    ModelSetWind(&w);
}

}  // namespace

// ---- Names -------------------------------------------------------------------------

const char16_t* EnvNameAddRef(const char16_t* name) {
    if (!name) return nullptr;
    Array<NameRec>& names = pGlobals().names;
    // Holders must keep the returned pointer, not the one passed in: a text that StrCmpIW finds
    // equal shares the first copy, and EnvNameRelease accepts only that copy. The pointer test
    // spares the comparison for names that are already interned.
    for (NameRec& r : names)
        if (r.text == name || StrCmpIW(r.text, name) == 0) {
            ++r.refs;
            return r.text;
        }
    const uint32_t n = StrLenW(name) + 1;
    char16_t* copy = static_cast<char16_t*>(MemAlloc(n * sizeof(char16_t), 0, __FILE__, __LINE__));
    StrCopyW(copy, name, n);
    names.Append(NameRec{copy, 1});
    return copy;
}

void EnvNameRelease(const char16_t* name) {
    if (!name) return;
    Array<NameRec>& names = pGlobals().names;
    for (uint32_t i = 0; i < names.Count(); ++i) {
        // Matching is by pointer alone; a different string with the same text is not a valid
        // reference and ends in the assertion below.
        if (names[i].text != name) continue;
        ASSERTMSG(names[i].refs > 0, "EnvNameRelease: no reference");
        if (--names[i].refs == 0) {
            MemFree(names[i].text);
            // The last record fills the gap, as the table's order carries no meaning. Holders are
            // unaffected because they keep text pointers, not indices.
            names[i] = names[names.Count() - 1];
            names.SetCount(names.Count() - 1);
        }
        return;
    }
    ASSERTMSG(false, "EnvNameRelease: name not interned");
}

uint32_t EnvNameGetRefs(const char16_t* name) {
    if (!name) return 0;
    for (const NameRec& r : pGlobals().names)
        if (StrCmpIW(r.text, name) == 0) return r.refs;
    return 0;
}

// Built once on first use. The block holds no names, so it may be copied without taking
// references.
const EnvSettings& EnvDefaultSettings() {
    static const EnvSettings s = pMakeDefaults();
    return s;
}

// ---- Zones -------------------------------------------------------------------------

bool EnvZoneWeight(const EnvZone* zone, float x, float y, float* weight) {
    ASSERT(zone && weight);
    const EnvSettings& s = zone->settings;
    // When the result is false the caller's weight is not written. A zone without a tag cannot be
    // hidden.
    if (zone->tag && (zone->tag->flags & ENV_TAG_HIDDEN)) return false;
    if (zone->polygon.Empty()) {
        const float dx = x - s.centreX, dy = y - s.centreY;
        const float d2 = dx * dx + dy * dy;
        if (d2 > s.outer) return false;
        // All distances are squared, so the falloff is linear in the squared distance. With radii
        // 100 and 200, inner is 10000 and outer 40000; a point at 150 has d2 = 22500 and the
        // weight 17500 / 30000, about 0.58.
        if (d2 >= s.inner) {
            const float span = s.outer - s.inner;
            // Equal radii: the edge itself has no weight.
            *weight = span > 0.0f ? (s.outer - d2) / span : 0.0f;
        } else {
            *weight = 1.0f;
        }
        return true;
    }
    const Vector2 p{x, y};
    // Only a positive winding counts as inside, so the vertices have to run counterclockwise (x
    // right, y up).
    if (pWinding(zone->polygon, p) <= 0) return false;
    // A falloff width of zero means a hard edge: full weight up to the border. Returning here also
    // keeps the zero out of the division below.
    if (s.inner == 0.0f) {
        *weight = 1.0f;
        return true;
    }
    // Squared distances are never negative, so -1 marks that no edge has been measured yet.
    float best = -1.0f;
    const uint32_t n = zone->polygon.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const float d = pSegmentDistance2(p, zone->polygon[i], zone->polygon[(i + 1) % n]);
        if (best < 0.0f || d < best) best = d;
    }
    // Example: a falloff width of 100 is stored as 10000. A point 50 from the nearest edge gets
    // 2500 / 10000 = 0.25, and from 100 inwards the weight is 1.
    const float w = best / s.inner;
    *weight = w < 1.0f ? w : 1.0f;
    return true;
}

// Common steps of both constructors once the zones are in place; false when
// the map rectangle does not hold a zone grid.
bool pInitCommon(EnvState* env, const MapRect* rect) {
    env->current = env->defaultZone.settings;
    // The copy above duplicated the name pointers. Current and default are released separately
    // later, so each needs references of its own. This precedes the rectangle check so that
    // EnvDestroy finds the counts balanced after a failure as well.
    pEachName(env->current, [](const char16_t*& n) { EnvNameAddRef(n); });
    env->windDirection = Vector3{1.0f, 0.0f, 0.0f};
    env->waterVisible = 0;
    env->sky = EnvSkyCreate(env, ENV_SKY_RADIUS);
    env->clouds = EnvCloudsCreate(env);
    const float cell = 96.0f * kPartitionCell;
    const float w = rect->maxX - rect->minX, h = rect->maxY - rect->minY;
    // Each side must be positive and shorter than 255 cells of 1536 units, that is 391680. Written
    // as a negated conjunction, the test also rejects NaN.
    if (!(w > 0.0f && h > 0.0f && w / cell < 255.0f && h / cell < 255.0f)) {
        LogPrintfA(2, "Environment: map rectangle unfit for zones");
        return false;
    }
    env->partition.Init(GeomRectF{rect->minX, rect->minY, rect->maxX, rect->maxY}, kPartitionCell);
    for (uint32_t i = 0; i < env->zones.Count(); ++i) {
        EnvZone* z = env->zones[i];
        // The index must equal the position in the array: EnvUpdate hands it to the sky and cloud
        // weight lists, where -1 stands for the default.
        z->index = int32_t(i);
        // The partition takes a plain radius, hence the root. A polygon is placed by its bounding
        // circle, and EnvZoneWeight makes the exact test later.
        env->partition.PlaceCircle(z, Vector2{z->settings.centreX, z->settings.centreY},
                                   std::sqrt(z->settings.outer));
    }
    EnvLightGroup g = pLightGroup(env->defaultZone.settings);
    EnvLightInit(&env->light, rect, &g);
    // EnvUpdate sends fog only when it differs from the current block, which starts as the
    // default. Without this first send, a blend equal to the default would never reach the device.
    pSetFog(env, env->defaultZone.settings);
    pSetFogHeight(env, env->defaultZone.settings);
    return true;
}

EnvState* pNewState() {
    EnvState* env = new EnvState;
    env->defaultZone.settings = EnvDefaultSettings();
    env->defaultZone.index = -1;
    return env;
}

EnvState* EnvCreateDefault(const MapRect* rect) {
    ASSERT(rect != nullptr);
    EnvState* env = pNewState();
    if (!pInitCommon(env, rect)) {
        EnvDestroy(env);
        return nullptr;
    }
    return env;
}

// Frees what the parser built (no lights, no partition placement needed).
void pFreeZones(EnvState* env) {
    for (EnvZone* z : env->zones) {
        // Destruction after a failed parse or an unfit rectangle comes here before the partition
        // was initialised. Otherwise the zone must leave the partition before it is deleted, since
        // the cells still refer to it.
        if (env->partition.Initialised()) env->partition.Remove(z);
        pReleaseNames(&z->settings);
        delete z;
    }
    env->zones.Clear();
    for (EnvTag* t : env->tags) delete t;
    env->tags.Clear();
    pReleaseNames(&env->defaultZone.settings);
}

void EnvDestroy(EnvState* env) {
    if (!env) return;
    // Has to come first: stopping a show invalidates the sky, which must still exist, and moves
    // the saved names back into the default zone, where pFreeZones releases them.
    EnvFireworksStop(env);
    EnvSkyDestroy(env->sky);
    EnvCloudsDestroy(env->clouds);
    pFreeZones(env);
    pReleaseNames(&env->current);
    EnvLightRelease(&env->light);
    if (pGlobals().fogOwner == env) {
        pGlobals().fogOwner = nullptr;
        if (GrDevExists()) {
            const GrColor black = 0;
            GrDevSetFog(nullptr, &black, 0.0f, 0.0f);
            GrDevSetFogHeight(nullptr, 0.0f, 0.0f);
        }
    }
    PostProcReset();
    delete env;
}

EnvState* EnvImport(const MapRect* rect, uint32_t size, const uint8_t* data, const char16_t* names,
                    void* terrain) {
    ASSERT(rect != nullptr);
    EnvState* env = pNewState();
    // The order matters: pInitCommon copies the default block and places the zones that the parser
    // has filled in. EnvDestroy copes with a state left half built by either step.
    if (!EnvChunkParse(env, size, data, names) || !pInitCommon(env, rect)) {
        EnvDestroy(env);
        return nullptr;
    }
    if (terrain && GrDevExists())
        EnvCloudsLoadAlpha(env->clouds, TrnHeightGrid(static_cast<Terrain*>(terrain)));
    return env;
}

// ---- Frame -------------------------------------------------------------------------

void EnvUpdate(EnvState* env, float dt, const Vector3* focus, const Vector3* view) {
    // The frame runs in fixed steps: gather the zones near the focus, add their weighted values,
    // fill up with the default, build the next block, send what changed against the current one,
    // and only then replace the current block.
    ASSERT(env && focus && view);
    if (env->fireworks) EnvFireworksUpdate(env->fireworks, dt, view);
    const EnvSettings& def = env->defaultZone.settings;
    // Textures and other discrete values cannot be averaged, so the strongest overriding zone
    // supplies them whole. Starting at -1 lets any such zone beat the default, however small its
    // weight; on a tie the zone visited first stays.
    EnvZone* dominant[3] = {&env->defaultZone, &env->defaultZone, &env->defaultZone};
    float dominantWeight[3] = {-1.0f, -1.0f, -1.0f};
    const uint32_t dominantBit[3] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_SKY, ENV_OVERRIDE_WATER};
    Acc<6> pp;
    Acc<7> fog;
    Acc<8> light;
    Acc<6> sky;
    Acc<17> water;
    Acc<4> wind;

    // The zones in the cells under the focus point, each once.
    Array<EnvZone*>& visited = pGlobals().visited;
    visited.Clear();
    const uint32_t stamp = ++env->visitStamp;
    if (env->partition.Initialised()) {
        env->partition.QueryCells(env->partition.GetCellRange(
            GeomRectF{focus->x, focus->y, focus->x + 16.0f, focus->y + 16.0f}));
        for (PartitionCell* cell : env->partition.Results())
            for (PartitionTag* tag : cell->tags) {
                EnvZone* z = static_cast<EnvZone*>(tag->item);
                // A zone can lie in several cells. Its first owner slot remembers the stamp of the
                // last update that took it, so duplicates are skipped without clearing marks
                // between frames.
                if (z->part.owner[0] == stamp) continue;
                z->part.owner[0] = stamp;
                visited.Append(z);
            }
    }
    Array<EnvLayerWeight>* skyWeights = env->sky ? &env->sky->weights : nullptr;
    if (skyWeights) skyWeights->Clear();
    Array<EnvLayerWeight>* cloudWeights = env->clouds ? &env->clouds->weights : nullptr;
    if (cloudWeights) cloudWeights->Clear();
    for (EnvZone* z : visited) {
        float w = 0.0f;
        if (!EnvZoneWeight(z, focus->x, focus->y, &w)) continue;
        const EnvSettings& s = z->settings;
        // A zone that does not override the group still enters its weight, under the default's
        // index -1. Each list therefore adds up to the same total as the accumulators.
        if (skyWeights)
            EnvSkyAddWeight(skyWeights, (s.overrideMask & ENV_OVERRIDE_SKY) ? z->index : -1, w);
        if (cloudWeights)
            EnvSkyAddWeight(cloudWeights, (s.overrideMask & ENV_OVERRIDE_CLOUDS) ? z->index : -1,
                            w);
        for (int i = 0; i < 3; ++i)
            if ((s.overrideMask & dominantBit[i]) && w > dominantWeight[i]) {
                dominant[i] = z;
                dominantWeight[i] = w;
            }
        // A group the zone does not override contributes the default's values at the zone's
        // weight. All six accumulators thus end with equal weights, and one zone's fog can blend
        // while its light stays the default's.
        auto pick = [&](uint32_t bit) -> const EnvSettings& {
            return (s.overrideMask & bit) ? s : def;
        };
        float v6[6], v7[7], v8[8], v17[17], v4[4];
        pPostProcValues(pick(ENV_OVERRIDE_POSTPROC), v6);
        pp.Add(v6, w);
        pFogValues(pick(ENV_OVERRIDE_FOG), v7);
        fog.Add(v7, w);
        pLightValues(pick(ENV_OVERRIDE_LIGHT), v8);
        light.Add(v8, w);
        pSkyValues(pick(ENV_OVERRIDE_SKY), v6);
        sky.Add(v6, w);
        pWaterValues(pick(ENV_OVERRIDE_WATER), v17);
        water.Add(v17, w);
        pWindValues(pick(ENV_OVERRIDE_WIND), v4);
        wind.Add(v4, w);
    }
    // The default takes the rest; a total above 1 scales every weight down.
    for (Array<EnvLayerWeight>* list : {skyWeights, cloudWeights}) {
        if (!list) continue;
        // Must be read before sky.Finish tops the weight up. It serves both lists, as every
        // accumulator has the same total. Example: a total of 0.4 gives the default 0.6; weights 1
        // and 0.5 become 0.67 and 0.33.
        const float total = sky.weight;
        if (total < 1.0f)
            EnvSkyAddWeight(list, -1, 1.0f - total);
        else
            for (EnvLayerWeight& e : *list) e.weight /= total;
    }
    float d6[6], d7[7], d8[8], d17[17], d4[4];
    pPostProcValues(def, d6);
    pp.Finish(d6);
    pFogValues(def, d7);
    fog.Finish(d7);
    pLightValues(def, d8);
    light.Finish(d8);
    pSkyValues(def, d6);
    sky.Finish(d6);
    pWaterValues(def, d17);
    water.Finish(d17);
    pWindValues(def, d4);
    wind.Finish(d4);

    // Starting from the default supplies what is neither blended nor chosen below, such as the
    // sun's elevation, the sky textures and the extra texture. The names are only borrowed until
    // references are taken further down.
    EnvSettings next = def;
    for (int i = 0; i < 3; ++i) next.postProc[i] = pp.sum[i];
    for (int i = 0; i < 3; ++i) next.tintColour[i] = pColourByte(pp.sum[3 + i]);
    for (int i = 0; i < 3; ++i) next.fogColour[i] = pColourByte(fog.sum[i]);
    next.fogStart = fog.sum[3], next.fogEnd = fog.sum[4];
    next.fogLow = fog.sum[5], next.fogHigh = fog.sum[6];
    for (int i = 0; i < 3; ++i) {
        next.ambientColour[i] = pColourByte(light.sum[i]);
        next.sunColour[i] = pColourByte(light.sum[4 + i]);
    }
    next.ambientIntensity = light.sum[3], next.sunIntensity = light.sum[7];
    next.skyA = sky.sum[0], next.skyB = sky.sum[1], next.skyC = sky.sum[2];
    next.scrollU = sky.sum[3], next.scrollV = sky.sum[4], next.sunSize = sky.sum[5];
    for (int i = 0; i < 9; ++i) next.waterValues[i] = water.sum[i];
    for (int i = 0; i < 4; ++i) {
        next.waterColour1[i] = pColourByte(water.sum[9 + i]);
        next.waterColour2[i] = pColourByte(water.sum[13 + i]);
    }
    next.windAzimuth = wind.sum[0], next.windElevation = wind.sum[1];
    next.gustStrength = wind.sum[2], next.windSpeed = wind.sum[3];
    const EnvSettings& clouds = dominant[0]->settings;
    next.cloudA = clouds.cloudA, next.cloudB = clouds.cloudB;
    next.cloudHeight = clouds.cloudHeight, next.cloudTiling = clouds.cloudTiling;
    next.cloudDrift = clouds.cloudDrift, next.cloudTexture = clouds.cloudTexture;
    next.sunTexture = dominant[1]->settings.sunTexture;
    const EnvSettings& wet = dominant[2]->settings;
    next.waterKind = wet.waterKind, next.waterFlags = wet.waterFlags;
    next.waterLevel = wet.waterLevel;
    // Each water texture falls back on its own, so a zone may replace one and leave the other to
    // the default.
    for (int i = 0; i < 2; ++i)
        next.waterTexture[i] = wet.waterTexture[i] ? wet.waterTexture[i] : def.waterTexture[i];
    pEachName(next, [](const char16_t*& n) { EnvNameAddRef(n); });

    PostProcSetBloomBase(0, next.postProc[0]);
    PostProcSetDefaultTint(next.tintColour, next.postProc[2], next.postProc[1]);
    PostProcUpdate(dt);

    // This refers to the live block, not to a copy, so the block must not be released or
    // overwritten until the comparisons and updates below are done.
    const EnvSettings& prev = env->current;
    if (std::memcmp(prev.fogColour, next.fogColour, 3) != 0 || prev.fogStart != next.fogStart ||
        prev.fogEnd != next.fogEnd)
        pSetFog(env, next);
    if (prev.fogLow != next.fogLow || prev.fogHigh != next.fogHigh) pSetFogHeight(env, next);
    pWind(env, prev, next, dt);
    const EnvLightGroup before = pLightGroup(prev), after = pLightGroup(next);
    // Runs after pWind so that the clouds drift by this frame's wind direction.
    if (env->clouds && GrDevExists()) EnvCloudsUpdate(env->clouds, dt, &env->windDirection);
    EnvLightUpdate(&env->light, view, &before, &after);
    if (env->sky && GrDevExists()) EnvSkyUpdate(env->sky, dt, env, &next);

    // The next block already holds its own references, so a name used in both frames survives this
    // release. The plain assignment then hands those references to current.
    pReleaseNames(&env->current);
    env->current = next;
}

void EnvFade(EnvState* env, uint32_t sourceTag, uint32_t targetTag, float) {
    ASSERT(env != nullptr);
    // The source tag selects the block to be overwritten and the target tag the one to copy from.
    // An unknown source tag, or one with zone -1, selects the default environment.
    const EnvTag* source = pFindTag(env, sourceTag);
    EnvZone* destination =
        (source && source->zone >= 0) ? env->zones[uint32_t(source->zone)] : &env->defaultZone;
    const EnvTag* target = pFindTag(env, targetTag);
    // A tag of the default environment has no zone to copy from.
    if (!target || target->zone < 0) {
        LogPrintfA(2, "EnvFade() could not find tagged environment %u", targetTag);
        return;
    }
    // A tag faded to itself has nothing to copy, yet the sky and clouds are still invalidated
    // below.
    if (target != source)
        pCopyGroups(&destination->settings, env->zones[uint32_t(target->zone)]->settings);
    env->rebuildSky = 1;
    if (env->sky) EnvSkyInvalidate(env->sky);
    if (env->clouds) EnvCloudsInvalidate(env->clouds);
}

void EnvFireworksStart(EnvState* env, const char16_t* const textures[4], const char16_t* skyTexture,
                       const char16_t* sound, uint32_t kind) {
    ASSERT(env != nullptr);
    if (env->fireworks) return;
    env->fireworks = EnvFireworksCreate(textures, sound, kind);
    EnvSettings& d = env->defaultZone.settings;
    // The plain copy shares the name pointers; the extra references on the next line keep them
    // alive while the preset drops some of its own.
    env->savedDefault = d;
    pEachName(env->savedDefault, [](const char16_t*& n) { EnvNameAddRef(n); });
    // The night preset.
    d.postProc[0] = 0.6f;
    // Only the default block changes, so zones that override fog, light or sky keep their look
    // during the show.
    d.fogColour[0] = d.fogColour[1] = d.fogColour[2] = 0;
    d.ambientColour[0] = 0x76, d.ambientColour[1] = 0x74, d.ambientColour[2] = 0x69;
    d.ambientIntensity = 0.2f;
    d.sunColour[0] = 0xff, d.sunColour[1] = 0x7f, d.sunColour[2] = 0x76;
    d.sunIntensity = 0.896094f;
    d.skyC = 1.0f;
    d.sunSize = 0.0f;
    // Drops only the default's references to the second and third sky textures. The saved copy
    // still holds its own, so they can come back when the show stops.
    for (int i = 1; i < 3; ++i) {
        EnvNameRelease(d.skyTexture[i]);
        d.skyTexture[i] = nullptr;
    }
    env->rebuildSky = 1;
    if (env->sky) {
        EnvSkyInvalidate(env->sky);
        EnvSkyLoadTexture(env->sky, skyTexture);
    }
}

void EnvFireworksStop(EnvState* env) {
    ASSERT(env != nullptr);
    if (!env->fireworks) return;
    EnvFireworksDestroy(env->fireworks);
    env->fireworks = nullptr;
    // The preset's names go first, because the assignment overwrites the pointers without
    // releasing them. Whatever else changed in the default during the show, for instance through
    // EnvFade, is discarded with them.
    pReleaseNames(&env->defaultZone.settings);
    env->defaultZone.settings = env->savedDefault;  // its references move back
    // Clears the moved pointers so that no second holder appears to own the same references.
    env->savedDefault = EnvSettings{};
    env->rebuildSky = 1;
    if (env->sky) EnvSkyInvalidate(env->sky);
}

void EnvGetLight(const EnvState* env, uint32_t which, EnvLightGroup* out) {
    ASSERT(env && out);
    ASSERTMSG(which <= 1, "EnvGetLight: which");
    *out = pLightGroup(which == 0 ? env->current : env->defaultZone.settings);
}

Vector3 EnvGetSunDirection(const EnvState* env) { return env->light.sunDirection; }
float EnvGetFogEnd(const EnvState* env) { return env->current.fogEnd; }
// Points into the current block: the bytes change with the next EnvUpdate and the pointer ends
// with the environment.
const uint8_t* EnvGetFogColor(const EnvState* env) { return env->current.fogColour; }
float EnvGetWaterLevel(const EnvState* env) { return env->current.waterLevel; }
uint32_t EnvGetWaterKind(const EnvState* env) { return env->current.waterKind; }
uint32_t EnvGetWaterFlags(const EnvState* env) { return env->current.waterFlags; }
uint32_t EnvGetWaterVisible(const EnvState* env) { return env->waterVisible; }
// A linear scale on the blended speed: 800 gives 1.
float EnvGetWindFactor(const EnvState* env) { return env->current.windSpeed * 0.00125f; }

// The name table is not touched here, since each name's record goes with its last reference.
void EnvShutdown() {
    Globals& g = pGlobals();
    g.windClock = 0.0f;
    g.visited.Clear();
    g.fogOwner = nullptr;
}

// ---- Map chunk ---------------------------------------------------------------------

void EnvChunkCreate(const float*, uint32_t, uint32_t, MsProgress*, Map* map) {
    ASSERT(map->environment == nullptr);
    // The result is null when the map rectangle is unfit for the zone grid.
    map->environment = EnvCreateDefault(&map->rect);
}

void EnvChunkFree(uint32_t, Map* map) {
    EnvDestroy(static_cast<EnvState*>(map->environment));
    // Cleared because creating and importing both assert that the map has no environment yet.
    map->environment = nullptr;
}

uint32_t EnvChunkImport(uint32_t, const char16_t*, uint32_t, uint32_t size, const uint8_t* data,
                        const char16_t* deps, MsProgress*, Map* map) {
    ASSERT(map->environment == nullptr);
    // deps serves as the name table. The terrain must already be on the map at this point for the
    // clouds to load their alpha from its heights; a null terrain skips that step.
    map->environment = EnvImport(&map->rect, size, data, deps, map->terrain);
    return map->environment ? 1u : 0u;
}
