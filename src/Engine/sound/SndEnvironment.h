#pragma once
// Reverb environments and occlusion: a list of listener environments read
// from the environment file, blended every listener commit from up to four
// scripted sounds that name one by their signal; and a per-voice occlusion
// record from a line-of-sight test against the map, smoothed over time and
// capped by a global limit that scripts fade. Game thread only.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/sound/SndDevice.h"

class CSoundImp;

// The occlusion test asks the program's table (SndDevices.h: mapIsLoaded,
// mapTraceRay) about the map.

bool SndEnvironmentLoadFile(const char16_t* name);
// The same from profile text already in memory.
bool SndEnvironmentLoadText(const char16_t* text, uint32_t count);
void SndEnvironmentsFree();
uint32_t SndEnvironmentCount();
const SndEnvironment* SndEnvironmentGet(uint32_t index);
void SndEnvironmentReset();
const SndEnvironment* SndEnvironmentCurrent();
void SndEnvironmentAddSource(CSoundImp* sound);
void SndEnvironmentRemoveSource(CSoundImp* sound);
void SndEnvironmentUpdate();

void SndOcclusionGetDefault(SndOcclusion* out);
void SndOcclusionBeginFrame();
void SndOcclusionFade(uint32_t ms, float target);
int32_t SndOcclusionLimit();
uint32_t SndOcclusionTraceCount();
void SndComputeOcclusion(const Vector3* position, int32_t roomLevel, SndOcclusion* record,
                         float* target, float* nextCheck);
