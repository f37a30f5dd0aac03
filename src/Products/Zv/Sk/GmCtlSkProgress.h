#pragma once
// The skill progress control: the skill's picture and a bar with the skill's
// name that fills over the activation time, then a glow over the picture, one
// kind for an ending and another for a stop. Style 1024 is the bar alone.
//
//   FrameId p = FrCreate(layer, FRAME_STYLE_RELAYOUT_PARENT, id, GmCtlSkProgressProc, 0, nullptr);
//   FrSendMsg(p, GM_SK_PROGRESS_SKILL, skillId, 0);
//   float seconds = 2;  FrSendMsg(p, GM_SK_PROGRESS_START, FrWord(&seconds), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_SK_PROGRESS_END = 64,
    GM_SK_PROGRESS_END_FULL = 65,  // ends with a full bar
    GM_SK_PROGRESS_STOP = 66,
    GM_SK_PROGRESS_GET_SKILL = 67,  // word 1: address of the u32 out
    GM_SK_PROGRESS_SKILL = 68,
    GM_SK_PROGRESS_START = 69,  // word 1: address of f32 seconds
};
constexpr uint32_t GM_SK_PROGRESS_BAR_ONLY = 1024;
// Child ids: the picture, the glows 1-3, the bar.
constexpr uint32_t GM_SK_PROGRESS_CHILD_IMAGE = 0, GM_SK_PROGRESS_CHILD_BAR = 4;

// Where the picture and the bar lie in a control of w x h ({x, y, w, h},
// y upward); a bar measured m high; the lower-half flag puts a stacked bar
// above the control.
struct GmSkProgressLayout {
    bool sideBySide;
    float image[4];
    float bar[4];
};
GmSkProgressLayout GmCtlSkProgressLayout(float width, float height, bool picture, float barHeight,
                                         bool lowerHalf);
// The bar's maximum for an activation time: whole milliseconds, rounded up.
uint32_t GmCtlSkProgressMaximum(float seconds);

uint32_t GmCtlSkProgressProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t SkProgressGlowProc(FrameMsg* msg, FrWord w, FrWord l);
