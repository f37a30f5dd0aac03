/*
 * Simulates clouds of short-lived particles and writes them out as camera-facing or rotated
 * sprites. Creation validates its input and builds lookup tables up front, so the per-particle
 * work at draw time is mostly indexing. Each update first moves the existing particles, then lets
 * the enabled emitters release new ones along the path they travelled, and finally derives the
 * cloud's bounds from the survivors. Drawing reads the same particle array and may reorder it. An
 * emitter's transform should be set before the first update, because that is when its path's
 * starting point is taken from it.
 */
#include "Engine/graphics/GrCloud.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"
#include "Engine/graphics/GrEffect.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatrix.h"
#include "Engine/graphics/GrModel.h"

namespace {

// GrCloudUpdate drops the bounds when a face of the box lies this far from the origin or farther.
constexpr float kBoundsLimit = 1e6f;
// Four vertices per quad through 16-bit indices.
constexpr float kMaxReleasesPerLife = 16384.0f;

struct CloudState {
    uint32_t particleTotal = 0;
    // Sixteen points on a circle of radius 0.5, 22.5 degrees apart and running clockwise: entry 0
    // is (0.5, 0), entry 4 is (0, -0.5). Four entries that are 4 apart therefore form a square.
    float rotation[16][2];
    CloudState() {
        for (uint32_t k = 0; k < 16; ++k) {
            double a = 22.5 * k * 3.14159265358979 / 180.0;
            rotation[k][0] = static_cast<float>(0.5 * std::cos(a));
            rotation[k][1] = static_cast<float>(-0.5 * std::sin(a));
        }
    }
};
CloudState s_cloud;

GrCloud* Resolve(HGrCloud cloud) {
    return static_cast<GrCloud*>(GrIdLookupHandle(GR_ID_GEOMETRY, cloud));
}

bool Finite(float v) { return std::isfinite(v); }

// Drops the emitter's reference on its model and frees its own copy of the list.
// GrCloudSetEmitterModel also runs it on emitters that have neither yet. The fields are cleared
// because the emitter may live on and be given another model.
void ReleaseModel(GrCloudEmitter& e) {
    if (e.model) e.model->Release();
    MemFree(e.list);
    e.model = nullptr;
    e.list = nullptr;
    e.listCount = 0;
}

// {min, max} -> {min, max - min}; false for min above max or not numbers.
bool Range(const float in[2], float* min, float* range) {
    if (!Finite(in[0]) || !Finite(in[1]) || in[0] > in[1]) return false;
    *min = in[0];
    *range = in[1] - in[0];
    // Two finite ends can still lie farther apart than a float can hold, as -3e38 and 3e38 do, so
    // the difference is tested too.
    return Finite(*range);
}

Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Transforms a point: the fourth column, the translation, is added. Directions must not go through
// here.
Vector3 Apply(const GrTransform& m, const Vector3& p) {
    const float(*r)[4] = m.rows;
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + r[0][3],
            r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + r[1][3],
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + r[2][3]};
}

void Grow(Vector3* lo, Vector3* hi, const Vector3& p) {
    lo->x = p.x < lo->x ? p.x : lo->x;
    lo->y = p.y < lo->y ? p.y : lo->y;
    lo->z = p.z < lo->z ? p.z : lo->z;
    hi->x = p.x > hi->x ? p.x : hi->x;
    hi->y = p.y > hi->y ? p.y : hi->y;
    hi->z = p.z > hi->z ? p.z : hi->z;
}

// Kills particle i: the last one takes its slot.
void Kill(GrCloud* c, uint32_t i) {
    c->particles[i] = c->particles.Last();
    c->particles.SetCount(c->particles.Count() - 1);
}

