// Scroll bar: thumb size and step, position clamping, arrow repeats on the
// timer, thumb drags, keys (also reversed), the eased smooth scroll, the
// ensure-visible cases and the measured size.

#include "Engine/Controls/CtlScroll.h"

#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"

namespace {

// A parent that answers the bar's wanted positions by setting them, as a
// scrolled view does, and records every notification.
uint32_t pFollowingParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code == CTLSCROLL_NOTIFY_SETPOS)
            CtlSend72W(n->frame, static_cast<uint32_t>(n->word1));
    }
    return CtlParentProc(msg, w, l);
}

class ScrollTest : public ControlTest {
protected:
    FrameId Bar(uint32_t style, float w, float h, uint32_t page = 10, uint32_t max = 99) {
        FrameId bar = Make(CtlScrollProc, style, w, h);
        const uint32_t range[2] = {0, max};
        CtlSend73W(bar, range);
        CtlSend71W(bar, page);
        Paint();
        return bar;
    }
    static void Press(FrameId f, uint32_t msg, float x, float y, uint32_t buttons) {
        FrameMouseMsg m{0, 0, x, y, 1, buttons, 0};
        FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&m), 0);
    }
    static void Key(FrameId f, uint32_t action) {
        FrameActionMsg a{action, 0, 0};
        FrMsgSendTop(f, FR_MSG_ACTION_DOWN, reinterpret_cast<FrWord>(&a), 0);
    }
    static void Tick(float dt) {
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
    static void ExpectRect(const std::vector<CtlItem>& items, size_t i, float x0, float y0,
                           float x1, float y1) {
        ASSERT_GT(items.size(), i);
        EXPECT_NEAR(items[i].rect[0], x0, 0.01f);
        EXPECT_NEAR(items[i].rect[1], y0, 0.01f);
        EXPECT_NEAR(items[i].rect[2], x1, 0.01f);
        EXPECT_NEAR(items[i].rect[3], y1, 0.01f);
    }
};

TEST_F(ScrollTest, ThumbSizeStepAndClamping) {
    // Height 100, thickness 12, no metrics: arrows of 12, track from 88 down to
    // 12 (76 long); page 10 of 100 gives a thumb of 7.6, raised to 32, and a
    // step of (76 - 32) / 90.
    FrameId bar = Bar(0, 12, 100);
    std::vector<CtlItem> fixed = CtlLayerItems(bar, 4);
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[0].kind, "model:" + CtlSolid(200, 200, 200, 255));  // track
    ExpectRect(fixed, 0, 0, 12, 12, 88);
    EXPECT_EQ(fixed[1].kind, "model:" + CtlSolid(96, 96, 96, 255));  // back arrow, top
    ExpectRect(fixed, 1, 0, 88, 12, 100);
    ExpectRect(fixed, 2, 0, 0, 12, 12);  // forward arrow, bottom
    std::vector<CtlItem> thumb = CtlLayerItems(bar, 5);
    ASSERT_EQ(thumb.size(), 1u);
    EXPECT_EQ(thumb[0].kind, "model:" + CtlSolid(128, 128, 128, 255));
    ExpectRect(thumb, 0, 0, 56, 12, 88);

    // pos 45: 88 - 45 * 44 / 90 = 66.
    CtlSend72W(bar, 45);
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 34, 12, 66);
    // pos cannot pass max - page + 1 = 90, where the thumb meets the forward arrow.
    CtlSend72W(bar, 500);
    EXPECT_EQ(CtlQuery67(bar), 90u);
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 12, 12, 44);
    EXPECT_EQ(CtlScrollCanScroll(bar), 1u);

    // page >= count: the thumb fills the track and every position clamps to min.
    CtlSend71W(bar, 100);
    EXPECT_EQ(CtlQuery67(bar), 0u);
    CtlSend72W(bar, 7);
    EXPECT_EQ(CtlQuery67(bar), 0u);
    EXPECT_EQ(CtlScrollCanScroll(bar), 0u);
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 12, 12, 88);
    // A page of 0 is taken as 1.
    CtlSend71W(bar, 0);
    EXPECT_EQ(CtlQuery66(bar), 1u);

    // A range that does not start at 0: the thumb still starts at the back end
    // at pos = min (range 20..119 has the same count as 0..99).
    const uint32_t shifted[2] = {20, 119};
    CtlSend73W(bar, shifted);
    CtlSend71W(bar, 10);
    EXPECT_EQ(CtlQuery67(bar), 20u);
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 56, 12, 88);
    EXPECT_EQ(CtlScrollGetRange(bar).min, 20u);
    EXPECT_EQ(CtlScrollGetRange(bar).max, 119u);
}

