// The score chart: value heights with the clamp at the top, the scroll range
// that follows new samples, time labels, curve sizes, drop-list modes and the
// window's scroll bar after samples arrive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/ScoreChart.h"
#include "client/game/ChCli.h"

namespace {

class ScoreChartTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
    }
    void TearDown() override {
        ChCliShutdown();
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ScoreChartTest, ValuesMapIntoThePlotAndClampAtTheTop) {
    // y = 12 + v x (h - 12) / 255 in a plot 256 high: 0 → 12, 255 → 256,
    // 51 → 12 + 51 x 244 / 255 = 60.8; 300 and more stay at the top.
    EXPECT_FLOAT_EQ(ScoreHistoryValueY(0, 256), 12);
    EXPECT_FLOAT_EQ(ScoreHistoryValueY(255, 256), 256);
    EXPECT_NEAR(ScoreHistoryValueY(51, 256), 60.8f, 1e-4);
    EXPECT_FLOAT_EQ(ScoreHistoryValueY(300, 256), 256);
    EXPECT_FLOAT_EQ(ScoreHistoryValueY(0xFFFFFFFFu, 256), 256);
}

TEST_F(ScoreChartTest, ScrollRangeFollowsTheEndOfTheData) {
    // 400 samples, 2 units each, in a plot 512 wide: 800 - 512 = 288.
    EXPECT_EQ(ScoreHistoryMaxOffset(400, 512.7f), 288u);
    EXPECT_EQ(ScoreHistoryMaxOffset(100, 512), 0u);
    uint32_t end = 0, pos = 0;
    EXPECT_EQ(ScoreChartFollow(288, &end, &pos), 1u);
    EXPECT_EQ(end, 320u);
    EXPECT_EQ(pos, 320u) << "at the end: moves to the new end";
    // The same offset again changes nothing.
    EXPECT_EQ(ScoreChartFollow(288, &end, &pos), 0u);
    // Still at the end, the next sample moves the view along.
    EXPECT_EQ(ScoreChartFollow(290, &end, &pos), 1u);
    EXPECT_EQ(end, 322u);
    EXPECT_EQ(pos, 322u);
    // Scrolled back to 100: a new sample widens the range, the view stays put.
    pos = 100;
    EXPECT_EQ(ScoreChartFollow(292, &end, &pos), 0u);
    EXPECT_EQ(end, 324u);
    EXPECT_EQ(pos, 100u);
}

TEST_F(ScoreChartTest, TimeLabelsEvery32UnitsAre30Seconds) {
    struct Case {
        uint32_t x;
        std::u16string text;
    };
    const Case cases[] = {{0, u"00:00"},    {32, u"00:30"},     {96, u"01:30"},
                          {3808, u"59:30"}, {3840, u"1:00:00"}, {38400, u"10:00:00"}};
    for (const Case& c : cases) {
        char16_t text[16];
        ScoreHistoryLabelText(ScoreHistoryLabelSeconds(c.x), text);
        EXPECT_EQ(std::u16string(text), c.text) << c.x;
    }
    // The labels in view run from the offset rounded down to 32 to that plus
    // floor(width) + 32: offset 100 in a 64.7 wide plot gives 96 ... 192.
    Array<uint32_t> xs;
    ScoreHistoryLabelPositions(100, 64.7f, &xs);
    EXPECT_EQ(std::vector<uint32_t>(xs.begin(), xs.end()),
              (std::vector<uint32_t>{96, 128, 160, 192}));
    ScoreHistoryLabelPositions(3840, 31, &xs);
    EXPECT_EQ(std::vector<uint32_t>(xs.begin(), xs.end()), (std::vector<uint32_t>{3840, 3872}));
}

