// The party client's request rules and its party lists.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "client/game/CharMsg.h"
#include "client/game/PyCli.h"

namespace {

// Party client calls run here with no connection: the fixture installs one function that takes
// outgoing messages and one that takes broadcasts, and both append to the two global lists. A test
// sets up the client's state, clears the lists, makes a call and then reads which message code
// went out or which event was raised. The lists and the client's state outlive a test, so the
// fixture empties the former before each test and shuts the client down after it.
std::vector<uint32_t> g_pyCliSent;  // codes sent
struct PyCliEv {
    uint32_t code;
    uintptr_t w0, w1;
    // Three words copied out of the event's record while the broadcast runs, so that a test never
    // reads through w0 after the call has returned. They stay zero for events whose w0 is a plain
    // number.
    uint32_t rec[3];
};
std::vector<PyCliEv> g_pyCliEvents;
// Keeps the first word, the message code. The arguments are dropped, so these tests show that a
// request went out but not what it carried.
void pPyCliCapture(const uintptr_t* words, uint32_t) { g_pyCliSent.push_back(uint32_t(words[0])); }
void pPyCliRecord(uint32_t code, uintptr_t w0, uintptr_t w1) {
    PyCliEv e{code, w0, w1, {}};
    // This record is made of pointer-sized words, unlike the 32-bit ones below. Read as 32-bit
    // words on a 64-bit little-endian build, {42, 8} would come out as 42, 0, 8 and the check of
    // rec[1] against 8 would fail.
    if (code == PY_EVENT_START_ANSWER)
        for (uint32_t i = 0; i < 3; ++i)
            e.rec[i] = uint32_t(reinterpret_cast<const uintptr_t*>(w0)[i]);
    if (code == PY_EVENT_HERO_REMOVED || code == 0x10000112)
        for (uint32_t i = 0; i < 3; ++i) e.rec[i] = reinterpret_cast<const uint32_t*>(w0)[i];
    g_pyCliEvents.push_back(e);
}

class PyCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pyCliSent.clear();
        g_pyCliEvents.clear();
        CharMsgSetSender(pPyCliCapture);
        GameSetBroadcast(pPyCliRecord);
    }
    // Both hooks are taken out before the shutdown, so nothing it sends or broadcasts can reach
    // the lists. The shutdown must also forget the parties: the cap test expects no players in
    // party 0, which would fail if own party 12 with its player 7 were left from an earlier test
    // in the same process.
    void TearDown() override {
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        PyCliShutdown();
    }
};

constexpr uint32_t F6 = PY_FLAG_6, F7 = PY_FLAG_MAY_REQUEST;

TEST_F(PyCliTest, StartRequestsAreRefusedByTheirRules) {
    // {flags, request (0 start, 1 start cancel, 2 enter cancel), sent code or
    // 0, refusal text or 0}.
    const struct {
        uint32_t flags;
        int kind;
        uint32_t sent;
        uint32_t refusal;
    } cases[] = {
        {F7, 0, 159, 0},   {F7 | 1, 0, 0, 2},    {F7 | 4, 0, 0, 2}, {F7 | F6, 0, 0, 42},
        {0, 0, 0, 55},     {F7 | F6, 1, 160, 0}, {F7, 1, 0, 42},    {F6, 1, 0, 55},
        {F7 | 2, 1, 0, 2}, {0, 2, 170, 0},       {2, 2, 0, 42},     {4, 2, 0, 42},
    };
    for (const auto& c : cases) {
        // The flags are loaded anew for each case because an accepted request leaves the pending
        // bit set. The lists are cleared after that, so the counts below cover the request alone.
        PyCliSetFlags(c.flags);
        g_pyCliSent.clear();
        g_pyCliEvents.clear();
        if (c.kind == 0) PyCliRequestStart();
        if (c.kind == 1) PyCliRequestStartCancel();
        if (c.kind == 2) PyCliRequestEnterCancel();
        // A request has one outcome: either its message goes out with no event, or one refusal
        // event is raised and nothing is sent.
        if (c.sent) {
            EXPECT_EQ(g_pyCliSent, std::vector<uint32_t>{c.sent}) << c.flags << " " << c.kind;
            EXPECT_NE(PyCliGetFlags() & PY_FLAG_PENDING, 0u);
            EXPECT_TRUE(g_pyCliEvents.empty());
        } else {
            EXPECT_TRUE(g_pyCliSent.empty()) << c.flags << " " << c.kind;
            ASSERT_EQ(g_pyCliEvents.size(), 1u) << c.flags << " " << c.kind;
            EXPECT_EQ(g_pyCliEvents[0].code, uint32_t(PY_EVENT_REFUSED));
            EXPECT_EQ(g_pyCliEvents[0].w0, c.refusal) << c.flags << " " << c.kind;
        }
    }
}

