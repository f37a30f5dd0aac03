// The mission client's connections: the game-server request words of each
// kind of connection, the hand-over to the found server, the outcome
// broadcasts, the reconnect record, retry and cancel; entering the instance
// of a play connection frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ConstTableFixture.h"
#include "client/game/CharCliWorld.h"
#include "client/game/ConstTable.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

struct Request {
    uint32_t a, b, c, territory, f;
    std::vector<uint8_t> value;
};
struct Connect {
    uint32_t a, b, port, c, d, e;
};
struct Event {
    uint32_t code;
    MsCliConnectResult result;
    uintptr_t word;
    uint32_t words[3];        // the loading screen's
    MsCliMapLoadRecord load;  // the map load's, its result pointer kept
};

std::vector<Request> g_requests;
std::vector<Connect> g_connects;
std::vector<uint32_t> g_cancels;
std::vector<Event> g_events;
// What the map's loader (the game root) writes into a map load's result.
uint32_t g_loadResult = 1;

void pRequest(uint32_t a, uint32_t b, uint32_t c, uint32_t territory, const char16_t*,
              const uint8_t*, const uint8_t* value, uint32_t f) {
    g_requests.push_back({a, b, c, territory, f, std::vector<uint8_t>(value, value + 16)});
}
void pConnect(uint32_t a, uint32_t b, const ExeAddr* address, uint32_t c, uint32_t d, uint32_t e) {
    g_connects.push_back({a, b, address->port, c, d, e});
}
void pCancel(uint32_t mask) { g_cancels.push_back(mask); }
void pBroadcast(uint32_t code, uintptr_t w0, uintptr_t) {
    Event e{code, {}, w0, {}, {}};
    if (code == MS_EVENT_CONNECT_RESULT)
        e.result = *reinterpret_cast<const MsCliConnectResult*>(w0);
    if (code == MS_EVENT_LOADING_SCREEN)
        std::memcpy(e.words, reinterpret_cast<const uint32_t*>(w0), sizeof(e.words));
    if (code == MS_EVENT_MAP_LOAD) {
        auto* load = reinterpret_cast<MsCliMapLoadRecord*>(w0);
        e.load = *load;
        if (load->result) *load->result = g_loadResult;
    }
    g_events.push_back(e);
}

const uint8_t kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

class MsCliConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_requests.clear();
        g_connects.clear();
        g_cancels.clear();
        g_events.clear();
        g_loadResult = 1;
        static const MsCliServerCalls kCalls = {pRequest, pConnect, pCancel};
        MsCliSetServerCalls(&kCalls);
        GameSetBroadcast(pBroadcast);
        MsCliSetCharacterKey(kKey);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        MsCliShutdown();
        CharCliWorldShutdown();
    }

    // The auth server's answer to the game-server request.
    static void Found(uint32_t result, uint32_t a = 0x51, uint32_t b = 0x52, uint16_t port = 9112) {
        GcGameServerRecord r{};
        r.result = result;
        r.a = a;
        r.b = b;
        r.c = 3;
        r.territory = 4;
        r.f = 5;
        r.address.family = 2;
        r.address.port = port;
        r.lastWord = 6;
        MsCliOnServerEvent(GC_EVENT_GAME_SERVER, &r, sizeof(r));
    }
    // The game connection's outcome, with the words the connect was made with.
    static void Connected(uint32_t result) {
        ASSERT_FALSE(g_connects.empty());
        const Connect& c = g_connects.back();
        GcConnectGameRecord r{};
        r.result = result;
        r.a = c.a;
        r.b = c.b;
        r.address.family = 2;
        r.address.port = uint16_t(c.port);
        r.c = c.c;
        r.d = c.d;
        r.e = c.e;
        MsCliOnServerEvent(GC_EVENT_CONNECT_GAME, &r, sizeof(r));
    }
};

std::vector<uint8_t> pZeros() { return std::vector<uint8_t>(16, 0); }

