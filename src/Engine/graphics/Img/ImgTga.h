#pragma once
// Truevision TGA files: colour-mapped, true-colour and grey images, raw or
// run-length encoded, in any of the four orientations; written bottom-up and
// run-length encoded whenever that is smaller.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

uint32_t ImgTgaParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels);
void ImgTgaDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Writes ARGB 8888, ARGB 1555, RGB 888, RGB 555, L 8, A 8 and P 8, one level.
uint32_t ImgTgaWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
