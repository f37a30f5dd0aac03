// Progress bar and slider: animation, percentages and labels (with values
// that overflow 32-bit arithmetic), vertical fills; slider metrics, paging on
// its timer, dragging with notifications and snapping, arrow actions, and a
// range of one value.

#include "Engine/Controls/CtlProgress.h"

#include <gtest/gtest.h>

#include <vector>

#include "CtlTestUtil.h"
#include "Engine/Controls/CtlSlider.h"

namespace {

class ProgressTest : public ControlTest {
protected:
    static void Tick(float dt) {
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
    }
    static uint32_t Max(FrameId f) {
        uint32_t v = 0;
        FrSendMsg(f, CTLPROGRESS_GETMAX, 0, reinterpret_cast<FrWord>(&v));
        return v;
    }
    static std::u16string LastText() {
        return FontLog().models.empty() ? u"" : FontLog().models.back().text;
    }
};

TEST_F(ProgressTest, AnimationRunsToTheEndAndNotifiesOnce) {
    FrameId p = Make(CtlProgressProc, 0, 200, 20);
    EXPECT_EQ(CtlProgressGetValue(p), 0u);
    EXPECT_EQ(Max(p), 100u);
    float rate = 10;
    CtlProgressSetTarget(p, &rate);
    for (int i = 0; i < 19; ++i) Tick(0.5f);  // 5 per tick
    EXPECT_EQ(CtlProgressGetValue(p), 95u);
    EXPECT_EQ(CtlNotesJoin(), "");
    Tick(0.5f);
    EXPECT_EQ(CtlProgressGetValue(p), 100u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    for (int i = 0; i < 5; ++i) Tick(0.5f);
    EXPECT_EQ(CtlNotesJoin(), "");
    EXPECT_EQ(CtlProgressGetValue(p), 100u);

    // Downward from 3 at 5 per second: 2 after 0.5 s (2.5 steps), then 0.
    CtlProgressSetValue(p, 3);
    rate = -5;
    CtlProgressSetTarget(p, &rate);
    Tick(0.5f);
    EXPECT_EQ(CtlProgressGetValue(p), 1u);
    Tick(0.5f);
    EXPECT_EQ(CtlProgressGetValue(p), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    // Huge steps neither wrap nor pass the ends.
    rate = 1e30f;
    CtlProgressSetTarget(p, &rate);
    Tick(1000);
    EXPECT_EQ(CtlProgressGetValue(p), 100u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

// The step count is formed in f32 as the fields are. At rate 100 a tick of
// 0.01f gives 0.01f * 100 = 1.0 in f32 (0.99999998 in double), so each tick
// moves one step (checked with Python's struct round trip through f32):
// 1, 2, 3, and the bar moves 3 steps in three ticks.
TEST_F(ProgressTest, AnimationStepsAreCountedInSinglePrecision) {
    FrameId p = Make(CtlProgressProc, 0, 200, 20);
    float rate = 100;
    CtlProgressSetTarget(p, &rate);
    for (uint32_t want : {1u, 2u, 3u}) {
        Tick(0.01f);
        EXPECT_EQ(CtlProgressGetValue(p), want);
    }
    // Downward the same.
    CtlProgressSetValue(p, 50);
    rate = -100;
    CtlProgressSetTarget(p, &rate);
    for (uint32_t want : {49u, 48u, 47u}) {
        Tick(0.01f);
        EXPECT_EQ(CtlProgressGetValue(p), want);
    }
}

// A skin on top of the bar: logs the parts-changed words it hears.
std::vector<uint32_t> g_parts;
uint32_t PartsSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CLASS_QUERY)
        *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlProgressProc;
    if (msg->msgId == CTLPROGRESS_REPAINT) g_parts.push_back(static_cast<uint32_t>(w));
    return FrDefProc(msg, w, l);
}

TEST_F(ProgressTest, MaximumReadsBackAndSkinsHearWhichPartsChanged) {
    g_parts.clear();
    FrameId p = Make(PartsSpy, 0, 200, 20);
    EXPECT_EQ(CtlProgressGetMaximum(p), 100u);
    CtlProgressSetMaximum(p, 250);
    EXPECT_EQ(CtlProgressGetMaximum(p), 250u);
    EXPECT_EQ(Max(p), 250u);
    CtlProgressSetValue(p, 40);
    CtlProgressSetValue(p, 40);  // no change, nothing to repaint
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{3, 3}));
    FrDestroy(p);
    FrameId q = Make(PartsSpy, CTLPROGRESS_STYLE_PERCENT, 200, 20);
    g_parts.clear();
    CtlProgressSetValue(q, 1);  // the label shows the number: the text changed too
    EXPECT_EQ(g_parts, (std::vector<uint32_t>{7}));
}

TEST_F(ProgressTest, PercentagesAndLabelsUseWideArithmetic) {
    FrameId p = Make(CtlProgressProc, CTLPROGRESS_STYLE_PERCENT, 200, 20);
    FrSendMsg(p, CTLPROGRESS_SETMAX, 7, 0);
    FrSendMsg(p, CTLPROGRESS_SETPERCENT, 50, 0);
    EXPECT_EQ(CtlProgressGetValue(p), 3u);  // 7 * 50 / 100
    Paint();
    EXPECT_EQ(LastText(), u"42%");  // 3 * 100 / 7
    // 0xFFFFFFFF * 50 / 100 = 2147483647 (0xFFFFFFFF * 50 wraps in 32 bits).
    FrSendMsg(p, CTLPROGRESS_SETMAX, 0xFFFFFFFFu, 0);
    FrSendMsg(p, CTLPROGRESS_SETPERCENT, 50, 0);
    EXPECT_EQ(CtlProgressGetValue(p), 2147483647u);
    Paint();
    EXPECT_EQ(LastText(), u"49%");
    // Beyond 100 percent the value is clamped to the 32-bit range.
    FrSendMsg(p, CTLPROGRESS_SETPERCENT, 200, 0);
    EXPECT_EQ(CtlProgressGetValue(p), 0xFFFFFFFFu);
    Paint();
    EXPECT_EQ(LastText(), u"100%");
    // A maximum of 0: an empty bar and 0 %.
    FrSendMsg(p, CTLPROGRESS_SETMAX, 0, 0);
    Paint();
    EXPECT_EQ(LastText(), u"0%");
    std::vector<CtlItem> bar = CtlLayerItems(p, 4);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_FLOAT_EQ(bar[0].rect[2], bar[0].rect[0]);

    FrameId v = Make(CtlProgressProc, CTLPROGRESS_STYLE_VALUES, 200, 20);
    FrSendMsg(v, CTLPROGRESS_SETMAX, 7, 0);
    CtlProgressSetValue(v, 3);
    Paint();
    EXPECT_EQ(LastText(), u"3 / 7");
    // Too low for the font (under 0.85 x 16): no label.
    FrameId low = Make(CtlProgressProc, CTLPROGRESS_STYLE_VALUES, 200, 13);
    FontLog().models.clear();
    Paint();
    EXPECT_EQ(FontLog().models.size(), 0u);
    (void)low;
}

TEST_F(ProgressTest, BarsFillToTheirFractionAndVerticalOnesFromTheBottom) {
    FrameId h = Make(CtlProgressProc, 0, 100, 20);
    CtlProgressSetValue(h, 50);
    Paint();
    std::vector<CtlItem> bar = CtlLayerItems(h, 4);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].kind, "model:" + CtlSolid(128, 128, 128, 255));
    const float half[4] = {0, 0, 50, 20};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bar[0].rect[i], half[i]);
    EXPECT_EQ(CtlWorld(bar[0].object), CtlIdentityWorld());
    // A value above the maximum fills the bar, no further.
    CtlProgressSetValue(h, 150);
    Paint();
    EXPECT_FLOAT_EQ(CtlLayerItems(h, 4)[0].rect[2], 100);

    // 10 wide and 40 high at 25 %: the rectangle {0, 0, 10, 40} turned to
    // {0, -10, 40, 0}, filled to x = 10, and turned back by x' = -y, y' = x:
    // x from 0 to 10, y from 0 to 10, the bottom quarter.
    FrameId v = Make(CtlProgressProc, 0, 10, 40);
    CtlProgressSetValue(v, 25);
    Paint();
    bar = CtlLayerItems(v, 4);
    ASSERT_EQ(bar.size(), 1u);
    const float turned[4] = {0, -10, 10, 0};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(bar[0].rect[i], turned[i]);
    ASSERT_EQ(CtlWorld(bar[0].object).size(), 12u);
    const std::vector<float> back{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(CtlWorld(bar[0].object), back);
}

