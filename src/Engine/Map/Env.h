#pragma once
// The map's environment: one default environment and any number of placed
// zones (circles or polygons), each a block of settings (clouds, screen
// post-processing, fog, light, sky, water, wind). Every frame the zones
// around the camera's focus point are blended by weight into the current
// block, which goes to the post-processing, the device fog, the lights and
// the model wind. Tagged zones can be re-targeted at run time (EnvFade).
//
//   EnvState* env = EnvImport(&rect, size, data, names, terrain);  // or EnvCreateDefault
//   ...every frame: EnvUpdate(env, dt, &focus, &viewDirection);
//   EnvFade(env, sourceTag, targetTag, seconds);
//   EnvDestroy(env);
//
// Resource names (texture file names) are interned process-wide with a
// reference per holder (EnvNameAddRef, EnvNameRelease).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Partition.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

// Override-mask bits of the setting groups.
enum : uint32_t {
    ENV_OVERRIDE_CLOUDS = 1u << 0,
    ENV_OVERRIDE_POSTPROC = 1u << 1,
    ENV_OVERRIDE_FOG = 1u << 2,
    ENV_OVERRIDE_LIGHT = 1u << 3,
    ENV_OVERRIDE_EXTRA = 1u << 5,
    ENV_OVERRIDE_SKY = 1u << 6,
    ENV_OVERRIDE_WATER = 1u << 7,
    ENV_OVERRIDE_WIND = 1u << 8,
};

constexpr uint32_t ENV_CHUNK_MAGIC = 0x92991030u;
constexpr uint32_t ENV_CHUNK_VERSION = 16;
constexpr uint32_t ENV_TAG_HIDDEN = 1;

// Colours are three bytes {blue, green, red}; names are interned (null = none).
struct EnvSettings {
    // Region.
    float centreX, centreY;
    float inner;  // circle: squared inner radius; polygon: squared falloff width
    float outer;  // squared outer radius (polygon: of the bounding circle)
    uint32_t overrideMask;
    // Clouds.
    float cloudA, cloudB, cloudHeight, cloudTiling, cloudDrift;
    const char16_t* cloudTexture;
    // Post-processing: bloom base, tint saturation, tint weight.
    float postProc[3];
    uint8_t tintColour[3];
    // Fog.
    uint8_t fogColour[3];
    float fogStart, fogEnd, fogLow, fogHigh;
    // Light.
    uint8_t ambientColour[3];
    float ambientIntensity;
    uint8_t sunColour[3];
    float sunIntensity;
    float sunElevation;
    // Extra texture.
    const char16_t* extraTexture;
    // Sky.
    float skyA, skyB, skyC;
    const char16_t* skyTexture[3];
    float scrollU, scrollV;
    float sunSize;
    const char16_t* sunTexture;
    // Water.
    uint32_t waterKind, waterFlags;
    float waterLevel;
    float waterValues[9];
    uint8_t waterColour1[4], waterColour2[4];
    const char16_t* waterTexture[2];
    // Wind.
    float windAzimuth, windElevation, gustStrength, windSpeed;
};

// The built-in defaults (override mask all ones, no names).
const EnvSettings& EnvDefaultSettings();

struct EnvTag;

struct EnvZone {
    EnvSettings settings;
    int32_t index;  // position in the zone array; -1 for the default environment
    PartitionRecord part;
    EnvTag* tag;
    Array<Vector2> polygon{ArrayStep{32}};
};

struct EnvTag {
    uint32_t tag;
    int32_t zone;  // -1: the default environment
    uint32_t flags;
};

// The light group of a settings block.
struct EnvLightGroup {
    uint8_t ambientColour[3];
    float ambientIntensity;
    uint8_t sunColour[3];
    float sunIntensity;
    float sunElevation;
};

struct EnvLight {
    HHandle fill;
    HHandle zone1;
    HHandle sun;
    Vector3 sunDirection;
    HHandle sun2;
    HHandle zone2;
};

