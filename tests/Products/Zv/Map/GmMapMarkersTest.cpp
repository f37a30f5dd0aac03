// The map window's marker slots and quads: sheets of 16 icons, slots kept for
// a marker's whole life, and icons 32 pixels wide at every zoom.
#include <gtest/gtest.h>

#include <cmath>

#include "Products/Zv/Map/GmMapMarkers.h"

namespace {

TEST(GmMapMarkerSlotsTest, TheSeventeenthMarkerOpensASecondSheet) {
    CMapMarkerSlots s;
    for (uint32_t id = 1; id <= 16; ++id) EXPECT_TRUE(s.Set(id * 3, true));
    EXPECT_EQ(s.SheetCount(), 1u);
    EXPECT_TRUE(s.ModelDirty());
    s.Clean();
    EXPECT_TRUE(s.Set(100, true));
    EXPECT_EQ(s.SheetCount(), 2u);
    EXPECT_TRUE(s.ModelDirty());  // a new sheet: the whole model is made again
    EXPECT_FALSE(s.SheetDirty(0));
    EXPECT_TRUE(s.SheetDirty(1));
    EXPECT_EQ(s.Find(100)->slot, 16u);
    for (uint32_t id = 1; id <= 16; ++id) EXPECT_EQ(s.Find(id * 3)->slot, id - 1);
}

TEST(GmMapMarkerSlotsTest, SlotsOutliveVisibilityAndRemoval) {
    CMapMarkerSlots s;
    ASSERT_TRUE(s.Set(7, false));
    ASSERT_TRUE(s.Set(9, true));
    s.Clean();
    EXPECT_FALSE(s.Set(7, false));  // nothing changed
    EXPECT_FALSE(s.SheetDirty(0));
    EXPECT_TRUE(s.Set(7, true));  // newly explored
    EXPECT_TRUE(s.SheetDirty(0));
    EXPECT_FALSE(s.ModelDirty());
    EXPECT_TRUE(s.Remove(9));
    EXPECT_EQ(s.Find(9)->visible, 0u);
    EXPECT_TRUE(s.Set(9, true));  // back again in its own slot
    EXPECT_EQ(s.Find(9)->slot, 1u);
    EXPECT_FALSE(s.Remove(42));
    EXPECT_FALSE(s.Set(0, true));
    EXPECT_FALSE(s.Set(1u << 20, true));  // an id past the kept range
}

TEST(GmMapMarkerQuadTest, IconsKeep32PixelsAndTheirSheetCell) {
    struct Case {
        uint32_t slot;
        float scale;
        uint32_t px, py;
    };
    // Cell x = (slot mod 4) x 32, y = ((slot mod 16) / 4) x 32.
    const Case cases[] = {{0, 1, 0, 0}, {5, 2.5f, 32, 32}, {15, 1, 96, 96}, {18, 3.5f, 64, 0}};
    for (const Case& c : cases) {
        uint32_t px = 0, py = 0;
        GmMapMarkerCell(c.slot, &px, &py);
        EXPECT_EQ(px, c.px);
        EXPECT_EQ(py, c.py);
        MapMarkerVertex q[4];
        GmMapMarkerQuad(c.slot, {100, 50}, c.scale, q);
        // 32 / scale map units are 32 pixels at scale pixels a unit.
        EXPECT_NEAR((q[1].x - q[0].x) * c.scale, 32, 1e-4);
        EXPECT_NEAR((q[0].y - q[2].y) * c.scale, 32, 1e-4);
        EXPECT_FLOAT_EQ((q[0].x + q[3].x) / 2, 100);
        EXPECT_FLOAT_EQ((q[0].y + q[3].y) / 2, -50);  // drawn y negated
        EXPECT_FLOAT_EQ(q[0].u, c.px / 128.0f);
        EXPECT_FLOAT_EQ(q[3].v, (c.py + 32) / 128.0f);
    }
}

TEST(GmMapFlagTest, HeroFlagsTakeTheHerosPlaceOrTheNextFreeOne) {
    const uint32_t three[3] = {101, 102, 103}, one[1] = {101};
    struct Case {
        const uint32_t* agents;
        uint32_t count, agent, index;
    };
    const Case cases[] = {
        {three, 3, 102, 2},   {three, 3, 101, 1},
        {three, 3, 999, 4},  // not listed with three heroes: ignored (4)
        {one, 1, 555, 2},    // the index after the last hero
        {nullptr, 0, 555, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GmMapHeroFlagIndex(c.agents, c.count, c.agent), c.index);
}

TEST(GmMapFlagTest, FlagQuadsPickTheirColumnAndTheNearRow) {
    MapMarkerVertex q[4];
    GmMapFlagQuad(2, false, q);
    EXPECT_FLOAT_EQ(q[0].u, 0.5f);
    EXPECT_FLOAT_EQ(q[3].u, 0.75f);
    EXPECT_FLOAT_EQ(q[0].v, 0);
    EXPECT_FLOAT_EQ(q[3].v, 0.5f);
    EXPECT_FLOAT_EQ(q[1].x - q[0].x, 32);
    GmMapFlagQuad(0, true, q);  // near a marker: the lower row
    EXPECT_FLOAT_EQ(q[0].v, 0.5f);
    EXPECT_FLOAT_EQ(q[3].v, 1.0f);
}

TEST(GmMapObserverDotTest, DotsKeep14PixelsAndTakeTheirFlags) {
    struct Case {
        float scale;
        uint32_t flags, colour, want;
        float uL;
    };
    const Case cases[] = {
        {1.0f, 0, 0xFF80FF40u, 0xFF80FF40u, 0},
        {2.5f, 1, 0xFF80FF41u, 0xFF407F20u, 0},  // halved: 0x80 -> 0x40, 0xFF -> 0x7F, 0x41 -> 0x20
        {3.5f, 2, 0x80FFFFFFu, 0x80FFFFFFu, 0.5f},
    };
    for (const Case& c : cases) {
        MapDotVertex q[4];
        GmMapObserverDot({10, -20}, c.scale, c.colour, c.flags, q);
        EXPECT_NEAR((q[1].x - q[0].x) * c.scale, 14, 1e-4) << c.scale;
        EXPECT_NEAR((q[0].y - q[2].y) * c.scale, 14, 1e-4);
        EXPECT_FLOAT_EQ((q[0].y + q[3].y) / 2, -20);
        for (const MapDotVertex& v : q) EXPECT_EQ(v.colour, c.want) << std::hex << c.colour;
        EXPECT_FLOAT_EQ(q[0].u, c.uL);
        EXPECT_FLOAT_EQ(q[1].u, c.uL + 0.5f);
        EXPECT_FLOAT_EQ(q[3].v, 31.0f / 64);
    }
}

TEST(GmMapQuestMarkerTest, ArrowAngleSpinAndFadeNearThePlayer) {
    const int32_t rect[4] = {0, 0, 100, 100};  // middle (50, 50)
    // Right of the middle, the player to its left: from the middle, angle 0.
    EXPECT_NEAR(GmMapArrowAngle({150, 50}, {40, 50}, rect), 0, 1e-6);
    // Above the middle (y down): atan2(-(-100), 0) = pi / 2.
    EXPECT_NEAR(GmMapArrowAngle({50, -50}, {50, 60}, rect), 1.5707963, 1e-6);
    // The player beyond the arrow: from the player, pointing back (-x): pi.
    EXPECT_NEAR(std::fabs(GmMapArrowAngle({150, 50}, {200, 50}, rect)), 3.1415927, 1e-6);
    const int32_t empty[4] = {0, 0, 0, 100};
    EXPECT_EQ(GmMapArrowAngle({150, 50}, {40, 50}, empty), 0);
    // pi / 8 per second, wrapped into 0 .. 2 pi.
    EXPECT_NEAR(GmMapTargetSpin(1.0f, 2.0f), 1.0 - 0.785398, 1e-5);
    EXPECT_NEAR(GmMapTargetSpin(0.1f, 1.0f), 0.1 - 0.3926991 + 6.2831855, 1e-5);
    struct Case {
        float distance, blend;
        uint32_t alpha;
    };
    // floor(255 x d / 36) within 36 units, only at detail blend 1.
    for (const Case& c : {Case{18, 1, 127}, Case{0, 1, 0}, Case{36, 1, 255}, Case{18, 0.5f, 255}})
        EXPECT_EQ(GmMapMarkerFade(255, c.distance, c.blend), c.alpha) << c.distance;
}

}  // namespace
