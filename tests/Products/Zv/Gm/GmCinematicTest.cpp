// The target panel shown only for an explicit selection, its measure, and
// the cinematic layer: letterbox bar heights, the start and end events (a
// repeated start or a lone end from the server changes nothing), the bars
// made once, the immediate fade, the caption's timer, and the game labels'
// times and their hiding.

#include <gtest/gtest.h>

#include "Base/rtl/Prop.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "Products/Zv/Gm/GmLabel.h"
#include "Products/Zv/Gm/GmTarget.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmView.h"
#include "client/game/CiCli.h"

namespace {

TEST(GmCinematicRules, BarHeightsKeepTheWidePicture) {
    const struct {
        float w, h, bar;
    } cases[] = {
        // 768 - 1024 / 1.85 = 214.486 of bars in all: 107.24 each.
        {1024, 768, 107.243f},
        // 1080 - 1920 / 1.85 = 42.2 is below an eighth (135): 67.5 each.
        {1920, 1080, 67.5f},
        // Already wider than 1.85: the eighth of the screen, 600 / 16.
        {2400, 600, 37.5f},
        // Tall: at most half of the screen in all, 1000 / 4.
        {200, 1000, 250.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(GmCinematicBarHeight(c.w, c.h), c.bar, 0.01f) << c.w;
}

class GmCinematicTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        m_layer = FrCreate(m_parent, 128, GM_VIEW_CHILD_CINEMATIC, GmCinematicEffects, 0, nullptr);
        ASSERT_NE(m_layer, 0u);
    }
    void TearDown() override {
        if (m_layer) FrDestroy(m_layer);
        if (CiCliIsPlaying()) CiCliStop();
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        ControlTest::TearDown();
    }
    FrameId Child(uint32_t id) const { return FrGetChild(m_layer, id); }
    uint32_t Count(uint32_t id) const {
        uint32_t n = 0;
        for (FrameId c = FrGetRelative(m_layer, FR_REL_FIRST_CREATED, 0); c;
             c = FrGetRelative(m_layer, FR_REL_NEXT_CREATED, c))
            n += FrGetChildId(c) == id ? 1u : 0u;
        return n;
    }
    FrameId m_layer = 0;
    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
};

TEST_F(GmCinematicTest, StartAndEndComeInPairs) {
    // An end with nothing started is ignored.
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_EQ(Child(GM_CINEMATIC_SKIP), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 1, 0);
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 1, 0);
    EXPECT_EQ(Count(GM_CINEMATIC_SKIP), 1u);
    EXPECT_EQ(Count(GM_CINEMATIC_BAR_BOTTOM), 1u);
    EXPECT_EQ(Count(GM_CINEMATIC_BAR_TOP), 1u);
    // keepNotice 1: no black screen and no notice of its own.
    EXPECT_EQ(Child(GM_CINEMATIC_NOTICE), 0u);
    // Letterbox on again makes no second pair of bars; off and on again does.
    FrBroadcast(CI_EVENT_LETTERBOX, 1, 0);
    EXPECT_EQ(Count(GM_CINEMATIC_BAR_BOTTOM), 1u);
    FrBroadcast(CI_EVENT_LETTERBOX, 0, 0);
    EXPECT_EQ(Child(GM_CINEMATIC_BAR_TOP), 0u);
    FrBroadcast(CI_EVENT_LETTERBOX, 1, 0);
    EXPECT_NE(Child(GM_CINEMATIC_BAR_TOP), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_EQ(Child(GM_CINEMATIC_SKIP), 0u);
    EXPECT_EQ(Child(GM_CINEMATIC_BAR_BOTTOM), 0u);
    EXPECT_EQ(Child(GM_CINEMATIC_BAR_TOP), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);  // twice: nothing
}

TEST_F(GmCinematicTest, AStartWithoutKeepShowsItsNoticeUntilTheEnd) {
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 0, 0);
    const FrameId fade = Child(GM_CINEMATIC_FADE);
    ASSERT_NE(fade, 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(fade), 1.0f);  // opaque black at once
    EXPECT_NE(Child(GM_CINEMATIC_NOTICE), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_EQ(Child(GM_CINEMATIC_NOTICE), 0u);
    // With keepNotice a notice of a later event stays after the end.
    FrBroadcast(GM_EVENT_CINEMATIC_BEGIN, 1, 0);
    const CiCliTitle title = {TextEncodeId(100), TextEncodeId(101), 3000};
    FrBroadcast(CI_EVENT_TITLE, reinterpret_cast<FrWord>(&title), 0);
    EXPECT_NE(Child(GM_CINEMATIC_NOTICE), 0u);
    FrBroadcast(GM_EVENT_CINEMATIC_END, 0, 0);
    EXPECT_NE(Child(GM_CINEMATIC_NOTICE), 0u);
}

TEST_F(GmCinematicTest, AFadeOfTimeZeroIsOpaqueAtOnceAndACaptionEndsWithItsTimer) {
    const CiCliFade fade = {0.0f, 0xFF102030u, 7};
    FrBroadcast(CI_EVENT_FADE, reinterpret_cast<FrWord>(&fade), 0);
    ASSERT_NE(Child(GM_CINEMATIC_FADE), 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(Child(GM_CINEMATIC_FADE)), 1.0f);
    const CiCliText caption = {TextEncodeId(100), 500};
    FrBroadcast(CI_EVENT_TEXT, reinterpret_cast<FrWord>(&caption), 0);
    EXPECT_NE(Child(GM_CINEMATIC_CAPTION), 0u);
    FrTimerTick(0.3f);
    EXPECT_NE(Child(GM_CINEMATIC_CAPTION), 0u);
    FrTimerTick(0.3f);
    EXPECT_EQ(Child(GM_CINEMATIC_CAPTION), 0u);
}

TEST_F(GmCinematicTest, LabelsKeepWholeSecondsAndANewOneHidesTheOld) {
    // A hold of 0 becomes 4 s; 2.6 s rounds to 3.
    const GmLabelText first = {TextEncodeId(100), u"", 0, 0.0f, 0};
    const FrameId a = GmLabelShowText(m_parent, 0, &first);
    ASSERT_NE(a, 0u);
    uint32_t hold = 0, fade = 0;
    GmLabelGetTimes(a, &hold, &fade);
    EXPECT_EQ(hold, 4u);
    EXPECT_EQ(fade, 2u);
    EXPECT_EQ(GmLabelCount(), 1u);
    const GmLabelText second = {TextEncodeId(100), TextEncodeId(101), 1, 2.6f, 0};
    const FrameId b = GmLabelShowText(m_parent, 0, &second);
    GmLabelGetTimes(b, &hold, &fade);
    EXPECT_EQ(hold, 3u);
    // The first is fading out and no longer listed.
    EXPECT_EQ(GmLabelCount(), 1u);
    FrDestroy(a);
    EXPECT_EQ(GmLabelCount(), 1u);
    GmLabelHideAll();
    EXPECT_EQ(GmLabelCount(), 0u);
    FrDestroy(b);
}

TEST_F(GmCinematicTest, TheTargetPanelShowsOnlyForAnExplicitSelection) {
    const FrameId panel = FrCreate(m_parent, 0, GM_VIEW_CHILD_TARGET, GmAgentSelection, 0, nullptr);
    ASSERT_NE(panel, 0u);
    const FrameId status = FrGetChild(panel, GM_TARGET_STATUS);
    ASSERT_NE(status, 0u);
    ASSERT_NE(FrGetChild(panel, GM_TARGET_CLOSE), 0u);
    EXPECT_FALSE(FrIsShown(status));  // nothing selected at creation
    // An automatic target alone keeps it hidden; a selection shows all three.
    AvSelectEvent e{7, 1, 7, 1, 0, 0};
    FrBroadcast(AV_EVENT_SELECTION, reinterpret_cast<FrWord>(&e), 6);
    EXPECT_FALSE(FrIsShown(status));
    e.selection = 7;
    FrBroadcast(AV_EVENT_SELECTION, reinterpret_cast<FrWord>(&e), 6);
    EXPECT_TRUE(FrIsShown(status));
    EXPECT_TRUE(FrIsShown(FrGetChild(panel, GM_TARGET_BACKDROP)));
    EXPECT_TRUE(FrIsShown(FrGetChild(panel, GM_TARGET_CLOSE)));
    e.selection = 0;
    e.target = 0;
    FrBroadcast(AV_EVENT_SELECTION, reinterpret_cast<FrWord>(&e), 6);
    EXPECT_FALSE(FrIsShown(FrGetChild(panel, GM_TARGET_CLOSE)));
    // 300 wide offered 100 high: 300 x 60.
    float size[2] = {0, 0};
    FrameMeasureMsg m{300, 100, size};
    FrMsgSendTop(panel, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
    EXPECT_FLOAT_EQ(size[0], 300.0f);
    EXPECT_FLOAT_EQ(size[1], 60.0f);
    // No agent view, no colour.
    EXPECT_EQ(GmAgentSelectionColour(7), 0u);
    FrDestroy(panel);
}

}  // namespace
