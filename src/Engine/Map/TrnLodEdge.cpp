// Chunk level of detail: local triangle trees, the forced splits that keep
// blocks and chunks free of cracks, edge chains and edge passes.
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTable.h"

namespace ILod {

constexpr uint8_t kInterior = 0xFF;

// One value of an edge chain; next is the following node's index + 1.
struct ChainNode {
    uint32_t value;
    uint32_t next;
};

struct State {
    Array<ChainNode> nodes{ArrayStep{32}};
    uint32_t freeHead = 0;  // index + 1, 0 when empty
    Array<uint32_t> work;   // points x | y << 8 of the chunk being refined
    // Per bisection node: the chunk side (0 left, 1 right, 2 up, 3 down) on
    // which its hypotenuse lies, or kInterior.
    uint8_t hypotenuseSide[kTrnNodeCount];
    bool sidesReady = false;
};

State& pState() {
    static State s;
    return s;
}

const uint8_t* pHypotenuseSides() {
    State& s = pState();
    if (!s.sidesReady) {
        const TrnTable& tab = TrnTableGet();
        for (uint32_t k = 0; k < kTrnNodeCount; ++k) {
            const uint32_t* l = tab.vertexGridPos[tab.nodeVertices[k][1]];
            const uint32_t* r = tab.vertexGridPos[tab.nodeVertices[k][2]];
            uint8_t side = kInterior;
            if (l[0] == r[0] && (l[0] == 0 || l[0] == 32)) side = l[0] == 0 ? 0 : 1;
            if (l[1] == r[1] && (l[1] == 0 || l[1] == 32)) side = l[1] == 0 ? 2 : 3;
            s.hypotenuseSide[k] = side;
        }
        s.sidesReady = true;
    }
    return s.hypotenuseSide;
}

// ---- Edge chains -------------------------------------------------------------------

void pChainPush(TrnEdgeChain* c, uint32_t value) {
    State& s = pState();
    if (s.freeHead == 0) {
        // The pool grows 32 nodes at a time, all onto the free list.
        const uint32_t first = s.nodes.Count();
        s.nodes.GrowCount(first + 32);
        for (uint32_t i = 0; i < 32; ++i) s.nodes[first + i].next = i + 1 < 32 ? first + i + 2 : 0;
        s.freeHead = first + 1;
    }
    const uint32_t index = s.freeHead - 1;
    s.freeHead = s.nodes[index].next;
    s.nodes[index] = ChainNode{value, c->head};
    c->head = index + 1;
    ++c->count;
}

bool pChainHas(const TrnEdgeChain* c, uint32_t value) {
    const State& s = pState();
    for (uint32_t n = c->head; n != 0; n = s.nodes[n - 1].next)
        if (s.nodes[n - 1].value == value) return true;
    return false;
}

void pChainRelease(TrnEdgeChain* c) {
    State& s = pState();
    uint32_t n = c->head;
    while (n != 0) {
        const uint32_t next = s.nodes[n - 1].next;
        s.nodes[n - 1].next = s.freeHead;
        s.freeHead = n;
        n = next;
    }
    *c = TrnEdgeChain{};
}

// Whether some value of b is missing from a.
bool pChainNotContained(const TrnEdgeChain* a, const TrnEdgeChain* b) {
    if (a->count < b->count) return true;
    const State& s = pState();
    for (uint32_t n = b->head; n != 0; n = s.nodes[n - 1].next)
        if (!pChainHas(a, s.nodes[n - 1].value)) return true;
    return false;
}

// ---- Local trees -------------------------------------------------------------------

uint32_t pOpposite(uint32_t side) { return side ^ 1; }

struct Refiner {
    TrnChunk* chunk;
    const uint32_t* size;
    Array<TrnEdgeWork>* edgeWork;
    const TrnTable& tab;
    uint8_t* bits;  // the current box's node bits

    bool Bit(uint32_t i) const { return (bits[i >> 3] >> (i & 7)) & 1; }
    void SetBit(uint32_t i) { bits[i >> 3] |= uint8_t(1u << (i & 7)); }

    bool OnTerrainBorder(uint32_t side) const {
        switch (side) {
            case 0:
                return chunk->column == 0;
            case 1:
                return chunk->column + 1 >= size[0];
            case 2:
                return chunk->row == 0;
            default:
                return chunk->row + 1 >= size[1];
        }
    }

