// The score summary: its single and two-team forms, the team texts' light
// colours, and the pulse that a changed team text flashes at its outer end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Map/CompassQuestEffect.h"
#include "Products/Zv/Pt/ScoreSummary.h"
#include "client/game/ConstTable.h"

namespace {

class ScoreSummaryTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        // Team colours 1-7 of the game rules: light colour 0xFF0000tt for team t.
        TableChunk colours = ZeroTable("TCOL", 7, 8);
        for (uint32_t team = 1; team < 8; ++team) colours.words[team * 7 + 1] = 0xFF000000u | team;
        const std::vector<uint8_t> file = MakeTableFile({colours});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    void TearDown() override {
        ConstTableReset();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
        ControlTest::TearDown();
    }
    FrameId Summary(const ScoreSummaryRecord& r) {
        const FrameId s =
            FrCreate(m_parent, 0x100, 99, ScoreSummary, reinterpret_cast<FrWord>(&r), nullptr);
        FrSetPosition(s, FrPoint{0, 0}, FrSize{400, 60});
        Paint();
        return s;
    }
    static void Update(FrameId s, const ScoreSummaryRecord& r) {
        FrSendMsg(s, SCORE_SUMMARY_MSG_UPDATE, reinterpret_cast<FrWord>(&r), 0);
        Paint();
    }
    static std::u16string Shown(FrameId s, uint32_t child) {
        Array<char16_t> text;
        CtlTextGet(FrGetChild(s, child), &text);
        return text.Count() ? std::u16string(text.Data()) : std::u16string();
    }
    static uint32_t Colour(FrameId s, uint32_t child) {
        uint32_t c = 0;
        FrSendMsg(FrGetChild(s, child), CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&c));
        return c;
    }
    // Whether either side shows a pulse, the compass's quest burst.
    static bool Pulsing(FrameId s) {
        for (uint32_t child : {SCORE_SUMMARY_PULSE_A, SCORE_SUMMARY_PULSE_B}) {
            const FrameId pulse = FrGetChild(s, child);
            if (pulse && FrHasHandler(pulse, CompassQuestEffectProc)) return true;
        }
        return false;
    }
    static float Side(FrameId pulse) {
        float side = 0;
        FrSendMsg(pulse, COMPASS_QUEST_EFFECT_GET_SIDE, 0, reinterpret_cast<FrWord>(&side));
        return side;
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(ScoreSummaryTest, TheFormsReplaceEachOtherAndTeamTextsTakeTheirLightColours) {
    const std::u16string one = TextEncodeId(1), two = TextEncodeId(2), three = TextEncodeId(3);
    const FrameId s = Summary({0, one.c_str(), 0, nullptr, 0});
    ASSERT_NE(FrGetChild(s, SCORE_SUMMARY_SINGLE), 0u);
    EXPECT_EQ(Shown(s, SCORE_SUMMARY_SINGLE), one);
    EXPECT_EQ(Colour(s, SCORE_SUMMARY_SINGLE), 0xFFFFFFFFu);
    EXPECT_EQ(FrGetChild(s, SCORE_SUMMARY_TEXT_A), 0u);

    Update(s, {2, two.c_str(), 5, three.c_str(), 0});
    EXPECT_EQ(FrGetChild(s, SCORE_SUMMARY_SINGLE), 0u);
    EXPECT_EQ(Shown(s, SCORE_SUMMARY_TEXT_A), two);
    EXPECT_EQ(Shown(s, SCORE_SUMMARY_TEXT_B), three);
    EXPECT_EQ(Colour(s, SCORE_SUMMARY_TEXT_A), 0xFF000002u);
    EXPECT_EQ(Colour(s, SCORE_SUMMARY_TEXT_B), 0xFF000005u);
    // Side by side, each half the width, above the (now missing) single line.
    FrPoint a{}, b{};
    FrSize sa{}, sb{};
    FrGetGeometry(FrGetChild(s, SCORE_SUMMARY_TEXT_A), &a, &sa, nullptr, nullptr);
    FrGetGeometry(FrGetChild(s, SCORE_SUMMARY_TEXT_B), &b, &sb, nullptr, nullptr);
    EXPECT_FLOAT_EQ(a.x, 0);
    EXPECT_FLOAT_EQ(b.x, 200);
    EXPECT_FLOAT_EQ(sa.width, 200);
    EXPECT_FLOAT_EQ(sb.width, 200);
    // A side without a colour keeps the one it had.
    Update(s, {0, two.c_str(), 6, three.c_str(), 0});
    EXPECT_EQ(Colour(s, SCORE_SUMMARY_TEXT_A), 0xFF000002u);
    EXPECT_EQ(Colour(s, SCORE_SUMMARY_TEXT_B), 0xFF000006u);
    Update(s, {0, one.c_str(), 0, nullptr, 0});
    EXPECT_EQ(FrGetChild(s, SCORE_SUMMARY_TEXT_A), 0u);
    EXPECT_EQ(FrGetChild(s, SCORE_SUMMARY_TEXT_B), 0u);
    EXPECT_EQ(Shown(s, SCORE_SUMMARY_SINGLE), one);
    FrDestroy(s);
}

TEST_F(ScoreSummaryTest, OnlyAChangedTeamTextFlashesAtItsOuterEnd) {
    const std::u16string one = TextEncodeId(1), two = TextEncodeId(2), three = TextEncodeId(3);
    const FrameId s = Summary({1, one.c_str(), 2, two.c_str(), 0});
    EXPECT_FALSE(Pulsing(s)) << "the first record never flashes";
    Update(s, {1, one.c_str(), 2, two.c_str(), 0});
    EXPECT_FALSE(Pulsing(s)) << "the same texts do not flash";
    Update(s, {1, one.c_str(), 2, three.c_str(), 0});
    EXPECT_EQ(FrGetChild(s, SCORE_SUMMARY_PULSE_A), 0u);
    const FrameId pulse = FrGetChild(s, SCORE_SUMMARY_PULSE_B);
    ASSERT_NE(pulse, 0u);
    ASSERT_TRUE(FrHasHandler(pulse, CompassQuestEffectProc));
    // Side 2 x max(24, the text's height); at 12 units inside the right end of B, half way up.
    FrPoint b{}, p{};
    FrSize sb{}, sp{};
    FrGetGeometry(FrGetChild(s, SCORE_SUMMARY_TEXT_B), &b, &sb, nullptr, nullptr);
    FrGetGeometry(pulse, &p, &sp, nullptr, nullptr);
    EXPECT_FLOAT_EQ(Side(pulse), 2 * std::max(24.0f, sb.height));
    EXPECT_FLOAT_EQ(p.x, b.x + sb.width - 12);
    EXPECT_FLOAT_EQ(p.y, b.y + sb.height / 2);
    EXPECT_FLOAT_EQ(sp.width, 1);
    // Text A changes next: its pulse sits 12 units inside its left end.
    Update(s, {1, three.c_str(), 2, three.c_str(), 0});
    FrPoint a{}, q{};
    FrSize sa{};
    FrGetGeometry(FrGetChild(s, SCORE_SUMMARY_TEXT_A), &a, &sa, nullptr, nullptr);
    const FrameId pulseA = FrGetChild(s, SCORE_SUMMARY_PULSE_A);
    ASSERT_NE(pulseA, 0u);
    FrGetGeometry(pulseA, &q, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(q.x, a.x + 12);
    EXPECT_FLOAT_EQ(Side(pulseA), 2 * std::max(24.0f, sa.height));
    FrDestroy(s);
}

// Texts that are no valid encoded texts are not shown; the summary stands.
TEST_F(ScoreSummaryTest, ServerTextsThatAreNoTextsAreLeftOut) {
    const char16_t broken[] = {0x0107, 0x0042, 0};  // a string start that never ends
    const FrameId s = Summary({1, broken, 2, nullptr, 0});
    ASSERT_NE(FrGetChild(s, SCORE_SUMMARY_TEXT_A), 0u);
    EXPECT_EQ(Shown(s, SCORE_SUMMARY_TEXT_A), u"");
    Update(s, {1, broken, 2, broken, 0});
    EXPECT_FALSE(Pulsing(s));
    FrDestroy(s);
}

}  // namespace
