/*
 * Manages the terrain's chunk objects, their quadtree refinements and the pooled lists of quadtree
 * leaves. TrnChunkSetGet creates a chunk or recycles a released one, and TrnChunkSetRelease
 * empties it into the reuse list; the boxes of a set's chunks share its chain pool. A box is
 * refined by TrnChunkBoxSplit, then TrnChunkBoxBuildLeafList turns its bits into the list that
 * TrnChunkBoxGetLeaf reads; splitting alone does not update that list. The scratch slots are
 * process-wide state, apart from any set.
 */
#include "Engine/Map/TrnChunk.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Space.h"
#include "Engine/Map/TrnTable.h"

namespace {

constexpr uint32_t kScratchBytes = 16376;

struct ScratchState {
    void* slots[4] = {};
};

ScratchState& pScratch() {
    static ScratchState state;
    return state;
}

// Node k has bit k - 1 behind the marker byte, so node 9 is bit 0 of bits[2]. The root has no bit,
// so k must not be 0.
void pSetBit(uint8_t* bits, uint32_t k) { bits[1 + (k - 1) / 8] |= uint8_t(1u << ((k - 1) % 8)); }

}  // namespace

// Takes enough links for n values (17 values take 2), from the free list first, then by growing
// the pool. Links are pushed in front, so the last one taken is the head. n = 0 gives 0, the empty
// chain.
uint16_t TrnChainAlloc(TrnChain* pool, uint32_t n) {
    uint32_t links = (n + 15) / 16;
    uint16_t head = 0;
    for (uint32_t i = 0; i < links; ++i) {
        uint16_t link;
        if (pool->freeHead != 0) {
            link = pool->freeHead;
            pool->freeHead = pool->links[link].next;
        } else {
            // Links are named by 16-bit indices, so the pool has to stop growing before they run
            // out.
            ASSERTMSG(pool->links.Count() < 65535, "TrnChain");
            link = static_cast<uint16_t>(pool->links.Count());
            pool->links.AppendNew();
        }
        pool->links[link].next = head;
        head = link;
    }
    return head;
}

void TrnChainFree(TrnChain* pool, uint16_t head) {
    while (head != 0) {
        // Read before the link joins the free list, which uses the same field.
        uint16_t next = pool->links[head].next;
        pool->links[head].next = pool->freeHead;
        pool->freeHead = head;
        head = next;
    }
}

void TrnChunkBoxConstruct(TrnChunkBox* box, TrnChain* pool) {
    box->bits = static_cast<uint8_t*>(ALLOC(kTrnSplitBytes + kTrnNodeBitBytes));
    box->pool = pool;
    // The head must be 0 before the reset, which frees whatever chain it names.
    box->head = box->cursor = box->count = box->filled = 0;
    TrnChunkBoxReset(box, pool);
}

void TrnChunkBoxReset(TrnChunkBox* box, TrnChain* pool) {
    // The old chain goes back to the pool it came from before the box changes pools.
    if (box->pool != nullptr) TrnChainFree(box->pool, box->head);
    box->pool = pool;
    box->head = box->cursor = box->count = box->filled = 0;
    box->leafCount = 1;
    box->signature = 0;
    std::memset(box->bits, 0, kTrnSplitBytes);
    box->bits[0] = 255;
}

void TrnChunkBoxDestruct(TrnChunkBox* box) {
    if (box->pool != nullptr) TrnChainFree(box->pool, box->head);
    box->head = 0;
    FREE(box->bits);
    box->bits = nullptr;
}

// Moves the leaf list without copying links. from ends with an empty list, so a chain has one
// owner and is not freed twice. Chain indices have a meaning only within their pool, so both boxes
// must share it.
void TrnChunkBoxTakeChain(TrnChunkBox* box, TrnChunkBox* from) {
    ASSERTMSG(box != from, "TrnChunkBox");
    ASSERTMSG(box->pool == from->pool, "TrnChain");
    TrnChainFree(box->pool, box->head);
    for (uint32_t i = 0; i < 4; ++i) box->inlineIds[i] = from->inlineIds[i];
    box->head = from->head;
    box->cursor = from->cursor;
    box->count = from->count;
    box->filled = from->filled;
    from->head = from->cursor = from->count = from->filled = 0;
}

// Copies the refinement but moves the leaf list: from keeps its bits and leaf count and must
// rebuild its list before leaves are read from it again.
void TrnChunkBoxCopy(TrnChunkBox* box, TrnChunkBox* from) {
    TrnChunkBoxTakeChain(box, from);
    box->leafCount = from->leafCount;
    std::memcpy(box->bits, from->bits, kTrnSplitBytes + kTrnNodeBitBytes);
    box->signature = from->signature;
}