// Returns false when the plane kills the particle.
bool HitPlane(const GrCloudPlane& pl, GrCloudParticle* q, Vector3* vOld, const Vector3& pOld,
              float dt) {
    // Signed distances to the plane after and before the step. Only a move from the front
    // (positive) to the plane or behind it counts as a hit, so a particle that starts behind the
    // plane is left alone.
    float dNew = Vector3Dot(pl.normal, q->position) + pl.d;
    float dOld = Vector3Dot(pl.normal, pOld) + pl.d;
    if (!(dNew <= 0 && 0 < dOld)) return true;
    if (pl.mode == GR_CLOUD_KILL) return false;
    // Fraction of the step done at contact: distances 3 before and -1 after give 3 / 4 = 0.75.
    // Position and velocity are then blended to that moment. The divisor is above zero because
    // dOld is positive and dNew is not.
    float f = dOld / (dOld - dNew);
    q->position = Plus(pOld * (1 - f), q->position * f);
    q->velocity = Plus(*vOld * (1 - f), q->velocity * f);
    const Vector3& n = pl.normal;
    if (Vector3Dot(n, Plus(q->position, q->velocity)) + pl.d > 0) {
        q->velocity -= n * Vector3Dot(q->velocity, n);
        *vOld -= n * Vector3Dot(*vOld, n);
        q->acceleration -= n * Vector3Dot(q->acceleration, n);
    }
    switch (pl.mode) {
        case GR_CLOUD_BOUNCE:
            // Mirrors the velocity about the plane, which holds only for a normal of unit length;
            // GrCloudSetPlanes stores normals as they are given. vOld gets the same change because
            // StepParticles hands it on to the next plane, which blends from it.
            q->velocity -= n * (2 * Vector3Dot(q->velocity, n));
            *vOld -= n * (2 * Vector3Dot(*vOld, n));
            // A bounced particle also needs the damping and the unused part of the step below.
            // With damping 0.25 it keeps 0.75 of its speed, and after contact at f = 0.75 it still
            // moves for a quarter of dt.
            [[fallthrough]];
        case GR_CLOUD_SLIDE:
            q->velocity -= q->velocity * pl.damping;
            *vOld -= *vOld * pl.damping;
            q->position += q->velocity * ((1 - f) * dt);
            break;
        case GR_CLOUD_STOP:
            // The acceleration must go as well as the velocity, or the next step would set the
            // particle moving again. It then rests at the contact point until its lifetime ends.
            q->velocity = {0, 0, 0};
            *vOld = {0, 0, 0};
            q->acceleration = {0, 0, 0};
            break;
        default:
            ASSERTMSG(false, "cloud plane mode out of range");
    }
    return true;
}

// Steps particles first..end by dt, from the last down; survivors grow the box.
void StepParticles(GrCloud* c, uint32_t first, float dt, Vector3* lo, Vector3* hi) {
    if (c->particles.Empty()) return;
    // Starting at particle 0 means the whole cloud is being stepped, so the box starts afresh.
    // When Emit calls, this happens only if the new particle is the sole one. The position is
    // taken before the step, so it stays in the box even if that particle dies.
    if (first == 0) *lo = *hi = c->particles[0].position;
    // Runs downwards because Kill moves the last particle into the freed slot: that one has
    // already been stepped in this pass, so none is skipped or stepped twice.
    for (uint32_t i = c->particles.Count(); i-- > first;) {
        GrCloudParticle& q = c->particles[i];
        q.age += dt;
        if (q.age > q.lifetime) {
            Kill(c, i);
            continue;
        }
        Vector3 pOld = q.position;
        Vector3 vOld = q.velocity;
        Vector3 a = Minus(q.acceleration, q.velocity * c->drag);
        Vector3 dv = a * dt;
        // Uses the mean of the old and new velocity, which is exact for constant acceleration:
        // from rest with a = 10 and dt = 0.1, dv is 1 and the move is 0.05. The velocity must be
        // updated after this line, not before.
        q.position += Plus(q.velocity, dv * 0.5f) * dt;
        q.velocity += dv;
        bool alive = true;
        for (const GrCloudPlane& pl : c->planes) {
            if (!HitPlane(pl, &q, &vOld, pOld, dt)) {
                alive = false;
                break;
            }
        }
        if (!alive) {
            Kill(c, i);
            continue;
        }
        Grow(lo, hi, q.position);
    }
}

// A mesh emitter's vertices: position and normal (format 5, six floats a
// vertex) of a part of its model drawn below the list's length, posed with
// the part's transforms; empty when the part draws no geoset.
void MeshVertices(const GrCloudEmitter& e, Array<float>* out) {
    out->Clear();
    if (e.model == nullptr || e.listCount == 0) return;
    auto* m = static_cast<GrModel*>(e.model);
    const uint32_t part = RandomRand15() % e.listCount;
    // The empty result is a normal case: Emit then releases from the emitter's path without an
    // offset.
    if (part >= m->parts.Count() || m->parts[part].geoset == nullptr) return;
    const GrGeoset* g = m->parts[part].geoset;
    uint32_t groups = 0;
    const GrTransform* palette = GrModelGetPartGroupTransforms(m, part, &groups);
    out->GrowCount(g->vertexCount * 6);
    DdiVertexConvert(out->Data(), GR_FVF_POSITION | GR_FVF_NORMAL, g->VertexData(), g->Fvf(),
                     g->vertexCount, palette);
}