// The game server's instance message (0x175) as the message layer hands it
// on: the code, then map, map file, instance type, flags, district number,
// district region, player and mission, one word each.
struct InstanceWords {
    uint32_t map = 100, file = 0x3500, type = 1, flags = 2;
    int32_t district = 1;
    uint32_t region = 2, player = 1, mission = 7;
};
void pInstance(const InstanceWords& i) {
    const uint32_t m[9] = {GAME_MSG_INSTANCE,    i.map,    i.file,   i.type,   i.flags,
                           uint32_t(i.district), i.region, i.player, i.mission};
    EXPECT_EQ(MsCliOnInstance(m, nullptr), 1u);
}

// Each kind of connection asks the auth server with its own words (a below
// 2^31 with low bits 2 is the form that carries the 16-byte value).
TEST_F(MsCliConnectTest, EachConnectionKindSendsItsRequestWords) {
    const MsCliDistrictRequest district{4, 100, 2, 3, 1};
    MsCliTravelTarget guild{{0x04030201, 0x08070605, 0x0c0b0a09, 0x100f0e0d}, 7, -1, 877, -3, 0};
    MsCliTravelTarget map{{}, 2, 3, 250, 1, 1};
    MsCliTravelTarget back{{}, 0, -1, 877, -3, 2};
    std::vector<uint8_t> guildBytes;
    for (uint8_t i = 1; i <= 16; ++i) guildBytes.push_back(i);
    const struct {
        void (*run)(const void*);
        const void* arg;
        Request want;
    } cases[] = {
        {[](const void*) { MsCliConnectCreation(5); }, nullptr, {3, 5, 0, 0xFFFFFFFD, 0, pZeros()}},
        {[](const void* p) { MsCliConnectMission(static_cast<const MsCliDistrictRequest*>(p)); },
         &district,
         {0x401, 100, 3, 2, 1, pZeros()}},
        {[](const void* p) { MsCliConnectMission(static_cast<const MsCliTravelTarget*>(p)); },
         &guild,
         {2, 877, 7, 0xFFFFFFFD, 0, guildBytes}},
        {[](const void* p) { MsCliConnectMission(static_cast<const MsCliTravelTarget*>(p)); },
         &map,
         {1, 250, 2, 1, 3, pZeros()}},
        // The return: district server kind 1, map 0, any territory, district and language.
        {[](const void* p) { MsCliConnectMission(static_cast<const MsCliTravelTarget*>(p)); },
         &back,
         {0x101, 0, 0, 0xFFFFFFFD, 0xFFFFFFFF, pZeros()}},
    };
    for (const auto& c : cases) {
        g_requests.clear();
        c.run(c.arg);
        ASSERT_EQ(g_requests.size(), 1u) << c.want.a;
        const Request& r = g_requests[0];
        EXPECT_EQ(r.a, c.want.a);
        EXPECT_EQ(r.b, c.want.b) << c.want.a;
        EXPECT_EQ(r.c, c.want.c) << c.want.a;
        EXPECT_EQ(r.territory, c.want.territory) << c.want.a;
        EXPECT_EQ(r.f, c.want.f) << c.want.a;
        EXPECT_EQ(r.value, c.want.value) << c.want.a;
        EXPECT_EQ(MsCliIsBusy(), 1u);
        MsCliCancelConnect();
    }
    // A target of kind 3 (none) asks nothing.
    g_requests.clear();
    MsCliTravelTarget none{{}, 0, -1, 877, -3, 3};
    MsCliConnectMission(&none);
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(MsCliIsBusy(), 0u);
}

