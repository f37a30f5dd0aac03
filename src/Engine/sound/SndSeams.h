#pragma once
// The decode thread's and the music streams' way to the music plug-in.

#include <cstdint>

#include "Base/rtl/Handle.h"

// Loads the plug-in (decode thread start) and unloads it (decode thread stop).
void SndPluginReady();
void SndPluginShutdown();
bool SndPluginInstalled();
// Asks the plug-in for a stream of the music state record: on success a decode
// task for it and the plug-in's volume (mB).
bool SndPluginStartStream(const uint32_t* record, HHandle* task, int32_t* volume);
