// Feeds arbitrary bytes to the obstacle block reader; a block that reads
// must answer point tests and sweeps over its grid without a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Engine/Map/PathObstacle.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    ByteReader r(data, size);
    PathObstacleBlock block;
    if (!PathObstacleRead(&block, &r)) {
        pCheck(block.cells.Count() == 0 && block.entries.Count() == 0);
        return 0;
    }
    pCheck(block.cells.Count() == block.columns * block.rows);
    for (const PathObstacleCell& c : block.cells)
        pCheck(c.first >= block.entries.Data() &&
               c.first + c.count <= block.entries.Data() + block.entries.Count());
    // Rectangles smaller and larger than the grid.
    const float rects[2][4] = {{0, 0, 1500, 1200}, {-2048, -1024, 1e6f, 8192}};
    for (const auto& rect : rects) {
        for (uint32_t i = 0; i < 16; ++i) {
            const float p[2] = {rect[0] + (rect[2] - rect[0]) * float(i) / 16,
                                rect[3] - (rect[3] - rect[1]) * float(i * 5 % 16) / 16};
            PathObstacleTest(&block, rect, p);
            const float dir[2] = {std::cos(float(i)), std::sin(float(i))};
            float centre[2], hit;
            float t = PathObstacleSweep(&block, rect, p, dir, 30.0f, rect, centre, &hit);
            pCheck(!(t < 0.0f));
        }
    }
    return 0;
}
