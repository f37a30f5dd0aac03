/*
 * Checks reading and writing of image files through the calls that pick a codec. A fixture goes
 * through ImgFileSniff, whose reported format, size and level count drive both the allocation and
 * the decoder it returns; ToRgba then brings the result into the byte order of the stored pixels.
 * The remaining tests build small images or headers in memory to check codec choice, refusals,
 * level counts and side limits. The tests share no state, but the fixtures and their manifest must
 * lie in ZV_IMG_FIXTURE_DIR.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgBmp.h"
#include "Engine/graphics/Img/ImgDcx.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgPcx.h"
#include "Engine/graphics/Img/ImgPsd.h"
#include "Engine/graphics/Img/ImgTga.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// One manifest line. The expected file holds raw R, G, B, A bytes of the levels one after another,
// and tolerance is the largest difference allowed in a single channel.
struct Fixture {
    std::string file;
    ImgFormat format;
    uint32_t levels;
    std::string expected;
    int tolerance;
};

// Fields are split at white space, so file names cannot contain blanks. A line that does not yield
// all five fields is dropped silently, and a missing manifest gives an empty list.
std::vector<Fixture> pFixtures() {
    std::vector<Fixture> list;
    std::ifstream in(std::string(ZV_IMG_FIXTURE_DIR) + "/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Fixture f;
        if (s >> f.file >> f.format >> f.levels >> f.expected >> f.tolerance) list.push_back(f);
    }
    return list;
}

// Files that ImageMagick and Pillow wrote decode to the pixels they were made from.
TEST(ImgFileTest, FilesOfOtherWritersDecodeToTheirPixels) {
    const std::vector<Fixture> fixtures = pFixtures();
    // Without this minimum an empty list would skip the loop and the test would pass having
    // decoded nothing.
    ASSERT_GE(fixtures.size(), 20u) << "fixtures missing in " << ZV_IMG_FIXTURE_DIR;
    for (const Fixture& fx : fixtures) {
        SCOPED_TRACE(fx.file);
        const std::string dir = std::string(ZV_IMG_FIXTURE_DIR) + "/";
        std::vector<uint8_t> data = ReadFile(dir + fx.file);
        std::vector<uint8_t> expected = ReadFile(dir + fx.expected);
        ASSERT_FALSE(data.empty());
        SeedFuzzers(fx.file, data);
        ImgFormat format;
        ImgSize size;
        uint32_t levels;
        ImgCodecDecoder decode =
            ImgFileSniff(data.data(), uint32_t(data.size()), &format, &size, &levels);
        ASSERT_NE(decode, nullptr);
        EXPECT_EQ(format, fx.format);
        ASSERT_EQ(levels, fx.levels);
        // The image takes the sniffed values, not those of the manifest, because the decoder is
        // called with the same ones and fills this block.
        Image img(format, size.width, size.height, levels);
        decode(data.data(), uint32_t(data.size()), format, &size, levels, img.table, img.palette);
        std::vector<uint8_t> got = ToRgba(img, levels);
        // The loop below indexes both buffers with one counter, so a difference in length has to
        // end the test first.
        ASSERT_EQ(got.size(), expected.size());
        // Only the worst byte is kept, which gives one message per file. The position counts
        // through all levels: byte 13 is reported as pixel 3, channel 1 (green).
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            int d = std::abs(int(got[i]) - int(expected[i]));
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        EXPECT_LE(worst, fx.tolerance) << "pixel " << at / 4 << " channel " << at % 4;
    }
}

// ---- Probe order and writers by name ----

TEST(ImgFileTest, ProbesRunInTheirOrder) {
    // The array takes its length from the probe table: an added probe leaves a null name here and
    // fails the comparison. TGA stands last; its header has no magic number to tell it by.
    const char* names[IMG_SNIFF_COUNT] = {"HTEX", "DDS", "BMP", "DCX", "PCX", "PSD", "TGA"};
    for (uint32_t i = 0; i < IMG_SNIFF_COUNT; ++i) EXPECT_STREQ(ImgSniffOrder[i].name, names[i]);
}

TEST(ImgFileTest, WriterIsChosenByExtension) {
    // Equality alone would also hold for two null results, so the next check is needed with it.
    EXPECT_EQ(ImgFileFindWriter(u"shot.jpg"), ImgFileFindWriter(u"shot.JPG"));
    EXPECT_NE(ImgFileFindWriter(u"shot.jpg"), nullptr);
    EXPECT_EQ(ImgFileFindWriter(u"shot.jpeg"), nullptr);
    EXPECT_EQ(ImgFileFindWriter(u"a.b\\c.Tga"), &ImgTgaWrite);
    EXPECT_EQ(ImgFileFindWriter(u"dir.dds/file"), nullptr);  // the dot is in a folder name
    EXPECT_EQ(ImgFileFindWriter(u"tga"), &ImgTgaWrite);      // no dot: the whole name
    EXPECT_EQ(ImgFileFindWriter(u"x.rle"), &ImgBmpWriteRle);
    EXPECT_EQ(ImgFileFindWriter(u"x.raw"), &ImgRawWrite);
    EXPECT_EQ(ImgFileFindWriter(u"x.httx"), &ImgHttxWrite);
    // In little-endian UTF-16 the zero high byte ends the char string after one letter. That is
    // enough here: a cut at the first dot would return "b.c" and show b instead of c.
    EXPECT_STREQ(reinterpret_cast<const char*>(ImgFileGetExtension(u"a.b.c")),
                 reinterpret_cast<const char*>(u"c"));
}

TEST(ImgFileTest, EncodeRefusalWritesNothingUsable) {
    Image img(IMG_FORMAT_ARGB8888, 4, 4, 1);
    // 4 x 4 pixels of 4 bytes are 64 bytes.
    std::memset(img.table[0], 0x80, 64);
    Array<uint8_t> out;
    EXPECT_EQ(ImgFileEncode(u"a.bmp", img.table, nullptr, IMG_FORMAT_ARGB8888, &img.size, 1, &out),
              0u);
    EXPECT_EQ(ImgFileEncode(u"a.gif", img.table, nullptr, IMG_FORMAT_ARGB8888, &img.size, 1, &out),
              0u);
    EXPECT_EQ(out.Count(), 0u);
    // The same pixels and the same array now succeed, so the two refusals came from the name and
    // format alone.
    ASSERT_EQ(ImgFileEncode(u"a.TGA", img.table, nullptr, IMG_FORMAT_ARGB8888, &img.size, 1, &out),
              1u);
    EXPECT_EQ(out.Step(), 65536u);
}

// Level count 0 (or too many) saves the full chain.
TEST(ImgFileTest, EncodeWithoutLevelCountSavesTheFullChain) {
    Image img(IMG_FORMAT_RGB888, 8, 4, 4);
    for (uint32_t i = 0; i < 4; ++i) std::memset(img.table[i], int(i + 1), size_t(img.Bytes(i)));
    Array<uint8_t> out;
    for (uint32_t levels : {0u, 9u}) {
        ASSERT_EQ(
            ImgFileEncode(u"m.dds", img.table, nullptr, IMG_FORMAT_RGB888, &img.size, levels, &out),
            1u);
        // Offset 28 of a DDS file is the mipmap count. 8 x 4 halves to 4 x 2, 2 x 1 and 1 x 1,
        // which makes 4 levels.
        EXPECT_EQ(ByteLoad32(out.Data() + 28), 4u);
        // 128 bytes are the magic and the header; the levels follow at 3 bytes a pixel without row
        // padding. The array is reused, so the second pass also shows that encoding does not
        // append to old content.
        EXPECT_EQ(out.Count(), 128u + (96 + 24 + 6 + 3));
    }
}

// Whatever a probe accepts, the chain reports sides 1..4096 and at most the full chain.
TEST(ImgFileTest, SniffRefusesSidesAbove4096) {
    // An HTEX header of 8192 x 4: the HTEX reader itself takes 16-bit sides.
    std::vector<uint8_t> f(12 + 14 * 72, 0);
    ByteStore32(&f[0], IMG_HTEX_MAGIC);
    std::memcpy(&f[4], "DXT1", 4);
    ByteStore16(&f[8], 8192);
    ByteStore16(&f[10], 4);
    size_t at = 12;
    // A side of 8192 needs 13 halvings to reach 1, hence 14 level records, placed 72 bytes apart.
    for (uint32_t i = 0; i < 14; ++i, at += 72) {
        ByteStore32(&f[at], 72);
        ByteStore32(&f[at + 4], 0);
    }
    ImgFormat fmt;
    ImgSize sz;
    uint32_t n;
    // The probe has to accept the header, or the null result below could come from a malformed
    // file instead of the side limit.
    ASSERT_EQ(ImgHtexProbe(f.data(), uint32_t(f.size()), &fmt, &sz, &n), 1u);
    EXPECT_EQ(ImgFileSniff(f.data(), uint32_t(f.size()), &fmt, &sz, &n), nullptr);
    // The same for every reader of this module: a 4097-wide TGA is refused.
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 10;  // run-length true colour: no pixel bytes needed to pass the size test
    ByteStore16(&tga[12], 4097);
    ByteStore16(&tga[14], 1);
    tga[16] = 24;
    EXPECT_EQ(ImgTgaParseHeader(tga.data(), 18, &fmt, &sz, &n), 0u);
    // Only the width changes between the three calls: 4097 and 0 are refused and 4096 passes,
    // which pins both ends of the range.
    ByteStore16(&tga[12], 4096);
    EXPECT_EQ(ImgTgaParseHeader(tga.data(), 18, &fmt, &sz, &n), 1u);
    ByteStore16(&tga[12], 0);
    EXPECT_EQ(ImgTgaParseHeader(tga.data(), 18, &fmt, &sz, &n), 0u);
}

}  // namespace
