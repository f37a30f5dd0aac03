// Triangulation tables: properties of the bisection tree, the vertex
// numbering and the block quadtree with its visiting loops.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "Engine/Map/TrnTable.h"

namespace {

struct Pt {
    int32_t x, y;
    bool operator<(const Pt& o) const { return x != o.x ? x < o.x : y < o.y; }
    bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
};

Pt VertexPos(const TrnTable& t, uint32_t v) {
    return {int32_t(t.vertexGridPos[v][0]), int32_t(t.vertexGridPos[v][1])};
}

// The ends come back sorted because the two triangles on an edge list them in opposite order:
// roots 0 and 1 have 2, 0 and 0, 2.
std::pair<Pt, Pt> Hypotenuse(const TrnTable& t, uint32_t n) {
    Pt a = VertexPos(t, t.nodeVertices[n][1]), b = VertexPos(t, t.nodeVertices[n][2]);
    return b < a ? std::make_pair(b, a) : std::make_pair(a, b);
}

// Both ends must lie on one side: the diagonal from (0, 32) to (32, 0) has both ends on the border
// and still counts as inside.
bool OnBorder(Pt a, Pt b) {
    return (a.x == 0 && b.x == 0) || (a.x == 32 && b.x == 32) || (a.y == 0 && b.y == 0) ||
           (a.y == 32 && b.y == 32);
}

}  // namespace

