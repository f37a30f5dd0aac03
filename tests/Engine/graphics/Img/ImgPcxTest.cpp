#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgDcx.h"
#include "Engine/graphics/Img/ImgPcx.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

std::vector<uint8_t> pPcx(uint32_t x0, uint32_t x1, uint32_t h, uint8_t planes, uint16_t info,
                          const std::vector<uint8_t>& data, bool palette = false) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    ByteStore16(&f[4], x0);
    ByteStore16(&f[8], x1);
    ByteStore16(&f[10], h - 1);
    f[65] = planes;
    ByteStore16(&f[66], x1 - x0 + 1);
    ByteStore16(&f[68], info);
    f.insert(f.end(), data.begin(), data.end());
    if (palette) {
        f.push_back(12);
        for (uint32_t i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), 0, uint8_t(255 - i)});
    }
    return f;
}

struct Decoded {
    uint32_t ok = 0;
    ImgFormat format = IMG_FORMAT_NONE;
    ImgSize size{};
    std::vector<uint8_t> pixels;
};

Decoded pDecode(const std::vector<uint8_t>& f) {
    Decoded d;
    uint32_t levels;
    d.ok = ImgPcxParseHeader(f.data(), uint32_t(f.size()), &d.format, &d.size, &levels);
    if (!d.ok) return d;
    Image img(d.format, d.size.width, d.size.height, 1);
    ImgPcxDecode(f.data(), uint32_t(f.size()), d.format, &d.size, 1, img.table, img.palette);
    d.pixels.assign(img.table[0], img.table[0] + img.Bytes(0));
    return d;
}

TEST(ImgPcxTest, HeaderRules) {
    // xmin 10, xmax 19: ten pixels wide, the offsets otherwise ignored.
    Decoded d = pDecode(pPcx(10, 19, 1, 1, 2, {0xCA, 4}));
    ASSERT_EQ(d.ok, 1u);
    EXPECT_EQ(d.size.width, 10u);
    EXPECT_EQ(d.format, IMG_FORMAT_L8);
    EXPECT_EQ(d.pixels, std::vector<uint8_t>(10, 4));
    // An even-padded line (bytes per line above the width) is refused.
    std::vector<uint8_t> padded = pPcx(0, 2, 1, 1, 2, {1, 2, 3, 0});
    ByteStore16(&padded[66], 4);
    EXPECT_EQ(pDecode(padded).ok, 0u);
    // Palette info 1 needs the 256-colour palette at the end.
    EXPECT_EQ(pDecode(pPcx(0, 0, 1, 1, 1, {5})).ok, 0u);
    EXPECT_EQ(pDecode(pPcx(0, 0, 1, 1, 1, {5}, true)).format, IMG_FORMAT_P8);
    // A grey file ignores a palette at its end.
    EXPECT_EQ(pDecode(pPcx(0, 0, 1, 1, 2, {5}, true)).format, IMG_FORMAT_L8);
    EXPECT_EQ(pDecode(pPcx(0, 0, 1, 2, 1, {5, 5})).ok, 0u);  // two planes
    EXPECT_EQ(pDecode(pPcx(0, 4096, 1, 1, 2, {5})).ok, 0u);  // 4097 wide
    EXPECT_EQ(pDecode(pPcx(0, 0, 3, 3, 1, {1, 2, 3, 4, 5, 6, 7, 8})).ok,
              0u);  // a byte a line and plane
}