bool TrnChunkBoxIsSet(const TrnChunkBox* box, uint32_t v) {
    ASSERTMSG(v >= 1 && v < kTrnBlockCount, "TrnChunkBox");
    return (box->bits[1 + (v - 1) / 8] >> ((v - 1) % 8)) & 1;
}

// Replaces leaf v by its four children, hence 3 more leaves. v must be the root or a set node, and
// not split yet, or the leaves are counted twice.
void TrnChunkBoxSplit(TrnChunkBox* box, uint32_t v) {
    if (v != 0) {
        ASSERTMSG(v < kTrnSplitBlockCount, "TrnChunkBox");
        ASSERTMSG(TrnChunkBoxIsSet(box, v), "TrnChunkBox");
    }
    for (uint32_t c = 4 * v + 1; c <= 4 * v + 4; ++c) pSetBit(box->bits, c);
    box->leafCount += 3;
    // The leaf count is mixed in, so the order of splits matters: after the root, splitting 1 then
    // 2 gives 0x30012, 2 then 1 gives 0x30014.
    box->signature += ((box->leafCount ^ v) | (v << 16));
}

// Splits the whole tree down to its 1024 cells. The signature is a fixed value here, not a sum
// over splits, and the leaf list is left as it was.
void TrnChunkBoxSetFull(TrnChunkBox* box) {
    std::memset(box->bits, 0xFF, kTrnSplitBytes + kTrnNodeBitBytes);
    box->leafCount = 1024;
    box->signature = 0xFFFFFFFFu;
}

// Climbs from v, itself included, to the first set node: 25 goes to 6, then 1. The root is the
// answer when none is set; it is handled apart because TrnChunkBoxIsSet refuses 0.
uint32_t TrnChunkBoxActiveAncestor(const TrnChunkBox* box, uint32_t v) {
    while (v >= 5) {
        if (TrnChunkBoxIsSet(box, v)) return v;
        v = (v - 1) / 4;
    }
    return v != 0 && TrnChunkBoxIsSet(box, v) ? v : 0;
}

void TrnChunkBoxBuildLeafList(TrnChunkBox* box) {
    const TrnTable& t = TrnTableGet();
    uint32_t* stack = static_cast<uint32_t*>(SpaceAlloc(4 * kTrnBlockCount, 0));
    uint16_t* list = static_cast<uint16_t*>(SpaceAlloc(2 * 1024, 0));
    uint32_t depth = 0, count = 0;
    stack[depth++] = 0;
    while (depth != 0) {
        uint32_t v = stack[--depth];
        // A split sets all four child bits together, so the first child's bit answers for the
        // four. The range test keeps single cells from being asked for children.
        if (v < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * v + 1)) {
            uint32_t c[4];
            c[0] = 4 * v + 1 + t.blockCurveState[v];
            for (uint32_t k = 1; k < 4; ++k) c[k] = t.blockCurveNext[c[k - 1]];
            // Pushed last to first, so that they are popped in the order of the visiting loop.
            for (uint32_t k = 4; k-- > 0;) stack[depth++] = c[k];
        } else {
            ASSERTMSG(count < 1024, "TrnChunkBox");
            list[count++] = static_cast<uint16_t>(v);
        }
    }
    // Freed first, so that the new list can reuse these links.
    TrnChainFree(box->pool, box->head);
    box->head = count > 4 ? TrnChainAlloc(box->pool, count - 4) : 0;
    box->count = static_cast<uint16_t>(count);
    box->filled = 0;
    for (uint32_t i = 0; i < count && i < 4; ++i) box->inlineIds[box->filled++] = list[i];
    box->cursor = box->head;
    uint32_t at = 0;
    while (box->filled < count) {
        box->pool->links[box->cursor].values[at++] = list[box->filled++];
        // The cursor moves on only when more leaves follow, so it ends on the last link. With 22
        // leaves, 4 are inline, 16 fill the first link and 2 go into the second.
        if (at == 16 && box->filled < count) {
            box->cursor = box->pool->links[box->cursor].next;
            at = 0;
        }
    }
    SpaceFree(list);
    SpaceFree(stack);
}

// Ids past the fourth cost a walk from the head: leaf 20 is one hop along, at value 0.
uint32_t TrnChunkBoxGetLeaf(const TrnChunkBox* box, uint32_t i) {
    ASSERTMSG(i < box->count, "TrnChunkBox");
    if (i < 4) return box->inlineIds[i];
    uint16_t link = box->head;
    for (uint32_t k = (i - 4) / 16; k > 0; --k) link = box->pool->links[link].next;
    return box->pool->links[link].values[(i - 4) % 16];
}

