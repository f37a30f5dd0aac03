#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgBmp.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// A BMP file: info header of infoSize bytes, then extra bytes (masks, palette),
// then the pixel rows as given.
std::vector<uint8_t> pBmp(uint32_t infoSize, int32_t w, int32_t h, uint32_t bits,
                          uint32_t compression, const std::vector<uint8_t>& extra,
                          const std::vector<uint8_t>& pixels, uint32_t coloursUsed = 0) {
    std::vector<uint8_t> f(14 + infoSize, 0);
    f[0] = 'B';
    f[1] = 'M';
    ByteStore32(&f[14], infoSize);
    ByteStore32(&f[18], uint32_t(w));
    ByteStore32(&f[22], uint32_t(h));
    ByteStore16(&f[26], 1);
    ByteStore16(&f[28], bits);
    if (infoSize >= 40) {
        ByteStore32(&f[30], compression);
        ByteStore32(&f[46], coloursUsed);
    }
    f.insert(f.end(), extra.begin(), extra.end());
    ByteStore32(&f[10], uint32_t(f.size()));
    f.insert(f.end(), pixels.begin(), pixels.end());
    ByteStore32(&f[2], uint32_t(f.size()));
    return f;
}

std::vector<uint8_t> pMasks(uint32_t r, uint32_t g, uint32_t b) {
    std::vector<uint8_t> m(12);
    ByteStore32(&m[0], r);
    ByteStore32(&m[4], g);
    ByteStore32(&m[8], b);
    return m;
}

std::vector<uint8_t> pGreyPalette(uint32_t n) {
    std::vector<uint8_t> p;
    for (uint32_t i = 0; i < n; ++i) p.insert(p.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0x55});
    return p;
}

struct Decoded {
    uint32_t ok = 0;
    ImgFormat format = IMG_FORMAT_NONE;
    ImgSize size{};
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette;
};

Decoded pDecode(const std::vector<uint8_t>& f) {
    Decoded d;
    uint32_t levels;
    d.ok = ImgBmpParseHeader(f.data(), uint32_t(f.size()), &d.format, &d.size, &levels);
    if (!d.ok) return d;
    Image img(d.format, d.size.width, d.size.height, 1);
    ImgBmpDecode(f.data(), uint32_t(f.size()), d.format, &d.size, 1, img.table, img.palette);
    d.pixels.assign(img.table[0], img.table[0] + img.Bytes(0));
    if (img.palette) d.palette.assign(img.palette, img.palette + 256);
    return d;
}

TEST(ImgBmpTest, ThirtyTwoBitFileDecodesToRgb888) {
    // 2 x 1, rows bottom-up; the fourth byte of every pixel is dropped.
    Decoded d = pDecode(pBmp(40, 2, 1, 32, 0, {}, {1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.format, IMG_FORMAT_RGB888);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

TEST(ImgBmpTest, SixteenBitFormatFollowsTheMasks) {
    const std::vector<uint8_t> px = {0x34, 0x12, 0, 0};
    EXPECT_EQ(pDecode(pBmp(40, 1, 1, 16, 0, {}, px)).format, IMG_FORMAT_RGB555);
    EXPECT_EQ(pDecode(pBmp(40, 1, 1, 16, 3, pMasks(0xF800, 0x07E0, 0x001F), px)).format,
              IMG_FORMAT_RGB565);
    // A 56-byte header holds the masks and the alpha mask.
    std::vector<uint8_t> f = pBmp(56, 1, 1, 16, 3, {}, px);
    ByteStore32(&f[54], 0x7C00);
    ByteStore32(&f[58], 0x03E0);
    ByteStore32(&f[62], 0x001F);
    ByteStore32(&f[66], 0x8000);
    Decoded d = pDecode(f);
    EXPECT_EQ(d.format, IMG_FORMAT_ARGB1555);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{0x34, 0x12}));
    // Masks of a format wider than the file's pixels are refused.
    EXPECT_EQ(pDecode(pBmp(40, 1, 1, 16, 3, pMasks(0xFF0000, 0xFF00, 0xFF), px)).ok, 0u);
}

TEST(ImgBmpTest, ShortPaletteEndsInOpaqueBlack) {
    Decoded d = pDecode(pBmp(40, 4, 1, 8, 0, pGreyPalette(16), {3, 15, 0, 0}, 16));
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.format, IMG_FORMAT_P8);
    EXPECT_EQ(d.palette[15], 0xFF0F0F0Fu);  // the reserved byte is dropped, alpha 255
    EXPECT_EQ(d.palette[16], 0xFF000000u);
    EXPECT_EQ(d.palette[255], 0xFF000000u);
    // A colours-used count larger than the room before the pixels is refused.
    EXPECT_EQ(pDecode(pBmp(40, 4, 1, 8, 0, pGreyPalette(16), {3, 15, 0, 0}, 17)).ok, 0u);
}