TEST_F(ScrollTest, HorizontalAndReversedThumbs) {
    // Horizontal 100 x 12: back arrow on the left up to 12, forward from 88.
    FrameId h = Bar(CTLSCROLL_STYLE_HORZ, 100, 12);
    ExpectRect(CtlLayerItems(h, 5), 0, 12, 0, 44, 12);
    std::vector<CtlItem> fixed = CtlLayerItems(h, 4);
    ExpectRect(fixed, 0, 12, 0, 88, 12);
    ExpectRect(fixed, 1, 0, 0, 12, 12);
    ExpectRect(fixed, 2, 88, 0, 100, 12);
    // Reversed: pos 0 puts the thumb at the forward end (k = 99 - 0 - 10 + 1 = 90).
    FrameId r = Bar(CTLSCROLL_STYLE_REVERSED, 12, 100);
    ExpectRect(CtlLayerItems(r, 5), 0, 0, 12, 12, 44);
    // Arrows only: no track and no thumb.
    FrameId a = Bar(CTLSCROLL_STYLE_ARROWSONLY, 12, 100);
    EXPECT_EQ(CtlLayerItems(a, 4).size(), 2u);
    EXPECT_EQ(CtlLayerItems(a, 5).size(), 0u);
}

TEST_F(ScrollTest, HeldArrowRepeatsOnItsTimer) {
    FrameId bar = Bar(0, 12, 100);
    Press(bar, FR_MSG_MOUSE_DOWN, 6, 95, 1);  // back arrow: at once
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    uint32_t part = 0;
    FrSendMsg(bar, CTLSCROLL_GETPRESSEDPART, 0, reinterpret_cast<FrWord>(&part));
    EXPECT_EQ(part, static_cast<uint32_t>(CTLSCROLL_PART_BACKARROW));
    FrTimerTick(0.45f);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrTimerTick(0.06f);  // 0.5 s after the press
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    FrTimerTick(0.1f);
    FrTimerTick(0.1f);
    EXPECT_EQ(CtlNotesJoin(), "7:0 7:0");
    // Off the arrow the repeats pause, the timer keeps running.
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 50, 1);
    FrTimerTick(0.1f);
    FrTimerTick(0.1f);
    EXPECT_EQ(CtlNotesJoin(), "");
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 97, 1);
    FrTimerTick(0.1f);
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    Press(bar, FR_MSG_MOUSE_UP, 6, 97, 0);
    FrTimerTick(0.6f);
    EXPECT_EQ(CtlNotesJoin(), "");

    // Forward arrow, page areas on both sides of the thumb (88..56 at pos 0).
    const struct {
        float y;
        const char* notes;
    } cases[] = {{5, "6:0"}, {30, "8:0"}, {70, ""}, {101, ""}};
    for (const auto& c : cases) {
        Press(bar, FR_MSG_MOUSE_DOWN, 6, c.y, 1);
        Press(bar, FR_MSG_MOUSE_UP, 6, c.y, 0);
        EXPECT_EQ(CtlNotesJoin(), c.notes) << c.y;  // the thumb: nothing until moved
    }
    CtlSend72W(bar, 50);
    Paint();  // thumb now 63.55..31.55
    Press(bar, FR_MSG_MOUSE_DOWN, 6, 80, 1);
    EXPECT_EQ(CtlNotesJoin(), "9:0");
    Press(bar, FR_MSG_MOUSE_UP, 6, 80, 0);
    // A press with another button held as well does nothing.
    Press(bar, FR_MSG_MOUSE_DOWN, 6, 95, 3);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(ScrollTest, DraggingTheThumbAsksForPositions) {
    FrameId bar = Bar(0, 12, 100);
    // Grab the thumb (88..56) 8 below its top.
    Press(bar, FR_MSG_MOUSE_DOWN, 6, 80, 1);
    EXPECT_EQ(CtlNotesJoin(), "");
    // (88 - 70 - 8) / (44 / 90) = 20.45 -> 20.
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 70, 1);
    EXPECT_EQ(CtlNotesJoin(), "10:20");
    // The parent did not follow; a move within the same slot asks nothing.
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 70.2f, 1);
    EXPECT_EQ(CtlNotesJoin(), "");
    // The thumb follows the mouse while dragged, within the track.
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 70, 1);
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 46, 12, 78);
    // Far past the forward end: the last position, 90.
    Press(bar, FR_MSG_MOUSE_MOVE, 6, -50, 1);
    EXPECT_EQ(CtlNotesJoin(), "10:90");
    Paint();
    ExpectRect(CtlLayerItems(bar, 5), 0, 0, 12, 12, 44);
    Press(bar, FR_MSG_MOUSE_UP, 6, -50, 0);
    Press(bar, FR_MSG_MOUSE_MOVE, 6, 60, 1);
    EXPECT_EQ(CtlNotesJoin(), "");

    // Reversed: dragging toward the forward end lowers the position.
    FrameId r = Bar(CTLSCROLL_STYLE_REVERSED, 12, 100);  // thumb 44..12 at pos 0
    CtlSend72W(r, 90);
    Paint();  // k = 0: thumb 88..56
    Press(r, FR_MSG_MOUSE_DOWN, 6, 80, 1);
    Press(r, FR_MSG_MOUSE_MOVE, 6, 70, 1);  // k = 20: 99 - 10 + 0 - 20 + 1 = 70
    EXPECT_EQ(CtlNotesJoin(), "10:70");
}

