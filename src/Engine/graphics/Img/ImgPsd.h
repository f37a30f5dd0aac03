#pragma once
// Photoshop PSD files (big-endian): the merged image of greyscale, indexed
// and RGB files at 8 bits per channel, raw or PackBits; layers, resources and
// masks are skipped when reading and written empty.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

uint32_t ImgPsdParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels);
void ImgPsdDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Writes ARGB 8888, RGB 888, L 8 and P 8, one level, raw.
uint32_t ImgPsdWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
