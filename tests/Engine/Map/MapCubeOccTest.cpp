// Cube map samples and occluders.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapOcc.h"
#include "MapTestFixture.h"

namespace {

// Feeds stored fixture bytes to the cube map and occluder importers and checks the returned sets
// through their lookups. Both fixture classes only wrap an importer: the set that comes out
// belongs to the test, which frees it with CubeMapFree or OccFree. The occluder tests depend on
// order, because the first OccQuery builds the node tree, so a query runs before set->root is
// read.
class MapCubeTest : public MapTest {
protected:
    // The byte vector dies on return, so the set may not keep pointers into the file image.
    static CubeMapSet* Import(const std::string& file) {
        const std::vector<uint8_t> b = MapFixture(file);
        return CubeMapImport(static_cast<uint32_t>(b.size()), b.data(), nullptr);
    }
};

TEST_F(MapCubeTest, NearestSampleAndGreyDefault) {
    CubeMapSet* empty = Import("cube-empty.bin");
    ASSERT_NE(empty, nullptr);
    const float p[3] = {1, 2, 3};
    HHandle grey = CubeMapGetNearest(empty, p);
    EXPECT_NE(grey, nullptr);
    EXPECT_EQ(CubeMapGetNearest(empty, p), grey);  // made once
    EXPECT_EQ(CubeMapGetCharacter(empty, 1), nullptr);
    CubeMapFree(empty);

    // Samples at x = 10 (character cube) and x = -10: the first wins a tie.
    CubeMapSet* two = Import("cube-two-equal.bin");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->samples.Count(), 2u);
    const float origin[3] = {0, 0, 0}, left[3] = {-9, 0, 0};
    EXPECT_EQ(CubeMapGetNearest(two, origin), two->samples[0].texture);
    // From x = -9 the second sample is 1 unit away and the first 19, so the order in the set no
    // longer decides.
    EXPECT_EQ(CubeMapGetNearest(two, left), two->samples[1].texture);
    HHandle c = CubeMapGetCharacter(two, 1);
    EXPECT_NE(c, nullptr);
    // The character lookup hands out a reference the caller must close; the handles from the
    // nearest lookup are compared and left alone.
    HandleCloseSafe(c);
    EXPECT_EQ(CubeMapGetCharacter(two, 0), nullptr);
    CubeMapFree(two);

    CubeMapSet* clear = Import("cube-flag-clear.bin");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(CubeMapGetCharacter(clear, 1), nullptr);
    CubeMapFree(clear);
    // Counts over all three imports: neither an empty set nor one without a character cube is a
    // load failure.
    EXPECT_EQ(MapLogCount("Failed to load cubeMap"), 0);
}

TEST_F(MapCubeTest, DamagedImageGivesWhiteCubeDamagedPayloadFails) {
    CubeMapSet* set = Import("cube-damaged-2.bin");
    ASSERT_NE(set, nullptr);
    // One bad image does not drop its sample, so the indexes of the others hold.
    EXPECT_EQ(set->samples.Count(), 3u);
    EXPECT_NE(set->samples[1].texture, nullptr);
    EXPECT_EQ(MapLogCount("Failed to load cubeMap sample cube texture data."), 1);
    CubeMapFree(set);
    // Every cut of the payload short of its end tag fails.
    const std::vector<uint8_t> b = MapFixture("cube-two-equal.bin");
    // The buffer keeps its full length, so only the size argument tells the importer where the
    // data ends. The cuts start at 0, the empty payload.
    for (uint32_t n = 0; n < b.size(); n += 7)
        EXPECT_EQ(CubeMapImport(n, b.data(), nullptr), nullptr) << n;
}

class MapOccTest : public ::testing::Test {
protected:
    static OccSet* Import(const std::string& file) {
        const std::vector<uint8_t> b = MapFixture(file);
        return OccImport(static_cast<uint32_t>(b.size()), b.data(), nullptr);
    }
};

