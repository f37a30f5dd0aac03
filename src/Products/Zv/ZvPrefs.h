#pragma once
// The preferences' way to the rest of the program: changes go to the frames
// as events, the key map to the frame system's keys, the account stream to
// the auth server and the character stream to the game server; the device
// settings come from the graphics engine. The adapter query keeps its
// default (no adapter): the preferences load before the graphics engine can
// answer it. Timers, clock and the number mappings keep their own defaults.

#include "client/core/PrApi.h"

PrHooks ZvPrHooks();
// Installs ZvPrHooks (before the preferences load).
void ZvPrInstall();
