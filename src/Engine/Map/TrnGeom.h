#pragma once
// The terrain's chunk geometry: vertex normals, the level-of-detail vertex
// array shared by every chunk (format 0x105: position, normal, one texture
// pair; slot = vertex id), the full-detail vertices (format 0xF05: four
// vertices a cell, four texture pairs) and the per-chunk peak table.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

struct Terrain;
struct TrnChunk;
struct TrnUpdateState;

constexpr uint32_t kTrnLodVertexBytes = 32;
constexpr uint32_t kTrnFullVertexBytes = 56;
constexpr uint32_t kTrnFullVertexCount = 4096;

// ((hE - hW) / 96, (hN - hS) / 96, -2) at sample (x, y), a missing
// neighbour at the terrain's edge replaced by the sample itself; not unit.
Vector3 TrnGeoSampleNormal(const Terrain* t, uint32_t x, uint32_t y);
// Fills the update's level-of-detail vertices for chunk (cx, cy) unless
// they already belong to it.
void TrnGeoBuildLodVertices(TrnUpdateState* s, const Terrain* t, uint32_t cx, uint32_t cy);
// A new block of 4096 full-detail vertices for chunk (cx, cy), the caller's
// to free (MemFree) or hand to a geometry. The three texture layers' pairs
// come from the terrain's texturing (TrnTexWriteCellLayers).
uint8_t* TrnGeoBuildFullDetail(const Terrain* t, uint32_t cx, uint32_t cy);

// blockPeaks: for every block 0..340 the vertex id of its lowest-z sample
// (a side-2 block's own 3 x 3 samples, a larger block its children's), and
// the chunk's largest and smallest height.
void TrnGeoComputePeaks(const Terrain* t, TrnChunk* chunk);

// Chunk handle slots beside the pending geometry and material (slots 0 and
// 1) and the light texture (2).
enum : uint32_t {
    kTrnSlotModel = 3,
    kTrnSlotCurrentGeometry = 4,
    kTrnSlotCurrentMaterial = 5,
    kTrnSlotOverlay = 6,
};

// Chunk state bits of the chunk's model.
constexpr uint32_t kTrnChunkModelFull = 0x400;
constexpr uint32_t kTrnChunkPendingGeometryFull = 0x8000;
constexpr uint32_t kTrnChunkPendingMaterialFull = 0x10000;
constexpr uint32_t kTrnChunkDirty = 0x8;

// The pending geometry of a built chunk: the full-detail mesh over the
// update's vertex block (which the geometry takes over) or the shared
// level-of-detail vertices without indices.
void TrnGeoCreatePending(TrnUpdateState* s, const Terrain* t, TrnChunk* chunk);
// Swaps pending geometry and material into the chunk's model (a new model
// once both kinds are ready), hands it the new index list, clears 0x1 and 0x8.
void TrnGeoApplyPending(TrnChunk* chunk, Terrain* t);
// The terrain-wide texture transform of texturing mode 1 on a chunk model.
void TrnGeoSetTextureTransform(const Terrain* t, const TrnChunk* chunk, HHandle model);
// The chunk-outline overlay while the terrain's display switch is on (green
// along the first sample row and column, red along the middle ones of the
// chunks one in from the terrain's sides); none while it is off.
void TrnGeoUpdateOverlay(TrnChunk* chunk, Terrain* t);