// Releases the particles that fall due within dt, each at the point the emitter had reached at its
// release time. dt must not be zero, since it is a divisor here; GrCloudUpdate returns early in
// that case.
void Emit(GrCloud* c, GrCloudEmitter& e, float dt, Vector3* lo, Vector3* hi) {
    if (e.timer + dt < e.interval) {
        e.timer += dt;
        return;
    }
    Vector3 t = {e.transform.rows[0][3], e.transform.rows[1][3], e.transform.rows[2][3]};
    Vector3 u = Minus(t, e.previousPosition) * (1.0f / dt);
    // Hermite path from the last release to here.
    Vector3 p0 = e.previousPosition, d0 = e.previousVelocity * dt, d1 = u * dt;
    // Cubic coefficients for p(s) = p0 + d0 s + c2 s^2 + c3 s^3, with s from 0 to 1 over the
    // frame. The curve leaves p0 with tangent d0 and reaches t with tangent d1, so a moving
    // emitter leaves a smooth trail rather than one with corners.
    Vector3 c2 = Minus(Minus(Minus(t, p0) * 3, d0 * 2), d1);
    Vector3 c3 = Plus(Plus(Minus(p0, t) * 2, d0), d1);
    float life = c->lifeMin + c->lifeRange;
    e.timer += dt;
    e.timer = GrEffectCutTimer(e.timer, life, e.interval);
    Vector3 row0 = {e.transform.rows[0][0], e.transform.rows[0][1], e.transform.rows[0][2]};
    Vector3 row1 = {e.transform.rows[1][0], e.transform.rows[1][1], e.transform.rows[1][2]};
    bool useOffset = e.offsetMin != 0 || e.offsetRange != 0;
    Array<float> mesh;
    // Fetched once per call, so all particles released in this call come from the same randomly
    // drawn part.
    if (e.kind == GR_CLOUD_MESH) MeshVertices(e, &mesh);
    const uint32_t meshVertices = mesh.Count() / 6;
    while (e.timer >= e.interval) {
        e.timer -= e.interval;
        // After the subtraction the timer holds the time since this release. With an interval of
        // 0.01, dt 0.025 and an empty timer at the start, the releases leave 0.015 and 0.005, so s
        // is 0.4 and 0.8, and 0.005 carries over to the next frame.
        float s = (dt - e.timer) / dt;
        Vector3 pos = Plus(p0, (Plus(d0, (Plus(c2, c3 * s)) * s)) * s);
        Vector3 deriv = Plus(d0, (Plus(c2 * 2, c3 * (3 * s))) * s);
        Vector3 o = {0, 0, 0};
        if (meshVertices) {
            // Mesh vertices: the particle starts at one of them, offset to its normal's side.
            const float* v = &mesh[(RandomRand15() % meshVertices) * 6];
            pos = {v[0], v[1], v[2]};
            if (useOffset)
                RandomHemisphereVector(&o, e.offsetMin, e.offsetRange, Vector3{v[3], v[4], v[5]});
        } else if (useOffset) {
            switch (e.kind) {
                case GR_CLOUD_RING: {
                    float angle = GrEffectRandom() * 6.2831855f;
                    float r = GrEffectSample(e.offsetMin, e.offsetRange);
                    // The circle lies in the plane of the transform's first two rows, so their
                    // lengths scale the radius.
                    o = Plus(row1 * (std::sin(angle) * r), row0 * (std::cos(angle) * r));
                    break;
                }
                case GR_CLOUD_SEGMENT:
                    o = row0 * GrEffectSample(e.offsetMin, e.offsetRange);
                    break;
                case GR_CLOUD_MESH:
                    break;  // without mesh vertices: on the path, no offset
                case GR_CLOUD_RECTANGLE: {
                    float a = 2 * (GrEffectRandom() - 0.5f);
                    float b = 2 * (GrEffectRandom() - 0.5f);
                    // Here the offset pair holds two half extents instead of a range: {2, 5}
                    // spreads particles up to 5 either way along row0 and up to 2 along row1.
                    o = Plus(row0 * (a * (e.offsetMin + e.offsetRange)), row1 * (b * e.offsetMin));
                    break;
                }
                case GR_CLOUD_BALL:
                    RandomBallVector(&o, e.offsetMin, e.offsetRange);
                    break;
                default:
                    ASSERTMSG(false, "cloud emitter kind out of range");
            }
        }
        GrCloudParticle q{};
        q.position = Plus(pos, o);
        q.velocity = e.velocity;
        // deriv is the movement per whole frame, so dividing by dt turns it into units per second.
        // The sampled speed is a share of the emitter's own motion: an emitter at rest adds
        // nothing. A mesh release replaces the position but still uses this path derivative.
        if (e.speedMin != 0 || e.speedRange != 0)
            q.velocity += deriv * (GrEffectSample(e.speedMin, e.speedRange) / dt);
        // Scales the offset itself, so particles farther out fly faster and one without an offset
        // gets nothing from this term.
        if (e.radialMin != 0 || e.radialRange != 0)
            q.velocity += o * GrEffectSample(e.radialMin, e.radialRange);
        if (e.randomMin != 0 || e.randomRange != 0) {
            Vector3 r;
            RandomBallVector(&r, e.randomMin, e.randomRange);
            q.velocity += r;
        }
        // The division is valid because GrCloudAddEmitter refuses a lowest mass that is not above
        // zero. A force of 10 on a mass of 2 then adds 5 to the acceleration.
        q.inverseMass = 1.0f / GrEffectSample(e.massMin, e.massRange);
        q.lifetime = GrEffectSample(c->lifeMin, c->lifeRange);
        q.acceleration = Plus(c->forcePerMass * q.inverseMass, c->acceleration);
        q.variation = RandomRand15() & 15;
        c->particles.Append(q);
        // Moves just the new particle through the time since its release, which spaces the
        // particles evenly whatever the frame rate. It meets the planes and its lifetime here too,
        // so it can be gone again before the next release.
        StepParticles(c, c->particles.Count() - 1, e.timer, lo, hi);
    }
    e.previousPosition = t;
    e.previousVelocity = u;
}

