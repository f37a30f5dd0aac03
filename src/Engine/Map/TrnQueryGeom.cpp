// Ground geometry under a circle or a quadrilateral, for decals on the terrain.
#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/graphics/GrGeoset.h"

namespace {

// Tested against a chunk's stateFlags in pGather. A chunk whose bit is clear is gathered cell by
// cell, just like a null grid entry.
constexpr uint32_t kLoaded = 0x10;

// Scratch buffers shared by every call. The points are refilled on each gather, while the indices
// only ever grow and always hold 0, 1, 2 and so on, so two gathers must not overlap.
struct GeomState {
    Array<Vector3> points{ArrayStep{21}};
    Array<uint16_t> indices;
};

GeomState& pGeom() {
    static GeomState state;
    return state;
}

// The shape the triangles are tested against, in world (x, y).
struct Shape {
    bool circle;
    float cx, cy, r;
    Vector2 q[4];  // the quadrilateral, clockwise after normalising
};

// Twice the signed area of a, b, p. With y up it is positive when p lies left of a to b, negative
// when right and 0 when on the line.
float pCross(const Vector2& a, const Vector2& b, const Vector2& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Needs a convex quadrilateral in clockwise order, where an inside point is right of all four
// edges. A point exactly on an edge counts as outside.
bool pInQuad(const Shape& s, const Vector2& p) {
    for (uint32_t i = 0; i < 4; ++i)
        if (!(pCross(s.q[i], s.q[(i + 1) % 4], p) < 0.0f)) return false;
    return true;
}

// True only for a proper crossing, with each segment's ends strictly on opposite sides of the
// other. Touching ends and collinear overlaps give false.
bool pSegmentsCross(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
    const float d1 = pCross(c, d, a), d2 = pCross(c, d, b);
    const float d3 = pCross(a, b, c), d4 = pCross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
           d4 != 0;
}

// Segment a..b against the box (slab test).
bool pSegmentBox(const Vector2& a, const Vector2& b, float x0, float y0, float x1, float y1) {
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b.x - a.x, b.y - a.y}, o[2] = {a.x, a.y};
    const float lo[2] = {x0, y0}, hi[2] = {x1, y1};
    for (uint32_t k = 0; k < 2; ++k) {
        // Parallel to this axis: dividing would fail, so the start alone decides. A zero-length
        // segment thus becomes a point-in-box test.
        if (d[k] == 0.0f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Square [x0, x1] x [y0, y1] (world) against the shape.
bool pSquareMeets(const Shape& s, float x0, float y0, float x1, float y1) {
    if (s.circle) {
        // Distance from the centre to the nearest point of the square, 0 on an axis where the
        // centre is within its span. Merely touching the circle does not count.
        const float dx = s.cx < x0 ? x0 - s.cx : s.cx > x1 ? s.cx - x1 : 0.0f;
        const float dy = s.cy < y0 ? y0 - s.cy : s.cy > y1 ? s.cy - y1 : 0.0f;
        return dx * dx + dy * dy < s.r * s.r;
    }
    // The edge test also catches a quadrilateral wholly inside the square. The corner test below
    // is for the opposite case, a square that no edge reaches.
    for (uint32_t i = 0; i < 4; ++i) {
        if (pSegmentBox(s.q[i], s.q[(i + 1) % 4], x0, y0, x1, y1)) return true;
    }
    const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (const Vector2& c : corners)
        if (pInQuad(s, c)) return true;
    return false;
}

// Works in x and y only, so heights never decide whether a triangle is kept.
bool pTriangleMeets(const Shape& s, const Vector3 p[3]) {
    const Vector2 v[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
    if (s.circle) {
        const Vector2 c = {s.cx, s.cy};
        const float r2 = s.r * s.r;
        for (const Vector2& a : v) {
            const float dx = a.x - c.x, dy = a.y - c.y;
            if (dx * dx + dy * dy < r2) return true;
        }
        // Either winding: the centre on one side of all three edges.
        const float e0 = pCross(v[0], v[1], c), e1 = pCross(v[1], v[2], c),
                    e2 = pCross(v[2], v[0], c);
        if ((e0 <= 0 && e1 <= 0 && e2 <= 0) || (e0 >= 0 && e1 >= 0 && e2 >= 0)) return true;
        for (uint32_t i = 0; i < 3; ++i)
            if (MathPointSegmentDistSq(c, v[i], v[(i + 1) % 3]) < r2) return true;
        return false;
    }
    for (const Vector2& a : v)
        if (pInQuad(s, a)) return true;
    // Covers a quadrilateral lying inside one large triangle, where no triangle vertex is inside
    // it and no edges cross.
    for (const Vector2& q : s.q) {
        const float e0 = pCross(v[0], v[1], q), e1 = pCross(v[1], v[2], q),
                    e2 = pCross(v[2], v[0], q);
        if ((e0 < 0 && e1 < 0 && e2 < 0) || (e0 > 0 && e1 > 0 && e2 > 0)) return true;
    }
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            if (pSegmentsCross(v[i], v[(i + 1) % 3], s.q[j], s.q[(j + 1) % 4])) return true;
    return false;
}

// Turns chunk-local samples into world points. Rows run down while world y runs up, so At(2, 3) is
// ox + 192, oy - 288. Indices reach 32, the sample shared with the next chunk.
struct ChunkFrame {
    const Terrain* t;
    uint32_t sx, sy;  // the chunk's first sample
    float ox, oy;     // world position of that sample
    Vector3 At(uint32_t i, uint32_t j) const {
        return {ox + 96.0f * float(i), oy - 96.0f * float(j), *t->map.heights.Cell(sx + i, sy + j)};
    }
};

void pAppend(const Vector3& a, const Vector3& b, const Vector3& c) {
    Array<Vector3>& pts = pGeom().points;
    pts.Append(a);
    pts.Append(b);
    pts.Append(c);
}

bool pBit(const uint8_t* bits, uint32_t i) { return (bits[i >> 3] >> (i & 7)) & 1; }

// A loaded chunk's triangles as drawn: leaf blocks of its built box, then
// each leaf's local triangle tree.
void pGatherDrawn(const Shape& s, const ChunkFrame& f, const TrnChunk* chunk) {
    const TrnTable& tab = TrnTableGet();
    const TrnChunkBox* box = chunk->lodBuilt ? chunk->lodBuilt : &chunk->lodState;
    // The triangle-split bits follow the block-split bits in the same array.
    const uint8_t* nodeBits = box->bits + kTrnSplitBytes;
    uint32_t stack[64];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const uint32_t b = stack[--depth];
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1];
        const uint32_t side = tab.blockSize[b];
        const Vector3 tl = f.At(ox, oy), br = f.At(ox + side, oy + side);
        // The root skips this test because pGather already chose the chunk by the shape's bounds.
        // World y falls with the row, so br.y is the lower bound.
        if (b != 0 && !pSquareMeets(s, tl.x, br.y, br.x, tl.y)) continue;
        if (b < kTrnSplitBlockCount && TrnChunkBoxIsSet(box, 4 * b + 1)) {
            // Children are 4b + 1 to 4b + 4, pushed in reverse so the first is popped first. The
            // unsigned counter stops at 4b, so even b = 0 does not wrap.
            for (uint32_t c = 4 * b + 4; c >= 4 * b + 1; --c) stack[depth++] = c;
            continue;
        }
        // The leaf's local tree: the chunk tree's shape scaled to the block.
        const uint32_t offset = tab.blockTreeOffset[b];
        // Nodes below this number can have children. Side 2 gives 6: nodes 0 to 5 may split, and 6
        // to 13 are the 8 triangles of its 4 cells. Side 1 gives 0, leaving just the two roots.
        const uint32_t splittable = 2 * side * side - 2;
        uint32_t nodes[64];
        uint32_t n = 0;
        nodes[n++] = 1;
        nodes[n++] = 0;
        while (n) {
            const uint32_t k = nodes[--n];
            Vector3 p[3];
            for (uint32_t i = 0; i < 3; ++i) {
                const uint32_t* g = tab.vertexGridPos[tab.nodeVertices[k][i]];
                // Table positions span 0 to 32. Multiplying before the division keeps the integer
                // result exact: position 4 in a block of side 8 gives 1.
                p[i] = f.At(ox + g[0] * side / 32, oy + g[1] * side / 32);
            }
            // Rejecting a node drops its whole subtree, so descendants are never tested.
            if (!pTriangleMeets(s, p)) continue;
            // Either child's bit splits the node, and then both children are visited.
            if (k < splittable &&
                (pBit(nodeBits, offset + 2 * k + 2) || pBit(nodeBits, offset + 2 * k + 3))) {
                nodes[n++] = 2 * k + 3;
                nodes[n++] = 2 * k + 2;
                continue;
            }
            pAppend(p[0], p[1], p[2]);
        }
    }
}

// A chunk without an object: both triangles of every cell that meets the shape.
void pGatherCells(const Shape& s, const ChunkFrame& f) {
    for (uint32_t j = 0; j < 32; ++j)
        for (uint32_t i = 0; i < 32; ++i) {
            const Vector3 tl = f.At(i, j), tr = f.At(i + 1, j);
            const Vector3 bl = f.At(i, j + 1), brc = f.At(i + 1, j + 1);
            // The test is per cell, so one of the two triangles may lie outside the shape. A fully
            // covered chunk adds 6144 points, so three of them exceed the limit.
            if (!pSquareMeets(s, tl.x, bl.y, tr.x, tl.y)) continue;
            pAppend(tl, tr, bl);
            pAppend(tr, brc, bl);
        }
}

void pEmpty(HHandle* geoset, uint32_t* signature, uint32_t* changed) {
    *signature = 0;
    HandleCloseSafe(*geoset);
    *geoset = nullptr;
    *changed = 1;
}

// Clips the bounds to the terrain, collects triangles from the active chunks they touch, then
// replaces the caller's geoset only if the points changed.
void pGather(const Terrain* t, const Shape& s, const float box[4], HHandle* geoset,
             uint32_t* signature, uint32_t* changed) {
    const float l = std::fmax(box[0], t->rect[0]), r = std::fmin(box[2], t->rect[2]);
    const float b = std::fmax(box[1], t->rect[1]), tp = std::fmin(box[3], t->rect[3]);
    GeomState& g = pGeom();
    g.points.SetCount(0);
    if (r > l && tp > b) {
        const uint32_t* active = t->update.activeRect;
        // Columns are end exclusive: from 2000 to 4000 units past the left edge gives chunks 0 and
        // 1. Rows below count down from the top edge, rect[3].
        const uint32_t c0 = std::max(MathFloorU((l - t->rect[0]) / 3072.0f), active[0]);
        const uint32_t c1 = std::min(MathCeilU((r - t->rect[0]) / 3072.0f), active[2]);
        const uint32_t r0 = std::max(MathFloorU((t->rect[3] - tp) / 3072.0f), active[1]);
        const uint32_t r1 = std::min(MathCeilU((t->rect[3] - b) / 3072.0f), active[3]);
        for (uint32_t cy = r0; cy < r1 && cy < t->chunksDown; ++cy)
            for (uint32_t cx = c0; cx < c1 && cx < t->chunksAcross; ++cx) {
                const ChunkFrame f = {t, 32 * cx, 32 * cy, t->rect[0] + 3072.0f * float(cx),
                                      t->rect[3] - 3072.0f * float(cy)};
                const TrnChunk* chunk = t->chunks.grid[cy * t->chunksAcross + cx];
                if (chunk && (chunk->stateFlags & kLoaded))
                    pGatherDrawn(s, f, chunk);
                else
                    pGatherCells(s, f);
            }
    }
    const uint32_t count = g.points.Count();
    if (count == 0) {
        pEmpty(geoset, signature, changed);
        return;
    }
    if (count > kTrnGeometryMaxPoints) {
        LogPrintfA(2, "Terrain: %u ground points under a decal are more than one geometry holds.",
                   count);
        pEmpty(geoset, signature, changed);
        return;
    }
    // Heights are part of the hashed points, so a ground edit or a change in refinement alters the
    // signature even when the shape stays put.
    const uint32_t hash = HashKeyBytes(g.points.Data(), count * sizeof(Vector3)) ^ count;
    // The handle is checked too, since a matching signature is no use without a geoset to keep.
    if (*geoset && hash == *signature) {
        *changed = 0;
        return;
    }
    *signature = hash;
    // The index list is filled to an even length, 10 entries for 9 points, though only count of
    // them are passed on.
    const uint32_t even = (count + 1) & ~1u;
    if (g.indices.Count() < even) {
        const uint32_t from = g.indices.Count();
        g.indices.GrowCount(even);
        for (uint32_t i = from; i < even; ++i) g.indices[i] = uint16_t(i);
    }
    HandleCloseSafe(*geoset);
    *geoset = GrGeosetCreate(count, GR_FVF_POSITION, g.points.Data(), count, g.indices.Data(), 0);
    *changed = 1;
}

}  // namespace

void TrnQueryCircleGeometry(const Terrain* t, const float circle[3], HHandle* geoset,
                            uint32_t* signature, uint32_t* changed) {
    ASSERTMSG(t && circle && geoset && signature && changed, "TrnQueryGeom");
    // Written as a negation so that a NaN radius is treated like zero or a negative one.
    if (!(circle[2] > 0.0f)) {
        pEmpty(geoset, signature, changed);
        return;
    }
    Shape s{};
    s.circle = true;
    s.cx = circle[0];
    s.cy = circle[1];
    s.r = circle[2];
    const float box[4] = {s.cx - s.r, s.cy - s.r, s.cx + s.r, s.cy + s.r};
    pGather(t, s, box, geoset, signature, changed);
}

void TrnQueryQuadGeometry(const Terrain* t, const float corners[4][2], HHandle* geoset,
                          uint32_t* signature, uint32_t* changed) {
    ASSERTMSG(t && corners && geoset && signature && changed, "TrnQueryGeom");
    Shape s{};
    s.circle = false;
    float box[4] = {corners[0][0], corners[0][1], corners[0][0], corners[0][1]};
    for (uint32_t i = 0; i < 4; ++i) {
        s.q[i] = {corners[i][0], corners[i][1]};
        box[0] = std::fmin(box[0], corners[i][0]);
        box[1] = std::fmin(box[1], corners[i][1]);
        box[2] = std::fmax(box[2], corners[i][0]);
        box[3] = std::fmax(box[3], corners[i][1]);
    }
    // Either order of corners: the inside tests take them clockwise.
    float area = 0.0f;
    // Sums to twice the signed area, positive for counterclockwise corners. (0,0), (1,0), (1,1),
    // (0,1) gives 2, and swapping corners 1 and 3 reverses the order while keeping the same
    // outline.
    for (uint32_t i = 0; i < 4; ++i) area += pCross({0, 0}, s.q[i], s.q[(i + 1) % 4]);
    if (area > 0.0f) std::swap(s.q[1], s.q[3]);
    pGather(t, s, box, geoset, signature, changed);
}
