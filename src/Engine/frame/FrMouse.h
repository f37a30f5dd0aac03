#pragma once
// Mouse routing: turns the platform's mouse events into frame messages.
//
// The frame under the cursor is found by walking the draw list from the top
// (a frame with style 0x10 hides everything drawn below it). One mouse-over
// frame gets moves and presses; every press is recorded for the frame that
// received it, so that its release (38) and the moves while it is held (36)
// reach that frame wherever the cursor is. A control starts a drag with
// FrDragStart; the frames under the cursor that have FR_MOUSE_DROP_TARGET are
// asked (34) whether they accept it, and the one under the cursor at the
// release (or, for a sticky drag, at the next press) gets the drop (32).
//
//   FrSetMouseFlags(list, FR_MOUSE_DROP_TARGET, 0);
//   FrDragStart(icon, 0, 0, kKindItem, &item, sizeof(item));   // on message 28
//
// The hover frame (under the cursor, whatever part of it was hit) leads its
// non-client part (moving, resizing) and the tips; the mouse-over frame's
// cursor is shown. Clicking outside the open popup (style 0x8) destroys it,
// and so does Escape. Everything runs on the user-interface thread.

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// The platform's mouse event (types 23 to 28).
struct FrMouseEvent {
    uint32_t button;  // 0 left, 1 middle, 2 right, 3 and 4 extra; wheel: signed amount
    uint32_t flags;   // bit 0 double click
    float x, y;       // fractions of the screen from the bottom-left; +inf: no position
    uint32_t held;    // 1 << n per held button
    uint32_t modifiers;
};

// FrameMouseFlags: which mouse input a frame takes. A new frame has 0x11.
enum : uint32_t {
    FR_MOUSE_LEFT = 0x1,
    FR_MOUSE_MIDDLE = 0x2,
    FR_MOUSE_RIGHT = 0x4,
    FR_MOUSE_DROP_TARGET = 0x8,
    FR_MOUSE_HOVER = 0x10,  // hover and moves
    FR_MOUSE_WHEEL = 0x20,
    FR_MOUSE_DEFAULT = 0x11,
};

// Record of messages 28, 36, 37, 38 and 39 (wparam).
struct FrameMouseMsg {
    uint32_t button;   // 39: the wheel amount
    uint32_t dbl;      // 1 for a double click
    float x, y;        // client coordinates (-1..1 for style 0x40); 37: the movement
    uint32_t over;     // 1 when the event happened over this frame
    uint32_t buttons;  // the frame's held buttons after this event
    uint32_t modifiers;
};

// Record of messages 30, 31, 32 and 34 (wparam).
struct FrameDragMsg {
    float x, y;  // the receiver's client coordinates (-1..1 for style 0x40)
    uint32_t kind;
    const void* data;
    // 30 and 31: the drop result; 32 and 34: the address of the drop result
    // word (a uint32_t), which a target sets nonzero to accept.
    FrWord result;
    uint32_t modifiers;
    uint32_t dbl;
};

// Record of broadcast 59.
struct FrMouseOverChange {
    FrameId now;  // 0: none
    FrameId old;  // 0: none, or it no longer exists
};

// Flags of FrDragStart.
enum : uint32_t {
    FR_DRAG_STICKY = 0x1,  // drops at the next press of the button, not at its release
};

// flags = (flags & ~clear) | set.
void FrSetMouseFlags(FrameId frame, uint32_t set, uint32_t clear);
uint32_t FrGetMouseFlags(FrameId frame);
FrameId FrGetMouseOver();  // 0: none
// Ends a running drag first. With a nonzero size the data is copied and owned
// by the frame system until the drag ends; else only the pointer is kept.
void FrDragStart(FrameId frame, uint32_t button, uint32_t flags, uint32_t kind, const void* data,
                 uint32_t size);
void FrCancelDrag();

// ---- For the other modules of the frame system ----------------------------------

// Platform event handlers (types 24, 27, 26, 23, 28, 25).
void FrMouseOnDown(const FrMouseEvent* event);
void FrMouseOnUp(const FrMouseEvent* event);
void FrMouseOnMove(const FrMouseEvent* event);
void FrMouseOnDelta(const FrMouseEvent* event);
void FrMouseOnWheel(const FrMouseEvent* event);
void FrMouseOnLeave();
// Runs the last event again as a move when something asked for it (once per
// drawn frame, before drawing).
void FrMouseRecheckIfDirty();
void FrMouseRecheck();
// Escape: cancels a drag, else closes the open popup; 1 when it did either.
uint32_t FrMouseOnEscape();
// The hover frame (the enabled frame under the cursor, whatever part of it).
FrameId FrMouseGetHover();
FrameId FrMouseGetDragSource();
FrameId FrMouseGetDropTarget();
FrameId FrMouseGetPopup();
