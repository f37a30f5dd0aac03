// The character's own state from the game server: each report of the
// character client decodes the bytes the local world's writer builds (field
// by field), reports out of range are logged and ignored with the connection
// kept, and a local world character sheet answers the client's requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsSvcChar.h"
#include "TsSvcGame.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"

namespace sheetpeer {

using gamepeer::Bytes;

// Packs character reports on the server side, passes them through a live connection and checks
// what they leave in the client. Results show in three places: the client's getters, the
// broadcasts gathered by Record, and the view calls that write Vitals and ShownLevel. Those stores
// are function statics shared by the tests, so SetUp empties them. ToClient carries server
// messages in, while Exchange takes the client's requests to a CTsCharSheet and brings its answers
// back. Within a test the steps build on each other, so their order matters.
struct Event {
    uint32_t code;
    uintptr_t w0, w1;
};
// A static and not a fixture member, because Record is handed over as a plain function and has no
// way to reach the fixture object.
std::vector<Event>& Events() {
    static std::vector<Event> e;
    return e;
}
// Keeps the two words only. Where a word is the address of a record, that record may be gone once
// the broadcast returns, so the tests must not read through it later.
void Record(uint32_t code, uintptr_t w0, uintptr_t w1) { Events().push_back({code, w0, w1}); }
// Counts since SetUp, not since the last report; an expected count of 1 also says that no earlier
// step raised the event.
size_t Count(uint32_t code) {
    size_t n = 0;
    for (const Event& e : Events()) n += e.code == code;
    return n;
}
// Newest event with this code, or null if there was none. The pointer leads into the vector and is
// good only until the next Record, which may move the elements.
const Event* Last(uint32_t code) {
    const Event* found = nullptr;
    for (const Event& e : Events())
        if (e.code == code) found = &e;
    return found;
}

// What the presentation was told of the vitals: {agent, vital} -> values.
struct Vital {
    uint32_t maximum = 0;
    // Both start at -1 so that a value that was never shown differs from a reported 0.
    float target = -1, rate = -1;
};
// Looking up a pair with [] creates its entry. Tests that expect the map to be empty must
// therefore check that before they read any vital.
std::map<std::pair<uint32_t, uint32_t>, Vital>& Vitals() {
    static std::map<std::pair<uint32_t, uint32_t>, Vital> v;
    return v;
}
uint32_t& ShownLevel() {
    static uint32_t level = 0;
    return level;
}
// The lambdas capture nothing and write to the static stores. The level call drops its agent, so
// ShownLevel holds the last level shown for whichever agent.
CharCliViewCalls ViewCalls() {
    CharCliViewCalls c{};
    c.setVitalMaximum = [](uint32_t a, uint32_t v, uint32_t m) { Vitals()[{a, v}].maximum = m; };
    c.setVitalTarget = [](uint32_t a, uint32_t v, float f) { Vitals()[{a, v}].target = f; };
    c.setVitalRate = [](uint32_t a, uint32_t v, float f) { Vitals()[{a, v}].rate = f; };
    c.setLevel = [](uint32_t, uint32_t level) { ShownLevel() = level; };
    return c;
}

// Reports carry floats as their 32-bit pattern, so 0.5f travels as 0x3F000000. Copying the bytes
// keeps the pattern, where a cast would turn 0.5f into 0.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// Packs the code and then the words in the order given. Reports with text are built with TsPack
// directly, as this takes 32-bit values only.
Bytes Msg(uint32_t code, std::initializer_list<uint32_t> words) {
    TsPack m(code);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}

const uint8_t kSeed[20] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99};
// The agent the client controls and the player it belongs to; SetUp ties them together before the
// connection is made.
constexpr uint32_t kAgent = 50, kPlayer = 7;

