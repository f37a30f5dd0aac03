// Chunk level of detail: block roughness and the block choice.
#include "Engine/Map/TrnLod.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTable.h"

namespace {

// Points on the plane satisfy n * p + d = 0. With the normal at unit length, the same sum gives
// any other point's signed distance.
struct Plane3 {
    float nx, ny, nz, d;
};

Plane3 pPlane(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 u = {b.x - a.x, b.y - a.y, b.z - a.z};
    const Vector3 v = {c.x - a.x, c.y - a.y, c.z - a.z};
    Vector3 n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    float s = n.x * n.x + n.y * n.y + n.z * n.z;
    MathFastRsqrt(&s);
    n *= s;
    return {n.x, n.y, n.z, -(n.x * a.x + n.y * a.y + n.z * a.z)};
}

// A block counts as split when its first child, 4 * b + 1, is set in the box. Blocks from
// kTrnSplitBlockCount on have no children, so the range test must come first.
bool pSplit(const TrnChunkBox* box, uint32_t b) {
    return b < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * b + 1);
}

// A neighbour already queued is refused, which keeps it from being listed twice.
bool pSplitFree(TrnChunk* n) {
    return n != nullptr && (n->stateFlags & kTrnChunkLoaded) &&
           !(n->stateFlags & kTrnChunkDecimateQueued);
}

}  // namespace

void TrnLodComputeErrors(const Terrain* t, TrnChunk* chunk) {
    ASSERTMSG(t != nullptr && chunk != nullptr, "TrnLod");
    const TrnTable& tab = TrnTableGet();
    const uint32_t bx = 32 * chunk->column, by = 32 * chunk->row;
    const auto h = [&](uint32_t i, uint32_t j) { return *t->map.heights.Cell(bx + i, by + j); };
    for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) {
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        const uint32_t s = tab.blockSize[b];
        const float w = 96.0f * float(s);
        const Vector3 p00 = {0, 0, h(ox, oy)}, p10 = {w, 0, h(ox + s, oy)};
        const Vector3 p01 = {0, -w, h(ox, oy + s)}, p11 = {w, -w, h(ox + s, oy + s)};
        // Both planes split along the anti-diagonal, whatever the triangulation.
        const Plane3 a = pPlane(p00, p10, p01), pb = pPlane(p01, p10, p11);
        float sum = 0.0f;
        for (uint32_t j = 0; j <= s; ++j)
            for (uint32_t i = 0; i <= s; ++i) {
                const Plane3& q = i + j > s ? pb : a;
                const float dist = q.nx * 96.0f * float(i) - q.ny * 96.0f * float(j) +
                                   q.nz * h(ox + i, oy + j) + q.d;
                sum += dist * dist;
            }
        // The root of the summed squares is divided by the number of samples and scaled by 4. For
        // a flat block of side 2 whose centre alone is 27 units high, that is 4 * 27 / 9 = 12.
        // Values are capped at 255 to fit the byte table.
        MathFastSqrt(&sum);
        float inv = float((s + 1) * (s + 1));
        MathFastRecip(&inv);
        const uint32_t e = MathRoundU(4.0f * sum * inv);
        chunk->errorTable[b] = uint8_t(e > 255 ? 255 : e);
    }
}

uint32_t TrnLodDistanceTarget(float v) {
    // Far cameras give huge values: the target is capped long before the
    // conversion could overflow.
    const float kf = v > 0.0f ? std::floor(v * 0.6666667f) : 0.0f;
    const uint32_t k = kf >= float(1u << 20) ? 1u << 20 : uint32_t(kf);
    // For v = 5, k is 3 and n is 7, so the target is 4. Zero, negative and NaN distances give k =
    // 0 and the finest target, 1.
    const uint32_t n = 2 * k + 1;
    uint32_t target = 1;
    while (target * 2 <= n) target *= 2;
    return target;
}

