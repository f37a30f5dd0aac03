// One frame of the terrain for a 6144 x 6144-cell synthetic terrain (192 x
// 192 chunks) seen from a camera walking across it: the camera step with its
// share of the tasks (chunks entering the area are built, chosen, decimated
// and stitched, chunks leaving it are freed), and the draw list. Measured
// against one pass over the terrain's height data, so that the ratio holds
// on a loaded host. The graphics engine runs over the tests' recording back
// end.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"

namespace {

constexpr uint32_t kCells = 6144;

Terrain* pTerrain() {
    static Terrain* t = [] {
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        GrDevCreate(3, 0, nullptr);
        MapVisSetAllVisible();
        const float rect[4] = {0, 0, 96.0f * kCells, 96.0f * kCells};
        Terrain* terrain = TrnConstruct(rect, 0, kCells, kCells);
        // Rolling hills with ridges: every chunk has its own roughness.
        for (uint32_t y = 0; y <= kCells; ++y)
            for (uint32_t x = 0; x <= kCells; ++x)
                *terrain->map.heights.Cell(x, y) =
                    900.0f * std::sin(float(x) * 0.021f) * std::cos(float(y) * 0.017f) +
                    250.0f * std::sin(float(x + 3 * y) * 0.11f);
        TrnUpdateSetViewDistance(&terrain->update, 8 * 3072.0f);
        return terrain;
    }();
    return t;
}

void BM_TrnFrame(benchmark::State& state) {
    Terrain* t = pTerrain();
    // Walking speed (about 60 units a frame) on a long diagonal; the first
    // frames at the start build the area with the update's own budget.
    float x = 40000, y = 96.0f * kCells - 40000;
    const float at0[3] = {x, y, -2000}, to0[3] = {x + 100, y - 100, 0};
    for (uint32_t frame = 0; frame < 100000 && (frame < 2 || t->tasks.total != 0); ++frame)
        TrnUpdateCamera(t, at0, to0, 1);
    Array<HHandle> models;
    uint32_t drawn = 0;
    for (auto _ : state) {
        x += 42.0f;
        y -= 42.0f;
        if (x > 96.0f * kCells - 40000) {
            x = 40000;
            y = 96.0f * kCells - 40000;
        }
        const float at[3] = {x, y, -2000}, to[3] = {x + 100, y - 100, 0};
        TrnUpdateCamera(t, at, to, 1);
        models.SetCount(0);
        TrnUpdateCollectModels(t, 0, &models);
        drawn = models.Count();
        benchmark::DoNotOptimize(models.Data());
        benchmark::ClobberMemory();
        if (Rec().records.size() > 100000) {
            state.PauseTiming();
            RecReset();
            state.ResumeTiming();
        }
    }
    if (drawn == 0) state.SkipWithError("no chunk was drawn");
    state.counters["models"] = drawn;
}

// The reference: one pass over the height samples (every tile of the grid).
void BM_TrnHeightPass(benchmark::State& state) {
    Terrain* t = pTerrain();
    const MapCellGrid& g = t->map.heights;
    for (auto _ : state) {
        float sum = 0;
        for (uint32_t y = 0; y <= kCells; ++y)
            for (uint32_t x = 0; x <= kCells; ++x) sum += *g.Cell(x, y);
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_TrnFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrnHeightPass)->Unit(benchmark::kMillisecond);
