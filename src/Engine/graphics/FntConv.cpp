/*
 * Converts 8-bit intensity images to texels, one mip level after another. A row procedure chosen
 * by texel size and effect bits gives a table row and an intensity for each pixel, and a shared
 * loop looks up the texel and stores it in 1, 2 or 4 bytes. Shadows and glows only choose a row
 * from nearby pixels; the blending is already in the colour table. Nothing is kept between calls.
 */
#include "Engine/graphics/FntConv.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

namespace {

// Row (0..16) of the colour table for one pixel, and the intensity looked up.
using RowProc = void (*)(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y,
                         uint32_t* row, uint32_t* index);

uint32_t At(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y) {
    return src[y * size[0] + x];
}

// Sum of the pixels within radius r of (x, y) inside the image.
uint32_t Around(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t r) {
    uint32_t sum = 0;
    // x - r would wrap below zero near the left or top edge. With x = 1 and r = 2 the window is
    // columns 0..3.
    const uint32_t x0 = x >= r ? x - r : 0, y0 = y >= r ? y - r : 0;
    for (uint32_t yy = y0; yy <= y + r && yy < size[1]; ++yy)
        for (uint32_t xx = x0; xx <= x + r && xx < size[0]; ++xx) sum += At(src, size, xx, yy);
    return sum;
}

// Intensities 1..15 give row 1 and 255 gives row 16, the last one, so the result fits the table.
uint32_t ShadeRow(uint32_t s) { return s ? s / 16 + 1 : 0; }

void Plain(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
           uint32_t* index) {
    *row = 0;
    *index = At(src, size, x, y);
}

// Takes the larger of the pixel and its left neighbour, which widens ink by one column to the
// right. It reads the source, not the output, so the widening does not run on along the row.
void Bold(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
          uint32_t* index) {
    const uint32_t v = At(src, size, x, y);
    const uint32_t left = x > 0 ? At(src, size, x - 1, y) : 0;
    *row = 0;
    *index = left != 0 && left > v ? left : v;
}

void Inverse(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
             uint32_t* index) {
    *row = 0;
    *index = 255 - At(src, size, x, y);
}

// Half the 3 x 3 sum, capped at 255, picks the row. A lone neighbour of 100 gives 50 and so row 4.
void Glow(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
          uint32_t* index) {
    const uint32_t s = Around(src, size, x, y, 1);
    *row = s < 2 ? 0 : (s / 2 < 255 ? s / 2 : 255) / 16 + 1;
    *index = At(src, size, x, y);
}

// Looking up and to the left makes the shade fall down and to the right of the ink. The first row
// and column have no such neighbour and use row 0.
void ShadowUpLeft(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
                  uint32_t* index) {
    *row = x > 0 && y > 0 ? ShadeRow(At(src, size, x - 1, y - 1)) : 0;
    *index = At(src, size, x, y);
}

// The mirror case: the shade falls up and to the left of the ink, and the last row and column use
// row 0.
void ShadowDownRight(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y,
                     uint32_t* row, uint32_t* index) {
    *row = x + 1 < size[0] && y + 1 < size[1] ? ShadeRow(At(src, size, x + 1, y + 1)) : 0;
    *index = At(src, size, x, y);
}

void WideGlow(const uint8_t* src, const uint32_t size[2], uint32_t x, uint32_t y, uint32_t* row,
              uint32_t* index) {
    // The 5 x 5 sum over 12 is weaker per pixel than the 3 x 3 glow: a lone 255 gives 21 and so
    // row 2.
    const uint32_t e = Around(src, size, x, y, 2) / 12;
    *row = e == 0 ? 0 : (e < 255 ? e : 255) / 16 + 1;
    *index = At(src, size, x, y);
}

struct Converter {
    uint32_t bytesPerTexel;
    uint32_t effects;
    RowProc row;
};

// The registered converters, looked up by (bytes per texel, effects).
const Converter* Find(uint32_t bytesPerTexel, uint32_t effects) {
    // Effects must match exactly, so combined bits such as 0x5 find nothing. Each of the three
    // texel sizes needs its 0x0 entry, since that is the fallback.
    static const Converter kConverters[] = {
        {1, 0x0, Plain},         {2, 0x0, Plain},         {4, 0x0, Plain},
        {2, 0x1, Bold},          {1, 0x4, Inverse},       {2, 0x4, Inverse},
        {4, 0x4, Inverse},       {2, 0x8, Glow},          {1, 0x10, ShadowUpLeft},
        {2, 0x10, ShadowUpLeft}, {4, 0x10, ShadowUpLeft}, {2, 0x20, ShadowDownRight},
        {2, 0x40, WideGlow},
    };
    for (const Converter& c : kConverters)
        if (c.bytesPerTexel == bytesPerTexel && c.effects == effects) return &c;
    return nullptr;
}

// dstPitch counts texels, not bytes. Source rows are read as tightly packed, size[0] bytes apart.
void Convert(const Converter* c, uint8_t* dst, uint32_t dstPitch, const uint8_t* src,
             const uint32_t size[2], const uint32_t* table) {
    for (uint32_t y = 0; y < size[1]; ++y) {
        uint8_t* out = dst + size_t(y) * dstPitch * c->bytesPerTexel;
        for (uint32_t x = 0; x < size[0]; ++x) {
            uint32_t row, index;
            c->row(src, size, x, y, &row, &index);
            const uint32_t texel = table[row * 256 + index];
            switch (c->bytesPerTexel) {
                case 1:
                    out[x] = static_cast<uint8_t>(texel);
                    break;
                case 2:
                    ByteStore16(out + 2 * x, texel);
                    break;
                default:
                    ByteStore32(out + 4 * x, texel);
                    break;
            }
        }
    }
}

}  // namespace

void FontConvert(uint8_t** dstLevels, const uint32_t dstOrigin[2], uint32_t dstWidth,
                 const uint8_t** srcLevels, const uint32_t srcSize[2], uint32_t levelCount,
                 uint32_t effects, const uint32_t* colourTable, uint32_t bytesPerTexel) {
    ASSERTMSG(dstWidth >= srcSize[0], "destination narrower than the text image");
    // The mask drops bit 1 and all bits above bit 6, so 0x22 is looked up as 0x20.
    const uint32_t masked = effects & 0x7D;
    const Converter* c = Find(bytesPerTexel, masked);
    if (c == nullptr) {
        LogPrintfA(2, "FontConvert(): No converter available for effects 0x%x", masked);
        c = Find(bytesPerTexel, 0);
        ASSERTMSG(c != nullptr, "no plain glyph converter for this texel size");
    }
    // Sizes, pitch and origin halve per level, sizes and pitch stopping at 1: a 64 x 4 image is 8
    // x 1 at level 3. An origin that is not a multiple of 1 << l is rounded down.
    for (uint32_t l = 0; l < levelCount; ++l) {
        const uint32_t size[2] = {srcSize[0] >> l ? srcSize[0] >> l : 1,
                                  srcSize[1] >> l ? srcSize[1] >> l : 1};
        const uint32_t pitch = dstWidth >> l ? dstWidth >> l : 1;
        uint8_t* dst = dstLevels[l] +
                       (size_t(dstOrigin[1] >> l) * pitch + (dstOrigin[0] >> l)) * c->bytesPerTexel;
        Convert(c, dst, pitch, srcLevels[l], size, colourTable);
    }
}
