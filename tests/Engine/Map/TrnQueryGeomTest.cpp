// Ground geometry under circles and quadrilaterals: which triangles, when the
// caller's set is kept or replaced, and the limit of one geometry.
#include <gtest/gtest.h>

#include <cstring>

#include "../graphics/GrTestUtil.h"
#include "Base/rtl/Hash.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTable.h"
#include "Engine/graphics/GrGeoset.h"
#include "TrnTestTerrain.h"

namespace {

struct GeomFixture : GrTest {
    Terrain* t = nullptr;
    HHandle set = nullptr;
    uint32_t signature = 0, changed = 0;
    void SetUp() override {
        GrTest::SetUp();
        const float rect[4] = {0, 0, 6144, 6144};
        t = TrnConstruct(rect, 0, 64, 64);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = float(x + 100 * y);
        const uint32_t all[4] = {0, 0, 2, 2};
        std::memcpy(t->update.activeRect, all, sizeof all);
    }
    void TearDown() override {
        HandleCloseSafe(set);
        TrnDestroy(t);
        GrTest::TearDown();
    }
    uint32_t Points() const { return set ? GrGeosetResolve(set)->vertexCount : 0; }
    // The world point of sample (x, y) with its height.
    static Vector3 Sample(uint32_t x, uint32_t y) {
        return {96.0f * float(x), 6144.0f - 96.0f * float(y), float(x + 100 * y)};
    }
};

}  // namespace

TEST_F(GeomFixture, ACircleInOneCellTakesItsTwoTriangles) {
    // Cell (10, 20): centre (1008, 6144 - 1968).
    const float circle[3] = {1008, 6144 - 1968, 10};
    TrnQueryCircleGeometry(t, circle, &set, &signature, &changed);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(changed, 1u);
    ASSERT_EQ(Points(), 6u);
    const Vector3 expect[6] = {Sample(10, 20), Sample(11, 20), Sample(10, 21),
                               Sample(11, 20), Sample(11, 21), Sample(10, 21)};
    const uint8_t* data = GrGeosetResolve(set)->VertexData();
    EXPECT_EQ(std::memcmp(data, expect, sizeof expect), 0);
    EXPECT_EQ(signature, HashKeyBytes(expect, sizeof expect) ^ 6u);
    // The same ground again keeps the set.
    HHandle before = set;
    TrnQueryCircleGeometry(t, circle, &set, &signature, &changed);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(set, before);
    // A circle over two cells: four triangles, a new set.
    const float wider[3] = {1056, 6144 - 1968, 10};
    TrnQueryCircleGeometry(t, wider, &set, &signature, &changed);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(Points(), 12u);
}

TEST_F(GeomFixture, NothingOutsideTheActiveAreaOrPastOneGeometry) {
    const float circle[3] = {1008, 6144 - 1968, 10};
    TrnQueryCircleGeometry(t, circle, &set, &signature, &changed);
    ASSERT_NE(set, nullptr);
    // The same circle outside the area kept by the update: closed, signature 0.
    t->update.activeRect[0] = 1;
    TrnQueryCircleGeometry(t, circle, &set, &signature, &changed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(signature, 0u);
    EXPECT_EQ(changed, 1u);
    t->update.activeRect[0] = 0;
    // Radius 30 cells: about pi 30^2 = 2827 cells, 16962 points > 16383.
    const float big[3] = {3072, 3072, 96 * 30};
    TrnQueryCircleGeometry(t, big, &set, &signature, &changed);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(changed, 1u);
    // Radius 0: empty.
    const float none[3] = {3072, 3072, 0};
    TrnQueryCircleGeometry(t, none, &set, &signature, &changed);
    EXPECT_EQ(set, nullptr);
}

TEST_F(GeomFixture, QuadrilateralsInEitherOrder) {
    // A small square inside cell (5, 5): x 490..520, y 6144 - 550 .. 6144 - 500.
    const float cw[4][2] = {{490, 5644}, {520, 5644}, {520, 5594}, {490, 5594}};
    const float ccw[4][2] = {{490, 5594}, {520, 5594}, {520, 5644}, {490, 5644}};
    for (const auto* q : {cw, ccw}) {
        TrnQueryQuadGeometry(t, q, &set, &signature, &changed);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Points(), 6u);
    }
    // A thin slanted sliver across cells (7, 5) and (8, 5) (rows: y from
    // 5568 to 5664): only triangles of those two cells.
    const float sliver[4][2] = {{700, 5600}, {820, 5582}, {821, 5584}, {701, 5602}};
    TrnQueryQuadGeometry(t, sliver, &set, &signature, &changed);
    ASSERT_NE(set, nullptr);
    EXPECT_GE(Points(), 6u);
    EXPECT_LE(Points(), 12u);
}

TEST_F(GeomFixture, LoadedChunksGiveTheirDrawnTriangles) {
    // Chunk (0, 0) loaded and drawn as its two halves only (block 0 a leaf,
    // local nodes 0 and 1): a circle near its top-left corner meets the
    // first half {(0, 0), (32, 0), (0, 32)}.
    TrnTestDrawHalves(TrnChunkSetGet(&t->chunks, 0, 0));
    const float circle[3] = {200, 6144 - 200, 20};
    TrnQueryCircleGeometry(t, circle, &set, &signature, &changed);
    ASSERT_EQ(Points(), 3u);
    const Vector3* p = reinterpret_cast<const Vector3*>(GrGeosetResolve(set)->VertexData());
    // The corners, in whatever order the tree names them.
    for (const Vector3& want : {Sample(0, 0), Sample(32, 0), Sample(0, 32)}) {
        bool found = false;
        for (uint32_t i = 0; i < 3; ++i)
            if (p[i].x == want.x && p[i].y == want.y && p[i].z == want.z) found = true;
        EXPECT_TRUE(found) << want.x << "," << want.y;
    }
}
