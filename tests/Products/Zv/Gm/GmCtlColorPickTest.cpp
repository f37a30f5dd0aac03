// The colour picker: the swatch grid, the choice the parent hears, and the
// swatches' spring.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmCtlColorPick.h"

namespace {

TEST(GmColorPickPlaceTest, SevenSwatchesInTwoRowsFillFourColumnsFromTheTop) {
    // 400 x 200: four columns of side min(400 / 4, 200) = 100; y grows upward.
    const struct {
        uint32_t index;
        float x, y;
    } cases[] = {{0, 0, 100}, {3, 300, 100}, {4, 0, 0}, {6, 200, 0}};
    for (const auto& c : cases) {
        float at[3];
        ASSERT_TRUE(GmColorPickPlace(c.index, 7, 2, 400, 200, at));
        EXPECT_FLOAT_EQ(at[0], c.x) << c.index;
        EXPECT_FLOAT_EQ(at[1], c.y) << c.index;
        EXPECT_FLOAT_EQ(at[2], 100) << c.index;
    }
    float at[3];
    // A short picker: the side is its height.
    ASSERT_TRUE(GmColorPickPlace(1, 7, 2, 400, 60, at));
    EXPECT_FLOAT_EQ(at[2], 60);
    EXPECT_FLOAT_EQ(at[0], 60);
    EXPECT_FALSE(GmColorPickPlace(0, 7, 2, 0, 60, at));
    EXPECT_FALSE(GmColorPickPlace(0, 7, 2, 400, -1, at));
}

TEST(GmColorSwatchSpringTest, TheSpringSettlesOnTheTargetWithoutOvershoot) {
    float current = 0.85f, velocity = 0;
    // One step of 0.01 s by hand: w = 2 / 0.075, x = w * 0.01 = 0.26667,
    // k = 1 / (1 + x + x^2 / 2 + x^3 / 6) = 0.76606, d = -0.15,
    // t = (0 + w * d) * 0.01 = -0.04, current = 1 + (d + t) * k = 0.85445.
    GmColorSwatchSpring(&current, &velocity, 1.0f, 0.01f);
    EXPECT_NEAR(current, 0.85445f, 1e-4f);
    float last = current;
    for (int i = 0; i < 200; ++i) {
        GmColorSwatchSpring(&current, &velocity, 1.0f, 0.01f);
        EXPECT_LE(current, 1.0f + 1e-6f);
        EXPECT_GE(current, last - 1e-6f);
        last = current;
    }
    EXPECT_NEAR(current, 1.0f, 1e-3f);
}

class GmCtlColorPickTest : public ControlTest {};

TEST_F(GmCtlColorPickTest, AClickByMessageNotifiesAndARetintDoesNot) {
    const uint32_t colours[3] = {1, 2, 3};
    const GmColorPickCreate c{colours, 1, 1, 3, 1, 1};
    const FrameId pick = Make(GmCtlColorPickProc, 0, 300, 100, reinterpret_cast<FrWord>(&c));
    Paint();
    uint32_t selected = 9;
    FrSendMsg(pick, GM_COLOR_PICK_GET, reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 1u);
    CtlNotes().clear();
    FrSendMsg(pick, GM_COLOR_PICK_CLICK, 2, 0);
    EXPECT_EQ(CtlNotesJoin(), "6:2");
    FrSendMsg(pick, GM_COLOR_PICK_GET, reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 2u);
    const GmColorPickColours again{colours, 0};
    FrSendMsg(pick, GM_COLOR_PICK_RETINT, reinterpret_cast<FrWord>(&again), 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrSendMsg(pick, GM_COLOR_PICK_GET, reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 0u);
    // An index past the swatches is ignored.
    FrSendMsg(pick, GM_COLOR_PICK_CLICK, 3, 0);
    EXPECT_EQ(CtlNotesJoin(), "");
    // The swatches are laid out in one row of three.
    FramePlacement p{};
    FrGetPlacement(FrGetChild(pick, 2), &p);
    EXPECT_FLOAT_EQ(p.left, 200);
}

}  // namespace
