// Fireworks: spawn timers, the flash, rocket and burst effects, particle
// physics, the camera-facing quads of the four particle groups and the
// flash light.
#include "Engine/Map/MapFirework.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Random.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/sound/SndMain.h"

namespace {

// Runs a show of timed effects whose particles are drawn as quads facing the camera.
// EnvFireworksUpdate counts down the spawn timers, lets the effects append particles, ages and
// moves those particles, and finally writes their quads into the dynamic sets behind the model
// that EnvFireworksRender lists. Because of this order, a new effect's particles already show in
// the frame that spawned it. One directional light serves the whole show: lightInUse grants it to
// one particle at a time and is cleared when that particle expires. The count of live effects is
// shared by all shows in the process, so they compete for the same limit.
constexpr float kPi = 3.14159265358979f;
constexpr uint32_t kFvf = GR_FVF_POSITION | GR_FVF_COLOR | GR_FVF_TEX0;
// Group 2, which takes the rocket smoke, is the only one with op 7; EnvFireworksCreate also gives
// its material a different last argument.
constexpr uint32_t kStageOps[ENV_FIREWORKS_GROUPS] = {4, 4, 7, 4};
constexpr float kLightFactor = 2.0f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Palettes (B, G, R, A in memory, so A << 24 | R << 16 | G << 8 | B as a word).
constexpr uint8_t kPalettes[2][6][4] = {
    {{255, 247, 16, 255},
     {233, 150, 0, 255},
     {255, 211, 0, 255},
     {0, 69, 238, 255},
     {0, 41, 200, 255},
     {0, 158, 247, 255}},
    {{90, 135, 33, 255},
     {230, 255, 7, 255},
     {63, 200, 76, 255},
     {6, 137, 41, 255},
     {131, 185, 44, 255},
     {144, 105, 163, 255}},
};
// Spawn values (a, b) of the flash, the ring burst and the sphere burst.
constexpr float kSpawn[3][2] = {{5.0f, 1.0f}, {3.0f, 0.25f}, {3.0f, 0.5f}};

struct Counter {
    uint32_t effects = 0;
};

Counter& pCounter() {
    static Counter c;
    return c;
}

// Any nonzero kind selects the second palette, and the entry wraps, so 7 reads entry 1.
uint32_t pPalette(uint32_t kind, uint32_t entry) {
    const uint8_t* c = kPalettes[kind ? 1 : 0][entry % 6];
    return uint32_t(c[3]) << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

// Gives v the requested length: (3, 0, 4) with length 10 becomes about (6, 0, 8). A zero vector
// has no direction, so pRandomDirection, the ring sparks and the axes in pDraw rule it out
// beforehand.
Vector3 pScaleToUnit(Vector3 v, float length) {
    float r = v.x * v.x + v.y * v.y + v.z * v.z;
    MathFastRsqrt(&r);
    return Vector3{v.x * r * length, v.y * r * length, v.z * r * length};
}

// Three components r / 16383.5 - 1 of the effects' generator; (0, 0, -1)
// when the vector is nearly zero.
Vector3 pRandomDirection() {
    // The components span a cube and are not normalized, so callers pass the result through
    // pScaleToUnit; directions toward the cube's corners come up somewhat more often.
    Vector3 d;
    d.x = float(RandomRand15()) * (1.0f / 16383.5f) - 1.0f;
    d.y = float(RandomRand15()) * (1.0f / 16383.5f) - 1.0f;
    d.z = float(RandomRand15()) * (1.0f / 16383.5f) - 1.0f;
    if (d.x * d.x + d.y * d.y + d.z * d.z < 0.01f) d = Vector3{0.0f, 0.0f, -1.0f};
    return d;
}

// Everything not passed in starts at zero, so the particle stands still unless the caller sets a
// velocity. fadeIn and hold are fractions of the lifetime, not seconds.
EnvParticle pParticle(const Vector3& at, uint32_t colour, float lifetime, float from, float to,
                      float fadeIn, float hold) {
    EnvParticle p{};
    p.position = at;
    p.colour = colour;
    p.lifetime = lifetime;
    p.startSize = from;
    p.endSize = to;
    p.fadeIn = fadeIn;
    p.hold = hold;
    return p;
}

// A one-shot effect: it adds a single light-seeking particle and returns 0, so it is deleted in
// the same EnvFireworksUpdate that spawned it. The particle lives on in group 0.
class CFlash final : public CEnvEffect {
public:
    uint32_t Update(EnvFireworks* show, float) override {
        EnvFireworksAddParticle(show, 0,
                                pParticle(m_launch, kWhite, 0.6f, 250.0f, 5000.0f, 0.1f, 0), 1);
        return 0;
    }
};

// A rocket with its smoke trail; bursts when it reaches the launch point.
class CRocket : public CEnvEffect {
public:
    uint32_t Update(EnvFireworks* show, float elapsed) override {
        m_time += elapsed;
        // Clamped so that a long frame cannot carry the rocket past the launch point.
        const float f = m_time < 1.0f ? m_time : 1.0f;
        const Vector3 at{m_start.x + (m_launch.x - m_start.x) * f,
                         m_start.y + (m_launch.y - m_start.y) * f,
                         m_start.z + (m_launch.z - m_start.z) * f};
        m_puff += elapsed;
        // At most one puff is added per call, and the timer restarts from zero instead of keeping
        // the remainder. At 60 updates a second a puff therefore comes every second update, 30 a
        // second rather than 40.
        if (m_puff > 1.0f / 40.0f) {
            m_puff = 0.0f;
            const uint32_t smoke = 48u << 24 | 0x00FFFFFFu;
            EnvFireworksAddParticle(show, 2,
                                    pParticle(at, smoke, 2.0f, 100.0f, 2000.0f, 0.1f, 0.4f), 0);
        }
        // The climb takes one second whatever the height; the burst happens in the update that
        // completes it, after which the rocket is deleted.
        if (m_time < 1.0f) return 1;
        Burst(show);
        return 0;
    }

protected:
    virtual void Burst(EnvFireworks* show) = 0;
    // The last particle of a burst: invisible, asking for the light.
    void LightParticle(EnvFireworks* show, uint32_t group, uint32_t colour) {
        // With both sizes 0 the quad has no area, but pDraw still computes its opacity and uses
        // that to drive the light.
        EnvFireworksAddParticle(show, group, pParticle(m_launch, colour, 2.0f, 0, 0, 0.1f, 0.3f),
                                1);
    }

private:
    float m_time = 0.0f;
    float m_puff = 0.0f;
};

// Sends 99 sparks of one colour outward at the same speed, so they form a growing shell. Without
// acceleration its radius reaches about 4000 at the end of their 2 seconds.
class CSphereBurst final : public CRocket {
    void Burst(EnvFireworks* show) override {
        const uint32_t colour = pPalette(show->kind, RandomRand15() % 6);
        for (int i = 0; i < 99; ++i) {
            EnvParticle p = pParticle(m_launch, colour, 2.0f, 100.0f, 1000.0f, 0.1f, 0.3f);
            p.velocity = pScaleToUnit(pRandomDirection(), 2000.0f);
            EnvFireworksAddParticle(show, 1, p, 0);
        }
        LightParticle(show, 1, colour);
    }
};

// Spreads 59 sparks in the plane at right angles to a random axis. One random r sets both the
// spark speed and the flash size, so faster rings get bigger flashes: r = 0.5 gives speed 1850 and
// size 5750.
class CRingBurst final : public CRocket {
    void Burst(EnvFireworks* show) override {
        const float r = float(RandomFloat());
        const float speed = 1200.0f + (2500.0f - 1200.0f) * r;
        const float flashSize = 5000.0f * (0.8f + (1.5f - 0.8f) * r);
        const Vector3 axis = pScaleToUnit(pRandomDirection(), 1.0f);
        const float fadeIn = RandomFloatRange(0.05f, 0.15f);
        const float hold = RandomFloatRange(0.0f, 0.6f);
        // This flash does not ask for the light; the LightParticle call at the end does, in the
        // colour of the sparks.
        EnvFireworksAddParticle(
            show, 0, pParticle(m_launch, kWhite, 0.6f, 250.0f, flashSize, fadeIn, hold), 0);
        const uint32_t colour = pPalette(show->kind, RandomRand15() % 6);
        for (int i = 0; i < 59; ++i) {
            Vector3 d = pScaleToUnit(pRandomDirection(), 1.0f);
            // A direction within about 18 degrees of the axis would leave little after the
            // projection, so it is drawn once more; the second draw is taken as it comes.
            if (d.x * axis.x + d.y * axis.y + d.z * axis.z >= 0.95f)
                d = pScaleToUnit(pRandomDirection(), 1.0f);
            // Removes the part of d along the axis. With axis (0, 0, 1), d = (0.6, 0, 0.8) becomes
            // (0.6, 0, 0), which is then scaled to the full speed.
            const float along = d.x * axis.x + d.y * axis.y + d.z * axis.z;
            d = Vector3{d.x - along * axis.x, d.y - along * axis.y, d.z - along * axis.z};
            EnvParticle p = pParticle(m_launch, colour, 2.0f, 100.0f, 500.0f, 0.1f, 0.3f);
            // A direction along the axis leaves nothing to spread: the spark stays.
            if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) p.velocity = pScaleToUnit(d, speed);
            EnvFireworksAddParticle(show, 0, p, 0);
        }
        LightParticle(show, 0, colour);
    }
};

// The kinds follow the rows of kSpawn and the show's timers, so all three must keep the same
// order.
CEnvEffect* pNewEffect(uint32_t kind) {
    switch (kind) {
        case 0:
            return new CFlash;
        case 1:
            return new CRingBurst;
        default:
            return new CSphereBurst;
    }
}

void pClose(HHandle* h) {
    if (*h) HandleClose(*h);
    *h = nullptr;
}

// Steps each group from its end: RemoveUnordered fills the gap with the last particle, which has
// already been stepped, so none is skipped or moved twice.
void pPhysics(EnvFireworks* s, float elapsed) {
    for (Array<EnvParticle>& g : s->groups)
        for (uint32_t i = g.Count(); i-- > 0;) {
            EnvParticle& p = g[i];
            p.age += elapsed;
            if (p.age <= p.lifetime) {
                const Vector3 v = p.velocity, a = p.acceleration;
                // Uses the old velocity plus half the change, which is exact for constant
                // acceleration: v = 10, a = 4 and 0.5 s move it 5.5. The velocity must therefore
                // be updated afterwards.
                p.position.x += (v.x + a.x * elapsed * 0.5f) * elapsed;
                p.position.y += (v.y + a.y * elapsed * 0.5f) * elapsed;
                p.position.z += (v.z + a.z * elapsed * 0.5f) * elapsed;
                p.velocity.x += a.x * elapsed;
                p.velocity.y += a.y * elapsed;
                p.velocity.z += a.z * elapsed;
                continue;
            }
            // The light's holder is expiring, so the light goes black and becomes free for the
            // next particle that asks. This has to precede the removal, which overwrites p.
            if (p.light) {
                s->lightInUse = 0;
                if (s->light) {
                    const uint8_t black[3] = {0, 0, 0};
                    GrLightSetColor(s->light, black, 0.0f);
                }
            }
            g.RemoveUnordered(i);  // the last particle takes its place
        }
}

// The quads of every group, facing the view.
void pDraw(EnvFireworks* s, const Vector3* view) {
    // Right is horizontal and perpendicular to the view; up is the cross product of view and
    // right. Both get length 0.5, so corners at plus and minus size span exactly size. A vertical
    // view has no horizontal part and falls back to the x axis.
    Vector3 right{view->y, -view->x, 0.0f};
    const float l2 = right.x * right.x + right.y * right.y;
    right = l2 > 0.0f ? pScaleToUnit(right, 0.5f) : Vector3{0.5f, 0.0f, 0.0f};
    Vector3 up{view->y * right.z - view->z * right.y, view->z * right.x - view->x * right.z,
               view->x * right.y - view->y * right.x};
    const float u2 = up.x * up.x + up.y * up.y + up.z * up.z;
    up = u2 > 0.0f ? pScaleToUnit(up, 0.5f) : Vector3{0.0f, 0.0f, 0.5f};
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    for (uint32_t g = 0; g < ENV_FIREWORKS_GROUPS; ++g) {
        const Array<EnvParticle>& list = s->groups[g];
        HHandle set = s->sets[g];
        if (!set) continue;
        // 16383 quads use 65532 vertices, which 16-bit indices can still address. Particles beyond
        // that are not drawn but still age.
        const uint32_t n = list.Count() < 16383 ? list.Count() : 16383;
        V* v = static_cast<V*>(GrDynasetLockVertices(set, 4 * n));
        Vector3 lo{0, 0, 0}, hi{0, 0, 0};
        for (uint32_t i = 0; i < n; ++i) {
            const EnvParticle& p = list[i];
            // A lifetime of 0 counts as finished, which avoids a division by zero.
            float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float size = p.startSize + (p.endSize - p.startSize) * t;
            const float f = EnvFireworksOpacity(t, p.fadeIn, p.hold);
            // Scales the colour's own alpha by the fade: smoke with alpha 48 at f = 0.5 gives 48 *
            // 128 / 255 = 24.
            const uint32_t alpha = (p.colour >> 24) * uint32_t(std::lround(f * 255.0f)) / 255u;
            const uint32_t colour = alpha << 24 | (p.colour & 0x00FFFFFFu);
            const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int c = 0; c < 4; ++c) {
                const float a = corner[c][0] * size, b = corner[c][1] * size;
                v[4 * i + c] = V{p.position.x + a * right.x + b * up.x,
                                 p.position.y + a * right.y + b * up.y,
                                 p.position.z + a * right.z + b * up.z,
                                 colour,
                                 tex[c][0],
                                 tex[c][1]};
            }
            // The bounds start at the first particle, so the origin is not drawn into them.
            if (i == 0) lo = hi = p.position;
            lo = Vector3{std::fmin(lo.x, p.position.x), std::fmin(lo.y, p.position.y),
                         std::fmin(lo.z, p.position.z)};
            hi = Vector3{std::fmax(hi.x, p.position.x), std::fmax(hi.y, p.position.y),
                         std::fmax(hi.z, p.position.z)};
            // Positions are offsets from the viewer, so the negated position points from the burst
            // to the viewer. The intensity follows the particle's fade and peaks at kLightFactor.
            if (p.light && s->light) {
                const Vector3 d =
                    pScaleToUnit(Vector3{-p.position.x, -p.position.y, -p.position.z}, 1.0f);
                const float dir[3] = {d.x, d.y, d.z};
                GrLightSetDirection(s->light, dir, 0);
                const uint8_t bgr[3] = {uint8_t(p.colour), uint8_t(p.colour >> 8),
                                        uint8_t(p.colour >> 16)};
                GrLightSetColor(s->light, bgr, f * kLightFactor);
            }
        }
        GrDynasetUnlockVertices(set, &lo, &hi);
        uint16_t* ix = GrDynasetLockIndices(set, 6 * n);
        for (uint32_t i = 0; i < n; ++i) {
            const uint16_t b = uint16_t(4 * i);
            // Two triangles, 0-1-3 and 3-1-2, share the diagonal between corners 1 and 3.
            const uint16_t q[6] = {b,
                                   uint16_t(b + 1),
                                   uint16_t(b + 3),
                                   uint16_t(b + 3),
                                   uint16_t(b + 1),
                                   uint16_t(b + 2)};
            for (int k = 0; k < 6; ++k) ix[6 * i + k] = q[k];
        }
        GrDynasetUnlockIndices(set);
    }
}

}  // namespace

