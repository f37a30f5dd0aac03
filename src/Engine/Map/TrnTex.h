#pragma once
// The terrain's texturing state, as far as the terrain object and the
// "Terrain" chunk fill it: the sun, shadow colour, ambient and diffuse
// settings, the shader variant, the shiny settings and the terrain's list of
// texture names. The texture set, chunk materials and light maps build on
// these values; the per-sample light intensity is computed here.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrTex.h"

struct Terrain;
struct TrnTexture;

// The atlas: every terrain texture of the map in one DXT3 texture of 256 x
// 256 slots (slot 0 a transparent grey blank), in texture coordinates.
struct TrnTexAtlas {
    HGrTexture texture = nullptr;
    float cursorU = 0, cursorV = 0;
    uint32_t column = 0, row = 0;
    uint32_t columns = 0, rows = 0;
    float slotU = 0, slotV = 0;
    float texelU = 0, texelV = 0;
    float blankU = 0, blankV = 0;
    float blankCenterU = 0, blankCenterV = 0;
    float quadSizeU = 0, quadSizeV = 0;
    float quadOffset[4][2] = {};
};

constexpr uint32_t kTrnMaxTextures = 63;
constexpr uint32_t kTrnEmptyLayer = 0xFFFF0000u;

struct TrnTexState {
    uint32_t variant = 0;
    float ambient = 0.55f;
    float diffuse = 0.7f;
    uint32_t shadowColor = 0;  // RGB565 in both halves
    float sunAngle = 0.6981317f;
    float sunDirection[3] = {0.76604444f, 0.0f, 0.64278764f};
    float shinyNScale = 1.0f;
    float shinyHeight = 0.0f;
    float shinyScale = 0.0f;
    float shinyStrength = 0.0f;
    Array<char16_t> shinyTextureName;  // 0-terminated, empty when none
    Array<char16_t> textureNames;      // 0-terminated names one after another
    uint32_t textureCount = 0;

