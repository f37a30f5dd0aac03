// The terrain update end to end on the host: the camera step queues the
// chunks around the camera, the tasks build, choose, decimate and texture
// them, the dirty pass swaps the geometry into models, and the draw list
// hands them out; the geometry the models hold has no cracks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "../graphics/GrTestUtil.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnUpdate.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kChunks = 8;

struct RunFixture : GrTest {
    Terrain* t = nullptr;
    void SetUp() override {
        GrTest::SetUp();
        Create();
        GrMatInternInit();
        GrModelInit();
        MapVisSetAllVisible();
        TrnPrefsReset();
        const float rect[4] = {0, 0, 3072.0f * kChunks, 3072.0f * kChunks};
        t = TrnConstruct(rect, 0, 32 * kChunks, 32 * kChunks);
        // A ramp rising eastward with bumps that make the blocks' roughness differ.
        for (uint32_t y = 0; y <= 32 * kChunks; ++y)
            for (uint32_t x = 0; x <= 32 * kChunks; ++x)
                *t->map.heights.Cell(x, y) = -8.0f * float(x) + 400.0f * std::sin(float(x) * 0.2f) *
                                                                    std::sin(float(y) * 0.13f);
        TrnUpdateSetViewDistance(&t->update, 3 * 3072.0f);
    }
    void TearDown() override {
        TrnDestroy(t);
        TrnShutdown();
        MapVisShutdown();
        GrModelShutdown();
        GrMatInternShutdown();
        GrTest::TearDown();
    }
    // Frames with the camera at (x, y) until no task is left.
    void Settle(float x, float y, float z = -2000.0f) {
        const float at[3] = {x, y, z}, to[3] = {x + 100, y, 0};
        for (uint32_t frame = 0; frame < 10000; ++frame) {
            TrnUpdateCamera(t, at, to, 1);
            if (t->tasks.total == 0 && t->update.dirtyList.Count() == 0) return;
        }
        FAIL() << "the tasks never drained";
    }
    TrnChunk* At(uint32_t cx, uint32_t cy) { return t->chunks.grid[cy * kChunks + cx]; }

    // The triangles of every chunk model, from the positions in the
    // geometry's own vertex data turned back into sample coordinates:
    // no vertex may lie inside another triangle's edge, and each chunk's
    // triangles cover its 32 x 32 cells.
    void ExpectWatertight(const char* what) {
        struct Tri {
            int32_t p[3][2];
        };
        std::vector<Tri> tris;
        std::vector<uint8_t> used((32 * kChunks + 1) * (32 * kChunks + 1), 0);
        const uint32_t w = 32 * kChunks + 1;
        const auto sample = [&](const uint8_t* v, int32_t out[2]) {
            float x, y;
            std::memcpy(&x, v, 4);
            std::memcpy(&y, v + 4, 4);
            out[0] = int32_t(std::lround((x - t->rect[0]) / 96.0f));
            out[1] = int32_t(std::lround((t->rect[3] - y) / 96.0f));
        };
        for (TrnChunk* c : t->chunks.grid) {
            if (c == nullptr || !(c->stateFlags & kTrnChunkLoaded)) continue;
            ASSERT_NE(c->handles[kTrnSlotModel], nullptr) << what;
            GrGeoset* g = GrGeosetResolve(c->handles[kTrnSlotCurrentGeometry]);
            const uint8_t* data = g->VertexData();
            int64_t twiceArea = 0;
            for (uint32_t i = 0; i + 2 < g->indices.Count(); i += 3) {
                Tri tri;
                for (uint32_t k = 0; k < 3; ++k) {
                    sample(data + g->stride * g->indices[i + k], tri.p[k]);
                    used[uint32_t(tri.p[k][1]) * w + uint32_t(tri.p[k][0])] = 1;
                }
                twiceArea +=
                    std::llabs(int64_t(tri.p[1][0] - tri.p[0][0]) * (tri.p[2][1] - tri.p[0][1]) -
                               int64_t(tri.p[2][0] - tri.p[0][0]) * (tri.p[1][1] - tri.p[0][1]));
                tris.push_back(tri);
            }
            EXPECT_EQ(twiceArea, 2048) << what << " chunk " << c->column << "," << c->row;
        }
        uint32_t tJunctions = 0;
        for (const Tri& tri : tris)
            for (uint32_t j = 0; j < 3; ++j) {
                const int32_t* a = tri.p[j];
                const int32_t* b = tri.p[(j + 1) % 3];
                const int32_t dx = b[0] - a[0], dy = b[1] - a[1];
                const int32_t gcd = std::gcd(std::abs(dx), std::abs(dy));
                for (int32_t s = 1; s < gcd; ++s)
                    if (used[uint32_t(a[1] + dy / gcd * s) * w + uint32_t(a[0] + dx / gcd * s)])
                        ++tJunctions;
            }
        EXPECT_EQ(tJunctions, 0u) << what;
    }
};

}  // namespace

