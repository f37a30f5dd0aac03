// The mission client's limits on server input, its teams and its feat boards.
#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Time.h"
#include "MsCliTestClock.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "client/game/MsCliTourn.h"

namespace {

// The hooks are free functions, so what they catch is kept in globals, which SetUp empties before
// each test.
std::vector<std::vector<uintptr_t>> g_sent;
void pCapture(const uintptr_t* words, uint32_t count) { g_sent.emplace_back(words, words + count); }
std::vector<uint32_t> g_events;
void pRecord(uint32_t code, uintptr_t, uintptr_t) { g_events.push_back(code); }

// Runs the client without a connection: handlers are called directly with packed words, while
// outgoing messages and broadcast events go to the hooks above. Tests that depend on time switch
// the clock themselves and switch it back at their end.
class MsCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sent.clear();
        g_events.clear();
        CharMsgSetSender(pCapture);
        GameSetBroadcast(pRecord);
    }
    void TearDown() override {
        // Both hooks are removed before the shutdown, so nothing it does is recorded.
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        MsCliShutdown();
    }
};

// A packed 0x19f message of a valid match with this id.
std::vector<uint32_t> pMatch(uint32_t id) {
    // The header takes eight words (32 bytes) and the team blocks follow it. Zero filling leaves
    // those with empty names and no cape.
    std::vector<uint32_t> m(MS_MSG_OBSERVE_SIZE / 4, 0);
    m[0] = 0x19f;
    m[1] = id;
    m[2] = 100;  // map
    m[4] = 2;    // type
    m[7] = 1;    // team count
    return m;
}

TEST_F(MsCliTest, PendingMatchListIsCapped) {
    // Sends 44 matches too many. Each call still returns 1, so reaching the cap drops the match
    // without reporting a failure.
    for (uint32_t id = 1; id <= MS_OBSERVE_MAX + 44; ++id)
        EXPECT_EQ(MsCliOnObserveMatch(pMatch(id).data(), nullptr), 1u);
    MsCliOnObserveEnd(nullptr, nullptr);
    ASSERT_EQ(MsCliObserveGetCount(), MS_OBSERVE_MAX);
    // Ids start at 1, so the last place holds id MS_OBSERVE_MAX: the earliest arrivals are kept
    // and the surplus is dropped.
    EXPECT_EQ(MsCliObserveGetMatchAt(MS_OBSERVE_MAX - 1)->id, MS_OBSERVE_MAX);
    EXPECT_EQ(MsCliObserveGetMatch(MS_OBSERVE_MAX + 1), nullptr);
    // A new list starts empty again.
    MsCliOnObserveMatch(pMatch(7).data(), nullptr);
    MsCliOnObserveEnd(nullptr, nullptr);
    EXPECT_EQ(MsCliObserveGetCount(), 1u);
}

TEST_F(MsCliTest, UnterminatedTextsStayInTheirFields) {
    // Texts without terminator (as a damaged packed form could carry) are
    // cut at their field's length.
    std::vector<uint32_t> m = pMatch(5);
    uint8_t* p = reinterpret_cast<uint8_t*>(m.data());
    // A name starts 36 bytes into its team block, after colour, flags and seven cape words (9 *
    // 4). Both blocks are filled although the team count is 1, and both names are expected back
    // below.
    for (uint32_t t = 0; t < 2; ++t)
        for (uint32_t i = 0; i < MS_TEAM_NAME_CHARS; ++i)
            ByteStore16(p + 32 + t * MS_MSG_OBSERVE_TEAM_SIZE + 36 + 2 * i, u'a' + t);
    MsCliOnObserveMatch(m.data(), nullptr);
    MsCliOnObserveEnd(nullptr, nullptr);
    const ObserveMatch* r = MsCliObserveGetMatch(5);
    ASSERT_NE(r, nullptr);
    // The full field length survives, so the record needs room for a terminator beyond
    // MS_TEAM_NAME_CHARS.
    EXPECT_EQ(std::u16string(r->teams[0].name), std::u16string(MS_TEAM_NAME_CHARS, u'a'));
    EXPECT_EQ(std::u16string(r->teams[1].name), std::u16string(MS_TEAM_NAME_CHARS, u'b'));
}

