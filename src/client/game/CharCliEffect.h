#pragma once
// The character client's effects (buffs) and upkeeps held on agents. The
// receive side fills them through the Add/Remove calls, which broadcast the
// interface events.

#include <cstdint>

enum : uint32_t {
    CHAR_EVENT_EFFECT_ADDED = 0x10000055,    // {agent, address of the CharCliEffect}
    CHAR_EVENT_EFFECT_RENEWED = 0x10000056,  // {address of a ChCliBuff}
    CHAR_EVENT_EFFECT_ENDED = 0x10000057,    // {effect id}
    CHAR_EVENT_UPKEEP_ADDED = 0x10000062,    // {agent, address of the CharCliUpkeep}
    CHAR_EVENT_UPKEEP_ENDED = 0x10000063,    // {agent, upkeep id}
};

// An effect on an agent.
struct CharCliEffect {
    uint32_t skillId;
    uint32_t level;  // attribute level
    uint32_t effectId;
    uint32_t casterId;
    float duration;    // seconds; 0 or less: none
    uint32_t applied;  // ms
};

// What a renewal reports.
struct ChCliBuff {
    uint32_t effectId;
    uint32_t level;
    float duration;
};

// An upkeep the agent maintains.
struct CharCliUpkeep {
    uint32_t skillId;
    uint32_t word;
    uint32_t upkeepId;  // not 0
    uint32_t targetId;
};

// Effects one agent holds at most; a further new one is logged and ignored.
constexpr uint32_t CHAR_CLI_EFFECTS_MAX = 128;
// Adds an effect to the agent, stamped with the current time; an effect id
// the agent already holds is renewed instead.
void CharCliEffectAdd(uint32_t agentId, uint32_t skillId, uint32_t level, uint32_t effectId,
                      uint32_t casterId, float duration);
void CharCliEffectRemove(uint32_t effectId);
const CharCliEffect* CharCliEffectEnum(uint32_t agentId, uint32_t* cursor);

void CharCliUpkeepAdd(uint32_t agentId, const CharCliUpkeep* upkeep);
void CharCliUpkeepEnd(uint32_t upkeepId);
const CharCliUpkeep* CharCliUpkeepEnum(uint32_t agentId, uint32_t* cursor);

// The agent left: its effects and upkeeps end (each broadcast).
void CharCliEffectClearAgent(uint32_t agentId);

void CharCliEffectShutdown();