TEST_F(PyCliTest, EntryRequestsAreRefusedByTheirRules) {
    // Record 5 must be known before the table runs; the last row asks for record 6 to get the
    // refusal for an unknown record.
    PyCliBattleRecord r{};
    r.id = 5;
    PyCliRecordSet(&r);
    // {flags, enter pending, record id, sent code or 0, refusal code}.
    const struct {
        uint32_t flags, enterPending, record, sent, refusal;
    } entry[] = {
        {F7 | F6, 0, 5, 171, 0}, {F7 | F6 | 1, 0, 5, 0, 2}, {F7 | F6, 1, 5, 0, 42},
        {F6, 0, 5, 0, 42},       {F7, 0, 5, 0, 55},         {F7 | F6, 0, 6, 0, 42},
    };
    for (const auto& c : entry) {
        PyCliSetFlags(c.flags);
        PyCliSetEnterPending(c.enterPending);
        g_pyCliSent.clear();
        g_pyCliEvents.clear();
        PyCliRequestEntry(c.record, u"x");
        if (c.sent) {
            EXPECT_EQ(g_pyCliSent, std::vector<uint32_t>{c.sent});
            EXPECT_NE(PyCliGetFlags() & PY_FLAG_ENTER_PENDING, 0u);
        } else {
            EXPECT_TRUE(g_pyCliSent.empty()) << c.flags;
            ASSERT_EQ(g_pyCliEvents.size(), 1u);
            // An entry refusal arrives as a start answer whose record holds the refusal first and
            // then 8, not as the refused event of the start requests.
            EXPECT_EQ(g_pyCliEvents[0].code, uint32_t(PY_EVENT_START_ANSWER));
            EXPECT_EQ(g_pyCliEvents[0].rec[0], c.refusal) << c.flags << " " << c.enterPending;
            EXPECT_EQ(g_pyCliEvents[0].rec[1], 8u);
        }
    }
    // Entering a map: 172 for no map, 173 for a map; refusals 2, 42, 55.
    const struct {
        uint32_t flags, enterPending, map, sent, refusal;
    } enter[] = {
        {F7, 0, 877, 172, 0}, {F7, 0, 100, 173, 0}, {F7 | 2, 0, 100, 0, 2},
        {F7, 1, 100, 0, 42},  {0, 0, 100, 0, 55},
    };
    for (const auto& c : enter) {
        PyCliSetFlags(c.flags);
        PyCliSetEnterPending(c.enterPending);
        g_pyCliSent.clear();
        g_pyCliEvents.clear();
        PyCliRequestEnterMap(c.map, 0, 1);
        if (c.sent) {
            EXPECT_EQ(g_pyCliSent, std::vector<uint32_t>{c.sent});
        } else {
            ASSERT_EQ(g_pyCliEvents.size(), 1u);
            EXPECT_EQ(g_pyCliEvents[0].rec[0], c.refusal) << c.flags << " " << c.enterPending;
        }
    }
}

TEST_F(PyCliTest, PartyZeroIsTheOwnParty) {
    PyCliSetOwnParty(12);
    PyCliPartyAddPlayer(12, 7, 1);
    PyCliPartyAddPlayer(12, 7, 1);  // already listed
    PyCliPartyAddPlayer(40, 9, 3);
    PartyClient::Hero hero{0x60, 7, 3, {}};
    PyCliPartyAddHero(12, &hero);
    PyCliPartyAddMinion(12, 0x70);
    // A start value that no lookup here returns, so the 0 expected below proves that the index was
    // written.
    uint32_t index = 99;
    EXPECT_EQ(PyCliFindPlayer(0, 7, &index), 1u);
    EXPECT_EQ(index, 0u);
    // Player 9 is in party 40, and asking for party 0 searches the own party 12 alone. The index
    // pointer may be null when the position is not wanted.
    EXPECT_EQ(PyCliFindPlayer(0, 9, nullptr), 0u);
    EXPECT_EQ(PyCliFindPlayer(40, 9, &index), 1u);
    EXPECT_EQ(PyCliFindHero(0, 0x60, nullptr), 1u);
    EXPECT_EQ(PyCliGetPlayerCount(0), 1u);
    EXPECT_EQ(PyCliGetPlayerCount(77), 0u);
    EXPECT_EQ(PyCliGetPlayer(0, 1), nullptr);
    EXPECT_EQ(PyCliIsPlayerChoiceSet(40, 9), 1u);
    EXPECT_EQ(PyCliIsPlayerChoiceSet(77, 9), 1u);  // unknown party
    ASSERT_NE(PyCliGetMinion(0, 0), nullptr);
    EXPECT_EQ(*PyCliGetMinion(0, 0), 0x70u);

    // Events name the own party as 0; a removed hero carries its owner.
    g_pyCliEvents.clear();
    PyCliPartyRemoveHero(12, 0x60);
    PyCliPartyRemovePlayer(40, 9);
    ASSERT_EQ(g_pyCliEvents.size(), 2u);
    EXPECT_EQ(g_pyCliEvents[0].code, uint32_t(PY_EVENT_HERO_REMOVED));
    EXPECT_EQ(g_pyCliEvents[0].rec[0], 0u);
    EXPECT_EQ(g_pyCliEvents[0].rec[1], 0x60u);
    EXPECT_EQ(g_pyCliEvents[0].rec[2], 7u);
    EXPECT_EQ(g_pyCliEvents[1].code, uint32_t(PY_EVENT_PLAYER_REMOVED));
    EXPECT_EQ(g_pyCliEvents[1].w0, 40u);
    EXPECT_EQ(g_pyCliEvents[1].w1, 9u);

    // Leaving needs two members.
    g_pyCliSent.clear();
    // With the hero gone, party 12 holds player 7 and minion 0x70, and still nothing is sent, so a
    // minion does not count as a member. The henchman added next does, and the same call then
    // sends 169.
    PyCliLeaveParty();
    EXPECT_TRUE(g_pyCliSent.empty());
    const PartyClient::Henchman henchman{0x80, u"H", {}};
    PyCliPartyAddHenchman(12, &henchman);
    PyCliLeaveParty();
    EXPECT_EQ(g_pyCliSent, std::vector<uint32_t>{169});
}

