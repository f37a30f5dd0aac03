// Feeds arbitrary bytes to the Path chunk import; whatever imports must
// answer location, search, trace, walk grid and obstacle queries without a
// fault and leave its working state empty after each.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

void pCheckIdle(const PathContext* ctx) {
    // Queries share these containers through the context, so each must have emptied its own
    // entries, and every per-trapezoid slot must be back to null.
    pCheck(ctx->queue.Count() == 0 && ctx->nodes.Count() == 0 && ctx->crossings.Count() == 0 &&
           ctx->idCache.Count() == 0);
    for (const PathNode* n : ctx->trapezoidWords) pCheck(n == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    static const uint32_t guid[4] = {1, 2, 3, 4};
    // Gives an empty input a real address to pass, since data may be null when size is 0.
    uint8_t empty = 0;
    PathContext* ctx = PathImport(guid, uint32_t(size), size ? data : &empty);
    if (ctx == nullptr) return 0;
    const PathData* d = ctx->data;
    // Probe points: trapezoid centres and points beside them, on every plane
    // and one past the last.
    PathPoint out[32];
    uint32_t probes = 0;
    // With two maps p runs 0, 1, 2; the last round borrows map 0's trapezoids but still passes
    // plane 2, which no map has. The 64 probes are shared by all planes, so large early maps can
    // use them up first.
    for (uint32_t p = 0; p <= d->maps.Count() && probes < 64; ++p) {
        const PathMap* m = p < d->maps.Count() ? &d->maps[p] : &d->maps[0];
        if (p == d->maps.Count() && d->maps.Count() == 0) break;
        for (uint32_t i = 0; i < m->trapezoidCount && probes < 64; ++i, ++probes) {
            const Trapezoid& t = m->trapezoids[i];
            float x = (t.topLeftX + t.topRightX + t.bottomLeftX + t.bottomRightX) * 0.25f;
            float y = (t.topY + t.bottomY) * 0.5f;
            PathPoint at;
            PathFindLocate(ctx, {x, y, p}, &at);
            PathFindLocate(ctx, {x + 40, y - 30, p}, &at);
            pCheckIdle(ctx);
            // Scatters the targets without using input bytes: with 5 trapezoids, i = 0 to 4 picks
            // 3, 0, 2, 4, 1. The loop condition keeps the divisor above zero.
            const Trapezoid& u = m->trapezoids[(i * 7 + 3) % m->trapezoidCount];
            PathPoint from = {x, y, p, nullptr};
            PathPoint to = {u.topLeftX, u.bottomY, p, nullptr};
            // Starts above the limit of 32, so a search that never writes its count fails the
            // check below.
            uint32_t n = 99;
            PathFindSearch(ctx, from, to, 1e6f, 32, &n, out);
            pCheck(n <= 32);
            pCheckIdle(ctx);
            // Unit length: 0.36 + 0.64 = 1.
            const float dir[2] = {0.6f, -0.8f};
            for (uint32_t mode = 0; mode < 2; ++mode) {
                PathDirTrace(ctx, from, dir, 500.0f, mode, 32, &n, out);
                pCheck(n <= 32);
            }
            const float rect[4] = {-5000, -5000, 5000, 5000};
            PathIsPointWalkable(ctx, rect, {x, y, p});
            float centre[2], hit;
            const float origin[2] = {x, y};
            PathObstacleQuery(ctx, rect, origin, dir, 20.0f, rect, centre, &hit);
        }
    }
    const float rect[4] = {0, 0, 3072, 3072};
    uint32_t grid[2];
    Array<uint8_t> cells;
    PathBuildWalkGrid(ctx, rect, grid, &cells);
    // A 3072-unit square must give 32 cells a side, 96 units each, whatever the chunk held.
    pCheck(cells.Count() == 32u * 32u);
    PathDestroy(ctx);
    return 0;
}
