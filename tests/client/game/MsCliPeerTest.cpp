// The mission client's requests and incoming messages (observable matches,
// score boxes) over a game connection to the loopback peer.
#include "Base/rtl/Time.h"
#include "MsCliTestClock.h"
#include "ItCliPeerFixture.h"

namespace {

using namespace svcpeer;

// Puts the loopback peer connection on the context clock, so a test decides how much time passes.
// The tests call the client, pass its requests on with ToPeer and read them in server.received, or
// feed it server messages with ToClient and read the events and held records.
class MsCliPeerTest : public CSvcPeerTest {
protected:
    void SetUp() override {
        CSvcPeerTest::SetUp();
        MsCliTestUseClock();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order. The context time itself is not put back: it is set once
        // per process, so a test can rely on time differences but not on absolute times.
        TimeUseRealClock();
        CSvcPeerTest::TearDown();
    }
};

// The seven cape words count up from capeBase (10 gives 10 to 16), so a swapped or shifted word
// shows up in the checks.
TsSvcObserveTeam pTeam(uint32_t colour, uint32_t flags, uint32_t capeBase, const char16_t* name) {
    TsSvcObserveTeam t{colour, flags, {}, name};
    for (uint32_t i = 0; i < 7; ++i) t.cape[i] = capeBase + i;
    return t;
}

TEST_F(MsCliPeerTest, RequestsReachThePeer) {
    const uint32_t words[2] = {0x12345678, 0};
    MsCliCharacterCreate(u"Nova Knight", words);
    MsCliObserveRequestList();
    // 14999 is one short of the 15000 that must pass before the list is asked for again. The
    // advance by 1 below reaches the limit exactly, and that request goes out.
    TimeAdvance(14999);
    MsCliObserveRequestList();  // too soon: answered from what is held
    TimeAdvance(1);
    MsCliObserveRequestList();
    MsCliFeatRequest(3, 4);
    ToPeer();
    auto& got = server.received;
    // Five calls give four messages, because the middle list request is not sent.
    ASSERT_EQ(got.size(), 4u);
    // 145: the name in 20 UTF-16 characters, the appearance word, 0.
    ASSERT_EQ(got[0].size(), 4u + 40 + 8);
    EXPECT_EQ(TsWord(got[0], 0), 145u);
    EXPECT_EQ(TsText(got[0], 4, 20), u"Nova Knight");
    EXPECT_EQ(TsWord(got[0], 44), 0x12345678u);
    EXPECT_EQ(TsWord(got[0], 48), 0u);
    // Compares the three messages after the character request at index 0.
    ExpectWords({{150}, {150}, {147, 3, 4}}, 1);
    // The one event comes from the request that was answered locally; those that were sent raise
    // none here.
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].code, uint32_t(MS_EVENT_OBSERVE_LIST));
}

TEST_F(MsCliPeerTest, ObservableMatchesArriveAsOneList) {
    // Flag bit 0 comes back as flag and bit 1 as hasCape: 3 sets both, 1 only the first.
    const TsSvcObserveTeam teams[2] = {pTeam(3, 3, 10, u"Red Wolves"), pTeam(9, 1, 20, u"Blue")};
    // Word order is id, map, minutes, type, event, word5, team count. Map 876 and type 9 are
    // accepted; map 877, type 10 and id 0 are each refused.
    const uint32_t good1[7] = {0x71, 100, 5, 9, 24, 0, 2};
    const uint32_t good2[7] = {0x72, 876, 0, 0, 1, 7, 1};
    const uint32_t badMap[7] = {0x73, 877, 0, 0, 0, 0, 1};
    const uint32_t badType[7] = {0x74, 100, 0, 10, 0, 0, 1};
    const uint32_t noId[7] = {0, 100, 0, 1, 0, 0, 1};
    // The refused matches stand between the good ones, so dropping them must not disturb the
    // pending list.
    EXPECT_EQ(ToClient({TsSvcObserveMatch(good1, teams), TsSvcObserveMatch(badMap, teams),
                        TsSvcObserveMatch(badType, teams), TsSvcObserveMatch(noId, teams),
                        TsSvcObserveMatch(good2, teams)}),
              1u);
    // Pending until the list ends.
    EXPECT_EQ(MsCliObserveGetCount(), 0u);
    EXPECT_EQ(Find(MS_EVENT_OBSERVE_LIST), nullptr);
    EXPECT_EQ(ToClient({TsSvcObserveEnd()}), 1u);
    EXPECT_NE(Find(MS_EVENT_OBSERVE_LIST), nullptr);
    ASSERT_EQ(MsCliObserveGetCount(), 2u);
    EXPECT_EQ(MsCliObserveGetMatchAt(2), nullptr);
    EXPECT_EQ(MsCliObserveGetMatch(0x73), nullptr);

    const ObserveMatch* m = MsCliObserveGetMatch(0x71);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, MsCliObserveGetMatchAt(0));
    const uint32_t head[7] = {m->id,    m->mapId, m->minutes,  m->type,
                              m->event, m->word5, m->teamCount};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(head[i], good1[i]) << i;
    EXPECT_EQ(m->teams[0].colour, 3u);
    EXPECT_EQ(m->teams[0].flag, 1u);
    EXPECT_EQ(m->teams[0].hasCape, 1u);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(m->teams[0].cape[i], 10 + i);
    EXPECT_EQ(std::u16string(m->teams[0].name), u"Red Wolves");
    EXPECT_EQ(m->teams[1].colour, 0u);  // 9 is no team colour
    EXPECT_EQ(m->teams[1].flag, 1u);
    EXPECT_EQ(m->teams[1].hasCape, 0u);
    EXPECT_EQ(std::u16string(m->teams[1].name), u"Blue");

    // Joining a held match sends its id; the next list replaces the held one.
    MsCliObserveJoin(0x72);
    ToPeer();
    ExpectWords({{148, 0x72}});
    // An end message without matches before it still publishes, so the two held matches give way
    // to an empty list.
    EXPECT_EQ(ToClient({TsSvcObserveEnd()}), 1u);
    EXPECT_EQ(MsCliObserveGetCount(), 0u);
}