uint32_t TableSize(const GrCloud* c, float* perSecond) {
    float life = c->lifeMin + c->lifeRange;
    float n = std::floor(life * 60.0f) + 1.0f;
    uint32_t count = n < 256.0f ? static_cast<uint32_t>(n) : 256u;
    *perSecond = static_cast<float>(count - 1) / life;
    return count;
}

// OutputVertices writes the destination buffer through this layout, so field order and size must
// agree with the vertex format it asserts.
struct Vtx {
    float x, y, z;
    uint32_t color;
    float u, v;
};

Vtx MakeVertex(const Vector3& p, uint32_t color, float u, float v) {
    return {p.x, p.y, p.z, color, u, v};
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------

GrCloud::~GrCloud() {
    for (GrCloudEmitter& e : emitters) ReleaseModel(e);
    delete flipbook;
    // Balances the AddRef in GrCloudCreate; the source stays alive for as long as this cloud does.
    if (source) source->Release();
}

HGrCloud GrCloudCreate(uint32_t bone, const float forcePerMass[3], float size,
                       const float acceleration[3], float drag, const float life[2], float factor,
                       HGrCloud source, uint32_t flags) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    float lifeMin, lifeRange;
    // A lifetime above zero matters later: TableSize divides by the longest one.
    if (!Range(life, &lifeMin, &lifeRange) || !(lifeMin > 0)) return nullptr;
    for (uint32_t k = 0; k < 3; ++k)
        if (!Finite(forcePerMass[k]) || !Finite(acceleration[k])) return nullptr;
    if (!Finite(size) || !Finite(drag) || !Finite(factor)) return nullptr;
    GrCloud* src = nullptr;
    // The source counts only with a nonzero factor and must then resolve. This is settled before
    // the cloud is allocated, so a refusal leaves nothing to free.
    if (factor != 0) {
        if (source == nullptr) return nullptr;
        src = static_cast<GrCloud*>(HandleGet(source, HANDLE_KEY_GRGEOMETRY));
        if (src == nullptr) return nullptr;
    }
    auto* c = new GrCloud(bone);
    c->forcePerMass = {forcePerMass[0], forcePerMass[1], forcePerMass[2]};
    c->acceleration = {acceleration[0], acceleration[1], acceleration[2]};
    c->size = size;
    c->drag = drag;
    c->lifeMin = lifeMin;
    c->lifeRange = lifeRange;
    // The rotated corners exist only in the quad path of OutputVertices, and the vertex and index
    // counts depend on the quad flag, so rotation has to switch quads on.
    c->flags = (flags & GR_CLOUD_ROTATED) ? flags | GR_CLOUD_QUADS : flags;
    if (src) {
        src->AddRef();
        c->source = src;
    }
    // The colour table must hold an entry: OutputVertices uses Count() - 1 as its last index and
    // GrCloudSetSizeKeys reads colors[0]. The default is all bits set.
    c->colors.Append(0xFFFFFFFFu);
    return HandleCreate(c, "HGrCloud", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

GrCloud* GrCloudResolve(HGrCloud cloud) { return Resolve(cloud); }

int32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t kind, float interval, const float offset[2],
                          const float velocity[3], const float speed[2], const float radial[2],
                          const float random[2], const float mass[2]) {
    GrCloud* c = Resolve(cloud);
    if (kind > GR_CLOUD_BALL) return -1;
    if (!Finite(interval) || !(interval > 0)) return -1;
    float life = c->lifeMin + c->lifeRange;
    if (!(life / interval <= kMaxReleasesPerLife)) return -1;
    GrCloudEmitter e{};
    e.kind = kind;
    e.interval = interval;
    // Starts a full interval ahead, so the first update with time in it releases a particle at
    // once, at s = 0.
    e.timer = interval;
    if (!Range(offset, &e.offsetMin, &e.offsetRange) || !Range(speed, &e.speedMin, &e.speedRange) ||
        !Range(radial, &e.radialMin, &e.radialRange) ||
        !Range(random, &e.randomMin, &e.randomRange) || !Range(mass, &e.massMin, &e.massRange))
        return -1;
    if (!(e.massMin > 0)) return -1;
    for (uint32_t k = 0; k < 3; ++k)
        if (!Finite(velocity[k])) return -1;
    e.velocity = {velocity[0], velocity[1], velocity[2]};
    GrMatrixIdentity(&e.transform);
    c->emitters.Append(e);
    uint32_t needed = c->particles.Count();
    for (const GrCloudEmitter& x : c->emitters) {
        // Most particles of this emitter that can be alive together: a life of 2 at an interval of
        // 0.5 gives 5. The 128 limits the memory reserved per emitter, not the number of particles
        // it may release.
        float n = std::trunc(life / x.interval) + 1;
        needed += n < 128.0f ? static_cast<uint32_t>(n) : 128u;
    }
    c->particles.Reserve(needed);
    return static_cast<int32_t>(c->emitters.Count() - 1);
}

void GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HHandle model, uint32_t count,
                            const uint32_t* list) {
    ASSERTMSG(count != 0 && list != nullptr, "cloud emitter model without a list");
    GrCloud* c = Resolve(cloud);
    if (emitter >= c->emitters.Count() || count == 0 || list == nullptr) return;
    GrCloudEmitter& e = c->emitters[emitter];
    GrModel* m = model ? GrModelResolve(model) : nullptr;
    // The new reference is taken before the old one is dropped; setting the same model again could
    // otherwise release its last reference in between.
    if (m) m->AddRef();
    ReleaseModel(e);
    e.model = m;
    e.list = static_cast<uint32_t*>(MemAlloc(count * 4, 0, "GrCloud", __LINE__));
    std::memcpy(e.list, list, count * 4);
    e.listCount = count;
}

void GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter) {
    GrCloud* c = Resolve(cloud);
    if (emitter >= c->emitters.Count()) return;
    GrCloudEmitter& e = c->emitters[emitter];
    // Captures the current top of the world stack, so the caller must have the emitter's placement
    // there at this moment. Until the first update the path's start moves along too; otherwise the
    // first particles would be strewn between the origin and the emitter.
    e.transform = *GrTransGetTop(GR_STACK_WORLD);
    if (!c->updated)
        e.previousPosition = {e.transform.rows[0][3], e.transform.rows[1][3],
                              e.transform.rows[2][3]};
}

bool GrCloudSetColorKeys(HGrCloud cloud, uint32_t count, const float* times,
                         const uint8_t* colors) {
    GrCloud* c = Resolve(cloud);
    if (count == 0 || times == nullptr || colors == nullptr) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (!Finite(times[k])) return false;
    c->colors.Clear();
    // One colour needs no table: a rate of 0 makes each lookup land on entry 0. With size keys
    // present the full table is built anyway, because both tables are read with the same index and
    // rate.
    if (count < 2 && c->sizes.Empty()) {
        uint32_t v;
        std::memcpy(&v, colors, 4);
        c->colors.Append(v);
        c->samplesPerSecond = 0;
        return true;
    }
    uint32_t n = TableSize(c, &c->samplesPerSecond);
    GrEffectSampleColors(&c->colors, n, c->samplesPerSecond, count, times, colors);
    return true;
}

