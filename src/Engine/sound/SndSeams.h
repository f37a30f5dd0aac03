#pragma once
// Calls into the music plug-in, which is not built yet: it does nothing and
// gives the neutral answer (not installed, no stream).

#include <cstdint>

#include "Base/rtl/Handle.h"

void SndPluginReady();
void SndPluginShutdown();
bool SndPluginInstalled();
// Asks the plug-in for a stream of the music state record: on success a decode
// task for it and the plug-in's volume (mB).
bool SndPluginStartStream(const uint32_t* record, HHandle* task, int32_t* volume);
