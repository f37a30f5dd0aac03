// The path bloat's work per plane: the flood of a large map's walk grid
// (256 x 256 vertices, a 24576-unit square with a raised ridge) and the path
// map build of its outline with a few hundred collision walls, as the
// download expansion runs them in the event context.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathBuild.h"

namespace {

constexpr uint32_t kSide = 256;

std::vector<float> pGrid() {
    std::vector<float> g(kSide * kSide, 0.0f);
    // A ridge with a gap, and rolling ground.
    for (uint32_t j = 0; j < kSide; ++j)
        for (uint32_t i = 0; i < kSide; ++i) {
            g[j * kSide + i] = 20.0f * std::sin(i * 0.11f) * std::cos(j * 0.07f);
            if (i == 128 && (j < 100 || j > 140)) g[j * kSide + i] = -600.0f;
        }
    return g;
}

void pWalls(Array<PathSegment>* s) {
    // 400 short walls on a lattice inside the ground.
    for (int k = 0; k < 400; ++k) {
        double x = -10000 + (k % 20) * 1000.0 + 137, y = -10000 + (k / 20) * 1000.0 + 59;
        double x1 = x + 300 + (k % 7) * 20, y1 = y - 200 + (k % 5) * 30;
        bool up = y > y1 || (y == y1 && x > x1);
        PathSegment g = up ? PathSegment{x, y, x1, y1, x1 - x, y1 - y, 0, 0xFFFF}
                           : PathSegment{x1, y1, x, y, x - x1, y - y1, 0, 0xFFFF};
        s->Append(g);
    }
}

void BM_PathFloodLargeGrid(benchmark::State& state) {
    std::vector<float> grid = pGrid();
    const uint32_t counts[2] = {kSide, kSide};
    const float origin[2] = {-12288, 12288}, seeds[2] = {-5000, 0};
    for (auto _ : state) {
        Array<PathSegment> s;
        PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seeds, 0, nullptr, &s);
        benchmark::DoNotOptimize(s.Count());
    }
}
BENCHMARK(BM_PathFloodLargeGrid)->Unit(benchmark::kMillisecond);

void BM_PathBuildLargePlane(benchmark::State& state) {
    std::vector<float> grid = pGrid();
    const uint32_t counts[2] = {kSide, kSide};
    const float origin[2] = {-12288, 12288}, seeds[2] = {-5000, 0};
    Array<PathSegment> segments;
    PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seeds, 0, nullptr, &segments);
    pWalls(&segments);
    Array<PathBuildPortal> portals;
    Array<PathBuildPoint> points;
    points.Append({-5000, 0, 0});
    uint64_t bytes = 0;
    for (auto _ : state) {
        Array<uint8_t> out;
        uint32_t ok = BuildPathMaps(2, 1, segments, portals, points, &out);
        if (!ok) state.SkipWithError("build failed");
        bytes = out.Count();
    }
    state.counters["segments"] = double(segments.Count());
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PathBuildLargePlane)->Unit(benchmark::kMillisecond);

}  // namespace
