// The skill bar's grid, tooltip side, recharge times and key label, and the
// placement of dropped skills, whose requests reach the loopback game peer
// (decoding with its own table).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkBar.h"
#include "SkPeerFixture.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CommCli.h"

namespace {

TEST(GmSkBarRules, GridTakesTheColumnsNearestTheShape) {
    // {w, h, style, columns, rows, cell}: n x n / 8 nearest w / h.
    struct Case {
        float w, h;
        uint32_t style, columns, rows;
        float cell;
    };
    const Case cases[] = {
        {400, 50, 0, 8, 1, 50},   // ratio 8: 8 x 8 / 8 = 8
        {100, 100, 0, 2, 4, 25},  // ratio 1: |0.5 - 1| beats |2 - 1|
        {50, 400, 0, 1, 8, 50},   // ratio 1/8
        {200, 100, 0, 4, 2, 50},  // ratio 2: 4 x 4 / 8 = 2
        {120, 80, 0, 4, 2, 30},   // ratio 1.5: |2 - 1.5| beats |0.5 - 1.5|; min(40, 30)
        {300, 20, GM_SK_BAR_ONE_ROW, 8, 1, 20},
        {80, 40, GM_SK_BAR_ONE_ROW, 8, 1, 10},
        {100, 0, 0, 8, 1, 0},
    };
    for (const Case& c : cases) {
        const GmSkBarGrid g = GmSkBarGetGrid(c.w, c.h, c.style);
        EXPECT_EQ(g.columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(g.rows, c.rows) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(g.cell, c.cell) << c.w << "x" << c.h;
    }
    // Slot 0 at the top left, rows filling downwards (y grows upward).
    const GmSkBarGrid g = GmSkBarGetGrid(100, 100, 0);
    float p[2];
    GmSkBarSlotPosition(g, 100, 0, p);
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 75);
    GmSkBarSlotPosition(g, 100, 5, p);
    EXPECT_FLOAT_EQ(p[0], 25);
    EXPECT_FLOAT_EQ(p[1], 25);
}

TEST(GmSkBarRules, TipSideByShapeAndHalfOfTheScreen) {
    EXPECT_EQ(GmSkBarTipSide(100, 10, 400, 50, 800, 600), 0u);
    EXPECT_EQ(GmSkBarTipSide(100, 500, 400, 50, 800, 600), 3u);
    EXPECT_EQ(GmSkBarTipSide(10, 100, 50, 400, 800, 600), 1u);
    EXPECT_EQ(GmSkBarTipSide(700, 100, 50, 400, 800, 600), 2u);
}

class GmSkBarKeyTest : public ControlTest {};

TEST_F(GmSkBarKeyTest, KeyLabelIsTheFirstKeyBoundToTheSlotsAction) {
    uint32_t map[FR_KEY_COUNT];
    for (uint32_t k = 0; k < FR_KEY_COUNT; ++k) map[k] = 0;
    map[50] = 166;  // slot 2
    map[60] = 166;
    map[49] = 164;
    FrSetKeyMap(FR_KEY_COUNT, map);
    EXPECT_EQ(GmSkBarKeyIndex(2), 50u);
    EXPECT_EQ(GmSkBarKeyIndex(0), 49u);
    EXPECT_EQ(GmSkBarKeyIndex(7), 117u);
}

std::vector<std::pair<uint32_t, std::u16string>>& pLines() {
    static std::vector<std::pair<uint32_t, std::u16string>> lines;
    return lines;
}
void pBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) {
    if (code == COMM_EVENT_LINE)
        pLines().emplace_back(uint32_t(w0), reinterpret_cast<const char16_t*>(w1));
}

