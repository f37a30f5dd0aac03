#pragma once
// The map's share of the program's start-up.

struct SndMapProcs;

// Registers slot 5's destroy function, so that a context's map is freed with
// the context. Called before any event context exists.
void ZvMapInstall();
// What the sound's occlusion asks the map: whether a map is current, and the
// map's line trace.
const SndMapProcs* ZvMapSoundProcs();
