// The hero flag buttons: which button lies under a point of the ring, which
// image cell each button shows, and what a click on an unavailable one does.
#include <gtest/gtest.h>

#include <cmath>

#include "Products/Zv/Map/CompassAIControl.h"

namespace {

// A point of the buttons' square (side 256, y down) at radius r (of the side)
// from its middle, with c = d.x / |d|, on the upper half (d.y < 0) or the lower.
Vector2 pRingPoint(float r, float c, bool upper = true) {
    const float dx = r * c, dy = r * std::sqrt(1 - c * c) * (upper ? -1.0f : 1.0f);
    return {(0.5f + dx) * 256, (0.5f + dy) * 256};
}

TEST(CompassAIControlTest, TheRingsUpperHalfHoldsFourSlotsAndTheClearAllButton) {
    // The ring runs from 23/64 = 0.359 to 31/64 = 0.484 of the side.
    struct Case {
        float r, c;
        bool upper;
        uint32_t slot;
        bool clear;
    } cases[] = {
        {0.42f, -0.4f, true, 0, false}, {0.42f, -0.1f, true, 1, false},
        {0.42f, 0.2f, true, 2, false},  {0.42f, 0.5f, true, 3, false},
        {0.42f, 0.75f, true, 4, true},  {0.42f, -0.7f, true, 4, false},  // left of slot 0
        {0.42f, 0.95f, true, 4, false},                                  // right of clear-all
        {0.42f, 0.2f, false, 4, false},                                  // lower half
        {0.30f, 0.2f, true, 4, false},  {0.49f, 0.2f, true, 4, false},   // inside, outside
    };
    for (const Case& k : cases) {
        bool clear = true;
        EXPECT_EQ(CompassAIControlRing(pRingPoint(k.r, k.c, k.upper), 256, &clear), k.slot)
            << k.r << " " << k.c << " " << k.upper;
        EXPECT_EQ(clear, k.clear) << k.r << " " << k.c;
    }
    // Just either side of the slot 1 / slot 2 boundary at c = 0.052823.
    bool clear = false;
    EXPECT_EQ(CompassAIControlRing(pRingPoint(0.42f, 0.0525f), 256, &clear), 1u);
    EXPECT_EQ(CompassAIControlRing(pRingPoint(0.42f, 0.0532f), 256, &clear), 2u);
    EXPECT_TRUE(CompassAIControlHitTest(pRingPoint(0.42f, -0.7f), 256, false));
    EXPECT_FALSE(CompassAIControlHitTest(pRingPoint(0.42f, 0.2f, false), 256, false));
    EXPECT_TRUE(CompassAIControlHitTest({128, 128}, 256, true));  // while hovered
}

TEST(CompassAIControlTest, UnavailableButtonsAndAnEmptyClearAllRefuse) {
    // One hero: slots 0 and 1 can be flagged, slots 2 and 3 cannot.
    CompassSlots s{{true, true, false, false}, {false, false, false, false}, 4};
    const CompassButtonHit two = CompassAIControlClassify(pRingPoint(0.42f, 0.2f), 256, s);
    EXPECT_EQ(two.slot, 2u);
    EXPECT_TRUE(two.refused);
    EXPECT_FALSE(CompassAIControlClassify(pRingPoint(0.42f, -0.1f), 256, s).refused);
    const CompassButtonHit none = CompassAIControlClassify(pRingPoint(0.42f, 0.75f), 256, s);
    EXPECT_FALSE(none.clearAll);
    EXPECT_TRUE(none.refused);
    s.placed[1] = true;
    const CompassButtonHit clear = CompassAIControlClassify(pRingPoint(0.42f, 0.75f), 256, s);
    EXPECT_TRUE(clear.clearAll);
    EXPECT_FALSE(clear.refused);
}

TEST(CompassAIControlTest, ButtonsShowTheirCells) {
    // Cells per slot i: i normal, 4 + i hovered, 8 + i placed, 12 + i hovered and
    // placed or armed, 16 + i armed, 20 + i unavailable.
    CompassSlots s{{true, true, true, false}, {false, true, true, false}, 2};
    struct Case {
        uint32_t slot, hover, cell;
    } cases[] = {
        {0, 4, 0}, {0, 0, 4}, {1, 4, 9}, {1, 1, 13}, {2, 4, 18}, {2, 2, 14}, {3, 4, 23}, {3, 3, 23},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CompassAIControlCell(k.slot, s, k.hover), k.cell) << k.slot << " " << k.hover;
    EXPECT_EQ(CompassAIControlClearCell(s, false), 24u);
    EXPECT_EQ(CompassAIControlClearCell(s, true), 25u);
    const CompassSlots empty{{true, true, true, true}, {false, false, false, false}, 4};
    EXPECT_EQ(CompassAIControlClearCell(empty, true), 26u);
    // Buttons of 64 / 256 of the side, neighbours 32 apart: slot 2 at side 128
    // spans 58.5 to 90.5 across and -0.5 to 31.5 down.
    float r[4];
    CompassAIControlButtonRect(2, 128, r);
    EXPECT_FLOAT_EQ(r[0], 58.5f);
    EXPECT_FLOAT_EQ(r[1], -0.5f);
    EXPECT_FLOAT_EQ(r[2], 90.5f);
    EXPECT_FLOAT_EQ(r[3], 31.5f);
}

// The tip opens toward the screen's middle: a compass 200 x 300 whose origin
// lies past a quarter of a 1024-wide root (256) takes (3, 12) offset by
// (200 / 4, 300 x 0.1) = (50, 30); at or left of it (5, 10) with (-50, 30).
TEST(CompassAIControlTest, TheTipOpensTowardTheScreensMiddle) {
    struct Case {
        float originX;
        uint32_t anchor, align;
        float x;
    } cases[] = {{700, 3, 12, 50}, {257, 3, 12, 50}, {256, 5, 10, -50}, {0, 5, 10, -50}};
    for (const Case& c : cases) {
        const CompassTipPlace p = CompassAIControlTipPlacement(c.originX, 1024, 200, 300);
        EXPECT_EQ(p.anchor, c.anchor) << c.originX;
        EXPECT_EQ(p.align, c.align) << c.originX;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.originX;
        EXPECT_FLOAT_EQ(p.y, 30) << c.originX;
    }
}

}  // namespace
