#pragma once
// The selection animation: a frame that marks a selected item with a ring
// around its rectangle whose texture (archive file 164397) runs around the
// ring, half a turn a second (a fifth with style 0x400, which also makes
// the ring thinner). It takes no part in layout or input; its owner places
// it over the selected item.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_ANIM_SELECTION_FILE = 164397;
constexpr uint32_t UI_ANIM_SELECTION_THIN = 0x400;

// One part of the ring over the rectangle {0, 0, width, height}: ten
// vertices {x, y, z, u, v} (the outer corners clockwise from the upper left
// and back to it, then the same corners inset), 24 indices of four quads.
struct UiAnimSelectionRing {
    float vertices[10][5];
    uint16_t indices[24];
};
void UiAnimSelectionBuildRing(uint32_t style, float width, float height, float vOuter, float vInner,
                              float phase, UiAnimSelectionRing* out);
float UiAnimSelectionThickness(uint32_t style);
float UiAnimSelectionSpeed(uint32_t style);
// The phase after dt seconds at speed turns a second (kept in 0..1).
float UiAnimSelectionAdvance(float phase, float speed, float dt);

uint32_t UiCtlAnimSelection(FrameMsg* msg, FrWord w, FrWord l);
