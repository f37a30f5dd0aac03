/*
 * Builds DDS files in memory, has the image library parse, decode or write them, and compares the
 * outcome with values worked out by hand. pDds lays out a header and a byte pattern, and pProbe
 * runs the parser and gathers its outputs. The format and size found there go on to the decoders,
 * so a decode means something only after a successful parse. The writer test closes the loop by
 * sending written bytes back through the same parser.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgDds.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

// Fields stand in the order pDds stores them from offset 80 on. The last four are channel masks;
// the luminance rows below put their mask in r.
struct Pf {
    uint32_t flags, code, bits, r, g, b, a;
};

// A DDS header (the magic and headerSize bytes of header) followed by dataBytes bytes.
std::vector<uint8_t> pDds(uint32_t w, uint32_t h, const Pf& pf, uint64_t dataBytes,
                          uint32_t mips = 0, uint32_t caps2 = 0, uint32_t headerSize = 124) {
    // At least 128 bytes are allocated even for a shorter header, so the fixed-offset stores below
    // stay inside the buffer. The resize after them trims or keeps the header at its declared
    // length.
    std::vector<uint8_t> f(4 + (headerSize > 124 ? headerSize : 124), 0);
    std::memcpy(&f[0], "DDS ", 4);
    ByteStore32(&f[4], headerSize);
    ByteStore32(&f[8], 0x1007 | (mips ? 0x20000 : 0));
    ByteStore32(&f[12], h);
    ByteStore32(&f[16], w);
    ByteStore32(&f[28], mips);
    ByteStore32(&f[76], 32);
    ByteStore32(&f[80], pf.flags);
    ByteStore32(&f[84], pf.code);
    ByteStore32(&f[88], pf.bits);
    ByteStore32(&f[92], pf.r);
    ByteStore32(&f[96], pf.g);
    ByteStore32(&f[100], pf.b);
    ByteStore32(&f[104], pf.a);
    ByteStore32(&f[112], caps2);
    f.resize(4 + headerSize);
    // The pattern repeats only after 256 bytes because 7 is odd, so a decoder reading from a
    // slightly wrong offset yields different bytes.
    for (uint64_t i = 0; i < dataBytes; ++i) f.push_back(uint8_t(i * 7 + 1));
    return f;
}

const Pf kArgb{0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
const Pf kDxt1{0x4, 0x31545844, 0, 0, 0, 0, 0};  // "DXT1"

struct Probed {
    uint32_t ok;
    ImgFormat format;
    ImgSize size;
    uint32_t levels;
    uint32_t kind;
};

// The result starts zeroed, so a refused header leaves no stray stack values in fields the parser
// did not set.
Probed pProbe(const std::vector<uint8_t>& f) {
    Probed p{};
    p.ok = ImgDdsParseHeader(f.data(), uint32_t(f.size()), &p.format, &p.size, &p.levels, &p.kind);
    return p;
}

TEST(ImgDdsTest, HeaderSizeMovesTheData) {
    for (uint32_t hs : {120u, 121u, 123u, 124u, 128u}) {
        std::vector<uint8_t> f = pDds(1, 1, kArgb, 4, 0, 0, hs);
        Probed p = pProbe(f);
        // 120 is accepted as a special short size, while 121 and 123 fall between it and the
        // regular 124 and are refused.
        EXPECT_EQ(p.ok, hs == 120 || hs >= 124 ? 1u : 0u) << hs;
        if (!p.ok) continue;
        Image img(p.format, 1, 1, 1);
        ImgDdsDecode(f.data(), uint32_t(f.size()), p.format, &p.size, 1, img.table, nullptr);
        EXPECT_EQ(std::memcmp(img.table[0], &f[4 + hs], 4), 0) << hs;
    }
    // A header size whose end wraps past 32 bits is no header.
    std::vector<uint8_t> f = pDds(1, 1, kArgb, 4);
    // 4 + 0xFFFFFFFC is 0 in 32-bit arithmetic, so a plain end-of-header comparison would let it
    // pass.
    ByteStore32(&f[4], 0xFFFFFFFCu);
    EXPECT_EQ(pProbe(f).ok, 0u);
}

TEST(ImgDdsTest, LevelsAreCutToTheDataAndTheChain) {
    // 10 levels promised for 64 x 64 ARGB, data for 7 (64x64 .. 1x1 is 5461 pixels).
    const uint64_t seven = 4 * (4096 + 1024 + 256 + 64 + 16 + 4 + 1);
    Probed p = pProbe(pDds(64, 64, kArgb, seven, 10));
    EXPECT_EQ(p.ok, 1u);
    EXPECT_EQ(p.levels, 7u);
    // One byte short of the first level leaves no complete level to cut down to, so the whole file
    // is refused.
    EXPECT_EQ(pProbe(pDds(64, 64, kArgb, 4 * 4096 - 1)).ok, 0u);
    // 256 x 64 declares 12 levels and holds them: the full chain has 9.
    uint64_t all = 0;
    // Half a byte per pixel undercounts levels smaller than a 4 x 4 block: the sum is 10923, but
    // twelve levels of whole blocks take 10976 bytes. Doubling it makes sure the chain length, not
    // the data, is the limit.
    for (uint32_t i = 0; i < 12; ++i)
        all += uint64_t(std::max(256u >> i, 1u)) * std::max(64u >> i, 1u) / 2;
    Probed q = pProbe(pDds(256, 64, kDxt1, all * 2, 12));
    EXPECT_EQ(q.ok, 1u);
    EXPECT_EQ(q.levels, 9u);
    // Mip flag with a count of 0.
    std::vector<uint8_t> f = pDds(4, 4, kArgb, 64);
    ByteStore32(&f[8], 0x21007);
    EXPECT_EQ(pProbe(f).ok, 0u);
}

TEST(ImgDdsTest, PixelFormatRules) {
    struct Case {
        Pf pf;
        uint32_t ok;
        ImgFormat format;
    } cases[] = {
        {{0x4, 0, 0, 0, 0, 0, 0}, 0, 0},                           // code flag, no code
        {{0x0, 0x31545844, 32, 0xFF0000, 0xFF00, 0xFF, 0}, 0, 0},  // code without the flag
        {{0x4, 0x35545844, 0, 0, 0, 0, 0}, 1, IMG_FORMAT_DXT5},
        {{0x4, 0x4E545844, 0, 0, 0, 0, 0}, 1, IMG_FORMAT_DXTN},
        {{0x4, 0x36545844, 0, 0, 0, 0, 0}, 0, 0},  // "DXT6"
        {{0x20001, 0, 16, 0xFF, 0, 0, 0xFF00}, 1, IMG_FORMAT_AL88},
        {{0x20000, 0, 8, 0xFF, 0, 0, 0}, 1, IMG_FORMAT_L8},
        {{0x20001, 0, 8, 0xFF, 0, 0, 0xFF}, 1, IMG_FORMAT_AL8},
        {{0x2, 0, 8, 0, 0, 0, 0xFF}, 1, IMG_FORMAT_A8},
        {{0x80000, 0, 16, 0xFF, 0xFF00, 0, 0}, 1, IMG_FORMAT_VU88},
        {{0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}, 1, IMG_FORMAT_ARGB1555},
        // 24-bit pixels with the masks of XRGB 8888: the bit count decides.
        {{0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}, 1, IMG_FORMAT_RGB888},
        {{0x40, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}, 1, IMG_FORMAT_XRGB8888},
        {{0x40, 0, 16, 0xFF0000, 0xFF00, 0xFF, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        // 64 bytes hold 4 x 4 pixels at 32 bits, enough for each format in the table, so a refusal
        // comes from the pixel format and not from short data.
        Probed p = pProbe(pDds(4, 4, c.pf, 64));
        EXPECT_EQ(p.ok, c.ok) << std::hex << c.pf.flags << " " << c.pf.code << " " << c.pf.bits;
        if (p.ok && c.ok) {
            EXPECT_EQ(p.format, c.format) << std::hex << c.pf.flags;
        }
    }
}

// The cube bit 0x200 and the six face bits 0x400 to 0x8000 add up to 0xFE00. Faces follow one
// another, each with its full mip chain, so level 2 of face 5 starts at 128 + 5 * 84 + 80.
TEST(ImgDdsTest, CubeMapsNeedAllFacesAndTheirData) {
    // 4 x 4 ARGB with 3 levels: 64 + 16 + 4 bytes a face.
    std::vector<uint8_t> cube = pDds(4, 4, kArgb, 6 * 84, 3, 0xFE00);
    Probed p = pProbe(cube);
    ASSERT_EQ(p.ok, 1u);
    EXPECT_EQ(p.kind, uint32_t(IMG_DDS_CUBE));
    EXPECT_EQ(p.levels, 3u);
    Image first(p.format, 4, 4, 3);
    // The plain decoder accepts a cube file too and yields its first face.
    ImgDdsDecode(cube.data(), uint32_t(cube.size()), p.format, &p.size, 3, first.table, nullptr);
    EXPECT_EQ(std::memcmp(first.table[0], &cube[128], 64), 0);
    Image faces[6] = {{p.format, 4, 4, 3}, {p.format, 4, 4, 3}, {p.format, 4, 4, 3},
                      {p.format, 4, 4, 3}, {p.format, 4, 4, 3}, {p.format, 4, 4, 3}};
    uint8_t** const tables[6] = {faces[0].table, faces[1].table, faces[2].table,
                                 faces[3].table, faces[4].table, faces[5].table};
    ImgDdsDecodeCube(cube.data(), uint32_t(cube.size()), p.format, &p.size, 3, tables);
    EXPECT_EQ(std::memcmp(faces[5].table[2], &cube[128 + 5 * 84 + 80], 4), 0);

    EXPECT_EQ(pProbe(pDds(4, 4, kArgb, 6 * 84, 3, 0xBE00)).ok, 0u);  // one face missing
    // Data for one surface only: the six faces are not there.
    EXPECT_EQ(pProbe(pDds(4, 4, kArgb, 84, 3, 0xFE00)).ok, 0u);
    // Data for six faces of the first level: the levels are cut to it.
    Probed q = pProbe(pDds(4, 4, kArgb, 6 * 64 + 20, 3, 0xFE00));
    EXPECT_EQ(q.ok, 1u);
    EXPECT_EQ(q.levels, 1u);
    EXPECT_EQ(pProbe(pDds(4, 4, kArgb, 64, 0, 0x200000)).kind, uint32_t(IMG_DDS_VOLUME));
}

// The limit itself is allowed. The 8192 case carries all its 2048 blocks, so only the side length
// can cause the refusal.
TEST(ImgDdsTest, SidesAbove4096AreRefused) {
    EXPECT_EQ(pProbe(pDds(8192, 4, kDxt1, 8 * 2048)).ok, 0u);
    EXPECT_EQ(pProbe(pDds(4096, 4, kDxt1, 8 * 1024)).ok, 1u);
    EXPECT_EQ(pProbe(pDds(0, 4, kDxt1, 8)).ok, 0u);
}

// Every format the writer takes but R 32F reads back as itself (RGB 888 included).
TEST(ImgDdsTest, WrittenFormatsReadBackAsThemselves) {
    for (ImgFormat f = 0; f < IMG_FORMAT_COUNT; ++f) {
        Image img(f, 8, 4, 2);
        Array<uint8_t> out;
        // Palettised images are refused by the writer, so there is nothing to read back.
        if (f == IMG_FORMAT_P8) {
            EXPECT_EQ(ImgDdsWrite(img.table, img.palette, f, &img.size, 1, &out), 0u);
            continue;
        }
        // Adding l makes the two levels start with different bytes, which exposes a writer or
        // reader that mixes them up.
        for (uint32_t l = 0; l < 2; ++l)
            for (uint64_t k = 0; k < img.Bytes(l); ++k) img.table[l][k] = uint8_t(k * 13 + l);
        ASSERT_EQ(ImgDdsWrite(img.table, nullptr, f, &img.size, 2, &out), 1u) << f;
        EXPECT_EQ(ByteLoad32(out.Data() + 8) & 0x20000, 0x20000u);
        // 0x401008 combines the texture, mipmap and complex capability bits of the DDS header.
        EXPECT_EQ(ByteLoad32(out.Data() + 108), 0x401008u);
        std::vector<uint8_t> file = Bytes(out);
        Probed p = pProbe(file);
        if (f == IMG_FORMAT_R32F) {
            EXPECT_EQ(p.ok, 0u);  // written with no masks at all
            continue;
        }
        ASSERT_EQ(p.ok, 1u) << f;
        EXPECT_EQ(p.format, f);
        ASSERT_EQ(p.levels, 2u);
        Image back(f, 8, 4, 2);
        ImgDdsDecode(file.data(), uint32_t(file.size()), f, &p.size, 2, back.table, nullptr);
        EXPECT_EQ(std::memcmp(back.table[1], img.table[1], size_t(img.Bytes(1))), 0) << f;
    }
}

TEST(ImgDdsTest, RawWriterTakesLevelZeroBitsOnly) {
    Image img(IMG_FORMAT_DXT1, 6, 6, 1);
    std::memset(img.table[0], 0xAB, 32);
    Array<uint8_t> out;
    ASSERT_EQ(ImgRawWrite(img.table, nullptr, IMG_FORMAT_DXT1, &img.size, 1, &out), 1u);
    // The length comes from the pixel count, 36 * 4 bits = 18 bytes, and not from the 32 bytes
    // that the four blocks occupy.
    EXPECT_EQ(out.Count(), 18u);
    Image two(IMG_FORMAT_RGB888, 2, 2, 2);
    EXPECT_EQ(ImgRawWrite(two.table, nullptr, IMG_FORMAT_RGB888, &two.size, 2, &out), 0u);
}

}  // namespace
