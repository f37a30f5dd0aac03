// The concise skill text offer: the answers' preferences and notifications,
// and the measure rule (wrap width and size).
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pregame/UiSkillOffer.h"
#include "client/core/PrApi.h"

namespace {

// The rows sit on both sides of the limit: 120 and 90 stay below 400, a button of exactly 400
// changes nothing, and 430 or 512 takes over. The last row puts the wider button second, so both
// arguments must count.
TEST(ActSkillOfferMeasureTest, TextsWrapAt400UnlessAButtonIsWider) {
    struct Case {
        float button0, button1, wrap;
    };
    const Case cases[] = {{120, 90, 400}, {400, 10, 400}, {430, 90, 430}, {90, 512, 512}};
    for (const Case& c : cases)
        EXPECT_EQ(ActSkillOfferWrapWidth(c.button0, c.button1), c.wrap)
            << c.button0 << " " << c.button1;
}

// Five children are spaced by six gaps, one more than their number. The heights sum to 208, so a
// gap of 16 gives 304 and a gap of 10 gives 268.
TEST(ActSkillOfferMeasureTest, SizeIsTheWidestChildAndTheHeightsWithSixLines) {
    const float widths[5] = {120, 140, 380, 400, 396};
    const float heights[5] = {24, 24, 32, 48, 80};
    float size[2] = {};
    ActSkillOfferSize(widths, heights, 16, size);
    EXPECT_EQ(size[0], 400);
    EXPECT_EQ(size[1], 24 + 24 + 32 + 48 + 80 + 6 * 16);  // 304
    const float wideButton[5] = {450, 140, 380, 400, 396};
    ActSkillOfferSize(wideButton, heights, 10, size);
    EXPECT_EQ(size[0], 450);
    EXPECT_EQ(size[1], 208 + 60);
}

std::vector<uint32_t>& Codes() {
    static std::vector<uint32_t> c;
    return c;
}

uint32_t OfferParent(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Child 7 is the id the test gives the offer. Codes below 6 are dropped so that the two
        // answer codes, 6 and 7, can be compared as a whole list.
        if (n->childId == 7 && n->code >= 6) Codes().push_back(n->code);
    }
    return FrDefProc(msg, w, l);
}

class ActSkillOfferTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        Codes().clear();
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
        m_host = FrCreate(m_parent, 0, 2, OfferParent, 0, nullptr);
        FrSetPosition(m_host, FrPoint{0, 0}, FrSize{800, 600});
    }
    void TearDown() override {
        // The host goes before the preferences are unloaded and before the base class tears down.
        if (FrIsValid(m_host)) FrDestroy(m_host);
        PrUnload();
        ControlTextTest::TearDown();
    }
    FrameId m_host = 0;
};

TEST_F(ActSkillOfferTest, EitherAnswerSetsTheFormAndEndsTheOffer) {
    struct Case {
        uint32_t button, concise, code;
    };
    const Case cases[] = {{ACT_OFFER_BTN_CONCISE, 1, 6}, {ACT_OFFER_BTN_FULL, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Codes().clear();
        PrSetFlag(ACT_PREF_SKILL_OFFER, 1);
        // Start from the opposite value, so the later check fails if the button writes nothing:
        // for the concise answer the flag goes from 0 to 1.
        PrSetFlag(ACT_PREF_CONCISE_SKILLS, 1 - c.concise);
        const FrameId offer = FrCreate(m_host, 0, 7, ActDlgConciseSkillTextOffer, 0, nullptr);
        for (uint32_t id = 0; id < 5; ++id) EXPECT_TRUE(FrGetChild(offer, id)) << id;
        CtlSend64(FrGetChild(offer, c.button));
        EXPECT_EQ(PrGetFlag(ACT_PREF_CONCISE_SKILLS), c.concise);
        EXPECT_EQ(PrGetFlag(ACT_PREF_SKILL_OFFER), 0u) << "the offer is not made again";
        EXPECT_EQ(Codes(), std::vector<uint32_t>{c.code});
        // The answer itself destroys the offer, which lets the next case create child 7 under the
        // same host again.
        EXPECT_FALSE(FrIsValid(offer));
    }
}

}  // namespace
