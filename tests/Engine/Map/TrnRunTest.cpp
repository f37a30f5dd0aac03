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
#include "Engine/graphics/GrPrim.h"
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

TEST_F(RunFixture, TheDisplaySwitchDrawsChunkOutlines) {
    Settle(4 * 3072 + 1000, 12000);
    t->display = 1;
    Array<HHandle> models;
    TrnUpdateCollectModels(t, 0, &models);
    // A chunk model and an outline a chunk.
    EXPECT_EQ(models.Count(), 2u * 49u);
    // Green along the first row and column: 64 steps of 6 vertices and 12
    // indices. Chunks of row 1 or row 6 (8 down) away from the first and
    // last columns add the middle row; columns 1 and 6 away from the first
    // and last rows the middle column.
    struct Case {
        uint32_t cx, cy, parts;
    } cases[] = {{3, 3, 1}, {3, 1, 2}, {1, 3, 2}, {1, 1, 3}, {6, 6, 3},
                 {2, 6, 2}, {6, 2, 2}, {6, 7, 1}, {7, 6, 1}};
    for (const Case& c : cases) {
        TrnChunk* chunk = At(c.cx, c.cy);
        ASSERT_NE(chunk->handles[kTrnSlotOverlay], nullptr);
        GrModel* m = GrModelResolve(chunk->handles[kTrnSlotOverlay]);
        ASSERT_EQ(m->parts.Count(), c.parts) << c.cx << "," << c.cy;
        const GrGeoset* g = m->parts[0].geoset;
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->indices.Count(), 64u * 12u);
        EXPECT_EQ(g->vertices->vertexCount, 64u * 6u);
    }
    t->display = 0;
    models.SetCount(0);
    TrnUpdateCollectModels(t, 0, &models);
    EXPECT_EQ(models.Count(), 49u);
    for (TrnChunk* c : t->chunks.grid)
        if (c != nullptr) {
            EXPECT_EQ(c->handles[kTrnSlotOverlay], nullptr);
        }
}

TEST_F(RunFixture, AKindChangeWaitsForGeometryAndMaterial) {
    Settle(4 * 3072 + 1000, 12000);
    // A level-of-detail chunk two chunks east of the camera's.
    TrnChunk* c = At(6, 4);
    ASSERT_FALSE(c->stateFlags & kTrnChunkModelFull);
    const HHandle model = c->handles[kTrnSlotModel];
    const HHandle shown = c->handles[kTrnSlotCurrentGeometry];
    ASSERT_NE(model, nullptr);
    // Full-detail geometry alone: the old model stays as it was.
    c->stateFlags |= kTrnChunkFullDetail;
    uint8_t* block = TrnGeoBuildFullDetail(t, 6, 4);
    t->update.fullVertices = block;
    TrnGeoCreatePending(&t->update, t, c);
    EXPECT_TRUE(c->stateFlags & kTrnChunkPendingGeometryFull);
    c->newIndices.Append(uint16_t(0));  // a level-of-detail list that must not reach it
    TrnGeoApplyPending(c, t);
    EXPECT_EQ(c->handles[kTrnSlotModel], model);
    EXPECT_EQ(c->handles[kTrnSlotCurrentGeometry], shown);
    EXPECT_NE(c->handles[kTrnSlotGeometry], nullptr);
    EXPECT_EQ(c->newIndices.Count(), 0u);
    // With the full-detail material the chunk gets a new model of that kind.
    const uint8_t grey[4] = {9, 9, 9, 255};
    HHandle material = GrMatCreateSolidColor(grey, 0x3E0, 0);
    TrnChunkSetMaterial(c, material);
    HandleClose(material);
    TrnGeoApplyPending(c, t);
    EXPECT_NE(c->handles[kTrnSlotModel], nullptr);
    EXPECT_TRUE(c->stateFlags & kTrnChunkModelFull);
    EXPECT_EQ(c->handles[kTrnSlotGeometry], nullptr);
    EXPECT_EQ(c->handles[kTrnSlotMaterial], nullptr);
    EXPECT_EQ(GrGeosetResolve(c->handles[kTrnSlotCurrentGeometry])->indices.Count(), 6144u);
}

TEST_F(RunFixture, RequeuedWorkOfAnUnloadedChunkOnlyLeavesTheQueue) {
    Settle(4 * 3072 + 1000, 12000);
    // Re-light and re-texture chunks (1..2) x (1..2); the camera then jumps
    // away so that they are unloaded before the tasks run.
    const uint32_t rect[4] = {1, 1, 3, 3};
    TrnUpdateRequeue(t, rect, 3);
    EXPECT_EQ(t->tasks.queues[kTrnTaskLight].Count(), 4u);
    EXPECT_EQ(t->tasks.queues[kTrnTaskTexture].Count(), 4u);
    EXPECT_EQ(t->tasks.queues[kTrnTaskBuild].Count(), 0u);
    EXPECT_TRUE(At(1, 1)->stateFlags & kTrnChunkLightQueued);
    Settle(7 * 3072 + 1000, 3000);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(t->tasks.total, 0u);
}

TEST_F(RunFixture, SmallBudgetsResumeWhereTheyStopped) {
    // One millisecond (1000 cost units) a run: decimation phases stop and
    // resume at their list positions, and the result is the same whole ground.
    const float at[3] = {4 * 3072 + 1000, 12000, -2000}, to[3] = {4 * 3072 + 1100, 12000, 0};
    TrnUpdateCamera(t, at, to, 0);
    uint32_t runs = 0;
    for (; runs < 100000 && (t->tasks.total != 0 || t->update.dirtyList.Count() != 0); ++runs)
        TrnUpdateRun(t, 1);
    EXPECT_GT(runs, 100u);
    EXPECT_EQ(t->tasks.total, 0u);
    for (TrnChunk* c : t->chunks.grid)
        if (c != nullptr) {
            EXPECT_NE(c->handles[kTrnSlotModel], nullptr);
        }
    ExpectWatertight("small budgets");
}

TEST_F(RunFixture, DistanceRingsByTerrainDetail) {
    Settle(4 * 3072 + 1000, 12000);
    TrnChunk* c = At(6, 4);
    // Chunk (6, 4) spans x 18432 .. 21504 and y 9216 .. 12288: a camera at
    // y 10000 and x = 18432 - d is d away. Rings: 0 inside the threshold
    // (1535.69 for detail 0 and 1, 3071.69 above), then one more every 3072
    // units, at most 3.
    struct Case {
        uint32_t detail;
        float d;
        uint32_t ring;
    } cases[] = {{2, 0, 0},     {2, 3071, 0}, {2, 3072, 1}, {2, 6143, 1}, {2, 6144, 2},
                 {2, 40000, 3}, {1, 1535, 0}, {1, 1536, 1}, {0, 4607, 1}, {0, 4608, 2},
                 {4, 9215, 2},  {4, 9216, 3}, {3, 3071, 0}};
    for (const Case& k : cases) {
        TrnPrefSet(2, k.detail);
        TrnUpdateClassifyChunk(t, c, 18432.0f - k.d, 10000.0f);
        EXPECT_EQ(c->geometryWords[0], k.ring) << k.detail << " " << k.d;
        EXPECT_EQ(c->distance, k.d);
        // Ring 0 asks for every triangle; with detail 2 and more for the
        // full-detail mesh as well.
        EXPECT_EQ((c->stateFlags & kTrnChunkEveryTriangle) != 0, k.ring == 0);
        EXPECT_EQ((c->stateFlags & kTrnChunkFullDetail) != 0, k.ring == 0 && k.detail >= 2);
    }
    TrnPrefsReset();
}
