#pragma once
// Agent shadows: every shown character darkens the ground under it with a
// ground overlay of the map. The closest few get a silhouette drawn from the
// sun into a small render target; the others show a round blob. Shadows are
// ranked once a frame, change look by fading out, swapping and fading in,
// fade with distance and take their darkness from the map's light.
//
//   AvShadowInit();                                // at agent-view start
//   AvShadow* s = AvShadowCreate(model, &position, isFocus);
//   AvShadowUpdate(s, model, &position, plane, elapsed, 1.0f, distance, &drawn);
//   AvShadowAssign(AvGetFocusAgent());  AvShadowCompleteSwaps();   // every frame
//   AvShadowDestroy(s);

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/model/Model.h"

constexpr uint32_t AV_SHADOW_NONE = 0xFFFFFFFFu;
constexpr uint32_t AV_SHADOW_QUALITY_DEFAULT = 3;
constexpr float AV_SHADOW_SWAP_SECONDS = 0.25f;
constexpr float AV_SHADOW_ELEVATION_MIN = 0.6981317f;  // 40 degrees
constexpr float AV_SHADOW_ELEVATION_MAX = 1.4835299f;  // 85 degrees
constexpr float AV_SHADOW_DARKNESS_MAX = 0.75f;

struct AvShadowTier {
    uint32_t count, width, height;
};

// A light record of the map: the shadow colour (0xRRGGBB), an offset, the
// light colour (0xRRGGBB), its intensity and, for the sun, the elevation in
// radians.
struct AvShadowLight {
    uint32_t shadowColour;
    float offset;
    uint32_t lightColour;
    float intensity;
    float elevation;
};

struct AvShadow {
    float radius = 0.0f, height = 0.0f;
    float maxRadius = 0.0f, maxHeight = 0.0f;
    uint32_t frames = 0;
    float alpha = 1.0f, fadeRate = 0.0f;
    HMapOverlay overlay = nullptr;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float distance2 = 0.0f;
    uint32_t reset = 0;
    uint32_t tier = AV_SHADOW_NONE, texture = AV_SHADOW_NONE;
    uint32_t pendingTier = AV_SHADOW_NONE, pendingSwap = 0;
    uint32_t priority = 0;
    uint32_t ranked = 0;  // may take a texture
    uint32_t plane = 0;
    float visibility = 0.0f;  // of the last update
};

// ---- Pure rules -------------------------------------------------------------------

// The textured tiers of a quality level (0-3): their number.
uint32_t AvShadowGetTiers(uint32_t level, AvShadowTier out[1]);
// 1 up to 1000, falling linearly to 0 at 1500, and 0 beyond.
float AvShadowDistanceFactor(float distance);
float AvShadowClampElevation(float radians);
// 1 - luminance x intensity / 255 + offset, at most 0.75.
float AvShadowDarkness(const AvShadowLight* ambient);
// The overlay colour, per channel round(c x darkness x visibility), alpha 255: the
// overlay's blend keeps 1 - colour / 255 of the ground, so a full shadow keeps
// 255 - c x darkness and darkness 0 or visibility 0 leave the ground as it is.
uint32_t AvShadowColour(uint32_t shadowColour, float darkness, float visibility);

// ---- The module ---------------------------------------------------------------------

// Reads the current map's light when one is loaded, else the given records
// (tests); creates the textures of the current tiers when the device draws
// into render targets.
void AvShadowInit(const AvShadowLight* ambient = nullptr,
                  const AvShadowLight* directional = nullptr);
void AvShadowShutdown();
void AvShadowSetQuality(uint32_t level);
uint32_t AvShadowGetQuality();
AvShadow* AvShadowCreate(HModel model, const Vector3* position, uint32_t priority);
void AvShadowDestroy(AvShadow* shadow);
void AvShadowUpdate(AvShadow* shadow, HModel model, const Vector3* position, uint32_t plane,
                    float elapsed, float timeScale, float distance, uint32_t* drawn);
// Fades from 1 to 0 over the time; 0 seconds: steady at full strength.
void AvShadowFadeOut(AvShadow* shadow, float seconds);
void AvShadowAssign(uint32_t viewerAgent);
void AvShadowCompleteSwaps();

// The shadow of a character view, kept by agent: wanted 0 (the model asks for
// none, no pieces drawn, 1500 away or more) closes it. The step's time is the
// agent-view clock's since the agent's last step. 1 when a silhouette was drawn.
uint32_t AvShadowCharStep(uint32_t agentId, uint32_t wanted, HModel model, const Vector3* position,
                          uint32_t plane, float distance, uint32_t priority);
// The shadow of an agent, null when none.
AvShadow* AvShadowOfAgent(uint32_t agentId);

// Inspection.
float AvShadowGetElevation();
float AvShadowGetDarkness();
uint32_t AvShadowGetTextureCount();
uint32_t AvShadowGetSwapCount();

// The options page's preference (the context must be null).
void AvPrefSetShadowQuality(void* context, uint32_t quality);
uint32_t AvPrefGetShadowQuality(void* context);
