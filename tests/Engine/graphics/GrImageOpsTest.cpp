// The image front end's blocks, blits, file loading, cube and HTEX decoding,
// scaling and mip generation over the image library's own codecs.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "GrTexFixture.h"

namespace {

uint32_t Px32(const uint8_t* image, uint32_t level, uint32_t index) {
    return ByteLoad32(reinterpret_cast<const ImgImage*>(image)[level] + 4 * index);
}
uint32_t Px16(const uint8_t* image, uint32_t level, uint32_t index) {
    return ByteLoad16(reinterpret_cast<const ImgImage*>(image)[level] + 2 * index);
}
void Fill32(uint8_t* image, uint32_t level, uint32_t count, uint32_t value) {
    for (uint32_t i = 0; i < count; ++i)
        ByteStore32(reinterpret_cast<ImgImage*>(image)[level] + 4 * i, value);
}
void Fill16(uint8_t* image, uint32_t level, uint32_t count, uint32_t value) {
    for (uint32_t i = 0; i < count; ++i)
        ByteStore16(reinterpret_cast<ImgImage*>(image)[level] + 2 * i, uint16_t(value));
}

TEST(GrImageOps, AllocGivesAPaletteOnlyToThePalettizedFormat) {
    const uint32_t size[2] = {4, 2};
    uint8_t* palette = reinterpret_cast<uint8_t*>(1);
    uint8_t* image = GrImageAlloc(IMG_FORMAT_ARGB8888, size, 0, &palette);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(palette, nullptr);
    // Level count 0: the whole chain 4x2, 2x1, 1x1, and the table ends after it.
    const ImgImage* table = reinterpret_cast<ImgImage*>(image);
    EXPECT_NE(table[2], nullptr);
    EXPECT_EQ(table[3], nullptr);
    MemFree(image);
    image = GrImageAlloc(IMG_FORMAT_P8, size, 1, &palette);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(palette, nullptr);
    MemFree(image);
}

TEST(GrImageOps, BltConvertsEveryRequestedLevel) {
    const uint32_t size[2] = {2, 2};
    uint8_t* src = GrImageAlloc(IMG_FORMAT_ARGB8888, size, 2, nullptr);
    uint8_t* dst = GrImageAlloc(IMG_FORMAT_RGB565, size, 2, nullptr);
    Fill32(src, 0, 4, 0xFFFF0000u);  // red
    Fill32(src, 1, 1, 0xFF0000FFu);  // blue
    GrImageBlt(dst, nullptr, IMG_FORMAT_RGB565, src, nullptr, IMG_FORMAT_ARGB8888, size, 2, 0);
    // 5-6-5: red 0x1F << 11, blue 0x1F.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Px16(dst, 0, i), 0xF800u) << i;
    EXPECT_EQ(Px16(dst, 1, 0), 0x001Fu);
    MemFree(src);
    MemFree(dst);
}

TEST(GrImageOps, RectangleBltCopiesIntoThePosition) {
    const uint32_t srcSize[2] = {4, 4}, dstSize[2] = {8, 8};
    uint8_t* src = GrImageAlloc(IMG_FORMAT_ARGB8888, srcSize, 1, nullptr);
    uint8_t* dst = GrImageAlloc(IMG_FORMAT_ARGB8888, dstSize, 1, nullptr);
    for (uint32_t i = 0; i < 16; ++i) ByteStore32(reinterpret_cast<ImgImage*>(src)[0] + 4 * i, i);
    Fill32(dst, 0, 64, 0xDEADBEEFu);
    // {x 1, y 2, width 2, height 1} of the source (pixels 9 and 10) to {5, 6}.
    const uint32_t pos[2] = {5, 6}, rect[4] = {1, 2, 2, 1};
    pGrImageBlt(dst, nullptr, IMG_FORMAT_ARGB8888, pos, dstSize, src, nullptr, IMG_FORMAT_ARGB8888,
                rect, srcSize, 1, 0);
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t want = i == 6 * 8 + 5 ? 9u : i == 6 * 8 + 6 ? 10u : 0xDEADBEEFu;
        EXPECT_EQ(Px32(dst, 0, i), want) << i;
    }
    MemFree(src);
    MemFree(dst);
}

