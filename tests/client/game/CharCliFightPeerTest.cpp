// What agents do, from the game server: each fight report of the character
// client decodes the bytes the local world's writer builds (field by field,
// over a game connection), reports about unknown agents or with values out
// of range are logged and ignored with the connection kept, and the local
// world's fight closes in, swings on its rhythm and kills the monster.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "LogCapture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsFight.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"

namespace fightpeer {

using gamepeer::Bytes;

// What the presentation was told, one line per call.
std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}
std::string F(float f) {
    char b[32];
    std::snprintf(b, sizeof(b), "%g", double(f));
    return b;
}
std::string U(uint32_t u) { return std::to_string(u); }
CharCliViewCalls ViewCalls() {
    CharCliViewCalls c{};
    c.queueAttack = [](uint32_t a, uint32_t t, uint32_t v) {
        Calls().push_back("attack " + U(a) + " " + U(t) + " " + U(v));
    };
    c.queueActivate = [](uint32_t a) { Calls().push_back("activate " + U(a)); };
    c.queueActivateEnd = [](uint32_t a) { Calls().push_back("end " + U(a)); };
    c.healthChange = [](uint32_t a, uint32_t s, float ch, uint32_t k, uint32_t f) {
        Calls().push_back("health " + U(a) + " " + U(s) + " " + F(ch) + " " + U(k) + " " + U(f));
    };
    c.setCharFlags = [](uint32_t a, uint32_t f) {
        Calls().push_back("flags " + U(a) + " " + U(f));
    };
    c.queueAllegiance = [](uint32_t a, uint32_t v) {
        Calls().push_back("allegiance " + U(a) + " " + U(v));
    };
    c.setAttackTiming = [](uint32_t a, float p, float s) {
        Calls().push_back("timing " + U(a) + " " + F(p) + " " + F(s));
    };
    return c;
}

const uint8_t kSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};
constexpr uint32_t kOwn = 50, kMonster = 60;

Bytes Msg(uint32_t code, std::initializer_list<uint32_t> words) {
    TsPack m(code);
    for (uint32_t w : words) m.Value(w);
    return m.Bytes();
}

class CharCliFightPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        Calls().clear();
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        CharCliSetViewCalls(&kViews);
        CharMsgRegister();
        for (uint32_t id : {kOwn, kMonster}) {
            AgAgentInfo info = {};
            info.id = id;
            info.kind = AG_KIND_CHARACTER;
            info.direction = {1, 0};
            ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        }
        CharCliSetControlled(kOwn, 7);
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
    }
    void ShutdownClients() override {
        CharCliSetViewCalls(nullptr);
        CharCliShutdown();
        AgWorldShutdown();
        LogQueueClose(log);
    }
    uint32_t ToClient(const std::vector<Bytes>& messages) {
        for (const Bytes& m : messages) server.SendPacked(m.data(), uint32_t(m.size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    static inline const CharCliViewCalls kViews = ViewCalls();
    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    LogQueueRec* log = nullptr;
};

TEST_F(CharCliFightPeerTest, EachReportDecodesFieldByField) {
    std::array<uint32_t, 12> row{};
    for (uint32_t i = 0; i < 12; ++i) row[i] = 0x1000 + i;
    ASSERT_EQ(ToClient({TsFightCharType(77, row)}), 1u);
    const uint32_t* record = CharCliCharacterGetRecord(CHAR_KEY_TYPE + 77);
    ASSERT_NE(record, nullptr);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(record[i], 0x1000 + i) << i;

    ASSERT_EQ(ToClient({TsFightAttackTiming(kOwn, 1.25f, 0.5f), TsFightAttack(kOwn, kMonster, 1),
                        TsFightHit(kOwn), TsFightHealth(kMonster, kOwn, -0.25f, 3409, 1),
                        TsFightActionEnd(kOwn), TsFightState(kMonster, 0x10),
                        TsFightAllegiance(kMonster, 6), TsFightAttack(kMonster, kOwn, 0),
                        TsFightHit(kMonster), TsFightHealth(kOwn, kMonster, -0.012f, 0, 0)}),
              1u);
    const std::vector<std::string> expect = {
        "timing 50 1.25 0.5",        "attack 50 60 1", "activate 50",
        "health 60 50 -0.25 3409 1", "end 50",         "flags 60 16",
        "allegiance 60 6",           "attack 60 50 0", "activate 60",
        "health 50 60 -0.012 0 0",
    };
    EXPECT_EQ(Calls(), expect);
    EXPECT_EQ(CharCliAgentGetAllegiance(kMonster), 6u);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

// The same reports built word by word: an unknown agent or a value out of
// range is logged and ignored, and the connection stays up.
TEST_F(CharCliFightPeerTest, ReportsOutOfRangeAreIgnored) {
    // Float bits from Python's struct.pack('<f', v): -0.25 0xbe800000,
    // 1.5 0x3fc00000, NaN 0x7fc00000, 1.25 0x3fa00000, 11.0 0x41300000.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"type row past the table", Msg(0x250, {0x10000, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {"attack by an unknown agent", Msg(0x251, {99, kMonster, 0})},
        {"attack on an unknown target", Msg(0x251, {kOwn, 0, 0})},
        {"hit of agent 0", Msg(0x252, {0})},
        {"end of an unknown agent", Msg(0x253, {98})},
        {"health of an unknown agent", Msg(0x254, {97, kOwn, 0xbe800000, 0, 0})},
        {"health from an unknown source", Msg(0x254, {kMonster, 96, 0xbe800000, 0, 0})},
        {"change not a number", Msg(0x254, {kMonster, kOwn, 0x7fc00000, 0, 0})},
        {"change past the maximum", Msg(0x254, {kMonster, kOwn, 0x3fc00000, 0, 0})},
        {"skill past the table", Msg(0x254, {kMonster, kOwn, 0xbe800000, 3410, 0})},
        {"unknown damage flag", Msg(0x254, {kMonster, kOwn, 0xbe800000, 0, 4})},
        {"unknown state flag", Msg(0x255, {kMonster, 0x11})},
        {"allegiance out of range", Msg(0x256, {kMonster, 8})},
        {"zero attack period", Msg(0x257, {kOwn, 0, 0x3f800000})},
        {"attack speed out of range", Msg(0x257, {kOwn, 0x3fa00000, 0x41300000})},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Calls().empty());
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
    EXPECT_EQ(CharCliCharacterGetRecord(CHAR_KEY_TYPE + 1), nullptr);
    // The connection still carries reports.
    ASSERT_EQ(ToClient({Msg(0x252, {kOwn})}), 1u);
    EXPECT_EQ(Calls(), std::vector<std::string>{"activate 50"});
}

}  // namespace fightpeer

namespace fightworld {

float Float(const std::vector<uint8_t>& m, size_t at) {
    const uint32_t b = TsWord(m, at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// The local world's fight on its own clock: attacking a monster 300 units
// away walks the character in, then both sides swing every 1.5 s until the
// monster's 90 points are gone in three blows of 30.
TEST(TsFightTest, ClosesInSwingsOnItsRhythmAndKills) {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world([&](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr);
    CTsFight fight;
    fight.monsters = {{20, 90, 6}};
    fight.playerHealthMax = 200;
    world.AddService(&fight);
    TsWorldAgent own, wolf;
    own.id = 10;
    wolf.id = 20;
    wolf.key = 0x20000001;
    wolf.allegiance = 3;
    wolf.x = world.map.start[0] + 300.0f;
    wolf.y = world.map.start[1];
    world.Enter(own, {wolf});
    sent.clear();

    TsPack attack(45);
    attack.Value(20).Value(0);
    world.OnMessage(attack.Bytes());
    struct Blow {
        uint32_t at, target, source;
        float change;
    };
    std::vector<Blow> blows;
    uint32_t diedAt = 0;
    for (uint32_t t = 0; t < 10000; t += 100) {
        world.Tick(100);
        for (const auto& m : sent) {
            if (TsWord(m, 0) == 0x254)
                blows.push_back({world.Clock(), TsWord(m, 4), TsWord(m, 8), Float(m, 12)});
            if (TsWord(m, 0) == 0x255 && TsWord(m, 4) == 20 && (TsWord(m, 8) & 0x10))
                diedAt = world.Clock();
        }
        sent.clear();
    }
    // The walk starts on the first tick (100 ms) at 28.8 units a tick; after
    // eight ticks (900 ms) 300 - 230.4 = 69.6 units are left, within the
    // reach of 90: the first blow. The wolf's first answer waits half a beat
    // (750 ms) after the last tick spent closing in (800 ms): 1600 ms.
    std::vector<Blow> onWolf, onOwn;
    for (const Blow& b : blows) (b.target == 20 ? onWolf : onOwn).push_back(b);
    ASSERT_EQ(onWolf.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(onWolf[i].source, 10u);
        EXPECT_FLOAT_EQ(onWolf[i].change, -30.0f / 90.0f);
        EXPECT_EQ(onWolf[i].at, onWolf[0].at + 1500 * i) << i;
    }
    EXPECT_EQ(onWolf[0].at, 900u);
    EXPECT_EQ(diedAt, onWolf[2].at);
    // The wolf answers half a beat later, 6 of 200 points a blow, until it dies.
    ASSERT_EQ(onOwn.size(), 2u);
    for (const Blow& b : onOwn) {
        EXPECT_EQ(b.source, 20u);
        EXPECT_FLOAT_EQ(b.change, -0.03f);
    }
    EXPECT_EQ(onOwn[0].at, 1600u);
    EXPECT_EQ(onOwn[1].at, 3100u);
    EXPECT_EQ(fight.PlayerHealth(), 188u);
    EXPECT_EQ(fight.Monster(20)->health, 0u);
    EXPECT_EQ(fight.Target(), 0u);
}

}  // namespace fightworld
