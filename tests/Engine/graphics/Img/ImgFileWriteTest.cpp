// Our writers' files read back by our readers, and left for ImageMagick and
// Pillow to read back (the readback check after this test).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/graphics/Img/ImgFile.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// A picture with runs and every channel varying; alpha varies too.
void pFillArgb(std::vector<uint8_t>& argb, uint32_t w, uint32_t h, uint32_t seed) {
    argb.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &argb[(size_t(y) * w + x) * 4];
            const bool run = x < w / 2 && y % 2 == 0;
            p[0] = uint8_t(run ? 30 : (x * 29 + y * 7 + seed) % 256);
            p[1] = uint8_t(run ? 140 : (x * 3 + y * 61) % 256);
            p[2] = uint8_t(run ? 220 : (x * y * 13 + 5) % 256);
            p[3] = uint8_t(run ? 255 : (x * 17 + y * 43 + 9) % 256);
        }
}

// An image of the format whose level i holds the picture of its size.
void pFill(Image& img) {
    if (img.format == IMG_FORMAT_P8) {
        for (uint32_t i = 0; i < 256; ++i)
            img.palette[i] =
                0xFF000000u | ((i * 7) & 255) << 16 | ((i * 13 + 5) & 255) << 8 | (255 - i);
        for (uint32_t l = 0; l < img.levels; ++l)
            for (uint64_t k = 0; k < img.Bytes(l); ++k)
                img.table[l][k] = uint8_t(k % 11 < 5 ? 3 : (k * 23) % 256);
        return;
    }
    for (uint32_t l = 0; l < img.levels; ++l) {
        ImgSize s{ImgCalcLevelSide(img.size.width, l), ImgCalcLevelSide(img.size.height, l)};
        std::vector<uint8_t> argb;
        pFillArgb(argb, s.width, s.height, l * 50);
        uint8_t* src[1] = {argb.data()};
        uint8_t* dst[1] = {img.table[l]};
        ImgBltLevels(dst, nullptr, img.format, nullptr, src, nullptr, IMG_FORMAT_ARGB8888, nullptr,
                     &s, 1, 0, nullptr);
    }
}

// Readers left out: Pillow 9 refuses TGA run packets that run on into the next
// row (which the format allows and our writer makes); ImageMagick 6 reads no
// indexed PSD, not even its own, and takes the fourth channel of a PSD without
// layers for an extra channel rather than alpha; both widen 5-bit channels
// with rounding.
struct WriteCase {
    const char* name;  // the file name chooses the writer
    ImgFormat format;
    uint32_t width, height, levels;
    const char* readers;  // who else must read the file back
    uint32_t tolerance;
};

class ImgFileWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ImgFileWriteTest, WrittenFileReadsBackToTheSamePixels) {
    const WriteCase& c = GetParam();
    Image img(c.format, c.width, c.height, c.levels);
    ASSERT_NE(img.table, nullptr);
    pFill(img);
    const std::vector<uint8_t> rgba = ToRgba(img, c.levels);
    Array<uint8_t> out;
    std::u16string name(c.name, c.name + std::strlen(c.name));
    ASSERT_EQ(
        ImgFileEncode(name.c_str(), img.table, img.palette, c.format, &img.size, c.levels, &out),
        1u);
    std::vector<uint8_t> file = Bytes(out);
    SeedFuzzers(c.name, file);

    ImgFormat format;
    ImgSize size;
    uint32_t levels;
    ImgCodecDecoder decode =
        ImgFileSniff(file.data(), uint32_t(file.size()), &format, &size, &levels);
    ASSERT_NE(decode, nullptr);
    EXPECT_EQ(format, c.format);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    ASSERT_EQ(levels, c.levels);
    Image back(format, size.width, size.height, levels);
    decode(file.data(), uint32_t(file.size()), format, &size, levels, back.table, back.palette);
    for (uint32_t l = 0; l < levels; ++l)
        EXPECT_EQ(std::memcmp(back.table[l], img.table[l], size_t(img.Bytes(l))), 0)
            << "level " << l;
    LeaveForReadback(c.name, file, rgba, c.width, c.height, c.readers, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImgFileWriteTest,
    testing::Values(WriteCase{"argb.tga", IMG_FORMAT_ARGB8888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"rgb.tga", IMG_FORMAT_RGB888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"argb1555.tga", IMG_FORMAT_ARGB1555, 13, 7, 1, "im", 1},
                    WriteCase{"grey.tga", IMG_FORMAT_L8, 13, 7, 1, "pil,im", 0},
                    WriteCase{"pal.tga", IMG_FORMAT_P8, 13, 7, 1, "im", 0},
                    WriteCase{"xrgb.bmp", IMG_FORMAT_XRGB8888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"rgb.bmp", IMG_FORMAT_RGB888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"rgb565.bmp", IMG_FORMAT_RGB565, 13, 7, 1, "pil,im", 1},
                    WriteCase{"rgb555.bmp", IMG_FORMAT_RGB555, 13, 7, 1, "pil,im", 1},
                    WriteCase{"pal.bmp", IMG_FORMAT_P8, 13, 7, 1, "pil,im", 0},
                    WriteCase{"pal_rle8.rle", IMG_FORMAT_P8, 13, 7, 1, "im", 0},
                    WriteCase{"dxt1.dds", IMG_FORMAT_DXT1, 16, 8, 3, "pil", 1},
                    WriteCase{"dxt5.dds", IMG_FORMAT_DXT5, 16, 8, 1, "pil,im", 1},
                    WriteCase{"argb.dds", IMG_FORMAT_ARGB8888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"rgb888.dds", IMG_FORMAT_RGB888, 13, 7, 1, "im", 0},
                    WriteCase{"rgb.pcx", IMG_FORMAT_RGB888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"grey.pcx", IMG_FORMAT_L8, 13, 7, 1, "pil,im", 0},
                    WriteCase{"pal.pcx", IMG_FORMAT_P8, 13, 7, 1, "pil,im", 0},
                    WriteCase{"chain.dcx", IMG_FORMAT_RGB888, 16, 8, 3, "pil,im", 0},
                    WriteCase{"argb.psd", IMG_FORMAT_ARGB8888, 13, 7, 1, "pil", 0},
                    WriteCase{"rgb.psd", IMG_FORMAT_RGB888, 13, 7, 1, "pil,im", 0},
                    WriteCase{"grey.psd", IMG_FORMAT_L8, 13, 7, 1, "pil,im", 0},
                    WriteCase{"pal.psd", IMG_FORMAT_P8, 13, 7, 1, "pil", 0}),
    [](const testing::TestParamInfo<WriteCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == '.') ch = '_';
        return n;
    });

}  // namespace
