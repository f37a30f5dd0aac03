/*
 * Checks in-place flipping of images, both of plain pixels and of DXT blocks, where the index
 * fields inside a block must move as well as the blocks. Most tests fill an image with a known
 * pattern, flip it through pFlip and compare raw words or single index fields with a copy or a
 * worked value. Levels that do not fit the block grid are compared as decoded colours instead,
 * since they are encoded anew. The last tests cover the lookup of flippers by key and the refusal
 * of a format.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/graphics/Img/ImgFlip.h"
#include "ImgFileTestUtil.h"

using namespace imgtest;

namespace {

std::vector<uint32_t> pWords(const uint8_t* p, uint32_t n) {
    std::vector<uint32_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = ByteLoad32(p + 4 * i);
    return v;
}

// Field (x, y) of a block's 2-bit colour indices or 3-bit alpha indices.
uint32_t pIndex(uint32_t word, uint32_t x, uint32_t y) { return (word >> (2 * (4 * y + x))) & 3; }
// Gathers the 48 index bits of a DXT5 alpha block, which follow its two endpoint bytes, lowest
// byte first. They are joined into one number because fields cross bytes: pixel (2, 0) uses bits 6
// to 8.
uint64_t pAlpha3(const uint8_t* block) {
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) v |= uint64_t(block[2 + i]) << (8 * i);
    return v;
}
// Pixel (1, 2) is field 4 * 2 + 1 = 9 and so starts at bit 27.
uint32_t pAlphaIndex(uint64_t bits, uint32_t x, uint32_t y) {
    return uint32_t(bits >> (3 * (4 * y + x))) & 7;
}

// Flips all levels in place; h mirrors left to right, v top to bottom. A test that needs the old
// content must copy it first.
void pFlip(Image& img, uint32_t h, uint32_t v) {
    ImgFlipImage(img.table, img.format, img.size.width, img.size.height, img.levels, h, v);
}

TEST(ImgFlipTest, PixelFlips) {
    Image img(IMG_FORMAT_ARGB8888, 3, 3, 1);
    for (uint32_t k = 0; k < 9; ++k) ByteStore32(img.table[0] + 4 * k, k);
    pFlip(img, 0, 0);
    EXPECT_EQ(pWords(img.table[0], 9), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Both directions together turn the picture by 180 degrees, so pixel k of nine lands at 8 - k.
    pFlip(img, 1, 1);
    EXPECT_EQ(pWords(img.table[0], 9), (std::vector<uint32_t>{8, 7, 6, 5, 4, 3, 2, 1, 0}));

    Image col(IMG_FORMAT_RGB888, 1, 5, 1), row(IMG_FORMAT_RGB888, 5, 1, 1);
    for (uint32_t k = 0; k < 15; ++k) col.table[0][k] = row.table[0][k] = uint8_t(k);
    // A column one pixel wide has nothing to mirror horizontally, nor has a row one pixel high
    // vertically, so both must keep their bytes.
    pFlip(col, 1, 0);
    pFlip(row, 0, 1);
    for (uint32_t k = 0; k < 15; ++k) {
        EXPECT_EQ(col.table[0][k], k);
        EXPECT_EQ(row.table[0][k], k);
    }
    pFlip(row, 1, 1);
    // Pixels trade places but their bytes keep their order: the last pixel, bytes 12 to 14, comes
    // first as 12, 13, 14 and not as 14, 13, 12.
    EXPECT_EQ(row.table[0][0], 12);
    EXPECT_EQ(row.table[0][2], 14);
    EXPECT_EQ(row.table[0][14], 2);

    // A pitch wider than the row: the gap bytes stay.
    const FlipperRegistration* f = ImgFlipFind({16, 0, 1});
    ASSERT_NE(f, nullptr);
    // Three 16-bit pixels fill 6 bytes of each 8-byte row, which leaves bytes 6 and 7 of every row
    // as the gap.
    uint8_t buf[3 * 8];
    for (uint32_t k = 0; k < sizeof buf; ++k) buf[k] = uint8_t(k);
    ImgSize s{3, 3};
    f->Flip(buf, &s, 8);
    // Rows 0 and 2 have changed places, so offset 0 now holds the byte from offset 16, while the
    // gap bytes 6, 7 and 22 still hold their own offsets.
    EXPECT_EQ(buf[0], 16);
    EXPECT_EQ(buf[16], 0);
    EXPECT_EQ(buf[6], 6);
    EXPECT_EQ(buf[7], 7);
    EXPECT_EQ(buf[22], 22);
}

TEST(ImgFlipTest, Dxt1BlockMirrorsItsIndices) {
    Image img(IMG_FORMAT_DXT1, 4, 4, 1);
    ByteStore32(img.table[0], 0x12345678u);
    // Each byte is one row of four 2-bit indices with the leftmost pixel in the lowest bits. E4 is
    // 11 10 01 00 in binary, so reversing the fields gives 00 01 10 11, which is 1B. The colour
    // endpoints in the first word must not change.
    ByteStore32(img.table[0] + 4, 0xE4E4E4E4u);  // rows 0, 1, 2, 3
    pFlip(img, 1, 0);
    EXPECT_EQ(ByteLoad32(img.table[0]), 0x12345678u);
    EXPECT_EQ(ByteLoad32(img.table[0] + 4), 0x1B1B1B1Bu);  // rows 3, 2, 1, 0
}

TEST(ImgFlipTest, Dxt5VerticalSwapsBlockRowsAndMirrorsInside) {
    Image img(IMG_FORMAT_DXT5, 12, 12, 1);
    // A fixed seed makes the bytes look random yet equal in every run. The block content needs no
    // meaning, as nothing is decoded here.
    uint32_t seed = 1;
    for (uint32_t k = 0; k < 144; ++k) {
        seed = seed * 1103515245u + 12345u;
        img.table[0][k] = uint8_t(seed >> 16);
    }
    std::vector<uint8_t> before(img.table[0], img.table[0] + 144);
    pFlip(img, 0, 1);
    for (uint32_t by = 0; by < 3; ++by)
        for (uint32_t bx = 0; bx < 3; ++bx) {
            const uint8_t* now = img.table[0] + 16 * (3 * by + bx);
            // Three block rows are an odd number: rows 0 and 2 trade places, while row 1 stays
            // where it is and is only mirrored inside.
            const uint8_t* was = before.data() + 16 * (3 * (2 - by) + bx);
            EXPECT_EQ(now[0], was[0]);
            EXPECT_EQ(now[1], was[1]);
            // Bytes 0 and 1 hold the alpha endpoints and bytes 8 to 11 the colour endpoints. They
            // travel with the block unchanged; only the indices are reordered.
            EXPECT_EQ(ByteLoad32(now + 8), ByteLoad32(was + 8));
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    EXPECT_EQ(pIndex(ByteLoad32(now + 12), x, y),
                              pIndex(ByteLoad32(was + 12), x, 3 - y));
                    EXPECT_EQ(pAlphaIndex(pAlpha3(now), x, y), pAlphaIndex(pAlpha3(was), x, 3 - y));
                }
        }
}

TEST(ImgFlipTest, SmallDxtLevelsFlipInsideTheirBlock) {
    // 8 x 8 DXT3 with four levels flipped horizontally: levels 0 and 1 by whole
    // blocks, level 2 (2 x 2) inside its block, level 3 (1 x 1) unchanged.
    Image img(IMG_FORMAT_DXT3, 8, 8, 4);
    for (uint32_t l = 0; l < 4; ++l)
        for (uint64_t k = 0; k < img.Bytes(l); ++k) img.table[l][k] = uint8_t(k * 37 + l);
    // Levels smaller than 4 x 4 still occupy a whole 16-byte block, so the copies include the
    // fields outside the picture.
    std::vector<uint8_t> l2(img.table[2], img.table[2] + 16), l3(img.table[3], img.table[3] + 16);
    pFlip(img, 1, 0);
    // DXT3 stores alpha as sixteen 4-bit values in the first 8 bytes, so one 64-bit load covers
    // them all.
    const uint64_t alphaWas = ByteLoad64(l2.data()), alphaNow = ByteLoad64(img.table[2]);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Only the 2 x 2 corner is picture: x = 0 reads from 1 and x = 1 from 0, while every
            // field beyond it must keep its value.
            const uint32_t sx = (x < 2 && y < 2) ? 1 - x : x;
            EXPECT_EQ((alphaNow >> (4 * (4 * y + x))) & 15, (alphaWas >> (4 * (4 * y + sx))) & 15);
            EXPECT_EQ(pIndex(ByteLoad32(img.table[2] + 12), x, y),
                      pIndex(ByteLoad32(l2.data() + 12), sx, y));
        }
    EXPECT_EQ(std::vector<uint8_t>(img.table[3], img.table[3] + 16), l3);

    // 4 x 2 DXT1 flipped vertically: rows 0 and 1 trade places, rows 2 and 3 stay.
    Image d(IMG_FORMAT_DXT1, 4, 2, 1);
    // All four rows are equal here, so a vertical flip must not alter the word.
    ByteStore32(d.table[0] + 4, 0xE4E4E4E4u);
    pFlip(d, 0, 1);
    EXPECT_EQ(ByteLoad32(d.table[0] + 4), 0xE4E4E4E4u);
    // Now each row has its own value, with row 0 in the lowest byte. Swapping just the two picture
    // rows turns 03020100 into 03020001.
    ByteStore32(d.table[0] + 4, 0x03020100u);
    pFlip(d, 0, 1);
    EXPECT_EQ(ByteLoad32(d.table[0] + 4), 0x03020001u);
}

// A picture in ARGB 8888 of solid 565 colours, one per row, encoded to DXT.
void pRowsPicture(Image& img, const uint32_t* colours) {
    // The colours array needs at least as many entries as the image has rows. Only level 0 is
    // filled.
    const uint32_t w = img.size.width, h = img.size.height;
    std::vector<uint8_t> argb(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) ByteStore32(&argb[(size_t(y) * w + x) * 4], colours[y]);
    uint8_t* src[1] = {argb.data()};
    ImgBltLevels(img.table, nullptr, img.format, nullptr, src, nullptr, IMG_FORMAT_ARGB8888,
                 nullptr, &img.size, 1, 0, nullptr);
}

TEST(ImgFlipTest, LevelsOffTheBlockGridGoThroughArgb) {
    // Each channel is either 0 or 255, values that 565 endpoints represent exactly, so the
    // comparisons below need no tolerance.
    const uint32_t colours[8] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu,
                                 0xFF000000u, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFF00u};
    // 8 x 2 DXT5 flipped vertically: rows red, blue become blue, red.
    Image a(IMG_FORMAT_DXT5, 8, 2, 1);
    pRowsPicture(a, colours);
    pFlip(a, 0, 1);
    std::vector<uint8_t> rgba = ToRgba(a, 1);
    EXPECT_EQ(ByteLoad32(&rgba[0]), 0xFFFF0000u);  // R, G, B, A bytes of blue
    // A row is 8 pixels of 4 bytes, so this is the first pixel of row 1. Red as bytes FF 00 00 FF
    // loads as FF0000FF.
    EXPECT_EQ(ByteLoad32(&rgba[8 * 4]), 0xFF0000FFu);
    // 2 x 8 DXT1 flipped vertically: the row order reverses (two colours a
    // block, so that the encoder renders them exactly).
    const uint32_t pairs[8] = {colours[0], colours[0], colours[1], colours[1],
                               colours[2], colours[2], colours[3], colours[3]};
    Image b(IMG_FORMAT_DXT1, 2, 8, 1);
    pRowsPicture(b, pairs);
    pFlip(b, 0, 1);
    rgba = ToRgba(b, 1);
    for (uint32_t y = 0; y < 8; ++y) {
        const uint32_t c = pairs[7 - y];
        // Red and blue change places because the source word is ARGB while the loaded bytes run R,
        // G, B, A: FFFF0000 becomes FF0000FF.
        const uint32_t want = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
        EXPECT_EQ(ByteLoad32(&rgba[y * 8]), want) << y;
    }
}

TEST(ImgFlipTest, HorizontalAndVerticalKeysShareAHashButNotAFlipper) {
    // With equal hashes a lookup has to compare the whole key, or one of the two directions would
    // get the flipper of the other.
    EXPECT_EQ(ImgFlipKeyHash({16, 1, 0}), ImgFlipKeyHash({16, 0, 1}));
    const FlipperRegistration* h = ImgFlipFind({16, 1, 0});
    const FlipperRegistration* v = ImgFlipFind({16, 0, 1});
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(h->key.horizontal, 1u);
    EXPECT_EQ(v->key.vertical, 1u);
    // A key without a direction has no entry.
    EXPECT_EQ(ImgFlipFind({24, 0, 0}), nullptr);
    uint32_t count = 0;
    // Bit 0 of dir is horizontal and bit 1 vertical, so 1, 2 and 3 stand for horizontal, vertical
    // and both. Eight units times three directions give the 24 entries expected.
    for (uint32_t unit : {0u, 1u, 2u, 3u, 8u, 16u, 24u, 32u})
        for (uint32_t dir = 1; dir < 4; ++dir)
            count += ImgFlipFind({unit, dir & 1, dir >> 1}) != nullptr;
    EXPECT_EQ(count, 24u);
}

TEST(ImgFlipDeathTest, DxtnCannotBeFlipped) {
    uint8_t block[16] = {};
    uint8_t* levels[1] = {block};
    // The refusal ends the process with code 1, so the call runs in a child process, whose error
    // output must contain the given text.
    EXPECT_EXIT(ImgFlipImage(levels, IMG_FORMAT_DXTN, 4, 4, 1, 1, 0), testing::ExitedWithCode(1),
                "ImgFlip");
}

}  // namespace
