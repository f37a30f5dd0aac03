// The skill trainer pane over the skill family's list: its stock, the price
// by skill points spent, learning and the server's answers.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Sk/GmCtlSkList.h"
#include "Products/Zv/Sk/GmCtlSkListContext.h"
#include "client/core/PrApi.h"
#include "Products/Zv/Vn/VnLearnSkill.h"
#include "Products/Zv/Vn/VnReward.h"
#include "Products/Zv/Vn/VnUnlockSkill.h"
#include "Engine/Controls/CtlText.h"
#include "ConstTableFixture.h"
#include "client/game/AcctCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "Base/rtl/Time.h"

namespace {

// What the pane's skill list holds: how many rows of a skill, and a row's
// flags (read by selecting it).
uint32_t pLsCount(FrameId list, uint32_t skill) {
    uint32_t n = 0;
    FrSendMsg(list, GM_SKLIST_COUNT, skill, reinterpret_cast<FrWord>(&n));
    return n;
}
uint32_t pLsFlags(FrameId list, uint32_t skill) {
    FrSendMsg(list, GM_SKLIST_SELECT, skill, 0);
    SkillListRecord r{};
    FrSendMsg(list, GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&r));
    EXPECT_EQ(r.skillId, skill) << "no row of skill " << skill;
    return r.flags;
}

// The program's encoding of a literal string: text 8 with it.
ConstEncodedText pLsEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    if (count == 1 && params[0].tag == TEXT_PARAM_STR1 && params[0].string)
        return TextEncodeFmt(textId, TEXT_PARAM_STR1, params[0].string, TEXT_PARAM_END);
    return TextEncodeId(textId);
}

const uint8_t kLsSeed[20] = {6, 2, 8, 3, 1, 8, 5, 3, 0, 7, 1, 7, 9, 5, 8, 6, 4, 7, 6, 9};

class CLsPeer : public gamepeer::CGamePeerTest {
public:
    void TestBody() override {}
    void Open(CTsMsgServer& server) { Connect(server, kLsSeed); }
    void Close() { TearDown(); }
    void Flush() { ToPeer(); }
    uint32_t At(size_t message, size_t byte) { return Word(message, byte); }
};

class VnLearnSkillTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, 1);
        // The skill list keeps its sort and view in the preferences.
        static PrHooks prefs{};
        prefs.timerSet = [](uint32_t, float) {};
        prefs.timerKill = [](uint32_t) {};
        PrSetHooks(&prefs);
        PrLoad();
        GmCtlSkListContextCreate();
        CharCliInit();
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(50, 7);
        GameSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        static const ConstTextServices kLsNames{pLsEncode, nullptr};
        ConstTextSetServices(&kLsNames);
        VnFrameSetPane(VN_KIND_LEARN_SKILL, VnLearnSkill);
        VnFrameSetPane(VN_KIND_UNLOCK_SKILL, VnUnlockSkill);
        ItCliInventorySet(6, 1);
        ItCliGoldSet(6, 0, 0);
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_LEARN_SKILL, nullptr);
        VnFrameSetPane(VN_KIND_UNLOCK_SKILL, nullptr);
        AcctCliShutdown();
        GmCtlSkListContextDestroy();
        PrUnload();
        PrSetHooks(nullptr);
        ConstTextSetServices(nullptr);
        link.Close();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // A trainer offering {skill, word} pairs.
    FrameId Open(std::vector<uint32_t> pairs, uint32_t kind = VN_KIND_LEARN_SKILL) {
        VnOpenRecord record{kind, 9, 0, 1};
        record.words[0] = pairs.size() / 2;
        record.words[1] = reinterpret_cast<uintptr_t>(pairs.data());
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    // The player picks a skill of the list: the list selects it and tells the pane.
    static void Choose(FrameId pane, uint32_t skill, uint32_t list = VN_LEARN_LIST) {
        const FrameId l = FrGetChild(pane, list);
        FrSendMsg(l, GM_SKLIST_SELECT, skill, 0);
        SkillListRecord r{};
        FrSendMsg(l, GM_SKLIST_GET_SELECTED, 0, reinterpret_cast<FrWord>(&r));
        ASSERT_EQ(r.skillId, skill);
        FrNotifyParent(l, GM_SKLIST_NOTIFY_SELECTED, reinterpret_cast<FrWord>(&r), 0);
    }
    static bool Enabled(FrameId pane, uint32_t child) {
        return (FrGetState(FrGetChild(pane, child)) & FRAME_STATE_DISABLED) == 0;
    }
    static bool CanLearn(FrameId pane) {
        return (FrGetState(FrGetChild(pane, VN_LEARN_BTN_ACCEPT)) & FRAME_STATE_DISABLED) == 0;
    }
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
    CLsPeer link;
    FrameId window = 0;
};

