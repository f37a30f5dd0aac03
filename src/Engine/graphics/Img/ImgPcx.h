#pragma once
// ZSoft PCX files, version 5, 8 bits per plane: RGB (three planes), grey and
// 256-colour palettized (one plane), run-length encoded.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

uint32_t ImgPcxParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels);
void ImgPcxDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Writes RGB 888, L 8 and P 8, one level.
uint32_t ImgPcxWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
