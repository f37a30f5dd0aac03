#pragma once
// Mouse cursors: which cursor image is shown, and showing it, as the
// device's hardware cursor or, on a device without one, as a small textured
// quad drawn on top of the interface.
//
// Six standard cursors (0 default; 2 to 5 the resize cursors of the
// non-client area), a cache of cursor images loaded by file name, and a
// cursor of each frame's own. The cursor of the mouse-over frame wins (a
// frame without its own shows standard cursor 0, not its parent's); without
// a mouse-over frame the current standard cursor applies.
//
//   FrSetStandardCursor(0, u"Cursor.dds", {0, 0});   // the game's arrow
//   FrSetCursorImage(handle, u"Grab.dds", {16, 16}); // shown at once
//
// The module also owns the cursor frame, a frame that follows the mouse
// (drag images). Everything lives from the first frame's creation to the
// last frame's destruction.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrMouse.h"

constexpr uint32_t FR_CURSOR_STANDARD_COUNT = 6;
constexpr uint32_t FR_CURSOR_FRAME_CHILD_ID = 0xFFFFFFFEu;

struct FrCursorHotspot {
    uint32_t x, y;  // pixels of the image from its top-left
};

void FrSetStandardCursor(uint32_t index, const char16_t* imageName, FrCursorHotspot hotspot);
// The frame's cursor becomes a copy of standard cursor index.
void FrSetCursor(FrameId frame, uint32_t index);
// The frame's cursor takes the named image and is shown at once.
void FrSetCursorImage(FrameId frame, const char16_t* imageName, FrCursorHotspot hotspot);
void FrSetCursorName(FrameId frame, const char16_t* imageName);
// The frame's cursor gets the texture's picture and keeps its hotspot.
void FrSetCursorId(FrameId frame, HFrTexture texture);
void FrClearCursor(FrameId frame);
// A counter: 1 adds one, 0 takes one; the cursor shows while it is 0 or more.
void FrShowCursor(uint32_t show);
FrameId FrCreateCursorFrame(uint32_t style, FrameProc proc, FrWord param, FrSize size,
                            FrPoint hotOffset);
void FrCloseCursorFrame();

// ---- For the other modules of the frame system ----------------------------------

// The mouse-over frame changed (0: none).
void FrCursorUpdate(FrameId frame);
// The standard cursor that applies without a mouse-over frame.
void FrCursorSetStandard(uint32_t index);
// Before a move is routed.
void FrCursorOnMouseMove(const FrMouseEvent* event);
void FrCursorOnScreenSize();
// Per drawn frame: the hardware cursor, then (after the interface) the drawn one.
void FrCursorApply();
void FrCursorDraw();
// Frame creation and destruction.
void FrCursorInit();
void FrCursorFree(FrameId frame);
uint32_t FrCursorIsCursorFrame(FrameId frame);
void FrCursorCloseFrame();

// For tests and diagnostics: the drawn cursor's model (0 with a hardware
// cursor), the texture and hotspot shown, and the named images cached.
HFrModel FrCursorGetModel();
HFrTexture FrCursorGetShownTexture(FrCursorHotspot* hotspot);
uint32_t FrCursorNamedImageCount();
