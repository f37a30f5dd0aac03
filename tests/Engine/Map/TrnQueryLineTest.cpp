// The drawn surface: the ground profile along a line (crossings, the
// end points, unloaded chunks, coarse meshes, merged near-duplicates), the
// altitude over the drawn mesh and the peak table it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTable.h"
#include "TrnTestTerrain.h"

namespace {

constexpr float kTop = 6144.0f;

struct LineFixture : testing::Test {
    Terrain* t = nullptr;
    Array<Vector3> out;
    void Make(const std::function<float(uint32_t, uint32_t)>& h) {
        const float rect[4] = {0, 0, 6144, 6144};
        t = TrnConstruct(rect, 0, 64, 64);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = h(x, y);
    }
    // A loaded chunk drawn with every triangle.
    TrnChunk* LoadFull(uint32_t cx, uint32_t cy) {
        TrnChunk* c = TrnChunkSetGet(&t->chunks, cx, cy);
        TrnChunkSetPosition(c, cx, cy, t->rect);
        c->stateFlags |= 0x10;
        TrnChunkBoxSetFull(&c->lodState);
        c->lodBuilt = &c->lodState;
        return c;
    }
    // Chunk (0, 0) placed, loaded and drawn as its two coarse halves.
    void LoadHalves() {
        TrnChunk* c = TrnChunkSetGet(&t->chunks, 0, 0);
        TrnChunkSetPosition(c, 0, 0, t->rect);
        TrnTestDrawHalves(c);
    }
    void TearDown() override {
        if (t) TrnDestroy(t);
    }
};

}  // namespace

TEST_F(LineFixture, CrossingsOfEveryDrawnEdgeOnARamp) {
    // z = 0.5 x (x in world units: sample x at 96 x).
    Make([](uint32_t x, uint32_t) { return 48.0f * float(x); });
    LoadFull(0, 0);
    // Along y = top - 30 (30 units into cell row 0) from x = 10 to 500: the
    // vertical edges at 96 k and the diagonals where fx + 30 = 96 (96 k + 66).
    const float a[2] = {10, kTop - 30}, b[2] = {500, kTop - 30};
    ASSERT_EQ(TrnQueryLine(t, a, b, &out), 1u);
    const float xs[] = {10, 66, 96, 162, 192, 258, 288, 354, 384, 450, 480, 500};
    ASSERT_EQ(out.Count(), sizeof xs / sizeof xs[0]);
    for (uint32_t i = 0; i < out.Count(); ++i) {
        EXPECT_NEAR(out[i].x, xs[i], 0.01f) << i;
        EXPECT_NEAR(out[i].y, kTop - 30, 0.01f) << i;
        EXPECT_NEAR(out[i].z, 0.5f * xs[i], 0.01f) << i;
    }
    // Inside one triangle: the start and the end.
    const float c[2] = {100, kTop - 10}, d[2] = {120, kTop - 20};
    ASSERT_EQ(TrnQueryLine(t, c, d, &out), 1u);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_NEAR(out[0].z, 50.0f, 0.01f);
    EXPECT_NEAR(out[1].z, 60.0f, 0.01f);
}

TEST_F(LineFixture, UnloadedChunksGiveNoPoints) {
    Make([](uint32_t x, uint32_t) { return 48.0f * float(x); });
    // Chunk (1, 0) loaded, (0, 0) not: from x = 3000 to 3200 at y = top - 30
    // the points start at the entry and then come from chunk (1, 0) only.
    LoadFull(1, 0);
    const float a[2] = {3000, kTop - 30}, b[2] = {3200, kTop - 30};
    ASSERT_EQ(TrnQueryLine(t, a, b, &out), 1u);
    // Entry 3000, then in chunk 1 (cell 32 starts at 3072): 3138, 3168, end 3200.
    const float xs[] = {3000, 3138, 3168, 3200};
    ASSERT_EQ(out.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].x, xs[i], 0.01f) << i;
        EXPECT_NEAR(out[i].z, 0.5f * xs[i], 0.01f) << i;
    }
    // Nothing loaded: fewer than two points become the two ends at height 0.
    const float c[2] = {100, kTop - 30}, d[2] = {900, kTop - 30};
    ASSERT_EQ(TrnQueryLine(t, c, d, &out), 1u);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[0].x, 100.0f);
    EXPECT_EQ(out[0].z, 0.0f);
    EXPECT_EQ(out[1].x, 900.0f);
    EXPECT_EQ(out[1].z, 0.0f);
    // Outside the terrain: 0 and the two ends.
    const float e[2] = {-900, 100}, f[2] = {-100, 300};
    EXPECT_EQ(TrnQueryLine(t, e, f, &out), 0u);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[1].y, 300.0f);
}

