#pragma once
// Palette matching: the inverse table that maps every RGB 565 colour to its
// best opaque palette entry, and the question whether a palette has alpha.

#include <cstdint>

// 65537 bytes: entries 0..65535 are palette indexes for RGB 565 colours,
// entry 65536 the index used for pixels that are not opaque enough.
using ImgPalInverse = uint8_t;

constexpr uint32_t IMG_PAL_INVERSE_BYTES = 65537;

ImgPalInverse* ImgPalCreateInverse(const uint32_t palette[256]);
void ImgPalFreeInverse(ImgPalInverse* inverse);
uint32_t ImgPalHasAlpha(const uint32_t palette[256]);
