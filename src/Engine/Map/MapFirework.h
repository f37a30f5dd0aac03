#pragma once
// A fireworks show over the map: rockets rise from random points 14036 units
// around the viewer, leave smoke trails and burst into coloured sparks (a
// ring or a sphere), and a flash lights the scene through one directional
// light. The show's model is drawn with the sky under the levelled camera,
// so its positions are horizontal offsets from the viewer with absolute
// heights (negative z is up).
//
//   const char16_t* textures[4] = {...};
//   EnvFireworks* show = EnvFireworksCreate(textures, u"show.wav", 0);
//   ...every frame: EnvFireworksUpdate(show, dt, &view); EnvFireworksRender(show, &list);
//   EnvFireworksDestroy(show);
//
// Random values come from the current context's generator (RandomFloat) and
// the effects' generator (RandomRand15), so a seeded show repeats exactly.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

constexpr uint32_t ENV_FIREWORKS_GROUPS = 4;
constexpr uint32_t ENV_FIREWORKS_MAX_EFFECTS = 20;  // the counter must stay below it
constexpr float ENV_FIREWORKS_LAUNCH_RADIUS = 14036.0f;

struct EnvParticle {
    Vector3 position;
    Vector3 velocity;
    Vector3 acceleration;
    float age;
    float lifetime;
    float startSize;
    float endSize;
    uint32_t colour;  // B, G, R, A in memory; A is the opacity
    uint32_t light;
    float fadeIn;
    float hold;
};

struct EnvFireworks;

// One effect of a show; Update returns 0 when it is finished.
class CEnvEffect {
public:
    CEnvEffect();
    virtual ~CEnvEffect();
    virtual uint32_t Update(EnvFireworks* show, float elapsed) = 0;

protected:
    Vector3 m_launch;  // where it bursts
    Vector3 m_start;   // below it on the ground plane
};

struct EnvFireworks {
    Array<CEnvEffect*> effects;
    Array<EnvParticle> groups[ENV_FIREWORKS_GROUPS];
    HHandle sets[ENV_FIREWORKS_GROUPS] = {};
    HHandle model = nullptr;
    HHandle light = nullptr;
    uint32_t lightInUse = 0;
    float timers[3] = {};
    HHandle sound = nullptr;
    uint32_t kind = 0;
};

EnvFireworks* EnvFireworksCreate(const char16_t* const textures[4], const char16_t* sound,
                                 uint32_t kind);
void EnvFireworksDestroy(EnvFireworks* show);
void EnvFireworksUpdate(EnvFireworks* show, float elapsed, const Vector3* view);
void EnvFireworksRender(EnvFireworks* show, Array<HHandle>* list);

// The number of effects alive in the process.
uint32_t EnvFireworksGetEffectCount();
// Appends a particle; one asking for the light gets it when no particle holds it.
void EnvFireworksAddParticle(EnvFireworks* show, uint32_t group, const EnvParticle& particle,
                             uint32_t wantsLight);
// The opacity factor of a particle at t = age / lifetime (clamped to 0..1).
float EnvFireworksOpacity(float t, float fadeIn, float hold);
