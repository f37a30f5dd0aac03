#pragma once
// Calls into the parts of the sound system that are not built yet: sound
// scripts, reverb environments and occlusion, music streams and the music
// plug-in. Each does nothing (or gives the neutral answer) until its module
// arrives: no script code, the default occlusion record, no environments, no
// music streams, the plug-in not installed.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/sound/SndDevice.h"

// Scripts.
void SndScriptSeed(uint32_t seed);
// Script code from a chunk file of type 8; null when scripts are unavailable.
HHandle SndScriptCodeCreate(const char16_t* name, const void* data, uint32_t size);

// Reverb and occlusion.
void SndOcclusionGetDefault(SndOcclusion* out);
void SndEnvironmentUpdate();
void SndEnvironmentReset();
void SndEnvironmentsFree();

// Music.
void SndMusicUpdate();
void SndMusicApplyGroup(uint32_t group);
void SndMusicStopAll(uint32_t fadeMs);
void SndMusicShutdown();

// The music plug-in.
void SndPluginReady();
void SndPluginShutdown();
bool SndPluginInstalled();
