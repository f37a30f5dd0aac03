#pragma once
// Compass slots and their flags: slot 0 the whole party, 1-3 the first three
// active heroes in the character client's order, 4 none.

#include <cstdint>

constexpr uint32_t COMPASS_SLOT_PARTY = 0, COMPASS_SLOT_NONE = 4;

// The agent of slot 1-3's hero; a slot without a hero is the caller's fault.
uint32_t CompassHeroAgent(uint32_t slot);
// 1 when slot 0-3 has a flag (the party flag, or the hero's flag position).
uint32_t CompassFlagIsSet(uint32_t slot);
// Asks the server for slot 0-3's flag at {x, y, plane}; +infinity removes it.
using CompassFlagRequest = void (*)(uint32_t slot, float x, float y, uint32_t plane);
void CompassRequestFlag(uint32_t slot, float x, float y, uint32_t plane);
// Asks to remove slot 0-3's flag, or every set flag for slot 4; unset flags
// send nothing. The flags go when the server's flag events arrive.
void CompassClearFlags(uint32_t slot, CompassFlagRequest request = CompassRequestFlag);
