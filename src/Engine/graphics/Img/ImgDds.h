#pragma once
// DirectDraw Surface files (one surface or six cube faces, largest level
// first; block formats by their four-character codes, the others by their
// masks and bit count) and headerless raw pixels.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

// Kinds of surface a DDS probe reports.
enum : uint32_t {
    IMG_DDS_PLAIN = 0,
    IMG_DDS_VOLUME = 1,
    IMG_DDS_CUBE = 2,  // all six faces present, and the data holds them
};

uint32_t ImgDdsParseHeader(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                           uint32_t* levels, uint32_t* cubeKind);
// The common probe shape: the cube kind is dropped.
uint32_t ImgDdsProbe(const uint8_t* data, uint32_t dataSize, ImgFormat* format, ImgSize* size,
                     uint32_t* levels);
// Reads the first surface.
void ImgDdsDecode(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette);
// Reads six faces of a file the probe reported as IMG_DDS_CUBE, in file order.
void ImgDdsDecodeCube(const uint8_t* data, uint32_t dataSize, ImgFormat format, const ImgSize* size,
                      uint32_t levels, uint8_t** const faceTables[6]);
// Writes every format but P 8.
uint32_t ImgDdsWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
// Level 0's width x height x bits / 8 bytes, no header; every format but P 8.
uint32_t ImgRawWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out);

// Bytes of the first levels of one surface.
uint64_t pImgDdsCalcDataBytes(uint32_t bitsPerPixel, const ImgSize* blockSize, const ImgSize* size,
                              uint32_t levels);
