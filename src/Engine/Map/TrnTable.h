#pragma once
// The fixed subdivision scheme that every 32 x 32-cell terrain chunk shares:
// a triangle bisection tree (4094 nodes, levels 0 to 10), a numbering of the
// 33 x 33 sample positions in which coarse triangulations use only the lowest
// ids, and a quadtree of square blocks (1365, levels 0 to 5) with neighbours,
// border masks and each level's closed visiting loop (a Moore curve).
//
// Coordinates are chunk-local samples: x 0..32 west to east, y 0..32 from the
// chunk's first row. The tables are filled once, on first use, and never
// change afterwards:
//   const TrnTable& t = TrnTableGet();
//   uint32_t apex = t.nodeVertices[n][0];

#include <cstdint>

constexpr uint32_t kTrnNodeCount = 4094;
constexpr uint32_t kTrnVertexCount = 1089;
constexpr uint32_t kTrnBlockCount = 1365;
constexpr uint32_t kTrnSplitBlockCount = 341;  // blocks of levels 0 to 4

struct TrnTable {
    // Bisection tree, by node.
    uint32_t nodeVertices[kTrnNodeCount][3];  // apex, left, right
    uint8_t nodeOrientation[kTrnNodeCount];   // 0..7: apex to left / apex to right directions
    uint32_t nodeSize[kTrnNodeCount];         // larger extent in cells
    uint32_t nodeBaseNeighbour[kTrnNodeCount];
    uint8_t nodeOnBorder[kTrnNodeCount];
    uint32_t nodeBlockOrigin[kTrnNodeCount][2];
    // Vertex numbering.
    uint32_t vertexGridPos[kTrnVertexCount][2];
    uint32_t gridVertex[33 * 33];
    // Block quadtree, by block.
    uint32_t blockOrigin[kTrnBlockCount][2];
    uint32_t blockSize[kTrnBlockCount];
    uint32_t blockTreeOffset[kTrnBlockCount];
    uint32_t blockNeighbour[kTrnBlockCount][4];  // left, right, up, down
    uint32_t blockBorder[kTrnBlockCount][4];     // touches left, right, top, bottom
    uint32_t blockBorderMask[kTrnBlockCount];    // 1 left, 2 right, 4 top, 8 bottom
    uint32_t blockTriangles[kTrnBlockCount][2];
    uint32_t blockCurveNext[kTrnBlockCount];
    uint8_t blockCurveState[kTrnBlockCount];
    // Texture coordinates of the 33 sample columns.
    float texCoordRow[33];

    TrnTable();
};

const TrnTable& TrnTableGet();

// Tree level of a bisection node (0..10).
uint32_t TrnTableNodeLevel(uint32_t node);
