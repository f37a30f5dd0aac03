// Map visibility over a 3072-unit map (16 x 16 cells): with the camera over
// its middle the window's origin is 256 samples up and left of the map, so
// the map covers cells 128..143 of both axes.
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapVis.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"
#include "MapTestFixture.h"
#include "PathTestFixture.h"

namespace {

MapCellGrid* g_grid = nullptr;

class MapVisSweepTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        MapVisReset();
        // A camera high over the map's middle looking straight down, whose
        // view takes in the whole window (the rows are cut to its frustum).
        Look(Vector3{1536, 1536, -60000}, Vector3{1536, 1536, 0}, Vector3{0, 1, 0}, 100000);
    }
    static void Look(const Vector3& eye, const Vector3& at, const Vector3& up, float halfWidth) {
        const float rect[4] = {-halfWidth, -halfWidth, halfWidth, halfWidth};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100000.0f);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &eye, &at, &up);
    }
    void TearDown() override {
        g_grid = nullptr;
        MapTest::TearDown();
    }
    // The map with its flat terrain, whose 33 x 33 height samples are set to
    // the zero level for the test to raise or lower.
    void Load() {
        const std::u16string name = Put(0x7201, PathFixtureBytes("bands.map"), 1);
        ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
        ASSERT_NE(MapGetCurrent()->terrain, nullptr);
        g_grid = &MapGetCurrent()->terrain->map.heights;
        ASSERT_EQ(g_grid->width, 32u);
        MapTestSetGround(MapGetCurrent(), 0.0f);
    }
    uint32_t Update(float x, float y, float z, float water = 1e30f) {
        uint32_t changed = 9, waterVisible = 9;
        MapVisUpdate(x, y, z, water, &changed, &waterVisible);
        return changed;
    }
    static bool Bit(uint32_t layer, uint32_t level, uint32_t c, uint32_t r) {
        const uint32_t words = ((272u >> level) + 31) / 32;
        return (MapVisGetBits(layer, level)[r * words + c / 32] >> (c % 32)) & 1;
    }
};

TEST_F(MapVisSweepTest, ArraysAndAllVisible) {
    // n = 272 >> k cells a side, ceil(n / 32) words a row.
    const uint32_t words[5] = {9 * 272, 5 * 136, 3 * 68, 2 * 34, 1 * 17};
    for (uint32_t k = 0; k < 5; ++k) EXPECT_EQ(MapVisGetWordCount(k), words[k]);
    MapVisSetAllVisible();
    EXPECT_EQ(MapGetVisBits(1, 3), MapVisGetBits(1, 3));
    for (uint32_t layer = 0; layer < 2; ++layer) {
        for (uint32_t k = 0; k < 5; ++k)
            for (uint32_t i = 0; i < words[k]; ++i)
                ASSERT_EQ(MapVisGetBits(layer, k)[i], 0xFFFFFFFFu) << layer << " " << k;
        EXPECT_EQ(MapVisAnyVisible(layer), 1u);
    }
}

TEST_F(MapVisSweepTest, FlatGroundSeenFromAboveIsTheMapsCellsAtEveryLevel) {
    Load();
    EXPECT_EQ(Update(1536, 1536, -1000), 1u);
    for (uint32_t k = 0; k < 5; ++k) {
        const uint32_t n = 272 >> k, lo = 128 >> k, hi = 144 >> k;
        uint32_t wrong = 0;
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t c = 0; c < n; ++c)
                if (Bit(0, k, c, r) != (c >= lo && c < hi && r >= lo && r < hi)) ++wrong;
        EXPECT_EQ(wrong, 0u) << "level " << k;
    }
    // No water level: the water layer holds only off-map wall cells that the
    // line of sight ran into while looking down.
    uint32_t edge = 0, inside = 0;
    for (uint32_t r = 0; r < 272; ++r)
        for (uint32_t c = 0; c < 272; ++c)
            if (Bit(1, 0, c, r)) ++(c >= 128 && c < 144 && r >= 128 && r < 144 ? inside : edge);
    EXPECT_EQ(inside, 0u);
    EXPECT_GT(edge, 0u);
    // A camera off the map counts as standing on its edge.
    EXPECT_EQ(Update(-5000, 1536, -1000), 1u);
    const std::vector<uint32_t> off(MapVisGetBits(0, 0), MapVisGetBits(0, 0) + 2448);
    MapVisReset();
    EXPECT_EQ(Update(0, 1536, -1000), 1u);
    EXPECT_EQ(off, std::vector<uint32_t>(MapVisGetBits(0, 0), MapVisGetBits(0, 0) + 2448));
}

