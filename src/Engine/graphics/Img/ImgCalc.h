#pragma once
// Mip level counts and byte sizes of image levels.

#include <cstdint>

#include "Engine/graphics/Img/ImgFmt.h"

// Side of level i of an image side: max(side >> i, 1), defined for every i.
inline uint32_t ImgCalcLevelSide(uint32_t side, uint32_t level) {
    uint32_t s = level < 32 ? side >> level : 0;
    return s ? s : 1;
}

// Number of levels of a full chain; both sides must be non-zero.
uint32_t ImgCalcMipCount(const ImgSize* size);

// Byte size of one level, in 64 bits; sizes beyond 64 bits saturate at UINT64_MAX.
uint64_t ImgCalcLevelBytes(ImgFormat format, const ImgSize* size, uint32_t level);
uint64_t pImgCalcLevelBytes(uint32_t bitsPerPixel, const ImgSize* blockSize, const ImgSize* size,
                            uint32_t level);

// A level count of 0 or above the full chain means the full chain.
uint32_t ImgCalcNormalizeLevels(const ImgSize* size, uint32_t levels);
