#pragma once
// The local world's NPC: a merchant standing near the outpost's start
// (250 east and 250 north of it, beside the collector), who talks when the player interacts with it
// (64): two pages with answers that lead on, back or close the dialogue
// (tools/testserver TsNpc.h).
//
//   LwNpcAdd(world.map, &others, &fight, &npc);   // the row goes with the fight's

#include <vector>

#include "TsFight.h"
#include "TsNpc.h"
#include "TsWorld.h"

constexpr uint32_t kLwNpcMerchant = 30;       // the merchant's agent id
constexpr uint32_t kLwNpcWaresAnswer = 0x86;  // its answer that opens its wares (+1: storage)

void LwNpcAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
              CTsNpc* npc);
