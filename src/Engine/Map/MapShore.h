#pragma once
// The shore: surf along the map's coastlines. Each shore chain (a polyline
// from the Shore chunk) becomes a strip of its texture that fades from the
// shore line outward; two waves per chain, half a period apart, slide the
// texture up the strip while their alpha swells and fades. The strips are
// cut per square tile of 3072 units, only for a window of at most 10 x 10
// tiles around the camera, and a tile is drawn only while the map
// visibility reports its ground cell in sight.
//
//   Shore* s = ShoreImport(&rect, size, data, names);   // or ShoreCreate(&rect)
//   ...every frame: ShoreUpdate(s, &eye, dt, WaterGetSurfaceZ(water));
//                   ShoreSetLight(s, &sun, c1, k1, c2, k2);
//                   ShoreAddToDrawList(s, &list);
//   ShoreDestroy(s);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

constexpr uint32_t SHORE_CHUNK_MAGIC = 0x53484F52u;  // "ROHS" in file order
constexpr uint32_t SHORE_CHUNK_VERSION = 3;
constexpr float SHORE_TILE = 3072.0f;
constexpr uint32_t SHORE_GRID = 11;
constexpr uint32_t SHORE_CHAIN_CLOSED = 1;

struct ShrChain {
    uint32_t flags;
    float depth;
    float opacity;
    float frequency;
    Array<Vector2> points;
    Array<char16_t> texture;  // NUL-terminated
    MapRect bounds;
    uint32_t textureSize[2];  // 0 until a tile needs it
};

struct ShrTile {
    uint32_t partCount = 0;
    Array<float> periods;     // per part: 1 / frequency, 0 for a frequency of 0
    HHandle model = nullptr;  // the first wave
    HHandle clone = nullptr;  // the second wave
};

struct ShrMap {
    Vector3 camera;
    Vector3 light;
    uint8_t colour[3];
    double clock;
    MapRect rect;
    int32_t tilesX, tilesY;
    int32_t cameraTile[2];
    int32_t window[4];  // half-open {x0, y0, x1, y1} in tiles
    ShrTile grid[SHORE_GRID * SHORE_GRID];
    int32_t origin[2];
    uint32_t materialFlags;  // bit 0: the multi-pass form is untested; bit 1: it works
};

struct Shore {
    Array<ShrChain*> chains{ArrayStep{64}};
    ShrMap map;
};

// One strip vertex as drawn: position, colour (A in the top byte), texture.
struct ShrVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

Shore* ShoreCreate(const MapRect* rect);
// The shore of a Shore chunk, or null when the payload is malformed. Chains
// with fewer than two points or a texture index beyond the names are
// dropped (logged). names: the chunk's dependency list.
Shore* ShoreImport(const MapRect* rect, uint32_t size, const uint8_t* data, const char16_t* names);
void ShoreDestroy(Shore* shore);
void ShoreUpdate(Shore* shore, const Vector3* camera, float elapsed, float waterZ);
void ShoreSetLight(Shore* shore, const Vector3* direction, const uint8_t colour1[3], float k1,
                   const uint8_t colour2[3], float k2);
void ShoreAddToDrawList(Shore* shore, Array<HHandle>* list);

// ---- Pieces ------------------------------------------------------------------------

// The strip of a chain inside a tile rectangle, for a texture of the size;
// the vertices and indices are appended.
void ShoreBuildStrip(const ShrChain* chain, const MapRect* tile, const uint32_t textureSize[2],
                     Array<ShrVertex>* vertices, Array<uint16_t>* indices);
// The wave profile at a phase: texture offset v and alpha factor a.
void ShoreWaveProfile(float phase, float* v, float* a);
// The two phases of a part with period T at the clock (both 0.5 for T = 0).
void ShoreWavePhases(double clock, float period, float phases[2]);

// Map chunk handlers (kind 16) and the map's share of the frame.
void ShoreChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                      Map* map);
void ShoreChunkFree(uint32_t stage, Map* map);
uint32_t ShoreChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                          const uint8_t* data, const char16_t* deps, MsProgress* progress,
                          Map* map);
void MapShoreUpdate(Map* map, const Vector3* eye, float elapsed);
void MapShoreAddToDrawList(Map* map, Array<HHandle>* list);