bool GrCloudSetSizeKeys(HGrCloud cloud, uint32_t count, const float* times, const float* sizes) {
    GrCloud* c = Resolve(cloud);
    if (count == 0 || times == nullptr || sizes == nullptr) return false;
    for (uint32_t k = 0; k < count; ++k)
        if (!Finite(times[k]) || !Finite(sizes[k])) return false;
    c->sizes.Clear();
    // A single key means a constant size. The emptied table makes drawing use c->size, while the
    // colour table and its rate stay as they are.
    if (count < 2) {
        c->size = sizes[0];
        return true;
    }
    uint32_t n = TableSize(c, &c->samplesPerSecond);
    for (uint32_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / c->samplesPerSecond;
        uint32_t k;
        float w;
        GrEffectFindKey(count, times, t, &k, &w);
        // Past the last key there is no successor, so the last size is blended with itself.
        // Between sizes 2 and 4 a weight of 0.25 gives 2.5.
        float s1 = sizes[k + 1 < count ? k + 1 : k];
        c->sizes.Append(sizes[k] * (1 - w) + s1 * w);
    }
    // Colours and sizes share samplesPerSecond, so a colour table of another length would be read
    // at the wrong times. It is refilled with its first colour, which keeps a single colour
    // constant.
    if (c->colors.Count() != n) {
        uint32_t first = c->colors[0];
        c->colors.Clear();
        for (uint32_t i = 0; i < n; ++i) c->colors.Append(first);
    }
    c->size = sizes[0];
    // With a table in use, c->size no longer sets the drawn size; it keeps the largest key so that
    // the margin in GrCloudUpdate covers a particle at any age.
    for (uint32_t k = 1; k < count; ++k) c->size = sizes[k] > c->size ? sizes[k] : c->size;
    return true;
}

bool GrCloudSetFlipbook(HGrCloud cloud, uint32_t columns, uint32_t rows, uint32_t first,
                        uint32_t count, float rate) {
    GrCloud* c = Resolve(cloud);
    // No cells to show: the frame lookup would divide by zero.
    if (columns == 0 || rows == 0 || count == 0 || !Finite(rate)) return false;
    if (count > 65536) return false;
    if (c->flipbook == nullptr) c->flipbook = new GrCloudFlipbook();
    GrCloudFlipbook* f = c->flipbook;
    f->columns = columns;
    f->rows = rows;
    f->first = first;
    f->count = count;
    f->rate = rate;
    // Each frame stores texture coordinates for four corners, which only quads have.
    c->flags |= GR_CLOUD_QUADS;
    f->frames.Clear();
    float du = 1.0f / static_cast<float>(columns), dv = 1.0f / static_cast<float>(rows);
    for (uint32_t j = 0; j < count; ++j) {
        uint32_t cell = first + j;
        // Cells count along a row first. With 4 columns and 2 rows, cell 5 is column 1 of row 1,
        // so left is 0.25 and top is 0.5. The corners run clockwise from the top left, in the
        // order OutputVertices builds the unrotated quad.
        float left = static_cast<float>(cell % columns) * du;
        float top = static_cast<float>(cell / columns) * dv;
        const float uv[8] = {left, top, left + du, top, left + du, top + dv, left, top + dv};
        f->frames.Append(uv, 8);
    }
    return true;
}

bool GrCloudSetPlanes(HGrCloud cloud, uint32_t count, const float* planes, const uint32_t* modes,
                      const float* damping) {
    GrCloud* c = Resolve(cloud);
    if (count != 0 && (planes == nullptr || modes == nullptr || damping == nullptr)) return false;
    // All planes are checked before the old set is cleared, so a refused call changes nothing. A
    // count of 0 is valid and removes the planes.
    for (uint32_t k = 0; k < count; ++k) {
        if (modes[k] > GR_CLOUD_KILL || !Finite(damping[k])) return false;
        for (uint32_t i = 0; i < 4; ++i)
            if (!Finite(planes[4 * k + i])) return false;
    }
    c->planes.Clear();
    for (uint32_t k = 0; k < count; ++k) {
        const float* p = planes + 4 * k;
        c->planes.Append({{p[0], p[1], p[2]}, p[3], modes[k], damping[k]});
    }
    return true;
}

// ---- Update ----------------------------------------------------------------------------

