#pragma once
// HTEX and HTTX textures: DXT blocks with runs of transparent, constant-alpha
// and solid-colour blocks coded in a small bit stream and the other blocks
// stored as plain words. HTTX also leaves out the mirrored border blocks of
// 256x256 DXT2/DXT3 textures. Files come from the network: the probe checks
// everything the decoder relies on.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

constexpr uint32_t IMG_HTEX_MAGIC = 0x58455448u;  // "HTEX" read as a little-endian word
constexpr uint32_t IMG_HTTX_MAGIC = 0x58545448u;  // "HTTX"

// Chunk flags (the passes of a level).
enum : uint32_t {
    IMG_HTEX_TRANSPARENT = 1,
    IMG_HTEX_ALPHA4 = 2,
    IMG_HTEX_ALPHA8 = 4,
    IMG_HTEX_SOLID = 8,
    IMG_HTEX_MIRROR = 16,
};

// 1 when the data is a well-formed HTEX or HTTX file; reports its format,
// size and number of stored levels.
uint32_t ImgHtexProbe(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                      uint32_t* levels);

// Fills the levels of an image allocated for what the probe reported.
void ImgHtexDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                   uint32_t levels, uint8_t** levelTable, const uint32_t* palette);

// Writers: 1 and the file in out, or 0 when the format or size is refused.
uint32_t ImgHtexWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                      const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out);
uint32_t ImgHttxWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                      const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out);
uint32_t ImgHtexEncode(uint8_t* const* levelTable, ImgFormat format, const ImgSize* imgSize,
                       uint32_t levels, uint32_t magic, Array<uint8_t>* out);