// A map target's district server kind: the map's type (word 3 of its row)
// with bit 8 when the type (2, 14 or 18) needs a district server.
TEST_F(MsCliConnectTest, MapTargetsCarryTheirDistrictServerKind) {
    TableChunk maps = ZeroTable("MAPS", 31, 877);
    maps.words[250 * 31 + 3] = 14;
    maps.words[251 * 31 + 3] = 5;
    const std::vector<uint8_t> file = MakeTableFile({maps});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    const struct {
        uint32_t map, a;
    } cases[] = {{250, 1 | (0x100 | 14) << 8}, {251, 1 | 5 << 8}, {900, 1}};
    for (const auto& c : cases) {
        g_requests.clear();
        MsCliTravelTarget t{{}, 0, -1, c.map, -3, 1};
        MsCliConnectMission(&t);
        ASSERT_EQ(g_requests.size(), 1u);
        EXPECT_EQ(g_requests[0].a, c.a) << c.map;
        EXPECT_EQ(g_requests[0].b, c.map);
        MsCliCancelConnect();
    }
    ConstTableReset();
}

// Leaving the game world on the player's request: the game server is left
// (a cancel that leaves it), the reconnect record goes, and the world counts
// as left once, with code 0; without a connection nothing happens.
TEST_F(MsCliConnectTest, LeavingTheWorldLeavesTheGameServer) {
    MsCliLeaveWorld();
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(g_cancels.empty());
    const MsCliDistrictRequest district{4, 100, 2, 3, 1};
    MsCliConnectMission(&district);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    pInstance({});
    ASSERT_EQ(MsCliHasReconnectRecord(kKey), 1u);
    g_events.clear();
    g_cancels.clear();
    MsCliLeaveWorld();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, uint32_t(MS_EVENT_WORLD_LEFT));
    EXPECT_EQ(g_events[0].word, 0u);
    EXPECT_EQ(g_cancels, (std::vector<uint32_t>{GC_CANCEL_GAME_AND_LEAVE}));
    EXPECT_EQ(MsCliIsConnected(), 0u);
    EXPECT_EQ(MsCliHasReconnectRecord(kKey), 0u);
    const uint32_t closed = 7;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &closed, 4);  // the connection's end: already left
    MsCliLeaveWorld();
    EXPECT_EQ(g_events.size(), 1u);
}

// A mission connection: the found server is connected to with the answer's
// words and the request's; success is broadcast with code 0 and leaves a
// reconnect record for the character; a lost connection is the world left.
TEST_F(MsCliConnectTest, MissionConnectionLeavesAReconnectRecord) {
    const MsCliDistrictRequest district{4, 100, 2, 3, 1};
    MsCliConnectMission(&district);
    EXPECT_EQ(MsCliGetServerAddress(nullptr), 0u);
    Found(GC_OK);
    ASSERT_EQ(g_connects.size(), 1u);
    const Connect& c = g_connects[0];
    EXPECT_EQ(c.a, 0x51u);
    EXPECT_EQ(c.b, 0x52u);
    EXPECT_EQ(c.port, 9112u);
    EXPECT_EQ(c.c, 0x401u);
    EXPECT_EQ(c.d, 100u);
    EXPECT_EQ(c.e, 3u);
    ExeAddr address{};
    ASSERT_EQ(MsCliGetServerAddress(&address), 1u);
    EXPECT_EQ(address.port, 9112u);
    EXPECT_TRUE(g_events.empty());
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    // The connection's outcome, then the entry's loading screen once the
    // server names the instance.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, uint32_t(MS_EVENT_CONNECT_RESULT));
    EXPECT_EQ(g_events[0].result.code, 0u);
    pInstance({});
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].code, uint32_t(MS_EVENT_LOADING_SCREEN));
    EXPECT_EQ(MsCliIsBusy(), 0u);
    EXPECT_EQ(MsCliHasReconnectRecord(kKey), 1u);
    uint8_t other[16] = {};
    EXPECT_EQ(MsCliHasReconnectRecord(other), 0u);

    const uint32_t closed = 7;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &closed, 4);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[2].code, uint32_t(MS_EVENT_WORLD_LEFT));
    EXPECT_EQ(g_events[2].word, 7u);
    EXPECT_EQ(MsCliIsConnected(), 0u);
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &closed, 4);  // only once per connection
    EXPECT_EQ(g_events.size(), 3u);

    // Reconnecting connects straight to the same server with the same words.
    ASSERT_EQ(MsCliReconnect(), 1u);
    ASSERT_EQ(g_connects.size(), 2u);
    EXPECT_EQ(std::memcmp(&g_connects[1], &g_connects[0], sizeof(Connect)), 0);
    EXPECT_EQ(g_requests.size(), 1u);
    g_events.clear();
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events[0].code, uint32_t(MS_EVENT_CONNECT_RESULT));
    EXPECT_EQ(g_events[0].result.code, 0u);

    MsCliDeleteReconnectRecord();
    EXPECT_EQ(MsCliHasReconnectRecord(kKey), 0u);
    EXPECT_EQ(MsCliReconnect(), 0u);
    EXPECT_EQ(g_connects.size(), 2u);
}

