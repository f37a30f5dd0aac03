#pragma once
// Chunk level of detail: the roughness of every quadtree block of a chunk
// and the choice of the blocks to refine from the camera distance.
//
// The build computes a chunk's roughness once (TrnLodComputeErrors); every
// predecimation then chooses its blocks anew (TrnLodPredecimate) and lists
// the chunk, and the neighbours whose shared side changed, for decimation.

#include <cstdint>

#include "Base/rtl/Array.h"

struct Terrain;
struct TrnChunk;

struct TrnChunkPos {
    uint32_t column, row;
};

// Chunk state bits the choice reads and writes.
constexpr uint32_t kTrnChunkLoaded = 0x10;
constexpr uint32_t kTrnChunkDecimateQueued = 0x2;
constexpr uint32_t kTrnChunkAllSides = 0x800;
constexpr uint32_t kTrnChunkForceChange = 0x1000;
constexpr uint32_t kTrnChunkEveryTriangle = 0x4000;
constexpr uint32_t kTrnChunkIndicesWanted = 0x4;
constexpr uint32_t kTrnChunkFullDetail = 0x2000;
constexpr uint32_t kTrnFullDetailIndexCount = 4096;

// Fills the chunk's 341-entry error table from the terrain's heights: how
// far each block's samples lie from the two planes through its corners.
void TrnLodComputeErrors(const Terrain* t, TrnChunk* chunk);
// The refinement a block asks for at distance value v: the largest power of
// two not above 2 floor(2 v / 3) + 1.
uint32_t TrnLodDistanceTarget(float v);
// Chooses the chunk's blocks for a camera at {x, y, z}; appends the chunk
// and the neighbours that must follow it to the decimate list.
void TrnLodPredecimate(TrnChunk* chunk, const float camera[3], Array<TrnChunkPos>* decimateList);
// The index list of the chunk's current box: every leaf block's local
// triangle tree, leaves in loop order, three vertex ids a triangle; a
// full-detail chunk only notes its own count (its mesh has its own indices).
void TrnLodBuildIndices(TrnChunk* chunk);
