#pragma once
// Colour tables for glyph text: per texel format, colour and intensity
// breakpoints, 17 rows of 256 texels indexed by glyph intensity (row 0 the
// plain colour ramp, rows 1..16 the glyph over a black effect of rising
// opacity). Tables are built once, shared, and freed after 6000 frames
// without use.

#include <cstdint>

// Row 0 of the table for the key (rows 1..16 follow at 256-entry steps), in
// the texels of the format (an ImgFormat).
// colour is {blue, green, red, alpha}; highRange[0] must not be 0.
const uint32_t* FntColorGet(uint32_t format, const uint8_t colour[4], const uint8_t lowRange[2],
                            const uint8_t highRange[2]);
// Once per frame with force 0 (ages the tables, frees the stale ones);
// force 1 frees them all.
void FntColorPurge(uint32_t force);
// The number of tables kept.
uint32_t FntColorTableCount();
// Frees every table.
void FntColorShutdown();