TEST_F(VnLearnSkillTest, TheStockMarksKnownSkillsAndDropsUnknownOnes) {
    CharCliSkillSetUnlocked(12, 1);
    const FrameId pane = Open({12, 0, 30, 1, 5000, 0});
    ASSERT_NE(pane, 0u);
    // Skill 12 is known (flags 3), 30 carries the trainer's mark (4), 5000 is no skill.
    const FrameId list = FrGetChild(pane, VN_LEARN_LIST);
    EXPECT_EQ(pLsCount(list, 12), 1u);
    EXPECT_EQ(pLsCount(list, 30), 1u);
    EXPECT_EQ(pLsCount(list, 5000), 0u);
    EXPECT_EQ(pLsFlags(list, 12), 3u);
    EXPECT_EQ(pLsFlags(list, 30), 4u);
}

// The gold price by skill points spent (gained - unspent): 0 → 50, 25 → 1000.
TEST_F(VnLearnSkillTest, TheLearnButtonNeedsThePriceAndOneUnspentPoint) {
    struct Case {
        uint32_t gained, unspent, gold;
        bool learn;
    };
    const Case cases[] = {
        {1, 1, 50, true},    {1, 1, 49, false},    {26, 1, 1000, true},
        {26, 1, 999, false}, {25, 0, 5000, false},  // no point left
    };
    CharCliSkillSetUnlocked(12, 1);
    const FrameId pane = Open({30, 0, 12, 0});
    for (const Case& c : cases) {
        CharCliPointsSet(14, c.gained);
        CharCliPointsSet(13, c.unspent);
        ItCliGoldSet(6, c.gold, 0);
        Choose(pane, 30);
        EXPECT_EQ(CanLearn(pane), c.learn) << c.gained << " " << c.unspent << " " << c.gold;
    }
    CharCliPointsSet(14, 1);
    CharCliPointsSet(13, 1);
    ItCliGoldSet(6, 50, 0);
    Choose(pane, 12);  // already known, though price and point are there
    EXPECT_FALSE(CanLearn(pane));
}

TEST_F(VnLearnSkillTest, LearningSendsTheAnswerAndWaitsForTheSkill) {
    CharCliPointsSet(14, 3);
    CharCliPointsSet(13, 3);
    ItCliGoldSet(6, 100, 0);
    const FrameId pane = Open({30, 0, 31, 0});
    Choose(pane, 31);
    ASSERT_TRUE(CanLearn(pane));
    FrNotifyParent(FrGetChild(pane, VN_LEARN_BTN_ACCEPT), 6, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_LEARN_GET_PENDING, 0, 0), 31u);
    EXPECT_FALSE(CanLearn(pane));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 1u);
    EXPECT_EQ(link.At(0, 0), 0x42u);
    EXPECT_EQ(link.At(0, 4), 0x0A00001Fu);  // 0x0A000000 | 31
    // Another skill gained leaves the wait; the pending one ends it and is listed known.
    FrBroadcast(VN_LEARN_EVENT_SKILL, 30, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_LEARN_GET_PENDING, 0, 0), 31u);
    FrBroadcast(VN_LEARN_EVENT_SKILL, 31, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_LEARN_GET_PENDING, 0, 0), 0u);
    // Both gained skills are listed once, as known.
    const FrameId list = FrGetChild(pane, VN_LEARN_LIST);
    for (uint32_t skill : {30u, 31u}) {
        EXPECT_EQ(pLsCount(list, skill), 1u) << skill;
        EXPECT_EQ(pLsFlags(list, skill), 3u) << skill;
    }
    // An error with nothing pending still shows the box.
    ChCliVendorFailed(VN_KIND_LEARN_SKILL, 3);
    EXPECT_NE(FrGetChild(pane, VN_LEARN_MSG_BOX), 0u);
}

