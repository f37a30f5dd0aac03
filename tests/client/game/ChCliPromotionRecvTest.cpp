// The game server's promotion message (0x2e0) over a real game connection:
// the loopback peer encodes it with its own table, the character client
// posts the mode's event with the record the panel reads; a mode or row out
// of range is logged and ignored, the connection kept.
#include <gtest/gtest.h>

#include <vector>

#include "GamePeerFixture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsPromotion.h"
#include "TsSvcGame.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

// Named, not anonymous: the Windows build batches test files together.
namespace promotionrecv {

using gamepeer::Bytes;

struct Seen {
    uint32_t code;
    std::vector<uint32_t> record;
};
std::vector<Seen> g_seen;

void pRecord(uint32_t code, uintptr_t w0, uintptr_t) {
    if (code < 0x10000142 || code > 0x10000144) return;
    const auto* r = reinterpret_cast<const uint32_t*>(w0);
    g_seen.push_back({code, std::vector<uint32_t>(r, r + 4)});
}

const uint8_t kSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5, 2, 3, 5, 3};

TsPack pPromotion(uint32_t mode, uint32_t row, uint32_t remaining, uint32_t flag, uint32_t end) {
    TsPack m(0x2e0);
    m.Value(mode).Value(row).Value(remaining).Value(flag).Value(end);
    return m;
}

class PromotionRecvTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        g_seen.clear();
        CharCliInit();
        GameSetBroadcast(pRecord);
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
    }
    void ShutdownClients() override { CharCliShutdown(); }
    uint32_t ToClient(const std::vector<TsPack>& messages) {
        for (const TsPack& m : messages)
            server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
        Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
};

TEST_F(PromotionRecvTest, EachModeReachesItsEventAndBadOnesAreDropped) {
    ASSERT_EQ(ToClient({
                  pPromotion(0, 3, 0, 0, 0), pPromotion(1, 9, 3600, 0, 820000000),
                  pPromotion(3, 0, 60, 0, 0),    // no such mode
                  pPromotion(2, 10, 60, 0, 0),   // past the ten account rows
                  pPromotion(2, 0, 7200, 1, 0),  // the connection goes on
              }),
              1u);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].code, 0x10000142u);
    EXPECT_EQ(g_seen[0].record[0], 3u);
    EXPECT_EQ(g_seen[1].code, 0x10000143u);
    EXPECT_EQ(g_seen[1].record, (std::vector<uint32_t>{9, 3600, 0, 820000000}));
    EXPECT_EQ(g_seen[2].code, 0x10000144u);
    EXPECT_EQ(g_seen[2].record, (std::vector<uint32_t>{0, 7200, 1, 0}));
}

}  // namespace promotionrecv
