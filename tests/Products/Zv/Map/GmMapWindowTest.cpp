// The map window's view and the map state helpers: the conversions between
// a map's world units and map units, the zoom and centre clamps, the
// automatic recentring, and the map rows' rectangles, flags and sides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GmMapTestTable.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Map/GmMapHelpers.h"
#include "Products/Zv/Map/GmMapWindow.h"
#include "client/game/CharCliMap.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

const float kMapBounds[4] = {-3072, -3072, 3072, 3072};  // the map's world rectangle
const int32_t kMapRect[4] = {100, 200, 164, 264};        // its 64 x 64 map units

TEST(GmMapCoordTest, WorldPointsBecomeMapUnitsAndBack) {
    struct Case {
        Vector2 world, map;
    };
    // x = (p.x - minX) / 96 + left; y = (maxY - p.y) / 96 + top.
    const Case cases[] = {
        {{0, 0}, {132, 232}},
        {{-3072, 3072}, {100, 200}},
        {{3072, -3072}, {164, 264}},
        {{960, -480}, {142, 237}},
    };
    for (const Case& c : cases) {
        const Vector2 m = GmMapWorldToMapIn(kMapRect, kMapBounds, c.world);
        EXPECT_FLOAT_EQ(m.x, c.map.x);
        EXPECT_FLOAT_EQ(m.y, c.map.y);
        const Vector2 w = GmMapMapToWorldIn(kMapRect, kMapBounds, m);
        EXPECT_FLOAT_EQ(w.x, c.world.x);
        EXPECT_FLOAT_EQ(w.y, c.world.y);
    }
    const int32_t empty[4] = {7, 9, 7, 20};
    const Vector2 e = GmMapWorldToMapIn(empty, kMapBounds, {500, 500});
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.y, 9);
}

TEST(GmMapViewTest, ZoomAndCentreStayInTheirLimits) {
    struct ZoomCase {
        float in, out;
    };
    for (const ZoomCase& c : {ZoomCase{0.5f, 1}, ZoomCase{1, 1}, ZoomCase{2.25f, 2.25f},
                              ZoomCase{3.5f, 3.5f}, ZoomCase{9, 3.5f}, ZoomCase{NAN, 1}})
        EXPECT_EQ(GmMapClampZoom(c.in), c.out) << c.in;
    struct AxisCase {
        float wanted, low, high, extent, out;
    };
    const AxisCase axes[] = {
        {10, 0, 100, 40, 20},  {90, 0, 100, 40, 80}, {50, 0, 100, 40, 50},
        {10, 0, 100, 100, 50},  // bounds no wider than the view: their middle
        {90, 0, 100, 150, 50},
    };
    for (const AxisCase& a : axes)
        EXPECT_EQ(GmMapClampAxis(a.wanted, a.low, a.high, a.extent), a.out) << a.wanted;
}

struct MapViewFixture : ::testing::Test {
    void SetUp() override {
        GmContextCreate();
        GmContextGet()->mapZoom = 1.0f;
        const int32_t bounds[4] = {0, 0, 1024, 1024};
        view.Init(kMapRect, bounds, kMapBounds);
        view.viewSize = {400, 300};
    }
    void TearDown() override { GmContextDestroy(); }
    CMapWindowViewZoom view;
};

TEST_F(MapViewFixture, TheWheelStepsTheSharedZoomByAHalfPerNotch) {
    // The window turns a wheel delta of 120 into zoom + 120 / 240.
    view.SetZoom(view.GetScale() + 120.0f / 240);
    EXPECT_FLOAT_EQ(view.GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.5f);
    view.SetZoom(view.GetScale() + 5 * 120.0f / 240);
    EXPECT_FLOAT_EQ(view.GetScale(), 3.5f);
    view.SetZoom(view.GetScale() - 20);
    EXPECT_FLOAT_EQ(view.GetScale(), 1.0f);
    // At zoom 2 a 400 x 300 frame shows 200 x 150 map units.
    view.SetZoom(2);
    const Vector2 e = view.Extent();
    EXPECT_FLOAT_EQ(e.x, 200);
    EXPECT_FLOAT_EQ(e.y, 150);
}

