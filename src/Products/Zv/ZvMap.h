#pragma once
// The map's share of the program's start-up.

// Registers slot 5's destroy function, so that a context's map is freed with
// the context. Called before any event context exists.
void ZvMapInstall();
