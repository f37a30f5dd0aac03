#pragma once
// Tips: a frame registers a tip (a frame procedure, a style and a data
// block); when the mouse part reports the frame under the cursor, the tip
// frame of the previous one is destroyed and a new one is built from the
// registration, measured and placed beside the frame. There is no delay: the
// tip follows the hover change at once.
//
//   FrSetTip(button, 0, MyTipProc, &info, sizeof info);  // the tip frame's create parameter
//   FrSetTipPlacement(button, FR_TIP_RIGHT | FR_TIP_TOP, FR_TIP_LEFT | FR_TIP_BOTTOM, {4, 0});
//
// At most one tip frame exists: a child of the root with child id
// 0xFFFFFFFF that never takes the mouse.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

// Placement flags (FrTipPlacement) of both the anchor and the alignment
// word. Neither left nor right: the horizontal centre; neither bottom nor
// top: the vertical centre.
enum : uint32_t {
    FR_TIP_BOTTOM = 1,
    FR_TIP_LEFT = 2,
    FR_TIP_RIGHT = 4,
    FR_TIP_TOP = 8,
};
// Defaults: the tip's bottom-left corner on the owner's top-right corner.
constexpr uint32_t FR_TIP_DEFAULT_ANCHOR = FR_TIP_RIGHT | FR_TIP_TOP;
constexpr uint32_t FR_TIP_DEFAULT_ALIGN = FR_TIP_LEFT | FR_TIP_BOTTOM;
constexpr uint32_t FR_TIP_CHILD_ID = 0xFFFFFFFFu;

// With a size the data block is copied and the copy is the create
// parameter; with size 0 only the pointer is kept.
void FrSetTip(FrameId frame, uint32_t style, FrameProc proc, const void* data, uint32_t size);
void FrSetTipPlacement(FrameId frame, uint32_t anchorFlags, uint32_t alignFlags, FrPoint offset);
// Forgets the procedure and data (the placement stays).
void FrClearTip(FrameId frame);
uint32_t FrHasTip(FrameId frame);
// The tip's procedure (null: none) and, when data is given, its data block.
FrameProc FrGetTip(FrameId frame, const void** data);

// ---- For the other modules of the frame system ----------------------------------

// The frame under the mouse (0: none), on every hover update and during drags.
void FrTipHover(FrameId frame);
uint32_t FrTipIsTipFrame(FrameId frame);
// The tip frame shown now, or 0.
FrameId FrTipGetFrame();
// Frame destruction.
void FrTipFree(FrameId frame);
