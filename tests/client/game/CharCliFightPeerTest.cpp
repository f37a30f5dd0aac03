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
    c.queueCastTime = [](uint32_t a, float s) {
        Calls().push_back("cast time " + U(a) + " " + F(s));
    };
    c.queueCast = [](uint32_t a, uint32_t t, uint32_t k) {
        Calls().push_back("cast " + U(a) + " " + U(t) + " " + U(k));
    };
    c.queueInstant = [](uint32_t a) { Calls().push_back("instant " + U(a)); };
    c.queueCastStop = [](uint32_t a) { Calls().push_back("cast stop " + U(a)); };
    c.queueProjectile = [](uint32_t a, float x, float y, uint32_t p, float f, uint32_t e,
                           uint32_t t) {
        Calls().push_back("projectile " + U(a) + " " + F(x) + " " + F(y) + " " + U(p) + " " + F(f) +
                          " " + U(e) + " " + U(t));
    };
    c.queueMarker = [](uint32_t a, uint32_t t, uint32_t v) {
        Calls().push_back("marker " + U(a) + " " + U(t) + " " + U(v));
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

// A cast with its projectile, as the local world's writer builds it: the
// activation time before the cast, the completion, the flight and the hit
// that ties the damage to the projectile; an interrupted cast stops.
TEST_F(CharCliFightPeerTest, CastsAndProjectilesDecodeInTheirOrder) {
    ASSERT_EQ(ToClient({TsFightCast(kOwn, kMonster, 25, 2.0f), TsFightCastEnd(kOwn, 25, 0),
                        TsFightProjectile(kOwn, -1000.0f, 1200.5f, 3, 1.664f, 100, 7),
                        TsFightProjectileHit(kOwn, 7),
                        TsFightHealth(kMonster, kOwn, -20.0f / 90.0f, 25, 0),
                        TsFightCast(kMonster, 0, 3409, 0.0f), TsFightCastEnd(kMonster, 3409, 1)}),
              1u);
    const std::vector<std::string> expect = {
        "cast time 50 2", "cast 50 60 25",
        "instant 50",     "projectile 50 -1000 1200.5 3 1.664 100 7",
        "marker 50 7 0",  "health 60 50 " + F(-20.0f / 90.0f) + " 25 0",
        "cast time 60 0", "cast 60 0 3409",
        "cast stop 60",
    };
    EXPECT_EQ(Calls(), expect);
    EXPECT_EQ(LogCaptureTake(log).find("ignored"), std::string::npos);
}

TEST_F(CharCliFightPeerTest, CastsAndProjectilesOutOfRangeAreIgnored) {
    // Float bits (Python struct.pack('<f', v)): 2.0 0x40000000, -0.5 0xbf000000,
    // 60.5 0x42720000, +inf 0x7f800000, NaN 0x7fc00000, 1.0 0x3f800000.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"cast by an unknown agent", Msg(0x260, {99, kMonster, 25, 0x40000000})},
        {"cast at an unknown target", Msg(0x260, {kOwn, 98, 25, 0x40000000})},
        {"cast of skill 0", Msg(0x260, {kOwn, kMonster, 0, 0x40000000})},
        {"cast of a skill past the table", Msg(0x260, {kOwn, kMonster, 3410, 0x40000000})},
        {"negative activation", Msg(0x260, {kOwn, kMonster, 25, 0xbf000000})},
        {"activation past a minute", Msg(0x260, {kOwn, kMonster, 25, 0x42720000})},
        {"activation not a number", Msg(0x260, {kOwn, kMonster, 25, 0x7fc00000})},
        {"cast end of an unknown agent", Msg(0x261, {97, 25, 0})},
        {"cast end of skill 0", Msg(0x261, {kOwn, 0, 0})},
        {"cast end of an unknown outcome", Msg(0x261, {kOwn, 25, 2})},
        {"projectile of an unknown agent", Msg(0x262, {96, 0, 0, 0, 0x3f800000, 100, 1})},
        {"projectile to an endless point",
         Msg(0x262, {kOwn, 0x7f800000, 0, 0, 0x3f800000, 100, 1})},
        {"projectile on a plane past the range",
         Msg(0x262, {kOwn, 0, 0, 0x10000, 0x3f800000, 100, 1})},
        {"projectile without a flight", Msg(0x262, {kOwn, 0, 0, 0, 0, 100, 1})},
        {"projectile flying past a minute", Msg(0x262, {kOwn, 0, 0, 0, 0x42720000, 100, 1})},
        {"projectile of an effect past the table",
         Msg(0x262, {kOwn, 0, 0, 0, 0x3f800000, 2077, 1})},
        {"projectile without a tag", Msg(0x262, {kOwn, 0, 0, 0, 0x3f800000, 100, 0})},
        {"hit of an unknown agent", Msg(0x263, {95, 1})},
        {"hit without a tag", Msg(0x263, {kOwn, 0})},
        {"bundle of an unknown agent", Msg(0x266, {94, 0x4901})},
        {"pick-up by an unknown agent", Msg(0x267, {93, kMonster})},
        {"pick-up of a character", Msg(0x267, {kOwn, kMonster})},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ToClient({message}), 1u);
        EXPECT_TRUE(Calls().empty());
        EXPECT_NE(LogCaptureTake(log).find("ignored"), std::string::npos);
    }
    EXPECT_EQ(CharCliAgentGetBundle(94), 0u);
    ASSERT_EQ(ToClient({Msg(0x263, {kOwn, 5})}), 1u);
    EXPECT_EQ(Calls(), std::vector<std::string>{"marker 50 5 0"});
}

