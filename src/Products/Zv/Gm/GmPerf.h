#pragma once
// The performance window: the game view's child 7, "Perf", made only under
// the command line's "perf" flag. It shows one line of figures (frame rate,
// a drawing counter, the message traffic) refreshed once a second, and while
// one exists the sound figures are drawn as a graph overlay.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t GM_VIEW_CHILD_PERF = 7;

uint32_t GmPerfProc(FrameMsg* msg, FrWord w, FrWord l);
// The live windows, and whether the graph and the refresh timer exist.
uint32_t GmPerfCount();
bool GmPerfHasGraph();
// The figures' text of a window (empty until its first refresh is decoded).
const char16_t* GmPerfGetText(FrameId frame);