TEST_F(MapOccTest, TreeInsertionAndNearQuery) {
    // Centroids at x = 0, 100, 40: the third is nearer the first (40 < 60)
    // and goes below it.
    OccSet* set = Import("occ-three.bin");
    ASSERT_NE(set, nullptr);
    Array<const Occluder*> found;
    // So far out that radius 1 matches nothing, yet the query still has to build the tree.
    const float far[3] = {1e9f, 0, 0};
    OccQuery(set, far, 1.0f, &found);  // builds the tree
    ASSERT_NE(set->root, nullptr);
    EXPECT_EQ(set->root->a->value, 1u);
    EXPECT_EQ(set->root->b->value, 2u);
    ASSERT_NE(set->root->nearA, nullptr);
    EXPECT_EQ(set->root->nearA->a->value, 3u);
    EXPECT_EQ(set->root->nearB, nullptr);
    // The radius reaches the farthest centroid filed under a: the third, at |40 - 0| = 40.
    EXPECT_EQ(set->root->radiusA, 40.0f);
    Array<Vector3> points;
    uint32_t count = 0;
    const float eye[3] = {0, 0, 0};
    OccCollectNear(set, eye, &points, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(points.Count(), 3u);
    OccFree(set);
}

// Counts the nodes on the longest way down, 0 without a tree. It recurses once per level.
uint32_t Depth(const OccluderNode* n) {
    return n ? 1 + std::max(Depth(n->nearA), Depth(n->nearB)) : 0;
}

TEST_F(MapOccTest, CollinearOccludersBuildAShallowTreeQuickly) {
    // 30000 centroids on the x axis, 10 units apart (occluder i at x = 10 i).
    OccSet* set = Import("occ-line.bin");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->occluders.Count(), 30000u);
    const auto start = std::chrono::steady_clock::now();
    Array<const Occluder*> found;
    const float far[3] = {1e9f, 0, 0};
    OccQuery(set, far, 1.0f, &found);  // builds the tree
    EXPECT_EQ(found.Count(), 0u);
    // A node holds two occluders at most, so 30000 need 15000 nodes and at least 14 levels (2^14 -
    // 1 = 16383). The limit of 40 allows some imbalance but no chain.
    EXPECT_LE(Depth(set->root), 40u);
    // Every query finds exactly the occluders within its radius.
    const struct {
        float x, r;
        // Values count from 0 along the line. At x = 150000 with radius 95 the hits are 15000 - 9
        // to 15000 + 9, so 14991 and 19 of them. In the third case occluder 27999 lies exactly
        // 20000 away and counts.
        uint32_t first, count;
    } cases[] = {
        {0, 25, 0, 3}, {150000, 95, 14991, 19}, {299990, 20000, 27999, 2001}, {-5, 4, 0, 0}};
    for (const auto& c : cases) {
        found.Clear();
        const float p[3] = {c.x, 0, 0};
        OccQuery(set, p, c.r, &found);
        std::vector<uint32_t> values;
        for (const Occluder* o : found) values.push_back(o->value);
        // The tree yields hits in its own order, so they are sorted before the comparison with a
        // run of values.
        std::sort(values.begin(), values.end());
        ASSERT_EQ(values.size(), c.count) << c.x;
        for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(values[i], c.first + i) << c.x;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "the chained tree took 14 s";
    OccFree(set);
}

TEST_F(MapOccTest, EdgeOfTheRangeEmptyAndPointless) {
    OccSet* set = Import("occ-edge.bin");
    ASSERT_NE(set, nullptr);
    Array<Vector3> points;
    uint32_t count = 0;
    const float eye[3] = {0, 0, 0};
    OccCollectNear(set, eye, &points, &count);
    EXPECT_EQ(count, 1u);  // exactly 20000 away is collected, 20000.5 is not
    EXPECT_EQ(points[0].x, 20000.0f);
    OccFree(set);

    OccSet* empty = Import("occ-empty.bin");
    ASSERT_NE(empty, nullptr);
    OccCollectNear(empty, eye, &points, &count);
    // count came in as 1 from the set before, so 0 shows that the call overwrites it and does not
    // add to it.
    EXPECT_EQ(count, 0u);
    OccFree(empty);

    // A record with no points has no centroid: it is dropped, the next kept.
    OccSet* some = Import("occ-no-points.bin");
    ASSERT_NE(some, nullptr);
    ASSERT_EQ(some->occluders.Count(), 1u);
    EXPECT_EQ(some->occluders[0]->value, 2u);
    EXPECT_EQ(some->occluders[0]->centroid[0], 2.0f);
    EXPECT_EQ(some->occluders[0]->centroid[2], 4.0f);
    OccFree(some);

    const std::vector<uint8_t> b = MapFixture("occ-three.bin");
    for (uint32_t n = 0; n < b.size(); ++n)
        EXPECT_EQ(OccImport(n, b.data(), nullptr), nullptr) << n;
}

}  // namespace