TEST_F(ScoreChartTest, CurvesHaveThreeVerticesASampleLessTheEnds) {
    const std::vector<uint32_t> s = {10, 40, 300, 200, 0, 255, 90, 90, 91, 1000};
    Array<float> xy;
    Array<uint16_t> ix;
    struct Case {
        uint32_t count, offset;
        float width;
        uint32_t vertices;
    };
    // v = 3 n - 2 for n samples from offset / 2 on, at most floor(width) of them.
    const Case cases[] = {{5, 0, 512, 13}, {10, 4, 512, 22}, {10, 0, 3.9f, 7},
                          {1, 0, 512, 0},  {10, 18, 512, 0}, {10, 20, 512, 0}};
    for (const Case& c : cases) {
        const uint32_t v =
            ScoreHistoryBuildCurve(s.data(), c.count, c.offset, c.width, 256, &xy, &ix);
        EXPECT_EQ(v, c.vertices) << c.count << " " << c.offset;
        EXPECT_EQ(xy.Count(), 2 * v);
        EXPECT_EQ(ix.Count(), v ? 3 * v - 6 : 0u);
        for (uint16_t i : ix) EXPECT_LT(i, v);
    }
    // Every vertex stays within the ribbon's reach of the plot: the clamped
    // samples (300 and 1000) lie on the top edge, at most 3 units beyond it.
    ScoreHistoryBuildCurve(s.data(), 10, 0, 512, 256, &xy, &ix);
    for (uint32_t k = 0; k < xy.Count(); k += 2) {
        EXPECT_LE(xy[k + 1], 256 + 3.0f) << k / 2;
        EXPECT_GE(xy[k + 1], 12 - 3.0f) << k / 2;
    }
    // Samples lie 32 / 15 units apart from the view's left edge.
    ScoreHistoryBuildCurve(s.data(), 10, 6, 512, 256, &xy, &ix);
    EXPECT_NEAR(xy[0], 6, 1.6);
    EXPECT_NEAR(xy[xy.Count() - 2], 6 + 6 * 32.0f / 15, 1.6);
}

TEST_F(ScoreChartTest, DropListEntriesChooseModes) {
    EXPECT_EQ(ScoreChartEntryMode(0), 2u);
    EXPECT_EQ(ScoreChartEntryMode(1), 0u);
    EXPECT_EQ(ScoreChartEntryMode(2), 1u);
    EXPECT_EQ(ScoreChartGetMode(), 2u);
}

TEST_F(ScoreChartTest, NewSamplesWidenTheScrollBar) {
    for (uint32_t i = 0; i < 400; ++i) ChCliScoreAddSample(2, i % 256, 0, 0);
    const FrameId chart = Make(ScoreChartTop, 0, 600, 400);
    Paint();
    const FrameId graph = FrGetChild(chart, SCORE_CHART_HISTORY);
    const FrameId bar = FrGetChild(chart, SCORE_CHART_SCROLL);
    ASSERT_NE(graph, 0u);
    const FrameRect r = FrRectGetClient(graph);
    const uint32_t width = uint32_t(r.right - r.left);
    ASSERT_GT(width, 0u);
    CtlScrollRange range{};
    FrSendMsg(bar, CTLSCROLL_GETRANGE, 0, reinterpret_cast<FrWord>(&range));
    const uint32_t m = 800 > width ? 800 - width : 0;
    EXPECT_EQ(range.max, m + 32);
    uint32_t before = 0;
    FrSendMsg(bar, CTLSCROLL_GETPOS, 0, reinterpret_cast<FrWord>(&before));
    EXPECT_GT(before, m) << "the view starts at the end of the data";
    // One more sample: the range grows by 2 and the view, at the end, follows.
    ChCliScoreAddSample(2, 7, 0, 0);
    FrBroadcast(SCORE_EVENT_SAMPLE_ADDED, 401, 0);
    FrSendMsg(bar, CTLSCROLL_GETRANGE, 0, reinterpret_cast<FrWord>(&range));
    EXPECT_EQ(range.max, m + 34);
    uint32_t pos = 0;
    FrSendMsg(bar, CTLSCROLL_GETPOS, 0, reinterpret_cast<FrWord>(&pos));
    EXPECT_EQ(pos, before + 2) << "the view at the end follows the data";
    FrDestroy(chart);
}

}  // namespace
