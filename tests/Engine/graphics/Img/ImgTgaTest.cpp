#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgTga.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

std::vector<uint8_t> pHeader(uint8_t type, uint32_t w, uint32_t h, uint8_t depth, uint8_t desc) {
    std::vector<uint8_t> f(18, 0);
    f[2] = type;
    ByteStore16(&f[12], w);
    ByteStore16(&f[14], h);
    f[16] = depth;
    f[17] = desc;
    return f;
}

struct Probed {
    uint32_t ok;
    ImgFormat format;
    ImgSize size;
    uint32_t levels;
};

Probed pProbe(const std::vector<uint8_t>& f) {
    Probed p{};
    p.ok = ImgTgaParseHeader(f.data(), uint32_t(f.size()), &p.format, &p.size, &p.levels);
    return p;
}

// Probes and decodes level 0 into a fresh image.
std::vector<uint8_t> pDecode(const std::vector<uint8_t>& f,
                             std::vector<uint32_t>* palette = nullptr) {
    Probed p = pProbe(f);
    EXPECT_EQ(p.ok, 1u);
    if (!p.ok) return {};
    Image img(p.format, p.size.width, p.size.height, 1);
    ImgTgaDecode(f.data(), uint32_t(f.size()), p.format, &p.size, 1, img.table, img.palette);
    if (palette && img.palette) palette->assign(img.palette, img.palette + 256);
    return std::vector<uint8_t>(img.table[0], img.table[0] + img.Bytes(0));
}

const uint8_t kPixels[2][3] = {{1, 2, 3}, {4, 5, 6}};  // picture, 3 x 2 grey, top row first