uint32_t GrCloudUpdate(HGrCloud cloud, const void*, float seconds, uint32_t count,
                       const uint32_t* enabled) {
    GrCloud* c = Resolve(cloud);
    c->updated = 1;
    // A running sum over updates, not a count of living particles: one that is alive at the start
    // of three updates adds 3. Updates with zero seconds count too.
    s_cloud.particleTotal += c->particles.Count();
    if (seconds == 0) return c->particles.Count() != 0;
    Vector3 lo = {INFINITY, INFINITY, INFINITY};
    Vector3 hi = {-INFINITY, -INFINITY, -INFINITY};
    // The old particles must move before the emitters run, because Emit already advances each new
    // particle by its own share of the frame.
    StepParticles(c, 0, seconds, &lo, &hi);
    uint32_t n = count < c->emitters.Count() ? count : c->emitters.Count();
    for (uint32_t i = n; i-- > 0;)
        if (enabled[i]) Emit(c, c->emitters[i], seconds, &lo, &hi);
    // If no particle has grown the box, its faces are still infinite and fail this test, so an
    // empty cloud ends up without bounds.
    bool ok = std::fabs(lo.x) < kBoundsLimit && std::fabs(lo.y) < kBoundsLimit &&
              std::fabs(lo.z) < kBoundsLimit && std::fabs(hi.x) < kBoundsLimit &&
              std::fabs(hi.y) < kBoundsLimit && std::fabs(hi.z) < kBoundsLimit;
    if (ok) {
        // The farthest vertex is the triangle's tip, 1.5 sizes from the centre, so this margin
        // holds the whole sprite in any orientation.
        float g = 1.5f * c->size;
        Vector3 mn = {lo.x - g, lo.y - g, lo.z - g}, mx = {hi.x + g, hi.y + g, hi.z + g};
        c->SetBounds(&mn, &mx);
    } else {
        c->ClearBounds();
    }
    return c->particles.Count() != 0;
}

// Ends emission but lets the living particles run out under further updates. The result is the
// longest time left: lifetimes 2 and 3 at ages 1.5 and 0.5 give 2.5. A killing plane may end the
// cloud sooner; without particles it is 0.
float GrCloudStop(HGrCloud cloud) {
    GrCloud* c = Resolve(cloud);
    for (GrCloudEmitter& e : c->emitters) ReleaseModel(e);
    c->emitters.Clear();
    float longest = 0;
    for (const GrCloudParticle& q : c->particles) {
        float left = q.lifetime - q.age;
        longest = left > longest ? left : longest;
    }
    return longest;
}

uint32_t GrCloudGetParticleTotal() { return s_cloud.particleTotal; }

void GrCloudInit() { s_cloud.particleTotal = 0; }
void GrCloudShutdown() { s_cloud.particleTotal = 0; }

// ---- Geometry operations -------------------------------------------------------------------

uint32_t GrCloud::GetIndexCount() const {
    // Triangles are drawn without indices, three vertices per particle; quads share two of their
    // corners and need six indices.
    return (flags & GR_CLOUD_QUADS) ? 6 * particles.Count() : 0;
}

uint32_t GrCloud::GetVertexCount() const {
    return ((flags & GR_CLOUD_QUADS) ? 4 : 3) * particles.Count();
}

