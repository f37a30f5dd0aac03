#pragma once
// The frame system's way to the graphics engine's fonts: frame text measures
// and builds its models through this table; the driver, the render cache,
// the content layers and models and the cursors call the engine's functions
// themselves.
//
// Filled by the program (src/Products/Zv) at UI start, before FrInitialize,
// with the graphics engine's functions; called only by the frame system. An
// unfilled slot is a fault of the program: the callers assert on it.

#include <cstdint>

#include "Base/rtl/Handle.h"

// Graphics handles as the frame system passes them along (opaque here).
using HFrModel = HHandle;
using HFrGeoset = HHandle;
using HFrMaterial = HHandle;
using HFrTexture = HHandle;
using HFrFont = HHandle;

struct FrGraphics {
    // ---- Frame text
    // How many characters fit into maxWidth when a cell is size units tall,
    // and the width they take (either out pointer may be null, not both).
    void (*fontMeasure)(HFrFont font, const char16_t* text, uint32_t length, float maxWidth,
                        float size, uint32_t flags, uint32_t* count, float* width);
    // A model of the text drawn size units tall at origin, clipped to clip
    // {x0, y0, x1, y1}; colour points at a {B, G, R, A} word.
    HFrModel (*fontBuildModel)(HFrFont font, const char16_t* text, uint32_t length, float size,
                               const float origin[2], const float clip[4], const uint32_t* colour,
                               uint32_t flags);
};

// The table in force; every slot is null until the program installs one.
inline FrGraphics& FrGraphicsTable() {
    static FrGraphics table{};
    return table;
}

// Installs the program's table (null: empties it).
inline void FrSetGraphics(const FrGraphics* graphics) {
    FrGraphicsTable() = graphics ? *graphics : FrGraphics{};
}