void TrnChunkConstruct(TrnChunk* chunk, TrnChunkSet* set) {
    TrnChunkBoxConstruct(&chunk->lodState, &set->chain);
    TrnChunkBoxConstruct(&chunk->lodPrevious, &set->chain);
    TrnChunkInit(chunk, set);
}

// Serves new and recycled chunks. Handles are overwritten without being closed, so a used chunk
// must go through TrnChunkClear first. The fresh flags also drop the released bit, which the
// setters assert against.
void TrnChunkInit(TrnChunk* chunk, TrnChunkSet* set) {
    chunk->column = chunk->row = 0;
    chunk->originX = chunk->originY = 0;
    for (TrnChunk*& n : chunk->neighbours) n = nullptr;
    chunk->afterNeighbours = 0;
    for (float& h : chunk->cornerHeights) h = 0;
    chunk->newIndices.Free();
    chunk->indexCount = chunk->vertexCount = 0;
    for (TrnEdgeChain& e : chunk->edgeChains) e = {};
    chunk->edgeConstraints = chunk->edgePending = 0;
    for (HHandle& h : chunk->handles) h = nullptr;
    // One allocation holds both tables and survives a release, so a recycled chunk keeps it.
    if (chunk->blockPeaks == nullptr) {
        ASSERTMSG(chunk->errorTable == nullptr, "TrnChunk");
        chunk->blockPeaks =
            static_cast<uint16_t*>(ALLOC(2 * kTrnSplitBlockCount + kTrnSplitBlockCount));
        chunk->errorTable = reinterpret_cast<uint8_t*>(chunk->blockPeaks + kTrnSplitBlockCount);
    }
    TrnChunkBoxReset(&chunk->lodState, &set->chain);
    TrnChunkBoxReset(&chunk->lodPrevious, &set->chain);
    // Points into the chunk itself, so a chunk must not be copied or moved in memory.
    chunk->lodBuilt = &chunk->lodState;
    chunk->stateFlags = kTrnChunkInitFlags;
    chunk->geometryWords[0] = chunk->geometryWords[1] = 0xFFFFFFFFu;
    chunk->geometryWords[2] = 0;
}

// Gives up handles, indices and leaf chains but keeps the tables and bit arrays for reuse. What is
// given up is zeroed, so TrnChunkDestruct can run this again on a released chunk.
void TrnChunkClear(TrnChunk* chunk) {
    for (HHandle& h : chunk->handles) {
        HandleCloseSafe(h);
        h = nullptr;
    }
    chunk->newIndices.Free();
    for (TrnChunkBox* box : {&chunk->lodState, &chunk->lodPrevious}) {
        TrnChainFree(box->pool, box->head);
        box->head = box->cursor = box->count = box->filled = 0;
    }
    chunk->stateFlags |= kTrnChunkReleased;
}

void TrnChunkDestruct(TrnChunk* chunk) {
    TrnChunkClear(chunk);
    ASSERTMSG(chunk->blockPeaks != nullptr, "TrnChunk");
    // errorTable lies in the same block and needs no free of its own.
    FREE(chunk->blockPeaks);
    chunk->blockPeaks = nullptr;
    chunk->errorTable = nullptr;
    TrnChunkBoxDestruct(&chunk->lodState);
    TrnChunkBoxDestruct(&chunk->lodPrevious);
}

// Rows run down from rect[3]: with rect {0, 0, 6144, 6144}, chunk (1, 0) gets the origin (3072,
// 6144).
void TrnChunkSetPosition(TrnChunk* chunk, uint32_t cx, uint32_t cy, const float rect[4]) {
    ASSERTMSG(!(chunk->stateFlags & kTrnChunkReleased), "TrnChunk");
    chunk->column = cx;
    chunk->row = cy;
    chunk->originX = rect[0] + 3072.0f * float(cx);
    chunk->originY = rect[3] - 3072.0f * float(cy);
}

void TrnChunkSetCornerHeights(TrnChunk* chunk, const float heights[4]) {
    for (uint32_t i = 0; i < 4; ++i) chunk->cornerHeights[i] = heights[i];
}

namespace {

// The slot holds its own duplicate, so the caller still owns the handle passed in. flagBit ends up
// set only if 0x2000 is set; a flagBit of 0 leaves the flags alone.
void pSetHandle(TrnChunk* chunk, uint32_t slot, HHandle handle, uint32_t flagBit) {
    ASSERTMSG(!(chunk->stateFlags & kTrnChunkReleased), "TrnChunk");
    HandleCloseSafe(chunk->handles[slot]);
    chunk->handles[slot] = handle != nullptr ? HandleDuplicate(handle) : nullptr;
    if (flagBit != 0) {
        chunk->stateFlags &= ~flagBit;
        if (chunk->stateFlags & 0x2000) chunk->stateFlags |= flagBit;
    }
}

}  // namespace

