#pragma once
// Margin placement: a window's layout code places its child frames one after
// another inside a shrinking free rectangle (frame coordinates of the
// parent's client area, y upward), or measures the same sequence without
// moving anything to learn how large the window must be.
//
//   FrameRect free{0, 0, 200, 300};
//   MarginsPlace(title, MARGINS_TOP | MARGINS_FILL_WIDTH | MARGINS_CONSUME_HEIGHT, &free, nullptr);
//   MarginsPlace(ok, MARGINS_BOTTOM | MARGINS_RIGHT | MARGINS_CONSUME_HEIGHT, &free, nullptr);

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

// MarginsFlags.
enum : uint32_t {
    MARGINS_BOTTOM = 0x1,
    MARGINS_CENTRE = 0x2,
    MARGINS_LEFT = 0x4,
    MARGINS_RIGHT = 0x8,
    MARGINS_TOP = 0x10,
    MARGINS_FILL_WIDTH = 0x20,
    MARGINS_FILL_HEIGHT = 0x40,
    MARGINS_CONSUME_WIDTH = 0x80,
    MARGINS_CONSUME_HEIGHT = 0x100,
};

// Flags of a MarginsConstraint.
enum : uint32_t {
    MARGINS_FIXED_WIDTH = 1,
    MARGINS_MAX_WIDTH = 2,
    MARGINS_MIN_WIDTH = 4,
    MARGINS_FIXED_HEIGHT = 8,
    MARGINS_MAX_HEIGHT = 16,
    MARGINS_MIN_HEIGHT = 32,
};

struct MarginsConstraint {
    uint32_t flags;  // below 64
    float width;
    float height;
    // Written by every placement.
    float x, y, outWidth, outHeight;
};

void MarginsPlace(FrameId frame, uint32_t flags, FrameRect* rect, MarginsConstraint* constraint);
void MarginsMeasure(FrameId frame, uint32_t flags, FrameRect* rect, FrSize* extent,
                    MarginsConstraint* constraint);
// Side flags: 1 bottom, 4 left, 8 right, 16 top (at least one).
void MarginsInset(uint32_t sides, FrameRect* rect, float amount);
void MarginsInsetAccumulate(uint32_t sides, FrameRect* rect, float amount, FrSize* extent);
