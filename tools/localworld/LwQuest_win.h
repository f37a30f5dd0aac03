#pragma once
// The local world's quest giver and the field's mission: Warden Orla stands
// in the outpost (150 west and 200 north of its start) and offers "Wolves at
// the Gate" through her dialogue: kill the field's grey wolf and stone brute
// and bring back the wolf's pelt; she ends it with 800 experience and 250
// gold. In the field an objective counts the two beasts killed there, and
// the last one completes the mission "The Field Cleared" (200 experience).
// (tools/testserver TsSocialQuest.h.)
//
//   s.quest = LwQuestAdd(world, &others, &fight, &npc, &items, &book, &sheet);
//   // after LwLootWire: the fight's deaths also reach the quest

#include <memory>
#include <vector>

#include "TsFight.h"
#include "TsItems.h"
#include "TsNpc.h"
#include "TsSocialQuest.h"
#include "TsSvcChar.h"
#include "TsWorld.h"

constexpr uint32_t kLwQuestGiver = 33;       // Warden Orla's agent id
constexpr uint32_t kLwQuestAccept = 0x91;    // her answer that takes the quest
constexpr uint32_t kLwQuestFarewell = 0x93;  // her answers that end the dialogue

// Adds the giver (outpost) and the quest service to the world; the book
// keeps the quest's progress across maps.
std::unique_ptr<CTsQuestGiver> LwQuestAdd(CTsWorld& world, std::vector<TsWorldAgent>* agents,
                                          CTsFight* fight, CTsNpc* npc, CTsItems* items,
                                          TsQuestBook* book, CTsCharSheet* sheet);
