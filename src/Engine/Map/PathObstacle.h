#pragma once
// Obstacle circles of a map in a grid of 1024-unit cells over the map
// rectangle {min x, min y, max x, max y}, counted from min x rightward and
// from max y downward. A circle stands in every cell its box, grown by 100
// units, overlaps. The block answers whether a point lies in a circle and
// where a moving circle first touches one.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"

constexpr float PATH_OBSTACLE_CELL = 1024.0f;

struct PathObstacleEntry {
    float x, y, radius;
};

struct PathObstacleCell {
    uint32_t count;
    const PathObstacleEntry* first;
};

struct PathObstacleBlock {
    uint32_t columns = 0;
    uint32_t rows = 0;
    Array<PathObstacleCell> cells;
    Array<PathObstacleEntry> entries;
};

// A placed-object record of the zones (48 bytes): the build reads the
// position x and y (words 1 and 2) and the radius (word 10).
struct ZnObjectRecord {
    float word[12];
};

// Builds the block over the map rectangle from the zones' records, taken in
// order (radius 0: no circle). 0 (logged, block left empty) when a cell
// would hold more than 255 entries, the block more than 65535 or more than
// 65535 columns or rows: the stored form cannot express them.
uint32_t PathObstacleBuild(const float mapRect[4], uint32_t recordCount,
                           const ZnObjectRecord* records, PathObstacleBlock* block);
// Appends the stored form of the block.
void PathObstacleWrite(const PathObstacleBlock* block, ByteWriter* out);
// Reads the stored block; 0 when the data ends early or a cell's entries run
// past the entry count (the block is then left empty).
uint32_t PathObstacleRead(PathObstacleBlock* block, ByteReader* reader);
// 1 when the point lies strictly inside a circle.
uint32_t PathObstacleTest(const PathObstacleBlock* block, const float mapRect[4],
                          const float point[2]);
// The travel t (in lengths of direction) at which a circle of the radius
// moving from origin first touches an obstacle: 0 when it already overlaps
// one ahead of it, +inf when it meets none.
float PathObstacleSweep(const PathObstacleBlock* block, const float mapRect[4],
                        const float origin[2], const float direction[2], float radius,
                        const float queryRect[4], float centre[2], float* hitRadius);