TEST(ImgPcxTest, RunsAreCutAtTheLineEnd) {
    // 0xC5 7: five pixels of 7; 0xC0 x: a run of nothing; a run longer than the
    // plane's line stops there and the next plane starts with a fresh header.
    Decoded d = pDecode(pPcx(0, 5, 1, 3, 1, {0xC5, 7, 0xC0, 99, 8, 0xCF, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(d.ok, 1u);
    // Planes red, green, blue go to bytes 2, 1, 0.
    EXPECT_EQ(d.pixels,
              (std::vector<uint8_t>{2, 1, 7, 3, 1, 7, 4, 1, 7, 5, 1, 7, 6, 1, 7, 7, 1, 8}));
    // Data that ends early reads as 0.
    EXPECT_EQ(pDecode(pPcx(0, 3, 1, 1, 2, {0xC2, 6})).pixels, (std::vector<uint8_t>{6, 6, 0, 0}));
}

TEST(ImgPcxTest, WriterEncodingAndPlanes) {
    Image img(IMG_FORMAT_RGB888, 2, 1, 1);
    const uint8_t px[6] = {0xC0, 2, 3, 0xC0, 2, 4};  // blue, green, red
    std::memcpy(img.table[0], px, 6);
    Array<uint8_t> out;
    ASSERT_EQ(ImgPcxWrite(img.table, nullptr, IMG_FORMAT_RGB888, &img.size, 1, &out), 1u);
    std::vector<uint8_t> f = Bytes(out);
    EXPECT_EQ(f[65], 3);
    EXPECT_EQ(ByteLoad16(&f[66]), 2u);
    // Red plane 3, 4; green 2, 2 as a run; blue 0xC0, 0xC0 as a run.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 128, f.end()),
              (std::vector<uint8_t>{3, 4, 0xC2, 2, 0xC2, 0xC0}));
    // A single byte of 0xC0 or more is written as a run of one.
    Image g(IMG_FORMAT_L8, 1, 1, 1);
    g.table[0][0] = 0xC0;
    ASSERT_EQ(ImgPcxWrite(g.table, nullptr, IMG_FORMAT_L8, &g.size, 1, &out), 1u);
    EXPECT_EQ(out[128], 0xC1);
    EXPECT_EQ(out[129], 0xC0);
    EXPECT_EQ(out.Count(), 130u + 769);
    EXPECT_EQ(out[130], 12);
    EXPECT_EQ(out[130 + 1 + 3 * 200], 200);  // grey ramp
    EXPECT_EQ(out[16], 240);                 // entries 240 to 255 in the header
    EXPECT_EQ(ByteLoad16(out.Data() + 68), 2u);
    Image a(IMG_FORMAT_ARGB8888, 1, 1, 1);
    EXPECT_EQ(ImgPcxWrite(a.table, nullptr, IMG_FORMAT_ARGB8888, &a.size, 1, &out), 0u);
}

TEST(ImgPcxTest, EveryPrefixOfAFileIsReadInBounds) {
    // 4x2 RGB, one run per plane and line: 128 header bytes and 12 data bytes.
    // The header accepts a prefix with at least one byte per plane and line
    // (128 + 3 * 2 = 134 bytes); the decoder reads zeros past the end.
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < 6; ++i) data.insert(data.end(), {0xC4, uint8_t(i)});
    const std::vector<uint8_t> f = pPcx(0, 3, 2, 3, 1, data);
    ASSERT_EQ(f.size(), 140u);
    for (size_t n = 0; n <= f.size(); ++n) {
        const std::vector<uint8_t> cut(f.begin(), f.begin() + n);
        EXPECT_EQ(pDecode(cut).ok, n >= 134 ? 1u : 0u) << n;
    }
}

// ---- DCX ----

std::vector<uint8_t> pPage(uint32_t w, uint32_t h) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < h; ++i) data.insert(data.end(), {uint8_t(0xC0 + w), uint8_t(w)});
    return pPcx(0, w - 1, h, 1, 2, data);
}

std::vector<uint8_t> pDcx(const std::vector<std::vector<uint8_t>>& pages, bool terminator = true) {
    std::vector<uint8_t> f(4 + 4 * pages.size() + (terminator ? 4 : 0), 0);
    ByteStore32(&f[0], IMG_DCX_MAGIC);
    for (size_t i = 0; i < pages.size(); ++i) {
        ByteStore32(&f[4 + 4 * i], uint32_t(f.size()));
        f.insert(f.end(), pages[i].begin(), pages[i].end());
    }
    return f;
}

struct Probed {
    uint32_t ok;
    ImgFormat format;
    ImgSize size;
    uint32_t levels;
};

Probed pProbeDcx(const std::vector<uint8_t>& f) {
    Probed p{};
    p.ok = ImgDcxParseHeader(f.data(), uint32_t(f.size()), &p.format, &p.size, &p.levels);
    return p;
}

TEST(ImgDcxTest, PagesFormAMipChain) {
    std::vector<uint8_t> f = pDcx({pPage(64, 32), pPage(32, 16), pPage(16, 8)});
    Probed p = pProbeDcx(f);
    ASSERT_EQ(p.ok, 1u);
    EXPECT_EQ(p.levels, 3u);
    EXPECT_EQ(p.size.width, 64u);
    Image img(p.format, 64, 32, 3);
    ImgDcxDecode(f.data(), uint32_t(f.size()), p.format, &p.size, 3, img.table, nullptr);
    EXPECT_EQ(img.table[2][0], 16);
    EXPECT_EQ(img.table[2][127], 16);
    EXPECT_EQ(pProbeDcx(pDcx({pPage(64, 32), pPage(32, 15), pPage(16, 8)})).ok, 0u);
    // Pages past the full chain of the first page are not read.
    Probed q = pProbeDcx(pDcx({pPage(2, 1), pPage(1, 1), pPage(1, 1), pPage(1, 1)}));
    EXPECT_EQ(q.ok, 1u);
    EXPECT_EQ(q.levels, 2u);
}

