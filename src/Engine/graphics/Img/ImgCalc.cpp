/*
 * Works out how many mip levels an image has and how many bytes a level takes, with sides rounded
 * up to whole blocks.
 */
#include "Engine/graphics/Img/ImgCalc.h"

#include "Base/rtl/EdAssert.h"

uint32_t ImgCalcMipCount(const ImgSize* size) {
    ASSERTMSG(size->width != 0 && size->height != 0, "ImgCalc: empty size");
    uint32_t n = size->width > size->height ? size->width : size->height;
    uint32_t k = 31;
    while (!(n >> k)) --k;
    // k is the highest set bit of the longer side; the count is k + 2 if the bit below is set too,
    // else k + 1: 256 and 300 give 9, 400 gives 10. Testing k == 0 first avoids a shift by k - 1.
    if (k == 0 || (n & (n - 1)) == 0 || !(n & (1u << (k - 1)))) return k + 1;
    return k + 2;
}

uint64_t pImgCalcLevelBytes(uint32_t bitsPerPixel, const ImgSize* blockSize, const ImgSize* size,
                            uint32_t level) {
    uint32_t bw = blockSize->width, bh = blockSize->height;
    ASSERTMSG(bw != 0 && (bw & (bw - 1)) == 0, "ImgCalc: block width");
    ASSERTMSG(bh != 0 && (bh & (bh - 1)) == 0, "ImgCalc: block height");
    uint64_t w = ImgCalcLevelSide(size->width, level);
    uint64_t h = ImgCalcLevelSide(size->height, level);
    w = (w + bw - 1) & ~uint64_t(bw - 1);
    h = (h + bh - 1) & ~uint64_t(bh - 1);
    // Absurd sizes saturate instead of wrapping, so callers comparing against a limit refuse them.
    constexpr uint64_t kMax = ~uint64_t(0);
    if (h > kMax / w) return kMax;
    uint64_t pixels = w * h;
    if (bitsPerPixel && pixels / 8 > kMax / bitsPerPixel) return kMax;
    // Dividing first keeps the product from overflowing: 10 pixels of 4 bits give 4 + 1 = 5 bytes.
    return pixels / 8 * bitsPerPixel + pixels % 8 * bitsPerPixel / 8;
}

uint64_t ImgCalcLevelBytes(ImgFormat format, const ImgSize* size, uint32_t level) {
    ImgSize block;
    ImgFormatGetBlockSize(&block, format);
    return pImgCalcLevelBytes(ImgFormatGetBits(format), &block, size, level);
}

uint32_t ImgCalcNormalizeLevels(const ImgSize* size, uint32_t levels) {
    uint32_t full = ImgCalcMipCount(size);
    return (levels == 0 || levels > full) ? full : levels;
}