TEST_F(MapViewFixture, MouseCoordinatesMapAroundTheCentre) {
    const Vector2 c{500, 400};
    view.SetCenter(&c, 1);
    // Extent 400 x 300: the top-right corner (1, 1) is 200 right and 150 up (y down).
    const Vector2 m = view.NdcToMap({1, 1});
    EXPECT_FLOAT_EQ(m.x, 700);
    EXPECT_FLOAT_EQ(m.y, 250);
    EXPECT_TRUE(view.IsInsideView({690, 260}, 0));
    EXPECT_FALSE(view.IsInsideView({690, 260}, 20));
    // A centre near the edge is held 200 inside the bounds.
    const Vector2 edge{10, 10};
    view.SetCenter(&edge, 1);
    EXPECT_FLOAT_EQ(view.follow.current.x, 200);
    EXPECT_FLOAT_EQ(view.follow.current.y, 150);
}

TEST_F(MapViewFixture, BoundsThatMissTheMapBecomeTheMap) {
    CMapWindowViewZoom v;
    const int32_t far[4] = {5000, 5000, 6000, 6000};
    v.Init(kMapRect, far, kMapBounds);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.bounds[i], kMapRect[i]);
    EXPECT_FLOAT_EQ(v.lastFocus.x, 132);
    EXPECT_FLOAT_EQ(v.lastFocus.y, 232);
}

TEST_F(MapViewFixture, RecentringWaitsForRealMovesAndAfterDrags) {
    MapRecenter r;
    r.lastFocus = {300, 300};
    // 0.01 units (0.0001 squared) is no move; 0.03 (0.0009) is.
    EXPECT_FALSE(r.Step({300.01f, 300}, 0.1f, false, false, view));
    EXPECT_TRUE(r.Step({300.04f, 300}, 0.1f, false, false, view));
    // A move while dragging arms one second.
    EXPECT_FALSE(r.Step({310, 300}, 0.1f, true, false, view));
    EXPECT_FLOAT_EQ(r.delay, 1.0f);
    EXPECT_FALSE(r.Step({320, 300}, 0.5f, false, false, view));
    EXPECT_FALSE(r.Step({330, 300}, 0.4f, false, false, view));
    EXPECT_TRUE(r.Step({340, 300}, 0.2f, false, false, view));
    // While observing, six seconds, even without a move.
    EXPECT_FALSE(r.Step({340, 300}, 0.1f, true, true, view));
    EXPECT_FLOAT_EQ(r.delay, 6.0f);
}

TEST_F(MapViewFixture, ObservingFollowsOnlyWhenTheFocusLeavesTheShrunkView) {
    const Vector2 c{500, 500};
    view.SetCenter(&c, 1);
    MapRecenter r;
    r.lastFocus = c;
    // Extent 400 x 300, margin 0.125 x 300 = 37.5: x must stay within 337.5 .. 662.5.
    EXPECT_FALSE(r.Step({650, 500}, 0.1f, false, true, view));
    EXPECT_TRUE(r.Step({670, 500}, 0.1f, false, true, view));
}

// ---- Map rows ---------------------------------------------------------------------------------

struct MapRowsFixture : ::testing::Test {
    gm_map_test::MapTable table;
    uint32_t* Row(uint32_t id) { return table.Map(id); }
    void Load() { ASSERT_TRUE(table.Load()); }
    void TearDown() override {
        ConstTableReset();
        CharCliMapShutdown();
        MsCliShutdown();
    }
};

TEST_F(MapRowsFixture, LocationFlagsFollowTypeAvailabilityAndLinks) {
    auto set = [&](uint32_t id, uint32_t type, uint32_t flags, uint32_t px, uint32_t py) {
        Row(id)[3] = type;
        Row(id)[4] = flags;
        Row(id)[16] = px;
        Row(id)[17] = py;
    };
    set(5, 2, 0x10000, 0, 0);    // an explorable area: label only
    set(6, 0, 0x10000, 0, 0);    // an outpost without a point: unavailable
    set(7, 0, 0x10000, 10, 20);  // an outpost: everything
    set(8, 0, 0x8000000, 0, 0);  // stands for map 7
    Row(8)[15] = 7;
    set(9, 0, 0, 10, 20);          // needs its unlock bit
    set(10, 0, 0x10020, 10, 20);   // hidden
    set(11, 17, 0x10000, 10, 20);  // icon only
    set(12, 14, 0x10000, 10, 20);  // nothing
    Load();
    struct Case {
        uint32_t map, flags;
    };
    for (const Case& c : {Case{5, 4}, Case{6, 0}, Case{7, 7}, Case{8, 7}, Case{9, 0}, Case{10, 0},
                          Case{11, 2}, Case{12, 0}, Case{877, 0}})
        EXPECT_EQ(MapGetLocationFlags(c.map), c.flags) << c.map;
    const uint32_t unlocked[1] = {1u << 9};
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, unlocked);
    EXPECT_EQ(MapGetLocationFlags(9), 7u);
}

