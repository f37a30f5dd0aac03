#include "Engine/sound/SndSeams.h"

#include <cstring>

void SndScriptSeed(uint32_t) {}
HHandle SndScriptCodeCreate(const char16_t*, const void*, uint32_t) { return nullptr; }

void SndOcclusionGetDefault(SndOcclusion* out) {
    std::memset(out, 0, sizeof *out);
    out->occlusionRoomRatio = 1.5f;
}
void SndEnvironmentUpdate() {}
void SndEnvironmentReset() {}
void SndEnvironmentsFree() {}

void SndMusicUpdate() {}
void SndMusicApplyGroup(uint32_t) {}
void SndMusicStopAll(uint32_t) {}
void SndMusicShutdown() {}

void SndPluginReady() {}
void SndPluginShutdown() {}
bool SndPluginInstalled() { return false; }
