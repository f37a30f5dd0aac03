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

// ---- Decimation and stitching -------------------------------------------------
//
// Decimation turns a chunk's block choice into local triangle trees: every
// leaf block starts as its two halves and is bisected (with the forced
// splits that keep the trees conforming) until each point where another
// block's vertex meets its sides is one of its own vertices. Vertices on a
// chunk side are kept in that side's edge chain (positions 1..31 along the
// side); an edge pass applies a chain to the neighbour across, so that after
// the passes both chunks have the same vertices along their shared side.

// One edge pass to run: apply chunk (column, row)'s chain on side 0..3
// (left, right, up, down) to its neighbour there.
struct TrnEdgeWork {
    uint32_t column, row, side;
};

// Phase 0 for one chunk (flag 0x2 set): builds its leaf list and local
// trees, rebuilds its edge chains, queues edge passes for the vertices its
// neighbours must match and re-queues a neighbour for decimation when
// vertices it matched are gone. terrainSize: chunks across and down.
void TrnLodDecimateChunk(TrnChunk* chunk, const uint32_t terrainSize[2],
                         Array<TrnEdgeWork>* edgeWork, Array<TrnChunkPos>* decimateList);
// Queues the edge passes that bring the neighbours' chains back onto the
// chunk after its trees were rebuilt.
void TrnLodQueueEdges(TrnChunk* chunk, Array<TrnEdgeWork>* edgeWork);
// Phase 1 for an entry: refines the neighbour along its side facing the
// chunk until it has every vertex of the chunk's chain for that side.
void TrnLodStitchEdge(TrnChunk* chunk, const uint32_t terrainSize[2], TrnChunk* neighbour,
                      uint32_t side, Array<TrnEdgeWork>* edgeWork);
// Returns the chunk's edge chains to the shared node pool (before the chunk
// is released).
void TrnLodReleaseChains(TrnChunk* chunk);
// The values of one edge chain, most recent first (tests, diagnostics).
uint32_t TrnLodChainValues(const TrnChunk* chunk, uint32_t side, uint32_t* out, uint32_t max);
// Frees the chain node pool and the scratch lists.
void TrnLodShutdown();
