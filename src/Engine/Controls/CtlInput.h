#pragma once
// The input services of the frame system that the standard controls call:
// keyboard focus, action bindings and mouse interest. The program fills the
// table at UI start with the frame system's own operations; an empty slot
// means the service is absent and the call does nothing.
//
// The mouse and action records below are the layouts of the frame system's
// messages 24/26 (actions) and 28/36/38 (mouse).

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// wparam of messages 28, 36, 37, 38 and 39.
struct CtlMouseMsg {
    uint32_t button;  // 0 left, 1 middle, 2 right; wheel amount for 39
    uint32_t isDouble;
    float x, y;        // client coordinates
    uint32_t over;     // the event happened over this frame
    uint32_t buttons;  // buttons held after the event (bit 0 left)
    uint32_t modifiers;
};

// wparam of messages 24 and 26.
struct CtlActionMsg {
    uint32_t action;
    uint32_t repeat;
    uint32_t modifiers;
};

// Action codes and binding flags the controls use.
enum : uint32_t {
    CTL_ACTION_ESCAPE = 9,
    CTL_ACTION_RETURN = 20,
    CTL_ACTION_SPACE = 21,
    CTL_ACTION_TAB = 22,
    CTL_ACTION_NUMPAD_ENTER = 105,
    CTL_MODIFIER_SHIFT = 4,
    CTL_BIND_HIGH = 1,
    CTL_BIND_ALT = 2,
};

struct CtlInput {
    void (*setFocus)(FrameId frame);  // 0 clears the focus
    FrameId (*getFocus)();
    void (*bindAction)(FrameId frame, uint32_t action, uint32_t flags);
    void (*unbindAction)(FrameId frame, uint32_t action, uint32_t flags);
    void (*setMouseFlags)(FrameId frame, uint32_t set, uint32_t clear);
};

// Installs the program's table (null: empties it).
void CtlSetInput(const CtlInput* input);

// The calls the controls make through the table.
void CtlInputSetFocus(FrameId frame);
FrameId CtlInputGetFocus();
void CtlInputBind(FrameId frame, uint32_t action, uint32_t flags);
void CtlInputUnbind(FrameId frame, uint32_t action, uint32_t flags);
void CtlInputSetMouseFlags(FrameId frame, uint32_t set, uint32_t clear);
