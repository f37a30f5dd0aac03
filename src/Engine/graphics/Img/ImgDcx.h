#pragma once
// DCX files, the multi-page container of PCX files, read and written as a mip
// chain: page i is level i, each page half the size of the one before.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

constexpr uint32_t IMG_DCX_MAGIC = 987654321u;
constexpr uint32_t IMG_DCX_MAX_PAGES = 1024;

uint32_t ImgDcxParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels);
void ImgDcxDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Writes RGB 888, L 8 and P 8 with 1 to 1024 levels.
uint32_t ImgDcxWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