// Failures of either step are broadcast with their code and the step's six
// words; nothing else is asked and no record is left; a retry asks again.
TEST_F(MsCliConnectTest, FailuresAreBroadcastAndARetryAsksAgain) {
    MsCliConnectCreation(9);
    Found(12, 0x61, 0x62);
    EXPECT_TRUE(g_connects.empty());
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].result.code, 12u);
    EXPECT_EQ(g_events[0].result.result, 12u);
    const uint32_t words[6] = {0x61, 0x62, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(g_events[0].result.words, words, sizeof(words)), 0);
    EXPECT_EQ(MsCliIsBusy(), 0u);

    MsCliRetryConnect();
    ASSERT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(g_requests[1].a, 3u);
    EXPECT_EQ(g_requests[1].b, 9u);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(5));
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].result.code, 5u);
    EXPECT_EQ(g_events[1].result.words[0], 0x51u);
    EXPECT_EQ(MsCliHasReconnectRecord(kKey), 0u);

    // A creation connection that comes up says so, and leaves no record.
    MsCliRetryConnect();
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[2].result.code, 0u);
    EXPECT_EQ(g_events[3].code, uint32_t(MS_EVENT_CREATION_READY));
    EXPECT_EQ(MsCliHasReconnectRecord(kKey), 0u);
}

// Cancelling drops the server client's game requests; answers that arrive
// later, events of the wrong size and a loss without a connection do nothing.
TEST_F(MsCliConnectTest, CancelledAndMalformedEventsAreIgnored) {
    MsCliCancelPending();  // nothing pending: nothing to cancel
    EXPECT_TRUE(g_cancels.empty());
    MsCliConnectCreation(1);
    MsCliCancelPending();
    EXPECT_EQ(g_cancels, (std::vector<uint32_t>{GC_CANCEL_GAME}));
    Found(GC_CANCELLED);
    Found(GC_OK);
    EXPECT_TRUE(g_connects.empty());
    EXPECT_TRUE(g_events.empty());

    MsCliConnectCreation(1);
    MsCliCancelConnect();
    EXPECT_EQ(g_cancels.size(), 2u);
    MsCliConnectCreation(1);
    GcGameServerRecord r{};
    MsCliOnServerEvent(GC_EVENT_GAME_SERVER, &r, sizeof(r) - 1);
    EXPECT_TRUE(g_connects.empty());
    EXPECT_EQ(MsCliIsBusy(), 1u);
    const uint32_t code = 7;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &code, 4);
    EXPECT_TRUE(g_events.empty());
}

// The codes of the events since index from, in order.
std::vector<uint32_t> pCodesFrom(size_t from) {
    std::vector<uint32_t> out;
    for (size_t i = from; i < g_events.size(); ++i) out.push_back(g_events[i].code);
    return out;
}