void TrnChunkSetGeometry(TrnChunk* chunk, HHandle handle) {
    pSetHandle(chunk, kTrnSlotGeometry, handle, 0x8000);
}
void TrnChunkSetMaterial(TrnChunk* chunk, HHandle handle) {
    pSetHandle(chunk, kTrnSlotMaterial, handle, 0x10000);
}
void TrnChunkSetLightTexture(TrnChunk* chunk, HHandle handle) {
    pSetHandle(chunk, kTrnSlotLightTexture, handle, 0);
}

void TrnChunkSetConstruct(TrnChunkSet* set, const uint32_t size[2]) {
    set->chain.links.GrowCount(1, true);  // link 0 stands for none
    set->chain.freeHead = 0;
    set->chunksAcross = size[0] / 32;
    set->chunksDown = size[1] / 32;
    set->grid.GrowCount(set->chunksAcross * set->chunksDown, true);
}

// Chunks go before the pool because destroying them returns chains to it. Released chunks still
// own tables and bit arrays, so the reuse list is destroyed as well.
void TrnChunkSetDestruct(TrnChunkSet* set) {
    for (TrnChunk*& c : set->grid)
        if (c != nullptr) {
            TrnChunkDestruct(c);
            delete c;
            c = nullptr;
        }
    for (TrnChunk* c : set->reuse) {
        TrnChunkDestruct(c);
        delete c;
    }
    set->reuse.Free();
    set->grid.Free();
    set->chain.links.Free();
    set->chain.freeHead = 0;
}

// A new or recycled chunk comes back with column, row and origin 0; the caller has to place it
// with TrnChunkSetPosition.
TrnChunk* TrnChunkSetGet(TrnChunkSet* set, uint32_t cx, uint32_t cy) {
    ASSERTMSG(cx < set->chunksAcross && cy < set->chunksDown, "TrnChunk");
    TrnChunk*& slot = set->grid[cy * set->chunksAcross + cx];
    if (slot != nullptr) return slot;
    if (!set->reuse.Empty()) {
        TrnChunk* c = set->reuse[0];
        set->reuse.RemoveOrdered(0);
        ASSERTMSG(c->stateFlags & kTrnChunkReleased, "TrnChunk");
        TrnChunkInit(c, set);
        slot = c;
    } else {
        slot = new TrnChunk();
        TrnChunkConstruct(slot, set);
    }
    return slot;
}

// The object lives on in the reuse list and may return for another place, so callers must not keep
// pointers to it.
void TrnChunkSetRelease(TrnChunkSet* set, uint32_t cx, uint32_t cy) {
    ASSERTMSG(cx < set->chunksAcross && cy < set->chunksDown, "TrnChunk");
    TrnChunk*& slot = set->grid[cy * set->chunksAcross + cx];
    ASSERTMSG(slot != nullptr, "TrnChunk");
    TrnChunkClear(slot);
    set->reuse.Append(slot);
    slot = nullptr;
}

// A slot must be empty here and held in TrnScratchGet and TrnScratchFree.
void TrnScratchAlloc(uint32_t slot) {
    ASSERTMSG(slot < 4 && pScratch().slots[slot] == nullptr, "TrnChunk");
    pScratch().slots[slot] = SpaceAlloc(kScratchBytes, 0);
}

void* TrnScratchGet(uint32_t slot) {
    ASSERTMSG(slot < 4 && pScratch().slots[slot] != nullptr, "TrnChunk");
    return pScratch().slots[slot];
}

void TrnScratchFree(uint32_t slot) {
    ASSERTMSG(slot < 4 && pScratch().slots[slot] != nullptr, "TrnChunk");
    SpaceFree(pScratch().slots[slot]);
    pScratch().slots[slot] = nullptr;
}

// out must hold 6144 indices; the largest written is 4095.
void TrnFillQuadIndices(uint16_t* out) {
    for (uint32_t k = 0; k < 1024; ++k) {
        const uint16_t b = static_cast<uint16_t>(4 * k);
        const uint16_t q[6] = {
            b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
        std::memcpy(out + 6 * k, q, sizeof q);
    }
}

void TrnScratchReleaseAll() {
    for (void*& slot : pScratch().slots)
        if (slot != nullptr) {
            SpaceFree(slot);
            slot = nullptr;
        }
}
