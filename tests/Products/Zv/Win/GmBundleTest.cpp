// The bundle indicator over the character client's bundle of the controlled character.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Win/GmBundle.h"
#include "client/game/CharCli.h"

namespace {

// Creates the indicator under the control fixture and reads its state from one button child, by
// enabled flag and alpha. Bundle changes reach it as broadcast events. The character client is set
// up with a controlled agent before the control is made, because one test stores a bundle first
// and expects the button enabled without any event.
constexpr uint32_t kBundleAgent = 12, kBundleOther = 13, kBundleItem = 0x77;

class GmBundleTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        CharCliInit();
        CharCliSetControlled(kBundleAgent, 1);
    }
    void TearDown() override {
        CharCliShutdown();
        ControlTextTest::TearDown();
    }
    // The two words {agent, item} are passed by address from a local array, so they are valid only
    // during the broadcast.
    static void Event(uint32_t code, uint32_t agent, uint32_t item) {
        const uint32_t r[2] = {agent, item};
        FrBroadcast(code, reinterpret_cast<FrWord>(r), 0);
    }
};

TEST_F(GmBundleTest, ButtonFollowsTheControlledCharactersBundle) {
    const FrameId b = Make(GmBundle, 0, 120, 30);
    const FrameId button = FrGetChild(b, GM_BUNDLE_BUTTON);
    EXPECT_FALSE(FrIsEnabled(button));
    EXPECT_FLOAT_EQ(FrGetAlpha(button), 0.0f);
    // Another agent's bundle changes nothing.
    Event(GM_BUNDLE_EVENT_TAKEN, kBundleOther, kBundleItem);
    EXPECT_FALSE(FrIsEnabled(button));
    Event(GM_BUNDLE_EVENT_TAKEN, kBundleAgent, kBundleItem);
    EXPECT_TRUE(FrIsEnabled(button));
    // A drop is matched by agent too: agent 13 dropping must not disable the button that agent 12
    // enabled.
    Event(GM_BUNDLE_EVENT_DROPPED, kBundleOther, 0);
    EXPECT_TRUE(FrIsEnabled(button));
    Event(GM_BUNDLE_EVENT_DROPPED, kBundleAgent, 0);
    EXPECT_FALSE(FrIsEnabled(button));
}

TEST_F(GmBundleTest, ABundleCarriedAtCreationShowsTheButton) {
    CharCliSetBundle(kBundleAgent, kBundleItem);
    const FrameId b = Make(GmBundle, 0, 120, 30);
    EXPECT_TRUE(FrIsEnabled(FrGetChild(b, GM_BUNDLE_BUTTON)));
}

}  // namespace