class ProgressTextTest : public ControlTextTest {};

TEST_F(ProgressTextTest, TextLabelIsDecodedKeptAndCleared) {
    FrameId p = Make(CtlProgressProc, 0, 200, 20);
    Strings({u"s0", u"Loading"});
    FrSendMsg(p, CTLPROGRESS_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(1)), 0);
    Decode();
    FontLog().models.clear();
    Paint();
    ASSERT_EQ(FontLog().models.size(), 1u);
    EXPECT_EQ(FontLog().models[0].text, u"Loading");
    // An equal text is not decoded again.
    FrSendMsg(p, CTLPROGRESS_SETTEXT, reinterpret_cast<FrWord>(TextEncodeId(1)), 0);
    EXPECT_EQ(FrTextRequestCount(), 0u);
    // Null clears the label.
    FrSendMsg(p, CTLPROGRESS_SETTEXT, 0, 0);
    FontLog().models.clear();
    Paint();
    EXPECT_EQ(FontLog().models.size(), 0u);
    EXPECT_EQ(FrContentLayerModelCount(p, 6), 0u);
}

// ---- Slider ---------------------------------------------------------------------------

class SliderTest : public ControlTest {
protected:
    // A horizontal 0..10 slider 88 wide and 16 high: the track is 80 long.
    FrameId MakeSlider(int32_t lo = 0, int32_t hi = 10, uint32_t style = 0, float w = 88,
                       float h = 16) {
        static int32_t range[2];
        range[0] = lo;
        range[1] = hi;
        FrameId s = Make(CtlSliderProc, style, w, h, reinterpret_cast<FrWord>(range));
        Paint();
        CtlNotes().clear();
        return s;
    }
};

