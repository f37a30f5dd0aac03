#pragma once
// Frame timers: one-shot timers on the frame clock. They advance once per
// drawn frame by the raw frame time (FrTimerTick), and a frame whose timer
// expires receives message 49 with a FrTimerMsg. A handler that wants a
// periodic timer sets it again in message 49; a timer set while the timers
// are being advanced starts counting with the next tick, so a timer re-armed
// from its own message cannot fire again in the same tick.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Record of message 49.
struct FrTimerMsg {
    uint32_t timerId;
    float elapsed;  // seconds counted when it fired
};

// Adds a timer (interval >= 0 and finite); timers with the same id coexist.
void FrSetTimer(FrameId frame, uint32_t timerId, float interval);
// Removes every timer of the frame with that id.
void FrKillTimer(FrameId frame, uint32_t timerId);
// Advances every timer by seconds (once per drawn frame).
void FrTimerTick(float seconds);
