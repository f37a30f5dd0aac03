// The cinematic layer's skip button: pressing it disables the button and,
// while a cinematic plays, the cinematic client's skip request (game message
// 105) reaches the loopback game peer, which decodes it with its own table.

#include <gtest/gtest.h>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "GamePeerFixture.h"
#include "Products/Zv/Gm/GmCinematic.h"
#include "TsAuthPeer.h"
#include "TsSvcSocial.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/CiCli.h"

namespace {

using gamepeer::kSecret;

const uint8_t kSeed[20] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4};

class GmCinematicSkipTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        CharCliInit();
        CharMsgRegister();
        CiCliRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(server, kSeed));
        FrFrameSystemStart();
        FrRectSetScreen(800, 600, 1);
        m_layer = FrCreate(0, 128, 1, GmCinematicEffects, 0, nullptr);
        // A plain frame in the skip button's place: the press is its notification.
        m_skip = FrCreate(m_layer, 0, GM_CINEMATIC_SKIP, FrDefProc, 0, nullptr);
    }
    void ShutdownClients() override {
        FrFrameSystemStop();
        CiCliShutdown();
        CharCliShutdown();
    }

    CTsMsgServer server{TsSvcSocialProtocol(), kTsServerGenerator, kTsServerPrime, kSecret,
                        sizeof(kSecret)};
    FrameId m_layer = 0, m_skip = 0;
};

TEST_F(GmCinematicSkipTest, TheSkipButtonAsksTheServerOnlyWhileACinematicPlays) {
    // Pressed with nothing playing: disabled, nothing sent.
    FrNotifyParent(m_skip, FR_NOTIFY_ACTIVATED, 0, 0);
    EXPECT_EQ(FrIsEnabled(m_skip), 0u);
    FrEnable(m_skip, 1);
    CiCliStart();
    FrNotifyParent(m_skip, FR_NOTIFY_ACTIVATED, 0, 0);
    EXPECT_EQ(FrIsEnabled(m_skip), 0u);
    ToPeer();
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].size(), 4u);
    EXPECT_EQ(Word(0, 0), 105u);
    CiCliStop();
}

}  // namespace
