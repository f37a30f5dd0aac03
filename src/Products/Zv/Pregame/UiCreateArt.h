#pragma once
// Small drawing helpers of the creation pages: an image control showing an
// archive file's texture (the material lives as long as the control) and a
// frame's size.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

// CrImageCreate flags.
enum : uint32_t {
    CR_IMAGE_GREY = 1,          // a card that cannot be chosen: drawn faded
    CR_IMAGE_PARENT_MOUSE = 2,  // presses on the picture go to its parent
};

// An image control (child id under parent) showing the texture of the
// archive file; with no texture it stays an empty frame.
FrameId CrImageCreate(FrameId parent, uint32_t style, uint32_t childId, uint32_t fileId,
                      const char16_t* name, uint32_t flags);
FrSize CrFrameSize(FrameId frame);
