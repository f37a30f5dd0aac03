#pragma once
// The non-client area of frame windows: a frame procedure that answers the
// hit test (message 15) with a code for its border, corners, caption or
// close button gets moving, resizing and closing from here, with the resize
// cursors, begin and end messages, and message 35 telling the frame which
// part is hovered or pressed. The module also keeps each frame's caption and
// caption key text (encoded texts, decoded asynchronously) for drawing.
//
// The mouse part drives it: it names the hover frame (OnHoverEnter and
// OnHoverLeave) and hands it every press, move and release with the hit
// code under the mouse.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"

// Hit codes (FrameHitCode): the result word of the hit test.
enum : uint32_t {
    FR_HIT_NONE = 0,
    FR_HIT_CLIENT = 1,
    FR_HIT_CLOSE = 2,
    FR_HIT_OTHER = 3,  // non-client area without a built-in action
    FR_HIT_TOP_LEFT = 4,
    FR_HIT_TOP_RIGHT = 5,
    FR_HIT_BOTTOM_RIGHT = 6,
    FR_HIT_BOTTOM_LEFT = 7,
    FR_HIT_TOP = 8,
    FR_HIT_RIGHT = 9,
    FR_HIT_BOTTOM = 10,
    FR_HIT_LEFT = 11,
    FR_HIT_MOVE = 12,  // the caption
};

// Messages of the non-client area (no records but 35's).
enum : uint32_t {
    FR_MSG_NONCLIENT_CHANGED = 35,
    FR_MSG_MOVE_BEGIN = 50,
    FR_MSG_MOVE_END = 51,
    FR_MSG_SIZE_BEGIN = 52,
    FR_MSG_SIZE_END = 53,
};

// wparam of message 35, sent when the active or the hover code changed.
struct FrameNcStateMsg {
    uint32_t flags;    // the mouse event's flags (bit 0: double click)
    uint32_t changed;  // 1 << old code | 1 << new code of each code that changed
    uint32_t active;   // the code pressed, 0 when none
    uint32_t hover;    // the code under the mouse
};

// A move or resize never makes a dragged dimension smaller than this.
constexpr float FR_NONCLIENT_MIN_SIZE = 10;

// Both assert the frame and the text; the text is copied and decoded.
void FrSetCaption(FrameId frame, EncodedText text);
void FrSetCaptionKey(FrameId frame, EncodedText text);
// The decoded text, or an empty string while there is none.
const char16_t* FrGetCaption(FrameId frame);
const char16_t* FrGetCaptionKey(FrameId frame);

// ---- For the other modules of the frame system ----------------------------------

void FrNonclientOnHoverLeave(FrameId frame);
void FrNonclientOnHoverEnter(FrameId frame);
void FrNonclientOnDown(FrameId frame, const FrMouseEvent* event, uint32_t hitCode);
void FrNonclientOnMove(FrameId frame, const FrMouseEvent* event, uint32_t hitCode);
void FrNonclientOnUp(FrameId frame, const FrMouseEvent* event, uint32_t hitCode);
// The two codes when the frame is the hover frame, else 0 and 0.
void FrNonclientGetState(FrameId frame, uint32_t* active, uint32_t* hover);
// Decodes every caption again (a new language); key texts stay as they are.
void FrNonclientRefreshCaptions();
// Frame destruction; the frame must no longer be the hover frame.
void FrNonclientFree(FrameId frame);
// Forgets the drag and the last cursor chosen (frame system stop, after the
// last frame is gone).
void FrNonclientShutdown();
