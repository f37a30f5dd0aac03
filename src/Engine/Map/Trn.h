#pragma once
// The terrain of a loaded map: a regular grid of height samples 96 world
// units apart over the map's rectangle, with texture ids, texture priorities
// and flags, light intensity, 2-bit cell values and per-tile shadow masks
// (TerrainMap), and the chunk set, texturing and update state built on it.
//
// Sample (x, y) lies at world (x0 + 96 x, y1 - 96 y) of `rect`; row 0 is the
// rectangle's top edge. A tile (chunk) is 32 x 32 cells.
//
// The map's "Terrain" chunk handlers own the terrain:
//   Terrain* t = TrnCreate(rect, flags);          // flat, for a new map
//   Terrain* t = TrnDataImport(rect, flags, ...); // from the chunk (TrnData.h)
//   TrnDestroy(t);

#include <climits>
#include <cstdint>

#include "Engine/Map/TrnChunk.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/Map/TrnTex.h"

// Creation flags the terrain reads.
constexpr uint32_t kTrnFlagClampAltitude = 0x1;
constexpr uint32_t kTrnFlagShinyName = 0x8;
constexpr uint32_t kTrnFlagVariant = 0x20;

constexpr uint32_t kTrnMaxCreateCells = 4096;
constexpr float kTrnFlatHeight = -100.0f;

// The update's state around the camera (TrnUpdate.h).
struct TrnUpdateState {
    uint32_t lastGeneration = 0;  // generation whose changes were last applied
    uint32_t activeRect[4] = {};  // chunks [x0, x1) x [y0, y1) kept loaded
    uint32_t requestCounter = 0;  // generation of newly queued tasks
    uint32_t cameraValue = 3;     // milliseconds asked for by camera motion
    uint32_t modeValue = 3;       // milliseconds by update mode
    float cameraPosition[3] = {-50000.0f, 50000.0f, 0.0f};
    float cameraVector[3] = {};
    int32_t cameraChunk[2] = {INT32_MIN, INT32_MIN};
    int32_t cameraHalfCell[2] = {INT32_MIN, INT32_MIN};
    uint32_t updateFlags = 0;
    // Resume positions of the decimate task's phases 2, 1 and 0.
    uint32_t indexCursor = 0, edgeCursor = 0, decimateCursor = 0;
    Array<TrnChunkPos> dirtyList;  // chunks with geometry, material or indices to apply
    Array<TrnChunkPos> indexList;  // chunks whose index list is rebuilt
    Array<TrnEdgeWork> edgeWork;
    Array<TrnChunkPos> decimateList;
    uint8_t* fullVertices = nullptr;       // full-detail vertices of the chunk being built
    uint32_t textureDetail = 0xFFFFFFFFu;  // terrain detail the texturing was last given
    uint32_t rangeChunks = 8;              // half size of the active area in chunks
    // The level-of-detail vertices (1089 of 32 bytes by vertex id) and the
    // chunk they were built for.
    Array<uint8_t> lodVertices;
    uint32_t lodVerticesChunk[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

struct Terrain {
    uint32_t zero = 0;
    uint32_t width = 0, height = 0;
    uint32_t chunksAcross = 0, chunksDown = 0;
    uint32_t flags = 0;
    float rect[4] = {};
    TerrainMap map;
    uint32_t display = 0;
    TrnChunkSet chunks;
    TrnTexState tex;
    TrnUpdateState update;
    TrnTaskQueues tasks;
};

// A flat terrain (heights -100) for a new map without terrain data; none
// (logged) when the rectangle is negative, not a number or too large.
Terrain* TrnCreate(const float rect[4], uint32_t flags);
void TrnDestroy(Terrain* t);
// The display switch (the chunk outlines over the ground): flipped, or set.
void TrnToggleDisplay(Terrain* t);
void TrnSetDisplay(Terrain* t, uint32_t shown);

// The terrain's header, grids, chunk set and states for width x height
// cells over rect (used by creation and import).
Terrain* TrnConstruct(const float rect[4], uint32_t flags, uint32_t width, uint32_t height);

// The height samples and the per-sample texture ids, for the map's grid walks.
const MapCellGrid* TrnHeightGrid(const Terrain* t);
const MapCellGridBytes* TrnTextureIdGrid(const Terrain* t);

// Releases the terrain-wide scratch buffers, caches and preferences.
void TrnShutdown();