// Joins the client to a server that speaks the local world's protocol, with the broadcasts, view
// calls and log of the client captured from SetUp on.
class CharCliSheetPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        // The stores outlive the fixture object, so whatever an earlier test recorded is cleared
        // here.
        Events().clear();
        Vitals().clear();
        ShownLevel() = 0;
        // Opened before the client starts, so the log also holds what the client writes while it
        // is being set up.
        log = LogQueueOpen(0);
        CharCliInit();
        GameSetBroadcast(Record);
        CharCliSetViewCalls(&kViews);
        CharMsgRegister();
        CharCliSetControlled(kAgent, kPlayer);
        CharCliPlayerSet(kPlayer, kAgent, u"Wanderer");
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
    }
    void ShutdownClients() override {
        // The view calls are taken away before the client shuts down, so shutting down can show
        // nothing in the stores. The constant table is global and is reset for the next test; the
        // log closes last.
        CharCliSetViewCalls(nullptr);
        CharCliShutdown();
        ConstTableReset();
        LogQueueClose(log);
    }
    // The peer sends packed messages; 1 while the connection goes on.
    uint32_t ToClient(const std::vector<Bytes>& messages) {
        // All messages are packed first and taken as one buffer, so the client gets them in a
        // single receive and has to split them itself.
        for (const Bytes& m : messages) server.SendPacked(m.data(), uint32_t(m.size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }
    // What the client sent since the last call, answered by the sheet.
    void Exchange(CTsCharSheet& sheet, uint32_t now) {
        ToPeer();
        std::vector<Bytes> answers;
        // The index is a member and keeps its place between calls, so each request is answered
        // once. The answers are collected first and go back together, in the order of the
        // requests.
        for (; answered < server.received.size(); ++answered)
            for (Bytes& a : sheet.Answer(server.received[answered], now)) answers.push_back(a);
        ASSERT_EQ(ToClient(answers), 1u);
    }

    // One object for all tests, since the client is given its address.
    static inline const CharCliViewCalls kViews = ViewCalls();
    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    LogQueueRec* log = nullptr;
    // Number of received messages the sheet has already answered, and so the index of the next
    // one.
    size_t answered = 0;
};

// One report and what it must leave in the character client.
struct Case {
    const char* name;
    Bytes message;
    // Runs right after its own message was received, on the state that all the earlier cases left
    // behind.
    std::function<void()> check;
};

// The cases form one sequence. The bar slot case puts skill 3409, copy 1, into slot 7, and the
// recharge, adrenaline, disabled, casting and active cases work on that slot. What one case adds,
// such as attribute 50, effect 900 or upkeep 901, a later one removes.
TEST_F(CharCliSheetPeerTest, EachReportDecodesFieldByField) {
    TsPack notice(0x23b);
    // The escape \x107 ends at N, which is not a hexadecimal digit, so the text has nine
    // characters: two, then Notice, then one.
    notice.Value(0x21).Text(u"\x108\x107Notice\x1", 256);
    // The first word is the title's id. The other ten must come back from CharCliGetTitle in the
    // same order.
    uint32_t titleWords[11] = {5, 2, 130, 3, 100, 4, 300, 100, 3, 8, 9};
    TsPack title(0x238);
    for (uint32_t w : titleWords) title.Value(w);
    const std::vector<Case> cases = {
        {"vital", Msg(0x220, {kAgent, 1, 480, Bits(0.625f), Bits(-0.01f)}),
         [] {
             const Vital& v = Vitals()[{kAgent, 1}];
             EXPECT_EQ(v.maximum, 480u);
             EXPECT_FLOAT_EQ(v.target, 0.625f);
             EXPECT_FLOAT_EQ(v.rate, -0.01f);
         }},
        {"points", Msg(0x221, {9, 17}),
         [] {
             EXPECT_EQ(CharCliPointsGet(9), 17u);
             EXPECT_EQ(Last(CHAR_EVENT_POINTS)->w0, 9u);
         }},
        {"level", Msg(0x222, {kAgent, 17}),
         [] {
             EXPECT_EQ(CharCliGetLevel(kAgent), 17u);
             EXPECT_EQ(ShownLevel(), 17u);
         }},
        {"professions", Msg(0x223, {kAgent, 4, 9}),
         [] {
             EXPECT_EQ(CharCliAgentGetPrimaryProfession(kAgent), 4u);
             EXPECT_EQ(CharCliAgentGetSecondaryProfession(kAgent), 9u);
             EXPECT_EQ(Last(CHAR_EVENT_PROFESSION)->w0, kAgent);
         }},
        {"secondaries", Msg(0x224, {kAgent, 0x20a}),
         [] {
             // 0x20a has bits 1, 3 and 9 set.
             EXPECT_EQ(CharCliGetUnlockedProfessions(kAgent), 0x20au);
             EXPECT_EQ(Count(CHAR_EVENT_SECONDARY_BITS), 1u);
         }},
        {"attribute", Msg(0x225, {kAgent, 50, 9, 11}),
         [] {
             const CharCliAttribute* a = CharCliAttributeGet(kAgent, 50);
             // A failed ASSERT leaves only this lambda; the loop goes on with the next case.
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->bought, 9u);
             EXPECT_EQ(a->effective, 11);
             EXPECT_EQ(a->cost, 13u);    // level 10 costs 13 points
             EXPECT_EQ(a->refund, 11u);  // level 9 cost 11
         }},
        {"attribute points", Msg(0x226, {kAgent, 33, 77}),
         [] {
             EXPECT_EQ(CharCliAttributePointsFree(kAgent), 33u);
             EXPECT_EQ(CharCliAttributePointsOther(kAgent), 77u);
             EXPECT_EQ(Last(CHAR_EVENT_ATTRIBUTES)->w1, 33u);
             // The same report raises a second event, which carries the agent.
             EXPECT_EQ(Last(0x1000002f)->w0, kAgent);
         }},
        {"attribute removed", Msg(0x228, {kAgent, 50}),
         [] {
             // The cursor starts at 0 and the walk ends at null. Attribute 50, set two cases
             // above, must not turn up.
             uint32_t cursor = 0;
             while (const CharCliAttribute* a = CharCliAttributeEnum(kAgent, &cursor))
                 EXPECT_NE(a->id, 50u);
             EXPECT_EQ(Last(0x1000002d)->w0, kAgent);
             EXPECT_EQ(Last(0x1000002d)->w1, 50u);
         }},
        {"skill learned", Msg(0x229, {3409, 2}),
         [] {
             // This is a number and not a mere flag: the 2 in the report reads back as 2. The map
             // entry test sends 0 for skill 7 and reads 1.
             EXPECT_EQ(CharCliSkillIsUnlocked(3409), 2u);
             EXPECT_EQ(Last(0x10000051)->w0, 3409u);
         }},
        {"skill removed", Msg(0x22a, {3409}),
         [] {
             EXPECT_EQ(CharCliSkillIsUnlocked(3409), 0u);
             EXPECT_EQ(Last(0x10000060)->w0, 3409u);
         }},
        {"bar slot", Msg(0x22c, {kAgent, 7, 3409, 1, 25, 0xFFFFFFFF}),
         [] {
             const CharCliSkillSlot* s = CharCliSkillbarGetSlot(kAgent, 7);
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->skillId, 3409u);
             EXPECT_EQ(s->copy, 1u);
             EXPECT_EQ(s->adrenaline, 25u);
             // The longest recharge the client keeps is 0x7fffffff ms; the 0xFFFFFFFF in the
             // report is cut down to it.
             EXPECT_EQ(CharCliSkillbarGetRechargeMs(kAgent, 7), 0x7fffffffu);
             EXPECT_EQ(Last(CHAR_EVENT_SKILLBAR)->w0, kAgent);
         }},
        {"recharge", Msg(0x22d, {kAgent, 3409, 1, Bits(12.5f), Bits(20.0f)}),
         [] {
             // The report names skill and copy, not the slot, and the client finds slot 7 from
             // them. The 12.5 s replace the huge value from the bar slot case. Some milliseconds
             // may have passed since, so up to half a second less is accepted.
             const uint32_t ms = CharCliSkillbarGetRechargeMs(kAgent, 7);
             EXPECT_GT(ms, 12000u);
             EXPECT_LE(ms, 12500u);
             const auto* e =
                 reinterpret_cast<const CharCliRechargeEvent*>(Last(CHAR_EVENT_RECHARGE)->w0);
             (void)e;  // the record lives only during the broadcast
         }},
        {"adrenaline", Msg(0x22e, {kAgent, 7, 75, Bits(2.0f)}),
         [] {
             EXPECT_EQ(CharCliSkillbarGetAdrenaline(kAgent, 7), 75u);
             // A count of 1 also shows that the 25 adrenaline in the bar slot report raised
             // neither event.
             EXPECT_EQ(Count(CHAR_EVENT_ADRENALINE), 1u);
             EXPECT_EQ(Count(0x10000058), 1u);
         }},
        {"slot disabled", Msg(0x22f, {kAgent, 7, 1}),
         [] { EXPECT_EQ(CharCliSkillbarIsSlotDisabled(kAgent, 7), 1u); }},
        {"skill casting", Msg(0x230, {kAgent, 3409, 1, 1}),
         [] { EXPECT_EQ(CharCliSkillbarIsSlotCasting(kAgent, 7), 1u); }},
        {"skill active", Msg(0x231, {kAgent, 3409, 1, 1}),
         [] { EXPECT_EQ(CharCliSkillbarIsSkillActive(kAgent, 7), 1u); }},
        {"effect added", Msg(0x232, {kAgent, 3409, 6, 900, 61, Bits(8.5f)}),
         [] {
             uint32_t cursor = 0;
             const CharCliEffect* e = CharCliEffectEnum(kAgent, &cursor);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->skillId, 3409u);
             EXPECT_EQ(e->level, 6u);
             EXPECT_EQ(e->effectId, 900u);
             EXPECT_EQ(e->casterId, 61u);
             EXPECT_FLOAT_EQ(e->duration, 8.5f);
             EXPECT_EQ(Last(CHAR_EVENT_EFFECT_ADDED)->w0, kAgent);
         }},
        {"effect ended", Msg(0x233, {900}),
         [] {
             uint32_t cursor = 0;
             // The report carries the effect's id alone, so the client has to find the agent that
             // holds effect 900 by itself.
             EXPECT_EQ(CharCliEffectEnum(kAgent, &cursor), nullptr);
             EXPECT_EQ(Last(CHAR_EVENT_EFFECT_ENDED)->w0, 900u);
         }},
        {"upkeep added", Msg(0x234, {kAgent, 3409, 3, 901, 62}),
         [] {
             uint32_t cursor = 0;
             const CharCliUpkeep* u = CharCliUpkeepEnum(kAgent, &cursor);
             ASSERT_NE(u, nullptr);
             EXPECT_EQ(u->skillId, 3409u);
             EXPECT_EQ(u->word, 3u);
             EXPECT_EQ(u->upkeepId, 901u);
             EXPECT_EQ(u->targetId, 62u);
         }},
        {"upkeep ended", Msg(0x235, {901}),
         [] {
             uint32_t cursor = 0;
             EXPECT_EQ(CharCliUpkeepEnum(kAgent, &cursor), nullptr);
             // The upkeep's id is in the second word here, while the effect event above has the
             // effect's id in the first.
             EXPECT_EQ(Last(CHAR_EVENT_UPKEEP_ENDED)->w1, 901u);
         }},
        {"morale", Msg(0x236, {kAgent, 85}),
         [] {
             EXPECT_EQ(CharCliAgentGetMorale(kAgent), 85u);
             EXPECT_EQ(Count(CHAR_EVENT_MORALE), 1u);
         }},
        {"counter", Msg(0x237, {kAgent, 3}),
         [] {
             EXPECT_EQ(CharCliAgentGetCounter(kAgent), 3u);
             EXPECT_EQ(Count(CHAR_EVENT_COUNTER), 1u);
         }},
        {"title", title.Bytes(),
         [] {
             const uint32_t* t = CharCliGetTitle(5);
             ASSERT_NE(t, nullptr);
             const uint32_t expect[10] = {2, 130, 3, 100, 4, 300, 100, 3, 8, 9};
             for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(t[i], expect[i]) << i;
             EXPECT_EQ(Last(CHAR_EVENT_TITLE)->w0, 5u);
         }},
        {"title progress", Msg(0x239, {3, 1, 250, 6130}),
         [] {
             const CharCliTitleProgress* p = CharCliGetTitleProgress(3);
             ASSERT_NE(p, nullptr);
             EXPECT_EQ(p->flags, 1u);
             EXPECT_EQ(p->value, 250u);
             EXPECT_EQ(p->word, 6130u);
         }},
        {"faction maximum", Msg(0x23a, {11, 9000}), [] { EXPECT_EQ(CharCliFactionMax3(), 9000u); }},
        {"notice", notice.Bytes(),
         [] {
             uint32_t cursor = 0;
             CharCliNotice n{};
             ASSERT_EQ(CharCliNoticeEnum(&cursor, &n), 1u);
             EXPECT_EQ(std::u16string(n.text), u"\x108\x107Notice\x1");
             EXPECT_EQ(n.flags, 0x21u);
         }},
        {"notices cleared", Msg(0x23c, {}),
         [] {
             uint32_t cursor = 0;
             CharCliNotice n{};
             EXPECT_EQ(CharCliNoticeEnum(&cursor, &n), 0u);
             EXPECT_EQ(Count(CHAR_EVENT_CLEARED), 1u);
         }},
        {"sealed seed", Msg(0x23d, {0xBEEF}), [] { EXPECT_EQ(Last(0x10000061)->w0, 0xBEEFu); }},
        {"skill place", Msg(0x23e, {3409}),
         [&] {
             // A report of a skill place lets the client answer it; the reply leaves as message 67
             // with the slot 4. The lambda captures by reference because it needs the fixture's
             // server.
             CharCliSkillPlaceReply(4);
             ToPeer();
             ASSERT_FALSE(server.received.empty());
             EXPECT_EQ(Words(server.received.size() - 1, 0, 2), (std::vector<uint32_t>{67, 4}));
         }},
        {"capture ended", Msg(0x23f, {}), [] { EXPECT_EQ(Count(0x10000053), 1u); }},
        {"skills reset", Msg(0x22b, {}),
         [] {
             // Stands last, out of code order. Skill 3409 was removed above, so skill 12, learned
             // before the loop, is the one left for the reset; the walk then returns 0 at once.
             uint32_t cursor = 0, skill = 0, count = 0;
             EXPECT_EQ(CharCliSkillEnumLearned(&cursor, &skill, &count), 0u);
             EXPECT_EQ(Count(0x1000005f), 1u);
         }},
    };
    ASSERT_EQ(ToClient({Msg(0x229, {12, 0})}), 1u);  // a skill for the reset to take away
    for (const Case& c : cases) {
        // Adds the case's name to each failure reported while it runs.
        SCOPED_TRACE(c.name);
        ASSERT_EQ(ToClient({c.message}), 1u);
        c.check();
    }
    // The next test finds this word in the log for refused reports; here no case may have been
    // refused.
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

