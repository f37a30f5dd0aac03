#pragma once
// Progress bar: a value between 0 and a maximum shown as a filled bar (a bar
// higher than wide fills from the bottom up) with an optional label: the
// percentage (CTLPROGRESS_STYLE_PERCENT), "value / maximum"
// (CTLPROGRESS_STYLE_VALUES) or a text. It can also run toward 0 or the
// maximum at a fixed rate and tell its parent (notification 6) when it gets there.
//
//   CtlProgressSetValue(bar, 40);
//   float rate = 10;  CtlProgressSetTarget(bar, &rate);   // +10 per second

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLPROGRESS_STYLE_PERCENT = 0x800,
    CTLPROGRESS_STYLE_VALUES = 0x1000,
};

enum : uint32_t {
    CTLPROGRESS_GETVALUE = 64,
    CTLPROGRESS_GETMAX = 65,
    CTLPROGRESS_SETVALUE = 66,
    CTLPROGRESS_SETTARGET = 67,
    CTLPROGRESS_SETMAX = 68,
    CTLPROGRESS_SETPERCENT = 69,
    CTLPROGRESS_SETTEXT = 70,
    CTLPROGRESS_DRAWTEXT = 71,
    CTLPROGRESS_DRAW = 72,
    CTLPROGRESS_REPAINT = 73,  // parts changed: bits 0, 1 value or bar, bit 2 text
};

// Record of the drawing request (message 72).
struct CtlProgressRender {
    uint32_t layerMask;
    float rect[4];  // the client rectangle in content coordinates
    float frameRect[4];
    uint32_t value;
    uint32_t maximum;
    const char16_t* label;  // null when empty
};

uint32_t CtlProgressProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

uint32_t CtlProgressGetValue(FrameId frame);
uint32_t CtlProgressGetMaximum(FrameId frame);

// A bar higher than wide is drawn as a horizontal one in the rectangle
// turned by 90 degrees ({y0, -x1, y1, -x0}, 1 returned; else out = rect and
// 0), and each item drawn there is turned back onto the frame.
uint32_t CtlProgressTurnRect(const float rect[4], float out[4]);
void CtlProgressTurnBack(HFrModel item);
void CtlProgressSetMaximum(FrameId frame, uint32_t maximum);
void CtlProgressSetValue(FrameId frame, uint32_t value);
void CtlProgressSetTarget(FrameId frame, const float* rate);
