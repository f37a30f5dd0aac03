#pragma once
// The effect frames a skill picture carries over itself: the recharge clock,
// and the rules of the adrenaline fill, the key label and the duration bar.
// Effects only draw, animate and (the clock) report their end; the picture
// decides which exist and which show.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Sk/GmClock.h"

// Child ids of the effects under a skill picture.
enum : uint32_t {
    GM_SK_EFFECT_CLOCK = 12,
};
// Notification code of the clock when its time is up.
constexpr uint32_t GM_SK_EFFECT_CLOCK_ENDED = 6;
// Class messages of the clock.
constexpr uint32_t GM_SK_EFFECT_CLOCK_START = 64;  // address of {f32 remaining, f32 total}

// The recharge clock (child 12): a sweep over the unit rectangle scaled to the frame.
uint32_t GmSkEffectClockProc(FrameMsg* msg, FrWord w, FrWord l);

// The key label's image of a key code (0-117), -1 for none drawn.
int32_t GmSkEffectKeyImage(uint32_t keyCode);

// The adrenaline fill's animation and blinking countdown.
struct GmSkEffectAdrenaline {
    float fraction;   // 1.0 at first
    uint32_t frame;   // 0-15
    float phase;      // seconds
    float countdown;  // +infinity: none
    float nextBlink;  // seconds of countdown
    uint32_t blink;   // 1: the fill is hidden
};
GmSkEffectAdrenaline GmSkEffectAdrenalineMake(uint32_t frame, float phase);
// Moves the fill on by dt; true when it must repaint.
bool GmSkEffectAdrenalineTick(GmSkEffectAdrenaline* a, float dt);
void GmSkEffectAdrenalineCountdown(GmSkEffectAdrenaline* a, float seconds);
// The height at which the fill ends in a paint rectangle from y0 to y1.
float GmSkEffectAdrenalineSplit(const GmSkEffectAdrenaline& a, float y0, float y1);

// The duration bar's value and drain per second for {remaining, total} of a
// bar of the maximum: full without drain for an endless time, empty for no total.
void GmSkEffectDurationValues(float remaining, float total, uint32_t maximum, uint32_t* value,
                              float* drain);
