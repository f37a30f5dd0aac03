#pragma once
// The compass's graphics: textures and materials of its archive images, and
// the models the components draw with.

#include <cstdint>

#include "Base/rtl/Handle.h"

constexpr uint32_t COMPASS_MODEL_LAYER = 6;  // the interface models' render layer
constexpr uint32_t COMPASS_MAT_FLAGS = 0x3E0;

// The texture of an archive file; 0 when it cannot be read.
HHandle CompassTextureFromFile(uint32_t fileId, uint32_t textureFlags);
// A one-stage material over the texture (0 for none); the caller closes it.
HHandle CompassMaterial(HHandle texture, uint32_t op, uint32_t stageWord, uint32_t blend,
                        uint32_t transformSlot = 0);
// The compass's image sheets (the hero flag buttons, the flags) are laid out
// as frame image lists: equal cells row by row on a page, drawn by a
// one-stage material of stage operation 7 and stage word 18 (no texture
// transform), each cell sampled half a texel inside its edges.
constexpr uint32_t COMPASS_SHEET_STAGE_OP = 7, COMPASS_SHEET_STAGE_WORD = 18;
constexpr uint32_t COMPASS_SHEET_TEXTURE_FLAGS = 112;
// The texture rectangle {u0, v0, u1, v1} of a cell of cellW x cellH texels
// on a page of pageW x pageH.
void CompassSheetCellUv(uint32_t cell, uint32_t cellW, uint32_t cellH, uint32_t pageW,
                        uint32_t pageH, float out[4]);
// A rectangle model {left, top, right, bottom} under a one-stage material, layer 6.
HHandle CompassRectModel(HHandle texture, const float rect[4], uint32_t uvLayout, uint32_t op,
                         uint32_t stageWord, uint32_t blend);

#include <vector>

#include "Products/Zv/Map/CompassCanvas.h"

// A vertex of the compass's dynamic geometry (position, colour, one texture set).
struct CompassVertex {
    float x, y, z;
    uint32_t colour;  // 0xAARRGGBB
    float u, v;
};
constexpr uint32_t COMPASS_VERTEX_FVF = 265;

// The ribbons of the drawn lines in the disc rectangle's units (y down,
// without its top): a Catmull-Rom spline through each line's points, 3.84
// units wide, kept inside the circle of 0.375 of the width. A line of c points
// gives (c + 3 (c - 1)) vertex pairs and 4 (c - 1) quads; a line that would
// not fit the 16-bit indices is left out.
void CompassRibbonBuild(const std::vector<CCompassCanvas::DrawnLine>& lines, float width,
                        float height, std::vector<CompassVertex>* vertices,
                        std::vector<uint16_t>* indices);
