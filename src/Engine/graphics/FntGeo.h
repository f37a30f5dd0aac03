#pragma once
// Glyph placement with band profiles (the profile cursor) and the textured
// quads of a text image's strips.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/FntBand.h"
#include "Engine/graphics/FntHash.h"

// Pen position and the right edge reached in each of 4 horizontal bands.
struct FntCursor {
    uint32_t x;
    uint32_t band[4];
};

void FntCursorClear(FntCursor* c);
void FntCursorSet(FntCursor* c, uint32_t v);
// Moves the pen and every band past the rightmost edge plus gap; returns that edge.
uint32_t FntCursorBreak(FntCursor* c, uint32_t gap);
// Where the glyph with this profile goes (force: place by profile even when
// it is not measured).
uint32_t FntCursorPlace(FntCursor* c, const FntGlyph* profile, uint32_t gap, uint32_t force);
// Advances past the placed glyph; returns the rightmost edge reached.
uint32_t FntCursorAdvance(FntCursor* c, const FntGlyph* profile, uint32_t advance);

struct FntVertex {
    float x, y, z;
    float u, v;
};

// One textured quad per strip of the text image, drawn from pen (raised to
// clipOrigin) at height units for size[1] source rows; pageStarts gets the
// cumulative vertex count at the end of each page (pageStarts[0] = 0).
void FntGeoBuild(const float pen[3], const float clipOrigin[2], float height,
                 const uint32_t size[2], const FntBandImage* img, uint32_t stripCount,
                 Array<FntVertex>* vertices, Array<uint16_t>* indices, Array<uint32_t>* pageStarts);
