#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgAdjust.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

uint32_t pNext(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Fills a level with random bytes that the format keeps under any matrix:
// RGB 555 writes its top bit as 0, and DXT2 to DXT5 colour parts are always
// stored with the first endpoint above the second.
void pRandomLevel(uint8_t* p, uint64_t bytes, ImgFormat f, uint32_t seed) {
    for (uint64_t k = 0; k < bytes; ++k) p[k] = uint8_t(pNext(seed));
    if (f == IMG_FORMAT_RGB555)
        for (uint64_t k = 1; k < bytes; k += 2) p[k] &= 0x7F;
    if (f >= IMG_FORMAT_DXT1 && f <= IMG_FORMAT_DXT5) {
        const uint32_t step = f == IMG_FORMAT_DXT1 ? 8 : 16, at = step - 8;
        for (uint64_t b = 0; b < bytes; b += step) {
            uint32_t c0 = ByteLoad16(p + b + at), c1 = ByteLoad16(p + b + at + 2);
            if (c0 == c1) c0 ^= 1;
            const bool wantThree = f == IMG_FORMAT_DXT1 && (b / step) % 2;
            if ((c0 <= c1) != wantThree) std::swap(c0, c1);
            ByteStore16(p + b + at, c0);
            ByteStore16(p + b + at + 2, c1);
        }
    }
}

void pApply(Image& img, const ImgAdjMatrix& m) {
    ImgAdjust(img.table, img.format, &img.size, img.levels, &m);
}

TEST(ImgAdjustTest, IdentityKeepsEveryFormatButDxtl) {
    const ImgFormat formats[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 15, 16, 17, 18, 19};
    ImgAdjMatrix id;
    ImgAdjMatrixIdentity(&id);
    for (ImgFormat f : formats) {
        Image img(f, 16, 8, 3);
        for (uint32_t l = 0; l < 3; ++l) pRandomLevel(img.table[l], img.Bytes(l), f, f * 7 + l);
        std::vector<uint8_t> before(img.table[0], img.table[0] + img.Bytes(0));
        pApply(img, id);
        EXPECT_EQ(std::vector<uint8_t>(img.table[0], img.table[0] + img.Bytes(0)), before) << f;
    }
    // The neutral brightness and contrast compose the identity exactly.
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, 0.0f, 1.0f);
    EXPECT_EQ(std::memcmp(&m, &id, sizeof m), 0);
}

// Every channel of a 32-bit image after one builder, from one input colour.
std::vector<uint8_t> pOnePixel(const ImgAdjMatrix& m, uint32_t argb) {
    Image img(IMG_FORMAT_ARGB8888, 1, 1, 1);
    ByteStore32(img.table[0], argb);
    pApply(img, m);
    return std::vector<uint8_t>(img.table[0], img.table[0] + 4);
}

TEST(ImgAdjustTest, BuilderExamples) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, 1.0f, 1.0f);
    EXPECT_EQ(pOnePixel(m, 0x40102030u), (std::vector<uint8_t>{255, 255, 255, 0x40}));
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, -1.0f, 1.0f);
    EXPECT_EQ(pOnePixel(m, 0x40F0E0D0u), (std::vector<uint8_t>{0, 0, 0, 0x40}));
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, 0.0f, 0.0f);
    EXPECT_EQ(pOnePixel(m, 0xFF00FF10u), (std::vector<uint8_t>{128, 128, 128, 255}));
    // Hue 0, saturation 1, value 1: the six-digit constants bring blue and red
    // just below 1 (255 * 0.9999998 truncates to 254).
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixHsv(&m, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(pOnePixel(m, 0xFFFFFFFFu), (std::vector<uint8_t>{254, 255, 254, 255}));
    EXPECT_EQ(pOnePixel(m, 0xFF808080u), (std::vector<uint8_t>{127, 128, 127, 255}));
    // Saturation 0 leaves grey: every channel the grey component of the colour.
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixHsv(&m, 0.0f, 0.0f, 1.0f);
    std::vector<uint8_t> grey = pOnePixel(m, 0xFF3060F0u);
    EXPECT_NEAR(grey[0], (0x30 + 0x60 + 0xF0) / 3, 1);
    EXPECT_NEAR(grey[2], grey[0], 1);
    // Per-channel scale and brightness.
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixChannelScale(&m, 0.5f, 1.0f, 2.0f);
    EXPECT_EQ(pOnePixel(m, 0x00646464u), (std::vector<uint8_t>{50, 100, 200, 0}));
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixChannelBrightness(&m, 0.25f, 0.0f, -0.25f, 1.0f);
    EXPECT_EQ(pOnePixel(m, 0x00646464u), (std::vector<uint8_t>{164, 100, 36, 0}));
    // Concat applies a after m.
    ImgAdjMatrix a;
    ImgAdjMatrixIdentity(&a);
    ImgAdjMatrixChannelScale(&a, 2.0f, 2.0f, 2.0f);
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, 0.25f, 1.0f);  // + 64 first
    ImgAdjMatrixConcat(&a, &m);                       // then * 2
    EXPECT_EQ(pOnePixel(m, 0x00101010u), (std::vector<uint8_t>{160, 160, 160, 0}));
}

