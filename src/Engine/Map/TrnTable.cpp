/*
 * Fills the lookup tables behind the chunk subdivision, one derived from another. Six fixed nodes
 * seed the bisection tree, each later node takes its values from its parent and grandparent, and
 * vertex ids are handed out as the nodes are bisected. The block quadtree follows, then the nodes
 * are matched to blocks by position, and last the visiting loops are refined level by level. The
 * order of these steps matters, because each reads tables that earlier ones filled. TrnTableGet
 * runs the whole construction on its first call and returns the same table from then on.
 */
#include "Engine/Map/TrnTable.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

// Children's orientation codes by the parent's (first for child 2n + 2).
constexpr uint8_t kChildOrientation[8][2] = {{4, 5}, {6, 7}, {7, 4}, {5, 6},
                                             {0, 2}, {3, 0}, {1, 3}, {2, 1}};

// Levels hold 1, 4, 16 and so on blocks, so level L starts at (4^L - 1) / 3: 0, 1, 5, 21, 85, 341.
// Level 6 gives 1365, the end of the last level.
uint32_t pBlockLevelStart(uint32_t level) { return ((1u << (2 * level)) - 1) / 3; }

// Block 20 is past the starts 1 and 5 but before 21, so its level is 2.
uint32_t pBlockLevel(uint32_t b) {
    uint32_t level = 0;
    while (level < 5 && b >= pBlockLevelStart(level + 1)) ++level;
    return level;
}

// Block number of the block of a level whose origin is (x, y).
uint32_t pBlockAt(uint32_t level, uint32_t x, uint32_t y, const uint32_t (*origin)[2]) {
    // A linear search within one level, whose origins must already be filled in. Origins are
    // unique only inside a level: block 0 and block 1 both start at (0, 0).
    uint32_t first = pBlockLevelStart(level);
    uint32_t last = pBlockLevelStart(level + 1);
    for (uint32_t b = first; b < last; ++b)
        if (origin[b][0] == x && origin[b][1] == y) return b;
    ASSERTMSG(false, "TrnTable");
    return 0;
}

// True for two blocks of the given size that share a full side; touching at a corner is not
// enough. The larger coordinate comes first in each difference because unsigned values would wrap.
bool pSideNeighbours(const uint32_t a[2], const uint32_t b[2], uint32_t size) {
    uint32_t dx = a[0] > b[0] ? a[0] - b[0] : b[0] - a[0];
    uint32_t dy = a[1] > b[1] ? a[1] - b[1] : b[1] - a[1];
    return (dx == size && dy == 0) || (dx == 0 && dy == size);
}

}  // namespace

// Level L starts at node 2^(L + 1) - 2, that is 0, 2, 6, 14. Node 13 lies between 6 and 14, so it
// is on level 2.
uint32_t TrnTableNodeLevel(uint32_t node) {
    uint32_t level = 0;
    while (level < 10 && node >= (2u << (level + 1)) - 2) ++level;
    return level;
}

