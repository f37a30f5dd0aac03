#pragma once
// The local world's henchmen: three stand in the outpost for hire (the party
// window and the party search's henchman page offer them; tools/testserver
// TsParty.h); a hired one comes along into the explorable area, where it
// follows the character and fights beside it as the heroes do (TsHero.h).
// The party window also names the two heroes as the player's.
//
//   s.party = LwPartyAdd(world.map, &others, &fight, &heroes, &book);  // after LwHeroAdd

#include <memory>
#include <vector>

#include "TsFight.h"
#include "TsHero.h"
#include "TsParty.h"
#include "TsWorld.h"

constexpr uint32_t kLwHenchmanFirst = 50;  // the henchmen's agents: 50, 51, 52

std::unique_ptr<CTsParty> LwPartyAdd(const TsWorldMap& map, std::vector<TsWorldAgent>* agents,
                                     CTsFight* fight, CTsHeroes* heroes, TsPartyBook* book);
