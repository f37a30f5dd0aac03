#pragma once
// Glyph converters: turn the 8-bit intensities of a text image into texels
// of 1, 2 or 4 bytes through a colour table (17 rows of 256 entries), with
// an optional glyph effect that picks the row from the pixel's neighbours.

#include <cstdint>

// Converts levelCount levels of the srcSize[0] x srcSize[1] image into the
// destination levels at dstOrigin (level 0 texels; dstWidth at least the
// source width). An effect combination without a converter is logged and
// drawn plain. Effect bit 1 is ignored.
void FontConvert(uint8_t** dstLevels, const uint32_t dstOrigin[2], uint32_t dstWidth,
                 const uint8_t** srcLevels, const uint32_t srcSize[2], uint32_t levelCount,
                 uint32_t effects, const uint32_t* colourTable, uint32_t bytesPerTexel);