TEST_F(ScrollTest, KeysAndReversedPairs) {
    FrameId bar = Bar(0, 12, 100);
    for (uint32_t a : {26u, 27u, 28u, 29u, 30u, 31u, 20u}) Key(bar, a);
    EXPECT_EQ(CtlNotesJoin(), "8:0 9:0 6:0 7:0 6:0 7:0");
    FrameId r = Bar(CTLSCROLL_STYLE_REVERSED, 12, 100);
    for (uint32_t a : {26u, 27u, 28u, 29u}) Key(r, a);
    EXPECT_EQ(CtlNotesJoin(), "9:0 8:0 7:0 6:0");
    // The arrows swap too: the bottom arrow now goes back.
    Press(r, FR_MSG_MOUSE_DOWN, 6, 5, 1);
    EXPECT_EQ(CtlNotesJoin(), "7:0");
}

TEST_F(ScrollTest, SmoothScrollEasesOverAQuarterSecond) {
    FrameId parent = FrCreate(0, 0, 2, pFollowingParent, 0, nullptr);
    FrSetPosition(parent, FrPoint{0, 0}, FrSize{400, 400});
    FrameId bar = Make(CtlScrollProc, 0, 12, 100, 0, parent);
    const uint32_t range[2] = {0, 99};
    CtlSend73W(bar, range);
    CtlSend71W(bar, 10);
    CtlSend69W(bar, 32);
    // Ticks of 0.05 s: u = 1, 0.8, 0.6, 0.4, 0.2, 0; 32 (u^2 - u'^2) =
    // 11.52, 8.96, 6.4, 3.84, 1.28, rounded 12, 9, 6, 4, 1.
    for (int i = 0; i < 7; ++i) Tick(0.05f);
    EXPECT_EQ(CtlNotesJoin(), "10:12 10:21 10:27 10:31 10:32");
    EXPECT_EQ(CtlQuery67(bar), 32u);
    // Backward, clamped at min; a second request restarts the curve.
    CtlSend69W(bar, -100);
    Tick(0.05f);  // -36 -> 0
    CtlSend69W(bar, 10);
    Tick(0.125f);  // 10 * 0.75 = 7.5 -> 8 (half to even)
    Tick(0.2f);    // the rest, 2.5 -> 2
    Tick(0.2f);
    EXPECT_EQ(CtlNotesJoin(), "10:0 10:8 10:10");
    // A press stops a running smooth scroll.
    CtlSend69W(bar, 40);
    Paint();
    Press(bar, FR_MSG_MOUSE_DOWN, 6, 50, 1);
    Press(bar, FR_MSG_MOUSE_UP, 6, 50, 0);
    CtlNotesJoin();
    Tick(0.05f);
    Tick(0.05f);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrDestroy(parent);
}

