// The party client's travel and party requests and the party session
// messages over a game connection to the loopback peer.
#include "ItCliPeerFixture.h"

namespace {

using namespace svcpeer;

using PyCliPeerTest = CSvcPeerTest;

TEST_F(PyCliPeerTest, TravelRequests) {
    const uint8_t key[16] = {0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF};
    PyCliTravel(123, 2, 4, 0x1234, 1);  // the language travels as its low byte
    PyCliTravelGuildHall(key, 1);
    PyCliTravelReturn(7);
    ToPeer();
    auto& got = server.received;
    ASSERT_EQ(got.size(), 3u);
    ExpectWords({{184, 123, 2, 4, 0x34, 1}});
    ASSERT_EQ(got[1].size(), 4u + 16 + 4);
    EXPECT_EQ(TsWord(got[1], 0), 183u);
    EXPECT_EQ(std::vector<uint8_t>(got[1].begin() + 4, got[1].begin() + 20),
              std::vector<uint8_t>(key, key + 16));
    EXPECT_EQ(TsWord(got[1], 20), 1u);
    ExpectWords({{185, 7}}, 2);
}

TEST_F(PyCliPeerTest, PartyRequests) {
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    PyCliSetOwnParty(12);
    PyCliPartyAddPlayer(12, 7, 1);
    PyCliPartyAddPlayer(12, 8, 1);
    PyCliInviteAdd(0, 0x31);
    PyCliInviteAdd(1, 0x32);
    PyCliBattleRecord rec{};
    rec.id = 5;
    rec.type = 3;
    rec.progressKey = 77;
    PyCliRecordSet(&rec);

    PyCliRequestStart();
    PyCliOnRequestDone(0);
    PyCliSetMode(1);
    PyCliAcceptInvite(0x31);
    PyCliDeclineInvite(0x31);
    PyCliCancelInvite(0x32);
    PyCliInviteHenchman(0x44);
    PyCliInvitePlayer(9);
    PyCliInviteByName(u"Ally");
    PyCliLeaveParty();
    PyCliRequestEnterCancel();
    PyCliOnRequestDone(0);
    PyCliSetFlags(PY_FLAG_MAY_REQUEST | PY_FLAG_6);
    PyCliRequestEntry(5, u"hi");
    PyCliOnRequestDone(0);
    PyCliRequestEntryByKey(77);
    PyCliOnRequestDone(0);
    PyCliRequestEnter(1);
    PyCliOnRequestDone(0);
    PyCliRequestEnterMap(100, 2, 1);
    PyCliOnRequestDone(0);
    PyCliSetFlags(PY_FLAG_MAY_REQUEST | PY_FLAG_REDIRECT);
    PyCliRequestRedirect();
    PyCliKickHenchman(0x45);
    PyCliKickPlayer(8);
    PyCliSetChoiceFlag(1);
    PyCliRequestOptions();
    ToPeer();
    auto& got = server.received;
    ASSERT_EQ(got.size(), 19u);
    ExpectWords({{159}, {162, 1}, {163, 0x31}, {165, 0x31}, {164, 0x32}, {166, 0x44}, {167, 9}});
    // 168: the name in 20 characters.
    ASSERT_EQ(got[7].size(), 4u + 40);
    EXPECT_EQ(TsWord(got[7], 0), 168u);
    EXPECT_EQ(TsText(got[7], 4, 20), u"Ally");
    ExpectWords({{169}, {170}}, 8);
    // 171: the record id, then the text in 66 characters (twice: by id and by key).
    for (size_t m : {10u, 11u}) {
        ASSERT_EQ(got[m].size(), 8u + 132) << m;
        EXPECT_EQ(TsWord(got[m], 0), 171u);
        EXPECT_EQ(TsWord(got[m], 4), 5u);
        EXPECT_EQ(TsText(got[m], 8, 66), m == 10 ? u"hi" : u"");
    }
    ExpectWords({{172, 1}, {173, 100, 2, 1}, {174}, {175, 0x45}, {176, 8}, {182, 1}, {161}}, 12);
    // The mode event came with the mode request.
    const Event* mode = Find(PY_EVENT_MODE);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->w0, 1u);
}

