// The tinted progress bar: its colour table by kind and variant, the
// secondary level on layer 5 instead of a flash, the flash on a change
// between real colours, and the kind and variant limits.

#include "Products/Zv/Ui/UiCtlProgressTinted.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlProgress.h"
#include "Products/Zv/Ui/Controls/UiSkinEngine.h"

namespace {

TEST(UiCtlProgressTintedColors, KindAndVariantChooseTheColour) {
    const struct {
        uint32_t kind, variant, color;
    } cases[] = {{0, 8, 0},  {6, 8, 6},  {7, 8, 8},  {8, 8, 9},  {9, 8, 18},
                 {5, 0, 10}, {5, 7, 17}, {4, 3, 18}, {9, 0, 18}, {5, 8, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(UiCtlProgressTintedColor(c.kind, c.variant), c.color)
            << c.kind << "/" << c.variant;
}

class UiCtlProgressTintedTest : public SkinEngineTest {
protected:
    static void Tick(float dt) {
        float times[2] = {dt, dt};
        FrMsgBroadcastSystem(FR_MSG_TIME_TICK, reinterpret_cast<FrWord>(times), 0);
        Paint();
    }
    static uint32_t Count(FrameId f, uint32_t layer) { return FrContentLayerModelCount(f, layer); }
};

TEST_F(UiCtlProgressTintedTest, ColourChangeFlashesUnlessASecondaryLevelShows) {
    FrameId f = Make(UiCtlProgressTinted, 0, 200, 20);
    CtlProgressSetValue(f, 50);
    Paint();
    EXPECT_EQ(Count(f, 4), 1u);
    EXPECT_EQ(Count(f, 5), 0u);
    EXPECT_EQ(Count(f, 6), 1u);              // the frame border
    FrSendMsg(f, UI_TINTED_SET_KIND, 2, 0);  // variant 8: colour 2, from none: no flash
    Paint();
    EXPECT_EQ(Count(f, 5), 0u);
    FrSendMsg(f, UI_TINTED_SET_KIND, 3, 0);  // colour 2 -> 3: the old bar flashes out
    Paint();
    EXPECT_EQ(Count(f, 5), 1u);
    Tick(0.25f);
    EXPECT_EQ(Count(f, 5), 0u);
    // A secondary level below the maximum takes layer 5; no flash then.
    FrSendMsg(f, UI_TINTED_SET_SECOND, 30, 0);
    FrSendMsg(f, UI_TINTED_SET_KIND, 4, 0);
    Paint();
    EXPECT_EQ(Count(f, 5), 1u);
    Tick(0.25f);
    EXPECT_EQ(Count(f, 5), 1u);
    // Highlight borders on layer 9 by the two flags.
    FrSendMsg(f, UI_TINTED_HIGHLIGHT_A, 1, 0);
    Paint();
    ASSERT_EQ(CtlLayerItems(f, 9).size(), 1u);
    EXPECT_EQ(ItemTexture(CtlLayerItems(f, 9)[0]), FileName(205439));
    FrSendMsg(f, UI_TINTED_HIGHLIGHT_B, 1, 0);
    Paint();
    EXPECT_EQ(ItemTexture(CtlLayerItems(f, 9)[0]), FileName(205441));
    EXPECT_DEATH(FrSendMsg(f, UI_TINTED_SET_KIND, 10, 0), "");
    EXPECT_DEATH(FrSendMsg(f, UI_TINTED_SET_VARIANT, 9, 0), "");
}

}  // namespace
