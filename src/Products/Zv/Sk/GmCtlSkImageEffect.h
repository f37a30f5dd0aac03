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

// More child ids of the effects (the clock is 12).
enum : uint32_t {
    GM_SK_EFFECT_DISABLED = 0,
    GM_SK_EFFECT_ADRENALINE = 1,
    GM_SK_EFFECT_COVER = 4,
    GM_SK_EFFECT_MARK = 5,
    GM_SK_EFFECT_KEY = 6,
    GM_SK_EFFECT_HIGHLIGHT = 8,
    GM_SK_EFFECT_ACTIVE = 9,
    GM_SK_EFFECT_CASTING = 10,
    GM_SK_EFFECT_READY = 11,
    GM_SK_EFFECT_DROP = 14,
};
// Class messages of the adrenaline fill (addresses of f32) and the key label.
constexpr uint32_t GM_SK_EFFECT_FILL_FRACTION = 64;
constexpr uint32_t GM_SK_EFFECT_FILL_COUNTDOWN = 65;
constexpr uint32_t GM_SK_EFFECT_KEY_SET = 64;

// One image of its child id's list over the frame: children 0, 5, 8, 10, 11, 14.
uint32_t GmSkEffectStaticProc(FrameMsg* msg, FrWord w, FrWord l);
// The not-allowed cover (child 4): the empty-slot picture in half-transparent white.
uint32_t GmSkEffectWhitenProc(FrameMsg* msg, FrWord w, FrWord l);
// The key label (child 6): the image of a key code, at most 24 x 24.
uint32_t GmSkEffectKeyLabelProc(FrameMsg* msg, FrWord w, FrWord l);
// The active pulse (child 9): a 16-frame loop at 1/16 s a frame.
uint32_t GmSkEffectPulseProc(FrameMsg* msg, FrWord w, FrWord l);
// The adrenaline fill (child 1): the animated fill up to its fraction, blinking before it ends.
uint32_t GmSkEffectAdrenalineProc(FrameMsg* msg, FrWord w, FrWord l);

// The duration bar (child 3): a flat bar 85% of the picture wide near its
// lower edge that empties over the remaining time of the effect.
enum : uint32_t {
    GM_SK_EFFECT_DURATION = 3,
    GM_SK_EFFECT_DURATION_COLOUR = 64,  // address of 4 colour bytes B, G, R, A
    GM_SK_EFFECT_DURATION_SET = 65,     // address of {f32 remaining, f32 total}
};
uint32_t GmSkEffectDurationBarProc(FrameMsg* msg, FrWord w, FrWord l);

// The download placeholder (child 7, creation argument the picture's file id):
// shown until the archive holds the picture, then faded out over 1.5 s.
constexpr uint32_t GM_SK_EFFECT_DOWNLOAD = 7;
uint32_t GmSkEffectDownloadProc(FrameMsg* msg, FrWord w, FrWord l);

// The requirement icons (child 13): the kind icon, the target or weapon icon
// and the unmet cover. Message 64 answers the unmet flag into a u32 at the
// address in wparam; message 65 takes the address of {kind, target, weapon,
// unmet} and, when lparam is an address, writes 1 there when anything changed.
enum : uint32_t {
    GM_SK_EFFECT_REQUIREMENTS = 13,
    GM_SK_EFFECT_REQ_GET_UNMET = 64,
    GM_SK_EFFECT_REQ_SET = 65,
};
// The sheets of the icons, in the order of GmSkReqDraw::sheet.
enum : uint32_t {
    GM_SK_REQ_SHEET_KIND = 0,
    GM_SK_REQ_SHEET_TARGET = 1,
    GM_SK_REQ_SHEET_WEAPON = 2,
    GM_SK_REQ_SHEET_COVER = 3,
};
struct GmSkReqDraw {
    uint32_t sheet, image, layer;
    float rect[4];  // x0, y0, x1, y1 (y grows upward)
};
// What the icons draw over a paint rectangle {x0, y0, x1, y1}: at most three
// images; the count.
uint32_t GmSkEffectRequirementDraws(uint32_t kind, uint32_t target, uint32_t weapon, uint32_t unmet,
                                    const float rect[4], GmSkReqDraw out[3]);
uint32_t GmSkEffectRequirementsProc(FrameMsg* msg, FrWord w, FrWord l);
