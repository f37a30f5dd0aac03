// Movement, compass, account-name and flag requests over a real game
// connection (protocol 0) to the loopback game peer, which decodes them with
// its own message table.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliNames.h"
#include "client/game/CharMsg.h"

namespace {

using gamepeer::Bytes;
using gamepeer::kSecret;

const uint8_t kSeed[20] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                           15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

class CharCliMovePeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        AgWorldShutdown();
        CharCliInit();
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kSeed));

        // The controlled character 50 stands at (100.5, -20.25) on plane 2.
        AgAgentInfo info = {};
        info.id = 50;
        info.kind = AG_KIND_CHARACTER;
        info.position = {100.5f, -20.25f, 2, 0};
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(50, 7);
        CharCliMoveSetMapRect(-1000, -1000, 1000, 1000);
    }
    void ShutdownClients() override {
        CharCliShutdown();
        AgWorldShutdown();
    }

    CTsGamePeer peer{kSecret, sizeof(kSecret)};
};

TEST_F(CharCliMovePeerTest, RequestsReachThePeerFieldByField) {
    const CharCliVector2 dir = {0.6f, 0.8f};
    const CharCliMapPoint point = {12.0f, -7.5f, 1};
    const CharCliCompassPoint line[3] = {{-1, 2}, {300, -5}, {0x7fff, 0}};
    ASSERT_EQ(CharCliWalkDirection(&dir, -1, 768.0f, 1, true), 1u);
    ASSERT_EQ(CharCliWalkToPoint(&point), 1u);
    ASSERT_EQ(CharCliStopMoving(), 1u);
    CharCliSendCompassLine(9, 3, line);
    CharCliSetFlags8Masked(0x20, 0x30);
    ASSERT_EQ(CharCliAccountNameSet(0, u"Some Account"), 1u);
    ToPeer();

    auto& got = peer.server.received;
    ASSERT_EQ(got.size(), 6u);
    // Float bits from Python's struct.pack('<f', v): 100.5 0x42c90000,
    // -20.25 0xc1a20000, 0.6 0x3f19999a, 0.8 0x3f4ccccd, 12.0 0x41400000,
    // -7.5 0xc0f00000. Forward -1 with strafe 1 is movement kind 6.
    const std::vector<std::vector<uint32_t>> expect = {
        {68, 0x42c90000, 0xc1a20000, 2, 0x3f19999a, 0x3f4ccccd, 6},
        {69, 0x41400000, 0xc0f00000, 1},
        {78, 0x42c90000, 0xc1a20000, 2},
        // (x & 0xffff) | (y << 16): (-1, 2) 0x0002ffff, (300, -5) 0xfffb012c.
        {50, 9, 3, 0x0002ffff, 0xfffb012c, 0x00007fff},
        {93, 0x20, 0x30},
    };
    for (size_t m = 0; m < expect.size(); ++m)
        for (size_t i = 0; i < expect[m].size(); ++i)
            EXPECT_EQ(Word(m, 4 * i), expect[m][i]) << "message " << m << " word " << i;
    for (size_t m : {0, 1, 2, 4}) EXPECT_EQ(got[m].size(), 4 * expect[m].size()) << m;
    // 50 reserves room for 16 points; the unused ones are zero.
    ASSERT_EQ(got[3].size(), 12u + 64);
    for (size_t at = 24; at < 76; at += 4) EXPECT_EQ(Word(3, at), 0u) << at;
    // 85: the word, then the name in 122 UTF-16 characters.
    ASSERT_EQ(got[5].size(), 4u + 4 + 244);
    EXPECT_EQ(Word(5, 0), 85u);
    EXPECT_EQ(Word(5, 4), 0u);
    EXPECT_EQ(TsText(got[5], 8, 122), u"Some Account");
    for (size_t at = 8 + 2 * 12; at < got[5].size(); ++at) EXPECT_EQ(got[5][at], 0) << at;
}

TEST_F(CharCliMovePeerTest, LongAccountNameIsCutAndTerminated) {
    std::u16string name(200, u'n');
    ASSERT_EQ(CharCliAccountNameSet(3, name.c_str()), 1u);
    ToPeer();
    ASSERT_EQ(peer.server.received.size(), 1u);
    const Bytes& m = peer.server.received[0];
    ASSERT_EQ(m.size(), 8u + 244);
    EXPECT_EQ(Word(0, 4), 3u);
    EXPECT_EQ(TsText(m, 8, 122), std::u16string(121, u'n'));
    EXPECT_EQ(m[8 + 242], 0);
    EXPECT_EQ(m[8 + 243], 0);
}

}  // namespace