// A play connection enters the instance the server names: the facts from
// the instance message and the map's row, the loading screen at once, the
// map load (of the message's map file and mission) two frames later, the
// view start on the frame after the agents are all reported, and nothing
// after. An instance that comes before the connection's completion is
// entered at the completion.
TEST_F(MsCliConnectTest, APlayConnectionEntersTheServersInstanceFrameByFrame) {
    TableChunk maps = ZeroTable("MAPS", 31, 877);
    maps.words[250 * 31 + 1] = 3;  // world
    maps.words[250 * 31 + 3] = 2;  // an explorable area
    maps.words[250 * 31 + 4] = 0x40000;
    maps.words[251 * 31 + 3] = 14;
    const std::vector<uint8_t> file = MakeTableFile({maps});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    const struct {
        MsCliTravelTarget target;
        InstanceWords instance;
        bool early;
        uint32_t mapType, mapFlags, world, flag1, flag2;
        int32_t territory;
    } cases[] = {
        {{{}, 3, 1, 250, 2, 1}, {250, 0x3500, 1, 2, 3, 1, 1, 9}, false, 2, 0x40000, 3, 1, 0, 2},
        // The current territory kept; a developer instance (bits 1 and 2).
        {{{}, 0, -1, 251, -3, 1}, {251, 0x3510, 0, 6, 0, 18, 4, 0}, true, 14, 0, 0, 1, 1, 2},
        // A map past the table's rows: nothing from a row.
        {{{}, 4, 18, 300, 0, 1}, {300, 0x77, 1, 2, 4, 18, 2, 300}, false, 0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        const InstanceWords& in = c.instance;
        const uint32_t map = in.map;
        if (map == 300) ConstTableReset();
        g_events.clear();
        MsCliConnectMission(&c.target);
        Found(GC_OK);
        if (c.early) pInstance(in);
        EXPECT_TRUE(g_events.empty()) << map;
        ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
        if (!c.early) {
            ASSERT_EQ(pCodesFrom(0), (std::vector<uint32_t>{MS_EVENT_CONNECT_RESULT})) << map;
            MsCliOnFrame();  // no instance yet: nothing to enter
            EXPECT_EQ(g_events.size(), 1u) << map;
            pInstance(in);
        }
        ASSERT_EQ(pCodesFrom(0),
                  (std::vector<uint32_t>{MS_EVENT_CONNECT_RESULT, MS_EVENT_LOADING_SCREEN}))
            << map;
        // The game root makes the loading screen of {word 1, word 0, word 2}:
        // {map, no snapshot, tracker option 0}.
        const uint32_t* w = g_events[1].words;
        EXPECT_EQ(w[1], map);
        EXPECT_EQ(w[0], 0u) << map;
        EXPECT_EQ(w[2], 0u) << map;
        EXPECT_EQ(MsCliGetMapId(), map);
        EXPECT_EQ(MsCliGetBaseMapId(), map);
        EXPECT_EQ(MsCliGetInstanceType(), in.type) << map;
        EXPECT_EQ(MsCliGetInstanceFlag1(), c.flag1) << map;
        EXPECT_EQ(MsCliGetInstanceFlag2(), c.flag2) << map;
        EXPECT_EQ(MsCliGetMapType(), c.mapType) << map;
        EXPECT_EQ(MsCliGetMapFlags(), c.mapFlags) << map;
        EXPECT_EQ(MsCliGetMapWord1(), c.world) << map;
        EXPECT_EQ(MsCliGetDistrictNumber(), in.district) << map;
        EXPECT_EQ(MsCliGetDistrictRegion(), in.region) << map;
        EXPECT_EQ(MsCliGetTerritory(), c.territory) << map;
        EXPECT_EQ(MsCliIsConnected(), 1u) << map;
        EXPECT_EQ(MsCliGetMapFileId(), in.file) << map;
        EXPECT_EQ(MsCliGetMissionId(), in.mission) << map;

        // The first frame draws the loading screen; the map loads on the second.
        MsCliOnFrame();
        EXPECT_EQ(g_events.size(), 2u) << map;
        MsCliOnFrame();
        ASSERT_EQ(pCodesFrom(2), (std::vector<uint32_t>{MS_EVENT_MAP_LOAD})) << map;
        const MsCliMapLoadRecord& load = g_events[2].load;
        EXPECT_EQ(load.map, in.file);
        EXPECT_EQ(load.missionId, in.mission);
        EXPECT_EQ(load.musicOff, 0u);
        EXPECT_EQ(load.flags, 0u);
        EXPECT_NE(load.result, nullptr);
        // The view waits for the map's agents.
        for (int i = 0; i < 3; ++i) MsCliOnFrame();
        EXPECT_EQ(g_events.size(), 3u) << map;
        MsCliOnAgentsReported();
        MsCliOnFrame();
        ASSERT_EQ(pCodesFrom(3), (std::vector<uint32_t>{MS_EVENT_VIEW_START})) << map;
        for (int i = 0; i < 3; ++i) MsCliOnFrame();
        EXPECT_EQ(g_events.size(), 4u) << map;
        const uint32_t left = 0;
        MsCliOnServerEvent(GC_EVENT_GAME_LOST, &left, 4);
    }
    ConstTableReset();
}

// An instance with a field out of range, or outside a play connection, is
// ignored: nothing is entered and the connection stays.
TEST_F(MsCliConnectTest, AnInstanceOutOfRangeIsIgnored) {
    const MsCliTravelTarget target{{}, 0, -1, 100, -3, 1};
    auto with = [](void (*change)(InstanceWords&)) {
        InstanceWords i;
        change(i);
        return i;
    };
    const InstanceWords bad[] = {
        with([](InstanceWords& i) { i.map = MS_MAP_NONE; }),
        with([](InstanceWords& i) { i.file = 0; }),
        with([](InstanceWords& i) { i.type = 2; }),
        with([](InstanceWords& i) { i.region = 19; }),
        with([](InstanceWords& i) { i.player = 0; }),
        with([](InstanceWords& i) { i.player = 0x10000000; }),
    };
    MsCliConnectMission(&target);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    g_events.clear();
    for (const InstanceWords& i : bad) {
        pInstance(i);
        for (int f = 0; f < 3; ++f) MsCliOnFrame();
        EXPECT_TRUE(g_events.empty())
            << i.map << " " << i.file << " " << i.type << " " << i.region << " " << i.player;
        EXPECT_EQ(MsCliGetMapId(), MS_MAP_NONE);
    }
    // The connection stayed: a good instance is entered.
    pInstance({});
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].code, uint32_t(MS_EVENT_LOADING_SCREEN));
    EXPECT_EQ(MsCliIsConnected(), 1u);
    // A creation connection enters nothing.
    const uint32_t left = 0;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &left, 4);
    MsCliConnectCreation(1);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    g_events.clear();
    pInstance({});
    for (int f = 0; f < 3; ++f) MsCliOnFrame();
    EXPECT_TRUE(g_events.empty());
}

