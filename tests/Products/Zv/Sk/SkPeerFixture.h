#pragma once
// The skill tests' connection: the character client over a game connection
// to the loopback game peer (its own message table and codec), with a
// constant skill table that each test fills before Load.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Agent/Agent.h"
#include "GamePeerFixture.h"
#include "TsAuthPeer.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"

class CSkPeerTest : public gamepeer::CGamePeerTest {
protected:
    void SetUp() override {
        static const uint8_t kSeed[20] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8,
                                          4, 5, 9, 0, 4, 5, 2, 3, 5, 3};
        AgWorldShutdown();
        CharCliInit();
        CharMsgRegister();
        ASSERT_NO_FATAL_FAILURE(Connect(peer.server, kSeed));
    }
    void ShutdownClients() override {
        CharCliShutdown();
        ConstTableReset();
        AgWorldShutdown();
    }
    void LoadSkills() {
        const std::vector<uint8_t> file = MakeTableFile({skills});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    // Places a skill and its copy in a slot of the agent's bar, as the server reports it.
    void Fill(uint32_t agent, uint32_t slot, uint32_t skill, uint32_t copy = 0) {
        const CharCliSkillSlot s{0, 0, 0, skill, copy};
        CharCliSkillbarFill(agent, slot, &s);
    }
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    CTsGamePeer peer{gamepeer::kSecret, sizeof(gamepeer::kSecret)};
};
