#include <gtest/gtest.h>

#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "FrTestUtil.h"

namespace {

// The tip frame's create parameter: the size it measures.
struct TipData {
    uint32_t width, height;
};

uint32_t TipProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CREATE) {
        const auto* d = reinterpret_cast<const TipData*>(*reinterpret_cast<FrWord*>(w));
        FrSetUserData(msg->frameId, d->width | (d->height << 16));
    }
    return SizedProc(msg, w, l);
}

class TipTest : public FrameTest {
protected:
    // A frame under the root with the rectangle {l, b, r, t}.
    FrameId Owner(float l, float b, float r, float t) {
        FrameId f = FrCreate(0, 0, 1, RecProc, 0, nullptr);
        FrSetPositionAnchored(f, FrPoint{l, b}, FrSize{r - l, t - b},
                              FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM);
        FrRectUpdateAll();
        return f;
    }
    FrameRect TipRect() {
        FrRectUpdateAll();
        EXPECT_NE(FrTipGetFrame(), 0u);
        return FrTipGetFrame() ? FrRectGetFrame(FrTipGetFrame()) : FrameRect{};
    }
    void TearDown() override {
        FrTipHover(0);
        FrameTest::TearDown();
    }
};

TEST_F(TipTest, PlacementByAnchorAlignmentAndOffset) {
    struct Case {
        float owner[4];
        uint32_t anchor, align;
        FrPoint offset;
        float want[4];
    } cases[] = {
        // Defaults: the tip's bottom-left corner on the owner's top-right corner.
        {{10, 10, 50, 30}, 12, 3, {0, 0}, {50, 30, 150, 50}},
        {{200, 100, 240, 140}, 12, 3, {5, -3}, {245, 137, 345, 157}},
        // Right-aligned with the owner's right edge, centred vertically.
        {{200, 100, 240, 140}, 4, 4, {0, 0}, {140, 110, 240, 130}},
        // Below the owner, left edges together.
        {{200, 100, 240, 140}, 1 | 2, 8 | 2, {0, 0}, {200, 80, 300, 100}},
        // Centre on centre.
        {{200, 100, 240, 140}, 0, 0, {0, 0}, {170, 110, 270, 130}},
        // The screen's top-right corner pushes the tip back onto the screen.
        {{760, 570, 800, 600}, 12, 3, {0, 0}, {700, 580, 800, 600}},
        // So does the left edge.
        {{0, 100, 40, 140}, 2, 4, {0, 0}, {0, 110, 100, 130}},
    };
    static const TipData data{100, 20};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor << "/" << c.align << " @" << c.owner[0]);
        FrameId owner = Owner(c.owner[0], c.owner[1], c.owner[2], c.owner[3]);
        FrSetTip(owner, 0, TipProc, &data, 0);
        FrSetTipPlacement(owner, c.anchor, c.align, c.offset);
        FrTipHover(owner);
        FrameRect r = TipRect();
        ExpectRect(r, c.want[0], c.want[1], c.want[2], c.want[3]);
        FrTipHover(0);
        EXPECT_EQ(FrTipGetFrame(), 0u);
        FrDestroy(owner);
    }
}

