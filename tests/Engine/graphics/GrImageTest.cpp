// The image front end over stand-in codecs: decoding by signature in probe
// order, palettized files turned into direct colour, writing by extension.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

std::string g_decodedBy;

bool Starts(const void* data, uint32_t n, const char* sig) {
    return n >= std::strlen(sig) && std::memcmp(data, sig, std::strlen(sig)) == 0;
}

// "HTEX": 2 x 2 ARGB 8888, one level.
bool HtexProbe(const void* d, uint32_t n, uint32_t* f, uint32_t s[2], uint32_t* l) {
    if (!Starts(d, n, "HTEX")) return false;
    *f = IMG_FORMAT_ARGB8888, s[0] = s[1] = 2, *l = 1;
    return true;
}
// "PAL8" + alpha byte: 2 x 1 P8, palette entry 1 = red with that alpha, pixels {1, 0}.
bool PalProbe(const void* d, uint32_t n, uint32_t* f, uint32_t s[2], uint32_t* l) {
    if (!Starts(d, n, "PAL8") || n < 5) return false;
    *f = IMG_FORMAT_P8, s[0] = 2, s[1] = 1, *l = 1;
    return true;
}
// No signature: takes anything of 4 bytes or more (probed last).
bool TgaProbe(const void*, uint32_t n, uint32_t* f, uint32_t s[2], uint32_t* l) {
    if (n < 4) return false;
    *f = IMG_FORMAT_ARGB8888, s[0] = s[1] = 1, *l = 0;
    return true;
}
bool DecodeAs(const char* name, uint8_t* image) {
    g_decodedBy = name;
    ImgImage* table = reinterpret_cast<ImgImage*>(image);
    std::memset(table[0], 0x5A, 4);
    return true;
}
bool HtexDecode(const void*, uint32_t, uint32_t, const uint32_t*, uint32_t, uint8_t* image,
                uint8_t*) {
    return DecodeAs("htex", image);
}
bool TgaDecode(const void*, uint32_t, uint32_t, const uint32_t*, uint32_t, uint8_t* image,
               uint8_t*) {
    return DecodeAs("tga", image);
}
bool PalDecode(const void* d, uint32_t, uint32_t f, const uint32_t*, uint32_t, uint8_t* image,
               uint8_t* palette) {
    g_decodedBy = "pal";
    EXPECT_EQ(f, IMG_FORMAT_P8);
    EXPECT_NE(palette, nullptr);
    std::memset(palette, 0, 1024);
    for (int i = 0; i < 256; ++i) palette[4 * i + 3] = 0xFF;
    // Entry 1: B, G, R, A = 0, 0, 0xFF, alpha from the file.
    palette[4 + 2] = 0xFF;
    palette[4 + 3] = static_cast<const uint8_t*>(d)[4];
    ImgImage* table = reinterpret_cast<ImgImage*>(image);
    table[0][0] = 1;
    table[0][1] = 0;
    return true;
}

const GrImageDecoder kDecoders[] = {
    {"htex", HtexProbe, HtexDecode}, {"pal", PalProbe, PalDecode}, {"tga", TgaProbe, TgaDecode}};

std::string g_wroteWith;
bool WriteJpg(const uint8_t*, const uint8_t*, uint32_t, const uint32_t*, uint32_t,
              Array<uint8_t>* out) {
    g_wroteWith = "jpg";
    out->Append(reinterpret_cast<const uint8_t*>("JPEG"), 4);
    return true;
}
bool WriteTga(const uint8_t*, const uint8_t*, uint32_t, const uint32_t*, uint32_t,
              Array<uint8_t>* out) {
    g_wroteWith = "tga";
    out->Append(reinterpret_cast<const uint8_t*>("TGA"), 3);
    return true;
}
const GrImageWriter kWriters[] = {{"jpg", WriteJpg}, {"tga", WriteTga}};

class GrImageTest : public testing::Test {
protected:
    void SetUp() override {
        GrImageSetCodecs(kDecoders, 3, kWriters, 2);
        g_decodedBy.clear();
        g_wroteWith.clear();
    }
    void TearDown() override { GrImageSetCodecs(nullptr, 0, nullptr, 0); }
};

TEST_F(GrImageTest, DecodesByTheFirstSignatureThatMatches) {
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2] = {9, 9}, levels = 0;
    ASSERT_TRUE(GrImageDecode(8, "HTEXdata", &image, nullptr, &format, size, &levels));
    EXPECT_EQ(g_decodedBy, "htex");
    EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
    EXPECT_EQ(size[0], 2u);
    EXPECT_EQ(levels, 1u);
    MemFree(image);
    // No signature: the last decoder; level count 0 means the whole chain.
    ASSERT_TRUE(GrImageDecode(4, "abcd", &image, nullptr, &format, size, &levels));
    EXPECT_EQ(g_decodedBy, "tga");
    EXPECT_EQ(levels, 1u);
    MemFree(image);
    // Too short for any kind: false, outputs cleared.
    EXPECT_FALSE(GrImageDecode(3, "abc", &image, nullptr, &format, size, &levels));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(format, IMG_FORMAT_NONE);
    EXPECT_EQ(size[0], 0u);
    EXPECT_FALSE(GrImageDecode(0, "HTEX", &image, nullptr, &format, size, &levels));
}

