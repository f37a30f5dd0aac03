// Chunk level of detail: decimation, edge chains and edge passes leave no
// cracks between blocks or chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnTable.h"

namespace {

constexpr uint32_t kAcross = 4, kDown = 3;

struct StitchFixture : testing::Test {
    Terrain* t = nullptr;
    Array<TrnChunkPos> decimate, indices;
    Array<TrnEdgeWork> edges;
    // The last index list of every chunk, as the geometry keeps it.
    std::vector<std::vector<uint16_t>> drawn = std::vector<std::vector<uint16_t>>(kAcross * kDown);

    void SetUp() override {
        const float rect[4] = {0, 0, 96.0f * 32 * kAcross, 96.0f * 32 * kDown};
        t = TrnConstruct(rect, 0, 32 * kAcross, 32 * kDown);
        // Hills of several sizes plus a little deterministic noise, so the
        // blocks' roughness differs from chunk to chunk.
        uint32_t seed = 12345;
        for (uint32_t y = 0; y <= 32 * kDown; ++y)
            for (uint32_t x = 0; x <= 32 * kAcross; ++x) {
                seed = seed * 1103515245u + 12345u;
                const float noise = float((seed >> 16) % 200) - 100.0f;
                const float hill = 900.0f * std::sin(float(x) * 0.11f) * std::cos(float(y) * 0.07f);
                const float ridge = x > 70 && x < 80 ? 1500.0f : 0.0f;
                *t->map.heights.Cell(x, y) = hill + ridge + (x + y) % 7 * noise * 0.3f;
            }
        for (uint32_t cy = 0; cy < kDown; ++cy)
            for (uint32_t cx = 0; cx < kAcross; ++cx) {
                TrnChunk* c = TrnChunkSetGet(&t->chunks, cx, cy);
                TrnChunkSetPosition(c, cx, cy, t->rect);
                const uint32_t bx = 32 * cx, by = 32 * cy;
                const float corners[4] = {
                    *t->map.heights.Cell(bx, by), *t->map.heights.Cell(bx + 32, by),
                    *t->map.heights.Cell(bx, by + 32), *t->map.heights.Cell(bx + 32, by + 32)};
                TrnChunkSetCornerHeights(c, corners);
                TrnLodComputeErrors(t, c);
                c->stateFlags = kTrnChunkLoaded | kTrnChunkAllSides | kTrnChunkForceChange;
            }
        for (uint32_t cy = 0; cy < kDown; ++cy)
            for (uint32_t cx = 0; cx < kAcross; ++cx) {
                TrnChunk* c = At(cx, cy);
                c->neighbours[0] = cx > 0 ? At(cx - 1, cy) : nullptr;
                c->neighbours[1] = cx + 1 < kAcross ? At(cx + 1, cy) : nullptr;
                c->neighbours[2] = cy > 0 ? At(cx, cy - 1) : nullptr;
                c->neighbours[3] = cy + 1 < kDown ? At(cx, cy + 1) : nullptr;
            }
    }
    void TearDown() override {
        for (uint32_t i = 0; i < kAcross * kDown; ++i) TrnLodReleaseChains(t->chunks.grid[i]);
        TrnDestroy(t);
        TrnLodShutdown();
    }
    TrnChunk* At(uint32_t cx, uint32_t cy) { return t->chunks.grid[cy * kAcross + cx]; }

    // The decimate task's three phases, in their order.
    void Round(const float camera[3]) {
        for (uint32_t i = 0; i < kAcross * kDown; ++i)
            TrnLodPredecimate(t->chunks.grid[i], camera, &decimate);
        const uint32_t size[2] = {kAcross, kDown};
        for (uint32_t i = 0; i < decimate.Count(); ++i) {
            TrnChunk* c = At(decimate[i].column, decimate[i].row);
            TrnLodDecimateChunk(c, size, &edges, &decimate);
            TrnLodQueueEdges(c, &edges);
            if (!(c->stateFlags & kTrnChunkIndicesWanted)) {
                c->stateFlags |= kTrnChunkIndicesWanted;
                indices.Append(TrnChunkPos{c->column, c->row});
            }
        }
        for (uint32_t i = 0; i < edges.Count(); ++i) {
            TrnChunk* c = At(edges[i].column, edges[i].row);
            TrnChunk* n = c->neighbours[edges[i].side];
            ASSERT_NE(n, nullptr);
            TrnLodStitchEdge(c, size, n, edges[i].side, &edges);
            if (!(n->stateFlags & kTrnChunkIndicesWanted)) {
                n->stateFlags |= kTrnChunkIndicesWanted;
                indices.Append(TrnChunkPos{n->column, n->row});
            }
        }
        for (uint32_t i = 0; i < indices.Count(); ++i) {
            TrnChunk* c = At(indices[i].column, indices[i].row);
            TrnLodBuildIndices(c);
            std::vector<uint16_t>& d = drawn[indices[i].row * kAcross + indices[i].column];
            d.assign(c->newIndices.Data(), c->newIndices.Data() + c->newIndices.Count());
            c->newIndices.Free();
        }
        for (uint32_t i = 0; i < kAcross * kDown; ++i)
            EXPECT_EQ(t->chunks.grid[i]->edgePending, 0u) << "pending edge pass left";
        decimate.SetCount(0);
        edges.SetCount(0);
        indices.SetCount(0);
    }

