/*
 * Drives the block-compressed paths of the blitter, the mip generator and the alpha-half unpacker
 * with tiny hand-made images. Most tests write raw block words with pPut or encode them from
 * pixels, run one conversion, and then check either the exact words or the pixels decoded from
 * them. Exact comparison is used where a block must be copied, kept or built by a fixed rule, and
 * tolerances where colours pass through the lossy encoder. Several tests reuse their destination,
 * so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/graphics/Img/ImgAlphaHalf.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgMip.h"

namespace {

// Wraps single buffers into the one-entry level tables that ImgBltLevels takes and leaves both
// pitches null. The const_cast is needed because the source table has non-const pointers. When
// path is given, it receives a number for the route the blitter took.
void pBlt(uint8_t* dst, ImgFormat df, const uint8_t* src, ImgFormat sf, uint32_t w, uint32_t h,
          uint32_t flags, uint32_t* path = nullptr) {
    uint8_t* d[1] = {dst};
    uint8_t* s[1] = {const_cast<uint8_t*>(src)};
    ImgSize size{w, h};
    ImgBltLevels(d, nullptr, df, nullptr, s, nullptr, sf, nullptr, &size, 1, flags, path);
}

// Writes the words one after another, so p must have room for 4 bytes per word. In a 16-byte block
// the first two words are the alpha half and the last two the colour half; an 8-byte block has one
// half only.
void pPut(uint8_t* p, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
        ImgDxtStore32(p, w);
        p += 4;
    }
}

// Each triple is destination format, source format and flags, in the argument order of ImgBltFind.
// A null result means that no direct blitter exists for that combination.
TEST(ImgDxtConvTest, EveryBlockTripleIsRegistered) {
    const uint32_t triples[][3] = {
        {0, 15, 0},  {0, 16, 0},  {0, 17, 0},  {0, 18, 0},  {0, 19, 0},  {0, 20, 0},  {0, 21, 0},
        {0, 22, 0},  {2, 16, 0},  {2, 17, 0},  {2, 18, 0},  {2, 19, 0},  {2, 20, 0},  {3, 15, 0},
        {5, 15, 0},  {5, 21, 0},  {11, 15, 0}, {12, 15, 0}, {15, 0, 0},  {15, 0, 1},  {15, 0, 2},
        {15, 0, 3},  {15, 0, 4},  {15, 15, 0}, {15, 15, 1}, {15, 15, 3}, {15, 15, 4}, {15, 16, 1},
        {15, 17, 0}, {15, 17, 1}, {15, 19, 3}, {15, 21, 0}, {16, 0, 0},  {16, 0, 1},  {16, 0, 3},
        {16, 16, 0}, {16, 16, 1}, {16, 16, 3}, {17, 0, 0},  {17, 0, 1},  {17, 0, 3},  {17, 0, 4},
        {17, 15, 0}, {17, 16, 1}, {17, 16, 3}, {17, 17, 0}, {17, 17, 1}, {17, 17, 3}, {17, 17, 4},
        {17, 19, 0}, {17, 20, 4}, {18, 0, 0},  {18, 0, 1},  {18, 0, 3},  {18, 18, 0}, {18, 18, 1},
        {18, 18, 3}, {19, 0, 0},  {19, 0, 1},  {19, 0, 3},  {19, 0, 4},  {19, 2, 0},  {19, 2, 1},
        {19, 15, 0}, {19, 19, 0}, {19, 19, 1}, {19, 19, 3}, {19, 19, 4}, {19, 19, 5}, {19, 20, 0},
        {19, 20, 4}, {20, 0, 0},  {20, 0, 1},  {20, 0, 3},  {20, 20, 0}, {20, 20, 1}, {21, 0, 0},
        {21, 0, 1},  {21, 0, 3},  {21, 21, 0}, {21, 21, 1}, {22, 0, 0},  {22, 22, 0}};
    static_assert(sizeof(triples) / sizeof(triples[0]) == 83);
    for (const auto& t : triples)
        EXPECT_NE(ImgBltFind(t[0], t[1], t[2]), nullptr) << t[0] << " " << t[1] << " " << t[2];
    // Not registered: no blend into DXTN, no flags 5 other than DXT5 over DXT5.
    EXPECT_EQ(ImgBltFind(22, 0, 1), nullptr);
    EXPECT_EQ(ImgBltFind(17, 17, 5), nullptr);
    EXPECT_EQ(ImgBltFind(5, 19, 0), nullptr);
    // The sweep covers 23 * 23 * 8 = 4232 combinations. The table above names 83 of the 154 hits,
    // so the total also guards the other 71: a blitter added or dropped in this range shifts the
    // count even if no listed triple is affected.
    uint32_t count = 0;
    for (uint32_t d = 0; d < 23; ++d)
        for (uint32_t s = 0; s < 23; ++s)
            for (uint32_t f = 0; f < 8; ++f) count += ImgBltFind(d, s, f) != nullptr;
    EXPECT_EQ(count, 154u);
}

TEST(ImgDxtConvTest, TranscodeExamples) {
    uint8_t src[16], dst[16];
    // DXT1 from DXT3, fully transparent: c0 = c1 = source c0, every index 3.
    pPut(src, {0, 0, 0x5678ABCDu, 0x12345678u});
    pBlt(dst, IMG_FORMAT_DXT1, src, IMG_FORMAT_DXT3, 4, 4, 0);
    EXPECT_EQ(ImgDxtLoad32(dst), 0xABCDABCDu);
    EXPECT_EQ(ImgDxtLoad32(dst + 4), 0xFFFFFFFFu);
    // DXT1 from DXTL, all dark.
    pPut(src, {0, 0, 0x5678ABCDu, 0x12345678u});
    pBlt(dst, IMG_FORMAT_DXT1, src, IMG_FORMAT_DXTL, 4, 4, 0);
    // The result has c0 = 1 and c1 = 0 with index 1 everywhere. c0 > c1 keeps the block in
    // four-colour mode, and index 1 picks the pure black c1.
    EXPECT_EQ(ImgDxtLoad32(dst), 1u);
    EXPECT_EQ(ImgDxtLoad32(dst + 4), 0x55555555u);
    // DXT3 from a three-colour DXT1 block: alpha 0 at index 3, 15 elsewhere.
    pPut(src, {0xF800001Fu, 0xFFFF0000u});
    pBlt(dst, IMG_FORMAT_DXT3, src, IMG_FORMAT_DXT1, 4, 4, 0);
    EXPECT_EQ(ImgDxtLoad32(dst), 0xFFFFFFFFu);
    EXPECT_EQ(ImgDxtLoad32(dst + 4), 0u);
    EXPECT_EQ(std::memcmp(dst + 8, src, 8), 0);
    // DXT5 from DXTA: white pixels with the DXTA alpha.
    uint32_t alpha[2];
    ImgDxtSolidAlphaBlock(alpha, 0x42);
    pPut(src, {alpha[0], alpha[1]});
    pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXTA, 4, 4, 0);
    uint32_t px[16];
    ImgDxtDecodeBlock(px, dst, 3, 0);
    for (uint32_t p : px) EXPECT_EQ(p, 0x42FFFFFFu);
}

// Red moves into the alpha half, where a uniform value is stored with all 8 bits and returns
// exactly, while green stays in the colour half and returns only approximately. The source alpha
// 0x11 is not kept: the way back gives 255.
TEST(ImgDxtConvTest, DxtnSwizzle) {
    uint32_t argb[16];
    for (uint32_t& p : argb) p = 0x11C0A050u;
    uint8_t block[16];
    pBlt(block, IMG_FORMAT_DXTN, reinterpret_cast<uint8_t*>(argb), IMG_FORMAT_ARGB8888, 4, 4, 0);
    EXPECT_EQ(block[0], 0xC0);  // red in the alpha block
    uint32_t raw[16];
    ImgDxtDecodeBlock(raw, block, 3, 0);
    // Decoded raw, the red channel of the colour half holds about 128 and not the source's 0xC0.
    EXPECT_NEAR(int((raw[0] >> 16) & 255), 128, 4);
    uint32_t back[16];
    pBlt(reinterpret_cast<uint8_t*>(back), IMG_FORMAT_ARGB8888, block, IMG_FORMAT_DXTN, 4, 4, 0);
    EXPECT_EQ(back[0] >> 24, 255u);
    EXPECT_EQ((back[0] >> 16) & 255, 0xC0u);
    EXPECT_NEAR(int((back[0] >> 8) & 255), 0xA0, 4);
}

TEST(ImgDxtConvTest, PartialBlocksAtEdges) {
    // A 6x6 DXT5 image: only the 36 pixels inside are written.
    std::vector<uint8_t> blocks(4 * 16, 0);
    // Alpha endpoints are both 255 and c0 is pure red with all indices 0, so each pixel decodes to
    // 0xFFFF0000 exactly.
    for (uint32_t b = 0; b < 4; ++b) pPut(&blocks[16 * b], {0xFFFF, 0, 0x0000F800u, 0});
    std::vector<uint32_t> out(8 * 6, 0xDEADBEEFu);
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out.data())};
    uint8_t* s[1] = {blocks.data()};
    ImgSize size{6, 6};
    // The destination rows are 8 pixels wide for a 6-pixel image, which leaves two guard columns
    // that a full 4 x 4 write would overwrite. The source pitch counts a row of blocks: 2 blocks
    // of 16 bytes.
    const uint32_t dstPitch[1] = {8 * 4}, srcPitch[1] = {32};
    ImgBltLevels(d, nullptr, IMG_FORMAT_ARGB8888, dstPitch, s, nullptr, IMG_FORMAT_DXT5, srcPitch,
                 &size, 1, 0, nullptr);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(out[8 * y + x], x < 6 ? 0xFFFF0000u : 0xDEADBEEFu);
    // Encoding a 2x1 image: the block holds the two pixels and 14 copies of the second.
    uint32_t two[2] = {0xFF102030u, 0xFFE0D0C0u};
    uint8_t block[8];
    pBlt(block, IMG_FORMAT_DXT1, reinterpret_cast<uint8_t*>(two), IMG_FORMAT_ARGB8888, 2, 1, 0);
    uint32_t px[16], words[4], n;
    // Encoding the padded block directly gives the words the blitter must match bit for bit, so no
    // tolerance is needed.
    for (uint32_t i = 0; i < 16; ++i) px[i] = i == 0 ? two[0] : two[1];
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    EXPECT_EQ(ImgDxtLoad32(block), words[0]);
    EXPECT_EQ(ImgDxtLoad32(block + 4), words[1]);
}

TEST(ImgDxtConvTest, AlphaOnlyWritesKeepColour) {
    uint8_t dst[16], src[16];
    pPut(dst, {0x1111, 0x2222, 0x3333F800u, 0x44444444u});
    pPut(src, {0xABCD, 0x1234, 0x001F0000u, 0x0u});
    // The two blocks differ in both halves, so a copied colour half or a kept alpha half would
    // show up at once.
    pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXT5, 4, 4, IMG_BLT_ALPHA_ONLY);
    EXPECT_EQ(ImgDxtLoad32(dst), 0xABCDu);
    EXPECT_EQ(ImgDxtLoad32(dst + 8), 0x3333F800u);
    EXPECT_EQ(ImgDxtLoad32(dst + 12), 0x44444444u);
    // A 8 into DXT5 goes through ARGB 8888 and keeps the colour half.
    uint8_t a8[16];
    for (uint8_t& a : a8) a = 0x80;
    uint32_t path = 0;
    pBlt(dst, IMG_FORMAT_DXT5, a8, IMG_FORMAT_A8, 4, 4, IMG_BLT_ALPHA_ONLY, &path);
    // Path 2 is the route through the intermediate format. The colour half must survive it even
    // though the intermediate pixels carry colours of their own.
    EXPECT_EQ(path, 2u);
    EXPECT_EQ(ImgDxtLoad32(dst + 8), 0x3333F800u);
    uint32_t px[16];
    ImgDxtDecodeBlock(px, dst, 3, 0);
    EXPECT_EQ(px[5] >> 24, 0x80u);
}

// A DXT5 blend need not decode pixels if the source block is wholly transparent or wholly opaque.
// The expected bytes are exact because a decode and re-encode would change them. Flags 1 blends
// the whole block, 3 only the colour half and 5 only the alpha half.
TEST(ImgDxtConvTest, BlockBlendShortcuts) {
    uint8_t base[16], dst[16], src[16];
    pPut(base, {0x92492211u, 0x00000000u, 0x1234F800u, 0x1B1B1B1Bu});
    // Fully transparent source (a0 = 0, codes 0): destination untouched.
    pPut(src, {0, 0, 0xFFFF0000u, 0xFFFFFFFFu});
    for (uint32_t flags : {1u, 3u, 5u}) {
        std::memcpy(dst, base, 16);
        pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXT5, 4, 4, flags);
        EXPECT_EQ(std::memcmp(dst, base, 16), 0) << flags;
    }
    // Fully opaque source (a0 = 255, codes 0): whole block, colour half, alpha half.
    pPut(src, {0x00FF, 0, 0x0000001Fu, 0x55555555u});
    std::memcpy(dst, base, 16);
    pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXT5, 4, 4, 1);
    EXPECT_EQ(std::memcmp(dst, src, 16), 0);
    std::memcpy(dst, base, 16);
    pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXT5, 4, 4, 3);
    EXPECT_EQ(std::memcmp(dst, base, 8), 0);
    EXPECT_EQ(std::memcmp(dst + 8, src + 8, 8), 0);
    std::memcpy(dst, base, 16);
    pBlt(dst, IMG_FORMAT_DXT5, src, IMG_FORMAT_DXT5, 4, 4, 5);
    EXPECT_EQ(std::memcmp(dst, src, 8), 0);
    EXPECT_EQ(std::memcmp(dst + 8, base + 8, 8), 0);
    // DXT1 over DXT1: a four-colour source is copied, an all-transparent one leaves the
    // destination.
    uint8_t d1[8], s1[8];
    pPut(d1, {0x0000F800u, 0x12345678u});
    // c0 = 0x07E0 is above c1 = 0x001F, so no index can mean transparent and the block can be
    // copied whole.
    pPut(s1, {0x001F07E0u, 0x0u});
    pBlt(d1, IMG_FORMAT_DXT1, s1, IMG_FORMAT_DXT1, 4, 4, 1);
    EXPECT_EQ(std::memcmp(d1, s1, 8), 0);
    // Here c0 < c1 and all indices are 3, so nothing is drawn. The destination still holds the
    // block copied in the step before, and its endpoints are what the check expects.
    pPut(s1, {0xF800001Fu, 0xFFFFFFFFu});
    pBlt(d1, IMG_FORMAT_DXT1, s1, IMG_FORMAT_DXT1, 4, 4, 1);
    EXPECT_EQ(ImgDxtLoad32(d1), 0x001F07E0u);
}

TEST(ImgDxtConvTest, BlendFromArgbIntoDxt1) {
    // A 2x2 half-transparent red source over a blue DXT1 block: blended where covered.
    uint8_t block[8];
    uint32_t solid[2];
    ImgDxtEncodeSolidBlock(solid, 0xFF0000FFu, 0);
    pPut(block, {solid[0], solid[1]});
    uint32_t src[4] = {0x80FF0000u, 0x80FF0000u, 0x80FF0000u, 0x80FF0000u};
    pBlt(block, IMG_FORMAT_DXT1, reinterpret_cast<uint8_t*>(src), IMG_FORMAT_ARGB8888, 2, 2, 1);
    uint32_t px[16];
    ImgDxtDecodeBlock(px, block, 1, 0);
    // Half red over blue gives about 128 in both channels. The bounds are wide because covered and
    // uncovered pixels share one block and its two endpoints after re-encoding.
    EXPECT_GT((px[0] >> 16) & 255, 96u);   // mixed red
    EXPECT_GT(px[0] & 255, 96u);           // and blue
    EXPECT_LT((px[15] >> 16) & 255, 96u);  // outside the rectangle: still blue
    EXPECT_GT(px[15] & 255, 200u);
}

// ---- Mip filters ----

TEST(ImgDxtMipTest, SingleBlockRepeatsQuarter) {
    // 4x4 DXT5 to 2x2: one block holding the 2x2 result four times over.
    uint32_t px[16], words[4], n;
    for (uint32_t i = 0; i < 16; ++i) px[i] = (i < 8 ? 0xFFFF0000u : 0xFF0000FFu);
    ImgDxtEncodeBlock(words, &n, px, 3, 0);
    uint8_t level0[16], level1[16];
    pPut(level0, {words[0], words[1], words[2], words[3]});
    uint8_t* levels[2] = {level0, level1};
    ImgSize size{4, 4};
    ImgMipGenerate(levels, IMG_FORMAT_DXT5, &size, nullptr, 1, 2);
    uint32_t out[16];
    ImgDxtDecodeBlock(out, level1, 3, 0);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(out[4 * r + c], out[4 * (r % 2) + c % 2]);
    EXPECT_GT((out[0] >> 16) & 255, 200u);  // top row red
    EXPECT_GT(out[4] & 255, 200u);          // bottom row blue
}

TEST(ImgDxtMipTest, DxtaAndDxt1Rules) {
    // DXTA: a group 0, 0, 0, 255 gives (255 + 2) >> 2 = 64.
    uint32_t px[16];
    // Pixel 5 is at row 1, column 1, so it belongs to the top left 2x2 group together with pixels
    // 0, 1 and 4.
    for (uint32_t i = 0; i < 16; ++i) px[i] = (i == 5 ? 255u : 0u) << 24;
    uint8_t a0[8], a1[8];
    ImgDxtEncodeAlphaBlock(a0, px);
    uint8_t* levels[2] = {a0, a1};
    ImgSize size{4, 4};
    ImgMipGenerate(levels, IMG_FORMAT_DXTA, &size, nullptr, 1, 2);
    uint32_t out[16] = {};
    ImgDxtDecodeAlphaBlock(out, a1);
    EXPECT_EQ(out[0] >> 24, 64u);
    // DXT1: three transparent of four gives a transparent pixel; one transparent an opaque one.
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t r = i / 4, c = i % 4;
        // In the top left group only pixel 0 is opaque, and in the top right group only pixel 2 is
        // transparent. The k in the checks below is the number of opaque pixels in a group.
        bool transparent =
            (c < 2 && r < 2) ? !(c == 0 && r == 0) : (c >= 2 && r < 2 && c == 2 && r == 0);
        px[i] = transparent ? 0 : 0xFF00FF00u;
    }
    uint32_t words[4], n;
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    uint8_t b0[8], b1[8];
    pPut(b0, {words[0], words[1]});
    uint8_t* l1[2] = {b0, b1};
    ImgMipGenerate(l1, IMG_FORMAT_DXT1, &size, nullptr, 1, 2);
    ImgDxtDecodeBlock(out, b1, 1, 0);
    EXPECT_EQ(out[0] >> 24, 0u);    // k = 1
    EXPECT_EQ(out[1] >> 24, 255u);  // k = 3
}

// ---- Alpha-half unpacking ----

TEST(ImgAlphaHalfTest, ArgbHalves) {
    const uint32_t in[5] = {0, 64, 127, 128, 255};
    const uint32_t low[5] = {0, 128, 254, 255, 255};
    const uint32_t in2[5] = {0, 127, 128, 192, 255};
    const uint32_t high[5] = {0, 0, 0, 128, 254};
    uint32_t a[5], b[5];
    for (uint32_t i = 0; i < 5; ++i) {
        a[i] = in[i] << 24 | 0x123456;
        b[i] = in2[i] << 24 | 0x654321;
    }
    uint8_t* la[1] = {reinterpret_cast<uint8_t*>(a)};
    uint8_t* lb[1] = {reinterpret_cast<uint8_t*>(b)};
    ImgSize size{5, 1};
    ImgUnpack(la, IMG_FORMAT_ARGB8888, &size, 1, 1);
    ImgUnpack(lb, IMG_FORMAT_ARGB8888, &size, 1, 0);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i], low[i] << 24 | 0x123456);
        EXPECT_EQ(b[i], high[i] << 24 | 0x654321);
    }
}

TEST(ImgAlphaHalfTest, Dxt5Blocks) {
    // 6x6: 4 blocks; a block whose first byte is 0 keeps its bytes.
    uint8_t level[64];
    uint32_t px[16];
    for (uint32_t i = 0; i < 16; ++i) px[i] = (i * 8) << 24;
    uint8_t alpha[8];
    ImgDxtEncodeAlphaBlock(alpha, px);
    for (uint32_t b = 0; b < 4; ++b) {
        std::memcpy(level + 16 * b, alpha, 8);
        pPut(level + 16 * b + 8, {0x1234F800u + b, 0xE4E4E4E4u});
    }
    // Set before the snapshot is taken, so the last block is compared in the state that ImgUnpack
    // sees.
    level[48] = 0;
    level[49] = 100;
    uint8_t before[64];
    std::memcpy(before, level, 64);
    uint8_t* levels[1] = {level};
    ImgSize size{6, 6};
    ImgUnpack(levels, IMG_FORMAT_DXT5, &size, 1, 1);
    EXPECT_EQ(std::memcmp(level + 48, before + 48, 16), 0);
    uint32_t out[16] = {}, ref[16] = {};
    ImgDxtDecodeAlphaBlock(ref, before);
    ImgDxtDecodeAlphaBlock(out, level);
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t a = ref[i] >> 24, want = a < 128 ? 2 * a : 255;
        // The slack of 20 allows for a result that has to be expressed again as two endpoints and
        // 3-bit codes.
        EXPECT_LE(std::abs(int(out[i] >> 24) - int(want)), 20) << i;
    }
    for (uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(std::memcmp(level + 16 * b + 8, before + 16 * b + 8, 8), 0);
}

// Each call must end the process with code 1 and name ImgUnpack on stderr. The first has a format
// without an unpacker, the second a half other than 0 or 1. The buffer is too small for 4x4 ARGB
// pixels, so that exit has to come before any of them is read.
TEST(ImgAlphaHalfDeathTest, MissingRegistration) {
    uint8_t buf[8] = {};
    uint8_t* levels[1] = {buf};
    ImgSize size{4, 4};
    EXPECT_EXIT(ImgUnpack(levels, IMG_FORMAT_DXT1, &size, 1, 1), testing::ExitedWithCode(1),
                "ImgUnpack");
    EXPECT_EXIT(ImgUnpack(levels, IMG_FORMAT_ARGB8888, &size, 1, 2), testing::ExitedWithCode(1),
                "ImgUnpack");
}

}  // namespace