// The bundle a character carries: taken, dropped, and a report that changes
// nothing sends no event.
TEST_F(CharCliFightPeerTest, TheBundleIsTakenAndDropped) {
    static std::vector<std::string> events;
    events.clear();
    GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t) {
        const auto* r = reinterpret_cast<const uint32_t*>(w0);
        if (code == 0x10000031) events.push_back("taken " + U(r[0]) + " " + U(r[1]));
        if (code == 0x10000032) events.push_back("dropped " + U(r[0]));
    });
    ASSERT_EQ(ToClient({TsFightBundle(kOwn, 0x4903)}), 1u);
    EXPECT_EQ(CharCliAgentGetBundle(kOwn), 0x4903u);
    ASSERT_EQ(ToClient({Msg(0x266, {kOwn, 0x4903}), Msg(0x266, {kOwn, 0})}), 1u);
    EXPECT_EQ(CharCliAgentGetBundle(kOwn), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"taken 50 18691", "dropped 50"}));
    GameSetBroadcast(nullptr);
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

// A skill cast at a foe, on the world's clock in ticks of 100 ms: the wolf
// stands 1200 units away, past the dart's range of 1000, so the character
// walks (288 units a second, 28.8 a tick) until it is in range, casts for
// 2 s, and the ember flies the distance at 600 units a second.
struct CastWorld {
    std::vector<std::vector<uint8_t>> sent;
    CTsWorld world{[this](const TsPack& m) { sent.push_back(m.Bytes()); }, nullptr};
    CTsFight fight;
    CastWorld() {
        fight.monsters = {{20, 90, 6}};
        fight.skills = {{25, 2000, 20, 100, 1000.0f, 600.0f}};
        world.AddService(&fight);
        TsWorldAgent own, wolf;
        own.id = 10;
        wolf.id = 20;
        wolf.key = 0x20000001;
        wolf.allegiance = 3;
        wolf.x = world.map.start[0];
        wolf.y = world.map.start[1] + 1200.0f;
        world.Enter(own, {wolf});
        sent.clear();
    }
    void Use(uint32_t skill, uint32_t target) {
        TsPack use(0x4d);
        use.Value(skill).Value(0).Value(target).Value(0);
        world.OnMessage(use.Bytes());
    }
    // The fight's messages (not the walks or the frame-time requests) sent
    // by each tick, by the clock.
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Run(uint32_t ms) {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
        for (const auto& m : sent)
            if (TsWord(m, 0) != 0x201 && TsWord(m, 0) != 13) out.push_back({world.Clock(), m});
        sent.clear();
        for (uint32_t t = 0; t < ms; t += 100) {
            world.Tick(100);
            for (const auto& m : sent)
                if (TsWord(m, 0) != 0x201 && TsWord(m, 0) != 13) out.push_back({world.Clock(), m});
            sent.clear();
        }
        return out;
    }
};

