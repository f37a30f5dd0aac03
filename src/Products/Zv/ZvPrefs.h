#pragma once
// The preferences' way to the rest of the program: changes go to the frames
// as events, the key map to the frame system's keys, the account stream to
// the auth server and the character stream to the game server; the adapter
// and the device settings come from the graphics engine. Timers, clock and
// the number mappings keep the preferences' own defaults.

#include "client/core/PrApi.h"

PrHooks ZvPrHooks();
// Installs ZvPrHooks (before the preferences load).
void ZvPrInstall();
