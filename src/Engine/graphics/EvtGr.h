#pragma once
// Ties the event system to the graphics device: the frame system's start
// hands the device over, the event system keeps its own handle to it and
// applies its pending display settings, and the handle is closed when the
// interactive event context ends (the event system's end hook).
//
//   EvtGrSetDevice(device);   // FrInitialize; fatal when the settings fail

#include "Engine/graphics/GrDev.h"

void EvtGrSetDevice(HGrDevice device);
// The end-of-interactive-context hook: closes the held handle.
void EvtGrReleaseDevice();
// The held device (0: none).
HGrDevice EvtGrGetDevice();

// Module state: no device held.
void EvtGrShutdown();