struct EnvState {
    EnvLight light{};
    EnvSettings current{};
    uint32_t waterVisible = 0;
    Vector3 windDirection{1.0f, 0.0f, 0.0f};
    EnvZone defaultZone{};
    Array<EnvZone*> zones{ArrayStep{64}};
    CPartition partition{LIST_OFFSET(EnvZone, part)};
    Array<EnvTag*> tags;
    uint32_t visitStamp = 0;
    uint32_t rebuildSky = 0;  // cloud layer and sky to be rebuilt
    struct EnvSky* sky = nullptr;
    struct EnvClouds* clouds = nullptr;
    struct EnvFireworks* fireworks = nullptr;  // the running show, or none
    EnvSettings savedDefault{};                // the default's settings while a show runs
};

// ---- Names -------------------------------------------------------------------------

// The interned copy of the name with one more reference (null for null).
const char16_t* EnvNameAddRef(const char16_t* name);
// Drops a reference taken by EnvNameAddRef (null is ignored).
void EnvNameRelease(const char16_t* name);
// References of an interned name (0 when it is not interned).
uint32_t EnvNameGetRefs(const char16_t* name);

// ---- State -------------------------------------------------------------------------

EnvState* EnvCreateDefault(const MapRect* rect);
// Parses the Environment chunk; null (logged) when the chunk is rejected.
// names: the map's name table (NUL-terminated strings ended by an empty one).
EnvState* EnvImport(const MapRect* rect, uint32_t size, const uint8_t* data, const char16_t* names,
                    void* terrain);
void EnvDestroy(EnvState* env);
void EnvUpdate(EnvState* env, float elapsed, const Vector3* focus, const Vector3* view);
void EnvFade(EnvState* env, uint32_t sourceTag, uint32_t targetTag, float seconds);
// Starts a fireworks show unless one runs: the default environment turns to
// the night preset and the sky loads the sky texture. textures: the four
// particle textures; names are archive file names (null: none).
void EnvFireworksStart(EnvState* env, const char16_t* const textures[4], const char16_t* skyTexture,
                       const char16_t* sound, uint32_t kind);
// Stops the show and restores the default environment.
void EnvFireworksStop(EnvState* env);
// which 0: the current light group, 1: the default's.
void EnvGetLight(const EnvState* env, uint32_t which, EnvLightGroup* out);
Vector3 EnvGetSunDirection(const EnvState* env);
float EnvGetFogEnd(const EnvState* env);
// {blue, green, red}.
const uint8_t* EnvGetFogColor(const EnvState* env);
float EnvGetWaterLevel(const EnvState* env);
uint32_t EnvGetWaterKind(const EnvState* env);
uint32_t EnvGetWaterFlags(const EnvState* env);
uint32_t EnvGetWaterVisible(const EnvState* env);
float EnvGetWindFactor(const EnvState* env);

// The weight of a zone at the point (0 when it does not contain it); false
// when the zone is skipped.
bool EnvZoneWeight(const EnvZone* zone, float x, float y, float* weight);

// ---- Light -------------------------------------------------------------------------

void EnvLightInit(EnvLight* light, const MapRect* rect, const EnvLightGroup* group);
void EnvLightUpdate(EnvLight* light, const Vector3* view, const EnvLightGroup* previous,
                    const EnvLightGroup* next);
void EnvLightRelease(EnvLight* light);
// mode 0: the default light zone, 1: light zone 1, 2: light zone 2.
void EnvSelectLightZone(EnvState* env, uint32_t mode);
void EnvRotateAroundAxis(Vector3* out, const Vector3* v, const Vector3* axis, float angle);
// The fill light's direction for a view direction.
Vector3 EnvFillDirection(const Vector3* view);

// ---- Map chunk ---------------------------------------------------------------------

// Fills the default environment, the zones and the tags of a fresh state
// from the chunk; false (logged) when the chunk is rejected.
bool EnvChunkParse(EnvState* env, uint32_t size, const uint8_t* data, const char16_t* names);

void EnvChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                    Map* map);
void EnvChunkFree(uint32_t stage, Map* map);
uint32_t EnvChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                        const uint8_t* data, const char16_t* deps, MsProgress* progress, Map* map);

// Resets the process-wide state (the wind clock); every state must be gone.
void EnvShutdown();
