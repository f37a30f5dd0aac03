#pragma once
// The card carousel's geometry: the bevelled card frame (four rigid rounded
// corners, one bone each, joined by straight edges that stretch when the
// bones move), its generated radial highlight texture, and the two rings of
// the selected card's moving glow.

#include <cstdint>

#include "Base/rtl/Array.h"

// A vertex of the card frame (format position, matrix index, normal, one
// texture set).
struct CardVertex {
    float position[3];
    uint32_t bone;  // 0 upper left, 1 upper right, 2 lower left, 3 lower right
    float normal[3];
    float u, v;
};
// A vertex of the glow rings and the face quad (position, one texture set).
struct CardQuadVertex {
    float position[3];
    float u, v;
};

// Half the side of the square whose corners the frame's bones carry.
constexpr float UI_CARD_CORNER = 0.18036f;
constexpr uint32_t UI_CARD_RADIAL_SIDE = 32;
constexpr uint32_t UI_CARD_GLOW_VERTICES = 10;
constexpr uint32_t UI_CARD_GLOW_INDICES = 24;
// Depth of the glow rings (in front of the picture).
constexpr float UI_CARD_GLOW_Z = -0.015f;
// How far inside the card's rectangle the glow reaches.
constexpr float UI_CARD_GLOW_INSET = 0.0234375f;

// The frame mesh, vertices ordered by bone (each bone's vertices one run),
// triangles as 16-bit indices.
void UiCardSelectFrameMesh(Array<CardVertex>* vertices, Array<uint16_t>* indices);
// Texel (x, y) of the radial texture, 0xAARRGGBB: with u, v = 2 (x / 32 -
// 0.5), 2 (y / 32 - 0.5) and s = max(1 - sqrt(u^2 + v^2), 0), grey
// floor(200 s^2) at full alpha.
uint32_t UiCardSelectRadialTexel(uint32_t x, uint32_t y);
// One glow ring over rect {left, top, right, bottom} (y up, top the lower
// edge): part 0 takes v 0.5 on the outline and 1 on the inset line, part 1 v
// 0 and 0.5.
void UiCardSelectGlowRing(const float rect[4], uint32_t part,
                          CardQuadVertex out[UI_CARD_GLOW_VERTICES]);
extern const uint16_t kUiCardGlowIndices[UI_CARD_GLOW_INDICES];

constexpr uint32_t UI_CARD_FACE_VERTICES = 4;
constexpr uint32_t UI_CARD_FACE_INDICES = 6;
// Depth of the picture (in front of the frame).
constexpr float UI_CARD_FACE_Z = -0.005f;
// The picture quad over rect {left, top, right, bottom} (y up, top the lower
// edge) showing the texture rectangle {uMin, vMin, uMax, vMax}: (left, top)
// takes (uMin, vMax), (left, bottom) (uMin, vMin), (right, top) (uMax,
// vMax), (right, bottom) (uMax, vMin); its triangles face the camera, so
// the pointer's ray finds them.
void UiCardSelectFaceQuad(const float rect[4], const float uv[4],
                          CardQuadVertex out[UI_CARD_FACE_VERTICES]);
extern const uint16_t kUiCardFaceIndices[UI_CARD_FACE_INDICES];
