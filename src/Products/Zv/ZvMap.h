#pragma once
// The map's share of the program's start-up.

#include <cstdint>

struct Vector3;

// Registers slot 5's destroy function, so that a context's map is freed with
// the context. Called before any event context exists.
void ZvMapInstall();
// What the sound's occlusion asks the map (SndDevices): whether a map is
// current, and the map's line trace.
bool ZvMapSoundIsLoaded();
bool ZvMapSoundTraceRay(const Vector3* from, const Vector3* to, uint32_t flags, float* fraction);