TEST(ImgDcxTest, PageTableIsBoundedByTheData) {
    std::vector<uint8_t> f = pDcx({pPage(4, 2), pPage(2, 1)});
    std::vector<uint8_t> g = f;
    ByteStore32(&g[8], ByteLoad32(&g[4]));  // not strictly increasing
    EXPECT_EQ(pProbeDcx(g).ok, 0u);
    g = f;
    ByteStore32(&g[8], uint32_t(f.size() + 10));  // a page past the end
    EXPECT_EQ(pProbeDcx(g).ok, 0u);
    // A table without its end in a short file: 12 bytes, both entries non-zero.
    std::vector<uint8_t> shortFile(12, 0);
    ByteStore32(&shortFile[0], IMG_DCX_MAGIC);
    ByteStore32(&shortFile[4], 12);
    ByteStore32(&shortFile[8], 13);
    EXPECT_EQ(pProbeDcx(shortFile).ok, 0u);
    // The last page must begin inside the data.
    g = f;
    ByteStore32(&g[8], uint32_t(f.size() + 1));
    ByteStore32(&g[12], 0);
    EXPECT_EQ(pProbeDcx(g).ok, 0u);
}

TEST(ImgDcxTest, EveryPrefixOfAFileIsReadInBounds) {
    // Pages of 132 and 130 bytes after a 16-byte table (magic, two offsets, the
    // closing zero); the second page is the last and is cut by the prefix. Its
    // header accepts it while one data byte per line (one line here) is left:
    // from 16 + 132 + 129 bytes.
    const std::vector<uint8_t> f = pDcx({pPage(2, 2), pPage(1, 1)});
    ASSERT_EQ(f.size(), 16u + 132 + 130);
    for (size_t n = 0; n <= f.size(); ++n) {
        const std::vector<uint8_t> cut(f.begin(), f.begin() + n);
        const Probed p = pProbeDcx(cut);
        EXPECT_EQ(p.ok, n >= 16 + 132 + 129 ? 1u : 0u) << n;
        if (!p.ok) continue;
        Image img(p.format, 2, 2, 2);
        ImgDcxDecode(cut.data(), uint32_t(cut.size()), p.format, &p.size, 2, img.table, nullptr);
        // The run 0xC1, 1: cut after its first byte, the value reads as 0.
        EXPECT_EQ(img.table[1][0], n == f.size() ? 1 : 0) << n;
    }
}

TEST(ImgDcxTest, WriterTableEndsWithZeroBelow1024Pages) {
    Image img(IMG_FORMAT_L8, 4, 2, 3);
    for (uint32_t l = 0; l < 3; ++l) std::memset(img.table[l], int(l + 1), size_t(img.Bytes(l)));
    Array<uint8_t> out;
    ASSERT_EQ(ImgDcxWrite(img.table, nullptr, IMG_FORMAT_L8, &img.size, 3, &out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data()), IMG_DCX_MAGIC);
    EXPECT_EQ(ByteLoad32(out.Data() + 4), 20u);
    EXPECT_EQ(ByteLoad32(out.Data() + 16), 0u);
    std::vector<uint8_t> f = Bytes(out);
    Probed p = pProbeDcx(f);
    ASSERT_EQ(p.ok, 1u);
    EXPECT_EQ(p.levels, 3u);

    // 1024 pages of one pixel: the table fills its 1024 entries, no terminator.
    uint8_t pixel = 7;
    std::vector<uint8_t*> levels(1024, &pixel);
    ImgSize one{1, 1};
    out.SetStep(65536);  // as the saver sets it
    ASSERT_EQ(ImgDcxWrite(levels.data(), nullptr, IMG_FORMAT_L8, &one, 1024, &out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 4), 4u + 4096);
    EXPECT_EQ(out[4096 + 4], 10);  // the first page directly after the table
    EXPECT_EQ(ImgDcxWrite(levels.data(), nullptr, IMG_FORMAT_L8, &one, 0, &out), 0u);
    Image a(IMG_FORMAT_ARGB8888, 1, 1, 1);
    EXPECT_EQ(ImgDcxWrite(a.table, nullptr, IMG_FORMAT_ARGB8888, &a.size, 1, &out), 0u);
}

}  // namespace