// Attribute 51, slot 8 and skill 3410 are each one past a value that the test above gets accepted:
// 50, 7 and 3409.
TEST_F(CharCliSheetPeerTest, OutOfRangeReportsAreLoggedAndIgnored) {
    // Comparisons with NaN are false, so a check such as "less than 0" would let it through; NaN
    // and infinity need cases of their own.
    const float nan = std::nanf(""), inf = INFINITY;
    // Gives the agent a bar, so the checks at the end can read its slots 0 and 2 as still empty.
    CharCliSkillbarCreate(kAgent);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"attribute 51", Msg(0x225, {kAgent, 51, 1, 1})},
        {"attribute level 13", Msg(0x225, {kAgent, 3, 13, 13})},
        {"attribute removed 51", Msg(0x228, {kAgent, 51})},
        {"slot 8", Msg(0x22c, {kAgent, 8, 5, 0, 0, 0})},
        {"bar skill 3410", Msg(0x22c, {kAgent, 2, 3410, 0, 0, 0})},
        {"learned skill 3410", Msg(0x229, {3410, 0})},
        {"adrenaline slot 8", Msg(0x22e, {kAgent, 8, 5, 0})},
        {"disabled slot 8", Msg(0x22f, {kAgent, 8, 1})},
        {"negative health", Msg(0x220, {kAgent, 1, 480, Bits(-0.25f), 0})},
        {"health not a number", Msg(0x220, {kAgent, 1, 480, Bits(nan), 0})},
        {"infinite health", Msg(0x220, {kAgent, 1, 480, Bits(inf), 0})},
        {"health rate not finite", Msg(0x220, {kAgent, 1, 480, Bits(0.5f), Bits(nan)})},
        {"vital 2", Msg(0x220, {kAgent, 2, 480, Bits(0.5f), 0})},
        {"vital of agent 0", Msg(0x220, {0, 0, 40, Bits(0.5f), 0})},
        {"recharge not finite", Msg(0x22d, {kAgent, 5, 0, Bits(inf), Bits(1.0f)})},
        {"effect skill 3410", Msg(0x232, {kAgent, 3410, 0, 1, kAgent, Bits(5.0f)})},
        {"effect duration not a number", Msg(0x232, {kAgent, 5, 0, 1, kAgent, Bits(nan)})},
        {"upkeep 0", Msg(0x234, {kAgent, 5, 0, 0, kAgent})},
        {"profession 11", Msg(0x223, {kAgent, 11, 1})},
        {"professions of an unknown agent", Msg(0x223, {99, 1, 2})},
        {"counter kind 15", Msg(0x221, {15, 1})},
        {"title 48", Msg(0x238, {48, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
        {"faction counter 15", Msg(0x23a, {15, 1})},
        {"level 256", Msg(0x222, {kAgent, 256})},
        {"skill place 3410", Msg(0x23e, {3410})},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // An ASSERT, because after a lost connection the remaining cases could not be received at
        // all.
        ASSERT_EQ(ToClient({message}), 1u) << "the connection stays up";
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }

    // Nothing of it reached the state.
    EXPECT_TRUE(Vitals().empty());
    EXPECT_EQ(ShownLevel(), 0u);
    uint32_t cursor = 0;
    EXPECT_EQ(CharCliAttributeEnum(kAgent, &cursor), nullptr);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 2)->skillId, 0u);
    EXPECT_EQ(CharCliSkillIsUnlocked(3410), 0u);
    // The cursor is shared by several walks and must go back to 0 before each one, or the walk
    // would not start at the beginning.
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(kAgent, &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(CharCliUpkeepEnum(kAgent, &cursor), nullptr);
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(kAgent), 0u);
    EXPECT_EQ(CharCliGetTitle(48), nullptr);
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(kAgent, 0), 0u);
    cursor = 0;
    CharCliNotice n{};
    EXPECT_EQ(CharCliNoticeEnum(&cursor, &n), 0u);
}

