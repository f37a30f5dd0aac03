#pragma once
// The map's water: one large horizontal disc at the water surface, lifted and
// lowered by four summed waves, textured by one of five techniques (0 plain,
// 1 animated frames, 2 bump-mapped reflection, 3 and 4 programmable, 4 with
// the sun's spot), and a reflection of the scene
// rendered into a texture sized from the screen.
//
//   WaterState* w = WaterImport(size, data, names);     // or WaterCreateDefault()
//   ...every frame: WaterUpdate(w, &focus, dt, &sun, colour, &params, &reflect);
//   if (reflect) WaterRenderReflection(w, n, models);
//   WaterAddToDrawList(w, &list);
//   WaterDestroy(w);
//
// Heights are z values that grow downward; the environment's level grows up.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

constexpr uint32_t WATER_CHUNK_VERSION = 1;
constexpr uint32_t WATER_FRAME_COUNT = 32;
constexpr uint32_t WATER_TECHNIQUES = 5;
constexpr uint32_t WATER_TECHNIQUE_NONE = 5;
constexpr float WATER_DEFAULT_RADIUS = 28072.0f;
// Disc: the centre and 16 rings of 24 vertices; 23 fan and 15 x 23 x 2 ring triangles.
constexpr uint32_t WATER_DISC_VERTICES = 385;
constexpr uint32_t WATER_DISC_INDICES = 2142;

// The block the environment hands over each frame.
struct WaterParams {
    float level;   // up positive
    float radius;  // of the disc
    float w[9];    // settings w0..w8
    float windX, windY;
    uint8_t colour1[4];  // B, G, R, A
    uint8_t colour2[4];
};

struct WaterState {
    uint32_t constIds[4];  // waterAbsorption, waterFresnel, waterPattern, waterSpecularColor
    uint32_t allowed[WATER_TECHNIQUES];
    uint8_t colourTexColour[4];
    float radius;
    HHandle frameMaterials[WATER_FRAME_COUNT];
    HHandle material;
    HHandle model;
    Array<char16_t> frameNames;  // 32 NUL-terminated names, or empty
    Array<char16_t> baseName;    // NUL-terminated, or empty
    Array<char16_t> bumpName;
    uint32_t reflectionDetail;
    uint32_t reflectionLevel;  // the map's preference 0..3; 0 makes no reflection
    float surfaceZ;
    uint32_t technique;
    HHandle colourTexture, rampTexture, frameTextures[WATER_FRAME_COUNT], baseTexture, bumpTexture;
    HHandle reflectionTarget;
    uint32_t targetWidth, targetHeight;
    HHandle spotTexture;
    uint32_t drawn;
    uint32_t frameIndex;
    float frameMaterialPosition;
};

WaterState* WaterCreateDefault();
// The water from the Water chunk; a payload that is short or of another
// version is ignored (reflection detail 0), none at all gives detail 1.
// names: the chunk's dependency list (null when empty).
WaterState* WaterImport(uint32_t size, const uint8_t* data, const char16_t* names);
void WaterDestroy(WaterState* water);
float WaterGetSurfaceZ(const WaterState* water);
// Closes what depends on the textures so that the next update rebuilds it;
// an empty or null name means none.
void WaterSetBaseTexture(WaterState* water, const char16_t* name);
void WaterSetBumpTexture(WaterState* water, const char16_t* name);
// The map's reflection preference (0..3); 0 keeps the water to technique 0.
void WaterSetReflectionLevel(WaterState* water, uint32_t level);
// sunColour {B, G, R}; *reflect = 1 when the reflection target should be drawn.
void WaterUpdate(WaterState* water, const Vector3* focus, float elapsed,
                 const Vector3* sunDirection, const uint8_t sunColour[3], const WaterParams* params,
                 uint32_t* reflect);
void WaterAddToDrawList(WaterState* water, Array<HHandle>* list);
void WaterRenderReflection(WaterState* water, uint32_t count, const HHandle* models);

// ---- Pieces the update is built from ----------------------------------------------

// The wave sum S (in -1.5..1.5) of the current phases; surface z = 2 w0 S - level.
float WaterGetWaveSum();
// Advances the module's four wave phases by the elapsed time.
void WaterAdvanceWaves(float elapsed);
// Reflection target size for a screen; {0, 0} below 2 x 2.
void WaterCalcReflectionSize(uint32_t detail, uint32_t screenWidth, uint32_t screenHeight,
                             uint32_t videoMemory, uint32_t out[2]);
// The disc: 385 vertices of {position, normal} (6 floats each) and 2142 indices.
void WaterBuildDisc(float radius, float* vertices, uint16_t* indices);
// Texel values of the generated textures.
uint8_t WaterRampTexel(uint32_t x, uint32_t width);
uint8_t WaterSpotTexel(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// {du, dv} of the generated bump texture; k is 1 on level 0 and x 0.75 per level.
void WaterBumpTexel(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float k,
                    int8_t out[2]);

// Map chunk handlers (kind 6).
void WaterChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                      Map* map);
void WaterChunkFree(uint32_t stage, Map* map);
uint32_t WaterChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                          const uint8_t* data, const char16_t* deps, MsProgress* progress,
                          Map* map);

// The map's share of the frame: the environment's water block to the water,
// the reflection pass and the surface in the draw list.
void MapWaterUpdate(Map* map, float elapsed, const Vector3* focus);
void MapWaterDrawReflection(Map* map, uint32_t count, const HHandle* models, float elapsed);
void MapWaterAddToDrawList(Map* map, Array<HHandle>* list);

// Resets the module-wide wave and pattern state.
void WaterShutdown();