TEST_F(LineFixture, CoarseMeshesGiveTheirOwnPlanes) {
    // Heights x_s^2 (x_s the sample column): the chunk's corners 0, 1024, 0
    // and 1024 all lie on the plane z = 32 x_s, which the two coarse halves
    // draw, while the full grid bends below it.
    Make([](uint32_t x, uint32_t) { return float(x * x); });
    LoadHalves();
    // From (480, top - 480) to (2400, top - 2400): crosses the chunk diagonal
    // x + y' = 3072 once at x = 1536.
    const float a[2] = {480, kTop - 480}, b[2] = {2400, kTop - 2400};
    ASSERT_EQ(TrnQueryLine(t, a, b, &out), 1u);
    ASSERT_EQ(out.Count(), 3u);
    const float xs[3] = {480, 1536, 2400};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(out[i].x, xs[i], 0.05f) << i;
        EXPECT_NEAR(out[i].z, 32.0f * xs[i] / 96.0f, 0.05f) << i;
    }
}

TEST_F(LineFixture, CornersMergeNearDuplicates) {
    Make([](uint32_t x, uint32_t y) { return float(3 * x + 7 * y); });
    LoadFull(0, 0);
    // Along a row of sample corners, y = top - 96 exactly: every crossing of
    // a vertical edge meets a diagonal's end at the same point.
    const float a[2] = {50, kTop - 96}, b[2] = {700, kTop - 96};
    ASSERT_EQ(TrnQueryLine(t, a, b, &out), 1u);
    ASSERT_GE(out.Count(), 2u);
    for (uint32_t i = 0; i + 1 < out.Count(); ++i) {
        const Vector3 &p = out[i], &q = out[i + 1];
        EXPECT_FALSE(std::fabs(p.x - q.x) <= 0.1f && std::fabs(p.y - q.y) <= 0.1f &&
                     std::fabs(p.z - q.z) <= 0.1f)
            << i;
        EXPECT_LT(p.x, q.x);
    }
    EXPECT_EQ(out.Last().x, 700.0f);
    // Heights on the row: 3 x_s + 7.
    for (const Vector3& p : out) EXPECT_NEAR(p.z, 3.0f * p.x / 96.0f + 7.0f, 0.01f);
}

TEST_F(LineFixture, MeshAltitudeAnswersTheDrawnSurface) {
    // Heights x_s^2; chunk (0, 0) drawn as its two halves, whose plane is
    // z = 32 x_s = x / 3: at x = 1000 the lowest point of the unit disc is
    // 999 / 3. Chunk (1, 0) is not loaded and answers with its cells: at
    // x = 4000 (x_s = 41.67, cell 41: heights 1681 and 1764, slope 83 / 96)
    // the lowest point of the disc is 1681 + 83 (3999 - 3936) / 96.
    Make([](uint32_t x, uint32_t) { return float(x * x); });
    LoadHalves();
    float z = 0;
    const float drawn[3] = {1000, kTop - 500, 0.5f};
    ASSERT_EQ(TrnQueryMeshAltitude(t, drawn, &z), 1u);
    EXPECT_NEAR(z, 999.0f / 3.0f, 0.01f);
    const float cells[3] = {4000, kTop - 500, 1};
    ASSERT_EQ(TrnQueryMeshAltitude(t, cells, &z), 1u);
    EXPECT_NEAR(z, 1681.0f + 83.0f * 63.0f / 96.0f, 0.01f);
    const float outside[3] = {-100, 100, 1};
    EXPECT_EQ(TrnQueryMeshAltitude(t, outside, &z), 0u);
    EXPECT_EQ(z, 0.0f);
}

TEST_F(LineFixture, PeaksFindTheLowestSampleOfEveryBlock) {
    // A bowl upside down (z down): the lowest z at local sample (5, 7).
    Make([](uint32_t x, uint32_t y) {
        const float dx = float(x) - 5.0f, dy = float(y) - 7.0f;
        return dx * dx + dy * dy - 50.0f;
    });
    TrnChunk* c = LoadFull(0, 0);
    TrnGeoComputePeaks(t, c);
    const TrnTable& tab = TrnTableGet();
    EXPECT_EQ(c->heightMin, -50.0f);
    EXPECT_EQ(c->heightMax, 27.0f * 27.0f + 25.0f * 25.0f - 50.0f);
    for (uint32_t b = 0; b < kTrnSplitBlockCount; ++b) {
        // The block's sample nearest to (5, 7), rows first on ties.
        const uint32_t ox = tab.blockOrigin[b][0], oy = tab.blockOrigin[b][1], s = tab.blockSize[b];
        const uint32_t px = std::min(std::max(5u, ox), ox + s),
                       py = std::min(std::max(7u, oy), oy + s);
        const uint32_t id = c->blockPeaks[b];
        EXPECT_EQ(tab.vertexGridPos[id][0], px) << b;
        EXPECT_EQ(tab.vertexGridPos[id][1], py) << b;
    }
    // A disc holding whole blocks answers with their peak: around (5, 7)
    // with radius 400 every block inside reports -50 at most.
    const float q[3] = {480, kTop - 672, 400};
    float z = 0;
    ASSERT_EQ(TrnQueryMeshAltitude(t, q, &z), 1u);
    EXPECT_EQ(z, -50.0f);
}
