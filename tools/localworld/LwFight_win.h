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
#include "TsSvcChar.h"
#include "TsWorld.h"

void LwFightAddMonsters(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
                        uint32_t playerHealthMax);

// The monsters that wander walk their rounds (after LwFightAddMonsters).
void LwFightLetWander(std::vector<TsWorldAgent>* agents);

// The fight's skill cast at a foe (the dart, skill 25: 2 s of casting, then
// an ember that flies at 600 units a second): the character's sheet learns
// it and holds it in its last bar slot, and the fight asks the sheet whether
// a use is taken (on the bar, recharged, the energy there).
constexpr uint32_t kLwFightDart = 25;
void LwFightGiveSkills(CTsFight* fight, CTsCharSheet* sheet);
