// JPEG through the system's GDI+: the file is left for djpeg and Pillow, which
// check its size and its likeness to the source (PSNR) after this test. GDI+
// may ignore the quality setting (Wine's encodes at its own default), so no
// check depends on it.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgJpeg.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// A smooth picture: gentle gradients and a soft ring, no sharp edges.
void pSmooth(Image& img) {
    const uint32_t w = img.size.width, h = img.size.height;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double dx = double(x) - w / 2.0, dy = double(y) - h / 2.0;
            const double ring = 0.5 + 0.5 * std::cos(std::sqrt(dx * dx + dy * dy) / 18.0);
            uint8_t* p = img.table[0] + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(40 + 150.0 * x / w);   // blue
            p[1] = uint8_t(60 + 120.0 * ring);    // green
            p[2] = uint8_t(200 - 140.0 * y / h);  // red
            p[3] = 0x5A;                          // X byte: not alpha, must not matter
        }
}

TEST(ImgJpegTest, RefusesWhatItDoesNotWrite) {
    Image img(IMG_FORMAT_ARGB8888, 8, 8, 2);
    Array<uint8_t> out;
    EXPECT_EQ(ImgJpegWrite(img.table, nullptr, IMG_FORMAT_ARGB8888, &img.size, 1, &out), 0u);
    Image x(IMG_FORMAT_XRGB8888, 8, 8, 2);
    EXPECT_EQ(ImgJpegWrite(x.table, nullptr, IMG_FORMAT_XRGB8888, &x.size, 2, &out), 0u);
    ImgSize none{0, 0};
    EXPECT_EQ(ImgJpegWrite(x.table, nullptr, IMG_FORMAT_XRGB8888, &none, 1, &out), 0u);
}

TEST(ImgJpegTest, ScreenshotIsWrittenThroughGdiplus) {
    Image img(IMG_FORMAT_XRGB8888, 320, 200, 1);
    pSmooth(img);
    for (int round = 0; round < 2; ++round) {  // GDI+ starts once and serves every save
        Array<uint8_t> out;
        ASSERT_EQ(
            ImgFileEncode(u"shot.JPG", img.table, nullptr, IMG_FORMAT_XRGB8888, &img.size, 1, &out),
            1u);
        std::vector<uint8_t> file = Bytes(out);
        ASSERT_GT(file.size(), 4u);
        EXPECT_EQ(file[0], 0xFF);  // SOI
        EXPECT_EQ(file[1], 0xD8);
        EXPECT_EQ(file[file.size() - 2], 0xFF);  // EOI
        EXPECT_EQ(file[file.size() - 1], 0xD9);
        if (round == 1) {
            std::vector<uint8_t> rgba;
            for (size_t k = 0; k < size_t(320) * 200 * 4; k += 4) {
                const uint8_t* p = img.table[0] + k;
                rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
            }
            LeaveForReadback("shot.jpg", file, rgba, 320, 200, "jpeg", 0);
        }
    }
}

}  // namespace
