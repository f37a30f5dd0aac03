#pragma once
// The frames that dress the game view's screen: the cinematic layer (black
// letterbox bars, a full-screen colour fade, a skip button, a caption and a
// two-line notice, driven by the cinematic client's events) and the short
// full-screen colour flash.
//
//   FrCreate(view, FRAME_STYLE_FILL_PARENT, 1, GmCinematicEffects, 0, nullptr);   // the view's
//   child 1 FrCreate(view, FRAME_STYLE_FILL_PARENT, 9, GmOverlay, (FrWord)&bgra, nullptr); // a
//   flash

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// Child ids of the cinematic layer.
enum : uint32_t {
    GM_CINEMATIC_SKIP = 0,
    GM_CINEMATIC_BAR_BOTTOM = 1,
    GM_CINEMATIC_BAR_TOP = 2,
    GM_CINEMATIC_FADE = 3,
    GM_CINEMATIC_NOTICE = 4,
    GM_CINEMATIC_LINE = 5,
    GM_CINEMATIC_CAPTION = 6,
};

// Events of the cinematic layer.
enum : uint32_t {
    GM_EVENT_CINEMATIC_LINE = 0x10000074,  // {u32 a, u32 b} address
    GM_EVENT_CINEMATIC_SKIP_OFF = 0x1000007A,
    GM_EVENT_CINEMATIC_FADE_OUT = 0x1000007B,  // address of the f32 seconds
    GM_EVENT_CINEMATIC_REBIND = 0x10000089,
    GM_EVENT_FLASH = 0x1000001F,  // address of the colour {B, G, R, A}
};

// The style flag of a layer that starts under opaque black.
constexpr uint32_t GM_CINEMATIC_STYLE_BLACK = 1024;

// Each letterbox bar's height on a screen of w x h: the picture between the
// bars is 1.85:1, the bars together at least an eighth of the screen.
float GmCinematicBarHeight(float w, float h);

uint32_t GmCinematicEffects(FrameMsg* msg, FrWord w, FrWord l);
// The create word points at a nonzero colour {B, G, R, A}.
uint32_t GmOverlay(FrameMsg* msg, FrWord w, FrWord l);
