#pragma once
// The mute device (SndMuteDevice in SndDevice.h): accepts buffers, lets decode
// tasks write into a scratch buffer that is thrown away, and simulates play
// positions so that sounds, streams and loops run their whole life without
// output. A voice advances by its format's byte rate times the sound-clock
// time since its last advance, at every listener commit and every Update.

#include <cstdint>

#include "Engine/sound/SndDevice.h"

// Inspection for tests and diagnostics.
uint32_t MuteDevVoiceCount();
uint32_t MuteDevScratchCapacity();