// Nothing is entered for a creation connection, nor for a play connection
// that failed at either step; frames then announce nothing.
TEST_F(MsCliConnectTest, NoEntryForACreationOrAFailedConnection) {
    const MsCliDistrictRequest district{0, 100, 2, 3, 1};
    const struct {
        bool creation;
        uint32_t foundResult, connectResult;
        std::vector<uint32_t> codes;
    } cases[] = {
        {true, GC_OK, GC_OK, {MS_EVENT_CONNECT_RESULT, MS_EVENT_CREATION_READY}},
        {false, 12, GC_OK, {MS_EVENT_CONNECT_RESULT}},
        {false, GC_OK, 5, {MS_EVENT_CONNECT_RESULT}},
    };
    for (const auto& c : cases) {
        g_events.clear();
        if (c.creation)
            MsCliConnectCreation(1);
        else
            MsCliConnectMission(&district);
        Found(c.foundResult);
        if (c.foundResult == GC_OK) {
            ASSERT_NO_FATAL_FAILURE(Connected(c.connectResult));
        }
        for (int i = 0; i < 4; ++i) MsCliOnFrame();
        EXPECT_EQ(pCodesFrom(0), c.codes) << c.foundResult << " " << c.connectResult;
        EXPECT_EQ(MsCliIsConnected(), 0u);
        EXPECT_EQ(MsCliGetMapId(), MS_MAP_NONE);
    }
}