TEST_F(MapRowsFixture, WorldRectanglesSidesAndLocations) {
    uint32_t* a = Row(20);
    a[18] = 1, a[19] = 2, a[20] = 3, a[21] = 4;
    uint32_t* b = Row(21);
    b[18] = 1, b[19] = 2, b[20] = 3, b[21] = 4;
    b[22] = 5, b[23] = 6, b[24] = 7, b[25] = 8;
    uint32_t* c = Row(22);  // instance type 0: A needs one of its first three words
    c[21] = 9, c[22] = 5, c[23] = 6, c[24] = 7, c[25] = 8;
    Row(30)[1] = 2, Row(30)[11] = 1;                   // world 2, held by side 1
    Row(31)[1] = 2, Row(31)[11] = 4;                   // no side, no threshold
    Row(32)[1] = 2, Row(32)[11] = 4, Row(32)[10] = 5;  // threshold above the guild's 0
    Row(33)[11] = 1;                                   // another world
    Row(40)[16] = 30, Row(40)[17] = 80;
    Row(41)[1] = 1, Row(41)[16] = 30, Row(41)[17] = 80;
    Load();
    uint32_t r[4];
    // Before the first instance the instance type is not 0: B unless it is empty.
    MapGetWorldRect(r, 20);
    EXPECT_EQ(r[0], 1u);
    MapGetWorldRect(r, 21);
    EXPECT_EQ(r[0], 5u);
    MsCliInstance outpost{};
    outpost.type = 0;
    outpost.mapId = 40;
    MsCliSetInstance(&outpost);
    MapGetWorldRect(r, 21);
    EXPECT_EQ(r[0], 1u);
    MapGetWorldRect(r, 22);
    EXPECT_EQ(r[3], 9u);
    c[21] = 0;
    Load();
    MapGetWorldRect(r, 22);
    EXPECT_EQ(r[0], 5u);
    struct SideCase {
        uint32_t map, side, colour;
    };
    for (const SideCase& s :
         {SideCase{30, 1, 2}, SideCase{31, 4, 5}, SideCase{32, 1, 2}, SideCase{33, 4, 5}})
        EXPECT_EQ(MapFactionSideToTeamColor(MapGetFactionSide(s.map)), s.colour) << s.map;
    EXPECT_EQ(MapFactionSideToTeamColor(0), 1u);
    // A point on the world map shows 35 units above it; other worlds and no map show nowhere.
    const Vector2 p = GmMapGetMapLocation(kMapRect, 40);
    EXPECT_FLOAT_EQ(p.x, 30);
    EXPECT_FLOAT_EQ(p.y, 45);
    EXPECT_TRUE(std::isinf(GmMapGetMapLocation(kMapRect, 41).x));
    EXPECT_TRUE(std::isinf(GmMapGetMapLocation(kMapRect, 877).x));
    const int32_t empty[4] = {0, 0, 0, 0};
    EXPECT_TRUE(std::isinf(GmMapGetMapLocation(empty, 40).x));
    // A quest on map 40 seen from map 40, or with no map, is its target icon alone;
    // seen across maps from another map (42) it is an arrow at its point here and
    // the target on map 40's place (30, 80 - 35).
    const Vector2 here{100, 120};
    for (uint32_t questMap : {40u, 877u}) {
        const MapQuestMarkers q = GmMapQuestMarkers(kMapRect, questMap, here, true);
        EXPECT_TRUE(std::isinf(q.arrow.x)) << questMap;
        EXPECT_FLOAT_EQ(q.target.y, 120) << questMap;
    }
    outpost.mapId = 42;
    MsCliSetInstance(&outpost);
    const MapQuestMarkers across = GmMapQuestMarkers(kMapRect, 40, here, true);
    EXPECT_FLOAT_EQ(across.arrow.x, 100);
    EXPECT_FLOAT_EQ(across.arrow.y, 120);
    EXPECT_FLOAT_EQ(across.target.x, 30);
    EXPECT_FLOAT_EQ(across.target.y, 45);
    // The map window takes every quest point as one of the current map.
    const MapQuestMarkers window = GmMapQuestMarkers(kMapRect, 40, here, false);
    EXPECT_TRUE(std::isinf(window.arrow.x));
    EXPECT_FLOAT_EQ(window.target.x, 100);
    EXPECT_EQ(GmMapIsTrailShown(1, 0), 1u);
    EXPECT_EQ(GmMapIsTrailShown(0, 0), 0u);
    EXPECT_EQ(GmMapIsTrailShown(1, 0x40000), 0u);
}

