// The party roster over the real frame system and controls, fed by the party
// client as its receive side fills it: rows per member, the count
// notifications, events of other parties, duplicates and the selection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtRows.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Products/Zv/Gm/GmAgentStatus.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

constexpr uint32_t kRosterParty = 52;

class PtRosterTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        PyCliSetOwnParty(kRosterParty);
    }
    void TearDown() override {
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Roster(uint32_t partyId = 0) {
        const FrameId r = Make(PtRosterProc, 0, 200, 300, partyId);
        Paint();
        return r;
    }
    static FrameId Row(FrameId roster, uint32_t list, uint32_t key) {
        return CtlQuery69W(FrGetChild(roster, list), key);
    }
    static PtSelection Selection(FrameId roster) {
        PtSelection s{7, 7, 7};
        FrSendMsg(roster, 64, reinterpret_cast<FrWord>(&s), 0);
        return s;
    }
    static uint32_t Changed(FrameId roster) {
        uint32_t c = 9;
        FrSendMsg(roster, 65, reinterpret_cast<FrWord>(&c), 0);
        return c;
    }
};

TEST_F(PtRosterTest, ALateRosterStartsFromThePartyAndFollowsItsEvents) {
    PyCliPartyAddPlayer(kRosterParty, 11, 1);
    const PartyClient::Henchman aide{501, u"Aide", {}};
    PyCliPartyAddHenchman(kRosterParty, &aide);
    const FrameId r = Roster();
    EXPECT_NE(Row(r, PT_ROSTER_PLAYERS, 11), 0u);
    EXPECT_NE(Row(r, PT_ROSTER_HENCHMEN, 501), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:1") << "the first row only raises the count notification";
    EXPECT_EQ(Changed(r), 1u);
    EXPECT_EQ(Changed(r), 0u) << "the changed word is cleared by the question";

    PyCliPartyAddPlayer(kRosterParty, 12, 1);
    EXPECT_NE(Row(r, PT_ROSTER_PLAYERS, 12), 0u);
    PyCliPartyRemovePlayer(kRosterParty, 11);
    EXPECT_EQ(Row(r, PT_ROSTER_PLAYERS, 11), 0u);
    PyCliPartyRemoveHenchman(kRosterParty, 501);
    EXPECT_EQ(Row(r, PT_ROSTER_HENCHMEN, 501), 0u);
    EXPECT_EQ(CtlNotesJoin(), "");
    PyCliPartyRemovePlayer(kRosterParty, 12);
    EXPECT_EQ(CtlNotesJoin(), "6:0") << "the last row leaving";
    EXPECT_EQ(Changed(r), 1u);
}

TEST_F(PtRosterTest, OtherPartiesDuplicatesAndUnknownMembersAreIgnored) {
    const FrameId r = Roster();
    // Another party's member (its own id, not 0) does not reach the own roster.
    PyCliPartyAddPlayer(kRosterParty + 1, 30, 1);
    EXPECT_EQ(Row(r, PT_ROSTER_PLAYERS, 30), 0u);
    // A member announced twice or with id 0 keeps one row; removing an
    // unlisted one changes nothing.
    const PartyClient::Player p{31, 0, 1}, unnamed{0, 0, 1};
    FrBroadcast(PY_EVENT_PLAYER_ADDED, 0, reinterpret_cast<FrWord>(&p));
    FrBroadcast(PY_EVENT_PLAYER_ADDED, 0, reinterpret_cast<FrWord>(&p));
    FrBroadcast(PY_EVENT_PLAYER_ADDED, 0, reinterpret_cast<FrWord>(&unnamed));
    FrBroadcast(PY_EVENT_PLAYER_REMOVED, 0, 999);
    EXPECT_NE(Row(r, PT_ROSTER_PLAYERS, 31), 0u);
    EXPECT_EQ(CtlNotesJoin(), "6:1");
    FrBroadcast(PY_EVENT_PLAYER_REMOVED, 0, 31);
    EXPECT_EQ(CtlNotesJoin(), "6:0") << "one row was counted, one removal empties the roster";
}

TEST_F(PtRosterTest, TheSelectionFollowsTheRowsAndClearsWithTheRow) {
    PyCliPartyAddPlayer(kRosterParty, 21, 1);
    PyCliPartyAddPlayer(kRosterParty, 22, 0);
    const FrameId r = Roster();
    CtlNotes().clear();
    const PtSelection none = Selection(r);
    EXPECT_EQ(none.kind | none.valid | none.id, 0u);

    // A row asks for its selection as the mouse goes down on it.
    const PtSelection want{PT_SELECT_PLAYER, 1, 22};
    FrNotifyParent(Row(r, PT_ROSTER_PLAYERS, 22), 7, reinterpret_cast<FrWord>(&want), 0);
    PtSelection s = Selection(r);
    EXPECT_EQ(s.kind, PT_SELECT_PLAYER);
    EXPECT_EQ(s.valid, 1u);
    EXPECT_EQ(s.id, 22u);
    ASSERT_EQ(CtlNotes().size(), 1u);
    EXPECT_EQ(CtlNotes()[0].substr(0, 2), "7:");

    // Clearing another player's selection does nothing; removing the
    // selected player clears it.
    const PtSelection other{PT_SELECT_PLAYER, 0, 21};
    FrNotifyParent(Row(r, PT_ROSTER_PLAYERS, 21), 7, reinterpret_cast<FrWord>(&other), 0);
    EXPECT_EQ(Selection(r).id, 22u);
    PyCliPartyRemovePlayer(kRosterParty, 21);
    EXPECT_EQ(Selection(r).valid, 1u);
    PyCliPartyRemovePlayer(kRosterParty, 22);
    s = Selection(r);
    EXPECT_EQ(s.kind | s.valid | s.id, 0u);
}

// Each row's status bar is the agent status display of its member; a
// player's row names the player in its label, as text 8 with the name.
TEST_F(PtRosterTest, RowsShowTheirMembersInAgentStatusDisplays) {
    CharCliPlayerSet(41, 0, u"Ann [Lee]");
    PyCliPartyAddPlayer(kRosterParty, 41, 0);
    const FrameId r = Roster();
    PartyClient::Henchman henchman{};
    henchman.agentId = 601;
    FrBroadcast(PY_EVENT_HENCHMAN_ADDED, 0, reinterpret_cast<FrWord>(&henchman));
    const auto status = [](FrameId row) { return FrGetChild(FrGetChild(row, 0), 0); };
    const FrameId player = status(Row(r, PT_ROSTER_PLAYERS, 41));
    ASSERT_TRUE(FrHasHandler(player, GmAgentStatus));
    EXPECT_TRUE(FrHasHandler(status(Row(r, PT_ROSTER_HENCHMEN, 601)), GmAgentStatus));
    const FrameId label = FrGetChild(player, GM_STATUS_CHILD_LABEL);
    Array<char16_t> name;
    FrSendMsg(FrGetChild(label, GM_ICON_CHILD_NAME), CTLTEXTML_GETENCODED, 0,
              reinterpret_cast<FrWord>(&name));
    ASSERT_GT(name.Count(), 0u);
    const EncodedText want = TextEncodeFmt(8, TEXT_PARAM_STR1, u"Ann [Lee]", TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(name.Data(), StrLenW(name.Data())), std::u16string(want));
    CharCliShutdown();
}

TEST_F(PtRosterTest, TheStatusBarStyleCarriesTheRowsLookBits) {
    struct Case {
        uint32_t rowStyle, barStyle;
    };
    // 0x11a000 always; 0x400 -> 0x400, 0x800 -> 0x40000, 0x1000 -> 0x80000.
    const Case cases[] = {{0, 0x11a000},      {0x400, 0x11a400},  {0x800, 0x15a000},
                          {0x1000, 0x19a000}, {0x1c00, 0x1da400}, {0x300, 0x11a000}};
    for (const Case& c : cases) {
        const FrameId row = Make([](FrameMsg* m, FrWord w, FrWord l) { return FrDefProc(m, w, l); },
                                 c.rowStyle, 10, 10);
        EXPECT_EQ(PtStatusBarStyle(row), c.barStyle) << std::hex << c.rowStyle;
        FrDestroy(row);
    }
}

// Pets go to list 3 under header 8, other minions to list 4 under header 7,
// except non-pets whose non-player flags carry 0x100 or 0x4000; a header
// shows while its list holds a row.
TEST_F(PtRosterTest, PetsAndMinionsHaveTheirListsUnderHeadersShownWhileTheyHoldRows) {
    auto npc = [](uint32_t id, uint32_t flags) {
        uint32_t words[CHAR_NPC_ROW_WORDS] = {};
        words[CHAR_RECORD_FLAGS] = flags;
        CharCliNpcRowSet(id, words);
        CharCliAgentSetKey(id, CHAR_KEY_TYPE + id);
    };
    npc(701, 0);
    npc(702, 0);
    npc(703, 0x100);
    npc(704, 0x4000);
    const uint32_t pet[CHAR_PET_WORDS] = {701};
    CharCliPetSet(701, pet);
    const FrameId r = Roster();
    EXPECT_FALSE(FrIsVisible(FrGetChild(r, 7)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(r, 8)));
    for (uint32_t agent : {701u, 702u, 703u, 704u}) PyCliPartyAddMinion(kRosterParty, agent);
    EXPECT_NE(Row(r, PT_ROSTER_PETS, 701), 0u);
    EXPECT_NE(Row(r, PT_ROSTER_MINIONS, 702), 0u);
    for (uint32_t agent : {703u, 704u}) {
        EXPECT_EQ(Row(r, PT_ROSTER_PETS, agent), 0u) << agent;
        EXPECT_EQ(Row(r, PT_ROSTER_MINIONS, agent), 0u) << agent;
    }
    EXPECT_TRUE(FrIsVisible(FrGetChild(r, 8)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(r, 7)));
    EXPECT_EQ(Changed(r), 1u);
    PyCliPartyRemoveMinion(kRosterParty, 702);
    EXPECT_EQ(Row(r, PT_ROSTER_MINIONS, 702), 0u);
    EXPECT_FALSE(FrIsVisible(FrGetChild(r, 7))) << "the minion header hides with its last row";
    EXPECT_TRUE(FrIsVisible(FrGetChild(r, 8)));
    // Closing the pet header hides its list.
    FrameNotify n{FrGetChild(r, 8), 8, 6, 0, 0, 0};
    FrMsgSendTop(r, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_FALSE(FrIsVisible(FrGetChild(r, PT_ROSTER_PETS)));
    CharCliShutdown();
}

// Where parties form (instance type 0) the invitation roster lists the
// received invitations and selects the first; a removed selected entry
// passes the selection to the next, else the previous one. The normal
// roster lists the sent ones.
TEST_F(PtRosterTest, InvitationListsSelectAndPassTheSelectionOn) {
    MsCliInstance i{};
    i.type = 0;
    MsCliSetInstance(&i);
    PyCliInviteAdd(0, 0x31);
    PyCliInviteAdd(0, 0x32);
    PyCliInviteAdd(1, 0x35);
    const FrameId invites = Make(PtRosterProc, PT_ROSTER_STYLE_INVITES, 200, 300, 0);
    const FrameId normal = Roster();
    EXPECT_EQ(FrGetChild(invites, PT_ROSTER_PLAYERS), 0u);
    EXPECT_NE(Row(invites, PT_ROSTER_INVITES, 0x31), 0u);
    EXPECT_NE(Row(invites, PT_ROSTER_INVITES, 0x32), 0u);
    EXPECT_EQ(FrGetChild(invites, PT_ROSTER_SENT), 0u);
    EXPECT_NE(Row(normal, PT_ROSTER_SENT, 0x35), 0u);
    EXPECT_EQ(FrGetChild(normal, PT_ROSTER_INVITES), 0u);
    PtSelection s = Selection(invites);
    EXPECT_EQ(s.kind, 4u);
    EXPECT_EQ(s.valid, 1u);
    EXPECT_EQ(s.id, 0x31u);
    // A later invitation does not take the selection.
    PyCliInviteAdd(0, 0x33);
    EXPECT_EQ(Selection(invites).id, 0x31u);
    PyCliInviteRemove(0, 0x31);
    EXPECT_EQ(Row(invites, PT_ROSTER_INVITES, 0x31), 0u);
    EXPECT_EQ(Selection(invites).id, 0x32u) << "the next entry";
    PyCliInviteRemove(0, 0x33);
    PyCliInviteRemove(0, 0x32);
    s = Selection(invites);
    EXPECT_EQ(s.valid, 0u) << "nothing left to select";
    // A sent invitation removed leaves the normal roster.
    PyCliInviteRemove(1, 0x35);
    EXPECT_EQ(Row(normal, PT_ROSTER_SENT, 0x35), 0u);
    MsCliShutdown();
}

// An invited party of two players, one with a hero, and a henchman: the row
// carries a tip with one line per member in that order, joined by text 2; a
// party of one has no tip. The names go in as literal texts (text 8), an
// unnamed player as text 704.
TEST_F(PtRosterTest, AnInvitationRowsTipListsThePlayersTheirHeroesAndTheHenchmen) {
    MsCliInstance i{};
    i.type = 0;
    MsCliSetInstance(&i);
    constexpr uint32_t kParty = 40;
    CharCliPlayerSet(7, 0x70, u"Ann");
    PyCliPartyAddPlayer(kParty, 7, 1);
    PyCliInviteAdd(0, kParty);
    const FrameId invites = Make(PtRosterProc, PT_ROSTER_STYLE_INVITES, 200, 300, 0);
    Paint();
    const FrameId row = Row(invites, PT_ROSTER_INVITES, kParty);
    ASSERT_NE(row, 0u);
    EXPECT_FALSE(FrHasTip(row)) << "one member";
    PyCliPartyAddPlayer(kParty, 8, 1);
    PartyClient::Hero hero{0x71, 7, 3, {}};
    PyCliPartyAddHero(kParty, &hero);
    PartyClient::Henchman hench{0x90, {u'H', u'e', u'n'}, {}};
    PyCliPartyAddHenchman(kParty, &hench);
    EXPECT_TRUE(FrHasTip(row));
    const auto label = [](uint32_t agent) {
        Array<char16_t> b;
        const char16_t* t = GmAgentIconTag(agent, b);
        return TextEncodeFmt(8, TEXT_PARAM_STR1, t ? t : u"", TEXT_PARAM_END);
    };
    const auto line = [&](uint32_t text, uint32_t agent, EncodedText name) {
        return TextEncodeFmt(text, TEXT_PARAM_TEXT1, label(agent), TEXT_PARAM_TEXT2, name,
                             TEXT_PARAM_END);
    };
    const auto lit = [](const char16_t* n) {
        return TextEncodeFmt(8, TEXT_PARAM_STR1, n, TEXT_PARAM_END);
    };
    const char16_t* heroName = CharCliAgentGetName(0x71);
    EncodedText want = line(1222, 0x70, lit(u"Ann"));
    want = TextConcat(TextAppendId(want, 2),
                      line(50540, 0x71, heroName && *heroName ? lit(heroName) : TextEncodeId(704)));
    want = TextConcat(TextAppendId(want, 2), line(1222, 0, TextEncodeId(704)));
    want = TextConcat(TextAppendId(want, 2), line(1222, 0x90, lit(u"Hen")));
    const EncodedText got = PtPartyEntryTip(kParty);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got), std::u16string(want));
    // The pointer coming and going: the frame system's word is 1 or 0, no record.
    FrMsgSendTop(row, FR_MSG_MOUSE_OVER, 1, 0);
    FrMsgSendTop(row, FR_MSG_MOUSE_OVER, 0, 0);
    EXPECT_TRUE(FrIsValid(row));
    FrDestroy(invites);
    CharCliShutdown();
    MsCliShutdown();
}

