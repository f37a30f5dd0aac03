#pragma once
// Slider: picks an integer in a range by dragging a thumb, by pressing beside
// it (paging toward the point, at once and then on a timer) or by the arrow
// actions. Its parent hears 6 at every left press, 7 {value} whenever the
// value changes by the user's hand and 8 {value} at every left release. A
// range whose minimum equals its maximum has one value: the minimum.
//
//   const int32_t range[2] = {0, 10};
//   FrameId s = FrCreate(window, 0, 4, CtlSliderProc, reinterpret_cast<FrWord>(range), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t CTLSLIDER_STYLE_VERTICAL = 0x800;

enum : uint32_t {
    CTLSLIDER_SETRANGE = 64,
    CTLSLIDER_SETVALUE = 65,
    CTLSLIDER_GETVALUE = 66,
    CTLSLIDER_GETMETRICS = 67,
};

enum : uint32_t {
    CTLSLIDER_NOTIFY_PRESSED = 6,
    CTLSLIDER_NOTIFY_CHANGED = 7,
    CTLSLIDER_NOTIFY_RELEASED = 8,
};

uint32_t CtlSliderProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

int32_t CtlSliderGetValue(FrameId frame);
void CtlSliderSetValue(FrameId frame, int32_t value);
void CtlSliderSetRange(FrameId frame, int32_t minimum, int32_t maximum);