TEST_F(MapVisSweepTest, TheSweepIsRedoneOnlyWhenItMustBe) {
    Load();
    struct Step {
        const char* name;
        float x, y, z, water;
        uint32_t changed;
    } steps[] = {
        {"first", 1536, 1536, -1000, 1e30f, 1},
        {"again", 1536, 1536, -1000, 1e30f, 0},
        {"lower", 1536, 1536, -900, 1e30f, 0},
        {"up 50 from the first", 1536, 1536, -1050, 1e30f, 0},
        {"up 51", 1536, 1536, -1051, 1e30f, 1},
        {"same cell", 1536 + 90, 1536, -1051, 1e30f, 0},
        {"next cell", 1536 + 200, 1536, -1051, 1e30f, 1},
        {"water level", 1536 + 200, 1536, -1051, -10, 1},
    };
    for (const Step& s : steps) EXPECT_EQ(Update(s.x, s.y, s.z, s.water), s.changed) << s.name;
    // Nothing read yet: every update rereads.
    MapVisReset();
    EXPECT_EQ(Update(1536 + 200, 1536, -1051, -10), 1u);
}

TEST_F(MapVisSweepTest, ARidgeHidesWhatLiesBehindIt) {
    Load();
    // The eye over sample column 4, row 16: cell (130, 136), low above the ground.
    const float x = 4 * 96 + 48, y = 3072 - 16 * 96 - 48, z = -100;
    // A one-sample ridge at column 20: its cells (137, 138) show but do not
    // raise the horizon, whose bottom stays at the ground: all behind it shows.
    for (uint32_t r = 0; r <= 32; ++r) *g_grid->Cell(20, r) = -5000.0f;
    Update(x, y, z);
    EXPECT_TRUE(Bit(0, 0, 133, 136));
    EXPECT_TRUE(Bit(0, 0, 138, 136));
    EXPECT_TRUE(Bit(0, 0, 142, 136));
    // Samples 20 to 24 high: cells 10 and 11 (window 138, 139) rise whole, and
    // what lies behind them is hidden.
    for (uint32_t c = 20; c <= 24; ++c)
        for (uint32_t r = 0; r <= 32; ++r) *g_grid->Cell(c, r) = -5000.0f;
    MapVisReset();
    Update(x, y, z);
    EXPECT_TRUE(Bit(0, 0, 133, 136));
    EXPECT_TRUE(Bit(0, 0, 138, 136));
    EXPECT_FALSE(Bit(0, 0, 141, 136));
    EXPECT_FALSE(Bit(0, 0, 143, 136));
    // Terrain below the zero level is swept as lying at it: a deep pit behind
    // the eye changes nothing.
    const std::vector<uint32_t> before(MapVisGetBits(0, 0), MapVisGetBits(0, 0) + 2448);
    for (uint32_t c = 0; c <= 2; ++c)
        for (uint32_t r = 0; r <= 32; ++r) *g_grid->Cell(c, r) = 3000.0f;
    MapVisReset();
    Update(x, y, z);
    EXPECT_EQ(before, std::vector<uint32_t>(MapVisGetBits(0, 0), MapVisGetBits(0, 0) + 2448));
}