TEST_F(MsCliPeerTest, ScoreBoxesKeepTheirClocks) {
    // Flag bit 2 gives a box a clock and bit 1 makes it run down from the limit. Box 4 has a limit
    // of 5000 but no clock bit, and id 6 is out of range.
    const TsSvcScoreBox down{2, 2 | 1, 10000, u"Morale", 0xff00ff00, u"", 0xffffffff, 4, 2};
    const TsSvcScoreBox up{3, 2, 0, u"", 0, u"12", 0xff0000ff, 18, 1};
    const TsSvcScoreBox still{4, 4, 5000, u"Flag", 0, u"3", 0, 0, 7};
    const TsSvcScoreBox badId{6, 2, 0, u"x", 0, u"y", 0, 0, 1};
    EXPECT_EQ(ToClient({TsSvcScoreBoxMsg(down), TsSvcScoreBoxMsg(up), TsSvcScoreBoxMsg(still),
                        TsSvcScoreBoxMsg(badId)}),
              1u);
    ASSERT_EQ(Events().size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Events()[i].code, uint32_t(MS_EVENT_SCORE_BOX));
        EXPECT_EQ(Events()[i].w0, 2u + i);
        // The event's second word is the address of the client's own record, the same one the
        // getter returns.
        EXPECT_EQ(reinterpret_cast<const ScoreBoxRecord*>(Events()[i].w1), MsCliGetScoreBox(2 + i));
    }
    const ScoreBoxRecord* r = MsCliGetScoreBox(2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flags, 3u);
    EXPECT_EQ(r->clockLimit, 10000u);
    EXPECT_EQ(std::u16string(r->label), u"Morale");
    EXPECT_EQ(r->labelColour, 0xff00ff00u);
    EXPECT_EQ(std::u16string(r->value), u"");
    EXPECT_EQ(r->valueColour, 0xffffffffu);
    EXPECT_EQ(r->iconKind, 4u);
    EXPECT_EQ(r->iconTeamColour, 2u);
    EXPECT_EQ(MsCliGetScoreBox(6), nullptr);

    // Clock values: down = max(limit - elapsed, 0), up = elapsed, no clock = 0.
    const struct {
        // Advances add up: the elapsed time is 0, 4000, 9999, 10000, then 17000. In the last step
        // 10000 - 17000 must give 0 and not wrap around as an unsigned value.
        uint32_t advance, down, up;
    } steps[] = {
        {0, 10000, 0}, {4000, 6000, 4000}, {5999, 1, 9999}, {1, 0, 10000}, {7000, 0, 17000}};
    for (const auto& s : steps) {
        TimeAdvance(s.advance);
        EXPECT_EQ(MsCliGetScoreBoxTime(2), s.down) << s.advance;
        EXPECT_EQ(MsCliGetScoreBoxTime(3), s.up) << s.advance;
        EXPECT_EQ(MsCliGetScoreBoxTime(4), 0u);
        EXPECT_EQ(MsCliGetScoreBoxTime(5), 0u);
    }
    MsCliScoreBoxRemove(2);
    EXPECT_EQ(Events().back().code, uint32_t(MS_EVENT_SCORE_BOX_GONE));
    EXPECT_EQ(MsCliGetScoreBoxTime(2), 0u);
}

}  // namespace
