#pragma once
// The local world's monsters: two foes standing in its explorable area, the
// character-type rows behind their keys and the fight service that plays
// their fights (tools/testserver TsFight.h).
//
//   std::vector<TsWorldAgent> others = ...;
//   LwFightAddMonsters(world.map, &others, &fight, sheet.healthMax);
//   world.AddService(&fight);   // before the character sheet's service

#include <cstdint>
#include <vector>

#include "TsFight.h"
#include "TsWorld.h"

void LwFightAddMonsters(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                        uint32_t playerHealthMax);

// The monsters that wander walk their rounds (after LwFightAddMonsters).
void LwFightLetWander(std::vector<TsWorldAgent>* agents);