TEST_F(SliderTest, MetricsMeasureAndParts) {
    FrameId s = MakeSlider();
    float m[3] = {};
    FrSendMsg(s, CTLSLIDER_GETMETRICS, reinterpret_cast<FrWord>(m), 0);
    EXPECT_EQ(m[0], 4);
    EXPECT_EQ(m[1], 16);
    EXPECT_EQ(m[2], 8);
    FrSize size = Measure(s);
    EXPECT_FLOAT_EQ(size.width, 80);  // 8 units per value
    EXPECT_FLOAT_EQ(size.height, 16);
    FrameId v = MakeSlider(0, 10, CTLSLIDER_STYLE_VERTICAL, 16, 88);
    size = Measure(v);
    EXPECT_FLOAT_EQ(size.width, 8);
    EXPECT_FLOAT_EQ(size.height, 40);  // 4 units per value
    // Track {0, 6, 88, 10}, thumb {0, 0, 8, 16} at position 0.
    std::vector<CtlItem> track = CtlLayerItems(s, 4), thumb = CtlLayerItems(s, 5);
    ASSERT_EQ(track.size(), 1u);
    ASSERT_EQ(thumb.size(), 1u);
    EXPECT_EQ(track[0].kind, "model:" + CtlSolid(200, 200, 200, 255));
    EXPECT_EQ(thumb[0].kind, "model:" + CtlSolid(128, 128, 128, 255));
    const float t[4] = {0, 6, 88, 10}, b[4] = {0, 0, 8, 16};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(track[0].rect[i], t[i]);
        EXPECT_FLOAT_EQ(thumb[0].rect[i], b[i]);
    }
    FrEnable(s, 0);
    FrInvalidate(s);
    Paint();
    EXPECT_EQ(CtlLayerItems(s, 5)[0].kind, "model:" + CtlSolid(200, 200, 200, 255));
}

TEST_F(SliderTest, PressBesideTheThumbPagesOnItsTimer) {
    FrameId s = MakeSlider();
    // Far right of the thumb: one step at once, one after 0.25 s, then every 0.1 s.
    Mouse(s, 28, 84, 8);
    EXPECT_EQ(CtlNotesJoin(), "6:0 7:1");
    FrTimerTick(0.2f);
    EXPECT_EQ(CtlNotesJoin(), "");
    FrTimerTick(0.05f);
    EXPECT_EQ(CtlNotesJoin(), "7:2");
    for (int i = 3; i <= 10; ++i) {
        FrTimerTick(0.1f);
        EXPECT_EQ(CtlNotesJoin(), "7:" + std::to_string(i));
    }
    FrTimerTick(0.1f);  // at the point: no further step
    EXPECT_EQ(CtlNotesJoin(), "");
    Mouse(s, 38, 84, 8);
    EXPECT_EQ(CtlNotesJoin(), "8:10");
    EXPECT_EQ(CtlSliderGetValue(s), 10);
    // Moving with the button held moves the paging target only.
    Mouse(s, 28, 4, 8);  // on the left, away from the thumb at 80..88
    EXPECT_EQ(CtlNotesJoin(), "6:0 7:9");
    Mouse(s, 36, 84, 8, 0, 1);  // target back to the right
    FrTimerTick(0.25f);
    EXPECT_EQ(CtlNotesJoin(), "7:10");
    Mouse(s, 38, 84, 8);
    EXPECT_EQ(CtlNotesJoin(), "8:10");
    FrTimerTick(1);
    EXPECT_EQ(CtlNotesJoin(), "");
}

