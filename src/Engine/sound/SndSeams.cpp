#include "Engine/sound/SndSeams.h"

void SndPluginReady() {}
void SndPluginShutdown() {}
bool SndPluginInstalled() { return false; }
bool SndPluginStartStream(const uint32_t*, HHandle*, int32_t*) { return false; }