TEST_F(GrImageTest, PalettizedFilesBecomeDirectColourWithoutAPaletteOutput) {
    // Opaque palette: RGB 888, pixel 0 = entry 1 = red (bytes B, G, R).
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2], levels;
    ASSERT_TRUE(GrImageDecode(5, "PAL8\xFF", &image, nullptr, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_RGB888);
    const uint8_t* px = reinterpret_cast<ImgImage*>(image)[0];
    EXPECT_EQ(px[0], 0x00);
    EXPECT_EQ(px[1], 0x00);
    EXPECT_EQ(px[2], 0xFF);
    MemFree(image);
    // An entry with alpha 0x80: ARGB 8888, 0x80FF0000.
    ASSERT_TRUE(GrImageDecode(5, "PAL8\x80", &image, nullptr, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
    uint32_t argb;
    std::memcpy(&argb, reinterpret_cast<ImgImage*>(image)[0], 4);
    EXPECT_EQ(argb, 0x80FF0000u);
    MemFree(image);
    // Only the format: the temporary block is decoded and freed (the leak checker sees it).
    format = 0;
    ASSERT_TRUE(GrImageDecode(5, "PAL8\x80", nullptr, nullptr, &format, nullptr, nullptr));
    EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
    // With the palette asked for, the file stays palettized.
    uint8_t* palette = nullptr;
    ASSERT_TRUE(GrImageDecode(5, "PAL8\x80", &image, &palette, &format, size, &levels));
    EXPECT_EQ(format, IMG_FORMAT_P8);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette[7], 0x80);
    MemFree(image);
}

TEST_F(GrImageTest, WritesByTheExtensionWhateverItsCase) {
    const uint32_t size[2] = {1, 1};
    uint32_t pixel = 0;
    Array<uint8_t> out;
    EXPECT_TRUE(GrImageSaveMemory(&out, u"shots/Picture.JPG", &pixel, nullptr, IMG_FORMAT_ARGB8888,
                                  size, 1));
    EXPECT_EQ(g_wroteWith, "jpg");
    EXPECT_EQ(out.Count(), 4u);
    EXPECT_EQ(out.Step(), 65536u);
    EXPECT_TRUE(GrImageSaveMemory(&out, u"C:\\a.jpg\\b.Tga", &pixel, nullptr, IMG_FORMAT_ARGB8888,
                                  size, 1));
    EXPECT_EQ(g_wroteWith, "tga");
    EXPECT_EQ(out.Count(), 3u);  // emptied first
    g_wroteWith.clear();
    EXPECT_FALSE(
        GrImageSaveMemory(&out, u"anim.gif", &pixel, nullptr, IMG_FORMAT_ARGB8888, size, 1));
    EXPECT_FALSE(
        GrImageSaveMemory(&out, u"dir.jpg/noext", &pixel, nullptr, IMG_FORMAT_ARGB8888, size, 1));
    EXPECT_EQ(g_wroteWith, "");
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_FALSE(GrImageSaveFile(u"anim.gif", &pixel, nullptr, IMG_FORMAT_ARGB8888, size, 1));
}

// Without tables of its own the front end reads and writes through the image
// library: a hand-made 2x1 uncompressed 32-bit TGA (18-byte header, bottom-up
// rows, B,G,R,A pixels) decodes, and the TGA written from it decodes to the
// same pixels.
TEST(GrImageFiles, TheImageLibraryServesByDefault) {
    const uint8_t tga[18 + 8] = {0, 0, 2, 0,  0, 0,    0,    0,    0,    0,    0,    0,    2,
                                 0, 1, 0, 32, 8, 0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80};
    const uint8_t pixels[8] = {0x10, 0x20, 0x30, 0xFF, 0x40, 0x50, 0x60, 0x80};
    Array<uint8_t> written;
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t* file = pass == 0 ? tga : written.Data();
        const uint32_t bytes = pass == 0 ? uint32_t(sizeof(tga)) : written.Count();
        uint8_t* image = nullptr;
        uint32_t format = 0, size[2] = {0, 0}, levels = 0;
        ASSERT_TRUE(GrImageDecode(bytes, file, &image, nullptr, &format, size, &levels)) << pass;
        EXPECT_EQ(size[0], 2u);
        EXPECT_EQ(size[1], 1u);
        EXPECT_EQ(format, IMG_FORMAT_ARGB8888);
        EXPECT_EQ(memcmp(reinterpret_cast<ImgImage*>(image)[0], pixels, 8), 0) << pass;
        Array<uint8_t> out;
        EXPECT_FALSE(GrImageSaveMemory(&out, u"copy.gif", image, nullptr, format, size, 1));
        if (pass == 0) {
            EXPECT_TRUE(GrImageSaveMemory(&written, u"copy.TGA", image, nullptr, format, size, 1));
        }
        MemFree(image);
    }
    const uint8_t junk[4] = {1, 2, 3, 4};
    uint8_t* image = nullptr;
    EXPECT_FALSE(GrImageDecode(sizeof(junk), junk, &image, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