TEST(TrnTable, RootsAndNode4093AreAsListed) {
    const TrnTable& t = TrnTableGet();
    // Node n splits into 2n + 2 and 2n + 3. A child's first vertex is the midpoint of the parent's
    // hypotenuse, and its own hypotenuse is a leg of the parent: {1, 2, 0} gives {4, 0, 1} and {4,
    // 1, 2}.
    const uint32_t nodes[6][3] = {{1, 2, 0}, {3, 0, 2}, {4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    for (uint32_t n = 0; n < 6; ++n)
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(t.nodeVertices[n][k], nodes[n][k]) << n;
    EXPECT_EQ(t.nodeVertices[4093][0], 1088u);
    EXPECT_EQ(t.nodeVertices[4093][1], 0u);
    EXPECT_EQ(t.nodeVertices[4093][2], 289u);
    EXPECT_EQ(VertexPos(t, 1088), (Pt{1, 32}));
    EXPECT_EQ(VertexPos(t, 289), (Pt{1, 31}));
    EXPECT_EQ(t.nodeBaseNeighbour[4093], 2046u);
    // Sizes by level: 32 at 0 and 1, halving every even level, 1 at level 10.
    const uint32_t sizes[11] = {32, 32, 16, 16, 8, 8, 4, 4, 2, 2, 1};
    for (uint32_t n = 0; n < kTrnNodeCount; ++n)
        ASSERT_EQ(t.nodeSize[n], sizes[TrnTableNodeLevel(n)]) << n;
    // Prefix rule: triangles of level L use only ids below the listed bound.
    const uint32_t maxId[11] = {3, 4, 8, 12, 24, 40, 80, 144, 288, 544, 1088};
    for (uint32_t level = 0; level <= 10; ++level) {
        uint32_t top = 0;
        // Level 1 is nodes 2 to 5. A mesh cut off at a level needs just the start of the vertex
        // list: level 2 stops at id 8, a 3 x 3 grid.
        for (uint32_t n = (2u << level) - 2; n < (4u << level) - 2; ++n)
            for (uint32_t k = 0; k < 3; ++k) top = std::max(top, t.nodeVertices[n][k]);
        EXPECT_EQ(top, maxId[level]) << level;
    }
}

TEST(TrnTable, TrianglesMatchTheirOrientationAndNeighbours) {
    const TrnTable& t = TrnTableGet();
    // Steps in x and y from vertex 0 to vertex 1, then to vertex 2. The second is the first turned
    // from (x, y) to (-y, x) in all eight rows, so the triangles share one winding.
    const int32_t dirs[8][4] = {{1, 0, 0, 1},    {-1, 0, 0, -1},  {0, -1, 1, 0}, {0, 1, -1, 0},
                                {-1, 1, -1, -1}, {-1, -1, 1, -1}, {1, -1, 1, 1}, {1, 1, -1, 1}};
    uint32_t borderHyp = 0;
    for (uint32_t n = 0; n < kTrnNodeCount; ++n) {
        Pt a = VertexPos(t, t.nodeVertices[n][0]), l = VertexPos(t, t.nodeVertices[n][1]),
           r = VertexPos(t, t.nodeVertices[n][2]);
        int32_t leg = int32_t(t.nodeSize[n]);
        // Legs along the orientation's unit steps: full length at even sizes of
        // axis-aligned legs, half the extent for diagonal legs.
        const int32_t* d = dirs[t.nodeOrientation[n]];
        // At level 1 the size is 32 but vertex 0 is the chunk's centre, so each leg goes 16 along
        // both axes.
        int32_t steps = (d[0] != 0 && d[1] != 0) ? leg / 2 : leg;
        ASSERT_EQ(l.x - a.x, d[0] * steps) << n;
        ASSERT_EQ(l.y - a.y, d[1] * steps) << n;
        ASSERT_EQ(r.x - a.x, d[2] * steps) << n;
        ASSERT_EQ(r.y - a.y, d[3] * steps) << n;
        // Neighbour symmetry inside the chunk, translation across its border.
        uint32_t m = t.nodeBaseNeighbour[n];
        ASSERT_LT(m, kTrnNodeCount) << n;
        ASSERT_EQ(TrnTableNodeLevel(m), TrnTableNodeLevel(n)) << n;
        auto h = Hypotenuse(t, n), hm = Hypotenuse(t, m);
        if (OnBorder(h.first, h.second)) {
            ++borderHyp;
            // A border hypotenuse has its neighbour in the next chunk, and the table names the
            // matching node on this chunk's opposite side: an edge at x = 0 pairs with one at x =
            // 32, shifted by -32.
            int32_t dx = h.first.x == h.second.x ? (h.first.x == 0 ? -32 : 32) : 0;
            int32_t dy = h.first.y == h.second.y ? (h.first.y == 0 ? -32 : 32) : 0;
            Pt p0{hm.first.x + dx, hm.first.y + dy}, p1{hm.second.x + dx, hm.second.y + dy};
            ASSERT_TRUE((p0 == h.first && p1 == h.second)) << n;
            ASSERT_EQ(t.nodeOnBorder[n], 1) << n;
        } else {
            ASSERT_EQ(t.nodeBaseNeighbour[m], n) << n;
            ASSERT_TRUE(h == hm) << n;
        }
    }
    // Only odd levels have hypotenuses along the axes. Levels 1, 3, 5, 7 and 9 put 4, 8, 16, 32
    // and 64 of them on the border.
    EXPECT_EQ(borderHyp, 124u);
}

TEST(TrnTable, VertexTablesAreInverse) {
    const TrnTable& t = TrnTableGet();
    std::set<Pt> seen;
    for (uint32_t v = 0; v < kTrnVertexCount; ++v) {
        Pt p = VertexPos(t, v);
        ASSERT_LE(p.x, 32);
        ASSERT_LE(p.y, 32);
        seen.insert(p);
        ASSERT_EQ(t.gridVertex[p.y * 33 + p.x], v);
    }
    EXPECT_EQ(seen.size(), size_t(kTrnVertexCount));
}

TEST(TrnTable, BlocksTileTheChunkAndLoopsAreClosed) {
    const TrnTable& t = TrnTableGet();
    // Blocks 1..4 and their triangles.
    const uint32_t tris[5][2] = {{0, 1}, {7, 8}, {9, 10}, {6, 13}, {12, 11}};
    for (uint32_t b = 0; b < 5; ++b) {
        EXPECT_EQ(t.blockTriangles[b][0], tris[b][0]) << b;
        EXPECT_EQ(t.blockTriangles[b][1], tris[b][1]) << b;
    }
    // The level-2 loop, by origin, from the first child of the first child.
    const uint32_t level2[16][2] = {{0, 8},  {0, 0},  {8, 0},   {8, 8},   {16, 8},  {16, 0},
                                    {24, 0}, {24, 8}, {24, 16}, {24, 24}, {16, 24}, {16, 16},
                                    {8, 16}, {8, 24}, {0, 24},  {0, 16}};
    // Block b has children 4b + 1 to 4b + 4, and its state is the offset of the first one visited.
    // State 0 at the root picks block 1, whose children start at 5.
    uint32_t b = 4 * (1 + t.blockCurveState[0]) + 1 + t.blockCurveState[1 + t.blockCurveState[0]];
    for (uint32_t i = 0; i < 16; ++i, b = t.blockCurveNext[b]) {
        EXPECT_EQ(t.blockOrigin[b][0], level2[i][0]) << i;
        EXPECT_EQ(t.blockOrigin[b][1], level2[i][1]) << i;
    }
    for (uint32_t level = 1; level <= 5; ++level) {
        uint32_t first = ((1u << (2 * level)) - 1) / 3, count = 1u << (2 * level), s = 32 >> level;
        std::set<uint32_t> visited;
        uint32_t at = first;
        for (uint32_t i = 0; i < count; ++i) {
            visited.insert(at);
            uint32_t nx = t.blockCurveNext[at];
            ASSERT_GE(nx, first);
            ASSERT_LT(nx, first + count);
            int32_t dx = int32_t(t.blockOrigin[nx][0]) - int32_t(t.blockOrigin[at][0]);
            int32_t dy = int32_t(t.blockOrigin[nx][1]) - int32_t(t.blockOrigin[at][1]);
            ASSERT_EQ(std::abs(dx) + std::abs(dy), int32_t(s)) << level << " " << at;
            ASSERT_TRUE(dx == 0 || dy == 0);
            at = nx;
        }
        EXPECT_EQ(at, first) << level;
        // Returning to the start is not enough: two separate loops of 8 blocks at level 2 would
        // allow that too, so the visited blocks are counted.
        EXPECT_EQ(visited.size(), size_t(count)) << level;
    }
    // Children in loop order are consecutive; the state names the first child.
    EXPECT_EQ(t.blockCurveState[0], 0);
    for (uint32_t blk = 1; blk < kTrnSplitBlockCount; ++blk) {
        uint32_t c = 4 * blk + 1 + t.blockCurveState[blk];
        ASSERT_TRUE(t.blockCurveState[blk] == 1 || t.blockCurveState[blk] == 2) << blk;
        // Three steps from the first child must stay with the same parent: ids 5 to 8 all give (c
        // - 1) >> 2 = 1.
        for (uint32_t k = 0; k < 3; ++k) {
            c = t.blockCurveNext[c];
            ASSERT_EQ((c - 1) >> 2, blk);
        }
    }
    for (uint32_t blk = kTrnSplitBlockCount; blk < kTrnBlockCount; ++blk)
        ASSERT_EQ(t.blockCurveState[blk], 0);
    // Borders, neighbours and tree offsets.
    for (uint32_t blk = 0; blk < kTrnBlockCount; ++blk) {
        uint32_t x = t.blockOrigin[blk][0], y = t.blockOrigin[blk][1], s = t.blockSize[blk];
        // A block at (0, 24) of size 8 touches x = 0 and y = 32: bits 0 and 3, mask 9.
        uint32_t mask = (x == 0) | (x + s == 32) << 1 | (y == 0) << 2 | (y + s == 32) << 3;
        ASSERT_EQ(t.blockBorderMask[blk], mask) << blk;
        uint32_t right = t.blockNeighbour[blk][1];
        // Neighbours wrap round the chunk: right of x = 24 with size 8 is x = 0.
        ASSERT_EQ(t.blockOrigin[right][0], (x + s) % 32);
        ASSERT_EQ(t.blockOrigin[right][1], y);
        ASSERT_EQ(t.blockNeighbour[right][0], blk);
        // Z order: x bits in even positions, y bits in odd ones.
        uint32_t z = 0;
        // Origin (8, 16) has bit 3 set in x and bit 4 in y, so z = 64 + 512 = 576 and the offset
        // is 2304.
        for (uint32_t bit = 0; bit < 5; ++bit)
            z |= ((x >> bit) & 1) << (2 * bit) | ((y >> bit) & 1) << (2 * bit + 1);
        ASSERT_EQ(t.blockTreeOffset[blk], 4 * z) << blk;
    }
    // The rows stop 1 / 2048 short of 0 and 1, evenly at both ends, so row 16 stays at one half.
    EXPECT_FLOAT_EQ(t.texCoordRow[0], 0.00048828125f);
    EXPECT_FLOAT_EQ(t.texCoordRow[32], 0.99951171875f);
    EXPECT_FLOAT_EQ(t.texCoordRow[16], 0.5f);
}