void TrnLodPredecimate(TrnChunk* chunk, const float camera[3], Array<TrnChunkPos>* decimateList) {
    ASSERTMSG(chunk != nullptr && camera != nullptr && decimateList != nullptr, "TrnLod");
    const TrnTable& tab = TrnTableGet();
    TrnChunkBox* cur = &chunk->lodState;
    TrnChunkBox* prev = &chunk->lodPrevious;
    TrnChunkBoxCopy(prev, cur);
    uint32_t changedSides = 0;
    bool changed;
    if (chunk->stateFlags & kTrnChunkEveryTriangle) {
        TrnChunkBoxSetFull(cur);
        changed = cur->signature != prev->signature;
        if (changed) changedSides = 15;
    } else {
        const Vector3 corners[4] = {
            {chunk->originX, chunk->originY, chunk->cornerHeights[0]},
            {chunk->originX + 3072.0f, chunk->originY, chunk->cornerHeights[1]},
            {chunk->originX, chunk->originY - 3072.0f, chunk->cornerHeights[2]},
            {chunk->originX + 3072.0f, chunk->originY - 3072.0f, chunk->cornerHeights[3]}};
        float value[4];
        for (uint32_t i = 0; i < 4; ++i) {
            const float dx = camera[0] - corners[i].x, dy = camera[1] - corners[i].y,
                        dz = camera[2] - corners[i].z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            float d = d2;
            MathFastSqrt(&d);
            // The fourth-power term is small near the camera and takes over far away. At d = 10000
            // it adds 1000, giving a value of 2.2 and a target of 2; at d = 50000 the value is
            // about 135 and the target exceeds a whole chunk.
            value[i] = 0.0002f * (d + 1e-13f * d2 * d2);
        }
        TrnChunkBoxReset(cur, cur->pool);
        // Each visit pops one block and pushes at most four, and only sides 32 to 4 push, so no
        // more than 13 entries are in use at once.
        uint32_t stack[4 * 5 + 1];
        uint32_t depth = 0;
        stack[depth++] = 0;
        while (depth != 0) {
            const uint32_t b = stack[--depth];
            const uint32_t s = tab.blockSize[b];
            ASSERTMSG(s >= 2, "TrnLod");
            const float fx = float(tab.blockOrigin[b][0]) / 32.0f;
            const float fy = float(tab.blockOrigin[b][1]) / 32.0f;
            const float top = value[0] + (value[1] - value[0]) * fx;
            const float bottom = value[2] + (value[3] - value[2]) * fx;
            uint32_t target = std::min(TrnLodDistanceTarget(top + (bottom - top) * fy), s);
            // Smooth ground climbs back toward the block's own side.
            uint32_t node = b;
            // Walks down first children, which share the block's origin, to the descendant whose
            // side equals the target. The distance was taken at that same corner.
            for (uint32_t side = s; side > target; side /= 2) node = 4 * node + 1;
            while (target < s) {
                const uint32_t p = (node - 1) / 4;
                bool smooth = true;
                for (uint32_t c = 4 * p + 1; c <= 4 * p + 4; ++c) {
                    // Blocks of side 1 have no error entry, so they count as 0. The subtraction is
                    // unsigned: a parent at 20 accepts children from 14 to 20, while a child at 21
                    // wraps to a huge value and stops the climb.
                    const uint32_t ec = target < 2 ? 0u : chunk->errorTable[c];
                    if (uint32_t(chunk->errorTable[p]) - ec > 6u) smooth = false;
                }
                if (!smooth) break;
                target *= 2;
                node = p;
            }
            // A block that would stay whole despite a high error is split once; its children then
            // choose their own targets.
            if (target == s && chunk->errorTable[b] > 40) target /= 2;
            if (target < s) {
                if (!pSplit(cur, b)) {
                    TrnChunkBoxSplit(cur, b);
                    if (!pSplit(prev, b)) changedSides |= tab.blockBorderMask[b];
                }
                // Side-1 blocks are never pushed, which the assertion above relies on. Pushing in
                // descending order makes the first child come off the stack first.
                if (s > 2)
                    for (uint32_t c = 4 * b + 4; c >= 4 * b + 1; --c) stack[depth++] = c;
            } else if (pSplit(prev, b)) {
                changedSides |= tab.blockBorderMask[b];
            }
        }
        changed = cur->leafCount != prev->leafCount || cur->signature != prev->signature;
    }
    if (chunk->stateFlags & kTrnChunkForceChange) {
        changed = true;
        chunk->stateFlags &= ~kTrnChunkForceChange;
    }
    if (chunk->stateFlags & kTrnChunkAllSides) changedSides = 15;
    if (!changed) {
        TrnChunkBoxTakeChain(cur, prev);
    } else {
        // Until TrnLodDecimateChunk has rebuilt the trees, lodBuilt refers to the previous choice.
        // That function points it back at lodState and frees the previous chain.
        chunk->lodBuilt = prev;
        if (!(chunk->stateFlags & kTrnChunkDecimateQueued)) {
            chunk->stateFlags |= kTrnChunkDecimateQueued;
            decimateList->Append(TrnChunkPos{chunk->column, chunk->row});
        }
    }
    // Runs even when the chunk's own choice is unchanged, because kTrnChunkAllSides alone can mark
    // every side.
    for (uint32_t side = 0; side < 4; ++side) {
        TrnChunk* n = chunk->neighbours[side];
        if (!(changedSides & (1u << side)) || !pSplitFree(n)) continue;
        n->stateFlags |= kTrnChunkDecimateQueued;
        decimateList->Append(TrnChunkPos{n->column, n->row});
    }
}