std::vector<std::pair<uint32_t, uint32_t>> g_petEvents;
uint32_t g_petOpenAnswer = 0;
uint32_t pPetListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == 0x100001aa && l) *reinterpret_cast<uint32_t*>(l) = g_petOpenAnswer;
    if (msg->msgId == 0x100001ab || msg->msgId == 0x100001a8)
        g_petEvents.push_back({msg->msgId, uint32_t(w)});
    return FrDefProc(msg, w, l);
}

// A pet's row carries the commander button numbered after the active heroes
// (two active heroes: the second pet is number 4), checked as the commander
// window answers; checking and unchecking it open and close that window.
// Non-pets have no button.
TEST_F(PtRosterTest, APetRowsCommanderButtonCountsActiveHeroesFirst) {
    for (const uint32_t h : {1u, 2u}) {
        CharCliActiveHero a{};
        a.heroId = h;
        a.agentId = 0x300 + h;
        CharCliHeroOnActive(&a);
    }
    for (const uint32_t agent : {701u, 702u}) {
        const uint32_t pet[CHAR_PET_WORDS] = {agent};
        CharCliPetSet(agent, pet);
    }
    uint32_t words[CHAR_NPC_ROW_WORDS] = {};
    CharCliNpcRowSet(703, words);
    CharCliAgentSetKey(703, CHAR_KEY_TYPE + 703);
    g_petEvents.clear();
    g_petOpenAnswer = 1;
    const FrameId listener = FrCreate(m_parent, 0, 77, pPetListener, 0, nullptr);
    for (const uint32_t e : {0x100001aau, 0x100001abu, 0x100001a8u}) FrSubscribe(listener, e);
    const FrameId r = Roster();
    for (uint32_t agent : {701u, 702u, 703u}) PyCliPartyAddMinion(kRosterParty, agent);
    const FrameId second = Row(r, PT_ROSTER_PETS, 702);
    ASSERT_NE(second, 0u);
    const FrameId button = FrGetChild(second, 1);
    ASSERT_NE(button, 0u);
    EXPECT_TRUE(FrIsVisible(button));
    EXPECT_EQ(CtlQuery66(button), 1u) << "the commander window said it is open";
    uint32_t number = 0;
    FrBroadcast(0x100001a2, 702, reinterpret_cast<FrWord>(&number));
    EXPECT_EQ(number, 4u);
    FrBroadcast(0x100001a9, 702, 0);
    EXPECT_EQ(CtlQuery66(button), 0u);
    FrameNotify n{button, 1, CTLBTN_NOTIFY_CHECKED, 0, 0, 0};
    FrMsgSendTop(second, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    n.code = CTLBTN_NOTIFY_UNCHECKED;
    FrMsgSendTop(second, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    const std::vector<std::pair<uint32_t, uint32_t>> want = {{0x100001ab, 702}, {0x100001a8, 702}};
    EXPECT_EQ(g_petEvents, want);
    const FrameId minion = Row(r, PT_ROSTER_MINIONS, 703);
    ASSERT_NE(minion, 0u);
    EXPECT_FALSE(FrIsVisible(FrGetChild(minion, 1)));
    CharCliShutdown();
}

}  // namespace