TEST_F(SliderTest, DraggingNotifiesOnValueChangesAndSnapsOnRelease) {
    FrameId s = MakeSlider();
    Mouse(s, 28, 5, 8);  // on the thumb, 1 right of its centre
    EXPECT_EQ(CtlNotesJoin(), "6:0");
    Mouse(s, 36, 8, 8, 0, 1);  // position 3/80: value round(0.375) = 0
    EXPECT_EQ(CtlNotesJoin(), "");
    Mouse(s, 36, 13, 8, 0, 1);  // 0.1: value 1
    EXPECT_EQ(CtlNotesJoin(), "7:1");
    Mouse(s, 36, 14, 8, 0, 1);  // 0.1125: still 1
    EXPECT_EQ(CtlNotesJoin(), "");
    Mouse(s, 38, 14, 8);
    EXPECT_EQ(CtlNotesJoin(), "8:1");
    EXPECT_EQ(CtlSliderGetValue(s), 1);
    // The thumb shows the value: 1 x 80 / 10 along x.
    std::vector<CtlItem> thumb = CtlLayerItems(s, 5);
    ASSERT_EQ(thumb.size(), 1u);
    ASSERT_EQ(CtlWorld(thumb[0].object).size(), 12u);
    EXPECT_FLOAT_EQ(CtlWorld(thumb[0].object)[3], 8);
    // Snapped exactly: a press on the thumb's new place finds it.
    Mouse(s, 28, 12, 8);
    Mouse(s, 38, 12, 8);
    EXPECT_EQ(CtlNotesJoin(), "6:0 8:1");
}

TEST_F(SliderTest, ArrowActionsAndSetValue) {
    FrameId s = MakeSlider();
    Action(s, 28);
    Action(s, 30);
    EXPECT_EQ(CtlNotesJoin(), "7:1 7:2");
    Action(s, 29);
    EXPECT_EQ(CtlNotesJoin(), "7:1");
    Action(s, 31);
    Action(s, 31);  // already at the minimum
    EXPECT_EQ(CtlNotesJoin(), "7:0");
    CtlSliderSetValue(s, 7);
    EXPECT_EQ(CtlNotesJoin(), "");
    EXPECT_EQ(CtlSliderGetValue(s), 7);
    // Vertical: the thumb moves along y.
    FrameId v = MakeSlider(-5, 5, CTLSLIDER_STYLE_VERTICAL, 16, 88);
    CtlSliderSetValue(v, 0);
    Paint();
    std::vector<CtlItem> thumb = CtlLayerItems(v, 5);
    ASSERT_EQ(thumb.size(), 1u);
    const std::vector<float> rows = CtlWorld(thumb[0].object);
    EXPECT_FLOAT_EQ(rows[3], 0);
    EXPECT_FLOAT_EQ(rows[7], 36);  // half of the 72-long track
}

TEST_F(SliderTest, RangeOfOneValueHasPositionZeroAndTheMinimum) {
    FrameId s = MakeSlider(5, 5);
    EXPECT_EQ(CtlSliderGetValue(s), 5);
    CtlSliderSetValue(s, 5);
    Mouse(s, 28, 60, 8);
    FrTimerTick(1);
    Mouse(s, 36, 70, 8, 0, 1);
    Mouse(s, 38, 70, 8);
    Action(s, 28);
    EXPECT_EQ(CtlNotesJoin(), "6:0 8:5");
    Mouse(s, 28, 4, 8);  // on the thumb
    Mouse(s, 36, 50, 8, 0, 1);
    Mouse(s, 38, 50, 8);
    EXPECT_EQ(CtlNotesJoin(), "6:0 8:5");
    EXPECT_FLOAT_EQ(Measure(s).width, 0);
    FrInvalidate(s);
    Paint();
    std::vector<CtlItem> thumb = CtlLayerItems(s, 5);
    ASSERT_EQ(thumb.size(), 1u);
    ASSERT_EQ(CtlWorld(thumb[0].object).size(), 12u);
    EXPECT_FLOAT_EQ(CtlWorld(thumb[0].object)[3], 0);
    // The widest range does not overflow.
    FrameId w = MakeSlider(INT32_MIN, INT32_MAX);
    CtlSliderSetValue(w, INT32_MAX);
    EXPECT_EQ(CtlSliderGetValue(w), INT32_MAX);
    CtlSliderSetValue(w, INT32_MIN);
    EXPECT_EQ(CtlSliderGetValue(w), INT32_MIN);
}

}  // namespace