void TrnLodBuildIndices(TrnChunk* chunk) {
    ASSERTMSG(chunk != nullptr, "TrnLod");
    ASSERTMSG((chunk->stateFlags & kTrnChunkIndicesWanted) && chunk->newIndices.Count() == 0,
              "TrnLod: index list pending");
    chunk->stateFlags &= ~kTrnChunkIndicesWanted;
    if (chunk->stateFlags & kTrnChunkFullDetail) {
        chunk->indexCount = kTrnFullDetailIndexCount;
        return;
    }
    const TrnTable& tab = TrnTableGet();
    const TrnChunkBox* box = &chunk->lodState;
    const uint8_t* bits = box->bits + kTrnSplitBytes;
    const auto bit = [&](uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; };
    Array<uint16_t>& out = chunk->newIndices;
    uint32_t highest = 0;
    for (uint32_t leaf = 0; leaf < box->count; ++leaf) {
        const uint32_t b = TrnChunkBoxGetLeaf(box, leaf);
        const uint32_t s = tab.blockSize[b], ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        // Node k has children 2 * k + 2 and 2 * k + 3 under the two roots 0 and 1. At side 2,
        // nodes 0 to 5 can split and 6 to 13 are the eight finest triangles.
        const uint32_t offset = tab.blockTreeOffset[b], splittable = 2 * s * s - 2;
        uint32_t stack[64];
        uint32_t depth = 0;
        stack[depth++] = 1;
        stack[depth++] = 0;
        while (depth) {
            const uint32_t k = stack[--depth];
            // Descends if either child is present or the node itself is unmarked, so a triangle is
            // emitted only for a marked node without children or at the finest level.
            if (k < splittable &&
                (bit(offset + 2 * k + 2) || bit(offset + 2 * k + 3) || !bit(offset + k))) {
                stack[depth++] = 2 * k + 3;
                stack[depth++] = 2 * k + 2;
                continue;
            }
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
                // Scales the 32-unit tree square to the block: with side 8 and origin (16, 8),
                // tree point (16, 32) becomes column 20, row 16, entry 548 of the 33-wide grid.
                const uint32_t id = tab.gridVertex[(oy + g[1] * s / 32) * 33 + ox + g[0] * s / 32];
                out.Append(uint16_t(id));
                if (id > highest) highest = id;
            }
        }
    }
    chunk->indexCount = out.Count();
    // Covers ids 0 to the highest one used, including any unused ids between them.
    chunk->vertexCount = out.Count() ? highest + 1 : 0;
}