TEST_F(MsCliTest, InstanceAndTeams) {
    // These are the values reported before any instance is set.
    EXPECT_EQ(MsCliGetInstanceType(), 2u);
    EXPECT_EQ(MsCliGetMapId(), MS_MAP_NONE);
    EXPECT_EQ(MsCliGetDistrictNumber(), -1);
    EXPECT_EQ(MsCliGetDistrictRegion(), 18u);
    // Map 877 is out of range, so the whole instance is refused and the type stays 2 instead of
    // becoming 1.
    MsCliInstance bad{1, 877, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    MsCliSetInstance(&bad);
    EXPECT_EQ(MsCliGetInstanceType(), 2u);
    MsCliInstance in{1, 200, 201, 4, 0x40000, 3, 5, 9, 6, 2, 1, 77};
    MsCliSetInstance(&in);
    EXPECT_EQ(MsCliGetMapId(), 200u);
    EXPECT_EQ(MsCliGetInstanceFlag1(), 1u);
    EXPECT_EQ(MsCliGetInstanceFlag2(), 1u);
    EXPECT_EQ(MsCliIsMapKind5(), 1u);
    EXPECT_EQ(MsCliGetPlayerId(), 77u);

    MsCliTeam t{};
    t.id = 4;
    t.colour = 8;  // no team colour: refused
    MsCliTeamSet(&t);
    EXPECT_EQ(MsCliGetTeamCount(), 0u);
    t.colour = 2;
    t.hasCape = 1;
    t.cape[5] = 33;
    MsCliTeamSet(&t);
    MsCliAgentSetTeam(1001, 4);
    EXPECT_EQ(MsCliGetTeamCount(), 1u);
    EXPECT_EQ(MsCliGetAgentTeam(1001, 0), 4u);
    EXPECT_EQ(MsCliGetAgentTeam(1002, 0), 0u);
    EXPECT_EQ(MsCliTeamGetColor(4), 2u);
    // Team 5 was never set: its colour reads as 0 and its state as 7.
    EXPECT_EQ(MsCliTeamGetColor(5), 0u);
    EXPECT_EQ(MsCliTeamGetState(5), 7u);
    ASSERT_NE(MsCliTeamGetGuildCape(4), nullptr);
    EXPECT_EQ(MsCliTeamGetGuildCape(4)[5], 33u);
}

TEST_F(MsCliTest, FeatBoardsStayFreshForAMinute) {
    MsCliTestUseClock();
    MsCliFeatRequest(1, 2);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::vector<uintptr_t>{147, 1, 2}));
    // The last word is the member count. The entry with 9 is left out, so index 1 holds nothing.
    const uint32_t entries[2][MS_FEAT_WORDS] = {{1, 0, 2, 1, 500, 7, 2}, {1, 0, 2, 2, 400, 8, 9}};
    MsCliFeatSetEntries(1, 2, 2, entries);  // the second names nine members: dropped
    ASSERT_NE(MsCliFeatGetEntry(1, 2, 0), nullptr);
    EXPECT_EQ(MsCliFeatGetEntry(1, 2, 0)[4], 500u);
    EXPECT_EQ(MsCliFeatGetEntry(1, 2, 1), nullptr);
    g_events.clear();
    // No time passes between the request and its entries, so the board's age here is exactly the
    // time advanced. One short of MS_FEAT_FRESH, the request only raises the event; at the limit
    // itself it is sent again.
    TimeAdvance(MS_FEAT_FRESH - 1);
    MsCliFeatRequest(1, 2);
    EXPECT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_events, std::vector<uint32_t>{MS_EVENT_FEATS});
    TimeAdvance(1);
    MsCliFeatRequest(1, 2);
    EXPECT_EQ(g_sent.size(), 2u);
    TimeUseRealClock();
}

// Makes a tournament with three rounds. The rules index must be below MS_TOURN_RULES, which the
// list test uses as its refused value.
TournamentRec pTourn(uint32_t id, uint32_t rules = 0) {
    TournamentRec r{};
    r.id = id;
    r.rulesIndex = rules;
    r.roundCount = 3;
    return r;
}

std::vector<std::vector<uint32_t>> g_partyRequests;
void pPartyRequest(uint32_t t, uint32_t round, uint32_t refresh) {
    g_partyRequests.push_back({t, round, refresh});
}

