// Entering a map over a real game connection: the local world's map server
// (tools/testserver TsWorld, written apart from the client) sends the
// instance and the agent messages; the mission client, the character client
// and the agent world take them field by field. Bad fields are logged and
// ignored with the connection kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliWorld.h"
#include "client/game/CharMsg.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

using gamepeer::Bytes;
using gamepeer::kSecret;

const uint8_t kSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

// What the view calls and the mission client's broadcasts saw.
struct Seen {
    std::vector<std::vector<uint32_t>> views;  // {kind, agent, key, player}
    std::vector<uint32_t> focus;
    std::vector<uint32_t> events;
};
Seen& pSeen() {
    static Seen s;
    return s;
}

void pNoRequest(uint32_t, uint32_t, uint32_t, uint32_t, const char16_t*, const uint8_t*,
                const uint8_t*, uint32_t) {}
void pNoConnect(uint32_t, uint32_t, const ExeAddr*, uint32_t, uint32_t, uint32_t) {}
void pNoCancel(uint32_t) {}
void pBroadcast(uint32_t code, uintptr_t w0, uintptr_t) {
    pSeen().events.push_back(code);
    if (code == MS_EVENT_MAP_LOAD) {
        auto* load = reinterpret_cast<MsCliMapLoadRecord*>(w0);
        if (load->result) *load->result = 1;
    }
}

uint32_t pBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class CharCliWorldPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        pSeen() = Seen{};
        AgWorldShutdown();
        CharCliInit();
        CharMsgRegister();
        MsCliRegister();
        static CharCliViewCalls views{};
        views.createPlayerView = [](uint32_t agent, uint32_t key, uint32_t player) {
            pSeen().views.push_back({1, agent, key, player});
        };
        views.createCharView = [](uint32_t agent, uint32_t key) {
            pSeen().views.push_back({2, agent, key, 0});
        };
        views.removeCharView = [](uint32_t agent) { pSeen().views.push_back({3, agent, 0, 0}); };
        views.setFocusAgent = [](uint32_t agent) { pSeen().focus.push_back(agent); };
        CharCliSetViewCalls(&views);
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kSeed));
    }
    void ShutdownClients() override {
        MsCliShutdown();
        CharCliSetViewCalls(nullptr);
        CharCliShutdown();
        AgWorldShutdown();
    }
    // The mission client's play connection to this peer comes up.
    void PlayConnection() {
        static const MsCliServerCalls kCalls = {pNoRequest, pNoConnect, pNoCancel};
        MsCliSetServerCalls(&kCalls);
        GameSetBroadcast(pBroadcast);
        const MsCliTravelTarget target{{}, 0, -1, 250, -3, 1};
        MsCliConnectMission(&target);
        GcGameServerRecord found{};
        found.address.family = 2;
        MsCliOnServerEvent(GC_EVENT_GAME_SERVER, &found, sizeof(found));
        GcConnectGameRecord connected{};
        connected.address.family = 2;
        MsCliOnServerEvent(GC_EVENT_CONNECT_GAME, &connected, sizeof(connected));
        pSeen().events.clear();
    }
    // What the server wrote, received by the client; whether the connection
    // took it and stays up.
    bool Deliver() {
        const Bytes in = peer.server.TakeOutput();
        const uint32_t ok =
            MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
        return ok == 1 && MsgConnGetState(gamepeer::Conn()) == MSG_CONN_READY;
    }
    void Send(const TsPack& m) {
        peer.server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
    }

    CTsGamePeer peer{kSecret, sizeof(kSecret)};
    CTsWorld world{[this](const TsPack& m) { Send(m); }, nullptr};
};

// The player's own character and another player's, as the world reports them.
TsWorldAgent pOwn() {
    TsWorldAgent a;
    a.id = 10;
    a.name = u"Wanderer";
    a.appearance = 0x00234567;
    a.level = 12;
    a.primary = 2;
    a.secondary = 5;
    a.allegiance = 1;
    for (uint32_t i = 0; i < 5; ++i) a.items[i] = 0x00010000u * (i + 1) + 100 + i;
    return a;
}
TsWorldAgent pOther() {
    TsWorldAgent a;
    a.id = 11;
    a.player = 5;
    a.key = 0x30000000u + 5;
    a.x = -1250.5f;
    a.y = 250.25f;
    a.plane = 1;
    a.fx = 1.0f;
    a.fy = 0.0f;
    a.name = u"Ada Stone";
    a.allegiance = 3;
    return a;
}