// The horizontal distance is always the launch radius; only the height depends on e, from about
// 2738 to 13349 above the ground plane. The start lies straight below, so rockets climb
// vertically. The angle a keeps launches on the side where y is not positive.
CEnvEffect::CEnvEffect() {
    ++pCounter().effects;
    const float a = RandomFloatRange(-kPi, 0.0f);
    const float e = RandomFloatRange(kPi / 16.0f, 2.0f * kPi / 5.0f);
    const float r = ENV_FIREWORKS_LAUNCH_RADIUS;
    m_launch = Vector3{std::cos(a) * r, std::sin(a) * r, -r * std::sin(e)};
    m_start = Vector3{m_launch.x, m_launch.y, 0.0f};
}

// Also runs for an effect that EnvFireworksUpdate rejects, which takes it out of the count again.
CEnvEffect::~CEnvEffect() { --pCounter().effects; }

uint32_t EnvFireworksGetEffectCount() { return pCounter().effects; }

// Rises during fadeIn, stays at 1 during hold, then falls to 0 at t = 1. With fadeIn 0.1 and hold
// 0.3, t = 0.05 gives 0.5, t = 0.2 gives 1 and t = 0.7 gives 0.5.
float EnvFireworksOpacity(float t, float fadeIn, float hold) {
    if (fadeIn > 0.0f && t < fadeIn) return t / fadeIn;
    const float end = fadeIn + hold;
    // When fadeIn and hold fill the whole life there is no fade-out span to divide by, so the
    // result drops straight to 0.
    if (t >= end) return end < 1.0f ? 1.0f - (t - end) / (1.0f - end) : 0.0f;
    return 1.0f;
}

