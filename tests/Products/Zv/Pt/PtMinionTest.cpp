// The minion roster over the real frame system and controls, fed by the party
// and character clients as their receive sides fill them: the two lists by
// non-player flags, their headers, the changed word, other parties, the
// window's resize and the stack's 5-unit raise.
#include <gtest/gtest.h>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Pt/PtMinion.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kMinionParty = 61;

class PtMinionTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        PyCliSetOwnParty(kMinionParty);
    }
    void TearDown() override {
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        ControlTextTest::TearDown();
    }
    // Agent `id` gets its own non-player row with the given flags word.
    static void Npc(uint32_t id, uint32_t flags) {
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_FLAGS] = flags;
        CharCliNpcRowSet(id, words);
        CharCliAgentSetKey(id, CHAR_KEY_TYPE + id);
    }
    static FrameId Row(FrameId roster, uint32_t list, uint32_t agent) {
        return CtlQuery69W(FrGetChild(roster, list), agent);
    }
    static uint32_t Changed(FrameId roster) {
        uint32_t c = 9;
        FrSendMsg(roster, 65, reinterpret_cast<FrWord>(&c), 0);
        return c;
    }
    static uint32_t HeaderShown(FrameId roster, uint32_t header) {
        return FrIsVisible(FrGetChild(roster, header));
    }
};

TEST_F(PtMinionTest, FlagsChooseTheList) {
    struct Case {
        uint32_t flags, list;
    } cases[] = {{0, 0}, {0x80, 0}, {0x100, 1}, {0x4000, 2}, {0x4100, 2}, {0xffffffff, 2}};
    for (const Case& c : cases) EXPECT_EQ(PtMinionListOf(c.flags), c.list) << c.flags;
}

TEST_F(PtMinionTest, RosterStartsFromThePartyAndFollowsItsEvents) {
    Npc(801, 0x100);
    Npc(802, 0x4100);
    Npc(803, 0x20);
    PyCliPartyAddMinion(kMinionParty, 801);
    PyCliPartyAddMinion(kMinionParty, 803);
    const FrameId r = Make(PtMinionRosterProc, 0, 200, 300, 0);
    Paint();
    EXPECT_NE(Row(r, 1, 801), 0u);
    EXPECT_EQ(Row(r, 1, 803), 0u);
    EXPECT_EQ(Row(r, 2, 803), 0u);
    EXPECT_TRUE(HeaderShown(r, 4));
    EXPECT_FALSE(HeaderShown(r, 5));
    EXPECT_EQ(Changed(r), 1u);
    EXPECT_EQ(Changed(r), 0u);

    // Both flags: list 2 only, whose header now shows.
    PyCliPartyAddMinion(kMinionParty, 802);
    EXPECT_NE(Row(r, 2, 802), 0u);
    EXPECT_EQ(Row(r, 1, 802), 0u);
    EXPECT_TRUE(HeaderShown(r, 5));
    EXPECT_EQ(Changed(r), 1u);

    // A minion added twice keeps one row.
    PyCliPartyAddMinion(kMinionParty, 802);
    EXPECT_TRUE(CtlQuery69W(FrGetChild(r, 2), 802));
    PyCliPartyRemoveMinion(kMinionParty, 802);
    EXPECT_EQ(Row(r, 2, 802), 0u);
    EXPECT_FALSE(HeaderShown(r, 5));

    // Removing an agent that was never listed still marks the roster changed.
    Changed(r);
    PyCliPartyRemoveMinion(kMinionParty, 803);
    EXPECT_EQ(Changed(r), 1u);

    // The last row of list 1 leaves: its header hides; a new row shows it again.
    PyCliPartyRemoveMinion(kMinionParty, 801);
    EXPECT_FALSE(HeaderShown(r, 4));
    Npc(804, 0x100);
    PyCliPartyAddMinion(kMinionParty, 804);
    EXPECT_TRUE(HeaderShown(r, 4));
    EXPECT_NE(Row(r, 1, 804), 0u);
}

TEST_F(PtMinionTest, OtherPartiesAndUnknownAgentsAreIgnored) {
    const FrameId r = Make(PtMinionRosterProc, 0, 200, 300, 0);
    Paint();
    Changed(r);
    Npc(811, 0x100);
    // Another party's minion (party 62 is not ours).
    PyCliPartyAddMinion(62, 811);
    EXPECT_EQ(Row(r, 1, 811), 0u);
    // An agent the character client has no non-player row for.
    PyCliPartyAddMinion(kMinionParty, 812);
    EXPECT_EQ(Row(r, 1, 812), 0u);
    EXPECT_EQ(Row(r, 2, 812), 0u);
    EXPECT_EQ(Changed(r), 0u);
    EXPECT_FALSE(HeaderShown(r, 4));
}

TEST_F(PtMinionTest, ClosingAHeaderHidesItsListAndTheStackHangsFiveUnitsHigh) {
    Npc(821, 0x100);
    Npc(822, 0x4000);
    PyCliPartyAddMinion(kMinionParty, 821);
    PyCliPartyAddMinion(kMinionParty, 822);
    const FrameId r = Make(PtMinionRosterProc, 0, 200, 300, 0);
    Paint();
    const FrameId h1 = FrGetChild(r, 4), l1 = FrGetChild(r, 1), h2 = FrGetChild(r, 5),
                  l2 = FrGetChild(r, 2);
    float sum = 0;
    for (const FrameId c : {h1, l1, h2, l2}) sum += FrMeasure(c, FrSize{200, 300}).height;
    ASSERT_GT(sum, 0.0f);
    EXPECT_FLOAT_EQ(FrMeasure(r, FrSize{200, 300}).height, sum);
    // The roster at its measured height: the first header's upper edge is 5
    // above the roster's, the lowest list's lower edge 5 above its lower edge.
    FrSetPosition(r, FrPoint{10, 10}, FrSize{200, sum});
    Paint();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(h1, &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.y + size.height, sum + 5);
    EXPECT_FLOAT_EQ(size.width, 200);
    FrGetGeometry(l2, &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.y, 5);

    // The first header closes: list 1 hides and drops out of the measure.
    Changed(r);
    const float l1h = FrMeasure(l1, FrSize{200, 300}).height;
    FrameNotify n{h1, 4, 6, 0, 0, 0};
    FrMsgSendTop(r, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_FALSE(FrIsVisible(l1));
    EXPECT_EQ(Changed(r), 1u);
    EXPECT_FLOAT_EQ(FrMeasure(r, FrSize{200, 300}).height, sum - l1h);
}

TEST_F(PtMinionTest, WindowKeepsItsMinimumAndGrowsWithTheRoster) {
    const FrameId win = Make(PtMinionWindowProc, 0, 120, 20, 0);
    Paint();
    const FrameId roster = CtlQuery7FFFFFFC(FrGetChild(win, 0));
    ASSERT_NE(roster, 0u);
    FrSize size{};
    FrGetGeometry(win, nullptr, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 120);
    // A party event resizes the window: the (200, 50) minimum applies.
    PyCliPartyAddPlayer(kMinionParty, 5, 1);
    Paint();
    FrGetGeometry(win, nullptr, &size, nullptr, nullptr);
    EXPECT_GE(size.width, 200.0f);
    EXPECT_GE(size.height, 50.0f);
}

}  // namespace
