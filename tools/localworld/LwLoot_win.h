#pragma once
// What the local world's monsters leave when they die: experience for the
// character (its sheet's experience, 0x221) and an item on the ground where
// the monster fell (tools/testserver TsLoot.h), which the player picks up.
//
//   LwLootWire(&fight, &loot, &sheet);   // after LwFightAddMonsters

#include "TsFight.h"
#include "TsLoot.h"
#include "TsSvcChar.h"

void LwLootWire(CTsFight* fight, CTsLoot* loot, CTsCharSheet* sheet);

// In the explorable area a supply crate lies near the start: a bundle the
// character takes up in its hands and drops again (0x35).
//
//   LwLootAddBundles(world.map, &loot);   // before world.Enter
void LwLootAddBundles(const TsWorldMap& map, CTsLoot* loot);