    // A vertex at value (1..31) along the chunk side: kept in the side's
    // chain, and the neighbour there is told to match it.
    void BorderVertex(uint32_t side, uint32_t value) {
        if (OnTerrainBorder(side)) return;
        TrnEdgeChain* chain = &chunk->edgeChains[side];
        if (!pChainHas(chain, value)) pChainPush(chain, value);
        TrnChunk* n = chunk->neighbours[side];
        if (n == nullptr || !(n->stateFlags & kTrnChunkLoaded)) return;
        n->edgeConstraints |= uint8_t(1u << pOpposite(side));
        if (!(chunk->edgePending & (1u << side))) {
            chunk->edgePending |= uint8_t(1u << side);
            edgeWork->Append(TrnEdgeWork{chunk->column, chunk->row, side});
        }
    }

    // A new vertex at chunk point (x, y) on a block side.
    void NewVertex(uint32_t x, uint32_t y) {
        if (x == 0 || x == 32 || y == 0 || y == 32) {
            if ((x == 0 || x == 32) && (y == 0 || y == 32)) return;
            if (x == 0) BorderVertex(0, y);
            if (x == 32) BorderVertex(1, y);
            if (y == 0) BorderVertex(2, x);
            if (y == 32) BorderVertex(3, x);
            return;
        }
        pState().work.Append(x | y << 8);
    }

    uint32_t LeafAt(uint32_t cx, uint32_t cy) const {
        const TrnChunkBox* box = &chunk->lodState;
        uint32_t b = 0;
        while (b < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * b + 1)) {
            const uint32_t half = tab.blockSize[b] / 2;
            const uint32_t right = cx >= tab.blockOrigin[b][0] + half;
            const uint32_t down = cy >= tab.blockOrigin[b][1] + half;
            b = 4 * b + 1 + right + 2 * down;
        }
        return b;
    }

    // Point (x, y) of the chunk tree's square (0..32) inside node k (closed).
    bool Contains(uint32_t k, int32_t x, int32_t y) const {
        int32_t p[3][2];
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
            p[i][0] = int32_t(g[0]);
            p[i][1] = int32_t(g[1]);
        }
        int32_t sign = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            const int32_t* a = p[i];
            const int32_t* b = p[(i + 1) % 3];
            const int32_t c = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
            if (c == 0) continue;
            const int32_t sc = c > 0 ? 1 : -1;
            if (sign == 0) sign = sc;
            if (sc != sign) return false;
        }
        return true;
    }

    bool IsVertexOf(uint32_t k, uint32_t x, uint32_t y) const {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
            if (g[0] == x && g[1] == y) return true;
        }
        return false;
    }

    bool IsSplit(uint32_t offset, uint32_t k) const {
        return Bit(offset + 2 * k + 2) || Bit(offset + 2 * k + 3);
    }

    // Splits node k of block b (present, a leaf), first splitting what
    // its base neighbour needs so that the tree stays conforming.
    void Split(uint32_t b, uint32_t k) {
        const uint32_t s = tab.blockSize[b], offset = tab.blockTreeOffset[b];
        ASSERTMSG(k < 2 * s * s - 2, "TrnLod: split below the finest level");
        if (IsSplit(offset, k)) return;
        const uint8_t side = pHypotenuseSides()[k];
        if (side == kInterior) {
            const uint32_t bn = tab.nodeBaseNeighbour[k];
            Present(b, bn);
            SetBit(offset + 2 * k + 2);
            SetBit(offset + 2 * k + 3);
            if (!IsSplit(offset, bn)) {
                SetBit(offset + 2 * bn + 2);
                SetBit(offset + 2 * bn + 3);
            }
            return;
        }
        SetBit(offset + 2 * k + 2);
        SetBit(offset + 2 * k + 3);
        // The hypotenuse lies on the block's side: its midpoint is a new
        // vertex that the block across must share.
        const uint32_t* l = tab.vertexGridPos[tab.nodeVertices[k][1]];
        const uint32_t* r = tab.vertexGridPos[tab.nodeVertices[k][2]];
        const uint32_t mx = (l[0] + r[0]) / 2, my = (l[1] + r[1]) / 2;
        NewVertex(tab.blockOrigin[b][0] + mx * s / 32, tab.blockOrigin[b][1] + my * s / 32);
    }

    // Makes node k of block b present by splitting its ancestors.
    void Present(uint32_t b, uint32_t k) {
        const uint32_t offset = tab.blockTreeOffset[b];
        if (k < 2 || Bit(offset + k)) return;
        const uint32_t parent = (k >> 1) - 1;
        Present(b, parent);
        Split(b, parent);
    }

    // Refines leaf block b until chunk point (x, y) on its side is a vertex.
    void EnsureVertex(uint32_t b, uint32_t x, uint32_t y) {
        const uint32_t s = tab.blockSize[b];
        if (s < 2) return;
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        const uint32_t offset = tab.blockTreeOffset[b], splittable = 2 * s * s - 2;
        const uint32_t lx = (x - ox) * (32 / s), ly = (y - oy) * (32 / s);
        uint32_t k = Contains(0, int32_t(lx), int32_t(ly)) ? 0 : 1;
        for (;;) {
            if (k < splittable && IsSplit(offset, k)) {
                k = Contains(2 * k + 2, int32_t(lx), int32_t(ly)) ? 2 * k + 2 : 2 * k + 3;
                continue;
            }
            if (IsVertexOf(k, lx, ly)) return;
            Split(b, k);
        }
    }

    // Every leaf block that has (x, y) inside one of its sides gets it as a
    // vertex.
    void Require(uint32_t x, uint32_t y) {
        uint32_t seen[4];
        uint32_t n = 0;
        for (uint32_t dy = 0; dy < 2; ++dy)
            for (uint32_t dx = 0; dx < 2; ++dx) {
                if ((dx == 0 && x == 0) || (dx == 1 && x == 32) || (dy == 0 && y == 0) ||
                    (dy == 1 && y == 32))
                    continue;
                const uint32_t b = LeafAt(x - 1 + dx, y - 1 + dy);
                bool known = false;
                for (uint32_t i = 0; i < n; ++i) known = known || seen[i] == b;
                if (known) continue;
                seen[n++] = b;
                const uint32_t s = tab.blockSize[b];
                const uint32_t x0 = tab.blockOrigin[b][0], y0 = tab.blockOrigin[b][1];
                const bool onX = x == x0 || x == x0 + s, onY = y == y0 || y == y0 + s;
                if (onX && onY) continue;  // a corner is always a vertex
                if (onX || onY) EnsureVertex(b, x, y);
            }
    }

    void RunWork() {
        Array<uint32_t>& work = pState().work;
        while (work.Count() != 0) {
            const uint32_t p = work[work.Count() - 1];
            work.SetCount(work.Count() - 1);
            Require(p & 0xFF, p >> 8);
        }
    }
};

}  // namespace ILod