TEST_F(RunFixture, TheAreaAroundTheCameraIsBuiltAndDrawn) {
    // Camera over chunk (4, 4): radius 3 loads [1, 8) x [1, 8).
    Settle(4 * 3072 + 1000, 3072.0f * kChunks - (4 * 3072 + 1000));
    const uint32_t* r = t->update.activeRect;
    EXPECT_EQ(r[0], 1u);
    EXPECT_EQ(r[1], 1u);
    EXPECT_EQ(r[2], 8u);
    EXPECT_EQ(r[3], 8u);
    uint32_t loaded = 0, full = 0;
    for (uint32_t cy = 0; cy < kChunks; ++cy)
        for (uint32_t cx = 0; cx < kChunks; ++cx) {
            const bool inside = cx >= 1 && cy >= 1;
            TrnChunk* c = At(cx, cy);
            if (!inside) {
                EXPECT_EQ(c, nullptr) << cx << "," << cy;
                continue;
            }
            ASSERT_NE(c, nullptr);
            ++loaded;
            EXPECT_EQ(c->stateFlags & 0x1E00AFu, 0u) << "work left on " << cx << "," << cy;
            EXPECT_NE(c->handles[kTrnSlotModel], nullptr);
            // Terrain detail 2: the chunks within one chunk of the camera
            // use the full-detail mesh.
            const bool near = std::abs(int32_t(cx) - 4) <= 1 && std::abs(int32_t(cy) - 4) <= 1;
            EXPECT_EQ((c->stateFlags & kTrnChunkModelFull) != 0, near) << cx << "," << cy;
            full += near;
        }
    EXPECT_EQ(loaded, 49u);
    EXPECT_EQ(full, 9u);
    Array<HHandle> models;
    TrnUpdateCollectModels(t, 0, &models);
    EXPECT_EQ(models.Count(), 49u);
    ExpectWatertight("settled");
    // The queues ran dry: the counter starts again.
    EXPECT_EQ(t->update.requestCounter, 0u);
}

TEST_F(RunFixture, MovingTheCameraKeepsTheGroundWhole) {
    const float path[][2] = {{4 * 3072 + 1000, 12000},
                             {5 * 3072 + 200, 11000},
                             {6 * 3072 + 1600, 8000},
                             {1000, 1000},
                             {3072.0f * kChunks - 10, 3072.0f * kChunks - 10}};
    for (const auto& p : path) {
        Settle(p[0], p[1]);
        ExpectWatertight("moved");
        // Only the active area exists.
        const uint32_t* r = t->update.activeRect;
        for (uint32_t cy = 0; cy < kChunks; ++cy)
            for (uint32_t cx = 0; cx < kChunks; ++cx)
                EXPECT_EQ(At(cx, cy) != nullptr,
                          cx >= r[0] && cx < r[2] && cy >= r[1] && cy < r[3]);
    }
}

TEST_F(RunFixture, DetailOneUsesEveryTriangleNearTheCamera) {
    Settle(4 * 3072 + 1000, 12000);
    TrnPrefSet(2, 1);
    TrnPrefsApply(t);
    Settle(4 * 3072 + 1000, 12000);
    uint32_t every = 0;
    for (TrnChunk* c : t->chunks.grid) {
        if (c == nullptr) continue;
        EXPECT_FALSE(c->stateFlags & (kTrnChunkFullDetail | kTrnChunkModelFull));
        if (c->stateFlags & kTrnChunkEveryTriangle) {
            ++every;
            // The level-of-detail mesh with all 2048 triangles.
            EXPECT_EQ(c->geometryWords[2], 2048u);
        }
    }
    // Detail 1 keeps ring 0 within 1535.7 units: the camera sits 1000 units
    // into its chunk from the west and north, so its chunk and the west,
    // north and north-west ones (1000 away); the east and south ones are
    // 2072 away.
    EXPECT_EQ(every, 4u);
    ExpectWatertight("detail 1");
}

TEST_F(RunFixture, PausedUpdatesRunNoTasks) {
    TrnUpdateSetEnabled(t, 0);
    const float at[3] = {12000, 12000, -2000}, to[3] = {12100, 12000, 0};
    TrnUpdateCamera(t, at, to, 1);
    const uint32_t queued = t->tasks.total;
    EXPECT_GT(queued, 0u);
    TrnUpdateCamera(t, at, to, 1);
    EXPECT_EQ(t->tasks.total, queued);
    TrnUpdateSetEnabled(t, 1);
    Settle(12000, 12000);
    EXPECT_EQ(t->tasks.total, 0u);
}
