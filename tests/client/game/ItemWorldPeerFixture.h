#pragma once
// The character and item clients on a game connection to the loopback game
// peer, with the controlled character in the agent world and the local
// world's map whose messages the peer sends (not while `entering` is set,
// so that a test can leave the entering sequence out). The tests of the
// merchant, the trader and the crafter build their services on it.
//
//   class MyTest : public itemworld::CItemWorldPeerTest {
//       void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartClients(Record, kSeed, kOwn)); }
//   };
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "MsgTestServer.h"
#include "TsAuthPeer.h"
#include "TsSvcGame.h"
#include "TsWorld.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GameBroadcast.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"

namespace itemworld {

class CItemWorldPeerTest : public gamepeer::CGamePeerTest {
protected:
    using BroadcastProc = void (*)(uint32_t code, uintptr_t w0, uintptr_t w1);

    // The game clients broadcast to record; the character `own` is controlled.
    void StartClients(BroadcastProc record, const uint8_t seed[20], uint32_t own) {
        log = LogQueueOpen(0);
        AgWorldShutdown();
        CharCliInit();
        GameSetBroadcast(record);
        CharMsgRegister();
        ItCliRegister();
        AgAgentInfo info = {};
        info.id = own;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1, 0};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliSetControlled(own, 1);
        ASSERT_NO_FATAL_FAILURE(Connect(server, seed));
        world = std::make_unique<CTsWorld>(
            [this](const TsPack& m) {
                if (!entering) server.SendPacked(m.Bytes().data(), uint32_t(m.Bytes().size()));
            },
            nullptr);
    }
    void ShutdownClients() override {
        GameSetBroadcast(nullptr);
        ItCliSetStoragePaneCount(0);
        ShutdownMore();
        CharCliShutdown();
        ItCliShutdown();
        ShutdownAfterItems();
        AgWorldShutdown();
        LogQueueClose(log);
    }
    // What a test set up beyond the clients, ended before and after them.
    virtual void ShutdownMore() {}
    virtual void ShutdownAfterItems() {}
    // The peer's messages reach the client; 1 while the connection goes on.
    uint32_t Deliver() {
        gamepeer::Bytes in = server.TakeOutput();
        return MsgConnReceive(gamepeer::Conn(), in.data(), uint32_t(in.size()), nullptr);
    }

    CTsMsgServer server{TsSvcWorldProtocol(), kTsServerGenerator, kTsServerPrime, gamepeer::kSecret,
                        sizeof(gamepeer::kSecret)};
    std::unique_ptr<CTsWorld> world;
    size_t seen = 0;  // the client's messages the world has been given
    bool entering = false;
    LogQueueRec* log = nullptr;
};

}  // namespace itemworld
