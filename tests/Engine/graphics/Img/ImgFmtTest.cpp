/*
 * Checks the pixel format tables and conversions against expected values written out by hand or
 * computed from a formula. One group covers format properties, channel masks and single-pixel
 * conversion. The others cover the tables that convert between 4, 5, 6 and 8 bit channels, and the
 * 4-bit alpha weights. The tests share no mutable state and can run in any order. A bad format
 * number ends the process, so those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/graphics/Img/ImgAlpha.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgPrec.h"

namespace {

// Expected properties of one format. The channels are listed blue, green, red, alpha, so {5, 6, 5,
// 0} is RGB 565. alphaBits is a separate expectation from the alpha channel width: AL 8 has 8
// alpha bits but a channel width of 0.
struct FormatRow {
    const char16_t* name;
    uint32_t bits, alphaBits;
    ImgChannelBits channels;
    uint32_t flags;
};

// Indexed by format number, so the rows must stay in the order of the constants. A format added
// without a row would leave a null name here, which the name comparison cannot turn into a string.
const FormatRow kRows[IMG_FORMAT_COUNT] = {
    {u"ARGB 8888", 32, 8, {8, 8, 8, 8}, 0x0B2}, {u"XRGB 8888", 32, 8, {8, 8, 8, 0}, 0x012},
    {u"ARGB 4444", 16, 4, {4, 4, 4, 4}, 0x0B2}, {u"ARGB 1555", 16, 1, {5, 5, 5, 1}, 0x072},
    {u"RGB 888", 24, 0, {8, 8, 8, 0}, 0x012},   {u"RGB 565", 16, 0, {5, 6, 5, 0}, 0x012},
    {u"RGB 555", 16, 0, {5, 5, 5, 0}, 0x012},   {u"R 32F", 32, 0, {0, 0, 32, 0}, 0x100},
    {u"AL 88", 16, 8, {0, 0, 8, 8}, 0x1A4},     {u"AL 44", 8, 4, {0, 0, 4, 4}, 0x1A4},
    {u"AL 8", 8, 8, {0, 0, 8, 0}, 0x1A4},       {u"L 8", 8, 0, {0, 0, 8, 0}, 0x104},
    {u"A 8", 8, 8, {0, 0, 0, 8}, 0x0A2},        {u"P 8", 8, 1, {0, 0, 0, 0}, 0x078},
    {u"VU 88", 16, 0, {0, 0, 0, 0}, 0x400},     {u"DXT1", 4, 1, {0, 0, 0, 0}, 0x071},
    {u"DXT2", 8, 4, {0, 0, 0, 0}, 0x0B1},       {u"DXT3", 8, 4, {0, 0, 0, 0}, 0x0B1},
    {u"DXT4", 8, 4, {0, 0, 0, 0}, 0x0B1},       {u"DXT5", 8, 4, {0, 0, 0, 0}, 0x0B1},
    {u"DXTA", 4, 4, {0, 0, 0, 0}, 0x0A1},       {u"DXTL", 8, 0, {0, 0, 0, 0}, 0x011},
    {u"DXTN", 8, 0, {0, 0, 0, 0}, 0x201},
};

TEST(ImgFmt, TableOfEveryFormat) {
    for (ImgFormat f = 0; f < IMG_FORMAT_COUNT; ++f) {
        SCOPED_TRACE(f);
        const FormatRow& r = kRows[f];
        EXPECT_EQ(std::u16string(ImgFormatGetName(f)), std::u16string(r.name));
        EXPECT_EQ(ImgFormatGetBits(f), r.bits);
        EXPECT_EQ(ImgFormatGetAlphaBits(f), r.alphaBits);
        EXPECT_EQ(ImgFormatGetFlags(f), r.flags);
        const ImgChannelBits& c = ImgFormatGetChannelBits(f);
        EXPECT_EQ(c.blue, r.channels.blue);
        EXPECT_EQ(c.green, r.channels.green);
        EXPECT_EQ(c.red, r.channels.red);
        EXPECT_EQ(c.alpha, r.channels.alpha);
        ImgSize block{0, 0};
        // The call returns the pointer it was given as well as filling it.
        EXPECT_EQ(ImgFormatGetBlockSize(&block, f), &block);
        // Relies on the 4x4 block formats being numbered last, from DXT1 on; a pixel format added
        // after them would be expected to have 4x4 blocks.
        uint32_t side = f >= IMG_FORMAT_DXT1 ? 4 : 1;
        EXPECT_EQ(block.width, side);
        EXPECT_EQ(block.height, side);
    }
}

TEST(ImgFmt, Masks) {
    struct Case {
        ImgFormat f;
        // Blue, green, red, alpha. Luminance sits in the red slot, and AL 8 gives the same 0xFF
        // for red and alpha because one byte serves both. Formats without integer channels, such
        // as R 32F and DXT5, give four zeros.
        uint32_t m[4];
    } cases[] = {
        {IMG_FORMAT_ARGB8888, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
        {IMG_FORMAT_XRGB8888, {0xFF, 0xFF00, 0xFF0000, 0}},
        {IMG_FORMAT_ARGB4444, {0xF, 0xF0, 0xF00, 0xF000}},
        {IMG_FORMAT_ARGB1555, {0x1F, 0x3E0, 0x7C00, 0x8000}},
        {IMG_FORMAT_RGB565, {0x1F, 0x7E0, 0xF800, 0}},
        {IMG_FORMAT_AL88, {0, 0, 0xFF, 0xFF00}},
        {IMG_FORMAT_AL44, {0, 0, 0xF, 0xF0}},
        {IMG_FORMAT_AL8, {0, 0, 0xFF, 0xFF}},
        {IMG_FORMAT_A8, {0, 0, 0, 0xFF}},
        {IMG_FORMAT_VU88, {0, 0xFF00, 0xFF, 0}},
        {IMG_FORMAT_R32F, {0, 0, 0, 0}},
        {IMG_FORMAT_P8, {0, 0, 0, 0}},
        {IMG_FORMAT_DXT5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        uint32_t m[4];
        ImgFormatGetMasks(m, c.f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m[i], c.m[i]) << i;
    }
}

TEST(ImgFmt, FromMasks) {
    const uint32_t xrgb[4] = {0xFF, 0xFF00, 0xFF0000, 0};
    EXPECT_EQ(ImgFormatFromMasks(xrgb, 0), uint32_t(IMG_FORMAT_XRGB8888));
    const uint32_t al8[4] = {0, 0, 0xFF, 0xFF};
    EXPECT_EQ(ImgFormatFromMasks(al8, 1), uint32_t(IMG_FORMAT_AL8));
    const uint32_t al88[4] = {0, 0, 0xFF, 0xFF00};
    EXPECT_EQ(ImgFormatFromMasks(al88, 1), uint32_t(IMG_FORMAT_AL88));
    // The second argument marks the masks as luminance. Without it, a lone red mask beside alpha
    // matches no format.
    EXPECT_EQ(ImgFormatFromMasks(al88, 0), IMG_FORMAT_NONE);
    const uint32_t rgb565[4] = {0x1F, 0x7E0, 0xF800, 0};
    EXPECT_EQ(ImgFormatFromMasks(rgb565, 0), uint32_t(IMG_FORMAT_RGB565));
    const uint32_t a8[4] = {0, 0, 0, 0xFF};
    EXPECT_EQ(ImgFormatFromMasks(a8, 0), uint32_t(IMG_FORMAT_A8));
    const uint32_t none[4] = {0, 0, 0, 0};
    // P 8 and the DXT formats also have all-zero masks, but zero masks must not pick one of them.
    EXPECT_EQ(ImgFormatFromMasks(none, 0), IMG_FORMAT_NONE);
}

TEST(ImgFmt, ConvertPixelExamples) {
    // The destination format comes first, then the source. 0x80 narrows to 16 in 5 bits and 32 in
    // 6 bits: 16 << 11 | 32 << 5 | 16 is 0x8410.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_RGB565, IMG_FORMAT_ARGB8888, 0xFF808080), 0x8410u);
    // Red is 0x10, green 0x20 and blue 0x30. The result equals both green and the mean, so this
    // value fits either rule.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_L8, IMG_FORMAT_ARGB8888, 0xFF102030), 0x20u);
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, IMG_FORMAT_L8, 0x80), 0xFF808080u);
    // AL 8: the one byte is luminance and alpha.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, IMG_FORMAT_AL8, 0x40), 0x40404040u);
    // One-bit alpha: the top bit of the byte.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB8888, 0x80FFFFFF), 0xFFFFu);
    // 0x7F has its top bit clear, so alpha becomes 0 while the white channels stay full.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_ARGB1555, IMG_FORMAT_ARGB8888, 0x7FFFFFFF), 0x7FFFu);
    // Each 4-bit value is multiplied by 17, which repeats its digit: 8 becomes 0x88 and 0xC
    // becomes 0xCC.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, IMG_FORMAT_ARGB4444, 0x8F3C), 0x88FF33CCu);
    // Alpha passes unchanged into a luminance format.
    EXPECT_EQ(ImgFormatConvertPixel(IMG_FORMAT_AL88, IMG_FORMAT_ARGB8888, 0x7F303030), 0x7F30u);
}

TEST(ImgFmt, ConvertPixelRoundTripsEveryPackedValue) {
    // Widening to ARGB 8888 and narrowing back gives every stored value back.
    const ImgFormat formats[] = {IMG_FORMAT_ARGB4444, IMG_FORMAT_ARGB1555, IMG_FORMAT_RGB565,
                                 IMG_FORMAT_RGB555,   IMG_FORMAT_AL44,     IMG_FORMAT_A8,
                                 IMG_FORMAT_L8};
    for (ImgFormat f : formats) {
        uint32_t count = 1u << ImgFormatGetBits(f);
        // RGB 555 occupies 16 bits but only 15 carry colour. The top bit has no place in the wide
        // pixel, so values from 0x8000 up could not come back.
        if (f == IMG_FORMAT_RGB555) count = 0x8000;
        for (uint32_t v = 0; v < count; ++v) {
            uint32_t wide = ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, f, v);
            // An assertion, so a broken table stops at its first bad value instead of reporting up
            // to 65536 of them.
            ASSERT_EQ(ImgFormatConvertPixel(f, IMG_FORMAT_ARGB8888, wide), v) << f << " " << v;
        }
    }
}

TEST(ImgFmtDeathTest, BadFormatIsFatal) {
    // Formats run from 0 to 22, so 23 is the first number out of range.
    EXPECT_EXIT(ImgFormatGetFlags(23), testing::ExitedWithCode(1), "ImgFmt");
    // P 8 holds palette indices and cannot be a source; DXT1 below holds whole blocks and cannot
    // be a destination.
    EXPECT_EXIT(ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, IMG_FORMAT_P8, 0),
                testing::ExitedWithCode(1), "ImgFmt");
    EXPECT_EXIT(ImgFormatConvertPixel(IMG_FORMAT_DXT1, IMG_FORMAT_ARGB8888, 0),
                testing::ExitedWithCode(1), "ImgFmt");
}

TEST(ImgPrec, TablesFollowTheirFormulas) {
    for (uint32_t x = 0; x < 16; ++x) {
        // Widening repeats the top bits at the bottom so that full scale stays full scale: 15
        // gives 30 + 1 = 31.
        EXPECT_EQ(ImgPrec4To5[x], 2 * x + (x >> 3));
        EXPECT_EQ(ImgPrec4To6[x], 4 * x + (x >> 2));
        EXPECT_EQ(ImgPrec4To8[x], 17 * x);
    }
    for (uint32_t x = 0; x < 32; ++x) {
        EXPECT_EQ(ImgPrec5To4[x], (x - (x >> 4) + 1) >> 1);
        EXPECT_EQ(ImgPrec5To6[x], 2 * x + (x >> 4));
        EXPECT_EQ(ImgPrec5To8[x], 8 * x + (x >> 2));
    }
    for (uint32_t x = 0; x < 64; ++x) {
        EXPECT_EQ(ImgPrec6To4[x], (x - (x >> 4) + 2) >> 2);
        EXPECT_EQ(ImgPrec6To5[x], (x - (x >> 5) + 1) >> 1);
        EXPECT_EQ(ImgPrec6To8[x], 4 * x + (x >> 4));
    }
    for (uint32_t x = 0; x < 256; ++x) {
        // Taking off x >> 4 before rounding keeps the top in range: 255 gives (255 - 15 + 8) >> 4
        // = 15, where 255 + 8 alone would give 16.
        EXPECT_EQ(ImgPrec8To4[x], (x - (x >> 4) + 8) >> 4);
        EXPECT_EQ(ImgPrec8To5[x], (x - (x >> 5) + 4) >> 3);
        EXPECT_EQ(ImgPrec8To6[x], (x - (x >> 6) + 2) >> 2);
    }
    // These pin the rounding edges. 144 gives (144 - 9 + 8) >> 4 = 8 and 145 gives 9. 8 already
    // gives 1 although 8 / 17 is under a half, so the table is not a plain round to nearest.
    EXPECT_EQ(ImgPrec8To4[7], 0);
    EXPECT_EQ(ImgPrec8To4[8], 1);
    EXPECT_EQ(ImgPrec8To4[144], 8);
    EXPECT_EQ(ImgPrec8To4[145], 9);
}

TEST(ImgPrec, EveryNarrowingUndoesItsWidening) {
    for (uint32_t x = 0; x < 16; ++x) {
        EXPECT_EQ(ImgPrec8To4[ImgPrec4To8[x]], x);
        EXPECT_EQ(ImgPrec5To4[ImgPrec4To5[x]], x);
        EXPECT_EQ(ImgPrec6To4[ImgPrec4To6[x]], x);
    }
    for (uint32_t x = 0; x < 32; ++x) {
        EXPECT_EQ(ImgPrec8To5[ImgPrec5To8[x]], x);
        EXPECT_EQ(ImgPrec6To5[ImgPrec5To6[x]], x);
    }
    for (uint32_t x = 0; x < 64; ++x) EXPECT_EQ(ImgPrec8To6[ImgPrec6To8[x]], x);
}

TEST(ImgAlpha, WeightTable) {
    for (uint32_t x = 0; x < 256; ++x) {
        EXPECT_EQ(ImgAlphaWeight[15][x], x);
        EXPECT_EQ(ImgAlphaWeight[0][x], 0u);
        for (uint32_t a = 0; a < 16; ++a) {
            // A weight and its complement must add up to x exactly, so blending two equal values
            // leaves them unchanged.
            EXPECT_EQ(ImgAlphaWeight[a][x] + ImgAlphaWeight[15 - a][x], x);
            // The formula holds only for the lower rows; the upper ones are defined by the
            // complement. For x = 1, row 7 is 15 / 15 = 1, so row 8 must be 0, where the formula
            // would give 1.
            if (a < 8) {
                EXPECT_EQ(ImgAlphaWeight[a][x], (a * x + 8) / 15);
            }
        }
    }
    // The 4-bit alpha is repeated in both halves of the top byte: 9 gives 0x99000000.
    for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(ImgAlpha4Bit[k], k * 0x11000000u);
    // 8 * 15 / 255 is 0.47 and 9 * 15 / 255 is 0.53, so the step from 0 to 1 lies between them.
    // ImgPrec8To4 differs here and maps 8 to 1.
    EXPECT_EQ(ImgAlphaBlendWeight(8), 0u);
    EXPECT_EQ(ImgAlphaBlendWeight(9), 1u);
    EXPECT_EQ(ImgAlphaBlendWeight(128), 8u);
    EXPECT_EQ(ImgAlphaBlendWeight(255), 15u);
}

}  // namespace