TrnTable::TrnTable() {
    // The zeros are used later: the origin and tree offset of block 0 are not assigned anywhere
    // else.
    std::memset(this, 0, sizeof(*this));
    // Root triangles and their children.
    static const uint32_t kPos[5][2] = {{0, 32}, {0, 0}, {32, 0}, {32, 32}, {16, 16}};
    // Nodes 0 to 5 are written out because the neighbour rule below needs a grandparent, which
    // exists from node 6 on.
    static const uint32_t kNodes[6][3] = {{1, 2, 0}, {3, 0, 2}, {4, 0, 1},
                                          {4, 1, 2}, {4, 2, 3}, {4, 3, 0}};
    // For nodes 2 to 5 the neighbour across the hypotenuse wraps round the chunk: node 2 faces the
    // west side, and its neighbour 4 faces the east side.
    static const uint32_t kNeighbours[6] = {1, 0, 4, 5, 2, 3};
    static const uint8_t kOrientation[6] = {0, 1, 4, 5, 6, 7};
    // Vertex 0 is a real id, so an unnumbered position needs a different mark.
    for (uint32_t i = 0; i < 33 * 33; ++i) gridVertex[i] = 0xFFFFFFFFu;
    for (uint32_t v = 0; v < 5; ++v) {
        vertexGridPos[v][0] = kPos[v][0];
        vertexGridPos[v][1] = kPos[v][1];
        gridVertex[kPos[v][1] * 33 + kPos[v][0]] = v;
    }
    for (uint32_t n = 0; n < 6; ++n) {
        for (uint32_t k = 0; k < 3; ++k) nodeVertices[n][k] = kNodes[n][k];
        nodeBaseNeighbour[n] = kNeighbours[n];
        nodeOrientation[n] = kOrientation[n];
        nodeOnBorder[n] = 1;
        nodeSize[n] = 32;
    }
    // Sizes, orientations, neighbours and border flags of levels 2 to 10.
    for (uint32_t n = 6; n < kTrnNodeCount; ++n) {
        // The inverse of the child numbers 2p + 2 and 2p + 3: nodes 6 and 7 both give 2.
        uint32_t p = (n >> 1) - 1;
        uint32_t level = TrnTableNodeLevel(n);
        uint32_t g = (p >> 1) - 1;
        bool first = n == 2 * p + 2;
        // Two bisections halve the extent once, so the size drops at even levels only: 32, 32, 16,
        // 16, 8.
        nodeSize[n] = level % 2 == 0 ? nodeSize[p] / 2 : nodeSize[p];
        nodeOrientation[n] = kChildOrientation[nodeOrientation[p]][first ? 0 : 1];
        bool pEven = p % 2 == 0;
        // Siblings' families meet in pairs: nodes 7 and 8 are each other's neighbours. The other
        // cases go through the grandparent's neighbour: node 6 gets 4 * 1 + 9 = 13, and node 13
        // gets 4 * 0 + 6 = 6.
        if (first)
            nodeBaseNeighbour[n] = pEven ? 4 * nodeBaseNeighbour[g] + 9 : n - 1;
        else
            nodeBaseNeighbour[n] = pEven ? n + 1 : 4 * nodeBaseNeighbour[g] + 6;
        nodeOnBorder[n] = nodeOnBorder[p];
        // At odd levels the flag survives only where node and parent are both even or both odd.
        // Node 14 under 6 has its hypotenuse on the west side and keeps it; its sibling 15 lies
        // inside and loses it, as do all its descendants.
        if (level % 2 == 1 && ((n % 2 == 0 && !pEven) || (n % 2 == 1 && pEven)))
            nodeOnBorder[n] = 0;
    }
    // Vertices: each node's hypotenuse midpoint is its children's apex.
    uint32_t nextId = 5;
    // Ascending order gives each parent its corners before its children need them, and gives
    // coarse levels the lowest vertex ids.
    for (uint32_t n = 0; 2 * n + 3 < kTrnNodeCount; ++n) {
        uint32_t a = nodeVertices[n][0], l = nodeVertices[n][1], r = nodeVertices[n][2];
        uint32_t mx = (vertexGridPos[l][0] + vertexGridPos[r][0]) / 2;
        uint32_t my = (vertexGridPos[l][1] + vertexGridPos[r][1]) / 2;
        uint32_t& m = gridVertex[my * 33 + mx];
        // The two triangles sharing a hypotenuse have the same midpoint; the second finds the id
        // already assigned.
        if (m == 0xFFFFFFFFu) {
            ASSERTMSG(nextId < kTrnVertexCount, "No hypotenuse found\n");
            m = nextId;
            vertexGridPos[nextId][0] = mx;
            vertexGridPos[nextId][1] = my;
            ++nextId;
        }
        uint32_t* c0 = nodeVertices[2 * n + 2];
        uint32_t* c1 = nodeVertices[2 * n + 3];
        // The child order alternates between levels, and the neighbour numbers computed above
        // depend on it. For nodes 0 and 1 this writes the same corners as the fixed list.
        if (TrnTableNodeLevel(n) % 2 == 0) {
            c0[0] = m, c0[1] = r, c0[2] = a;
            c1[0] = m, c1[1] = a, c1[2] = l;
        } else {
            c0[0] = m, c0[1] = a, c0[2] = l;
            c1[0] = m, c1[1] = r, c1[2] = a;
        }
    }
    ASSERTMSG(nextId == kTrnVertexCount, "No hypotenuse found\n");

    // Block quadtree.
    blockSize[0] = 32;
    blockTriangles[0][0] = 0;
    blockTriangles[0][1] = 1;
    for (uint32_t b = 1; b < kTrnBlockCount; ++b) {
        // The low bit of child selects the east half, the high bit the south half. Block 7 has
        // parent 1 and child 2, so with s = 8 its origin is (0, 8).
        uint32_t parent = (b - 1) >> 2;
        uint32_t child = (b - 1) & 3;
        uint32_t s = blockSize[parent] / 2;
        blockSize[b] = s;
        blockOrigin[b][0] = blockOrigin[parent][0] + (child & 1) * s;
        blockOrigin[b][1] = blockOrigin[parent][1] + (child >> 1) * s;
        // A parent's range of 16 * s * s entries is divided into four equal parts, so blocks of
        // one level never overlap. Block 7 starts at 2 * 4 * 64 = 512.
        blockTreeOffset[b] = blockTreeOffset[parent] + child * 4 * s * s;
    }
    for (uint32_t b = 0; b < kTrnBlockCount; ++b) {
        uint32_t level = pBlockLevel(b);
        uint32_t s = blockSize[b], x = blockOrigin[b][0], y = blockOrigin[b][1];
        blockBorder[b][0] = x == 0;
        blockBorder[b][1] = x + s == 32;
        blockBorder[b][2] = y == 0;
        blockBorder[b][3] = y + s == 32;
        blockBorderMask[b] = blockBorder[b][0] | blockBorder[b][1] << 1 | blockBorder[b][2] << 2 |
                             blockBorder[b][3] << 3;
        // Across the chunk border the neighbour is the opposite block of the adjacent chunk.
        blockNeighbour[b][0] = pBlockAt(level, (x + 32 - s) % 32, y, blockOrigin);
        blockNeighbour[b][1] = pBlockAt(level, (x + s) % 32, y, blockOrigin);
        blockNeighbour[b][2] = pBlockAt(level, x, (y + 32 - s) % 32, blockOrigin);
        blockNeighbour[b][3] = pBlockAt(level, x, (y + s) % 32, blockOrigin);
    }
    // A block's two triangles are the nodes of tree level 2L inside it, the
    // one whose apex lies further west first.
    for (uint32_t b = 1; b < kTrnBlockCount; ++b)
        blockTriangles[b][0] = blockTriangles[b][1] = 0xFFFFFFFFu;
    for (uint32_t level = 1; level <= 5; ++level) {
        uint32_t first = (2u << (2 * level)) - 2;
        uint32_t last = (2u << (2 * level + 1)) - 2;
        uint32_t s = 32 >> level;
        for (uint32_t n = first; n < last; ++n) {
            uint32_t cx = 0, cy = 0;
            for (uint32_t k = 0; k < 3; ++k) {
                cx += vertexGridPos[nodeVertices[n][k]][0];
                cy += vertexGridPos[nodeVertices[n][k]][1];
            }
            // The centroid lies inside the block, so rounding it down to a multiple of s gives the
            // origin. Node 6 has corner rows 16, 16 and 32; 64 / 3 = 21 rounds down to 16.
            uint32_t b = pBlockAt(level, (cx / 3) / s * s, (cy / 3) / s * s, blockOrigin);
            uint32_t* tri = blockTriangles[b];
            if (tri[0] == 0xFFFFFFFFu) {
                tri[0] = n;
            } else {
                ASSERTMSG(tri[1] == 0xFFFFFFFFu, "TrnTable");
                tri[1] = n;
                if (vertexGridPos[nodeVertices[tri[1]][0]][0] <
                    vertexGridPos[nodeVertices[tri[0]][0]][0]) {
                    uint32_t t = tri[0];
                    tri[0] = tri[1];
                    tri[1] = t;
                }
            }
        }
    }
    for (uint32_t b = 0; b < kTrnBlockCount; ++b)
        for (uint32_t k = 0; k < 2; ++k) {
            nodeBlockOrigin[blockTriangles[b][k]][0] = blockOrigin[b][0];
            nodeBlockOrigin[blockTriangles[b][k]][1] = blockOrigin[b][1];
        }
    // Odd levels have no blocks of their own and take the origin of the parent, which the loop
    // above has just set.
    for (uint32_t n = 2; n < kTrnNodeCount; ++n)
        if (TrnTableNodeLevel(n) % 2 == 1) {
            uint32_t p = (n >> 1) - 1;
            nodeBlockOrigin[n][0] = nodeBlockOrigin[p][0];
            nodeBlockOrigin[n][1] = nodeBlockOrigin[p][1];
        }

    // Visiting loops, level by level: each block's children are entered next
    // to the previous block's last child and left towards the next block.
    uint32_t loop[1024];
    uint32_t loopCount = 1;
    loop[0] = 0;
    blockCurveNext[0] = 0;
    for (uint32_t level = 0; level < 5; ++level) {
        uint32_t s = (32 >> level) / 2;
        uint32_t next[1024];
        uint32_t nextCount = 0;
        bool closed = false;
        // Whether the path closes depends on where it starts, so each child of the first block is
        // tried until the last block touches the first.
        for (uint32_t firstEntry = 0; firstEntry < 4 && !closed; ++firstEntry) {
            nextCount = 0;
            for (uint32_t i = 0; i < loopCount; ++i) {
                uint32_t b = loop[i];
                uint32_t entry = firstEntry;
                if (i > 0) {
                    entry = 4;
                    for (uint32_t c = 0; c < 4 && entry == 4; ++c)
                        if (pSideNeighbours(blockOrigin[4 * b + 1 + c],
                                            blockOrigin[next[nextCount - 1]], s))
                            entry = c;
                    ASSERTMSG(entry < 4, "TrnTable");
                }
                // A failed attempt is overwritten by the next, so the entry child of the closed
                // path remains.
                blockCurveState[b] = static_cast<uint8_t>(entry);
                // Around the 2 x 2 square (child indices 0, 1, 3, 2 in ring
                // order): the exit is a ring neighbour of the entry that touches
                // the next block; the path runs the long way round to it.
                static const uint32_t kRing[4] = {0, 1, 3, 2};
                uint32_t at = 0;
                while (kRing[at] != entry) ++at;
                uint32_t nb = loop[(i + 1) % loopCount];
                auto touchesNext = [&](uint32_t c) {
                    return loopCount == 1 ||
                           pSideNeighbours(blockOrigin[4 * b + 1 + c], blockOrigin[4 * nb + 1],
                                           s) ||
                           pSideNeighbours(blockOrigin[4 * b + 1 + c], blockOrigin[4 * nb + 2],
                                           s) ||
                           pSideNeighbours(blockOrigin[4 * b + 1 + c], blockOrigin[4 * nb + 3],
                                           s) ||
                           pSideNeighbours(blockOrigin[4 * b + 1 + c], blockOrigin[4 * nb + 4], s);
                };
                // Step 3 is one step backwards modulo 4. From child 0, step 1 visits 0, 1, 3, 2
                // and step 3 visits 0, 2, 3, 1, so the exit lies next to the entry either way.
                uint32_t step = touchesNext(kRing[(at + 3) % 4]) ? 1 : 3;
                for (uint32_t k = 0; k < 4; ++k)
                    next[nextCount++] = 4 * b + 1 + kRing[(at + step * k) % 4];
            }
            closed = pSideNeighbours(blockOrigin[next[nextCount - 1]], blockOrigin[next[0]], s);
        }
        ASSERTMSG(closed, "TrnTable");
        for (uint32_t i = 0; i < nextCount; ++i)
            blockCurveNext[next[i]] = next[(i + 1) % nextCount];
        // This level's loop is the order in which the next level's blocks are refined.
        for (uint32_t i = 0; i < nextCount; ++i) loop[i] = next[i];
        loopCount = nextCount;
    }
    // Z-order and loop tables are complete; texture coordinates of a chunk row.
    const float lo = 1.0f / 2048.0f, hi = 1.0f - 1.0f / 2048.0f;
    for (uint32_t i = 0; i < 33; ++i)
        texCoordRow[i] = lo + (hi - lo) * static_cast<float>(i) / 32.0f;
    // The ends are set directly, so rounding in the interpolation can't shift them.
    texCoordRow[0] = lo;
    texCoordRow[32] = hi;
}

const TrnTable& TrnTableGet() {
    // The table is never deleted, so references to it stay valid until the process ends.
    static const TrnTable* table = new TrnTable();
    return *table;
}