TEST_F(PyCliPeerTest, PartySearchRequests) {
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    PyCliSearchEntry e{};
    e.id = 0x40;
    e.category = 2;
    PyCliSearchSetEntry(&e);
    PyCliSearchPost(3, u"Looking for healer", 0x40);
    PyCliSearchPost(1, u"", 0x41);  // not a listed entry: target 0
    PyCliSearchSetCategory(4);      // no own entry yet: nothing
    PyCliSearchRestart(0x99);
    PyCliSearchSetCategory(4);
    PyCliSearchAsk(0x40);  // the restart emptied the list: nothing
    PyCliSearchSetEntry(&e);
    PyCliSearchAsk(0x40);
    PyCliSearchDecline(0x40);
    PyCliSearchWithdraw();
    ToPeer();
    auto& got = server.received;
    ASSERT_EQ(got.size(), 6u);
    for (size_t m : {0u, 1u}) {
        ASSERT_EQ(got[m].size(), 8u + 64 + 4) << m;
        EXPECT_EQ(TsWord(got[m], 0), 177u);
        EXPECT_EQ(TsWord(got[m], 4), m == 0 ? 3u : 1u);
        EXPECT_EQ(TsText(got[m], 8, 32), m == 0 ? u"Looking for healer" : u"");
        EXPECT_EQ(TsWord(got[m], 72), m == 0 ? 0x40u : 0u);
    }
    ExpectWords({{181, 4}, {179, 0x40}, {180, 0x40}, {178}}, 2);
}

TEST_F(PyCliPeerTest, SessionCounterFollowsBeginAndEnd) {
    // An end without a session is dropped: the counter must not wrap to active.
    EXPECT_EQ(ToClient({TsSvcSession(false)}), 1u);
    EXPECT_EQ(PyCliIsSessionActive(), 0u);
    EXPECT_TRUE(Events().empty());
    const struct {
        bool begin;
        uint32_t active;
        int32_t event;  // -1 none
    } steps[] = {{true, 1, 1}, {true, 1, -1}, {false, 1, -1}, {false, 0, 0}, {false, 0, -1}};
    for (const auto& s : steps) {
        Events().clear();
        EXPECT_EQ(ToClient({TsSvcSession(s.begin)}), 1u);
        EXPECT_EQ(PyCliIsSessionActive(), s.active);
        if (s.event < 0) {
            EXPECT_TRUE(Events().empty());
        } else {
            ASSERT_EQ(Events().size(), 1u);
            EXPECT_EQ(Events()[0].code, uint32_t(PY_EVENT_SESSION));
            EXPECT_EQ(Events()[0].w0, uintptr_t(s.event));
        }
    }
}

// The local world's peer answers each invitation and each search
// publication with a party session: the client sees the session open and
// close once per such request, and nothing for the others.
TEST_F(PyCliPeerTest, InvitationsAndPublicationsAreAnsweredWithASession) {
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    PyCliInvitePlayer(9);
    PyCliSearchWithdraw();
    PyCliInviteByName(u"Ally");
    PyCliInviteHenchman(0x44);
    PyCliSearchPost(2, u"Any", 0);
    ToPeer();
    ASSERT_EQ(server.received.size(), 5u);
    std::vector<Bytes> answers;
    std::vector<size_t> perRequest;
    for (const Bytes& m : server.received) {
        const std::vector<Bytes> a = TsSvcPartyAnswer(m);
        perRequest.push_back(a.size());
        answers.insert(answers.end(), a.begin(), a.end());
    }
    // 167, 178 (a withdrawal: no session), 168, 166, 177.
    EXPECT_EQ(perRequest, (std::vector<size_t>{2, 0, 2, 2, 2}));
    Events().clear();
    EXPECT_EQ(ToClient(answers), 1u);
    std::vector<uintptr_t> sessions;
    for (const Event& e : Events())
        if (e.code == PY_EVENT_SESSION) sessions.push_back(e.w0);
    EXPECT_EQ(sessions, (std::vector<uintptr_t>{1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(PyCliIsSessionActive(), 0u);
}

}  // namespace
