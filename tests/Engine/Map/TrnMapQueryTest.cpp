// The terrain's queries reached through the map's query facade over a
// loaded map with a flat terrain, and the flat ground of a map without one.
#include <vector>

#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnUpdate.h"
#include "MapTestFixture.h"
#include "PathTestFixture.h"

namespace {

class TrnMapQueryTest : public MapTest {
protected:
    void TearDown() override {
        MapTest::TearDown();
        TrnShutdown();
    }
};

}  // namespace

TEST_F(TrnMapQueryTest, FacadeCallsAnswerFromTheTerrain) {
    const std::u16string name = Put(0x7011, PathFixtureBytes("bands.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent()->terrain, nullptr);
    MapRect rect;
    MapGetRect(&rect);
    // The flat terrain's full tiles stand at -100.
    const MapPoint p = {rect.minX + 700.0f, rect.minY + 900.0f, 0};
    float z = 0.0f;
    Vector3 n{};
    ASSERT_EQ(MapQueryAltitude(&p, &z, 0.5f, &n), 1u);
    EXPECT_EQ(z, -100.0f);
    EXPECT_NEAR(n.z, -1.0f, 0.005f);
    EXPECT_EQ(MapGetAltitude(&p, 0.5f), -100.0f);
    // A ray straight down from 400 units above the ground meets it at 300.
    const Vector3 eye = {p.x, p.y, -400.0f}, down = {0, 0, 1};
    float distance = 100000.0f;
    ASSERT_EQ(MapIntersectTerrain(&eye, &down, &distance), 1u);
    EXPECT_NEAR(distance, 300.0f, 0.01f);
    // The detail preferences go through the map to the terrain's store.
    MapSetPref(MAP_PREF_TERRAIN_DETAIL, 4);
    EXPECT_EQ(TrnPrefGet(2), 4u);
    EXPECT_EQ(MapGetPref(MAP_PREF_TERRAIN_DETAIL), 4u);
    MapSetPref(MAP_PREF_REFLECTION, 3);
    EXPECT_EQ(TrnPrefGet(1), 3u);
    // The cinematic switches set the terrain's update mode.
    MapBeginCinematic();
    EXPECT_EQ(MapGetCurrent()->terrain->update.modeValue, 5000u);
    MapEndCinematic();
    EXPECT_EQ(MapGetCurrent()->terrain->update.modeValue, 3000u);
}

TEST_F(TrnMapQueryTest, GridWalksOverTheTerrainsHeights) {
    const std::u16string name = Put(0x7003, PathFixtureBytes("bands.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    // A 3072-unit map: 32 cells, 33 samples a side.
    uint32_t grid[4];
    MapGetTerrainGridRect(grid);
    EXPECT_EQ(grid[2], 33u);
    EXPECT_EQ(grid[3], 33u);
    const uint32_t rect[4] = {30, 31, 33, 33};
    MapIter it;
    MapIterHeights(&it, rect);
    std::vector<uint32_t> runs;
    for (MapIterSeek(&it, it.left, it.top); it.y < it.bottom; MapIterNext(&it)) {
        const MapCellGrid& heights = MapGetCurrent()->terrain->map.heights;
        for (uint32_t i = 0; i < it.runLength; ++i)
            EXPECT_EQ(it.first + i, heights.Cell(it.x + i, it.y));
        // The flat terrain's full tiles are at -100.
        if (it.y < 32 && it.x < 32) {
            EXPECT_EQ(*it.first, -100.0f);
        }
        runs.push_back(it.runLength);
    }
    EXPECT_EQ(runs, (std::vector<uint32_t>{2, 1, 2, 1}));
}

// A map wider than a terrain can be (4160 cells against 4096) has none,
// logged: it stands on flat ground at height 0, which rays meet there.
TEST_F(TrnMapQueryTest, AMapWithoutTerrainStandsOnFlatGroundAtZero) {
    const std::u16string name = Put(0x7012, MapFixture("no-terrain.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    EXPECT_EQ(MapGetCurrent()->rect.maxX, 399360.0f);
    EXPECT_EQ(MapGetCurrent()->terrain, nullptr);
    EXPECT_EQ(MapLogCount("cannot hold a terrain"), 1);
    const MapPoint p = {100, 200, 0};
    float altitude = -42.0f;
    Vector3 normal = {1, 1, 1};
    EXPECT_EQ(MapQueryAltitude(&p, &altitude, 0.0f, &normal), 1u);
    EXPECT_EQ(altitude, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);
    // A ray from 100 above the ground to 100 below meets it half way.
    const Vector3 from = {10, 10, -100}, to = {10, 10, 100};
    float fraction = 1.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, MAP_TRACE_TERRAIN, &fraction, 0.0f), 1u);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    // A ray above the ground never meets it.
    const Vector3 high = {500, 10, -100};
    EXPECT_EQ(MapTraceRay(&from, &high, MAP_TRACE_TERRAIN, &fraction, 0.0f), 0u);
    // The ground's line is its two ends at height 0.
    Array<Vector3> line;
    const float a[2] = {100, 100}, b[2] = {900, 300};
    EXPECT_EQ(MapQueryGroundLine(a, b, &line), 1u);
    ASSERT_EQ(line.Count(), 2u);
    EXPECT_EQ(line[1].x, 900.0f);
    EXPECT_EQ(line[1].z, 0.0f);
}
