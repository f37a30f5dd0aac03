#pragma once
// Frames: the windows, controls and decorations of the user interface.
//
// A frame is a rectangle in one tree of frames, named by a FrameId (an index
// into one id table; 0 means none, or the root where a parent is expected).
// It has no behaviour of its own: a stack of frame procedures (FrMsg.h)
// receives everything that happens to it. This module owns the frame object,
// its state and style words, the id table and the orders of creation,
// closing and destruction:
//
//   FrameId w = FrCreate(0, 0, 1, MyWindowProc, 0, u"Window");  // under the root
//   FrameId b = FrCreate(w, 0, 7, MyButtonProc, 0, nullptr);
//   FrClose(w);            // asks (message 7, notification 1); destroys unless vetoed
//
// Ids of destroyed frames stay invalid until the next time tick
// (FrRecycleIds), then the most recently freed id is handed out first. Every
// operation asserts that its id is nonzero and live, except FrIsValid,
// FrDestroy and FrDestroyChildren, which check first. Everything runs on the
// user-interface thread and locks nothing.

#include <cstdint>

using FrameId = uint32_t;
// A message word: a value or a pointer to a record.
using FrWord = uintptr_t;

// The record every frame procedure receives.
struct FrameMsg {
    FrameId frameId;  // receiving frame; 0 for messages 4, 5 and 6
    uint32_t msgId;
    uintptr_t* instance;  // the receiving entry's own instance word
    uint32_t style;
    uint32_t flags;  // the receiving entry's flags (bit 31: live)
    uint32_t index;  // position in the handler stack, 0 = base class
};
using FrameProc = uint32_t (*)(FrameMsg* msg, FrWord wparam, FrWord lparam);

// FrameState bits.
enum : uint32_t {
    FRAME_STATE_CHILD_OFFSET = 0x1,
    FRAME_STATE_CLIPPED = 0x2,
    FRAME_STATE_ALIVE = 0x4,
    FRAME_STATE_DESTROYING = 0x8,
    FRAME_STATE_DISABLED = 0x10,
    FRAME_STATE_FOCUS = 0x20,
    FRAME_STATE_MOUSE_OVER = 0x40,
    FRAME_STATE_DROP_TARGET = 0x80,
    FRAME_STATE_RESERVED = 0x100,
    FRAME_STATE_HIDDEN = 0x200,
    FRAME_STATE_CONTENT_NOTICE = 0x400,
    FRAME_STATE_LAID_OUT = 0x800,
    FRAME_STATE_NO_RENDER = 0x1000,
    FRAME_STATE_LAYOUT_PENDING = 0x2000,
    FRAME_STATE_HIDE_WITH_UI = 0x4000,
    FRAME_STATE_MOVING = 0x8000,
    FRAME_STATE_SIZING = 0x10000,
    FRAME_STATE_TRANSPARENT = 0x20000,
    FRAME_STATE_INITIAL = 0x4100,
    // Any of these on the frame or an ancestor: not shown in the tree.
    FRAME_STATE_NOT_SHOWN = 0x20202,
};

// FrameStyle bits read by the frame system; 0x400 and up belong to the classes.
enum : uint32_t {
    FRAME_STYLE_HIDDEN = 0x1,
    FRAME_STYLE_DISABLED = 0x2,
    FRAME_STYLE_POPUP = 0x8,
    FRAME_STYLE_MODAL = 0x10,
    FRAME_STYLE_TOPLEVEL = 0x20,
    FRAME_STYLE_VIEWPORT = 0x40,
    FRAME_STYLE_FILL_PARENT = 0x80,
    FRAME_STYLE_RELAYOUT_PARENT = 0x100,
    FRAME_STYLE_RESIZE_PARENT = 0x200,
    // The common child: a change of its size lays the parent out again and resizes it.
    FRAME_STYLE_LAYOUT_PARENT = FRAME_STYLE_RELAYOUT_PARENT | FRAME_STYLE_RESIZE_PARENT,
};

// ---- Lifecycle ------------------------------------------------------------------

// A new frame under parent (0 = the root): handler stack from proc's class
// chain, message 9 to every entry base first, notification 2 to the parent,
// message 10. name may be null.
FrameId FrCreate(FrameId parent, uint32_t style, uint32_t childId, FrameProc proc,
                 FrWord createParam, const char16_t* name);
// Polite close: message 7 and notification 1 may veto; else destroys.
void FrClose(FrameId frame);
// Destroys at once (children first, the last created first); ignored for an
// id that is no longer live.
void FrDestroy(FrameId frame);
void FrDestroyChildren(FrameId frame);

// ---- Identity and state ---------------------------------------------------------

uint32_t FrIsValid(FrameId frame);  // never asserts
uint32_t FrIsDestroying(FrameId frame);
uint32_t FrGetChildId(FrameId frame);
uint32_t FrTestStyle(FrameId frame, uint32_t mask);
void FrSetUserData(FrameId frame, uint32_t value);
uint32_t FrGetUserData(FrameId frame);
uint32_t FrGetState(FrameId frame);

void FrEnable(FrameId frame, uint32_t enable);  // message 12 when the disabled bit flips
uint32_t FrIsEnabled(FrameId frame);
uint32_t FrIsEnabledInTree(FrameId frame);
void FrShow(FrameId frame, uint32_t show);  // message 44 when the hidden bit flips
uint32_t FrIsVisible(FrameId frame);
uint32_t FrIsShown(FrameId frame);
uint32_t FrHasFocus(FrameId frame);
uint32_t FrIsMouseOver(FrameId frame);
void FrEnableRender(FrameId frame, uint32_t on);
void FrEnableContentNotice(FrameId frame, uint32_t on);
void FrSetHideWithInterface(FrameId frame, uint32_t on);
// Interface show counter (starts at 0; shown while >= 0).
void FrShowInterface(uint32_t show);
uint32_t FrIsInterfaceShown();

// ---- Frame system start, stop and clock -----------------------------------------

// Creates the root frame (id 1 on a fresh start); a second root is fatal.
FrameId FrFrameSystemStart();
// Destroys the root and with it every frame, and resets every module of the
// frame system core (ids, classes, subscriptions, forms, timers, queue).
void FrFrameSystemStop();
// The root's id; asking before it exists is fatal.
FrameId FrGetRoot();
// Moves the ids released since the last call to the free list (called on each
// time event with a positive frame time).
void FrRecycleIds();