static uint32_t pLsColour(FrameId display) {
    uint32_t c = 0;
    FrSendMsg(FrGetChild(display, 0), CTLTEXT_GETCOLOR, 0, reinterpret_cast<FrWord>(&c));
    return c;
}

// A skill at 1000 points: red and unpaid at 999, normal once the counter says 1000.
TEST_F(VnLearnSkillTest, ThePriceDisplayFollowsTheBalance) {
    CharCliPointsSet(VN_REWARD_POINTS, 999);
    const FrameId price = Make(VnRewardPoints, 0x500, 200, 20);
    FrSendMsg(price, VN_REWARD_SET_KIND, 2, 0);
    FrSendMsg(price, VN_REWARD_SET_PRICE, 1000, 0);
    uint32_t pay = 7;
    FrSendMsg(price, VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay));
    EXPECT_EQ(pay, 0u);
    EXPECT_EQ(pLsColour(price), 0xFFFC423Bu);
    CharCliPointsSet(VN_REWARD_POINTS, 1000);
    EXPECT_EQ(FrSendMsg(price, VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay)), 1u);
    EXPECT_EQ(pLsColour(price), 0xFFFFEAB8u);
    // Nothing selected pays nothing.
    FrSendMsg(price, VN_REWARD_SET_KIND, VN_REWARD_NONE, 0);
    EXPECT_EQ(FrSendMsg(price, VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay)), 0u);
}

// Item kind 0 falls back to feature kind 1 (feature 36) once kind 0 (feature 5) is spent.
TEST_F(VnLearnSkillTest, FreeUnlocksPayAndTheSummaryShowsThem) {
    const FrameId summary = Make(VnAccountFeaturesSummary, 0x400, 300, 60);
    uint32_t empty = 0;
    FrSendMsg(summary, VN_SUMMARY_IS_EMPTY, 0, reinterpret_cast<FrWord>(&empty));
    EXPECT_EQ(empty, 1u);
    AcctCliSetFeature(5, 1, 1);  // kind 0 used up
    AcctCliSetFeature(36, 2, 0);
    EXPECT_EQ(VnRewardFeatureKind(0), 1u);
    EXPECT_EQ(VnRewardFeatureKind(1), 1u);  // no feature 4 either
    AcctCliSetFeature(4, 1, 0);
    EXPECT_EQ(VnRewardFeatureKind(1), 2u);
    FrBroadcast(ACCT_EVENT_CHANGED, 0, 0);
    FrSendMsg(summary, VN_SUMMARY_IS_EMPTY, 0, reinterpret_cast<FrWord>(&empty));
    EXPECT_EQ(empty, 0u);
    CharCliPointsSet(VN_REWARD_POINTS, 0);
    const FrameId price = Make(VnRewardPoints, 0x500, 200, 20);
    FrSendMsg(price, VN_REWARD_SET_PRICE, 5000, 0);
    FrSendMsg(price, VN_REWARD_SET_KIND, 0, 0);
    uint32_t pay = 0;
    EXPECT_EQ(FrSendMsg(price, VN_REWARD_CAN_PAY, 0, reinterpret_cast<FrWord>(&pay)), 1u);
    // The free text: 1074 with one unit and the name of feature kind 1 (78987).
    Array<char16_t> got;
    CtlTextGet(FrGetChild(price, 0), &got);
    const EncodedText want = TextEncodeFmt(1074, TEXT_PARAM_NUM1, 1, TEXT_PARAM_TEXT1,
                                           TextEncodeId(78987), TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(got.begin(), got.end() - 1), std::u16string(want));
}