void GrCloud::OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                             uint32_t indexCount, uint16_t* indexDestination,
                             const GrTransform* palette, const GrCamera* camera,
                             uint32_t* outPreTransformed, uint32_t drawFlags) {
    ASSERT(format == 265);
    ASSERT(vertexCount == GetVertexCount() && indexCount == GetIndexCount());
    *outPreTransformed = 1;
    const GrTransform& m = palette[0];
    // Length of the first row, taken as the model's scale; this presumes the scale is uniform. The
    // centres go through the matrix but the sprite corners do not, so their size is multiplied by
    // it instead.
    float k =
        m.rows[0][0] * m.rows[0][0] + m.rows[0][1] * m.rows[0][1] + m.rows[0][2] * m.rows[0][2];
    MathFastSqrt(&k);
    const GrTransform& v = camera->view;
    Vector3 right = {v.rows[0][0], v.rows[0][1], v.rows[0][2]};
    Vector3 up = {v.rows[1][0], v.rows[1][1], v.rows[1][2]};
    if (v.flags & GR_TRANS_SCALED) {
        ASSERTMSG(!(v.flags & GR_TRANS_NONUNIFORM), "view with non-uniform scale");
        // The squared scale, deliberately without a root: a view scaled by 2 has rows of length 2,
        // and dividing by 4 leaves 0.5, which the view later doubles back to 1.
        float s =
            v.rows[0][0] * v.rows[0][0] + v.rows[1][0] * v.rows[1][0] + v.rows[2][0] * v.rows[2][0];
        right = right * (1 / s);
        up = up * (1 / s);
    }
    uint32_t n = particles.Count();
    if ((drawFlags & 0xE0000) && n >= 2) {
        Vector3 r2 = {v.rows[2][0], v.rows[2][1], v.rows[2][2]};
        // Brings the view's third row into model space, so each comparison costs one dot product
        // with the untransformed position. The translation is left out because it shifts all
        // depths equally. The sort rearranges the simulation's own array, so particle indices do
        // not last from frame to frame.
        Vector3 dir = {m.rows[0][0] * r2.x + m.rows[1][0] * r2.y + m.rows[2][0] * r2.z,
                       m.rows[0][1] * r2.x + m.rows[1][1] * r2.y + m.rows[2][1] * r2.z,
                       m.rows[0][2] * r2.x + m.rows[1][2] * r2.y + m.rows[2][2] * r2.z};
        GrEffectSort(particles.Data(), static_cast<int32_t>(n),
                     [&dir](const GrCloudParticle& a, const GrCloudParticle& b) {
                         return Vector3Dot(dir, a.position) > Vector3Dot(dir, b.position);
                     });
    }
    auto* out = static_cast<Vtx*>(vertexDestination);
    for (uint32_t q = 0; q < n; ++q) {
        const GrCloudParticle& p = particles[q];
        // Nearest sample for the particle's age: at 60 samples per second an age of 0.5 reads
        // entry 30. The limit is applied while the value is still a float, so an index too large
        // for the integer type is never converted.
        float at = std::floor(samplesPerSecond * p.age + 0.5f);
        uint32_t last = colors.Count() - 1;
        uint32_t i = at < static_cast<float>(last) ? static_cast<uint32_t>(at > 0 ? at : 0) : last;
        uint32_t color = colors[i];
        // Halves the four channels at once; the mask removes the bit each byte receives from its
        // neighbour. 0xFFFFFFFF becomes 0x7F7F7F7F.
        if (drawFlags & 0x2000) color = (color >> 1) & 0x7F7F7F7Fu;
        float sz = size;
        if (!sizes.Empty()) sz = sizes[i < sizes.Count() ? i : sizes.Count() - 1];
        Vector3 centre = Apply(m, p.position);
        float ks = k * sz;
        if (flags & GR_CLOUD_QUADS) {
            Vector3 corner[4];
            if (flags & GR_CLOUD_ROTATED) {
                for (uint32_t j = 0; j < 4; ++j) {
                    // Corners a quarter turn apart, starting at the particle's variation: a value
                    // of 1 gives 22.5, 112.5, 202.5 and 292.5 degrees. The mask wraps the index
                    // round the table.
                    const float* t = s_cloud.rotation[(p.variation + 4 * j) & 15];
                    corner[j] = {t[0], t[1], 0};
                }
            } else {
                Vector3 hr = right * 0.5f, hu = up * 0.5f;
                corner[0] = Minus(hu, hr);
                corner[1] = Plus(hr, hu);
                corner[2] = Minus(hr, hu);
                corner[3] = Minus(hr * -1.0f, hu);
            }
            static const float kUv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            const float* uv = kUv;
            if (flipbook) {
                // The table's frame j already shows cell first + j.
                double frame = std::floor(static_cast<double>(flipbook->rate) * p.age + 0.5);
                double j = std::fmod(frame, static_cast<double>(flipbook->count));
                if (!std::isfinite(j)) j = 0;
                // With a negative rate the remainder is negative. For a rate of -10, an age of 0.3
                // and 4 frames it is -3, and adding 4 selects frame 1, so the book plays
                // backwards.
                if (j < 0) j += flipbook->count;
                uv = flipbook->frames.Data() + 8 * static_cast<uint32_t>(j);
            }
            for (uint32_t j = 0; j < 4; ++j)
                out[4 * q + j] =
                    MakeVertex(Plus(centre, corner[j] * ks), color, uv[2 * j], uv[2 * j + 1]);
            // Indices have 16 bits, so the base stays correct up to 16384 quads. The two triangles
            // share the diagonal between corners 1 and 3.
            uint16_t b = static_cast<uint16_t>(4 * q);
            uint16_t* ix = indexDestination + 6 * q;
            ix[0] = b;
            ix[1] = static_cast<uint16_t>(b + 1);
            ix[2] = static_cast<uint16_t>(b + 3);
            ix[3] = static_cast<uint16_t>(b + 3);
            ix[4] = static_cast<uint16_t>(b + 1);
            ix[5] = static_cast<uint16_t>(b + 2);
        } else {
            // One triangle encloses the sprite: texture coordinates 0 to 1 cover the same one-unit
            // square around the centre that an unrotated quad would fill, and the rest of the
            // triangle lies outside that range. This takes three vertices instead of four.
            out[3 * q] = MakeVertex(Plus(centre, up * (1.5f * ks)), color, 0.5f, -1);
            out[3 * q + 1] = MakeVertex(Plus(centre, Minus(right, up * 0.5f) * ks), color, 1.5f, 1);
            out[3 * q + 2] =
                MakeVertex(Minus(centre, Plus(right, up * 0.5f) * ks), color, -0.5f, 1);
        }
    }
}