// The trail over the map rectangle (384, 128)-(640, 384): cells of 12 map
// units up and right from its lower-left corner (384, 384).
TEST(GmMapTrailTest, DotsSitInTheirCellsAndThePlayersCellIsClamped) {
    const int32_t r[4] = {384, 128, 640, 384};
    // 3 x 2 cells: (0, 0) at its corner, (1, 1) at 42/63 across and 21/63 up,
    // (2, 1) at 21/63 across and 63/63 up; (1, 0) never visited.
    const uint16_t grid[6] = {0x8000, 0, 0, 0, 0x8000 | 21 << 6 | 42, 0x8000 | 63 << 6 | 21};
    std::vector<Vector2> dots;
    GmMapTrailPoints(r, grid, 3, 2, &dots);
    // (384 + (1 + 2/3) x 12, 384 - (1 + 1/3) x 12) = (404, 368); (384 + (2 + 1/3) x 12,
    // 384 - 2 x 12) = (412, 360).
    const Vector2 want[3] = {{384, 384}, {404, 368}, {412, 360}};
    ASSERT_EQ(dots.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dots[i].x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(dots[i].y, want[i].y, 1e-3f) << i;
    }
    struct Case {
        Vector2 p;
        uint32_t x, y;
    } cases[] = {{{410, 370}, 2, 1},
                 {{385, 383}, 0, 0},
                 {{1000, 500}, 2, 0},
                 {{100, 0}, 0, 1},
                 {{NAN, NAN}, 0, 0}};
    for (const Case& k : cases) {
        uint32_t cell[2] = {~0u, ~0u};
        GmMapTrailCell(r, k.p, 3, 2, cell);
        EXPECT_EQ(cell[0], k.x) << k.p.x << "," << k.p.y;
        EXPECT_EQ(cell[1], k.y) << k.p.x << "," << k.p.y;
    }
}

TEST_F(MapRowsFixture, PortsNeedTheirChapterAndUnlockAndBringChapterZerosPort) {
    table.chapters.assign(6 * 5, 0);
    const uint32_t ports[6] = {10, 11, 12, 877, 877, 877};
    for (uint32_t c = 0; c < 6; ++c) table.chapters[c * 5] = ports[c];
    Row(12)[1] = 1;   // chapter 2's port lies on world 1
    Row(857)[1] = 1;  // as does the extra port
    Load();
    Array<uint32_t> out;
    MsCliSetChapterMasks(0x6, 0, 0);  // chapters 1 and 2 (bit 0 is not read)
    MapGetPortMaps(0, &out);
    EXPECT_TRUE(out.Empty());  // nothing unlocked: not even chapter 0's port
    const uint32_t unlocked[27] = {1u << 11 | 1u << 12,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0,
                                   1u << (857 % 32)};
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 27, unlocked);
    MapGetPortMaps(0, &out);
    // Chapters 5 down to 1, then chapter 0's port without its unlock bit, then 857
    // because a listed port (12) shares its world.
    const uint32_t want[4] = {12, 11, 10, 857};
    ASSERT_EQ(out.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(out[i], want[i]) << i;
    MsCliSetChapterMasks(0x2, 0, 0);  // chapter 1 only: no port of world 1, no 857
    MapGetPortMaps(0, &out);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[0], 11u);
    EXPECT_EQ(out[1], 10u);
    MsCliSetObserving(1);
    MapGetPortMaps(0, &out);
    EXPECT_TRUE(out.Empty());
}

}  // namespace
