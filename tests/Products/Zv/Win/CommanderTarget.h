#pragma once
// The player targets an agent as in the game: its character view selected
// (0 clears the selection), for the commander windows' tests.

#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstChar.h"

inline void CommanderTestTarget(uint32_t agent) {
    if (agent && !AvGetView(agent)) {
        AgAgentInfo info{};
        info.id = agent;
        info.kind = AG_KIND_CHARACTER;
        info.direction = {1.0f, 0.0f};
        ASSERT_EQ(AgWorldAddAgent(&info), 1u);
        CharCliAgentSetKey(agent, CHAR_KEY_TYPE + 1);
        AvCreateCharView(agent, CHAR_KEY_TYPE + 1);
        ASSERT_NE(AvGetView(agent), nullptr);
    }
    AvSetSelection(agent);
    ASSERT_EQ(AvGetTarget(), agent);
}
