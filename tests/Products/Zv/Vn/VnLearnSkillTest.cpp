// The skill trainer pane over a stand-in of the skill list: its stock, the
// price by skill points spent, learning and the server's answers.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnLearnSkill.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "Base/rtl/Time.h"

namespace {

// The stand-in list keeps what the pane adds; the test picks the selection.
std::vector<VnLearnSkillEntry> g_lsRows;
VnLearnSkillEntry g_lsSelected{};

uint32_t pLsList(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case VN_LEARN_LIST_ADD:
            g_lsRows.push_back(*reinterpret_cast<const VnLearnSkillEntry*>(w));
            return 0;
        case VN_LEARN_LIST_REMOVE:
            for (size_t i = 0; i < g_lsRows.size(); ++i)
                if (g_lsRows[i].skillId == w) g_lsRows.erase(g_lsRows.begin() + i--);
            return 0;
        case VN_LEARN_LIST_SELECTED:
            *reinterpret_cast<VnLearnSkillEntry*>(l) = g_lsSelected;
            return 0;
        case VN_LEARN_LIST_COUNT: {
            uint32_t n = 0;
            for (const auto& r : g_lsRows) n += r.skillId == w;
            *reinterpret_cast<uint32_t*>(l) = n;
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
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
        g_lsRows.clear();
        g_lsSelected = {};
        CharCliInit();
        CharMsgRegister();
        TimeSetContextTime(1000, 1);
        ASSERT_NO_FATAL_FAILURE(link.Open(peer.server));
        CharCliSetControlled(50, 7);
        CharCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        ItCliSetBroadcast([](uint32_t c, uintptr_t a, uintptr_t b) { FrBroadcast(c, a, b); });
        static const ConstTextServices kLsNames{pLsEncode, nullptr};
        ConstTextSetServices(&kLsNames);
        VnLearnSkillSetListProc(pLsList);
        VnFrameSetPane(VN_KIND_LEARN_SKILL, VnLearnSkill);
        ItCliInventorySet(6, 1);
        ItCliGoldSet(6, 0, 0);
    }
    void TearDown() override {
        VnFrameSetPane(VN_KIND_LEARN_SKILL, nullptr);
        VnLearnSkillSetListProc(nullptr);
        ConstTextSetServices(nullptr);
        link.Close();
        CharCliSetBroadcast(nullptr);
        CharCliShutdown();
        ItCliShutdown();
        ItCliSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    // A trainer offering {skill, word} pairs.
    FrameId Open(std::vector<uint32_t> pairs) {
        VnOpenRecord record{VN_KIND_LEARN_SKILL, 9, 0, 1};
        record.words[0] = pairs.size() / 2;
        record.words[1] = reinterpret_cast<uintptr_t>(pairs.data());
        window = Make(VnFrame, 0, 500, 560);
        FrSendMsg(window, VN_FRAME_ADD_PAGE, reinterpret_cast<FrWord>(&record), 0);
        return CtlQuery68W(FrGetChild(window, VN_FRAME_CHILD_PAGES), 0);
    }
    void Choose(FrameId pane, uint32_t skill, uint32_t flags) {
        g_lsSelected = {skill, flags};
        FrNotifyParent(FrGetChild(pane, VN_LEARN_LIST), VN_LEARN_LIST_NOTIFY_SELECTED, 0, 0);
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
    ASSERT_EQ(g_lsRows.size(), 2u);
    EXPECT_EQ(g_lsRows[0].skillId, 12u);
    EXPECT_EQ(g_lsRows[0].flags, 3u);
    EXPECT_EQ(g_lsRows[1].skillId, 30u);
    EXPECT_EQ(g_lsRows[1].flags, 4u);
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
    const FrameId pane = Open({30, 0});
    for (const Case& c : cases) {
        CharCliPointsSet(14, c.gained);
        CharCliPointsSet(13, c.unspent);
        ItCliGoldSet(6, c.gold, 0);
        Choose(pane, 30, 0);
        EXPECT_EQ(CanLearn(pane), c.learn) << c.gained << " " << c.unspent << " " << c.gold;
    }
    Choose(pane, 30, 3);  // already known
    EXPECT_FALSE(CanLearn(pane));
}

TEST_F(VnLearnSkillTest, LearningSendsTheAnswerAndWaitsForTheSkill) {
    CharCliPointsSet(14, 3);
    CharCliPointsSet(13, 3);
    ItCliGoldSet(6, 100, 0);
    const FrameId pane = Open({30, 0, 31, 0});
    Choose(pane, 31, 0);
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
    ASSERT_EQ(g_lsRows.size(), 2u);
    EXPECT_EQ(g_lsRows[1].skillId, 31u);
    EXPECT_EQ(g_lsRows[1].flags, 3u);
    // An error with nothing pending still shows the box.
    ChCliVendorFailed(VN_KIND_LEARN_SKILL, 3);
    EXPECT_NE(FrGetChild(pane, VN_LEARN_MSG_BOX), 0u);
}

}  // namespace
