#pragma once
// The command panel of a pet ("PetCommanderPlayer", "PetCommanderHero0"-"6"):
// the pet's doll, status bar, effect and upkeep monitors and three behaviour
// buttons. A button sends the pet's target (game message 0x19) and behaviour
// (0x18); the first one orders an attack on the player's target, or resumes
// the pet's behaviour when that target is already held. The panel's create
// parameter is the pet's agent id.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmHeroCommander.h"

uint32_t GmPetCommander(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmPetCommanderButton(FrameMsg* msg, FrWord w, FrWord l);