TEST(GrImageOpsDeath, ArgumentErrorsAreAssertions) {
    const uint32_t size[2] = {8, 8}, pos[2] = {2, 0}, rect[4] = {0, 0, 4, 4};
    uint8_t* argb = GrImageAlloc(IMG_FORMAT_ARGB8888, size, 1, nullptr);
    uint8_t* dxt = GrImageAlloc(IMG_FORMAT_DXT1, size, 1, nullptr);
    EXPECT_DEATH(pGrImageBlt(dxt, nullptr, IMG_FORMAT_DXT1, pos, size, argb, nullptr,
                             IMG_FORMAT_ARGB8888, rect, size, 1, 0),
                 "multiples of 4");
    const uint32_t odd[2] = {6, 8}, origin[2] = {0, 0};
    EXPECT_DEATH(pGrImageBlt(argb, nullptr, IMG_FORMAT_ARGB8888, origin, size, argb, nullptr,
                             IMG_FORMAT_ARGB8888, rect, odd, 1, 0),
                 "powers of two");
    EXPECT_DEATH(
        GrImageBlt(argb, nullptr, IMG_FORMAT_ARGB8888, argb, nullptr, IMG_FORMAT_P8, size, 1, 0),
        "palette");
    const uint32_t none[2] = {0, 8};
    EXPECT_DEATH(GrImageScale(argb, nullptr, IMG_FORMAT_ARGB8888, size, argb, nullptr,
                              IMG_FORMAT_ARGB8888, none, 1),
                 "positive sizes");
    EXPECT_DEATH(GrImageGenerateMips(argb, nullptr, IMG_FORMAT_ARGB8888, 8, 8, 0, 0, 0),
                 "first level");
    MemFree(argb);
    MemFree(dxt);
}

class GrImageFileTest : public testing::Test {
protected:
    void SetUp() override {
        grtex_test::g_files.clear();
        FileSetDiskProvider(&grtex_test::kDisk);
    }
    void TearDown() override {
        FileSetDiskProvider(nullptr);
        grtex_test::g_files.clear();
    }
};

TEST_F(GrImageFileTest, LoadFileDecodesWhatWasSaved) {
    const uint32_t size[2] = {2, 1};
    uint8_t* image = GrImageAlloc(IMG_FORMAT_ARGB8888, size, 1, nullptr);
    ByteStore32(reinterpret_cast<ImgImage*>(image)[0], 0x80102030u);
    ByteStore32(reinterpret_cast<ImgImage*>(image)[0] + 4, 0xFF405060u);
    ASSERT_TRUE(GrImageSaveFile(u"C:\\shot.tga", image, nullptr, IMG_FORMAT_ARGB8888, size, 1));
    MemFree(image);

    uint8_t* loaded = nullptr;
    uint32_t format = 0, got[2] = {0, 0}, levels = 0;
    ASSERT_TRUE(
        GrImageLoadFile(u"C:\\shot.tga", &loaded, FILE_FLAG_READ, nullptr, &format, got, &levels));
    EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
    EXPECT_EQ(got[0], 2u);
    EXPECT_EQ(got[1], 1u);
    EXPECT_EQ(Px32(loaded, 0, 0), 0x80102030u);
    EXPECT_EQ(Px32(loaded, 0, 1), 0xFF405060u);
    MemFree(loaded);

    // A missing file: false and the outputs cleared.
    loaded = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(
        GrImageLoadFile(u"C:\\none.tga", &loaded, FILE_FLAG_READ, nullptr, &format, got, &levels));
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(format, IMG_FORMAT_NONE);
    EXPECT_EQ(levels, 0u);
}

// A DDS file written field by field from the published layout: the 4-byte
// magic, a 124-byte header (flags caps|height|width|pixel format, a 32-bit
// ARGB pixel format, caps2 = cube map with all six faces or 0) and six faces
// of one 1x1 level, face f holding the pixel 0xFF000000 | f.
std::vector<uint8_t> DdsFile(bool cube) {
    std::vector<uint8_t> b(128, 0);
    auto put = [&](uint32_t at, uint32_t v) { ByteStore32(b.data() + at, v); };
    put(0, 0x20534444u);  // "DDS "
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000);
    put(12, 1);  // height
    put(16, 1);  // width
    put(76, 32);
    put(80, 0x41);  // RGB with alpha
    put(88, 32);
    put(92, 0x00FF0000u);
    put(96, 0x0000FF00u);
    put(100, 0x000000FFu);
    put(104, 0xFF000000u);
    put(108, 0x1000 | (cube ? 0x8 : 0));
    put(112, cube ? 0x200 | 0xFC00 : 0);
    for (uint32_t f = 0; f < (cube ? 6u : 1u); ++f) {
        b.resize(b.size() + 4);
        ByteStore32(b.data() + b.size() - 4, 0xFF000000u | f);
    }
    return b;
}