TEST_F(MsCliTest, TournamentListsSwitchWhenComplete) {
    const TournamentRec a = pTourn(1), b = pTourn(2), bad = pTourn(3, MS_TOURN_RULES);
    // Outside a begin and end pair, a set takes effect at once and raises its own event.
    MsCliTournSet(&a);  // into the current list
    EXPECT_EQ(g_events, std::vector<uint32_t>{MS_EVENT_TOURN_CHANGED});
    g_events.clear();
    MsCliTournListBegin();
    // Between begin and end, tournaments gather in a separate list and raise no events. The end
    // call swaps the lists and raises a single one.
    MsCliTournSet(&b);
    MsCliTournSet(&bad);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(MsCliTournGetCount(), 1u);  // the current list stays until the new one is complete
    ASSERT_NE(MsCliTournGet(1), nullptr);
    MsCliTournListEnd();
    EXPECT_EQ(g_events, std::vector<uint32_t>{MS_EVENT_TOURN_LIST});
    EXPECT_EQ(MsCliTournGetCount(), 1u);
    // The new list replaces the old one and is not merged with it, so tournament 1 is gone.
    EXPECT_EQ(MsCliTournGet(1), nullptr);
    // The cursor starts at 0 and is moved on by each call; null marks the end.
    uint32_t cursor = 0;
    const TournamentRec* r = MsCliTournEnum(&cursor);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->id, 2u);
    EXPECT_EQ(MsCliTournEnum(&cursor), nullptr);

    TournamentRegistration reg{2, 3, 1, {}};
    MsCliTournSetRegistration(&reg);
    EXPECT_EQ(MsCliTournGetRegisteredRound(2), 3u);
    // A tournament without a registration gives round 0.
    EXPECT_EQ(MsCliTournGetRegisteredRound(1), 0u);
}

TEST_F(MsCliTest, RoundPartiesAreNumberedInArrivalOrder) {
    MsCliTestUseClock();
    MsCliTournSetRequestProc(pPartyRequest);
    g_partyRequests.clear();
    const TournamentRec t = pTourn(9);
    MsCliTournSet(&t);
    TournamentParty p{};
    MsCliTournRoundBegin(9, 2);
    p.id = 100;
    p.status = 1;
    // An index into the round's parties, not an id. It is kept although the party at index 1 has
    // not arrived yet.
    p.opponent = 1;
    MsCliTournRoundAddParty(9, 2, &p);
    p.id = 101;
    p.status = 0;  // no such status
    MsCliTournRoundAddParty(9, 2, &p);
    p.id = 102;
    p.status = 13;
    p.opponent = 99;  // no such index in the round
    MsCliTournRoundAddParty(9, 2, &p);
    // Parties stay hidden until the round's end message, as with the tournament list.
    EXPECT_EQ(MsCliTournGetPartyCount(9, 2), 0u);  // not arrived yet
    MsCliTournRoundEnd(9, 2);
    MsCliTournRoundBegin(9, MS_TOURN_ROUNDS_MAX);  // ignored
    ASSERT_EQ(MsCliTournGetPartyCount(9, 2), 2u);
    EXPECT_EQ(MsCliTournGetParty(9, 2, 0)->position, 1u);
    EXPECT_EQ(MsCliTournGetParty(9, 2, 0)->opponent, 1u);
    EXPECT_EQ(MsCliTournGetParty(9, 2, 1)->id, 102u);
    // The refused party 101 uses up no number: party 102 gets index 1 and position 2, positions
    // counting from 1.
    EXPECT_EQ(MsCliTournGetParty(9, 2, 1)->position, 2u);
    // A bad opponent index does not cost the party its place; only the index is replaced by this
    // none value.
    EXPECT_EQ(MsCliTournGetParty(9, 2, 1)->opponent, 0xFFFFFFFFu);
    EXPECT_EQ(MsCliTournGetParty(9, 2, 2), nullptr);
    EXPECT_EQ(MsCliTournGetParty(9, 1, 0), nullptr);
    const TournamentRec* rec = MsCliTournGet(9);
    // Rounds are indexed by their number, so round 2 needs at least three places.
    ASSERT_GE(rec->rounds.Count(), 3u);
    EXPECT_EQ(rec->rounds[2]->parties.Count(), 2u);

    // Requests: the first without refresh; one within 2 s dropped; later ones
    // carry the round's refresh flag until a minute has passed.
    const struct {
        // Calls come at 0, 1999, 2000, 61999 and 121999. The dropped call at 1999 does not restart
        // the 2 s wait, or the one at 2000 would fail too. The minute runs from the last request
        // sent: 61999 is 59999 after 2000 and still refreshes, while 121999 is a full 60000 later
        // and does not.
        uint32_t advance;
        int32_t refresh;  // -1 dropped
    } steps[] = {{0, 0}, {1999, -1}, {1, 1}, {59999, 1}, {60000, 0}};
    for (const auto& s : steps) {
        TimeAdvance(s.advance);
        g_partyRequests.clear();
        MsCliTournRequestParties(9, 2);
        if (s.refresh < 0) {
            EXPECT_TRUE(g_partyRequests.empty()) << s.advance;
        } else {
            EXPECT_EQ(g_partyRequests,
                      (std::vector<std::vector<uint32_t>>{{9, 2, uint32_t(s.refresh)}}))
                << s.advance;
        }
    }
    g_partyRequests.clear();
    MsCliTournRequestParties(10, 2);  // unknown tournament
    EXPECT_TRUE(g_partyRequests.empty());
    TimeUseRealClock();
}