TEST_F(TipTest, HoverBuildsKeepsAndRebuildsTheTipFrame) {
    static const TipData data{100, 20};
    FrameId a = Owner(10, 10, 50, 30);
    FrameId b = Owner(300, 300, 340, 320);
    FrameId plain = Owner(500, 100, 540, 120);
    FrSetTip(a, 0x400, TipProc, &data, 0);
    FrSetTip(b, 0, TipProc, &data, 0);
    EXPECT_EQ(FrHasTip(a), 1u);
    EXPECT_EQ(FrHasTip(plain), 0u);

    FrTipHover(a);
    FrameId tip = FrTipGetFrame();
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(FrGetParent(tip), m_root);
    EXPECT_EQ(FrGetChildId(tip), FR_TIP_CHILD_ID);
    EXPECT_TRUE(FrTestStyle(tip, 0x400 | FRAME_STYLE_TOPLEVEL));
    EXPECT_EQ(FrTipIsTipFrame(tip), 1u);
    EXPECT_EQ(FrTipIsTipFrame(a), 0u);

    // The same frame again, and the mouse on the tip itself: the tip stays.
    FrTipHover(a);
    EXPECT_EQ(FrTipGetFrame(), tip);
    FrTipHover(tip);
    EXPECT_EQ(FrTipGetFrame(), tip);

    // Another frame with a tip rebuilds it; one without a tip has none.
    FrTipHover(b);
    EXPECT_FALSE(FrIsValid(tip));
    FrameId tipB = FrTipGetFrame();
    ASSERT_NE(tipB, 0u);
    ExpectRect(TipRect(), 340, 320, 440, 340);
    FrTipHover(plain);
    EXPECT_FALSE(FrIsValid(tipB));
    EXPECT_EQ(FrTipGetFrame(), 0u);

    // Clearing a shown tip hides it; destroying the owner of a shown tip too.
    FrTipHover(a);
    ASSERT_NE(FrTipGetFrame(), 0u);
    FrClearTip(a);
    EXPECT_EQ(FrTipGetFrame(), 0u);
    EXPECT_EQ(FrHasTip(a), 0u);
    FrTipHover(b);
    tipB = FrTipGetFrame();
    FrDestroy(b);
    EXPECT_FALSE(FrIsValid(tipB));
    EXPECT_EQ(FrTipGetFrame(), 0u);
}

TEST_F(TipTest, RegistrationCopiesDataAndAShownTipFollowsChanges) {
    FrameId a = Owner(10, 10, 50, 30);
    // The copied block is what the tip frame gets, not the caller's later values.
    TipData small{100, 20};
    FrSetTip(a, 0, TipProc, &small, sizeof small);
    small.width = 7;
    FrTipHover(a);
    ExpectRect(TipRect(), 50, 30, 150, 50);

    // A larger block while the tip is shown: the tip is rebuilt with it.
    struct Larger {
        TipData size;
        uint32_t more[4];
    } larger{{60, 30}, {1, 2, 3, 4}};
    FrameId before = FrTipGetFrame();
    FrSetTip(a, 0, TipProc, &larger, sizeof larger);
    EXPECT_FALSE(FrIsValid(before));
    ExpectRect(TipRect(), 50, 30, 110, 60);

    // A placement change moves the shown tip; clearing keeps the placement.
    FrSetTipPlacement(a, 4, 4, FrPoint{0, 0});
    // {-10, 5, 50, 35}, kept on the screen.
    ExpectRect(TipRect(), 0, 5, 60, 35);
    FrClearTip(a);
    FrSetTip(a, 0, TipProc, &small, 0);  // pointer only: width 7 now
    ExpectRect(TipRect(), 43, 10, 50, 30);
}

}  // namespace

namespace {

// A tip whose one child (its text) sizes it: the child's size is its user
// data, and the tip measures as its child does.
uint32_t GrowingTipProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CREATE)
        MakeSized(msg->frameId, 1, 100, 20, nullptr, FRAME_STYLE_LAYOUT_PARENT);
    if (msg->msgId == FR_MSG_MEASURE) {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        const FrSize c = FrMeasure(FrGetChild(msg->frameId, 1), FrSize{m->maxWidth, m->maxHeight});
        m->size[0] = c.width;
        m->size[1] = c.height;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(TipTest, ShownTipTakesTheSizeItsTextGrowsTo) {
    // The default placement: the tip's bottom-left corner on the owner's
    // top-right corner (50, 30). The text, read after the tip was placed,
    // grows from 100 x 20 to 160 x 60, and the tip with it.
    FrameId owner = Owner(10, 10, 50, 30);
    FrSetTip(owner, 0, GrowingTipProc, nullptr, 0);
    FrTipHover(owner);
    ExpectRect(TipRect(), 50, 30, 150, 50);
    const FrameId text = FrGetChild(FrTipGetFrame(), 1);
    FrSetUserData(text, 160 | (60 << 16));
    FrUpdateSize(text);
    ExpectRect(TipRect(), 50, 30, 210, 90);
    FrTipHover(0);
    FrDestroy(owner);
}

}  // namespace
