#pragma once
// The hero commander registry: which of the seven commander windows
// ("AgentCommander0"-"AgentCommander6") serves which of the player's heroes,
// and each hero's position among the player's own heroes in the party. It
// lives in the in-game UI context; the game view keeps it in step with the
// party client's events.
//
//   GmHeroCommanderAdd(heroId);           // a hero of the player joined
//   const GmCommanderRecord* r = GmHeroCommanderFindBySlot(0);
//   GmHeroCommanderRemove(heroId);        // it left

#include <cstdint>

#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_COMMANDER_SLOTS = 7;

enum : uint32_t {
    GM_EVENT_COMMANDER_OPEN = 0x10000196,      // word 1: the hero id
    GM_EVENT_COMMANDER_POSITION = 0x10000182,  // word 1: the hero's agent id
    GM_EVENT_COMMANDER_CLOSE = 0x10000195,     // word 1: the hero id
};

const GmCommanderRecord* GmHeroCommanderFind(uint32_t heroId);
const GmCommanderRecord* GmHeroCommanderFindBySlot(uint32_t slot);
// The record of the next occupied slot from *cursor on (start at 0); the
// cursor moves past it. Null when none remains.
const GmCommanderRecord* GmHeroCommanderEnum(uint32_t* cursor);
// The hero's index among the player's own heroes of the party, -1 when none.
int32_t GmHeroCommanderGetPartyPosition(uint32_t heroId);
// The hero's record, or a new one in the lowest free slot; with every slot
// taken the hero is logged and refused (null).
const GmCommanderRecord* GmHeroCommanderFindOrAdd(uint32_t heroId);
// As FindOrAdd, with the hero's party position; a hero not among the
// player's heroes of the party is logged and refused (null).
const GmCommanderRecord* GmHeroCommanderAdd(uint32_t heroId);
// Rebuilds the registry from the party: heroes gone leave silently, the
// others keep or take a slot; GM_EVENT_COMMANDER_OPEN for each whose window
// preference is open.
void GmHeroCommanderSync();
// Frees the hero's slot; every hero behind it in the party moves up one
// position with one GM_EVENT_COMMANDER_POSITION. Unknown heroes do nothing.
void GmHeroCommanderRemove(uint32_t heroId);
// The registered hero whose agent this is (the hero pool's active agent), 0 when none.
uint32_t GmHeroCommanderFindByAgent(uint32_t agentId);
// The pet commander windows ("PetCommanderPlayer", "PetCommanderHero0"-"6")
// and the events that open, close and ask about them.
enum : uint32_t {
    GM_PET_COMMANDER_ROW_PLAYER =
        GM_ROW_PET_COMMANDER_PLAYER,  // rows 31-37: the pets of commander slots 0-6
    GM_PET_COMMANDER_ROWS = 8,
    GM_PET_COMMANDER_MSG_PET = 64,  // word 1: uint32_t* set to the pet's agent id
    GM_PET_COMMANDER_CHILD_DOLL = 4,
    GM_PET_COMMANDER_CHILD_EFFECTS = 5,
    GM_PET_COMMANDER_CHILD_STATUS = 6,
    GM_PET_COMMANDER_CHILD_UPKEEP = 7,
    GM_EVENT_PET_LEFT = 0x1000004a,              // word 1: the agent
    GM_EVENT_PET_BEHAVIOUR = 0x1000004b,         // {agent, behaviour}
    GM_EVENT_PET_TARGET = 0x1000004c,            // {agent, target}
    GM_EVENT_PET_CHANGED = 0x100000aa,           // {agent}
    GM_EVENT_PET_POSITION = 0x100001a2,          // {pet, uint32_t* number}
    GM_EVENT_PET_CLOSE_ALL = 0x100001a8,         // word 1: the pet
    GM_EVENT_PET_COMMANDER_CLOSED = 0x100001a9,  // word 1: the pet
    GM_EVENT_PET_IS_OPEN = 0x100001aa,           // word 1: pet, word 2: uint32_t* set to 1
    GM_EVENT_PET_OPEN = 0x100001ab,              // word 1: the pet
    GM_EVENT_PET_COMMANDER_OPENED = 0x100001ac,  // word 1: the pet
    GM_EVENT_PET_TOGGLE = 0x100001ad,            // word 1: the pet
};
// The pet that follows an agent (the controlled character or a hero), 0 when none.
uint32_t GmPetCommanderFindPet(uint32_t ownerAgent);
// The window-table row of a pet's panel: 30 for a pet of the controlled
// character, 31 + commander slot for a hero's; ~0 when the owner has no panel.
uint32_t GmPetCommanderRow(uint32_t petAgent);
// The window preference of a commander slot: 50-52, then 93-96.
uint32_t GmHeroCommanderPrefSlot(uint32_t slot);
// The bottom margin of the chat page's lines for a text language.
float GmChatLineMargin(uint32_t language);

// Events of the hero commander windows (Win/GmAgentCommander), which the party
// window's hero rows follow.
enum : uint32_t {
    GM_EVENT_COMMANDER_OPENED = 0x10000181,   // word 1: the agent a panel now shows
    GM_EVENT_COMMANDER_CLOSED = 0x1000017f,   // word 1: the agent of a closing panel
    GM_EVENT_COMMANDER_IS_OPEN = 0x10000180,  // word 1: agent, word 2: uint32_t* set to 1
};
