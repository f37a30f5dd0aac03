#pragma once
// Which skill-list groups the player opened or closed, per agent of the team
// (slot 0 the controlled character, slot n + 1 the active hero n). Every list
// of the same agent, purpose and sort method shows a group alike; a change is
// broadcast as event GM_SKLIST_EVENT_GROUP_STATE.

#include <cstdint>

constexpr uint32_t GM_SKLIST_PURPOSES = 5;  // 5: nothing is remembered
constexpr uint32_t GM_SKLIST_SORT_METHODS = 8;
constexpr uint32_t GM_SKLIST_AGENT_SLOTS = 39;
constexpr uint32_t GM_SKLIST_EVENT_GROUP_STATE = 0x100001b1;

// Record of GM_SKLIST_EVENT_GROUP_STATE.
struct GmSkListGroupState {
    uint32_t agentId;
    uint32_t purpose;
    uint32_t sortMethod;
    uint32_t groupKey;
    uint32_t open;
};

void GmCtlSkListContextCreate();
void GmCtlSkListContextDestroy();

// The agent's slot, GM_SKLIST_AGENT_SLOTS when it has none.
uint32_t GmCtlSkListContextSlot(uint32_t agentId);
// 1 open, 0 closed; every group is open for agent 0 or purpose 5.
uint32_t GmCtlSkListContextGetOpen(uint32_t agentId, uint32_t purpose, uint32_t sortMethod,
                                   uint32_t groupKey);
void GmCtlSkListContextToggle(uint32_t agentId, uint32_t purpose, uint32_t sortMethod,
                              uint32_t groupKey);
// The agent's attribute groups of the deck builder open while it has points in them.
void GmCtlSkListAttributeChanged(uint32_t agentId, uint32_t attribute);
void GmCtlSkListRefreshAgent(uint32_t agentId);
// Forgets every remembered group state.
void GmCtlSkListResetGroups();
// The controlled character and every active hero.
void GmCtlSkListRefreshGroups();
// Event 0x1000011b: its second word points to {agent id, player id, ...}; a
// member of the client's own player refreshes that agent.
void GmCtlSkListPlayerUpdated(uintptr_t word0, uintptr_t word1);