std::vector<uint8_t> pRle(uint32_t w, uint32_t h, const std::vector<uint8_t>& data) {
    return pBmp(40, int32_t(w), int32_t(h), 8, 1, pGreyPalette(256), data, 256);
}

TEST(ImgBmpTest, Rle8EscapesFillAsSpecified) {
    // End of line after 5 pixels of a 10-pixel row; the top row has no data at all.
    Decoded d = pDecode(pRle(10, 2, {5, 7, 0, 0}));
    ASSERT_EQ(d.ok, 1u);
    const std::vector<uint8_t> bottom = {7, 7, 7, 7, 7, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin() + 10, d.pixels.end()), bottom);
    EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 10),
              std::vector<uint8_t>(10, 255));
    // A delta (0, 2, 3, 1) skips a whole row and three pixels, leaving index 0.
    d = pDecode(pRle(4, 3, {0, 2, 3, 1, 1, 9, 0, 1}));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 9, 0, 0, 0, 0}));
    // Absolute mode with a pad byte; a run past the row's end is dropped up to the next end of
    // line.
    d = pDecode(pRle(4, 2, {0, 3, 1, 2, 3, 0, 3, 4, 0, 0, 2, 5, 0, 1}));
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{5, 5, 255, 255, 1, 2, 3, 4}));
}

TEST(ImgBmpTest, NegativeHeightIsReadTopDown) {
    // 2 x 2 24-bit: rows padded to 8 bytes; stored top row first.
    const std::vector<uint8_t> top = {1, 2, 3, 4, 5, 6, 0, 0}, bottom = {7, 8, 9, 10, 11, 12, 0, 0};
    std::vector<uint8_t> rows = top;
    rows.insert(rows.end(), bottom.begin(), bottom.end());
    Decoded d = pDecode(pBmp(40, 2, -2, 24, 0, {}, rows));
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.size.height, 2u);
    EXPECT_EQ(d.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    std::vector<uint8_t> up = bottom;
    up.insert(up.end(), top.begin(), top.end());
    EXPECT_EQ(pDecode(pBmp(40, 2, 2, 24, 0, {}, up)).pixels, d.pixels);
    // Top-down files are never run-length encoded; the most negative height is no size at all.
    EXPECT_EQ(pDecode(pBmp(40, 2, -2, 8, 1, pGreyPalette(256), {0, 1}, 256)).ok, 0u);
    EXPECT_EQ(pDecode(pBmp(40, 2, INT32_MIN, 24, 0, {}, rows)).ok, 0u);
}

TEST(ImgBmpTest, ProbeSumsAndSidesDoNotWrap) {
    std::vector<uint8_t> f = pBmp(40, 1, 1, 24, 0, {}, {1, 2, 3, 0});
    ASSERT_EQ(pDecode(f).ok, 1u);
    // image size + pixel offset wraps to a small number in 32 bits.
    ByteStore32(&f[34], 0xFFFFFFF0u);
    EXPECT_EQ(pDecode(f).ok, 0u);
    // height x stride beyond the image size.
    std::vector<uint8_t> g = pBmp(40, 1, 2, 24, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0});
    ByteStore32(&g[34], 4);
    EXPECT_EQ(pDecode(g).ok, 0u);
    // Sides of 0 or above 4096 (a negative width reads as a huge one).
    EXPECT_EQ(pDecode(pBmp(40, 0, 1, 24, 0, {}, {})).ok, 0u);
    EXPECT_EQ(pDecode(pBmp(40, -1, 1, 24, 0, {}, {})).ok, 0u);
    EXPECT_EQ(pDecode(pBmp(40, 4097, 1, 24, 0, {}, {})).ok, 0u);
    // An info size that runs past the data.
    std::vector<uint8_t> h = f;
    ByteStore32(&h[14], uint32_t(h.size()));
    EXPECT_EQ(pDecode(h).ok, 0u);
}