// While an entry's map loads the vitals, level and professions wait for the
// agent messages; the other reports apply at once. Once the map is loaded
// they apply in the order they came.
TEST_F(CharCliSheetPeerTest, AgentReportsWaitForTheEnteredMap) {
    CharCliStateBeginEntry();
    ASSERT_EQ(ToClient({Msg(0x220, {kAgent, 0, 40, Bits(0.5f), 0}),
                        Msg(0x220, {kAgent, 0, 40, Bits(0.25f), Bits(0.125f)}),
                        Msg(0x222, {kAgent, 12}), Msg(0x223, {kAgent, 3, 4}), Msg(0x229, {7, 0})}),
              1u);
    // Five reports came: two vitals, the level and the professions are held, and the learned skill
    // was applied at once.
    EXPECT_EQ(CharCliStateHeldCount(), 4u);
    // Checked before the first lookup below, which would itself add an entry.
    EXPECT_TRUE(Vitals().empty());
    EXPECT_EQ(ShownLevel(), 0u);
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(kAgent), 0u);
    EXPECT_EQ(CharCliSkillIsUnlocked(7), 1u);
    CharCliStateMapReady();
    EXPECT_EQ(CharCliStateHeldCount(), 0u);
    // Both held reports are for vital 0. Had they been applied in the wrong order, 0.5 and a rate
    // of 0 would be left.
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 0}].target), 0.25f);  // the later report last
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 0}].rate), 0.125f);
    EXPECT_EQ(ShownLevel(), 12u);
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(kAgent), 3u);
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(kAgent), 4u);
    // Later reports apply at once.
    ASSERT_EQ(ToClient({Msg(0x222, {kAgent, 13})}), 1u);
    // Nothing calls CharCliStateMapReady again, so 13 can only show because holding reports has
    // ended.
    EXPECT_EQ(ShownLevel(), 13u);
}

