// Skill texts in quarters and scaled values, the target rule of the character
// client, and the use of a bar slot, which reaches the loopback game peer
// (decoding with its own table) from the game view's slot keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmViewSkillCalls.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "SkPeerFixture.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliSkill.h"

namespace {

class GmSkTextTest : public ControlTextTest {};

std::u16string pNumber(uint32_t n) { return TextEncodeFmt(4, TEXT_PARAM_NUM1, n, TEXT_PARAM_END); }
std::u16string pLiteral(const char16_t* s) {
    return TextEncodeFmt(8, TEXT_PARAM_STR1, s, TEXT_PARAM_END);
}

TEST_F(GmSkTextTest, QuartersRoundToTheNearestQuarterAndShowAtLeastOne) {
    // {seconds, whole part (0: the empty text), fraction sign or none}.
    struct Case {
        float seconds;
        uint32_t whole;
        const char16_t* sign;
    };
    const Case cases[] = {
        {0.0f, 0, nullptr},   {0.25f, 0, u"\u00BC"}, {0.1f, 0, u"\u00BC"},  // 0.4 -> at least 1
        {0.3f, 0, u"\u00BC"}, {1.5f, 1, u"\u00BD"},  {2.0f, 2, nullptr},
        {2.8f, 2, u"\u00BE"}, {3.9f, 4, nullptr},  // 15.6 rounds to 16
    };
    for (const Case& c : cases) {
        std::u16string expected = c.whole ? pNumber(c.whole) : std::u16string(TextEncodeId(1));
        if (c.sign) {
            const std::u16string base = expected;
            expected = TextAppendFmt(base.c_str(), 8, TEXT_PARAM_STR1, c.sign, TEXT_PARAM_END);
        }
        EXPECT_EQ(std::u16string(GmSkFormatQuarters(c.seconds)), expected) << c.seconds;
    }
}

TEST_F(GmSkTextTest, ScaledValuesAreOneNumberOrARangeGreenWhenTheyScale) {
    // ConstSkillScaleValue: low + round((high - low) x level x 0.06666667).
    // 10..40 at levels 0 and 12: 10 and 10 + round(360 x 0.0666667) = 34.
    Array<char16_t> out;
    GmSkFormatScaledValue(out, 10, 40, 0, 12);
    std::u16string expected = pLiteral(u"<c=#8fff8f>");
    expected = TextAppendFmt(expected.c_str(), 859, TEXT_PARAM_NUM1, 10u, TEXT_PARAM_NUM2, 34u,
                             TEXT_PARAM_END);
    expected = TextAppendFmt(expected.c_str(), 8, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(out.Data()), expected);
    // The same level twice: one number, still green.
    GmSkFormatScaledValue(out, 10, 40, 15, 15);
    expected = pLiteral(u"<c=#8fff8f>");
    expected = TextAppendFmt(expected.c_str(), 4, TEXT_PARAM_NUM1, 40u, TEXT_PARAM_END);
    expected = TextAppendFmt(expected.c_str(), 8, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(out.Data()), expected);
    // A value that does not scale: a plain number whatever the levels.
    GmSkFormatScaledValue(out, 7, 7, 0, 12);
    EXPECT_EQ(std::u16string(out.Data()), pNumber(7));
    EXPECT_GE(out.Capacity(), 64u);
}

TEST(CharCliSkillTarget, KindAndAllegianceDecide) {
    CharCliAgentSetAllegiance(10, 1);  // the player's own side
    CharCliAgentSetAllegiance(11, 3);  // hostile
    struct Case {
        uint32_t kind, agent, can;
    };
    const Case cases[] = {
        {0, 10, 0}, {0, 11, 0}, {5, 10, 0}, {5, 11, 1}, {3, 10, 1},
        {3, 11, 0}, {4, 10, 1}, {5, 0, 0},  {3, 99, 0},  // 99: unknown to the client
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharCliSkillCanTarget(c.kind, c.agent), c.can) << c.kind << " " << c.agent;
    CharCliShutdown();
}

class GmSkUsePeerTest : public CSkPeerTest {
protected:
    void SetUp() override {
        CSkPeerTest::SetUp();
        // Skill 10: an attack on a foe (target kind 5, byte 49); skill 11: a
        // spell that takes no target; skill 12: an ally spell (kind 3).
        skills.words[10 * 40 + 3] = 14;
        skills.words[10 * 40 + 12] = 5u << 8;
        skills.words[11 * 40 + 3] = 5;
        skills.words[12 * 40 + 3] = 5;
        skills.words[12 * 40 + 12] = 3u << 8;
        LoadSkills();
        CharCliSetControlled(50, 7);
        CharCliAgentSetAllegiance(50, 1);
        CharCliSetInstanceType(1);
        CharCliSkillbarCreate(50);
        Fill(50, 2, 10);
        Fill(50, 3, 11);
        Fill(50, 5, 12, 2);
        GmViewSkillCalls c{};
        c.useSlot = GmSkUseSlot;
        GmViewSetSkillCalls(&c);
    }
    void ShutdownClients() override {
        GmViewSetSkillCalls(nullptr);
        CSkPeerTest::ShutdownClients();
    }
};

TEST_F(GmSkUsePeerTest, SlotKeysUseTheBarOnTheRightTarget) {
    // Actions 164-171 are slots 0-7: 166 is the attack in slot 2. Nothing is
    // selected and the player cannot be attacked: the selection as found, 0.
    GmViewActionDown(0, 166, 0);
    // 167: slot 3 takes no target; 169: slot 5 may take the player itself.
    GmViewActionDown(0, 167, 0);
    GmViewActionDown(0, 169, 0);
    // An empty slot sends nothing.
    GmViewActionDown(0, 164, 0);
    ToPeer();
    ASSERT_EQ(peer.server.received.size(), 3u);
    EXPECT_EQ(Words(0, 0, 5), (std::vector<uint32_t>{0x2e, 10, 0, 0, 0}));
    EXPECT_EQ(Words(1, 0, 5), (std::vector<uint32_t>{0x4d, 11, 0, 0, 0}));
    EXPECT_EQ(Words(2, 0, 5), (std::vector<uint32_t>{0x4d, 12, 2, 50, 0}));
}

}  // namespace
