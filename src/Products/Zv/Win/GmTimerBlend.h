#pragma once
// A one-second blend from 0 to 1 that a window's frame timer (id 1) moves
// on: each timer adds its seconds and re-arms it until the duration is reached.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"

constexpr uint32_t GM_TIMER_BLEND_TIMER = 1;

struct GmTimerBlend {
    float step;  // the timer's period in seconds
    float duration = 1.0f, elapsed = 0, from = 0, to = 1.0f;

    void Start(FrameId frame) {
        elapsed = 0;
        FrKillTimer(frame, GM_TIMER_BLEND_TIMER);
        FrSetTimer(frame, GM_TIMER_BLEND_TIMER, step);
    }
    // The value after a timer of `seconds`; re-arms the timer until the end.
    float Advance(FrameId frame, float seconds) {
        elapsed = elapsed + seconds > duration ? duration : elapsed + seconds;
        if (elapsed < duration) FrSetTimer(frame, GM_TIMER_BLEND_TIMER, step);
        return from + (to - from) * (elapsed / duration);
    }
};

// The blend's seconds when the message is its timer, else a negative value.
inline float GmTimerBlendSeconds(const FrameMsg* msg, FrWord w) {
    if (msg->msgId != FR_MSG_TIMER) return -1;
    const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
    return t && t->timerId == GM_TIMER_BLEND_TIMER ? t->elapsed : -1;
}
