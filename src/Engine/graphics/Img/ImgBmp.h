#pragma once
// Windows bitmap files: 8-bit palettized (raw or RLE8) and 16-, 24- and
// 32-bit files (raw or with bit-field masks). A negative height marks a file
// stored top-down; it is read as such.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

uint32_t ImgBmpParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels);
void ImgBmpDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Writes XRGB 8888, RGB 888, RGB 565, RGB 555 and P 8, one level.
uint32_t ImgBmpWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
// The same, with P 8 stored as RLE8 when that is smaller.
uint32_t ImgBmpWriteRle(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                        const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
