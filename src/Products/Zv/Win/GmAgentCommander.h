#pragma once
// The command panel of one hero of the player's party ("AgentCommander0"-"6"):
// the hero's doll, skill bar, status bars, effect and upkeep monitors, three
// behaviour buttons and an attack button. The buttons send the hero's
// behaviour (game message 0x18) and target (0x19, or 0x1A to drop a bundle).
// The panel is created empty and gets its agent with message 64.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmHeroCommander.h"

enum : uint32_t {
    GM_AGENT_COMMANDER_MSG_AGENT = 64,      // word 1: the agent id
    GM_AGENT_COMMANDER_MSG_BEHAVIOUR = 65,  // to a behaviour button: 0-2
    GM_AGENT_COMMANDER_CHILD_DOLL = 3,
    GM_AGENT_COMMANDER_CHILD_EFFECTS = 4,
    GM_AGENT_COMMANDER_CHILD_SKILLS = 5,
    GM_AGENT_COMMANDER_CHILD_STATUS_LOW = 6,
    GM_AGENT_COMMANDER_CHILD_STATUS_HIGH = 7,
    GM_AGENT_COMMANDER_CHILD_ATTACK = 8,
    GM_AGENT_COMMANDER_CHILD_UPKEEP = 9,
};

// Whether the attack button of the agent can be used now.
bool GmAgentCommanderAttackEnabled(uint32_t agentId);
// The cell a behaviour button paints: 2 * behaviour, plus 1 while the hero follows it.
uint32_t GmAgentCommanderBehaviourImage(uint32_t agentId, uint32_t behaviour);
// The attack button's cell: 2 disabled, 3 carrying a bundle, 1 with a target, else 0.
uint32_t GmAgentCommanderAttackImage(uint32_t agentId, bool enabled);

uint32_t GmAgentCommander(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmAgentCommanderBehaviour(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmAgentCommanderAttack(FrameMsg* msg, FrWord w, FrWord l);