    // Checks the drawn triangles of every chunk, from their global sample
    // positions only: each chunk is covered exactly (the triangles' areas
    // add up to 32 x 32 cells) and no vertex of any chunk lies inside the
    // edge of another triangle (no T-junction, so no crack).
    void ExpectWatertight(const char* what) {
        const TrnTable& tab = TrnTableGet();
        const uint32_t w = 32 * kAcross + 1, h = 32 * kDown + 1;
        std::vector<uint8_t> used(w * h, 0);
        for (uint32_t i = 0; i < kAcross * kDown; ++i) {
            const uint32_t bx = 32 * (i % kAcross), by = 32 * (i / kAcross);
            ASSERT_FALSE(drawn[i].empty()) << what << " chunk " << i;
            for (uint16_t id : drawn[i])
                used[(by + tab.vertexGridPos[id][1]) * w + bx + tab.vertexGridPos[id][0]] = 1;
        }
        uint32_t tJunctions = 0;
        for (uint32_t i = 0; i < kAcross * kDown; ++i) {
            const int32_t bx = int32_t(32 * (i % kAcross)), by = int32_t(32 * (i / kAcross));
            const std::vector<uint16_t>& d = drawn[i];
            ASSERT_EQ(d.size() % 3, 0u);
            int64_t twiceArea = 0;
            for (size_t k = 0; k < d.size(); k += 3) {
                int32_t p[3][2];
                for (uint32_t j = 0; j < 3; ++j) {
                    p[j][0] = bx + int32_t(tab.vertexGridPos[d[k + j]][0]);
                    p[j][1] = by + int32_t(tab.vertexGridPos[d[k + j]][1]);
                }
                twiceArea += std::llabs(int64_t(p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) -
                                        int64_t(p[2][0] - p[0][0]) * (p[1][1] - p[0][1]));
                for (uint32_t j = 0; j < 3; ++j) {
                    const int32_t* a = p[j];
                    const int32_t* b = p[(j + 1) % 3];
                    const int32_t dx = b[0] - a[0], dy = b[1] - a[1];
                    const int32_t g = std::gcd(std::abs(dx), std::abs(dy));
                    for (int32_t s = 1; s < g; ++s) {
                        const int32_t x = a[0] + dx / g * s, y = a[1] + dy / g * s;
                        if (used[uint32_t(y) * w + uint32_t(x)]) ++tJunctions;
                    }
                }
            }
            EXPECT_EQ(twiceArea, 2 * 1024) << what << " chunk " << i;
        }
        EXPECT_EQ(tJunctions, 0u) << what;
    }
};

}  // namespace

TEST_F(StitchFixture, NoCracksAsTheCameraMoves) {
    // Far, then over the ridge, between chunks, low over a corner shared by
    // four chunks, and away again: each round re-chooses every chunk and
    // decimates what changed.
    const float cameras[][3] = {{-40000, 40000, -5000}, {7300, 4000, -600},  {6144, 3000, -300},
                                {3072, 6144, -200},     {11000, 8000, -900}, {3000, 1000, -50},
                                {90000, -9000, -100}};
    for (const auto& c : cameras) {
        Round(c);
        ExpectWatertight("camera");
    }
}

TEST_F(StitchFixture, EveryTriangleBesideCoarseNeighbours) {
    // A chunk that uses every triangle next to coarse ones: its neighbours
    // take all 31 vertices of the shared sides.
    const float far[3] = {-90000, 90000, -5000};
    Round(far);
    ExpectWatertight("far");
    At(1, 1)->stateFlags |= kTrnChunkEveryTriangle;
    Round(far);
    ExpectWatertight("one full chunk");
    uint32_t values[64];
    EXPECT_EQ(TrnLodChainValues(At(1, 1), 0, values, 64), 31u);
    // And back: the neighbours drop the vertices they no longer share.
    At(1, 1)->stateFlags &= ~kTrnChunkEveryTriangle;
    Round(far);
    ExpectWatertight("back to coarse");
    for (uint32_t side = 0; side < 4; ++side)
        EXPECT_LT(TrnLodChainValues(At(1, 1), side, values, 64), 31u) << side;
}

TEST_F(StitchFixture, TheOuterSidesHaveNoChains) {
    const float camera[3] = {100, 100, -100};
    Round(camera);
    ExpectWatertight("corner");
    uint32_t values[64];
    // Column 0's left side and row 0's top side lie on the terrain border.
    EXPECT_EQ(TrnLodChainValues(At(0, 0), 0, values, 64), 0u);
    EXPECT_EQ(TrnLodChainValues(At(0, 0), 2, values, 64), 0u);
    EXPECT_EQ(TrnLodChainValues(At(kAcross - 1, kDown - 1), 1, values, 64), 0u);
    EXPECT_EQ(TrnLodChainValues(At(kAcross - 1, kDown - 1), 3, values, 64), 0u);
    // The refined corner chunk shares vertices with its right neighbour.
    EXPECT_GT(TrnLodChainValues(At(0, 0), 1, values, 64), 0u);
}