    // The texture set: texture id = index into textures; records (owned) is
    // every record made, found by name ignoring case.
    Array<TrnTexture*> textures;
    Array<TrnTexture*> records;
    Array<uint16_t> colors;  // RGB565 average colour per texture id
    TrnTexAtlas atlas;
    RandomGen random{};
    uint32_t cornerChunk[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t cornerOrder[1024] = {};  // per cell of cornerChunk, row-major

    // Light maps: the decoded shadow mask of the chunk being lit (272 rows
    // of 34 bytes, an 8-sample border around its 256 x 256 samples), its
    // light values (row stride = the light map's width) and the DXT5 work
    // image, which lives from the light stage to the texture's creation.
    uint8_t shadowBits[9248] = {};
    Array<uint8_t> lightBuffer;
    uint8_t** lightImage = nullptr;
    uint8_t** colorImage = nullptr;  // DXT1 work image of a colour chunk

    // Drawing: mode 0 normal, 1 the ground with the overlay texture and no
    // light map; the terrain detail and its sampler word; the terrain whose
    // chunks a setting change re-queues (none while it is being built).
    uint32_t mode = 0;
    HGrTexture overlay = nullptr;
    uint32_t detail = 2;
    uint32_t samplerWord = 0x180;
    uint32_t lightPublished = 0;  // the light constants are on the device
    // Ground material paths tried on the device (the pixel program of
    // layered chunks, their multi-pass form, the colour chunks' program):
    // 1 untested, 2 usable, 0 refused.
    uint32_t precache[3] = {1, 1, 1};
    HGrTexture black = nullptr;  // solid {0, 0, 0, 0}
    // The normal texture of wet ground: the named file, else a flat normal
    // made on first need and kept.
    HGrTexture shinyTexture = nullptr;
    Terrain* terrain = nullptr;
};

void TrnTexStateConstruct(TrnTexState* state);
void TrnTexStateDestruct(TrnTexState* state);
void TrnTexSetAmbient(TrnTexState* state, float value);
void TrnTexSetDiffuse(TrnTexState* state, float value);
// Stores the angle and the direction (cos, 0, sin).
void TrnTexSetSunAngle(TrnTexState* state, float radians);
void TrnTexSetShadowColor565(TrnTexState* state, uint32_t rgb565);
void TrnTexSetVariant(TrnTexState* state, uint32_t variant);
void TrnTexSetShiny(TrnTexState* state, const char16_t* textureName, float strength, float scale,
                    float normalScale, float height);
// Replaces the texture list with count 0-terminated names read one after another.
void TrnTexSetTextureNames(TrnTexState* state, const char16_t* names, uint32_t count);

// Intensity byte of a sample from its four neighbours (north, west, east,
// south) and itself, as points relative to the sample.
uint8_t TrnTexSampleIntensity(const float up[3], const float left[3], const float centre[3],
                              const float right[3], const float down[3], const float light[3]);
// Intensity of every stored sample (width x height, heights tile-major as
// f32 bytes) appended in the same tile-major block form.
void TrnTexBuildIntensity(const uint32_t size[2], const float light[3], const uint8_t* heights,
                          Array<uint8_t>* out);

struct TrnTask;

// ---- Shading settings and chunk materials
// The shadow colour from colour bytes blue, green, red: the brightest
// channel limited to 0.15, then RGB565 with rounding.
void TrnTexSetShadowColor(TrnTexState* state, const uint8_t bgr[3]);
// Store the value and re-texture every loaded chunk; nothing when unchanged.
void TrnTexSetMode(TrnTexState* state, uint32_t mode);
void TrnTexSetOverlay(TrnTexState* state, HGrTexture texture);
// The detail (0..4) and the sampler word of the terrain materials.
void TrnTexSetDetailLevel(TrnTexState* state, uint32_t level);
// Publishes the shiny constants ("trnShinyScale", "trnShinyStrength",
// "trnShinyHeight", "trnNScale", "trnConst0", "trnShinyStep") on the
// default device.
void TrnTexPublishShiny(const TrnTexState* state);
// Publishes "lightAmbient" and "lightDiffusePlusAmbient" (colour bytes blue,
// green, red; the sun direction's z is the sun term).
void TrnTexSetLightConstants(const uint8_t diffuse[3], float diffuseScale, const uint8_t ambient[3],
                             float ambientScale, const float sunDirection[3]);
// The terrain's own light (white, its diffuse and ambient factors and sun)
// as the light constants, when a device exists; stage 5 publishes it until
// the environment's light arrives.
void TrnTexPublishDefaultLight(TrnTexState* state);
// Stage 5 of a chunk's texture task: the light (and colour) texture from
// the work images and the chunk's material; 0 when the budget is short.
uint32_t TrnTexFinishStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
// Forgets the sampler words the program materials took (tests, shutdown).
void TrnTexMatShutdown();
// Terrain entry points of the map.
// The environment's light (an EnvLightGroup: sun colour and intensity as the
// diffuse term, ambient colour and intensity) and sun direction as the
// terrain's light constants.
void TrnSetLight(Terrain* terrain, const void* light, const Vector3* sunDirection);
void TrnSetOverlayMode(Terrain* terrain, uint32_t mode);
void TrnSetOverlayTexture(Terrain* terrain, HGrTexture texture);
const uint16_t* TrnGetTextureColors(Terrain* terrain, uint32_t* count);

// ---- Texture set, atlas and cell layers
// Makes the count 0-terminated names (one after another) the map's texture
// list: a name met before (ignoring case) reuses its record; a missing file
// gives white. With count 0 the list is the one white record. At most 63.
void TrnTexSetTextures(TrnTexState* state, uint32_t count, const char16_t* names);
TrnTexture* TrnTexFindTexture(TrnTexState* state, const char16_t* name);
// A new atlas texture for count textures (0..63) plus the blank slot.
void TrnTexAtlasCreate(TrnTexAtlas* atlas, uint32_t count);
// Copies the record's full image into the next slot (the record hands it
// over) and records the slot's top-left in the record.
void TrnTexAtlasAddTexture(TrnTexAtlas* atlas, TrnTexture* texture);
// Sorts each cell's corners of the chunk by priority (kept until another chunk).
void TrnTexBuildCornerOrder(TrnTexState* state, const Terrain* terrain, uint32_t cx, uint32_t cy);
void TrnTexSeedChunk(TrnTexState* state, uint32_t cx, uint32_t cy);
// The cell's layer words (base plus at most two; kTrnEmptyLayer when absent),
// drawing the cell's random number.
void TrnTexSelectLayers(TrnTexState* state, const Terrain* terrain, const uint8_t ids[4],
                        uint8_t order, uint32_t orientation, uint32_t layers[3]);
// Selects the layers and writes texture pairs 0..2 of the cell's four
// full-detail vertices (56 bytes each, pairs at bytes 24, 32 and 40).
void TrnTexCellLayers(TrnTexState* state, const Terrain* terrain, const uint8_t ids[4],
                      uint8_t order, uint32_t orientation, uint8_t* vertices);
// The layers of every cell of chunk (cx, cy) into its 4096 full-detail
// vertices (four a cell, cells row by row): corner order, seed, then each cell.
void TrnTexWriteChunkLayers(TrnTexState* state, const Terrain* terrain, uint32_t cx, uint32_t cy,
                            uint8_t* vertices);
// The corner texture ids (corners (x, y), (x + 1, y), (x, y + 1), (x + 1,
// y + 1)) and the 2-bit orientation of cell (x, y) of the terrain.
void TrnTexGetCell(const Terrain* terrain, uint32_t x, uint32_t y, uint8_t ids[4],
                   uint32_t* orientation);

// Stages 1 and 2 of a chunk's texture task (stage in phase, progress in
// stageWord): 0 when the budget cannot pay the next piece (nothing changed),
// else 1 with the task advanced. The shadow stage decodes the chunk's mask;
// the light stage fills the light values in passes, then encodes the DXT5
// light image and moves on to stage 5 (full-detail chunks) or 3.
uint32_t TrnTexShadowStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
uint32_t TrnTexLightStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
uint32_t TrnTexLightPass(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
uint32_t TrnTexLightEncode(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
// Recomputes the intensity of the samples {x0, y0, x1, y1} (end exclusive)
// from the heights and the state's sun direction.
void TrnTexRelightChunk(Terrain* terrain, const uint32_t rect[4]);
// Frees the colour and light work images (a chunk being textured went away).
void TrnTexFreeWorkImages(TrnTexState* state);

// ---- Colour textures of chunks without per-cell layers (stages 3 and 4)
// Stage 3: cell rows of the DXT1 colour image composed from the textures'
// transition tiles (progress: level << 16 | next row); stage 4: the small
// levels filtered down from the 64 x 64 one.
uint32_t TrnTexComposeStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
uint32_t TrnTexReduceStep(TrnTexState* state, Terrain* terrain, TrnTask* task, int32_t* budget);
// One cell at tile level m (0..3) into b x b DXT1 blocks at out (rows
// rowStride blocks apart), with the layer choice of the full-detail cells.
void TrnTexComposeCell(TrnTexState* state, const Terrain* terrain, uint32_t m, const uint8_t ids[4],
                       uint8_t order, uint32_t b, uint32_t rowStride, uint32_t orientation,
                       uint8_t* out);

// A new handle of the light texture of the chunk holding the sample (x, y),
// 0 when that chunk does not exist or has none. The chunk's texture ring
// (its light map is 256 >> ring texels wide) goes to level when given, 0
// without a light texture.
HGrTexture TrnTexGetLightTexture(Terrain* terrain, const uint32_t sample[2], uint32_t* level);
