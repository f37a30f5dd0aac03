#pragma once
// The sky of the map's environment: a dome with one or two layers of sky
// textures cross-faded by the weights of the environments around the
// viewer, scrolling cloud textures and a sun quad. The environment fills the
// weight list every frame, updates the sky and adds its models to the
// frame's draw list, which the map draws with a levelled camera (its eye
// moved to x = y = 0), so the dome stays centred on the viewer.
//
// On devices with pixel and vertex shaders 1.1 (capability bits 12 and 20)
// the domes take their programmable materials and a second dome of
// scrolling haze-tinted clouds (texture 3 of each layer) is drawn over the
// main one: material images on devices that read them, materials over the
// sky's own explicit programs on devices of explicit programs (capability
// bit 7, Direct3D 8). Other devices draw the fixed-function main dome alone.
//
//   EnvSky* sky = EnvSkyCreate(env, 33941.0f);
//   ...every frame: (weights filled) EnvSkyUpdate(sky, dt, env, &settings);
//                   EnvSkyRender(sky, &settings, &list);
//   EnvSkyDestroy(sky);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

struct EnvState;
struct EnvSettings;
struct Map;

constexpr float ENV_SKY_RADIUS = 33941.0f;
constexpr uint32_t ENV_SKY_RINGS = 11;
constexpr uint32_t ENV_SKY_VERTICES = 264;  // 11 rings of 24
constexpr uint32_t ENV_SKY_INDICES = 1380;  // 10 ring pairs x 23 x 2 triangles

// One entry of a layer weight list: environment index (-1 the default) and weight.
struct EnvLayerWeight {
    int32_t index;
    float weight;
};

// The layers chosen for drawing: their count and their full indices (a
// packed key of 8 bits per index would let distinct layer sets collide).
struct EnvLayerKey {
    uint32_t count;  // 0..2; 0xFFFFFFFF: rebuild on the next update
    int32_t index[2];
    bool operator==(const EnvLayerKey&) const = default;
};

constexpr EnvLayerKey ENV_LAYER_KEY_REBUILD = {0xFFFFFFFFu, {0, 0}};

// A dome vertex: position, colour (A in the top byte), texture coordinates.
struct EnvSkyVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// How the sky is drawn on a device (its capability word, setting 18).
enum : uint32_t {
    ENV_SKY_FIXED = 0,     // fixed-function main dome only
    ENV_SKY_PROGRAMS = 1,  // material images of shaders, and the second dome
    ENV_SKY_EXPLICIT = 2,  // materials over explicit programs, and the second dome
};
uint32_t EnvSkyGetForm(uint32_t deviceFlags);

// The ids of the sky's shader constants.
enum : uint32_t {
    ENV_SKY_CONST_HAZE,
    ENV_SKY_CONST_BLEND0,
    ENV_SKY_CONST_BLEND1,
    ENV_SKY_CONST_SCROLL1,
    ENV_SKY_CONST_SCROLL2,
    ENV_SKY_CONST_COUNT,
};

// The sky's explicit programs: vertex programs of the main and second dome,
// pixel programs of the main dome (one, two layers) and of the second dome.
enum : uint32_t {
    ENV_SKY_VS_MAIN,
    ENV_SKY_VS_SECOND,
    ENV_SKY_PS_MAIN1,
    ENV_SKY_PS_MAIN2,
    ENV_SKY_PS_SECOND1,
    ENV_SKY_PS_SECOND2,
    ENV_SKY_PROGRAM_COUNT,
};

struct EnvSky {
    Array<EnvLayerWeight> weights;
    EnvLayerKey key = ENV_LAYER_KEY_REBUILD;
    uint32_t layerCount = 0;
    float radius = ENV_SKY_RADIUS;
    uint32_t built = 0;
    float scroll[2] = {0.0f, 1.5707964f};
    HHandle dome = nullptr;
    HHandle second = nullptr;  // with programs: the cloud dome over the main one
    HHandle sun = nullptr;
    uint32_t form = ENV_SKY_FIXED;
    uint32_t mainProgram = 0;  // the main dome took its program material
    uint32_t hasTexture3 = 0;  // some layer has a sky texture 3
    uint32_t constants[ENV_SKY_CONST_COUNT] = {};
    HHandle programs[ENV_SKY_PROGRAM_COUNT] = {};  // with programs
    Array<const char16_t*> cacheNames;             // interned names of the cached textures
    Array<HHandle> cacheTextures;
    HHandle defaultTexture = nullptr;
    EnvState* env = nullptr;
    // The sun as last built: size, texture, elevation.
    float sunSize = -1.0f;
    const char16_t* sunTexture = nullptr;
    float sunElevation = 0.0f;
};

EnvSky* EnvSkyCreate(EnvState* env, float radius);
void EnvSkyDestroy(EnvSky* sky);
void EnvSkyUpdate(EnvSky* sky, float elapsed, EnvState* env, const EnvSettings* settings);
void EnvSkyRender(EnvSky* sky, const EnvSettings* settings, Array<HHandle>* list);
// Puts a texture into the cache (a name that is none or cached is ignored).
void EnvSkyLoadTexture(EnvSky* sky, const char16_t* name);
void EnvSkyInvalidate(EnvSky* sky);
// Adds weight to the list's entry of the index, or appends one.
void EnvSkyAddWeight(Array<EnvLayerWeight>* list, int32_t index, float weight);

// ---- Pieces ------------------------------------------------------------------------

// The dome: 264 vertices and 1380 indices for the radius.
// The second dome's scale for sky value a: (min(a, 0.95) + 1) / 2.
float EnvSkyGetSecondScale(float skyA);
// The haze constant for sky values b and c: (1 / c^2, -b, 0, 0), 1e8 for c = 0.
void EnvSkyGetHaze(float skyB, float skyC, float out[4]);
void EnvSkyBuildDome(float radius, EnvSkyVertex* vertices, uint16_t* indices);
// Sorts by weight, largest first (in place, not stable), keeps at most two
// entries with their weights divided by their sum, and returns their key.
EnvLayerKey EnvSkySortLayers(Array<EnvLayerWeight>* list);

// The environment's models for the frame: the cloud layer, the sky (and its
// sun), then the fireworks.
void EnvRender(EnvState* env, const Vector3* camera, Array<HHandle>* list);
// Camera flags of pMapSetCamera.
enum : uint32_t {
    MAP_CAMERA_LEVEL = 1,   // eye moved to x = y = 0 (target with it)
    MAP_CAMERA_ORIGIN = 2,  // eye moved to z = 0 (target with it)
    MAP_CAMERA_MIRROR = 4,  // both z values mirrored at the mirror height
};
// Pushes the view transform of a camera at eye looking at target, moved and
// mirrored as the flags say; the caller pops the view stack.
void pMapSetCamera(uint32_t flags, const Vector3* eye, const Vector3* target, const Vector3* up,
                   float mirrorHeight);

// Hands the occluders near the map's cached eye to the graphics engine.
void MapHandOccluders(Map* map);

// Appends the environment's models and, with withWater, the water surface,
// bound to the levelled camera of the map's cached eye, target and up.
void MapSkyDraw(Map* map, uint32_t withWater, Array<HHandle>* scene);