// The four orientations of one picture decode to the same image.
TEST(ImgTgaTest, EveryOrientationDecodesTopDown) {
    for (uint8_t desc : {0x00, 0x10, 0x20, 0x30}) {
        std::vector<uint8_t> f = pHeader(3, 3, 2, 8, desc);
        for (uint32_t r = 0; r < 2; ++r) {
            const uint32_t row = (desc & 0x20) ? r : 1 - r;
            for (uint32_t c = 0; c < 3; ++c) f.push_back(kPixels[row][(desc & 0x10) ? 2 - c : c]);
        }
        EXPECT_EQ(pDecode(f), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << int(desc);
    }
}

TEST(ImgTgaTest, RunPacketsContinueOnTheNextRow) {
    std::vector<uint8_t> f = pHeader(11, 3, 2, 8, 0x20);  // grey, run-length, top-down
    f.insert(f.end(), {0x83, 7, 0x01, 8, 9});             // run of 4, raw packet of 2
    EXPECT_EQ(pDecode(f), (std::vector<uint8_t>{7, 7, 7, 7, 8, 9}));
    // Data that ends early reads as 0 (a raw packet of one pixel 0), never past the end.
    std::vector<uint8_t> cut = pHeader(10, 3, 2, 24, 0x20);
    cut.insert(cut.end(), {0x81, 1, 2, 3});
    EXPECT_EQ(pDecode(cut),
              (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A few bytes of run-length data may declare a large picture: once the data
// is used up the rest is 0, filled at once rather than read pixel by pixel.
// Bottom-up, file pixel 0 is the first of the last row.
TEST(ImgTgaTest, AShortRunLengthFileOfALargePictureEndsInZeros) {
    std::vector<uint8_t> f = pHeader(10, 2048, 2048, 32, 0x08);
    f.insert(f.end(), {0x80, 1, 2, 3, 4});  // a run of one
    const auto start = std::chrono::steady_clock::now();
    const std::vector<uint8_t> image = pDecode(f);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(image.size(), 2048u * 2048u * 4u);
    const size_t first = size_t(2047) * 2048 * 4;
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + first, image.begin() + first + 4),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    size_t set = 0;
    for (uint8_t b : image) set += b != 0;
    EXPECT_EQ(set, 4u);
    EXPECT_LT(seconds, 5.0);
}

TEST(ImgTgaTest, FormatFollowsDepthAndDescriptor) {
    struct Case {
        uint8_t type, depth, desc;
        ImgFormat format;
    } cases[] = {{2, 16, 0x20, IMG_FORMAT_ARGB1555}, {2, 16, 0x00, IMG_FORMAT_RGB555},
                 {2, 15, 0x20, IMG_FORMAT_RGB555},   {2, 8, 0x08, IMG_FORMAT_A8},
                 {3, 8, 0x28, IMG_FORMAT_A8},        {3, 8, 0x20, IMG_FORMAT_L8},
                 {2, 32, 0x08, IMG_FORMAT_ARGB8888}, {2, 24, 0x00, IMG_FORMAT_RGB888}};
    for (const Case& c : cases) {
        std::vector<uint8_t> f = pHeader(c.type, 1, 1, c.depth, c.desc);
        f.resize(f.size() + (c.depth + 7) / 8, 0x80);
        Probed p = pProbe(f);
        ASSERT_EQ(p.ok, 1u);
        EXPECT_EQ(p.format, c.format) << int(c.depth) << " " << int(c.desc);
    }
    // A 16-bit top-left file takes alpha from bit 15.
    std::vector<uint8_t> f = pHeader(2, 1, 1, 16, 0x20);
    f.insert(f.end(), {0x1F, 0x80});
    EXPECT_EQ(pDecode(f), (std::vector<uint8_t>{0x1F, 0x80}));
}

TEST(ImgTgaTest, ColourMapFillsItsEntriesOnly) {
    std::vector<uint8_t> f = pHeader(1, 1, 1, 8, 0);
    f[1] = 1;
    ByteStore16(&f[3], 16);
    ByteStore16(&f[5], 32);
    f[7] = 16;
    for (uint32_t k = 0; k < 32; ++k) {
        const uint32_t v = k == 0 ? 0x7C1F : k == 1 ? 0x8000 | 0x03E0 : 0x8000 | k;
        f.push_back(uint8_t(v));
        f.push_back(uint8_t(v >> 8));
    }
    f.push_back(16);
    std::vector<uint32_t> pal;
    pDecode(f, &pal);
    ASSERT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[15], 0xFF000000u);
    EXPECT_EQ(pal[16], 0x00FF00FFu);  // bit 15 clear: transparent; 5-bit 31 widens to 255
    EXPECT_EQ(pal[17], 0xFF00FF00u);
    EXPECT_EQ(pal[20], 0xFF000000u | (4 << 3 | 4 >> 2));
    EXPECT_EQ(pal[47], 0xFF000000u | (31 << 3 | 31 >> 2));
    EXPECT_EQ(pal[48], 0xFF000000u);
    // A map in a true-colour file is skipped, not read as pixels.
    std::vector<uint8_t> t = pHeader(2, 1, 1, 24, 0);
    t[1] = 1;
    ByteStore16(&t[5], 2);
    t[7] = 24;
    t.insert(t.end(), {9, 9, 9, 9, 9, 9, 1, 2, 3});
    EXPECT_EQ(pDecode(t), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(ImgTgaTest, FooterBoundsThePixelData) {
    std::vector<uint8_t> f = pHeader(2, 1, 1, 24, 0);
    f.insert(f.end(), {1, 2, 3});
    std::vector<uint8_t> footer(8, 0);
    const char sig[] = "truevision-xfile.";  // compared without case
    footer.insert(footer.end(), sig, sig + 18);
    std::vector<uint8_t> ok = f;
    ok.insert(ok.end(), footer.begin(), footer.end());
    EXPECT_EQ(pProbe(ok).ok, 1u);
    std::vector<uint8_t> bad = ok;
    ByteStore32(&bad[21], 20);  // extension area inside the pixel data
    EXPECT_EQ(pProbe(bad).ok, 0u);
    ByteStore32(&bad[21], 0x7FFFFFFF);  // past the end of the file
    EXPECT_EQ(pProbe(bad).ok, 0u);
    std::vector<uint8_t> shortFile = f;
    shortFile.pop_back();
    shortFile.insert(shortFile.end(), footer.begin(), footer.end());
    EXPECT_EQ(pProbe(shortFile).ok, 0u);
}

TEST(ImgTgaTest, ProbeRefusesMalformedHeaders) {
    std::vector<uint8_t> cm = pHeader(1, 1, 1, 8, 0);  // colour-mapped without a map
    cm.push_back(0);
    EXPECT_EQ(pProbe(cm).ok, 0u);
    cm[1] = 1;
    ByteStore16(&cm[3], 200);
    ByteStore16(&cm[5], 57);  // past entry 255
    cm[7] = 24;
    cm.resize(18 + 57 * 3 + 1);
    EXPECT_EQ(pProbe(cm).ok, 0u);
    EXPECT_EQ(pProbe(pHeader(2, 1, 1, 12, 0)).ok, 0u);
    EXPECT_EQ(pProbe(pHeader(4, 1, 1, 8, 0)).ok, 0u);
    // Sides are checked before the pixel data: a 4-byte run-length file may not
    // demand a 65535 x 65535 image.
    EXPECT_EQ(pProbe(pHeader(10, 65535, 65535, 32, 0)).ok, 0u);
    std::vector<uint8_t> raw = pHeader(2, 4096, 4096, 32, 0);  // raw: its pixels must be there
    EXPECT_EQ(pProbe(raw).ok, 0u);
    // 32768 x 32768 x 4 bytes is 2^32: a 32-bit sum would wrap to a few bytes.
    std::vector<uint8_t> wraps = pHeader(2, 32768, 32768, 32, 0);
    wraps.resize(64, 0);
    EXPECT_EQ(pProbe(wraps).ok, 0u);
}

TEST(ImgTgaTest, WriterChoosesRunLengthOnlyWhenSmaller) {
    Image one(IMG_FORMAT_RGB888, 1, 1, 1);
    Array<uint8_t> out;
    ASSERT_EQ(ImgTgaWrite(one.table, nullptr, IMG_FORMAT_RGB888, &one.size, 1, &out), 1u);
    EXPECT_EQ(out[2], 2);  // uncompressed: a packet header would make it larger
    EXPECT_EQ(out.Count(), 18u + 3 + 26);
    EXPECT_EQ(std::memcmp(out.Data() + out.Count() - 18, "TRUEVISION-XFILE.", 18), 0);

    Image flat(IMG_FORMAT_ARGB8888, 16, 16, 1);
    for (uint32_t k = 0; k < 256; ++k) ByteStore32(flat.table[0] + 4 * k, 0x80112233u);
    ASSERT_EQ(ImgTgaWrite(flat.table, nullptr, IMG_FORMAT_ARGB8888, &flat.size, 1, &out), 1u);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(out[17], 8);
    ASSERT_EQ(out.Count(), 18u + 2 * 5 + 26);  // two packets of 128 pixels
    EXPECT_EQ(out[18], 0xFF);
    EXPECT_EQ(ByteLoad32(out.Data() + 19), 0x80112233u);
    EXPECT_EQ(out[23], 0xFF);

    Image bad(IMG_FORMAT_ARGB4444, 2, 2, 1);
    EXPECT_EQ(ImgTgaWrite(bad.table, nullptr, IMG_FORMAT_ARGB4444, &bad.size, 1, &out), 0u);
    Image two(IMG_FORMAT_RGB888, 2, 2, 2);
    EXPECT_EQ(ImgTgaWrite(two.table, nullptr, IMG_FORMAT_RGB888, &two.size, 2, &out), 0u);
}

TEST(ImgTgaTest, PaletteMapWidthFollowsItsAlpha) {
    Image img(IMG_FORMAT_P8, 2, 1, 1);
    for (uint32_t i = 0; i < 256; ++i) img.palette[i] = 0xFF000000u | i;
    img.table[0][0] = 1;
    img.table[0][1] = 2;
    Array<uint8_t> out;
    ASSERT_EQ(ImgTgaWrite(img.table, img.palette, IMG_FORMAT_P8, &img.size, 1, &out), 1u);
    EXPECT_EQ(out[7], 24);
    EXPECT_EQ(out.Count(), 18u + 768 + 2 + 26);
    img.palette[200] = 0x7F000000u;
    ASSERT_EQ(ImgTgaWrite(img.table, img.palette, IMG_FORMAT_P8, &img.size, 1, &out), 1u);
    EXPECT_EQ(out[7], 32);
    std::vector<uint8_t> f = Bytes(out);
    std::vector<uint32_t> pal;
    EXPECT_EQ(pDecode(f, &pal), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(pal[200], 0x7F000000u);
}

}  // namespace
