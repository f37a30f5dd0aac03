#pragma once
// The local world's heroes: two allies of the player's party who stand by
// the character as it enters a map, follow it and fight beside it
// (tools/testserver TsHero.h), with their skill bars; and in the explorable
// area the character's pet.
//
//   LwHeroAdd(world.map, &others, &fight, &heroes);   // the row goes with the fight's

#include <vector>

#include "TsFight.h"
#include "TsHero.h"
#include "TsWorld.h"

void LwHeroAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsFight* fight,
               CTsHeroes* heroes);
