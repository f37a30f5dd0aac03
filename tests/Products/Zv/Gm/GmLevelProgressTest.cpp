// The experience bar: its range within the level (empty right after a
// level-up), the bar following the experience counter, the new-points
// button following its character preference, and the button placed above
// a bar in the lower half of the screen.

#include <gtest/gtest.h>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmLevelProgress.h"
#include "Products/Zv/Ui/Controls/UiSkinEngine.h"
#include "Products/Zv/Ui/UiCtlProgressTinted.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"

namespace {

TEST(GmLevelProgressRules, RangeWithinTheLevel) {
    // Levels start at (300 L + 1700) L below level 22 and 15000 L - 147400
    // from it: level 1 at 2000, 2 at 4600, 21 at 168000, 22 at 182600.
    const struct {
        uint32_t experience, scale, value;
    } cases[] = {
        {2000, 2600, 0},  // just reached level 1: empty
        {3300, 2600, 1300},    {4599, 2600, 2599},
        {170000, 14600, 2000}, {182600, 15000, 0},  // level 22 to 23: 197600 - 182600
    };
    for (const auto& c : cases) {
        uint32_t scale = 0, value = 0;
        GmLevelProgressRange(c.experience, &scale, &value);
        EXPECT_EQ(scale, c.scale) << c.experience;
        EXPECT_EQ(value, c.value) << c.experience;
    }
}

// Counts the texts a bar is given, on a handler above the bar's own.
uint32_t& BarTexts() {
    static uint32_t n = 0;
    return n;
}
uint32_t BarTextSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == CTLPROGRESS_SETTEXT && w) ++BarTexts();
    return FrDefProc(msg, w, l);
}

// The bar is the tinted progress bar over the graphics engine's models.
class GmLevelProgressTest : public SkinEngineTest {
protected:
    void SetUp() override {
        SkinEngineTest::SetUp();
        BarTexts() = 0;
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
    }
    void TearDown() override {
        CharCliPointsSet(0, 0);
        CharCliPointsSet(9, 0);
        CharCliSetControlled(0, 0);
        SkinEngineTest::TearDown();
        PrUnload();
    }
    // The material of the bar's fill on layer 4 after a paint.
    static const GrMaterial* FillMaterial(FrameId bar) {
        const std::vector<HFrModel> fill = Layer(bar, 4);
        return fill.empty() ? nullptr : GrModelResolve(fill[0])->parts[0].material;
    }
};

TEST_F(GmLevelProgressTest, BarAndNewPointsButton) {
    PrSetFlag(GM_LEVEL_PREF_NEW_POINTS, 0);
    CharCliPointsSet(0, 2000);
    const FrameId f = Make(GmLevelProgress, 0, 300, 8);
    const FrameId bar = FrGetChild(f, GM_LEVEL_CHILD_BAR);
    ASSERT_TRUE(FrHasHandler(bar, UiCtlProgressTinted));
    EXPECT_EQ(CtlProgressGetMaximum(bar), 2600u);
    EXPECT_EQ(CtlProgressGetValue(bar), 0u);
    // Kind 4: the fill in the colour of a tinted bar of that kind.
    const FrameId kind4 = Make(UiCtlProgressTinted, 0, 300, 8);
    FrSendMsg(kind4, UI_TINTED_SET_KIND, 4, 0);
    const FrameId plain = Make(UiCtlProgressTinted, 0, 300, 8);
    CtlProgressSetMaximum(kind4, 2600);
    CtlProgressSetMaximum(plain, 2600);
    CtlProgressSetValue(kind4, 1300);
    CtlProgressSetValue(plain, 1300);
    EXPECT_EQ(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    CharCliPointsSet(0, 3300);
    FrBroadcast(CHAR_EVENT_POINTS, 0, 0);
    EXPECT_EQ(CtlProgressGetValue(bar), 1300u);
    Paint();
    ASSERT_NE(FillMaterial(bar), nullptr);
    EXPECT_EQ(FillMaterial(bar), FillMaterial(kind4));
    EXPECT_NE(FillMaterial(bar), FillMaterial(plain));
    FrDestroy(kind4);
    FrDestroy(plain);
    // New points to spend: the bar's text names them, the preference is set
    // and the button shows.
    FrPushHandler(bar, BarTextSpy, 0);
    CharCliPointsSet(9, 1);
    FrBroadcast(CHAR_EVENT_POINTS, 9, 0);
    EXPECT_EQ(BarTexts(), 1u);
    EXPECT_EQ(PrGetFlag(GM_LEVEL_PREF_NEW_POINTS), 1u);
    const FrameId button = FrGetChild(f, GM_LEVEL_CHILD_BUTTON);
    ASSERT_NE(button, 0u);
    // In the lower half of the screen the button sits above the bar.
    FrSetPosition(f, FrPoint{10, 100}, FrSize{300, 8});
    FrRectUpdateAll();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(button, &at, &size, nullptr, nullptr);
    EXPECT_GT(size.height, 0.0f);
    EXPECT_FLOAT_EQ(at.y, -1.0f - size.height);
    EXPECT_FLOAT_EQ(size.width, 300.0f);
    // Another agent without points (a hero, a party member) leaves it alone.
    CharCliSetControlled(0x40, 7);
    FrBroadcast(0x1000002e, 0x41, 0);
    EXPECT_EQ(PrGetFlag(GM_LEVEL_PREF_NEW_POINTS), 1u);
    EXPECT_NE(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    // The controlled character's points all spent: the preference clears and the button goes.
    FrBroadcast(0x1000002e, 0x40, 0);
    EXPECT_EQ(PrGetFlag(GM_LEVEL_PREF_NEW_POINTS), 0u);
    EXPECT_EQ(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    // Points left leave it alone.
    PrSetFlag(GM_LEVEL_PREF_NEW_POINTS, 1);
    FrBroadcast(0x1000013d, GM_LEVEL_PREF_NEW_POINTS, 1);
    FrBroadcast(0x1000002e, 0x40, 3);
    EXPECT_NE(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    // The event's words are the flag's index and value, as the preferences
    // send them: another flag (47, the chat hint, whose index is no address)
    // leaves the button alone, and the flag cleared takes it away.
    FrBroadcast(0x1000013d, 47, 0);
    EXPECT_NE(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    FrBroadcast(0x1000013d, GM_LEVEL_PREF_NEW_POINTS, 0);
    EXPECT_EQ(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
}

TEST_F(GmLevelProgressTest, ButtonSurvivesARestartThroughThePreference) {
    PrSetFlag(GM_LEVEL_PREF_NEW_POINTS, 1);
    CharCliPointsSet(0, 4600);
    const FrameId f = Make(GmLevelProgress, 0, 300, 8);
    EXPECT_NE(FrGetChild(f, GM_LEVEL_CHILD_BUTTON), 0u);
    EXPECT_EQ(CtlProgressGetValue(FrGetChild(f, GM_LEVEL_CHILD_BAR)), 0u);
}

}  // namespace