// The debug picture, one pixel a cell: the map's cells under the water level
// blue 0x3391, off the map black; a cell hidden from the eye shaded: 0x3391
// (r 6, g 28, b 17) becomes r (28 + 34 + 24) >> 4 = 5, g 102 >> 3 = 12,
// b (28 + 12 + 68) >> 4 = 6, 0x2986. The ridge's own samples stand above
// the water in the colour of the flat terrain's one texture, the built-in
// solid white (0xFFFF); the eye 100 above the ground cannot see the top of
// the 5000-high ridge, so cell 139 (samples 22-24) is shaded: r (63 + 62 +
// 124) >> 4 = 15, g 250 >> 3 = 31, b 15, 0x7BEF.
TEST_F(MapVisSweepTest, TheDebugPictureShowsWaterLandAndHiddenCells) {
    Load();
    for (uint32_t c = 20; c <= 24; ++c)
        for (uint32_t r = 0; r <= 32; ++r) *g_grid->Cell(c, r) = -5000.0f;
    const float x = 4 * 96 + 48, y = 3072 - 16 * 96 - 48, z = -100;
    Update(x, y, z, -10.0f);
    EXPECT_EQ(MapVisDebugGetPixels(), nullptr);
    MapVisDebugDraw();
    const uint16_t* px = MapVisDebugGetPixels();
    ASSERT_NE(px, nullptr);
    auto at = [&](uint32_t c, uint32_t r) { return px[r * 256 + c]; };
    EXPECT_EQ(at(133, 136), 0x3391u);  // in sight, under the water level
    EXPECT_EQ(at(139, 136), 0x7BEFu);  // the ridge's top, hidden behind its face
    EXPECT_EQ(at(142, 136), 0x2986u);  // behind the ridge
    EXPECT_EQ(at(20, 20), 0x0000u);    // off the map
    // The boxes: the map's cells within 16 of the eye's (130, 136), columns
    // 128 to 143 (the map's) and rows 128 to 143: 16 x 16.
    if (GrDevExists()) {
        EXPECT_EQ(MapVisDebugGetBoxCount(), 256u);
        Array<HHandle> models;
        MapVisDebugAddLines(&models);
        EXPECT_EQ(models.Count(), 1u);
    }
    MapVisDebugRelease();
    EXPECT_EQ(MapVisDebugGetBoxCount(), 0u);
    EXPECT_EQ(MapVisDebugGetPixels(), nullptr);
}

// Each row is cut to the view frustum's columns: a camera low at the map's
// west side looking east (a view 2 x atan(0.5), 53 degrees, wide) sees the
// flat ground ahead of it, and nothing of the cells behind it or far to its
// sides near it, which the sweep alone would show.
TEST_F(MapVisSweepTest, RowsAreCutToTheViewFrustum) {
    Load();
    const float x = 5 * 192 + 96, y = 1536;  // cell (133, 136)
    Look(Vector3{x, y, -200}, Vector3{x + 1000, y, -200}, Vector3{0, 0, -1}, 50000);
    Update(x, y, -200);
    EXPECT_TRUE(Bit(0, 0, 134, 136));
    EXPECT_TRUE(Bit(0, 0, 143, 136));
    for (uint32_t c = 128; c < 132; ++c) EXPECT_FALSE(Bit(0, 0, c, 136)) << c;
    // Eight rows to the north, one column ahead, lies outside the view.
    EXPECT_FALSE(Bit(0, 0, 134, 128));
    EXPECT_TRUE(Bit(0, 0, 143, 136));
    // Looking west from the same place the sides swap.
    Look(Vector3{x, y, -200}, Vector3{x - 1000, y, -200}, Vector3{0, 0, -1}, 50000);
    Update(x, y, -200);
    EXPECT_TRUE(Bit(0, 0, 129, 136));
    for (uint32_t c = 135; c < 144; ++c) EXPECT_FALSE(Bit(0, 0, c, 136)) << c;
}

}  // namespace
