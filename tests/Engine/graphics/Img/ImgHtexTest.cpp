/*
 * Tests the HTEX and HTTX texture files, which hold DXT blocks with runs of simple blocks coded in
 * a bit stream, and DnBloat, which turns a one-level file into one with a full mip chain. Most
 * tests build blocks in memory, write a file, inspect its header words, then probe and decode it
 * into a second image for comparison. Probing comes before decoding, because it supplies the
 * format, size and level count the decoder is given. Simple blocks come back in a canonical form,
 * so byte-exact comparisons need input that already has that form. Malformed and truncated files
 * are assembled by hand from a header and chunks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "FuzzSeed.h"

namespace {

// Meaningful only for the block formats; a pixel format would get 16 as well.
uint32_t pBlockBytes(ImgFormat f) { return f == IMG_FORMAT_DXT1 || f == IMG_FORMAT_DXTA ? 8 : 16; }

// Sides are rounded up to whole blocks, so a 1x1 DXT1 level still takes 8 bytes, and 12x20 takes 3
// * 5 = 15 blocks.
uint32_t pLevelBytes(ImgFormat f, uint32_t w, uint32_t h) {
    return (w + 3) / 4 * ((h + 3) / 4) * pBlockBytes(f);
}

// Owns an image for the length of a test. table[l] points at the blocks of level l, and the
// destructor frees the table and the levels together, so pointers taken from it must not outlive
// it.
struct ImgHtexImage {
    ImgImage* table = nullptr;
    ImgHtexImage(ImgFormat f, uint32_t w, uint32_t h, uint32_t levels) {
        ImgSize s{w, h};
        table = ImgImageAlloc(f, &s, levels, nullptr);
    }
    ~ImgHtexImage() { MemFree(table); }
};

std::vector<uint8_t> pBytes(const Array<uint8_t>& a) {
    return std::vector<uint8_t>(a.Data(), a.Data() + a.Count());
}

// In these files offset 12 holds the first chunk's size, 16 its flags and 20 its first stream
// word. Later chunks have no fixed offset.
uint32_t pLe32(const std::vector<uint8_t>& d, size_t at) { return ByteLoad32(&d[at]); }

// Probes a file and decodes every level it holds into table; false when the probe refuses it.
bool pProbeDecode(const std::vector<uint8_t>& f, ImgImage* table) {
    ImgFormat fmt;
    ImgSize sz;
    uint32_t levels;
    if (ImgHtexProbe(f.data(), uint32_t(f.size()), &fmt, &sz, &levels) != 1u) return false;
    // The decoder writes straight into table, so the caller must have allocated it with the file's
    // own format, size and level count.
    ImgHtexDecode(f.data(), uint32_t(f.size()), fmt, &sz, levels, table, nullptr);
    return true;
}

// The canonical transparent DXT1 block. c0 is 0xFFFE and c1 is 0xFFFF; c0 < c1 selects the
// three-colour mode, in which index 3 is transparent, and every index is 3.
void pPutTransparent(uint8_t* b) {
    ByteStore32(b, 0xFFFFFFFEu);
    ByteStore32(b + 4, 0xFFFFFFFFu);
}

TEST(ImgHtexTest, TransparentDxt1BlockFile) {
    ImgHtexImage img(IMG_FORMAT_DXT1, 4, 4, 1);
    ByteStore32(img.table[0], 0x00200010u);  // c0 < c1
    // Every index is 3, which in this mode makes all 16 pixels transparent whatever the colours
    // are.
    ByteStore32(img.table[0] + 4, 0xFFFFFFFFu);
    ImgSize s{4, 4};
    Array<uint8_t> out;
    ASSERT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT1, &s, 1, &out), 1u);
    std::vector<uint8_t> f = pBytes(out);
    // 12 bytes of file header, 8 of chunk header and 4 for one stream word; the transparent block
    // itself is not stored.
    ASSERT_EQ(f.size(), 24u);
    EXPECT_EQ(std::memcmp(f.data(), "HTEXDXT1", 8), 0);
    EXPECT_EQ(ByteLoad16(&f[8]), 4);
    EXPECT_EQ(ByteLoad16(&f[10]), 4);
    EXPECT_EQ(pLe32(f, 12), 12u);          // chunk size: header and one stream word
    EXPECT_EQ(pLe32(f, 16), 1u);           // flags: transparent blocks
    EXPECT_EQ(pLe32(f, 20), 0xC0000000u);  // length "1", class 1
    ImgFormat fmt;
    ImgSize sz;
    uint32_t levels;
    ASSERT_EQ(ImgHtexProbe(f.data(), uint32_t(f.size()), &fmt, &sz, &levels), 1u);
    EXPECT_EQ(fmt, IMG_FORMAT_DXT1);
    EXPECT_EQ(levels, 1u);
    ImgHtexImage back(IMG_FORMAT_DXT1, 4, 4, 1);
    ImgHtexDecode(f.data(), uint32_t(f.size()), fmt, &sz, levels, back.table, nullptr);
    // The colours 0x0010 and 0x0020 are gone: the file records only that the block is transparent,
    // and the decoder writes the canonical one.
    EXPECT_EQ(ByteLoad32(back.table[0]), 0xFFFFFFFEu);
    EXPECT_EQ(ByteLoad32(back.table[0] + 4), 0xFFFFFFFFu);
}

// Run length and class codes: a row of DXT1 blocks, T transparent, S stored.
TEST(ImgHtexTest, RunCodes) {
    struct Case {
        const char* pattern;
        // Codes are read from the top bit down, a length and then a class. Length 1 is "1" and 18
        // is "01"; the others here are "00" and 17 - n in four bits, so 5 is 1100 and 15 is 0010.
        // 19 equal blocks therefore need two runs, 18 and 1.
        uint32_t stream;  // the first stream word
    } cases[] = {
        {"TTTTTTTTTTTTTTTTTTTS", 0x7C000000u},  // 18 T: 01 1; 1 T: 1 1; 1 S: 1 0
        {"TTTTTSSSSSSSSSSSSSSS", 0x32100000u},  // 5 T: 00 1100 1; 15 S: 00 0010 0
        {"TTSTT", 0x3F1F0000u},                 // 2 T: 00 1111 1; 1 S: 1 0; 2 T: 00 1111 1
    };
    for (const Case& c : cases) {
        uint32_t n = uint32_t(std::strlen(c.pattern));
        ImgHtexImage img(IMG_FORMAT_DXT1, 4 * n, 4, 1);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* b = img.table[0] + 8 * i;
            if (c.pattern[i] == 'T') {
                pPutTransparent(b);
            } else {
                // c0 (0xF000 + i) stays above c1 (0x1234), so no index means transparent, and the
                // mixed indices keep the block from being a solid colour. It has to be stored
                // whole.
                ByteStore32(b, 0x1234F000u + i);
                ByteStore32(b + 4, 0x9C9C9C9Cu ^ i);
            }
        }
        ImgSize s{4 * n, 4};
        Array<uint8_t> out;
        ASSERT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT1, &s, 1, &out), 1u);
        std::vector<uint8_t> f = pBytes(out);
        EXPECT_EQ(pLe32(f, 16), 1u) << c.pattern;
        EXPECT_EQ(pLe32(f, 20), c.stream) << c.pattern << std::hex << " got " << pLe32(f, 20);
        uint32_t stored = 0;
        for (uint32_t i = 0; i < n; ++i) stored += c.pattern[i] == 'S';
        // 8 bytes of chunk header and one stream word, since each pattern's codes fit in 32 bits,
        // then 8 bytes for each stored block. The first pattern gives 12 + 8 = 20.
        EXPECT_EQ(pLe32(f, 12), 12u + 8 * stored) << c.pattern;
        ImgHtexImage back(IMG_FORMAT_DXT1, 4 * n, 4, 1);
        ASSERT_TRUE(pProbeDecode(f, back.table));
        EXPECT_EQ(std::memcmp(back.table[0], img.table[0], 8 * n), 0) << c.pattern;
    }
}

TEST(ImgHtexTest, ConstantAlpha8StoresOneValue) {
    ImgHtexImage img(IMG_FORMAT_DXT5, 16, 16, 1);
    for (uint32_t i = 0; i < 16; ++i) {
        uint8_t* b = img.table[0] + 16 * i;
        ByteStore32(b, 0xFFFF0000u);  // a0 = a1 = 0, every code 7: 255
        ByteStore32(b + 4, 0xFFFFFFFFu);
        // The colour halves differ from block to block, so only the alpha can be left out.
        ByteStore32(b + 8, 0x8000F800u + i);
        ByteStore32(b + 12, 0x1B1B1B1Bu * (i + 1));
    }
    ImgSize s{16, 16};
    Array<uint8_t> out;
    ASSERT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT5, &s, 1, &out), 1u);
    std::vector<uint8_t> f = pBytes(out);
    // Flag 4 marks a chunk whose constant alpha blocks are coded as runs.
    EXPECT_EQ(pLe32(f, 16), 4u);
    // Value 255, then one run of 16 of class 2: 00 0001 11.
    EXPECT_EQ(pLe32(f, 20) >> 24, 255u);
    // The length 16 is 17 - 1, hence 0001. Class 2 takes two bits here, 11, unlike the one-bit
    // classes of the transparent runs.
    EXPECT_EQ((pLe32(f, 20) >> 16) & 0xFF, 0x07u);
    EXPECT_EQ(pLe32(f, 12), 8u + 4 + 16 * 8);  // one stream word and only the colour words
    ImgHtexImage back(IMG_FORMAT_DXT5, 16, 16, 1);
    ASSERT_TRUE(pProbeDecode(f, back.table));
    for (uint32_t i = 0; i < 16; ++i) {
        // 255 * 257 is 0xFFFF: both alpha endpoints are 255 and all codes 0. The bytes differ from
        // the input, which reached 255 through code 7, but the decoded alpha is the same.
        EXPECT_EQ(ByteLoad32(back.table[0] + 16 * i), 255u * 257);  // canonical constant block
        EXPECT_EQ(ByteLoad32(back.table[0] + 16 * i + 4), 0u);
        EXPECT_EQ(std::memcmp(back.table[0] + 16 * i + 8, img.table[0] + 16 * i + 8, 8), 0);
    }
}

TEST(ImgHtexTest, SolidRunRebuildsCanonicalBlock) {
    ImgHtexImage img(IMG_FORMAT_DXT1, 4, 4, 1);
    ByteStore32(img.table[0], 0x001FF800u);  // c0 red > c1 blue, every index 0: red
    ByteStore32(img.table[0] + 4, 0);
    ImgSize s{4, 4};
    Array<uint8_t> out;
    ASSERT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT1, &s, 1, &out), 1u);
    std::vector<uint8_t> f = pBytes(out);
    // Flag 8 marks solid colour runs. The stream then opens with the 24-bit colour, so it sits in
    // the top three bytes of the first word.
    EXPECT_EQ(pLe32(f, 16), 8u);
    uint32_t colour = pLe32(f, 20) >> 8;
    EXPECT_EQ(colour, 0xFF0000u);
    ImgHtexImage back(IMG_FORMAT_DXT1, 4, 4, 1);
    ASSERT_TRUE(pProbeDecode(f, back.table));
    uint32_t solid[2];
    // The expected block comes from the solid block encoder, not from the input, because the file
    // keeps the colour and not the block's own endpoints.
    ImgDxtEncodeSolidBlock(solid, 0xFF000000u | colour, 1);
    EXPECT_EQ(ByteLoad32(back.table[0]), solid[0]);
    EXPECT_EQ(ByteLoad32(back.table[0] + 4), solid[1]);
}

// Deterministic generator of canonical blocks: the forms the format keeps exactly.
struct Gen {
    uint32_t seed;
    // The product wraps at 32 bits. Callers that need a small number take the top bits, since the
    // low bits of such a generator repeat after short periods. Every call advances the sequence,
    // so adding or moving one changes all later blocks.
    uint32_t Next() { return seed = seed * 1664525u + 1013904223u; }
};

// Fills a level with a mix of block kinds. Kinds 0 and 1 make the first half constant, 2 is a
// transparent DXT1 block, 6 and 7 are solid colours, and the rest are stored blocks. The two
// halves of a 16-byte block are chosen from the same kind, but independently coded.
void pFillLevel(uint8_t* level, ImgFormat f, uint32_t w, uint32_t h, Gen& g) {
    uint32_t blocks = (w + 3) / 4 * ((h + 3) / 4), bb = pBlockBytes(f);
    bool hasColour = f != IMG_FORMAT_DXTA, hasFirst = f != IMG_FORMAT_DXT1;
    for (uint32_t i = 0; i < blocks; ++i) {
        uint8_t* b = level + bb * i;
        uint32_t kind = g.Next() >> 29;  // 0..7
        // The colour half is the last 8 bytes: offset 8 in a 16-byte block and offset 0 in DXT1.
        // DXTA has no colour half and leaves the loop before this pointer is used.
        uint8_t* colour = b + bb - 8;
        if (hasFirst) {
            if (kind < 2 && (f == IMG_FORMAT_DXT2 || f == IMG_FORMAT_DXT3)) {
                // DXT2 and DXT3 store 4 bits of alpha per pixel, so a constant block repeats one
                // digit: 5 gives 0x55555555 in both words.
                uint32_t v = kind == 0 ? 0 : 0x11111111u * (g.Next() >> 28);
                ByteStore32(b, v);
                ByteStore32(b + 4, v);
            } else if (kind < 2 && f != IMG_FORMAT_DXTN) {
                // Two equal endpoints and zero codes, the same canonical form that
                // ConstantAlpha8StoresOneValue expects from the decoder.
                ByteStore32(b, kind == 0 ? 0 : 257 * (g.Next() >> 24));
                ByteStore32(b + 4, 0);
            } else {
                // The forced bits make both words non-zero, so this half can match neither the
                // zero block nor the equal-endpoint form, whose second word is 0.
                ByteStore32(b, g.Next() | 0x00010000u);
                ByteStore32(b + 4, g.Next() | 1);
            }
        }
        if (!hasColour) continue;
        // Only DXT1 has a transparent block; in the other formats kind 2 falls through to a stored
        // one.
        if (kind == 2 && f == IMG_FORMAT_DXT1) {
            pPutTransparent(colour);
        } else if (kind >= 6) {
            uint32_t solid[2];
            // Two different solid colours can meet in one level, while the colour field seen in
            // SolidRunRebuildsCanonicalBlock holds just one.
            ImgDxtEncodeSolidBlock(solid, 0xFF000000u | (kind == 6 ? 0x336699u : 0xCC8844u),
                                   f == IMG_FORMAT_DXT1);
            ByteStore32(colour, solid[0]);
            ByteStore32(colour + 4, solid[1]);
        } else {
            ByteStore32(colour, g.Next() | 0x80000000u);
            // Bit 8 makes the index of pixel 4 odd, so the indices are never all 0 as in a plain
            // solid block.
            ByteStore32(colour + 4, g.Next() | 0x100);
        }
    }
}

TEST(ImgHtexTest, RoundTripEveryFormat) {
    // The sizes cover sides that are not powers of two, an image smaller than one block and a
    // single row of blocks. At these sizes HTTX must also return every byte, unlike the 256x256
    // case in HttxLeavesOutMirroredBorders.
    const ImgSize sizes[] = {{64, 32}, {12, 20}, {1, 1}, {256, 4}};
    for (ImgFormat f = IMG_FORMAT_DXT1; f <= IMG_FORMAT_DXTN; ++f)
        for (const ImgSize& s : sizes)
            for (uint32_t magic : {IMG_HTEX_MAGIC, IMG_HTTX_MAGIC}) {
                uint32_t levels = ImgCalcMipCount(&s);
                ImgHtexImage img(f, s.width, s.height, levels);
                // Seeded from format and width alone, so a failure repeats exactly and both file
                // kinds get the same blocks. The generator runs on from level to level.
                Gen g{f * 977 + s.width};
                for (uint32_t l = 0; l < levels; ++l)
                    pFillLevel(img.table[l], f, ImgCalcLevelSide(s.width, l),
                               ImgCalcLevelSide(s.height, l), g);
                Array<uint8_t> out;
                ASSERT_EQ(ImgHtexEncode(img.table, f, &s, levels, magic, &out), 1u);
                std::vector<uint8_t> file = pBytes(out);
                // One size is enough for the fuzzer's starting files; the name carries the file
                // kind and format so that none overwrites another.
                if (s.width == 12) {
                    std::string name = std::string(magic == IMG_HTEX_MAGIC ? "htex" : "httx") +
                                       "-format" + std::to_string(f) + "-12x20";
                    FuzzSeedWrite("HtexFuzz", name.c_str(), file.data(), file.size());
                }
                ImgFormat fmt;
                ImgSize sz;
                uint32_t n;
                ASSERT_EQ(ImgHtexProbe(file.data(), uint32_t(file.size()), &fmt, &sz, &n), 1u);
                ASSERT_EQ(fmt, f);
                ASSERT_EQ(n, levels);
                ImgHtexImage back(f, s.width, s.height, levels);
                ImgHtexDecode(file.data(), uint32_t(file.size()), fmt, &sz, n, back.table, nullptr);
                for (uint32_t l = 0; l < levels; ++l)
                    EXPECT_EQ(std::memcmp(back.table[l], img.table[l],
                                          pLevelBytes(f, ImgCalcLevelSide(s.width, l),
                                                      ImgCalcLevelSide(s.height, l))),
                              0)
                        << "format " << f << " size " << s.width << "x" << s.height << " level "
                        << l;
            }
}

TEST(ImgHtexTest, HttxLeavesOutMirroredBorders) {
    ImgHtexImage img(IMG_FORMAT_DXT3, 256, 256, 1);
    Gen g{99};
    pFillLevel(img.table[0], IMG_FORMAT_DXT3, 256, 256, g);
    // Give the texture mirrored borders by decoding an HTTX file of it once.
    ImgSize s{256, 256};
    Array<uint8_t> out;
    ASSERT_EQ(ImgHttxWrite(img.table, nullptr, IMG_FORMAT_DXT3, &s, 1, &out), 1u);
    std::vector<uint8_t> httx = pBytes(out);
    EXPECT_EQ(std::memcmp(httx.data(), "HTTX", 4), 0);
    // The flag tells the decoder to rebuild the border blocks by mirroring instead of reading
    // them.
    EXPECT_TRUE(pLe32(httx, 16) & IMG_HTEX_MIRROR);
    ImgHtexImage mirrored(IMG_FORMAT_DXT3, 256, 256, 1);
    ASSERT_TRUE(pProbeDecode(httx, mirrored.table));
    // A border block is its inner neighbour mirrored: column 0 from column 3, left to right.
    const uint8_t* border = mirrored.table[0] + 16 * (64 * 10 + 0);
    // Row 10 lies well inside the 64 rows of blocks, so only the left-to-right mirroring affects
    // this pair.
    const uint8_t* inner = mirrored.table[0] + 16 * (64 * 10 + 3);
    EXPECT_EQ(std::memcmp(border + 8, inner + 8, 4), 0);  // endpoints copied
    // The index word holds two bits per pixel, row by row. Mirroring swaps columns within a row:
    // in row 1 the border's column 0 (bits 8 and 9) must equal the inner block's column 3 (bits 14
    // and 15).
    uint32_t bi = ByteLoad32(border + 12), ii = ByteLoad32(inner + 12);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c)
            EXPECT_EQ((bi >> (2 * (4 * r + c))) & 3, (ii >> (2 * (4 * r + 3 - c))) & 3);
    // Inner blocks survive unchanged.
    EXPECT_EQ(std::memcmp(inner, img.table[0] + 16 * (64 * 10 + 3), 16), 0);

    // The same texture as HTEX stores all 4096 blocks and round-trips exactly.
    Array<uint8_t> out2;
    ASSERT_EQ(ImgHtexWrite(mirrored.table, nullptr, IMG_FORMAT_DXT3, &s, 1, &out2), 1u);
    std::vector<uint8_t> htex = pBytes(out2);
    EXPECT_FALSE(pLe32(htex, 16) & IMG_HTEX_MIRROR);
    EXPECT_GT(htex.size(), httx.size());
    ImgHtexImage back(IMG_FORMAT_DXT3, 256, 256, 1);
    ASSERT_TRUE(pProbeDecode(htex, back.table));
    EXPECT_EQ(std::memcmp(back.table[0], mirrored.table[0], 4096 * 16), 0);
    // And the mirrored texture as HTTX decodes to itself.
    Array<uint8_t> out3;
    ASSERT_EQ(ImgHttxWrite(mirrored.table, nullptr, IMG_FORMAT_DXT3, &s, 1, &out3), 1u);
    std::vector<uint8_t> again = pBytes(out3);
    ASSERT_TRUE(pProbeDecode(again, back.table));
    EXPECT_EQ(std::memcmp(back.table[0], mirrored.table[0], 4096 * 16), 0);
}

TEST(ImgHtexTest, EncoderRefusals) {
    ImgHtexImage img(IMG_FORMAT_ARGB8888, 4, 4, 1);
    ImgSize s{4, 4};
    Array<uint8_t> out;
    // Only the block formats can be written. An empty chain is refused next.
    EXPECT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_ARGB8888, &s, 1, &out), 0u);
    EXPECT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT1, &s, 0, &out), 0u);
    ImgSize big{65536, 4};
    // The header stores each side in 16 bits, so 65536 cannot be written. The image behind the
    // table is only 4x4, so the refusal has to come before any blocks are read.
    EXPECT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT1, &big, 1, &out), 0u);
}

// Builds the 12-byte file header: four bytes of magic, four of format tag, then width and height
// as 16-bit values. Both strings must have at least four characters.
std::vector<uint8_t> pHeader(const char* magic, const char* tag, uint32_t w, uint32_t h) {
    std::vector<uint8_t> d(12);
    std::memcpy(d.data(), magic, 4);
    std::memcpy(d.data() + 4, tag, 4);
    ByteStore16(&d[8], w);
    ByteStore16(&d[10], h);
    return d;
}

// Appends a chunk header and a zero payload. The declared size is written as given and not derived
// from payloadBytes, so a test can make the two disagree. An honest size includes the 8 header
// bytes.
void pChunk(std::vector<uint8_t>& d, uint32_t size, uint32_t flags, uint32_t payloadBytes) {
    uint8_t b[8];
    ByteStore32(b, size);
    ByteStore32(b + 4, flags);
    d.insert(d.end(), b, b + 8);
    d.insert(d.end(), payloadBytes, 0);
}

TEST(ImgHtexTest, ProbeRefusesMalformedFiles) {
    // A header, then (unless chunk is false) one chunk header, its payload and trailing bytes.
    struct Case {
        const char* what;
        const char* magic;
        const char* tag;
        uint32_t w, h;
        bool chunk;
        // The sizes are chosen around the arithmetic. 0xFFFFFFF8 added to offset 12 wraps to 4 in
        // 32 bits, which would look in range. "truncated words" declares 16 bytes but supplies 8 +
        // 5. Four trailing bytes cannot hold an 8-byte chunk header.
        uint32_t size, flags, payload, trailing;
    } cases[] = {
        {"0x0 image", "HTEX", "DXT1", 0, 0, true, 12, 0, 4, 0},
        {"20 bytes, chunk of 8", "HTEX", "DXT1", 4, 4, true, 8, 0, 0, 0},
        {"chunk size wraps", "HTEX", "DXT1", 4, 4, true, 0xFFFFFFF8u, 0, 8, 0},
        {"flags 32", "HTEX", "DXT1", 4, 4, true, 16, 32, 8, 0},
        {"tiny file declaring 65535x65535", "HTEX", "DXT5", 65535, 65535, true, 12, 8, 4, 0},
        {"truncated words", "HTEX", "DXT1", 4, 4, true, 16, 0, 5, 0},
        {"trailing bytes shorter than a chunk header", "HTEX", "DXT1", 8, 8, true, 40, 0, 32, 4},
        {"unknown format tag", "HTEX", "DXT9", 4, 4, true, 16, 0, 8, 0},
        {"bad magic", "XTEX", "DXT1", 4, 4, true, 16, 0, 8, 0},
        {"short", "HTEX", "DXT1", 4, 4, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = pHeader(c.magic, c.tag, c.w, c.h);
        if (c.chunk) {
            pChunk(data, c.size, c.flags, c.payload);
            data.insert(data.end(), c.trailing, 0);
        }
        ImgFormat f = 99;
        ImgSize s{7, 7};
        uint32_t n = 99;
        EXPECT_EQ(ImgHtexProbe(data.data(), uint32_t(data.size()), &f, &s, &n), 0u) << c.what;
    }
    // Chunks ending before the full chain: accepted with the chunks present.
    auto d = pHeader("HTEX", "DXT1", 8, 8);
    // An 8x8 DXT1 level is four blocks of 8 bytes, so 8 + 32 = 40; the 4x4 level below it is one
    // block, 8 + 8 = 16. With flags 0 a chunk holds its blocks and no stream words.
    pChunk(d, 40, 0, 32);
    pChunk(d, 16, 0, 8);
    ImgFormat f;
    ImgSize s;
    uint32_t n;
    EXPECT_EQ(ImgHtexProbe(d.data(), uint32_t(d.size()), &f, &s, &n), 1u);
    EXPECT_EQ(n, 2u);
}

TEST(ImgHtexTest, EveryPrefixOfAFileIsReadInBounds) {
    // 8x8 DXT1: the 12-byte header, a 40-byte chunk for level 0 and a 16-byte
    // one for level 1. A prefix ending right after the first chunk is a
    // shorter chain (one level); every other prefix is refused.
    auto d = pHeader("HTEX", "DXT1", 8, 8);
    pChunk(d, 40, 0, 32);
    pChunk(d, 16, 0, 8);
    ASSERT_EQ(d.size(), 68u);
    for (size_t n = 0; n <= d.size(); ++n) {
        // A separate copy of exactly n bytes, so a memory checker can notice a read past the
        // prefix, which would go unseen inside the longer buffer.
        const std::vector<uint8_t> cut(d.begin(), d.begin() + n);
        ImgFormat f;
        ImgSize s;
        uint32_t levels = 0;
        const uint32_t ok = ImgHtexProbe(cut.data(), uint32_t(n), &f, &s, &levels);
        // 52 is 12 + 40, the end of the first chunk, and 68 is the whole file.
        const uint32_t expect = n == 52 ? 1 : n == 68 ? 2 : 0;
        EXPECT_EQ(ok ? levels : 0u, expect) << n;
        if (!ok) continue;
        // Sized by the level count the probe returned, so a prefix with one level gets an image
        // with one level.
        ImgHtexImage img(f, 8, 8, levels);
        ImgHtexDecode(cut.data(), uint32_t(n), f, &s, levels, img.table, nullptr);
    }
}

// ---- DnBloat ----

std::vector<uint8_t> pOneLevelFile(ImgFormat f, uint32_t w, uint32_t h) {
    ImgHtexImage img(f, w, h, 1);
    Gen g{7};
    pFillLevel(img.table[0], f, w, h, g);
    ImgSize s{w, h};
    Array<uint8_t> out;
    // An expectation rather than an assertion, because gtest's assertions can only return from
    // void functions.
    EXPECT_EQ(ImgHtexWrite(img.table, nullptr, f, &s, 1, &out), 1u);
    return pBytes(out);
}

TEST(ImgHtexTest, DnBloatStepsAndResult) {
    std::vector<uint8_t> file = pOneLevelFile(IMG_FORMAT_DXT1, 256, 256);
    FuzzSeedWrite("DnBloatFuzz", "dxt1-256x256", file.data(), file.size());
    DnBloatState* state = nullptr;
    Array<uint8_t> stepped;
    uint32_t calls = 0, r;
    do {
        // Each call does one step. The state pointer starts null, is set while work remains and is
        // null again at the end, so the loop must pass the same file, output array and state every
        // time.
        r = DnBloat(uint32_t(file.size()), file.data(), &stepped, &state);
        ++calls;
        if (state) {
            // A call that leaves work to do must report success; failure and a live state never go
            // together.
            ASSERT_EQ(r, 1u);
        }
    } while (state && calls < 100);
    EXPECT_EQ(r, 1u);
    EXPECT_EQ(calls, 19u);  // decode, widen, 8 scalings, 8 conversions, write
    ImgFormat f;
    ImgSize s;
    uint32_t n;
    std::vector<uint8_t> out = pBytes(stepped);
    ASSERT_EQ(ImgHtexProbe(out.data(), uint32_t(out.size()), &f, &s, &n), 1u);
    // 256 halves eight times to reach 1, giving nine levels. The eight new ones account for the
    // eight scalings and eight conversions.
    EXPECT_EQ(n, 9u);
    EXPECT_EQ(std::memcmp(out.data(), "HTEXDXT1", 8), 0);
    // All at once gives the same file, and level 0 survives unchanged.
    Array<uint8_t> whole;
    // With no state pointer, a single call does all the steps.
    EXPECT_EQ(DnBloat(uint32_t(file.size()), file.data(), &whole, nullptr), 1u);
    EXPECT_EQ(pBytes(whole), out);
    ImgHtexImage a(IMG_FORMAT_DXT1, 256, 256, 1), b(IMG_FORMAT_DXT1, 256, 256, 9);
    ImgHtexDecode(file.data(), uint32_t(file.size()), IMG_FORMAT_DXT1, &s, 1, a.table, nullptr);
    ImgHtexDecode(out.data(), uint32_t(out.size()), IMG_FORMAT_DXT1, &s, 9, b.table, nullptr);
    // DXT1 takes half a byte per pixel, so level 0 is 32768 bytes.
    EXPECT_EQ(std::memcmp(a.table[0], b.table[0], 256 * 256 / 2), 0);
}

TEST(ImgHtexTest, DnBloatFailuresLeaveNoState) {
    std::vector<uint8_t> bad = pHeader("HTEX", "DXT1", 65535, 65535);
    // A well-formed 12-byte chunk, but far too little data for the declared 65535x65535 image.
    pChunk(bad, 12, 8, 4);
    DnBloatState* state = nullptr;
    Array<uint8_t> out;
    EXPECT_EQ(DnBloat(uint32_t(bad.size()), bad.data(), &out, &state), 0u);
    EXPECT_EQ(state, nullptr);
    // Two stored levels of a format other than DXTN: refused, not asserted.
    ImgHtexImage img(IMG_FORMAT_DXT5, 8, 8, 2);
    Gen g{3};
    pFillLevel(img.table[0], IMG_FORMAT_DXT5, 8, 8, g);
    pFillLevel(img.table[1], IMG_FORMAT_DXT5, 4, 4, g);
    ImgSize s{8, 8};
    Array<uint8_t> two;
    ASSERT_EQ(ImgHtexWrite(img.table, nullptr, IMG_FORMAT_DXT5, &s, 2, &two), 1u);
    EXPECT_EQ(DnBloat(two.Count(), two.Data(), &out, &state), 0u);
    EXPECT_EQ(state, nullptr);
    // The refusal must be the same when all steps run in one call.
    EXPECT_EQ(DnBloat(two.Count(), two.Data(), &out, nullptr), 0u);
}

}  // namespace
