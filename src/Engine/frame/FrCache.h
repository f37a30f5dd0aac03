#pragma once
// The render cache: a draw list of the visible frames ordered by draw depth
// and a command list of viewport switches, render messages (43) and batches
// of content-layer models that is replayed every drawn frame. Both are
// rebuilt lazily after anything drops them. The draw list is also what hit
// testing walks, topmost frame last.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Record of message 43 (Render).
struct FrameRenderMsg {
    float dt;
    float viewport[4];  // as last set
};

// Replays the command list (rebuilding what was dropped) for a drawn frame.
void FrCacheDraw(float dt);
// Counts the cache up (1) or down (0); while the count is below 0 the
// command list is rebuilt for every drawn frame.
void FrCacheSetEnabled(uint32_t enable);
uint32_t FrCacheIsEnabled();
// Drops the command list (layer contents changed).
void FrCacheDropCommands();
// Drops the draw list (tree, visibility or interface-shown changes).
void FrCacheDropFrames();
// The draw list, ascending draw depth (hit testing walks it from the end).
uint32_t FrCacheGetFrameCount();
FrameId FrCacheGetFrameAt(uint32_t index);
uint32_t FrCacheGetDepth(FrameId frame);
// Commands in the current list (0 after a drop; diagnostics and tests).
uint32_t FrCacheCommandCount();
