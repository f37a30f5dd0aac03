// A map with a Path chunk loaded by MapLoad from the archive answers
// through the path API; a map without one gets the placeholder; a damaged
// Path chunk fails the map, which is replaced by the default map.
#include "MapTestFixture.h"
#include "PathTestFixture.h"

namespace {

class PathMapTest : public MapTest {};

TEST_F(PathMapTest, LoadedMapAnswersLocateFindPathAndTrace) {
    const std::u16string name = Put(0x6901, PathFixtureBytes("bands.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("failed to load"), 0);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    PathContext* ctx = map->path;
    ASSERT_EQ(ctx->data->maps.Count(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx->data->guid[i], map->guid[i]);
    EXPECT_EQ(PathLocatePoint(ctx, {700, 600, 0}), 0u);  // inside the hole
    EXPECT_EQ(PathLocatePoint(ctx, {300, 600, 0}), 1u);
    const float rect[4] = {map->rect.minX, map->rect.minY, map->rect.maxX, map->rect.maxY};
    EXPECT_EQ(PathIsPointWalkable(ctx, rect, {300, 600, 0}), 1u);
    // From above the hole to below it: around one of its corners.
    PathPoint out[16];
    uint32_t n = 0;
    PathFindPath(ctx, {750, 800, 0, nullptr}, {750, 400, 0, nullptr}, 1e6f, 16, &n, out);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(out[n - 1].x, 750.0f);
    EXPECT_EQ(out[n - 1].y, 400.0f);
    // The corner is (600, 700) or (900, 700) at the top of the hole, then the
    // bottom corner of the same side.
    EXPECT_EQ(out[0].y, 700.0f);
    EXPECT_TRUE(out[0].x == 600.0f || out[0].x == 900.0f) << out[0].x;
    // Straight down into the hole's top edge: one point on it.
    const float down[2] = {0, -1};
    PathTraceMove(ctx, {750, 800, 0, nullptr}, down, 500, 1, 16, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].y, 700.0f, 0.01f);
    MapUnload();
}

TEST_F(PathMapTest, MapWithoutPathChunkGetsThePlaceholder) {
    const std::u16string name = Put(0x6902, MapFixture("basic.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->path, nullptr);
    EXPECT_EQ(map->path->data->maps.Count(), 0u);
    ASSERT_EQ(map->path->data->seedPoints.Count(), 1u);
    EXPECT_EQ(map->path->data->seedPoints[0].x, 0.0f);
    EXPECT_EQ(map->path->data->seedPoints[0].y, 0.0f);
    PathPoint out[4];
    uint32_t n = 9;
    PathFindPath(map->path, {0, 0, 0, nullptr}, {10, 10, 0, nullptr}, 1000, 4, &n, out);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(PathLocatePoint(map->path, {0, 0, 0}), 0u);
}

TEST_F(PathMapTest, DamagedPathChunkGivesTheDefaultMap) {
    const std::u16string name = Put(0x6903, PathFixtureBytes("planes-damaged.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapLogCount("corrupt"), 1);
    EXPECT_EQ(MapLogCount("PathImport: damaged path chunk (portal run"), 1);
    EXPECT_EQ(MapLogCount("Creating default map"), 1);
    // The default map carries the placeholder.
    ASSERT_NE(MapGetCurrent(), nullptr);
    ASSERT_NE(MapGetCurrent()->path, nullptr);
    EXPECT_EQ(MapGetCurrent()->path->data->maps.Count(), 0u);
}

}  // namespace