// Entries too large for 32-bit fixed point saturate, and sums are formed in 64
// bits: a huge positive weight gives 255, a huge negative one 0, never a wrap.
TEST(ImgAdjustTest, LargeEntriesSaturateInsteadOfWrapping) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    m.m[0][0] = 1e7f;    // beyond 32 bits in 16.16
    m.m[1][1] = 20000;   // fits, but 255 times it does not
    m.m[2][2] = -20000;  // the same, negative
    m.m[2][3] = 1e9f;
    int32_t fixed[12];
    ImgAdjMatrixToFixed(fixed, &m);
    EXPECT_EQ(fixed[0], INT32_MAX);
    EXPECT_EQ(fixed[5], 20000 * 65536);
    EXPECT_EQ(fixed[11], INT32_MAX);
    m.m[0][1] = -1e7f;
    ImgAdjMatrixToFixed(fixed, &m);
    EXPECT_EQ(fixed[1], INT32_MIN);
    m.m[0][1] = 0;
    m.m[2][3] = 0;
    EXPECT_EQ(pOnePixel(m, 0xFFFFFFFFu), (std::vector<uint8_t>{255, 255, 0, 255}));
    EXPECT_EQ(pOnePixel(m, 0xFF010101u), (std::vector<uint8_t>{255, 255, 0, 255}));
}

TEST(ImgAdjustTest, LuminanceFormats) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixChannelScale(&m, 0.0f, 1.0f, 0.0f);  // only green counts: luminance 46649/65536
    Image al8(IMG_FORMAT_AL8, 2, 1, 1);
    al8.table[0][0] = 200;
    al8.table[0][1] = 255;
    pApply(al8, m);
    EXPECT_EQ(al8.table[0][0], (46649 * 200) >> 16);  // the byte is alpha as well
    EXPECT_EQ(al8.table[0][1], (46649 * 255) >> 16);
    Image al88(IMG_FORMAT_AL88, 1, 1, 1);
    ByteStore16(al88.table[0], 0x37C8);
    pApply(al88, m);
    EXPECT_EQ(ByteLoad16(al88.table[0]), 0x3700u | ((46649 * 200) >> 16));
    Image al44(IMG_FORMAT_AL44, 1, 1, 1);
    al44.table[0][0] = 0x5F;
    pApply(al44, m);
    EXPECT_EQ(al44.table[0][0], 0x50 | ((((46649 * 255) >> 16) + 1) * 15 + 128) >> 8);
}