TEST_F(PyCliTest, PartyListsAreHeldToTheirCap) {
    for (uint32_t i = 1; i <= PY_MEMBERS_MAX + 10; ++i) {
        PyCliPartyAddPlayer(5, i, 0);
        PyCliPartyAddMinion(5, i);
    }
    EXPECT_EQ(PyCliGetPlayerCount(5), PY_MEMBERS_MAX);
    EXPECT_EQ(PyCliGetMinionCount(5), PY_MEMBERS_MAX);
    // No own party is set in this test, so 0 names no party when asked for and must not become one
    // when added to.
    PyCliPartyAddPlayer(0, 3, 0);  // no party 0 from the server
    EXPECT_EQ(PyCliGetPlayerCount(0), 0u);
}

// An invitation is known by the party it names: the sent list's entry id is
// the invited party, so its rows and the invited-player query agree, and a
// received invitation never marks its players as invited by us.
TEST_F(PyCliTest, AnInvitationsIdIsThePartyItNames) {
    // The invited-player query goes from a player to the party that lists them, so both parties
    // need their players before the invitations can mark anyone.
    PyCliPartyAddPlayer(40, 7, 1);
    PyCliPartyAddPlayer(41, 8, 1);
    PyCliInviteAdd(1, 40);
    PyCliInviteAdd(0, 41);
    Array<uint32_t> sent;
    PyCliEnumInvitesSent(&sent);
    ASSERT_EQ(sent.Count(), 1u);
    EXPECT_EQ(sent[0], 40u);
    EXPECT_EQ(PyCliIsInvitedPlayer(7), 1u);
    EXPECT_EQ(PyCliIsInvitedPlayer(8), 0u) << "received, not sent";
    PyCliInviteRemove(1, 40);
    EXPECT_EQ(PyCliIsInvitedPlayer(7), 0u) << "the invitation withdrawn";
}

TEST_F(PyCliTest, LatestCallerFollowsTargets) {
    PyCliSetOwnParty(3);
    PyCliPartyAddPlayer(3, 1, 1);
    PyCliPartyAddPlayer(3, 2, 1);
    EXPECT_EQ(PyCliGetLatestCaller(0), nullptr);
    PyCliPartySetPlayerTarget(3, 1, 0x100);
    PyCliPartySetPlayerTarget(3, 2, 0x200);
    ASSERT_NE(PyCliGetLatestCaller(0), nullptr);
    EXPECT_EQ(PyCliGetLatestCaller(0)->playerId, 2u);
    // Clearing the latest caller's target leaves no latest caller: the client does not fall back
    // to player 1, whose target 0x100 is still set.
    PyCliPartySetPlayerTarget(3, 2, 0);
    EXPECT_EQ(PyCliGetLatestCaller(0), nullptr);
}