// A table with the local world's skill types: 1-24 used with 0x4d (type 5).
void LoadSkills() {
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    // The row of a skill starts at word id * 40. For skill 3 the words written are 120, 123 and
    // 131; row 0 and the rows above 24 stay zero.
    for (uint32_t id = 1; id <= 24; ++id) {
        skills.words[id * 40] = id;
        skills.words[id * 40 + 3] = 5;
        skills.words[id * 40 + 11] = 3410;
    }
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
}

// One long session with a single sheet: each part starts from the state the previous one left, so
// values such as the 137 free points carry through to the end.
TEST_F(CharCliSheetPeerTest, SheetAnswersTheClientsRequests) {
    ASSERT_NO_FATAL_FAILURE(LoadSkills());
    CTsCharSheet sheet(u"Wanderer", 2, 20);
    // The sheet's clock is this number, passed in by hand. Seconds of recharge go by without any
    // waiting.
    uint32_t now = 1000;
    ASSERT_EQ(ToClient(sheet.Enter(kAgent, now)), 1u);

    // The sheet as entered: level 20 in the middle of its band (levels start
    // at (300 L + 1700) L: 154000 and 168000), professions 2 and 1, the
    // primary attributes 4 and 5 at 8 and 5 (37 + 15 of 200 points spent).
    EXPECT_EQ(CharCliPointsGet(9), 20u);
    // Level 20 starts at (300 * 20 + 1700) * 20 = 154000 and level 21 at (300 * 21 + 1700) * 21 =
    // 168000; halfway between them is 161000.
    EXPECT_EQ(CharCliPointsGet(0), 161000u);
    EXPECT_EQ(CharCliAgentGetPrimaryProfession(kAgent), 2u);
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(kAgent), 1u);
    // In this sheet profession 1 has attributes 0 and 1, profession 2 has 2 and 3, and profession
    // 3 has 4 and 5. The primary profession is 2, so its levels are read from 2 and 3.
    EXPECT_EQ(CharCliAttributeGet(kAgent, 2)->bought, 8u);
    EXPECT_EQ(CharCliAttributeGet(kAgent, 3)->bought, 5u);
    // 200 - 37 - 15 = 148.
    EXPECT_EQ(CharCliAttributePointsFree(kAgent), 148u);
    for (uint32_t s = 1; s <= 24; ++s) EXPECT_EQ(CharCliSkillIsUnlocked(s), 1u) << s;
    // One event for each skill learned on entry.
    EXPECT_EQ(Count(0x10000051), 24u);
    const uint32_t bar[8] = {1, 2, 3, 4, 17, 18, 19, 20};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, i)->skillId, bar[i]);
    EXPECT_EQ((Vitals()[{kAgent, 0}].maximum), 40u);
    // The target is a fraction of the maximum: 0.75 of 40 is 30 energy.
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 0}].target), 0.75f);
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 0}].rate), 1.0f / 120.0f);
    EXPECT_EQ((Vitals()[{kAgent, 1}].maximum), 500u);
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 1}].target), 1.0f);
    // The getter leaves out the title's id, so [1] is the third word of the report, here the
    // points.
    EXPECT_EQ(CharCliGetTitle(0)[1], 120u);
    EXPECT_EQ(CharCliGetTitle(0)[2], 1u);  // tier 1 from 100 points
    EXPECT_EQ(CharCliFactionMax1(), 10000u);

    // Buying a level of attribute 2 (level 9 costs 11): confirmed.
    ASSERT_EQ(CharCliAttributeIncrease(kAgent, 2), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliAttributePendingCount(), 0u);
    EXPECT_EQ(CharCliAttributeGet(kAgent, 2)->bought, 9u);
    // 148 - 11 = 137.
    EXPECT_EQ(CharCliAttributePointsFree(kAgent), 137u);
    EXPECT_EQ(sheet.attributes[2], 9u);
    // Attribute 8 belongs to neither profession: the server refuses and the
    // client takes its values back.
    ASSERT_EQ(CharCliAttributeIncrease(kAgent, 8), 1u);
    // Already 1 before the server has seen the request; the refusal below puts both the level and
    // the points back.
    EXPECT_EQ(CharCliAttributeGet(kAgent, 8)->bought, 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliAttributePendingCount(), 0u);
    EXPECT_EQ(CharCliAttributeGet(kAgent, 8)->bought, 0u);
    EXPECT_EQ(CharCliAttributePointsFree(kAgent), 137u);

    // Using the first skill (5 energy of 40, recharge 4 s, effect 3 s).
    CharCliSetInstanceType(1);
    ASSERT_EQ(CharCliSkillbarUseSlot(kAgent, 0, 0, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    // 0.75 - 0.125 = 0.625, or 25 of 40 energy.
    EXPECT_FLOAT_EQ((Vitals()[{kAgent, 0}].target), 0.75f - 5.0f / 40.0f);
    const uint32_t left = CharCliSkillbarGetRechargeMs(kAgent, 0);
    // The client counts the 4 s down by itself, so a little less is accepted.
    EXPECT_GT(left, 3000u);
    EXPECT_LE(left, 4000u);
    uint32_t cursor = 0;
    const CharCliEffect* e = CharCliEffectEnum(kAgent, &cursor);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->skillId, 1u);
    EXPECT_FLOAT_EQ(e->duration, 3.0f);
    // Used again while it recharges: refused by the server.
    ToClient({});
    const size_t before = server.received.size();
    // Put straight into the server's list, past the client, so that the sheet has to refuse the
    // request by itself. At now + 100 the 4 s recharge still runs.
    server.received.push_back(Msg(0x4d, {1, 0, 0, 0}));
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now + 100));
    // Only the message added by hand is new; the client sent nothing in between.
    EXPECT_EQ(server.received.size(), before + 1);
    EXPECT_FALSE(sheet.problems.empty());
    // The effect ends after 3 s, the recharge after 4 s.
    ASSERT_EQ(ToClient(sheet.Tick(now + 2999)), 1u);
    cursor = 0;
    EXPECT_NE(CharCliEffectEnum(kAgent, &cursor), nullptr);
    ASSERT_EQ(ToClient(sheet.Tick(now + 3000)), 1u);
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(kAgent, &cursor), nullptr);
    // The effect is gone, but one second of the recharge is left.
    EXPECT_GT(CharCliSkillbarGetRechargeMs(kAgent, 0), 0u);
    ASSERT_EQ(ToClient(sheet.Tick(now + 4000)), 1u);
    // Hardly any real time has passed, so the 0 comes from the sheet's report and not from the
    // client's own countdown.
    EXPECT_EQ(CharCliSkillbarGetRechargeMs(kAgent, 0), 0u);

    // A maintained skill (slot 2, skill 3): an upkeep that stays until 0x30.
    now += 9000;
    ASSERT_EQ(CharCliSkillbarUseSlot(kAgent, 2, 0, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    cursor = 0;
    const CharCliUpkeep* u = CharCliUpkeepEnum(kAgent, &cursor);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->skillId, 3u);
    // Ten minutes later on the sheet's clock the upkeep is still there, where a timed effect would
    // have ended.
    ASSERT_EQ(ToClient(sheet.Tick(now + 600000)), 1u);
    cursor = 0;
    EXPECT_NE(CharCliUpkeepEnum(kAgent, &cursor), nullptr);
    ASSERT_EQ(CharCliUpkeepRemove(u->upkeepId), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    cursor = 0;
    EXPECT_EQ(CharCliUpkeepEnum(kAgent, &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(CharCliEffectEnum(kAgent, &cursor), nullptr);

    // In an outpost: skill 1 placed in slot 5 leaves slot 0 (a skill stands
    // once on a bar); slots 1 and 5 swapped.
    CharCliSetInstanceType(0);
    // Skill 1 replaces skill 18 in slot 5 and leaves slot 0 empty, so the bar reads 0, 2, 3, 4,
    // 17, 1, 19, 20.
    ASSERT_EQ(CharCliSkillbarSetSlot(kAgent, 5, 1, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 0)->skillId, 0u);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 5)->skillId, 1u);
    // Slot 1 holds skill 2 and slot 5 holds skill 1; afterwards it is the other way round, both in
    // the client and in the sheet.
    ASSERT_EQ(CharCliSkillbarSwapSlots(kAgent, 1, 5), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 1)->skillId, 1u);
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 5)->skillId, 2u);
    EXPECT_EQ(sheet.bar[1], 1u);
    EXPECT_EQ(sheet.bar[5], 2u);
    // A skill the character does not know stays off the bar.
    ASSERT_EQ(CharCliSkillbarSetSlot(kAgent, 6, 30, 0), 1u);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliSkillbarGetSlot(kAgent, 6)->skillId, 19u);

    // A new secondary profession (3): the attributes of profession 1 (0 and
    // 1) go, those of profession 3 (4 and 5) come; skills of profession 1
    // leave the bar (none stood there).
    CharMsgSendMsg72(kAgent, 3);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(kAgent), 3u);
    std::vector<uint32_t> held;
    cursor = 0;
    while (const CharCliAttribute* a = CharCliAttributeEnum(kAgent, &cursor)) held.push_back(a->id);
    // Attributes 2 and 3 belong to the primary profession and stay; the walk gives the ids in
    // rising order.
    EXPECT_EQ(held, (std::vector<uint32_t>{2, 3, 4, 5}));
    // No points had been spent on attributes 0 and 1, so nothing is given back: 200 - 37 - 11 - 15
    // = 137.
    EXPECT_EQ(CharCliAttributePointsFree(kAgent), 137u);
    // Profession 4 is not unlocked: refused, the professions stay.
    CharMsgSendMsg72(kAgent, 4);
    ASSERT_NO_FATAL_FAILURE(Exchange(sheet, now));
    // Still the 3 from the accepted change, not the 1 the character entered with.
    EXPECT_EQ(CharCliAgentGetSecondaryProfession(kAgent), 3u);

    // A test changes a title through the server: 320 points reach tier 2.
    ASSERT_EQ(ToClient(sheet.SetTitlePoints(0, 320)), 1u);
    EXPECT_EQ(CharCliGetTitle(0)[1], 320u);
    // On entry 120 points gave tier 1; the tier follows from the points, as the test sets only
    // those.
    EXPECT_EQ(CharCliGetTitle(0)[2], 2u);
    EXPECT_EQ(CharCliGetTitle(0)[5], 0xFFFFFFFFu);  // no tier after it
    // Sets counter 3 on the server side; the client learns of it through the returned messages
    // alone.
    ASSERT_EQ(ToClient(sheet.SetPoints(3, 4321)), 1u);
    EXPECT_EQ(CharCliPointsGet(3), 4321u);
}

}  // namespace sheetpeer