TEST_F(CharCliWorldPeerTest, TheEnteringSequenceFillsTheInstanceTheAgentsAndTheControlledOne) {
    PlayConnection();
    world.map.mapId = 250;
    world.map.mapFile = 0x3510;
    world.map.district = 3;
    world.map.region = 2;
    world.map.mission = 9;
    world.playerId = 4;
    world.Enter(pOwn(), {pOther()});
    ASSERT_TRUE(Deliver());

    // The instance: its words, the loading screen; the agents wait for the map.
    EXPECT_EQ(MsCliGetMapId(), 250u);
    EXPECT_EQ(MsCliGetMapFileId(), 0x3510u);
    EXPECT_EQ(MsCliGetMissionId(), 9u);
    EXPECT_EQ(MsCliGetInstanceType(), 1u);
    EXPECT_EQ(MsCliGetInstanceFlag1(), 1u);
    EXPECT_EQ(MsCliGetInstanceFlag2(), 0u);
    EXPECT_EQ(MsCliGetDistrictNumber(), 3);
    EXPECT_EQ(MsCliGetDistrictRegion(), 2u);
    EXPECT_EQ(pSeen().events, (std::vector<uint32_t>{MS_EVENT_LOADING_SCREEN}));
    EXPECT_EQ(CharCliWorldHeldCount(), 4u);  // two agents, all reported, controlled
    EXPECT_EQ(AgWorldGetAgentCount(), 0u);

    // The map loads on the second frame: the agents up to "all reported" apply.
    MsCliOnFrame();
    MsCliOnFrame();
    EXPECT_EQ(AgWorldGetAgentCount(), 2u);
    EXPECT_EQ(CharCliWorldHeldCount(), 1u);
    EXPECT_EQ(CharCliGetControlledAgentId(), 0u);
    AgPosition p{};
    AgAgentGetPosition(&p, 10);
    EXPECT_EQ(p.x, world.map.start[0]);
    EXPECT_EQ(p.y, world.map.start[1]);
    AgAgentGetPosition(&p, 11);
    EXPECT_EQ(p.x, -1250.5f);
    EXPECT_EQ(p.y, 250.25f);
    EXPECT_EQ(p.plane, 1u);
    AgVector2 facing{};
    AgAgentGetDirection(&facing, 11);
    EXPECT_EQ(facing.x, 1.0f);
    EXPECT_EQ(AgAgentGetAllegiance(11), 3u);
    uint32_t kind = 0, key = 0;
    ASSERT_EQ(AgAgentGetClientData(10, &kind, &key), 1u);
    EXPECT_EQ(kind, uint32_t(AG_KIND_CHARACTER));
    EXPECT_EQ(key, 0x30000004u);
    // The player rows: names and the appearance and profession words.
    const CharCliPlayerRow* own = CharCliPlayerGetRow(4);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->agentId, 10u);
    EXPECT_EQ(std::u16string(own->name), u"Wanderer");
    EXPECT_EQ(own->words[3], 0x00234567u);
    EXPECT_EQ(own->words[5], 2u);
    EXPECT_EQ(own->words[6], 5u);
    EXPECT_EQ(std::u16string(CharCliPlayerGetNameString(5)), u"Ada Stone");
    const CharCliComposite* c = CharCliAgentGetComposite(10);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->appearance, 0x00234567u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(c->itemWords[i], 0x00010000u * (i + 1) + 100 + i);
    EXPECT_EQ(pSeen().views, (std::vector<std::vector<uint32_t>>{{1, 10, 0x30000004u, 4},
                                                                 {1, 11, 0x30000005u, 5}}));

    // The view starts on the next frame; then the controlled agent applies.
    pSeen().events.clear();
    MsCliOnFrame();
    const auto& events = pSeen().events;
    const auto start = std::find(events.begin(), events.end(), uint32_t(MS_EVENT_VIEW_START));
    ASSERT_NE(start, events.end());
    EXPECT_NE(std::find(start, events.end(), uint32_t(CHAR_EVENT_CONTROLLED)), events.end());
    EXPECT_EQ(CharCliGetControlledAgentId(), 10u);
    EXPECT_EQ(CharCliGetControlledPlayerId(), 4u);
    EXPECT_EQ(pSeen().focus, (std::vector<uint32_t>{10}));
    EXPECT_EQ(CharCliWorldHeldCount(), 0u);
}

