// Mission progress: the smoothing spring against the closed form of a
// critically damped spring, entries made once per bar, a negative value
// shown empty, an unnamed bar logged and left out, vertical bars without
// names in a container taller than wide, the horizontal stacking, and the
// entry's border shown without focus.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "LogCapture.h"
#include "Products/Zv/Gm/GmMissionProgress.h"
#include "Products/Zv/Ui/Controls/UiCtlProgress.h"
#include "Products/Zv/Ui/Controls/UiSkinTexLog.h"
#include "client/game/MsCli.h"

namespace {

TEST(GmMissionProgressRules, SmoothingFollowsACriticallyDampedSpring) {
    // From rest at 0 toward 1 with omega = 2 / 0.5 = 4 the exact path is
    // 1 - (1 + 4 t) e^(-4 t): 0.264 at 0.25 s, 0.908 at 1 s, 0.986 at 1.5 s.
    const struct {
        uint32_t steps;
        float expected;
    } marks[] = {{25, 0.2642f}, {100, 0.9084f}, {150, 0.9862f}};
    float shown = 0, velocity = 0;
    uint32_t done = 0;
    for (const auto& m : marks) {
        for (; done < m.steps; ++done) {
            const float before = shown;
            GmMissionProgressSmooth(&shown, &velocity, 1.0f, 0.01f);
            EXPECT_GE(shown, before);
            EXPECT_LE(shown, 1.0f);
        }
        EXPECT_NEAR(shown, m.expected, 0.005f) << m.steps;
    }
}

// Over an archive in which every file holds a picture, so the entry's border
// texture is found.
class GmMissionProgressTest : public SkinTest {
protected:
    void SetUp() override {
        SkinTest::SetUp();
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        MsCliShutdown();
        SkinTest::TearDown();
        LogQueueClose(m_log);
    }
    // A bar named by text id (0: no name).
    static void Bar(uint32_t id, uint32_t nameText, float value) {
        const char16_t* name = nameText ? TextEncodeId(nameText) : u"";
        const MsCliProgressBar b{id, name, nullptr, 1, 0.0f, value, 0, 0};
        MsCliProgressBarSet(&b);
        FrBroadcast(MS_EVENT_BAR_ADDED, id, 0);
    }
    LogQueueRec* m_log = nullptr;
};

TEST_F(GmMissionProgressTest, EntriesOncePerNamedBar) {
    const FrameId c = Make(GmMissionProgress, 0, 300, 120);
    Bar(3, 742, -0.5f);
    const FrameId e = FrGetChild(c, 3);
    ASSERT_NE(e, 0u);
    // A negative value shows an empty bar.
    const FrameId item = FrGetChild(e, GM_MPROGRESS_CHILD_BAR);
    EXPECT_EQ(CtlProgressGetValue(FrGetChild(item, 0)), 0u);
    EXPECT_EQ(CtlProgressGetMaximum(FrGetChild(item, 0)), 2048u);
    // A second add of the same bar starts no second fade-in.
    FrSetAlpha(e, 1.0f);
    FrBroadcast(MS_EVENT_BAR_ADDED, 3, 0);
    EXPECT_FLOAT_EQ(FrGetAlpha(e), 1.0f);
    EXPECT_EQ(FrGetChild(c, 3), e);
    // A changed value: 0.25 x 2048 = 512.
    const MsCliProgressBar b{3, TextEncodeId(742), nullptr, 1, 0.0f, 0.25f, 0, 0};
    MsCliProgressBarSet(&b);
    FrBroadcast(MS_EVENT_BAR_CHANGED, 3, 0);
    EXPECT_EQ(CtlProgressGetValue(FrGetChild(item, 0)), 512u);
    // An unnamed bar from the server is logged and left out.
    Bar(4, 0, 0.5f);
    EXPECT_EQ(FrGetChild(c, 4), 0u);
    EXPECT_NE(LogCaptureTake(m_log).find("progress bar 4 has no name"), std::string::npos);
}

TEST_F(GmMissionProgressTest, TallContainerShowsVerticalBarsWithoutNames) {
    const FrameId c = Make(GmMissionProgress, 0, 60, 300);
    Bar(1, 742, 0.5f);
    Bar(2, 743, 0.5f);
    FrRectUpdateAll();
    const FrameId a = FrGetChild(c, 1), b = FrGetChild(c, 2);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(FrIsVisible(FrGetChild(a, GM_MPROGRESS_CHILD_TEXT)));
    FrPoint pa{}, pb{};
    FrSize sa{}, sb{};
    FrGetGeometry(a, &pa, &sa, nullptr, nullptr);
    FrGetGeometry(b, &pb, &sb, nullptr, nullptr);
    // 16 wide, side by side from the left (the container is in the left
    // half), 2 apart, the full height.
    EXPECT_FLOAT_EQ(sa.width, 16.0f);
    EXPECT_FLOAT_EQ(sa.height, 300.0f);
    EXPECT_FLOAT_EQ(pa.x, 0.0f);
    EXPECT_FLOAT_EQ(pb.x, 18.0f);
}

TEST_F(GmMissionProgressTest, WideContainerStacksNamedBarsFromTheBottom) {
    const FrameId c = Make(GmMissionProgress, 0, 300, 120);
    Bar(1, 742, 0.5f);
    Bar(2, 743, 0.5f);
    FrRectUpdateAll();
    const FrameId a = FrGetChild(c, 1), b = FrGetChild(c, 2);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(FrIsVisible(FrGetChild(a, GM_MPROGRESS_CHILD_TEXT)));
    FrPoint pa{}, pb{};
    FrSize sa{}, sb{};
    FrGetGeometry(a, &pa, &sa, nullptr, nullptr);
    FrGetGeometry(b, &pb, &sb, nullptr, nullptr);
    // In the lower half: the first at the bottom, the next 3 units above it.
    EXPECT_FLOAT_EQ(pa.y, 0.0f);
    EXPECT_FLOAT_EQ(pb.y, sa.height + 3.0f);
    EXPECT_FLOAT_EQ(sa.width, 300.0f);
    EXPECT_GE(sa.height, 16.0f);
}

// The entry's nine-part border of file 143005 over its rectangle, on the
// background layer: the caret layer is hidden in a frame without focus,
// which an entry never takes.
TEST_F(GmMissionProgressTest, EntryBorderShowsWithoutFocus) {
    const FrameId c = Make(GmMissionProgress, 0, 300, 120);
    Bar(1, 742, 0.5f);
    const FrameId e = FrGetChild(c, 1);
    ASSERT_NE(e, 0u);
    FrSetAlpha(e, 1.0f);  // past the fade-in, which starts it hidden
    FrRectUpdateAll();
    FrSize size{};
    FrGetGeometry(e, nullptr, &size, nullptr, nullptr);
    ASSERT_GT(size.width, 0.0f);
    // A full repaint, then one of the background alone: the border is there each time.
    for (uint32_t mask : {0xFFFFFFFFu, 1u}) {
        FrInvalidateLayers(e, mask);
        Paint();
        std::vector<uint32_t> layers;
        for (uint32_t layer = 0; layer < FrContentLayerCount; ++layer)
            for (const CtlItem& it : CtlLayerItems(e, layer)) {
                if (ItemTexture(it) != FileName(143005)) continue;
                layers.push_back(layer);
                EXPECT_EQ(CtlModelOf(it.object)->parts[0].visible, 1u) << "layer " << layer;
                EXPECT_EQ(std::vector<float>(it.rect, it.rect + 4),
                          (std::vector<float>{0, 0, size.width, size.height}));
            }
        EXPECT_EQ(layers, std::vector<uint32_t>{0}) << std::hex << mask;
        EXPECT_EQ(FrHasFocus(e), 0u);
    }
}

}  // namespace