TEST_F(MsCliTest, ProgressBarsListAndClock) {
    MsCliTestUseClock();
    const std::u16string longName(300, u'p');
    MsCliProgressBar bar{3, longName.c_str(), nullptr, 1, 0.5f, 0.25f, 0xff00ff00, 0xff0000ff};
    MsCliProgressBarSet(&bar);
    bar.value = 0.75f;
    bar.tip = u"Tip";
    // Setting an id that is already held changes that bar, so the second event is BAR_CHANGED and
    // not BAR_ADDED.
    MsCliProgressBarSet(&bar);
    bar.id = MS_PROGRESS_BARS;  // out of range: ignored
    MsCliProgressBarSet(&bar);
    MsCliProgressBar out;
    ASSERT_EQ(MsCliGetProgressBar(3, &out), 1u);
    EXPECT_EQ(out.value, 0.75f);
    // The name is cut one short of the field size, which leaves room for the terminator.
    EXPECT_EQ(std::u16string(out.name), longName.substr(0, MS_PROGRESS_TEXT_CHARS - 1));
    EXPECT_EQ(std::u16string(out.tip), u"Tip");
    MsCliProgressBarRemove(3);
    EXPECT_EQ(MsCliGetProgressBar(3, &out), 0u);
    // A failed lookup also clears the output, so the caller keeps no pointer to a removed bar's
    // text.
    EXPECT_EQ(out.name, nullptr);
    EXPECT_EQ(g_events, (std::vector<uint32_t>{MS_EVENT_BAR_ADDED, MS_EVENT_BAR_CHANGED,
                                               MS_EVENT_BAR_REMOVED}));

    // Dropping the middle entry closes the gap: the third one sent is found at index 1, and index
    // 2 is empty.
    uint32_t entries[3][MS_PROGRESS_WORDS] = {};
    entries[0][2] = 500;
    entries[1][19] = 32;  // no such tournament text: dropped
    entries[2][18] = 7;
    MsCliProgressSetEntries(3, entries);
    ASSERT_NE(MsCliGetProgressEntry(1), nullptr);
    EXPECT_EQ(MsCliGetProgressEntry(0)[2], 500u);
    EXPECT_EQ(MsCliGetProgressEntry(1)[18], 7u);
    EXPECT_EQ(MsCliGetProgressEntry(2), nullptr);

    // The clock is the value set plus the time passed since: 90000 + 1500 = 91500.
    MsCliSetClock(90000);
    TimeAdvance(1500);
    uint32_t ms = 0;
    MsCliGetClockMs(&ms);
    EXPECT_EQ(ms, 91500u);
    TimeUseRealClock();
}

TEST_F(MsCliTest, ChatExemptionAndSkillImages) {
    // {instance type, map type, map flags, territory, exempt}.
    const struct {
        // Flag 0x40000 and map type 6 exempt only instance type 1: the same two together fail with
        // type 0. Type 0 is exempt here through map type 4 or territory -2, while territory -1 is
        // not enough.
        uint32_t type, mapType, flags;
        int32_t territory;
        uint32_t exempt;
    } cases[] = {
        {0, 4, 0, 1, 1},       {0, 1, 0, -2, 1}, {1, 1, 0x40000, 1, 1}, {1, 6, 0, 1, 1},
        {0, 6, 0x40000, 1, 0}, {1, 1, 0, 1, 0},  {0, 1, 0, -1, 0},
    };
    for (const auto& c : cases) {
        MsCliInstance in{c.type, 10, 10, c.mapType, c.flags, 0, 0, 0, 0, 1, 0, 0};
        MsCliSetInstance(&in);
        MsCliSetTerritory(c.territory);
        EXPECT_EQ(MsCliChatUnrestricted(), c.exempt)
            << c.type << " " << c.mapType << " " << c.territory;
    }
    // Only account territories 5 and 6 select the other images; 4 and 7 test both edges. This
    // value has its own setter, apart from the territory used for chat above.
    for (int32_t t : {-2, 0, 4, 5, 6, 7}) {
        MsCliSetAccountTerritory(t);
        EXPECT_EQ(MsCliAltImages(), t == 5 || t == 6 ? 1u : 0u) << t;
    }
}

}  // namespace