// The server is the authority on movement: a walk to a point becomes a move
// of the controlled agent toward it at the walking speed, which the agent
// world takes; a point in the wall is refused with a stop; an agent that
// leaves loses its view.
TEST_F(CharCliWorldPeerTest, MovesAndLeavesFollowTheServer) {
    world.map.walls = {{-24.0f, -2000.0f, 24.0f, 3072.0f}};
    world.Enter(pOwn(), {pOther()});
    ASSERT_TRUE(Deliver());  // no entry under way: the agents apply at once
    ASSERT_EQ(AgWorldGetAgentCount(), 2u);
    EXPECT_EQ(CharCliGetControlledAgentId(), 10u);

    // 69 {x, y, plane} from (-1000, 0) to (-1000 + 300, 400): direction (0.6, 0.8).
    TsPack walk(69);
    walk.Value(pBits(-700.0f)).Value(pBits(400.0f)).Value(0);
    world.OnMessage(walk.Bytes());
    ASSERT_TRUE(Deliver());
    AgVector2 v{};
    AgAgentGetVelocity(&v, 10);
    EXPECT_NEAR(v.x, 0.6f * world.walkSpeed, 1e-3f);
    EXPECT_NEAR(v.y, 0.8f * world.walkSpeed, 1e-3f);
    // 500 units at the walking speed take 1.74 s of the server's clock: after
    // one second it is under way, after two it has arrived and stopped.
    world.Tick(1000);
    ASSERT_TRUE(Deliver());
    AgAgentGetVelocity(&v, 10);
    EXPECT_NE(v.x, 0.0f);
    world.Tick(1000);
    ASSERT_TRUE(Deliver());
    AgPosition p{};
    AgAgentGetPosition(&p, 10);
    EXPECT_FLOAT_EQ(p.x, -700.0f);
    EXPECT_FLOAT_EQ(p.y, 400.0f);
    AgAgentGetVelocity(&v, 10);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);

    // Into the wall at x = 0: refused, the agent stays where it is.
    TsPack wall(69);
    wall.Value(pBits(0.0f)).Value(pBits(500.0f)).Value(0);
    world.OnMessage(wall.Bytes());
    ASSERT_TRUE(Deliver());
    AgAgentGetPosition(&p, 10);
    EXPECT_FLOAT_EQ(p.x, -700.0f);
    AgAgentGetVelocity(&v, 10);
    EXPECT_EQ(v.x, 0.0f);

    // 68 {x, y, plane, direction x, y, kind}: walking along (0, -1) until a
    // stop (78 {x, y, plane}) halts it where the server's clock brought it.
    TsPack along(68);
    along.Value(pBits(-700.0f)).Value(pBits(400.0f)).Value(0);
    along.Value(pBits(0.0f)).Value(pBits(-1.0f)).Value(1);
    world.OnMessage(along.Bytes());
    ASSERT_TRUE(Deliver());
    AgAgentGetVelocity(&v, 10);
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.y, -world.walkSpeed, 1e-3f);
    world.Tick(500);
    TsPack stop(78);
    stop.Value(pBits(-700.0f)).Value(pBits(256.0f)).Value(0);
    world.OnMessage(stop.Bytes());
    ASSERT_TRUE(Deliver());
    AgAgentGetPosition(&p, 10);
    EXPECT_NEAR(p.y, 400.0f - 0.5f * world.walkSpeed, 1e-2f);
    AgAgentGetVelocity(&v, 10);
    EXPECT_EQ(v.y, 0.0f);

    // Walking along (1, 0) toward the wall from x = -700: the walk halts in
    // front of it (x < -24, within one 100 ms step) instead of passing through;
    // the 676 units to the wall take 2.35 s.
    TsPack east(68);
    east.Value(pBits(-700.0f)).Value(pBits(256.0f)).Value(0);
    east.Value(pBits(1.0f)).Value(pBits(0.0f)).Value(1);
    world.OnMessage(east.Bytes());
    for (int i = 0; i < 24; ++i) {  // 2.4 s: 691 units at the walking speed
        world.Tick(100);
        ASSERT_TRUE(Deliver()) << "after " << (i + 1) * 100 << " ms";
    }
    AgAgentGetPosition(&p, 10);
    EXPECT_LT(p.x, -24.0f);
    EXPECT_GT(p.x, -24.0f - 0.1f * world.walkSpeed - 1e-2f);
    AgAgentGetVelocity(&v, 10);
    EXPECT_EQ(v.x, 0.0f);

    Send(TsPack(0x202).Value(11));
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(AgAgentIsValid(11), 0u);
    EXPECT_EQ(pSeen().views.back(), (std::vector<uint32_t>{3, 11, 0, 0}));
}

// Out-of-range fields: each message is dropped and the connection stays up;
// a good message after them still applies.
TEST_F(CharCliWorldPeerTest, BadFieldsAreIgnoredAndTheConnectionStays) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto appears = [&](uint32_t agent, float x, const std::u16string& name, uint32_t kind = 1,
                       uint32_t player = 5) {
        TsPack m(0x200);
        m.Value(agent).Value(kind).Value(player).Value(0x30000000u + player).Value(1);
        m.Value(pBits(x)).Value(pBits(0.0f)).Value(0);
        m.Value(pBits(1.0f)).Value(pBits(0.0f)).Value(pBits(0.0f)).Value(pBits(0.0f));
        for (int i = 0; i < 9; ++i) m.Value(0);
        m.Text(name, 20);
        return m;
    };
    Send(appears(0, 1.0f, u"No Id"));
    Send(appears(20, nan, u"Not A Number"));
    Send(appears(21, 1.0f, u"Twenty Letters Name!"));  // 20 units, no terminator
    Send(appears(22, 1.0f, u"Odd Kind", 7));
    Send(TsPack(0x201)
             .Value(99)
             .Value(pBits(1.0f))
             .Value(pBits(2.0f))
             .Value(0)
             .Value(0)
             .Value(0)
             .Value(0)
             .Value(0));
    Send(TsPack(0x203).Value(0).Value(4));
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(AgWorldGetAgentCount(), 0u);
    EXPECT_TRUE(pSeen().views.empty());
    EXPECT_EQ(CharCliGetControlledAgentId(), 0u);

    Send(appears(23, 5.0f, u"Good Name"));
    ASSERT_TRUE(Deliver());
    EXPECT_EQ(AgAgentIsValid(23), 1u);
}

}  // namespace
