#pragma once
// Terrain chunks (32 x 32-cell tiles) as objects, the chunk set that owns
// them, the chunk box (one quadtree refinement with its list of leaves) and
// the chain pool in which leaf lists live.
//
// Quadtree nodes: 0 is the whole chunk, the children of v are 4v + 1 ..
// 4v + 4; nodes 0..340 can be split, 341..1364 are single cells. A box's leaf
// list follows the tables' visiting loops (TrnTable).
//
// Chunks are created on demand (TrnChunkSetGet) and released into a reuse
// list (first in, first out) that hands them out again, initialised.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

// 17 u16: the next link (0 = end), then 16 values.
struct TrnChainLink {
    uint16_t next;
    uint16_t values[16];
};

struct TrnChain {
    Array<TrnChainLink> links{ArrayStep{65536}};  // link 0 is reserved: index 0 means none
    uint16_t freeHead = 0;
};

struct TrnChunkBox {
    uint32_t leafCount = 1;
    TrnChain* pool = nullptr;
    uint16_t inlineIds[4] = {};
    uint16_t head = 0, cursor = 0, count = 0, filled = 0;
    uint8_t* bits = nullptr;  // marker 255, 1364 split bits, then the 4096 node bits
    uint32_t signature = 0;
};

constexpr uint32_t kTrnSplitBytes = 1 + (1364 + 7) / 8;
constexpr uint32_t kTrnNodeBitBytes = 4096 / 8;

// Chunk state bits used here.
constexpr uint32_t kTrnChunkReleased = 0x100;
constexpr uint32_t kTrnChunkInitFlags = 0xA00;

constexpr uint32_t kTrnChunkHandleSlots = 7;
enum : uint32_t { kTrnSlotGeometry = 0, kTrnSlotMaterial = 1, kTrnSlotLightTexture = 2 };

struct TrnEdgeChain {
    uint32_t count = 0;
    uint32_t head = 0;
};

struct TrnChunk {
    uint32_t column = 0, row = 0;
    float originX = 0, originY = 0;
    TrnChunk* neighbours[4] = {};
    uint32_t afterNeighbours = 0;
    float cornerHeights[4] = {};
    uint16_t* blockPeaks = nullptr;  // 341 u16, then the 341-byte error table
    uint8_t* errorTable = nullptr;
    float heightMax = 0, heightMin = 0;  // over the chunk's samples, with blockPeaks
    Array<uint16_t> newIndices;
    uint32_t indexCount = 0, vertexCount = 0;
    TrnChunkBox lodState, lodPrevious;
    TrnChunkBox* lodBuilt = nullptr;
    uint32_t stateFlags = 0;
    uint32_t geometryWords[3] = {};  // distance ring, texture ring, triangle count
    float distance = 0;              // from the camera, set by the update
    TrnEdgeChain edgeChains[4];
    uint8_t edgeConstraints = 0, edgePending = 0;
    HHandle handles[kTrnChunkHandleSlots] = {};
};

struct TrnChunkSet {
    TrnChain chain;
    Array<TrnChunk*> grid;
    uint32_t chunksAcross = 0, chunksDown = 0;
    Array<TrnChunk*> reuse;  // released objects, oldest first
};

void TrnChunkSetConstruct(TrnChunkSet* set, const uint32_t size[2]);
void TrnChunkSetDestruct(TrnChunkSet* set);
TrnChunk* TrnChunkSetGet(TrnChunkSet* set, uint32_t cx, uint32_t cy);
void TrnChunkSetRelease(TrnChunkSet* set, uint32_t cx, uint32_t cy);

void TrnChunkConstruct(TrnChunk* chunk, TrnChunkSet* set);
void TrnChunkDestruct(TrnChunk* chunk);
void TrnChunkInit(TrnChunk* chunk, TrnChunkSet* set);
void TrnChunkSetPosition(TrnChunk* chunk, uint32_t cx, uint32_t cy, const float rect[4]);
void TrnChunkSetCornerHeights(TrnChunk* chunk, const float heights[4]);
void TrnChunkSetGeometry(TrnChunk* chunk, HHandle handle);
void TrnChunkSetMaterial(TrnChunk* chunk, HHandle handle);
void TrnChunkSetLightTexture(TrnChunk* chunk, HHandle handle);
void TrnChunkClear(TrnChunk* chunk);

void TrnChunkBoxConstruct(TrnChunkBox* box, TrnChain* pool);
void TrnChunkBoxDestruct(TrnChunkBox* box);
void TrnChunkBoxReset(TrnChunkBox* box, TrnChain* pool);
void TrnChunkBoxCopy(TrnChunkBox* box, TrnChunkBox* from);
void TrnChunkBoxTakeChain(TrnChunkBox* box, TrnChunkBox* from);
void TrnChunkBoxSplit(TrnChunkBox* box, uint32_t v);
void TrnChunkBoxSetFull(TrnChunkBox* box);
bool TrnChunkBoxIsSet(const TrnChunkBox* box, uint32_t v);
uint32_t TrnChunkBoxActiveAncestor(const TrnChunkBox* box, uint32_t v);
void TrnChunkBoxBuildLeafList(TrnChunkBox* box);
// The i-th leaf id of a built list.
uint32_t TrnChunkBoxGetLeaf(const TrnChunkBox* box, uint32_t i);

uint16_t TrnChainAlloc(TrnChain* pool, uint32_t n);
void TrnChainFree(TrnChain* pool, uint16_t head);

void TrnScratchAlloc(uint32_t slot);
void* TrnScratchGet(uint32_t slot);
void TrnScratchFree(uint32_t slot);
// 1024 quads' indices: quad k gives 4k, 4k + 1, 4k + 2, 4k + 2, 4k + 1, 4k + 3.
void TrnFillQuadIndices(uint16_t* out);
// Frees every scratch buffer still held (terrain shutdown).
void TrnScratchReleaseAll();