TEST(ImgAdjustTest, Dxt1KeepsItsModeAndTransparency) {
    ImgAdjMatrix black;
    ImgAdjMatrixIdentity(&black);
    ImgAdjMatrixBrightnessContrast(&black, -1.0f, 1.0f);
    Image img(IMG_FORMAT_DXT1, 8, 4, 1);
    uint8_t* four = img.table[0];
    uint8_t* three = img.table[0] + 8;
    ByteStore16(four, 0xF800);
    ByteStore16(four + 2, 0x001F);
    ByteStore32(four + 4, 0xE4E4E4E4u);
    ByteStore16(three, 0x001F);
    ByteStore16(three + 2, 0xF800);
    ByteStore32(three + 4, 0xE4E4E4E4u);  // indices 0, 1, 2, 3 in every row
    pApply(img, black);
    // Four colours: endpoints equal, so every index 0 (3 would read as transparent).
    EXPECT_EQ(ByteLoad32(four), 0u);
    EXPECT_EQ(ByteLoad32(four + 4), 0u);
    // Three colours: still three-colour order, 0 and 1 traded, 3 still transparent.
    EXPECT_LE(ByteLoad16(three), ByteLoad16(three + 2));
    EXPECT_EQ(ByteLoad32(three + 4), 0xE1E1E1E1u);
}

TEST(ImgAdjustTest, Dxt3EndpointFlipSwapsAndXorsIndices) {
    ImgAdjMatrix invert;
    ImgAdjMatrixIdentity(&invert);
    ImgAdjMatrixBrightnessContrast(&invert, 0.0f, -1.0f);  // x -> 256 - x
    Image img(IMG_FORMAT_DXT3, 4, 4, 1);
    uint8_t* b = img.table[0];
    for (uint32_t k = 0; k < 8; ++k) b[k] = uint8_t(0x11 * k);
    ByteStore16(b + 8, 0xFFFF);
    ByteStore16(b + 10, 0x0000);
    ByteStore32(b + 12, 0x1B1B1B1Bu);
    pApply(img, invert);
    for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(b[k], 0x11 * k);
    EXPECT_GT(ByteLoad16(b + 8), ByteLoad16(b + 10));
    EXPECT_EQ(ByteLoad32(b + 12), 0x1B1B1B1Bu ^ 0x55555555u);
}

TEST(ImgAdjustTest, LevelSizesHalve) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    ImgAdjMatrixBrightnessContrast(&m, 1.0f, 1.0f);
    // 8 x 2, 4 x 1 and 2 x 1: each level with one guard byte behind it.
    std::vector<uint8_t> l0(17, 0), l1(5, 0), l2(3, 0);
    uint8_t* levels[3] = {l0.data(), l1.data(), l2.data()};
    ImgSize size{8, 2};
    ImgAdjust(levels, IMG_FORMAT_L8, &size, 3, &m);
    EXPECT_EQ(std::vector<uint8_t>(l0.begin(), l0.end() - 1), std::vector<uint8_t>(16, 255));
    EXPECT_EQ(l0.back(), 0);
    EXPECT_EQ(std::vector<uint8_t>(l1.begin(), l1.end() - 1), std::vector<uint8_t>(4, 255));
    EXPECT_EQ(l1.back(), 0);
    EXPECT_EQ(std::vector<uint8_t>(l2.begin(), l2.end() - 1), std::vector<uint8_t>(2, 255));
    EXPECT_EQ(l2.back(), 0);
    // A level of width 0 stays as it is; the next one (1 x 2) is still adjusted.
    std::vector<uint8_t> a(1, 7), b(3, 0);
    uint8_t* zero[2] = {a.data(), b.data()};
    ImgSize empty{0, 4};
    ImgAdjust(zero, IMG_FORMAT_L8, &empty, 2, &m);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(b, (std::vector<uint8_t>{255, 255, 0}));
}

TEST(ImgAdjustDeathTest, FormatsWithoutAdjusterAreFatal) {
    ImgAdjMatrix m;
    ImgAdjMatrixIdentity(&m);
    uint8_t px[16] = {};
    uint8_t* levels[1] = {px};
    ImgSize s{1, 1};
    for (ImgFormat f : {IMG_FORMAT_R32F, IMG_FORMAT_A8, IMG_FORMAT_VU88, IMG_FORMAT_DXTA,
                        IMG_FORMAT_DXTN, IMG_FORMAT_P8})
        EXPECT_EXIT(ImgAdjust(levels, f, &s, 1, &m), testing::ExitedWithCode(1), "ImgAdj") << f;
    EXPECT_EXIT(ImgAdjust(levels, IMG_FORMAT_L8, &s, 0, &m), testing::ExitedWithCode(1), "ImgAdj");
}

}  // namespace