using namespace ILod;

void TrnLodDecimateChunk(TrnChunk* chunk, const uint32_t terrainSize[2],
                         Array<TrnEdgeWork>* edgeWork, Array<TrnChunkPos>* decimateList) {
    ASSERTMSG(chunk != nullptr && terrainSize != nullptr && edgeWork != nullptr &&
                  decimateList != nullptr,
              "TrnLod");
    ASSERTMSG(chunk->stateFlags & kTrnChunkDecimateQueued, "TrnLod: chunk not queued");
    TrnChunkBox* box = &chunk->lodState;
    TrnChunkBoxBuildLeafList(box);
    // The old chains stay for the comparison below; the neighbours' marks
    // that pointed at them go.
    TrnEdgeChain old[4];
    for (uint32_t side = 0; side < 4; ++side) {
        old[side] = chunk->edgeChains[side];
        chunk->edgeChains[side] = TrnEdgeChain{};
        if (TrnChunk* n = chunk->neighbours[side])
            n->edgeConstraints &= uint8_t(~(1u << pOpposite(side)));
    }
    Refiner r{chunk, terrainSize, edgeWork, TrnTableGet(), box->bits + kTrnSplitBytes};
    const TrnTable& tab = r.tab;
    const bool everyTriangle = (chunk->stateFlags & kTrnChunkEveryTriangle) != 0;
    Array<uint32_t>& work = pState().work;
    work.SetCount(0);
    for (uint32_t i = 0; i < box->count; ++i) {
        const uint32_t b = TrnChunkBoxGetLeaf(box, i);
        const uint32_t s = tab.blockSize[b], offset = tab.blockTreeOffset[b];
        if (!everyTriangle) {
            // Only the block's two halves; a side-1 block shares its byte.
            const uint32_t bitsOwned = s == 1 ? 4 : 4 * s * s;
            for (uint32_t k = 0; k < bitsOwned; ++k)
                r.bits[(offset + k) >> 3] &= uint8_t(~(1u << ((offset + k) & 7)));
            r.SetBit(offset);
            r.SetBit(offset + 1);
        }
        const uint32_t x0 = tab.blockOrigin[b][0], y0 = tab.blockOrigin[b][1];
        const uint32_t corners[4][2] = {{x0, y0}, {x0 + s, y0}, {x0, y0 + s}, {x0 + s, y0 + s}};
        for (const auto& c : corners) r.NewVertex(c[0], c[1]);
    }
    if (everyTriangle)
        work.SetCount(0);
    else
        r.RunWork();
    // A neighbour that matched vertices this chunk no longer has is
    // decimated again.
    for (uint32_t side = 0; side < 4; ++side) {
        TrnChunk* n = chunk->neighbours[side];
        if (n != nullptr && (n->stateFlags & kTrnChunkLoaded) &&
            !(n->stateFlags & kTrnChunkDecimateQueued) &&
            pChainNotContained(&chunk->edgeChains[side], &old[side])) {
            n->stateFlags |= kTrnChunkDecimateQueued;
            decimateList->Append(TrnChunkPos{n->column, n->row});
        }
        pChainRelease(&old[side]);
    }
    chunk->lodBuilt = box;
    chunk->stateFlags &= ~(kTrnChunkDecimateQueued | kTrnChunkAllSides);
    TrnChunkBox* prev = &chunk->lodPrevious;
    TrnChainFree(prev->pool, prev->head);
    prev->head = prev->cursor = prev->count = prev->filled = 0;
}

