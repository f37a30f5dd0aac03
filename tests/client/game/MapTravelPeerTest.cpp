// The maps-and-travel messages over a real game connection (protocol 0): the
// loopback game peer packs them with its own message table (the local
// world's), the client decodes them with its receive definitions, so a
// disagreement between the two shows here. The explored cells reach the
// character client's grid; the map change asks the auth server for the
// other map's game server.
#include <gtest/gtest.h>

#include <vector>

#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliWorld.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

const uint8_t kSeed[20] = {4, 8, 15, 16, 23, 42, 4, 8, 15, 16, 23, 42, 1, 2, 3, 4, 5, 6, 7, 8};

struct Asked {
    uint32_t a, b, c, territory, f;
};
std::vector<Asked> g_asked;
void pRequest(uint32_t a, uint32_t b, uint32_t c, uint32_t territory, const char16_t*,
              const uint8_t*, const uint8_t*, uint32_t f) {
    g_asked.push_back({a, b, c, territory, f});
}
void pConnect(uint32_t, uint32_t, const ExeAddr*, uint32_t, uint32_t, uint32_t) {}
void pCancel(uint32_t) {}

class MapTravelPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        g_asked.clear();
        CharCliInit();
        CharMsgRegister();
        MsCliRegister();
        static const MsCliServerCalls kCalls = {pRequest, pConnect, pCancel};
        MsCliSetServerCalls(&kCalls);
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kSeed));
    }
    void ShutdownClients() override {
        CharCliShutdown();
        MsCliShutdown();
        CharCliWorldShutdown();
    }
    uint32_t ToClient(const TsPack& m) {
        peer.server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
        const gamepeer::Bytes in = peer.server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
};

TEST_F(MapTravelPeerTest, ExploredCellsAndTheMapChangeArriveFieldByField) {
    // 32 x 32 cells, 32 words: the cells (5, 0), (0, 1) and (31, 31).
    TsPack cells(0x211);
    cells.Value(32).Value(32).Value(32);
    for (uint32_t k = 0; k < 1024; ++k)
        cells.Value(k == 0 ? 1u << 5 : k == 1 ? 1u : k == 31 ? 1u << 31 : 0u);
    ASSERT_EQ(ToClient(cells), 1u);
    const Array<uint32_t>* bits = CharCliGetMapCellBits();
    ASSERT_EQ(bits->Count(), 32u);
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 32u);
    EXPECT_EQ((*bits)[0], 32u);
    EXPECT_EQ((*bits)[1], 1u);
    EXPECT_EQ((*bits)[31], 0x80000000u);

    // The unlocked maps: one word with maps 1 and 2, in the field's room of 32.
    TsPack unlocked(0x212);
    unlocked.Value(1);
    for (uint32_t k = 0; k < 32; ++k) unlocked.Value(k == 0 ? 0x6u : 0u);
    ASSERT_EQ(ToClient(unlocked), 1u);
    ASSERT_EQ(CharCliGetMapUnlockBits()->Count(), 1u);
    EXPECT_EQ((*CharCliGetMapUnlockBits())[0], 6u);

    // The play connection up: the map change to map 2, district 1, region 2.
    const MsCliTravelTarget outpost{{}, 1, 2, 1, -3, 1};
    MsCliConnectMission(&outpost);
    GcGameServerRecord found{};
    found.result = GC_OK;
    found.address.family = 2;
    MsCliOnServerEvent(GC_EVENT_GAME_SERVER, &found, sizeof(found));
    GcConnectGameRecord up{};
    up.result = GC_OK;
    up.address.family = 2;
    MsCliOnServerEvent(GC_EVENT_CONNECT_GAME, &up, sizeof(up));
    ASSERT_EQ(g_asked.size(), 1u);
    TsPack change(0x210);
    change.Value(2).Value(1).Value(2);
    ASSERT_EQ(ToClient(change), 1u);
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[1].b, 2u);
    EXPECT_EQ(g_asked[1].c, 1u);
    EXPECT_EQ(g_asked[1].f, 2u);
}

}  // namespace
