#pragma once
// A flat bar of two values on one scale: the value in the first colour, up
// to the second value in the second colour, the rest dark; a text over it
// and a row of regeneration marks (signed: negative points left).
//
//   FrameId bar = FrCreate(row, 0x2100, 3, UiCtlBar, 0, nullptr);
//   FrSendMsg(bar, UI_BAR_SCALE, 2048, 0);
//   FrSendMsg(bar, UI_BAR_VALUE, 1024, 0);

#include <cstdint>

#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    UI_BAR_VALUE = 66,          // 0 to the full scale
    UI_BAR_SCALE = 68,          // the full scale
    UI_BAR_TEXT = 70,           // EncodedText or 0
    UI_BAR_HOVER = 74,          // non-zero: brighter
    UI_BAR_SECOND_VALUE = 75,   // 0 to the full scale
    UI_BAR_MARKS = 76,          // signed count of regeneration marks
    UI_BAR_SELECTED = 77,       // non-zero: outlined
    UI_BAR_COLOUR = 78,         // colour index up to 9
    UI_BAR_SECOND_COLOUR = 79,  // colour index up to 8
};

// The colour (0xAARRGGBB) of a bar colour index (indices past 9 are fatal).
uint32_t UiCtlBarColour(uint32_t index);

uint32_t UiCtlBar(FrameMsg* msg, FrWord w, FrWord l);

// What a bar holds, for its owner's checks.
struct UiCtlBarState {
    uint32_t value, scale, secondValue, colour, secondColour, hover, selected;
    int32_t marks;
    uint32_t hasText;
};
bool UiCtlBarGetState(FrameId bar, UiCtlBarState* out);