namespace {

// What the fading bar of an entry was told: {message, word} with colour
// addresses read through.
std::vector<std::pair<uint32_t, uint32_t>>& pFadeMsgs() {
    static std::vector<std::pair<uint32_t, uint32_t>> msgs;
    return msgs;
}
uint32_t pFadeRecorder(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_PROGRESS_FADE_BORDER || msg->msgId == UI_PROGRESS_FADE_BAR)
        pFadeMsgs().push_back({msg->msgId, *reinterpret_cast<const uint32_t*>(w)});
    if (msg->msgId == UI_PROGRESS_SET_PIPS) pFadeMsgs().push_back({msg->msgId, uint32_t(w)});
    return FrDefProc(msg, w, l);
}

// An entry's bar is the fading bar: the record's style gives its pips,
// colour A its bar and colour B its border.
TEST_F(GmMissionProgressTest, BarsFadeToTheRecordsColours) {
    const FrameId c = Make(GmMissionProgress, 0, 300, 120);
    Bar(3, 742, 0.5f);
    const FrameId item = FrGetChild(FrGetChild(c, 3), GM_MPROGRESS_CHILD_BAR);
    ASSERT_NE(item, 0u);
    const FrameId bar = FrGetChild(item, 0);
    ASSERT_NE(bar, 0u);
    EXPECT_TRUE(FrHasHandler(bar, UiCtlProgressFade));
    FrPushHandler(bar, pFadeRecorder, 0);
    pFadeMsgs().clear();
    const MsCliProgressBar b{3,     TextEncodeId(742), nullptr,    2, 0.0f,
                             0.75f, 0xFF102030u,       0xFF405060u};
    MsCliProgressBarSet(&b);
    FrBroadcast(MS_EVENT_BAR_CHANGED, 3, 0);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {76, 2}, {75, 0xFF102030u}, {74, 0xFF405060u}};
    EXPECT_EQ(pFadeMsgs(), expected);
    EXPECT_EQ(CtlProgressGetValue(bar), 1536u);  // 0.75 x 2048
}

}  // namespace