TEST(GrImageDecoders, CubeDecodingTakesOnlyCubeMaps) {
    const std::vector<uint8_t> cube = DdsFile(true);
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2] = {0, 0}, levels = 0;
    ASSERT_TRUE(
        GrImageDecodeDdsCube(uint32_t(cube.size()), cube.data(), &image, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
    EXPECT_EQ(size[0], 1u);
    EXPECT_EQ(levels, 1u);
    ImgImage** faces = reinterpret_cast<ImgImage**>(image);
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(ByteLoad32(faces[f][0]), 0xFF000000u | f) << f;
    MemFree(image);

    const std::vector<uint8_t> plain = DdsFile(false);
    image = reinterpret_cast<uint8_t*>(1);
    EXPECT_FALSE(
        GrImageDecodeDdsCube(uint32_t(plain.size()), plain.data(), &image, &format, size, &levels));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(format, IMG_FORMAT_NONE);
    // The plain file is still an ordinary image.
    ASSERT_TRUE(GrImageDecode(uint32_t(plain.size()), plain.data(), &image, nullptr, &format, size,
                              &levels));
    EXPECT_EQ(Px32(image, 0, 0), 0xFF000000u);
    MemFree(image);
}

TEST(GrImageDecoders, HtexDecodingTakesOnlyTheHtexSignature) {
    const std::vector<uint8_t> htex = grtex_test::HtexFile(8, 4, 1, grtex_test::kRed);
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2] = {0, 0}, levels = 0;
    ASSERT_TRUE(
        GrImageDecodeHtex(uint32_t(htex.size()), htex.data(), &image, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_DXT1);
    EXPECT_EQ(size[0], 8u);
    EXPECT_EQ(size[1], 4u);
    EXPECT_EQ(levels, 1u);
    // Every pixel is the red of the file's blocks (0xF800 widened: 0xFFFF0000).
    const uint32_t size8x4[2] = {8, 4};
    uint8_t* argb = GrImageAlloc(IMG_FORMAT_ARGB8888, size8x4, 1, nullptr);
    GrImageBlt(argb, nullptr, IMG_FORMAT_ARGB8888, image, nullptr, IMG_FORMAT_DXT1, size8x4, 1, 0);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(Px32(argb, 0, i), 0xFFFF0000u) << i;
    MemFree(argb);
    MemFree(image);

    const std::vector<uint8_t> dds = DdsFile(false);
    EXPECT_FALSE(
        GrImageDecodeHtex(uint32_t(dds.size()), dds.data(), &image, &format, size, &levels));
    EXPECT_FALSE(GrImageDecodeHtex(3, "HTE", &image, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_NONE);
}

// A uniform image stays uniform under any normalised filter, whatever the
// sizes: the scaled pixels are the source colour in the destination format.
TEST(GrImageProcessing, ScaleGoesThroughArgbBothWays) {
    const uint32_t srcSize[2] = {2, 2}, dstSize[2] = {4, 3};
    uint8_t* src = GrImageAlloc(IMG_FORMAT_RGB565, srcSize, 1, nullptr);
    uint8_t* dst = GrImageAlloc(IMG_FORMAT_RGB565, dstSize, 1, nullptr);
    Fill16(src, 0, 4, 0x07E0);  // green
    Fill16(dst, 0, 12, 0);
    GrImageScale(dst, nullptr, IMG_FORMAT_RGB565, dstSize, src, nullptr, IMG_FORMAT_RGB565, srcSize,
                 1);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Px16(dst, 0, i), 0x07E0u) << i;
    uint8_t* argb = GrImageAlloc(IMG_FORMAT_ARGB8888, dstSize, 1, nullptr);
    GrImageScale(argb, nullptr, IMG_FORMAT_ARGB8888, dstSize, src, nullptr, IMG_FORMAT_RGB565,
                 srcSize, 0);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(Px32(argb, 0, i), 0xFF00FF00u) << i;
    MemFree(src);
    MemFree(dst);
    MemFree(argb);
}

TEST(GrImageProcessing, GenerateMipsFillsTheRequestedLevels) {
    // ARGB 8888 in place: levels 1 and 2 of 4x4 from a uniform level 0.
    uint8_t* argb =
        GrImageAlloc(IMG_FORMAT_ARGB8888, std::array<uint32_t, 2>{4, 4}.data(), 0, nullptr);
    Fill32(argb, 0, 16, 0xFF336699u);
    Fill32(argb, 1, 4, 0);
    Fill32(argb, 2, 1, 0);
    EXPECT_EQ(GrImageGenerateMips(argb, nullptr, IMG_FORMAT_ARGB8888, 4, 4, 1, 0, 0), 3u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Px32(argb, 1, i), 0xFF336699u) << i;
    EXPECT_EQ(Px32(argb, 2, 0), 0xFF336699u);

    // Another format through a temporary: only levels 1 to lastLevel - 1 change.
    uint8_t* rgb =
        GrImageAlloc(IMG_FORMAT_RGB565, std::array<uint32_t, 2>{4, 4}.data(), 0, nullptr);
    Fill16(rgb, 0, 16, 0x001F);
    Fill16(rgb, 1, 4, 0x1234);
    Fill16(rgb, 2, 1, 0x1234);
    EXPECT_EQ(GrImageGenerateMips(rgb, nullptr, IMG_FORMAT_RGB565, 4, 4, 1, 2, 0), 2u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Px16(rgb, 1, i), 0x001Fu) << i;
    EXPECT_EQ(Px16(rgb, 2, 0), 0x1234u);

    // firstLevel equal to lastLevel: nothing changes; the chain length comes back.
    Fill16(rgb, 1, 4, 0x1234);
    EXPECT_EQ(GrImageGenerateMips(rgb, nullptr, IMG_FORMAT_RGB565, 4, 4, 2, 2, 0), 3u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Px16(rgb, 1, i), 0x1234u) << i;
    MemFree(argb);
    MemFree(rgb);
}

}  // namespace