// With an image size of 0 nothing promises the rows: missing bytes read as 0.
TEST(ImgBmpTest, ImageSizeZeroNeverReadsPastTheData) {
    Decoded d = pDecode(pBmp(40, 3, 2, 24, 0, {}, {1, 2, 3, 4, 5}));
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.pixels,
              (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 0}));
}

TEST(ImgBmpTest, WriterLayouts) {
    Array<uint8_t> out;
    Image runs(IMG_FORMAT_P8, 64, 4, 1);
    for (uint32_t i = 0; i < 256; ++i) runs.palette[i] = 0xFF000000u | i;
    std::memset(runs.table[0], 7, 256);
    ASSERT_EQ(ImgBmpWriteRle(runs.table, runs.palette, IMG_FORMAT_P8, &runs.size, 1, &out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 30), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 10), 1078u);
    EXPECT_EQ(ByteLoad32(out.Data() + 2), out.Count());
    EXPECT_EQ(ByteLoad32(out.Data() + 34), out.Count() - 1078);
    EXPECT_EQ(pDecode(Bytes(out)).pixels, std::vector<uint8_t>(256, 7));

    for (uint32_t k = 0; k < 256; ++k) runs.table[0][k] = uint8_t(k * 97 + (k >> 3));
    ASSERT_EQ(ImgBmpWriteRle(runs.table, runs.palette, IMG_FORMAT_P8, &runs.size, 1, &out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 30), 0u);
    EXPECT_EQ(ByteLoad32(out.Data() + 10), 1080u);
    EXPECT_EQ(out.Count(), 1080u + 256);

    Image x(IMG_FORMAT_XRGB8888, 3, 1, 1);
    ASSERT_EQ(ImgBmpWrite(x.table, nullptr, IMG_FORMAT_XRGB8888, &x.size, 1, &out), 1u);
    EXPECT_EQ(ByteLoad16(out.Data() + 28), 32u);
    EXPECT_EQ(ByteLoad32(out.Data() + 30), 3u);
    EXPECT_EQ(ByteLoad32(out.Data() + 10), 68u);
    EXPECT_EQ(ByteLoad32(out.Data() + 54), 0x00FF0000u);

    Image rgb(IMG_FORMAT_RGB888, 3, 2, 1);
    for (uint32_t k = 0; k < 18; ++k) rgb.table[0][k] = uint8_t(k + 1);
    ASSERT_EQ(ImgBmpWrite(rgb.table, nullptr, IMG_FORMAT_RGB888, &rgb.size, 1, &out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 30), 0u);
    ASSERT_EQ(out.Count(), 56u + 2 * 12);
    EXPECT_EQ(out[56], 10);  // bottom row first
    EXPECT_EQ(out[65], 0);   // filled to a multiple of 4
    EXPECT_EQ(out[68], 1);

    Image argb(IMG_FORMAT_ARGB8888, 2, 2, 1);
    EXPECT_EQ(ImgBmpWrite(argb.table, nullptr, IMG_FORMAT_ARGB8888, &argb.size, 1, &out), 0u);
}

// The RLE8 writer keeps its encoding only when all of it fits in less than the
// uncompressed layout: a cut-off encoding would lose the picture's end.
TEST(ImgBmpTest, Rle8FilesAlwaysHoldTheWholePicture) {
    uint32_t seed = 5;
    Array<uint8_t> out;
    for (uint32_t w = 1; w <= 40; ++w)
        for (uint32_t h = 1; h <= 4; ++h) {
            Image img(IMG_FORMAT_P8, w, h, 1);
            for (uint32_t i = 0; i < 256; ++i) img.palette[i] = 0xFF000000u | i;
            for (uint32_t k = 0; k < w * h; ++k) {
                seed = seed * 1664525u + 1013904223u;
                img.table[0][k] = (seed >> 28) < 5 ? 9 : uint8_t(seed >> 20);
            }
            ASSERT_EQ(ImgBmpWriteRle(img.table, img.palette, IMG_FORMAT_P8, &img.size, 1, &out),
                      1u);
            Decoded d = pDecode(Bytes(out));
            ASSERT_EQ(d.ok, 1u) << w << "x" << h;
            EXPECT_EQ(d.pixels, std::vector<uint8_t>(img.table[0], img.table[0] + w * h))
                << w << "x" << h << " compression " << ByteLoad32(out.Data() + 30);
        }
}

}  // namespace