TEST(TsFightTest, ACastWalksIntoRangeCastsAndItsProjectileLands) {
    CastWorld w;
    w.Use(25, 20);
    const auto got = w.Run(5000);
    // In range after 7 ticks (201.6 units walked, 998.4 left): the cast at
    // 700 ms, its end 2 s later; the flight of 998.4 / 600 s is 1664 ms, so
    // the ember lands on the first tick from 4364 ms: 4400.
    ASSERT_GE(got.size(), 7u);
    auto expectWords = [](const std::vector<uint8_t>& m, std::vector<uint32_t> words) {
        ASSERT_EQ(m.size(), 4 * words.size());
        for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(TsWord(m, 4 * i), words[i]) << i;
    };
    EXPECT_EQ(got[0].first, 700u);
    expectWords(got[0].second, {0x230, 10, 25, 0, 1});
    EXPECT_EQ(got[1].first, 700u);
    expectWords(got[1].second, {0x260, 10, 20, 25, 0x40000000});  // 2.0 s
    EXPECT_EQ(got[2].first, 2700u);
    expectWords(got[2].second, {0x230, 10, 25, 0, 0});
    EXPECT_EQ(got[3].first, 2700u);
    expectWords(got[3].second, {0x261, 10, 25, 0});
    EXPECT_EQ(got[4].first, 2700u);
    ASSERT_EQ(TsWord(got[4].second, 0), 0x262u);
    EXPECT_EQ(TsWord(got[4].second, 4), 10u);
    EXPECT_FLOAT_EQ(Float(got[4].second, 8), w.world.map.start[0]);
    EXPECT_FLOAT_EQ(Float(got[4].second, 12), w.world.map.start[1] + 1200.0f);
    EXPECT_NEAR(Float(got[4].second, 20), 1.664f, 0.0015f);
    EXPECT_EQ(TsWord(got[4].second, 24), 100u);
    const uint32_t tag = TsWord(got[4].second, 28);
    EXPECT_NE(tag, 0u);
    EXPECT_EQ(got[5].first, 4400u);
    expectWords(got[5].second, {0x263, 10, tag});
    EXPECT_EQ(got[6].first, 4400u);
    ASSERT_EQ(TsWord(got[6].second, 0), 0x254u);
    EXPECT_EQ(TsWord(got[6].second, 4), 20u);
    EXPECT_EQ(TsWord(got[6].second, 8), 10u);
    EXPECT_FLOAT_EQ(Float(got[6].second, 12), -20.0f / 90.0f);
    EXPECT_EQ(TsWord(got[6].second, 16), 25u);
    EXPECT_EQ(w.fight.Monster(20)->health, 70u);
    // The struck wolf fights back: the character's fight with it begins.
    EXPECT_EQ(w.fight.Target(), 20u);
}

TEST(TsFightTest, AWalkOfThePlayersOwnInterruptsTheCastAndEndsTheApproach) {
    CastWorld w;
    w.Use(25, 20);
    w.Run(1000);  // casting since 700 ms
    ASSERT_TRUE(w.fight.Casting(10));
    TsPack walk(69);
    walk.Value(0xc47a0000u).Value(0).Value(0);  // to (-1000, 0)
    w.world.OnMessage(walk.Bytes());
    const auto got = w.Run(5000);
    std::vector<uint32_t> codes;
    for (const auto& [at, m] : got) codes.push_back(TsWord(m, 0));
    ASSERT_EQ(codes, (std::vector<uint32_t>{0x230, 0x261}));
    EXPECT_EQ(TsWord(got[1].second, 12), 1u);  // interrupted
    EXPECT_EQ(w.fight.Monster(20)->health, 90u);
    EXPECT_FALSE(w.fight.Casting(10));

    // An attack, then a walk away: the server walks the character to the
    // wolf no more, and no blow falls.
    TsPack attack(45);
    attack.Value(20).Value(0);
    w.world.OnMessage(attack.Bytes());
    w.Run(300);
    ASSERT_EQ(w.fight.Target(), 20u);
    w.world.OnMessage(walk.Bytes());
    EXPECT_EQ(w.fight.Target(), 0u);
    for (const auto& [at, m] : w.Run(4000)) EXPECT_NE(TsWord(m, 0), 0x254u) << at;
    const TsWorldAgent* own = w.world.Find(10);
    EXPECT_NEAR(own->x, -1000.0f, 1.0f);
    EXPECT_NEAR(own->y, 0.0f, 1.0f);

    // A use the sheet would refuse starts no cast (the sheet answers it).
    w.fight.mayUse = [](uint32_t, uint32_t) { return false; };
    w.Use(25, 20);
    EXPECT_FALSE(w.fight.Casting(10));
}

}  // namespace fightworld