class GmSkBarPeerTest : public CSkPeerTest {
protected:
    void SetUp() override {
        CSkPeerTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        // Skills 20-23 are of limited count (flag bit 19), named 8020-8023;
        // 30 and 31 are elite; 40 is plain. Skill 41 recharges for 20 s,
        // 42 without end.
        for (uint32_t s : {20u, 21u, 22u, 23u}) skills.words[s * 40 + 4] = 1u << 19;
        for (uint32_t s : {20u, 21u, 22u, 23u}) skills.words[s * 40 + 37] = 8000 + s;
        skills.words[30 * 40 + 4] = 1u << 2;
        skills.words[31 * 40 + 4] = 1u << 2;
        skills.words[41 * 40 + 19] = 20;
        skills.words[42 * 40 + 19] = 0x7fffffff;
        skills.words[43 * 40 + 4] = 1u << 4;  // copies may stand side by side
        for (uint32_t s = 0; s < 3410; ++s) skills.words[s * 40 + 11] = 3410;
        LoadSkills();
        CharCliSetControlled(50, 7);
        CharCliSetInstanceType(0);
        CharCliSkillbarCreate(50);
        for (uint32_t s : {20u, 21u, 22u, 23u, 30u, 31u, 40u}) CharCliSkillSetUnlocked(s, 1);
        CharCliSkillSetUnlocked(43, 2);
        m_broadcast = GameGetBroadcast();
        GameSetBroadcast(pBroadcast);
        pLines().clear();
    }
    void ShutdownClients() override {
        GameSetBroadcast(m_broadcast);
        CSkPeerTest::ShutdownClients();
        TextReleaseTempBuffers();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    void Fill(uint32_t slot, uint32_t skill, uint32_t copy = 0) {
        CSkPeerTest::Fill(50, slot, skill, copy);
    }
    // The 0x62 requests {agent, slot, skill, copy} the peer decoded.
    std::vector<std::vector<uint32_t>> SetSlots() {
        ToPeer();
        std::vector<std::vector<uint32_t>> out;
        for (size_t m = 0; m < peer.server.received.size(); ++m)
            if (Word(m, 0) == 0x62)
                out.push_back({Word(m, 4), Word(m, 8), Word(m, 12), Word(m, 16)});
        return out;
    }
    GameBroadcastProc m_broadcast = nullptr;
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST_F(GmSkBarPeerTest, FourthLimitedSkillEmptiesTheLowestNumberedOtherAndSaysSo) {
    Fill(1, 20);
    Fill(4, 21);
    Fill(6, 22);
    ASSERT_EQ(GmSkBarPlaceSkill(50, 0, 23), 1u);
    // Scanning from slot 7 down, slot 1 is the third limited skill found.
    EXPECT_EQ(SetSlots(), (std::vector<std::vector<uint32_t>>{{50, 1, 0, 0}, {50, 0, 23, 0}}));
    ASSERT_EQ(pLines().size(), 1u);
    EXPECT_EQ(pLines()[0].first, 10u);
    const std::u16string expected(TextEncodeFmt(72196, TEXT_PARAM_NUM1, 3u, TEXT_PARAM_TEXT1,
                                                TextEncodeId(8020), TEXT_PARAM_END));
    EXPECT_EQ(pLines()[0].second, expected);
}

TEST_F(GmSkBarPeerTest, ThirdLimitedSkillKeepsTheOthers) {
    Fill(1, 20);
    Fill(4, 21);
    ASSERT_EQ(GmSkBarPlaceSkill(50, 0, 22), 1u);
    EXPECT_EQ(SetSlots(), (std::vector<std::vector<uint32_t>>{{50, 0, 22, 0}}));
    EXPECT_TRUE(pLines().empty());
}

TEST_F(GmSkBarPeerTest, ASecondCopyTakesTheLowestCopyIndexNotOnTheBar) {
    // Copy 1 of a skill owned twice stands in slot 2: the drop places copy 0
    // beside it (the slot's adrenaline, 0, is not its copy index).
    const CharCliSkillSlot s{0, 0, 0, 43, 1};
    CharCliSkillbarFill(50, 2, &s);
    ASSERT_EQ(GmSkBarPlaceSkill(50, 5, 43), 1u);
    EXPECT_EQ(SetSlots(), (std::vector<std::vector<uint32_t>>{{50, 5, 43, 0}}));
}

TEST_F(GmSkBarPeerTest, SecondEliteEmptiesTheFirstAndAnOwnedOnceSkillMoves) {
    Fill(3, 30);
    ASSERT_EQ(GmSkBarPlaceSkill(50, 5, 31), 1u);
    Fill(2, 40);
    ASSERT_EQ(GmSkBarPlaceSkill(50, 6, 40), 1u);
    EXPECT_EQ(SetSlots(), (std::vector<std::vector<uint32_t>>{
                              {50, 3, 0, 0}, {50, 5, 31, 0}, {50, 2, 0, 0}, {50, 6, 40, 0}}));
    // A skill the character does not own is not placed.
    EXPECT_EQ(GmSkBarPlaceSkill(50, 7, 41), 0u);
    EXPECT_EQ(SetSlots().size(), 4u);
}

TEST_F(GmSkBarPeerTest, RechargeTimesFromTheCharacterClient) {
    CharCliSetInstanceType(1);
    Fill(0, 41);
    Fill(1, 42);
    Fill(2, 40);
    float r[2];
    GmSkBarGetRecharge(50, 2, r);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_EQ(r[1], 0.0f);
    CharCliSkillbarOnRecharge(50, 41, 0, 5.0f, 20.0f);
    GmSkBarGetRecharge(50, 0, r);
    EXPECT_NEAR(r[0], 5.0f, 0.05f);
    EXPECT_EQ(r[1], 20.0f);  // the skill's own recharge
    // A slot recharging without end (the bar's record holds 0xFFFFFFFF).
    const CharCliSkillSlot endless{0, 0, 0xFFFFFFFFu, 42, 0};
    CharCliSkillbarFill(50, 1, &endless);
    GmSkBarGetRecharge(50, 1, r);
    EXPECT_TRUE(std::isinf(r[0]));
    EXPECT_TRUE(std::isinf(r[1]));
}

}  // namespace