void TrnLodQueueEdges(TrnChunk* chunk, Array<TrnEdgeWork>* edgeWork) {
    ASSERTMSG(chunk != nullptr && edgeWork != nullptr, "TrnLod");
    for (uint32_t side = 0; side < 4; ++side) {
        if (!(chunk->edgeConstraints & (1u << side))) continue;
        TrnChunk* n = chunk->neighbours[side];
        const uint32_t opposite = pOpposite(side);
        if (n == nullptr || !(n->stateFlags & kTrnChunkLoaded) ||
            (n->edgePending & (1u << opposite)))
            continue;
        n->edgePending |= uint8_t(1u << opposite);
        edgeWork->Append(TrnEdgeWork{n->column, n->row, opposite});
    }
}

void TrnLodStitchEdge(TrnChunk* chunk, const uint32_t terrainSize[2], TrnChunk* neighbour,
                      uint32_t side, Array<TrnEdgeWork>* edgeWork) {
    ASSERTMSG(chunk != nullptr && neighbour != nullptr && side < 4, "TrnLod: edge");
    chunk->edgePending &= uint8_t(~(1u << side));
    // A neighbour whose trees are still to be built takes the chain when
    // its own decimation queues its edges.
    if ((neighbour->stateFlags & kTrnChunkDecimateQueued) || neighbour->lodState.count == 0) return;
    Refiner r{neighbour, terrainSize, edgeWork, TrnTableGet(),
              neighbour->lodState.bits + kTrnSplitBytes};
    pState().work.SetCount(0);
    const State& s = pState();
    for (uint32_t n = chunk->edgeChains[side].head; n != 0; n = s.nodes[n - 1].next) {
        const uint32_t v = s.nodes[n - 1].value;
        // The same point in the neighbour's coordinates.
        switch (side) {
            case 0:
                r.Require(32, v);
                break;
            case 1:
                r.Require(0, v);
                break;
            case 2:
                r.Require(v, 32);
                break;
            default:
                r.Require(v, 0);
                break;
        }
        r.RunWork();
    }
}

void TrnLodReleaseChains(TrnChunk* chunk) {
    ASSERTMSG(chunk != nullptr, "TrnLod");
    for (TrnEdgeChain& c : chunk->edgeChains) pChainRelease(&c);
}

uint32_t TrnLodChainValues(const TrnChunk* chunk, uint32_t side, uint32_t* out, uint32_t max) {
    ASSERTMSG(chunk != nullptr && side < 4, "TrnLod");
    const State& s = pState();
    uint32_t count = 0;
    for (uint32_t n = chunk->edgeChains[side].head; n != 0 && count < max; n = s.nodes[n - 1].next)
        out[count++] = s.nodes[n - 1].value;
    return count;
}

void TrnLodShutdown() {
    State& s = pState();
    s.nodes.Free();
    s.freeHead = 0;
    s.work.Free();
}