TEST_F(ScrollTest, EnsureVisibleCases) {
    FrameId bar = Bar(0, 12, 100, 5);
    CtlSend72W(bar, 10);
    const struct {
        uint32_t a, b;
        const char* notes;
    } cases[] = {
        {8, 9, "10:8"},                        // above the view
        {2, 12, "10:7"},                       // longer than the page, ending inside: b - page
        {12, 30, "10:12"}, {8, 20, ""},        // overhangs both ends
        {11, 14, ""},                          // inside
        {0, 200, ""},      {90, 99, "10:90"},  // longer than the page, below the view: its start
        {97, 98, "10:93"},                     // 98 - 5
    };
    for (const auto& c : cases) {
        const uint32_t span[2] = {c.a, c.b};
        CtlSend70W(bar, span);
        EXPECT_EQ(CtlNotesJoin(), c.notes) << c.a << ".." << c.b;
    }
    // A target below the range clamps to min.
    CtlSend72W(bar, 3);
    const uint32_t low[2] = {0, 1};
    CtlSend70W(bar, low);
    EXPECT_EQ(CtlNotesJoin(), "10:0");
}

uint32_t pMetricsSkin(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLSCROLL_GETMETRICS) {
        auto* m = reinterpret_cast<CtlScrollMetrics*>(w);
        m->thickness = 16;
        m->arrowLength = 20;
        return 0;
    }
    return FrDefProc(msg, w, l);
}

TEST_F(ScrollTest, MeasureAndMetrics) {
    FrameId bar = Bar(0, 12, 100);
    FrSize s = Measure(bar, 1000, 300);
    EXPECT_FLOAT_EQ(s.width, 12);
    EXPECT_FLOAT_EQ(s.height, 300);
    FrameId h = Bar(CTLSCROLL_STYLE_HORZ | CTLSCROLL_STYLE_ARROWSONLY, 100, 12);
    s = Measure(h, 1000, 300);
    EXPECT_FLOAT_EQ(s.width, 24);
    EXPECT_FLOAT_EQ(s.height, 12);
    // A skin's metrics: thickness 16, arrows of 20.
    FrPushHandler(h, pMetricsSkin, 0);
    s = Measure(h, 10, 10);
    EXPECT_FLOAT_EQ(s.width, 40);
    EXPECT_FLOAT_EQ(s.height, 16);
    FrPushHandler(bar, pMetricsSkin, 0);
    FrInvalidate(bar);
    Paint();
    std::vector<CtlItem> fixed = CtlLayerItems(bar, 4);
    ExpectRect(fixed, 0, 0, 20, 12, 80);  // track between the arrows of 20
}

}  // namespace