TEST_F(VnLearnSkillTest, UnlockingASkillAsksTheProfessionThenTheSkill) {
    // Skill rows name no other skill (word 11 = 3410) but 43's, a variant sent as 44;
    // 42 is elite (flags bit 2).
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    for (uint32_t i = 0; i < 3410; ++i) skills.words[i * 40 + 11] = 3410;
    skills.words[42 * 40 + 4] = 1u << 2;
    skills.words[43 * 40 + 11] = 44;
    skills.words[43 * 40 + 4] = 1u << 22;
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    EXPECT_EQ(VnUnlockSkillPrice(41), 1000u);
    EXPECT_EQ(VnUnlockSkillPrice(42), 3000u);
    CharCliPointsSet(VN_REWARD_POINTS, 999);
    const FrameId pane = Open({}, VN_KIND_UNLOCK_SKILL);
    ASSERT_NE(pane, 0u);
    // Choosing profession 3 (child 10) asks for its skills.
    FrNotifyParent(FrGetChild(pane, VN_USK_PROF_FIRST + 2), 7, 0, 0);
    const uint32_t unlocked[] = {40, 5000}, locked[] = {41, 43};
    ChCliVendorSkills(VN_KIND_UNLOCK_SKILL, 2, unlocked, 2, locked);
    const FrameId list = FrGetChild(pane, VN_USK_LIST);
    for (uint32_t skill : {40u, 41u, 43u}) EXPECT_EQ(pLsCount(list, skill), 1u) << skill;
    EXPECT_EQ(pLsCount(list, 5000), 0u);  // skill 5000 is no skill
    EXPECT_EQ(pLsFlags(list, 40), 5u);
    EXPECT_EQ(pLsFlags(list, 41), 0u);
    Choose(pane, 40, VN_USK_LIST);  // already unlocked: no price
    EXPECT_FALSE(Enabled(pane, VN_USK_BTN_UNLOCK));
    EXPECT_FALSE(FrIsVisible(FrGetChild(pane, VN_USK_PRICE)));
    Choose(pane, 41, VN_USK_LIST);  // 1000 points against 999
    EXPECT_TRUE(FrIsVisible(FrGetChild(pane, VN_USK_PRICE)));
    EXPECT_FALSE(Enabled(pane, VN_USK_BTN_UNLOCK));
    CharCliPointsSet(VN_REWARD_POINTS, 1000);
    ASSERT_TRUE(Enabled(pane, VN_USK_BTN_UNLOCK));
    FrNotifyParent(FrGetChild(pane, VN_USK_BTN_UNLOCK), 6, 0, 0);
    EXPECT_EQ(FrSendMsg(pane, VN_USK_IS_BUSY, 0, 0), 1u);
    EXPECT_FALSE(Enabled(pane, VN_USK_BTN_UNLOCK));
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 2u);
    EXPECT_EQ(link.At(0, 0), 0x42u);
    EXPECT_EQ(link.At(0, 4), 0x10030000u);  // 0x10000000 | 3 << 16
    EXPECT_EQ(link.At(1, 4), 0x10000029u);  // 0x10000000 | 41
    // The account reports the skill: its row turns unlocked; the success ends the wait.
    FrBroadcast(ACCT_EVENT_SKILL_UNLOCKED, 41, 0);
    EXPECT_EQ(pLsCount(list, 41), 1u);
    EXPECT_EQ(pLsFlags(list, 41), 5u);
    ChCliVendorDone(VN_KIND_UNLOCK_SKILL);
    EXPECT_EQ(FrSendMsg(pane, VN_USK_IS_BUSY, 0, 0), 0u);
    // The variant 43 goes out as 44.
    CharCliPointsSet(VN_REWARD_POINTS, 1000);
    Choose(pane, 43, VN_USK_LIST);
    FrNotifyParent(FrGetChild(pane, VN_USK_BTN_UNLOCK), 6, 0, 0);
    link.Flush();
    ASSERT_EQ(peer.server.received.size(), 3u);
    EXPECT_EQ(link.At(2, 4), 0x1000002Cu);  // 0x10000000 | 44
    ConstTableReset();
}

}  // namespace