// A map load that writes 0 leaves the game server and the world: the
// world-left event {0}, no view start, no reconnect record, and the loss
// that follows is not announced again.
TEST_F(MsCliConnectTest, AnInstanceThatCannotBeEnteredLeavesTheWorld) {
    const MsCliTravelTarget map{{}, 0, -1, 100, -3, 1};
    const struct {
        const MsCliTravelTarget* target;
        std::vector<uint32_t> codes;
    } cases[] = {
        {&map,
         {MS_EVENT_CONNECT_RESULT, MS_EVENT_LOADING_SCREEN, MS_EVENT_MAP_LOAD,
          MS_EVENT_WORLD_LEFT}},
    };
    g_loadResult = 0;
    for (const auto& c : cases) {
        g_events.clear();
        g_cancels.clear();
        MsCliConnectMission(c.target);
        Found(GC_OK);
        ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
        pInstance({});
        for (int i = 0; i < 4; ++i) MsCliOnFrame();
        EXPECT_EQ(pCodesFrom(0), c.codes) << c.target->map;
        EXPECT_EQ(g_events.back().word, 0u);
        EXPECT_EQ(g_cancels, (std::vector<uint32_t>{GC_CANCEL_GAME_AND_LEAVE}));
        EXPECT_EQ(MsCliIsConnected(), 0u);
        EXPECT_EQ(MsCliHasReconnectRecord(kKey), 0u);
        const uint32_t left = 9;
        MsCliOnServerEvent(GC_EVENT_GAME_LOST, &left, 4);
        EXPECT_EQ(pCodesFrom(0), c.codes) << c.target->map;
    }
}

// An entry ends when its connection is lost or a new connection starts; a
// reconnect enters the instance the server names again.
TEST_F(MsCliConnectTest, AnEntryEndsWithItsConnectionAndAReconnectEntersAgain) {
    const MsCliTravelTarget map{{}, 0, -1, 120, -3, 1};
    InstanceWords instance;
    instance.map = 120;
    MsCliConnectMission(&map);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    pInstance(instance);
    MsCliOnFrame();
    const uint32_t lost = 7;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &lost, 4);
    for (int i = 0; i < 4; ++i) MsCliOnFrame();
    EXPECT_EQ(pCodesFrom(0), (std::vector<uint32_t>{MS_EVENT_CONNECT_RESULT,
                                                    MS_EVENT_LOADING_SCREEN, MS_EVENT_WORLD_LEFT}));

    // A creation connection asked meanwhile (and cancelled) changes the last
    // request, not the reconnect's.
    MsCliConnectCreation(4);
    MsCliCancelConnect();
    ASSERT_EQ(MsCliReconnect(), 1u);
    g_events.clear();
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    pInstance(instance);
    ASSERT_EQ(pCodesFrom(0),
              (std::vector<uint32_t>{MS_EVENT_CONNECT_RESULT, MS_EVENT_LOADING_SCREEN}));
    EXPECT_EQ(g_events[1].words[1], 120u);
    MsCliOnFrame();
    // A new connection under way ends the entry.
    MsCliConnectMission(&map);
    for (int i = 0; i < 4; ++i) MsCliOnFrame();
    EXPECT_EQ(g_events.size(), 2u);
}

