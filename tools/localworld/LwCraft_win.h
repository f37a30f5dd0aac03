#pragma once
// The local world's crafter: an NPC standing in the outpost (150 west and
// 200 north of the start) whose answer "Make something for me." opens the
// crafter's window (tools/testserver TsCraft.h); a collector 320 north of
// the start whose "What do you collect?" opens the collector's; and the
// starting bags' salvage kit, upgrade component, dyes and materials.
//
//   LwCraftAdd(world.map, &others, &fight, &npc);   // beside LwNpcAdd
//   craft = LwCraftService(&items, &npc, rows);      // rows of LwCraftStock

#include <memory>
#include <vector>

#include "TsCraft.h"
#include "TsFight.h"
#include "TsNpc.h"
#include "TsWorld.h"

constexpr uint32_t kLwCraftCrafter = 36;          // the crafter's agent id
constexpr uint32_t kLwCraftAnswer = 0x8a;         // its answer that opens the crafter's window
constexpr uint32_t kLwCraftCollector = 37;        // the collector's agent id
constexpr uint32_t kLwCraftCollectAnswer = 0x8c;  // its answer that opens its window

void LwCraftAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                CTsNpc* npc);
std::unique_ptr<CTsCraft> LwCraftService(CTsItems* items, const CTsNpc* npc,
                                         std::vector<TsCraftRow> rows);