void EnvFireworksAddParticle(EnvFireworks* s, uint32_t group, const EnvParticle& particle,
                             uint32_t wantsLight) {
    ASSERT(group < ENV_FIREWORKS_GROUPS);
    EnvParticle p = particle;
    // The light flag in the caller's particle is ignored; only the grant below may set it, so two
    // particles never hold the light. A refused particle is still added.
    p.light = 0;
    if (wantsLight && !s->lightInUse) {
        p.light = 1;
        s->lightInUse = 1;
    }
    s->groups[group].Append(p);
}

EnvFireworks* EnvFireworksCreate(const char16_t* const textures[4], const char16_t* sound,
                                 uint32_t kind) {
    EnvFireworks* s = new EnvFireworks;
    s->kind = kind;
    HHandle materials[ENV_FIREWORKS_GROUPS] = {};
    bool complete = true;
    for (uint32_t g = 0; g < ENV_FIREWORKS_GROUPS; ++g) {
        s->sets[g] = GrDynasetCreate(kFvf, 0);
        HHandle t = textures && textures[g] ? GrTextureCreateFromFile(textures[g], 0) : nullptr;
        const uint32_t op = kStageOps[g], word = 482;
        if (t) {
            materials[g] =
                GrMatCreate(1, &t, &op, &word, nullptr, nullptr, 448, op == 7 ? 9u : 10u);
            HandleClose(t);
        }
        complete = complete && s->sets[g] && materials[g];
    }
    // One missing texture, set or material means no model at all, but the show is still returned
    // and keeps simulating.
    if (complete)
        s->model = GrModelCreate(ENV_FIREWORKS_GROUPS, s->sets, materials, nullptr, nullptr);
    // The sets stay open, unlike the materials, because pDraw refills them on every update.
    for (HHandle& m : materials) pClose(&m);
    if (s->model) {
        // The push and pop keep the caller's world matrix intact while the model is given an
        // identity transform.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(s->model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    const uint8_t black[3] = {0, 0, 0};
    s->light = GrLightCreate(GR_LIGHT_DIRECTIONAL, black, 0.0f);
    if (s->light) {
        const float down[3] = {0.0f, 0.0f, 1.0f};
        GrLightSetDirection(s->light, down, 0);
    }
    if (sound && sound[0]) s->sound = SndPlay(sound, 1);
    return s;
}

void EnvFireworksDestroy(EnvFireworks* s) {
    if (!s) return;
    // Deleting the effects also lowers the process-wide count, without which other shows would
    // lose spawn slots.
    for (CEnvEffect* e : s->effects) delete e;
    pClose(&s->model);
    for (HHandle& h : s->sets) pClose(&h);
    pClose(&s->light);
    if (s->sound) {
        SndStop(s->sound, 0);
        pClose(&s->sound);
    }
    delete s;
}

void EnvFireworksUpdate(EnvFireworks* s, float elapsed, const Vector3* view) {
    ASSERT(s && view);
    // Spawning: each timer runs down and, at 0 or below, starts its kind again.
    for (uint32_t k = 0; k < 3; ++k) {
        // Timers start at 0, so the first update with a positive elapsed time spawns all three
        // kinds. A timer fires at most once per update, however long the frame.
        s->timers[k] -= elapsed;
        if (s->timers[k] > 0.0f) continue;
        const float r1 = float(RandomFloat()), r2 = float(RandomFloat());
        // r1 picks a value between the pair and r2 scales it: for the flash, r1 = 0.5 and r2 = 0.5
        // give 0.5 * 3 = 1.5 seconds.
        s->timers[k] = r2 * (kSpawn[k][0] + (kSpawn[k][1] - kSpawn[k][0]) * r1);
        CEnvEffect* e = pNewEffect(k);
        // The counter includes the new effect: at most 19 run at once.
        if (EnvFireworksGetEffectCount() >= ENV_FIREWORKS_MAX_EFFECTS)
            delete e;
        else
            s->effects.Append(e);
    }
    // Runs backwards so that RemoveOrdered shifts only effects that were already updated. Effects
    // spawned above get their first update here.
    for (uint32_t i = s->effects.Count(); i-- > 0;) {
        if (s->effects[i]->Update(s, elapsed)) continue;
        delete s->effects[i];
        s->effects.RemoveOrdered(i);
    }
    pPhysics(s, elapsed);
    pDraw(s, view);
}

void EnvFireworksRender(EnvFireworks* s, Array<HHandle>* list) {
    if (s->model) list->Append(s->model);
}
