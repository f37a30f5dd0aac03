#pragma once
// Image blocks: one heap block holding a table of level addresses, an
// optional 1024-byte palette and the levels, smallest first. A cube block
// holds six face addresses and six such images without palette.
//
// Sizes may come from files, so the allocators refuse (return null) a zero
// side or a block larger than IMG_MAX_BLOCK_BYTES instead of overflowing.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"

// One word of a level table: the address of a level, or 0 past the last level.
using ImgImage = uint8_t*;

// Largest image or cube block the allocators lay out.
constexpr uint64_t IMG_MAX_BLOCK_BYTES = 0x40000000u;

constexpr uint32_t IMG_PALETTE_BYTES = 1024;

// Words of the level table for a level count: max(levels + 5, 12).
inline uint32_t ImgMemTableWords(uint32_t levels) { return levels + 5 > 12 ? levels + 5 : 12; }

// New image block; *outPalette (when given) receives the palette or null.
// Returns null for a zero side or an absurd size. Free with MemFree.
ImgImage* ImgImageAlloc(ImgFormat format, const ImgSize* size, uint32_t levels,
                        uint8_t** outPalette);

// New cube block: six face level tables. Null for a zero side or an absurd size.
ImgImage** ImgCubeAlloc(ImgFormat format, const ImgSize* size, uint32_t levels);

// Changes the level count of an image (new size of level 0); the block may
// move, then the old one is freed. Null (old block untouched) for a zero side
// or an absurd size.
ImgImage* ImgImageSetLevels(ImgImage* image, ImgFormat format, const ImgSize* size,
                            uint32_t levels);

// 1 when the block has exactly the layout ImgImageAlloc gives, else 0.
uint32_t ImgImageValidate(ImgImage* image, ImgFormat format, const ImgSize* size, uint32_t levels,
                          uint32_t hasPalette);
uint32_t ImgCubeValidate(ImgImage** cube, ImgFormat format, const ImgSize* size, uint32_t levels);