// A call names {caller, target, player whose call ended}: a second
// player's call ends no one's (both calls stand), clearing a target ends
// that player's call, and a player without a call ends none.
TEST_F(PyCliTest, ACallEndsOnlyWhenItsPlayerClearsTheTarget) {
    PyCliSetOwnParty(3);
    PyCliPartyAddPlayer(3, 1, 1);
    PyCliPartyAddPlayer(3, 2, 1);
    g_pyCliEvents.clear();
    PyCliPartySetPlayerTarget(3, 1, 0x100);
    PyCliPartySetPlayerTarget(3, 2, 0x200);
    PyCliPartySetPlayerTarget(3, 1, 0);
    PyCliPartySetPlayerTarget(3, 1, 0);
    // One row for each call above, in order. The last one clears a target already cleared: the
    // event is still raised, but its third word is 0 because no call was left to end.
    const uint32_t want[][3] = {{1, 0x100, 0}, {2, 0x200, 0}, {0, 0, 1}, {0, 0, 0}};
    ASSERT_EQ(g_pyCliEvents.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(g_pyCliEvents[i].code, 0x10000112u) << i;
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(g_pyCliEvents[i].rec[k], want[i][k]) << i;
    }
    // Player 1 clearing its target leaves player 2 as the latest caller, since that player's call
    // was the later one and still stands.
    ASSERT_NE(PyCliGetLatestCaller(0), nullptr);
    EXPECT_EQ(PyCliGetLatestCaller(0)->playerId, 2u);
}

TEST_F(PyCliTest, SearchEntriesReportWhatChanged) {
    PyCliSearchEntry e{};
    e.id = 9;
    e.category = 1;
    e.partySize = 2;
    PyCliSearchSetEntry(&e);
    e.id = 10;
    // Categories run from 0 to PY_SEARCH_CATEGORIES - 1, so the count itself is the first value
    // refused.
    e.category = PY_SEARCH_CATEGORIES;  // no such category
    PyCliSearchSetEntry(&e);
    EXPECT_EQ(PyCliSearchGetEntry(10), nullptr);
    // {field changes, expected change bits}.
    const struct {
        uint32_t size, flags, category, bits;
    } cases[] = {{3, 0, 1, 1}, {3, 4, 1, 2}, {3, 4, 2, 4}, {4, 5, 3, 7}, {4, 5, 3, 0}};
    e.id = 9;
    for (const auto& c : cases) {
        e.partySize = c.size;
        e.flags = c.flags;
        e.category = c.category;
        g_pyCliEvents.clear();
        PyCliSearchSetEntry(&e);
        ASSERT_EQ(g_pyCliEvents.size(), 1u);
        EXPECT_EQ(g_pyCliEvents[0].code, uint32_t(PY_EVENT_SEARCH_CHANGED));
        EXPECT_EQ(g_pyCliEvents[0].w1, c.bits) << c.size << " " << c.flags << " " << c.category;
    }
    PyCliSearchSetRelation(9, 1);
    EXPECT_EQ(PyCliSearchHasAskedUs(9), 1u);
    EXPECT_EQ(PyCliSearchWeAsked(9), 0u);
    PyCliSearchSetRelation(11, 2);  // unknown entry: ignored
    EXPECT_EQ(PyCliSearchWeAsked(11), 0u);
    g_pyCliEvents.clear();
    PyCliSearchRemoveEntry(9);
    EXPECT_EQ(PyCliSearchHasAskedUs(9), 0u);
    ASSERT_EQ(g_pyCliEvents.size(), 1u);
    EXPECT_EQ(g_pyCliEvents[0].code, uint32_t(PY_EVENT_SEARCH_REMOVED));
    // The list is empty again here, as entry 10 was refused and 9 removed. The entry still carries
    // category 3 from the last row, so the cap is what stops the final five.
    for (uint32_t id = 1; id <= PY_SEARCH_MAX + 5; ++id) {
        e.id = id;
        PyCliSearchSetEntry(&e);
    }
    uint32_t cursor = 0, n = 0;
    while (PyCliSearchEnumEntries(&cursor)) ++n;
    EXPECT_EQ(n, PY_SEARCH_MAX);
}

}  // namespace

namespace {

// Battle records past the number held are ignored; the ones held still update.
TEST_F(PyCliTest, BattleRecordsStopAtTheNumberHeld) {
    PyCliBattleRecord r{};
    for (uint32_t id = 1; id <= PY_RECORDS_MAX + 5; ++id) {
        r.id = id;
        r.number = id;
        PyCliRecordSet(&r);
    }
    uint32_t cursor = 0, held = 0;
    while (PyCliEnumRecords(&cursor)) ++held;
    EXPECT_EQ(held, PY_RECORDS_MAX);
    // The first id past the limit is not found, so a full table drops the newcomer and does not
    // push out an older record.
    EXPECT_EQ(PyCliGetRecord(PY_RECORDS_MAX + 1), nullptr);
    // Record 3 is already held, so the full table still accepts its new number.
    r.id = 3;
    r.number = 99;
    PyCliRecordSet(&r);
    ASSERT_NE(PyCliGetRecord(3), nullptr);
    EXPECT_EQ(PyCliGetRecord(3)->number, 99u);
}

}  // namespace
