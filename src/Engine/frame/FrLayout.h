#pragma once
// Child layout: a frame can place its children with a list of layout items.
// Each item names a child by child id and says where it goes relative to the
// previous item, to a named item, or to one of nine regions of the frame, and
// how large it may be. The rectangle part measures with it (when a frame does
// not answer message 46 itself) and places the children in the layout pass.
// Coordinates are frame units from the container's lower-left, y upward.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

// FrLayoutFlags.
enum : uint32_t {
    FR_LAYOUT_ABOVE = 0x1,
    FR_LAYOUT_RIGHT_OF = 0x2,
    FR_LAYOUT_LEFT_OF = 0x4,
    FR_LAYOUT_BELOW = 0x8,
    FR_LAYOUT_BAND = 0x10,
    FR_LAYOUT_SPACING = 0x20,
    FR_LAYOUT_BOTTOM = 0x40,
    FR_LAYOUT_CENTRE = 0x80,
    FR_LAYOUT_LEFT = 0x100,
    FR_LAYOUT_RIGHT = 0x200,
    FR_LAYOUT_TOP = 0x400,
    FR_LAYOUT_REGION = 0x800,
    FR_LAYOUT_FILL_WIDTH = 0x10000,
    FR_LAYOUT_FILL_HEIGHT = 0x20000,
    FR_LAYOUT_NO_HEIGHT = 0x40000,
    FR_LAYOUT_NO_WIDTH = 0x80000,
    FR_LAYOUT_MATCH_REF = 0x100000,
    FR_LAYOUT_LIMIT_TO_REF = 0x200000,
    FR_LAYOUT_AT_LEAST_REF = 0x400000,
    FR_LAYOUT_MAX = 0x800000,
    FR_LAYOUT_MIN = 0x1000000,
    FR_LAYOUT_OFFSET = 0x2000000,
    FR_LAYOUT_HIDDEN_NO_SPACE = 0x4000000,
};

// Reference id: the item placed just before.
constexpr uint32_t FR_LAYOUT_PREVIOUS = 0xFFFFFFFFu;

void FrLayoutAdd(FrameId frame, uint32_t childId, uint32_t flags, uint32_t refChildId);

// ---- For the other modules of the frame system ----------------------------------

// Size the children need within max ({0, 0} without items).
FrSize FrLayoutMeasure(FrameId frame, FrSize max);
// Places every child that has an item within the client size.
void FrLayoutArrange(FrameId frame, FrSize client);
