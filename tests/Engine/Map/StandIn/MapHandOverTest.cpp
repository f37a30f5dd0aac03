// What the map hands the terrain and the zones: the chunks' data and
// dependency lists, the order of the frame steps, the cinematic switches and
// the preferences, watched through the recording terrain and zones.
#include <string>
#include <vector>

#include "Engine/Map/Map.h"
#include "MapStandInFixture.h"

namespace {

class MapHandOverTest : public MapStandInTest {};

TEST_F(MapHandOverTest, TerrainGetsItsDependencyListWithoutData) {
    MapStandIn& s = StandIn();
    Map* map = Load(MapFixture("terrain-deps.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(s.terrains.size(), 1u);
    EXPECT_EQ(s.terrains[0]->size, 0u);
    EXPECT_TRUE(s.terrains[0]->data.empty());
    const std::vector<std::u16string> names = {u"grass.tex", u"rock.tex"};
    EXPECT_EQ(s.terrains[0]->names, names);
    EXPECT_EQ(s.terrains[0]->rect[0], -6144.0f);
    // Zones come before the terrain and are created empty; the terrain joins them.
    ASSERT_EQ(s.zones.size(), 1u);
    ASSERT_EQ(s.attached.size(), 1u);
    EXPECT_EQ(s.attached[0].first, s.zones[0]);
    EXPECT_EQ(s.attached[0].second, static_cast<void*>(s.terrains[0]));
    MapFree(map);
    EXPECT_TRUE(s.terrains.empty());
    EXPECT_TRUE(s.zones.empty());
}

TEST_F(MapHandOverTest, FailedTerrainFreesTheChunksBefore) {
    MapStandIn& s = StandIn();
    s.failImport = true;
    EXPECT_EQ(Load(MapFixture("terrain.map")), nullptr);
    EXPECT_EQ(MapLogCount("Map 'test.map' corrupt chunk 'Terrain Bloated Data'"), 1);
    // The zones imported before the terrain are gone again (checked at tear-down too).
    EXPECT_TRUE(s.zones.empty());
    const std::vector<std::string> expect = {"znImport", "trnDataImport", "znDestroy"};
    EXPECT_EQ(s.calls, expect);
}

TEST_F(MapHandOverTest, FrameStepsReachTerrainAndZonesInOrder) {
    MapStandIn& s = StandIn();
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    EXPECT_EQ(s.terrains.size(), 1u);  // the default map creates a flat terrain
    s.calls.clear();
    const Vector3 eye{0, -500, -300}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    Array<HHandle> scene;
    uint32_t flag = 9;
    uint8_t color[4] = {};
    MapDraw(&scene, nullptr, 0.02f, &flag, color);
    // The default water lies at level 0 on the flat ground: water is in sight,
    // and the out colour is the default fog colour (black) with 255.
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(color[3], 255);
    GrDevEndFrame(nullptr);
    // The environment's light reaches the terrain before its update.
    const std::vector<std::string> expect = {"trnSetLight", "trnUpdate", "znSetCamera",
                                             "znRender 0", "trnDraw 0"};
    EXPECT_EQ(s.calls, expect);
    s.calls.clear();
    MapBeginCinematic();
    MapEndCinematic();
    // The end of a cinematic leaves the terrain's display switch as it is.
    const std::vector<std::string> cinematic = {"trnSetRangeMode 1", "znEnableOcclusionFade 0",
                                                "trnSetRangeMode 0", "znEnableOcclusionFade 1"};
    EXPECT_EQ(s.calls, cinematic);
    MapUnload();
    EXPECT_TRUE(s.terrains.empty());
}

TEST_F(MapHandOverTest, Preferences) {
    MapStandIn& s = StandIn();
    EXPECT_EQ(MapGetPref(0), 0u);
    EXPECT_EQ(MapGetPref(1), 2u);
    EXPECT_EQ(MapGetPref(2), 3u);
    MapSetPref(0, 1);
    MapSetPref(1, 3);
    MapSetPref(2, 4);
    MapSetPref(3, 9);  // no such kind: nothing changes
    MapSetPref(1, 4);  // out of range values from stored preferences are dropped
    MapSetPref(2, 5);
    EXPECT_EQ(MapGetPref(0), 1u);
    EXPECT_EQ(MapGetPref(1), 3u);
    EXPECT_EQ(MapGetPref(2), 4u);
    const std::vector<std::string> expect = {"trnPrefSet 1 3", "trnPrefSet 2 4"};
    EXPECT_EQ(s.calls, expect);
    s.calls.clear();
    MapApplyPrefs();  // no map: nothing to rebuild
    EXPECT_TRUE(s.calls.empty());
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    s.calls.clear();
    MapApplyPrefs();
    EXPECT_EQ(s.calls, std::vector<std::string>{"trnPrefApply"});
    MapReportOcclusionPlanes();
    EXPECT_EQ(MapLogCount("Occlusion plane rendering is only enabled for Dev. build versions."), 1);
}

}  // namespace