// The game server's map change (0x210: map, district number, region) on a
// play connection sends the character on as a travel to that map: the auth
// server is asked for a district server of it, with the district, the
// region as the language and the current territory (-3). Out of range, or
// without a play connection up, it is ignored.
// The loading screen shows the view being left (snapshot word 1) when the
// player travels on from a map whose agents were all reported; the first
// entry, an entry before the view started and one after the world was left
// show none.
TEST_F(MsCliConnectTest, TravellingOnFromAStartedViewAsksForTheSnapshot) {
    const MsCliTravelTarget map{{}, 0, -1, 100, -3, 1};
    auto enter = [&](bool start) {
        MsCliConnectMission(&map);
        Found(GC_OK);
        Connected(GC_OK);
        const size_t first = g_events.size();
        pInstance({});
        for (size_t i = first; i < g_events.size(); ++i)
            if (g_events[i].code == MS_EVENT_LOADING_SCREEN) {
                const uint32_t snapshot = g_events[i].words[0];
                for (int k = 0; k < 3; ++k) MsCliOnFrame();
                if (start) {
                    MsCliOnAgentsReported();
                    MsCliOnFrame();
                }
                return snapshot;
            }
        ADD_FAILURE() << "no loading screen";
        return 99u;
    };
    g_loadResult = 1;
    EXPECT_EQ(enter(false), 0u);  // the first entry
    EXPECT_EQ(enter(true), 0u);   // the view before never started
    EXPECT_EQ(enter(true), 1u);   // on from a started view
    const uint32_t lost = 3;
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &lost, 4);
    EXPECT_EQ(enter(true), 0u);  // the world was left in between
    EXPECT_EQ(pCodesFrom(0).back(), uint32_t(MS_EVENT_VIEW_START));

    // Travelling on, the connection of the map being left is lost while the
    // new one is under way: the world is not left, and the next entry still
    // shows the view being left.
    g_events.clear();
    MsCliConnectMission(&map);
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &lost, 4);
    Found(GC_OK);
    Connected(GC_OK);
    pInstance({});
    ASSERT_EQ(pCodesFrom(0),
              (std::vector<uint32_t>{MS_EVENT_CONNECT_RESULT, MS_EVENT_LOADING_SCREEN}));
    EXPECT_EQ(g_events[1].words[0], 1u);
    for (int k = 0; k < 3; ++k) MsCliOnFrame();
    MsCliOnAgentsReported();
    MsCliOnFrame();
    // When such a travel fails, the world counts as left then.
    g_events.clear();
    MsCliConnectMission(&map);
    MsCliOnServerEvent(GC_EVENT_GAME_LOST, &lost, 4);
    EXPECT_TRUE(g_events.empty());
    Found(GC_OK);
    Connected(9);
    ASSERT_EQ(pCodesFrom(0), (std::vector<uint32_t>{MS_EVENT_WORLD_LEFT, MS_EVENT_CONNECT_RESULT}));
    EXPECT_EQ(g_events[0].word, lost);
}

TEST_F(MsCliConnectTest, AMapChangeTravelsThroughTheAuthServer) {
    auto change = [](uint32_t map, uint32_t district, uint32_t region) {
        const uint32_t m[4] = {GAME_MSG_MAP_CHANGE, map, district, region};
        EXPECT_EQ(MsCliOnMapChange(m, nullptr), 1u) << "the connection stays up";
    };
    change(2, 1, 2);  // no connection yet
    EXPECT_TRUE(g_requests.empty());

    const MsCliTravelTarget outpost{{}, 1, 2, 1, -3, 1};
    InstanceWords instance;
    instance.map = 1;
    MsCliConnectMission(&outpost);
    Found(GC_OK);
    ASSERT_NO_FATAL_FAILURE(Connected(GC_OK));
    pInstance(instance);
    ASSERT_EQ(g_requests.size(), 1u);
    change(877, 1, 2);
    change(2, 1, 19);
    EXPECT_EQ(g_requests.size(), 1u) << "an out-of-range map change was acted on";

    change(2, 3, 2);
    ASSERT_EQ(g_requests.size(), 2u);
    const Request& r = g_requests.back();
    EXPECT_EQ(r.a & 0xFF, g_requests.front().a & 0xFF) << "not a district request";
    EXPECT_EQ(r.b, 2u);
    EXPECT_EQ(r.c, 3u);
    EXPECT_EQ(r.territory, uint32_t(-3));
    EXPECT_EQ(r.f, 2u);
}

}  // namespace
