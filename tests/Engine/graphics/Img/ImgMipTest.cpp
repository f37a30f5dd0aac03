/*
 * Checks the mip filters and the chain generator against results worked out by hand. The filter
 * tests look up a format's registration and run one reduction on a few pixels, so each expected
 * value can be recomputed from the literals beside it. The chain tests call ImgMipGenerate on a
 * table of level pointers into one buffer, with level 0 filled beforehand and a marker value in
 * places that must show whether they were written. The death tests expect bad arguments to end the
 * process with code 1 and a message containing "ImgMip".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/graphics/Img/ImgMip.h"

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Runs one operation of a format's filter on 32-bit source pixels (stored in the format's width).
template <class T>
std::vector<T> Reduce(ImgFormat f, int op, uint32_t w, uint32_t h, const std::vector<T>& src) {
    // w and h are the size of the result, not of the source: for 1 x 1, op 0 reads four source
    // pixels, while ops 1 and 2 read two. The caller has to supply that many in src, since nothing
    // here checks its length.
    const MipFilterRegistration* m = ImgMipFind(f);
    EXPECT_NE(m, nullptr);
    std::vector<T> dst(w * h);
    ImgSize size{w, h};
    auto* d = reinterpret_cast<uint8_t*>(dst.data());
    auto* s = reinterpret_cast<const uint8_t*>(src.data());
    if (op == 0) m->ReduceBoth(d, 0, &size, s, 0);
    if (op == 1) m->ReduceWidth(d, 0, &size, s, 0);
    if (op == 2) m->ReduceHeight(d, 0, &size, s, 0);
    return dst;
}

TEST(ImgMipFilter, Argb8888) {
    // Alphas 255, 255, 255, 0: alpha-weighted mean of the opaque pixels, alpha 765 / 4.
    auto r = Reduce<uint32_t>(
        0, 0, 1, 1,
        {Argb(255, 30, 0, 9), Argb(255, 0, 60, 10), Argb(0, 200, 200, 200), Argb(255, 0, 0, 10)});
    // Each opaque pixel has the same weight and the transparent one has none: red 30 / 3 = 10,
    // green 60 / 3 = 20, blue 29 / 3 = 9. Blue shows that the weighted mean truncates; rounding
    // would give 10.
    EXPECT_EQ(r[0], Argb(191, 10, 20, 9));
    // Equal alpha 0: still a rounded average of the colours.
    r = Reduce<uint32_t>(0, 0, 1, 1,
                         {Argb(0, 1, 2, 1), Argb(0, 2, 2, 1), Argb(0, 2, 2, 1), Argb(0, 2, 3, 2)});
    EXPECT_EQ(r[0], Argb(0, 2, 2, 1));
    r = Reduce<uint32_t>(0, 0, 1, 1,
                         {Argb(9, 0, 0, 1), Argb(9, 0, 0, 2), Argb(9, 0, 0, 2), Argb(9, 0, 0, 2)});
    // Blue sums to 7, and (7 + 2) >> 2 = 2. The truncating weighted mean would give 63 / 36 = 1,
    // so this value tells the equal-alpha path from the weighted one.
    EXPECT_EQ(r[0], Argb(9, 0, 0, 2));
    r = Reduce<uint32_t>(0, 0, 1, 1,
                         {Argb(9, 255, 255, 255), Argb(9, 255, 255, 255), Argb(9, 255, 255, 255),
                          Argb(9, 255, 255, 255)});
    // The largest field sum, 4 * 255 + 2 = 1022, still shifts down to 255, so full fields must
    // neither overflow nor carry into their neighbours.
    EXPECT_EQ(r[0], Argb(9, 255, 255, 255));
    // ReduceWidth of alphas 255 and 0: the opaque colour, alpha 127.
    r = Reduce<uint32_t>(0, 1, 1, 1, {Argb(255, 10, 20, 30), Argb(0, 99, 99, 99)});
    EXPECT_EQ(r[0], Argb(127, 10, 20, 30));
    r = Reduce<uint32_t>(0, 2, 1, 1, {Argb(80, 10, 20, 30), Argb(80, 11, 21, 31)});
    // Two pixels of equal alpha round up at one half: (10 + 11 + 1) >> 1 = 11.
    EXPECT_EQ(r[0], Argb(80, 11, 21, 31));
    // XRGB 8888 weights by its fourth byte as ARGB 8888 does.
    r = Reduce<uint32_t>(IMG_FORMAT_XRGB8888, 1, 1, 1, {Argb(3, 0, 0, 100), Argb(1, 0, 0, 0)});
    // Blue is 3 * 100 / (3 + 1) = 75 and the fourth byte is (3 + 1) / 2 = 2. An unweighted mean
    // would give 50.
    EXPECT_EQ(r[0], Argb(2, 0, 0, 75));
}

TEST(ImgMipFilter, PackedWordMatchesPerFieldArithmetic) {
    // The equal-alpha fast path against the field-by-field rounded average.
    uint32_t seed = 1;
    for (int n = 0; n < 2000; ++n) {
        std::vector<uint32_t> src(4);
        for (auto& p : src) {
            // The fixed start value and the defined wrap of unsigned arithmetic give the same
            // pixels on every run, so a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            // All four pixels need the same alpha, otherwise the weighted mean would apply and the
            // comparison below would not hold.
            p = (seed & 0x00FFFFFF) | 0x42000000;
        }
        uint32_t got = Reduce<uint32_t>(0, 0, 1, 1, src)[0];
        for (int sh = 0; sh < 24; sh += 8) {
            uint32_t sum = 0;
            for (uint32_t p : src) sum += (p >> sh) & 255;
            ASSERT_EQ((got >> sh) & 255, (sum + 2) >> 2);
        }
        ASSERT_EQ(got >> 24, 0x42u);
    }
}

TEST(ImgMipFilter, OtherGradedFormats) {
    // ARGB 4444 alphas 15, 15, 15, 0: alpha 45 / 4 = 11.
    auto r = Reduce<uint16_t>(IMG_FORMAT_ARGB4444, 0, 1, 1, {0xF123, 0xF123, 0xF123, 0x0FFF});
    // The 0x0FFF pixel has alpha 0, so its white does not reach the colour, which stays 0x123.
    EXPECT_EQ(r[0], 0xB123);
    auto al = Reduce<uint16_t>(IMG_FORMAT_AL88, 1, 1, 1, {0xFF10, 0x0020});
    // Alpha is the high byte: (255 + 0) / 2 = 127, or 0x7F. The second pixel has no weight, so the
    // low byte stays 0x10.
    EXPECT_EQ(al[0], 0x7F10);
    auto al4 = Reduce<uint8_t>(IMG_FORMAT_AL44, 2, 1, 1, {0x31, 0x33});
    // Both alphas are 3, so the low four bits take the rounded average (1 + 3 + 1) >> 1 = 2.
    EXPECT_EQ(al4[0], 0x32);
}

TEST(ImgMipFilter, OneBitAlpha) {
    // One opaque pixel of four: its colour, transparent.
    auto r = Reduce<uint16_t>(IMG_FORMAT_ARGB1555, 0, 1, 1, {0x801F, 0x7C00, 0x7C00, 0x7C00});
    EXPECT_EQ(r[0], 0x001F);
    // Two opaque: their truncated mean, opaque.
    r = Reduce<uint16_t>(IMG_FORMAT_ARGB1555, 0, 1, 1, {0x8001, 0x8002, 0x7C00, 0x7C00});
    EXPECT_EQ(r[0], 0x8001);
    // Of two pixels one opaque one is enough to keep the alpha bit, whereas one of four is not.
    // The colour comes from the opaque pixel alone.
    r = Reduce<uint16_t>(IMG_FORMAT_ARGB1555, 2, 1, 1, {0x1234, 0x8421});
    EXPECT_EQ(r[0], 0x8421);
    r = Reduce<uint16_t>(IMG_FORMAT_ARGB1555, 0, 1, 1, {0x0001, 0x0002, 0x0002, 0x0002});
    // With no opaque pixel the colours are averaged with rounding, (7 + 2) >> 2 = 2, and the alpha
    // bit stays clear.
    EXPECT_EQ(r[0], 0x0002);
}

TEST(ImgMipFilter, NoAlpha) {
    auto r =
        Reduce<uint16_t>(IMG_FORMAT_RGB555, 0, 1, 1, {0x8000 | 0x0421, 0x8000, 0x8000, 0x8000});
    EXPECT_EQ(r[0], 0x0000);  // bit 15 cleared; 1/4 rounds down in every field
    r = Reduce<uint16_t>(IMG_FORMAT_RGB565, 1, 1, 1, {0xF800, 0x07E0});
    // Full red and full green each meet a 0: (31 + 1) >> 1 = 16 and (63 + 1) >> 1 = 32.
    EXPECT_EQ(r[0], (16u << 11) | (32u << 5));
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // The result takes three bytes; the fourth is a guard that shows a write past the pixel.
    uint8_t out[4] = {0, 0, 0, 0xEE};
    ImgSize size{1, 1};
    ImgMipFind(IMG_FORMAT_RGB888)->ReduceBoth(out, 0, &size, rgb, 0);
    // The first bytes of the four pixels are 1, 4, 7 and 10: (22 + 2) >> 2 = 6.
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(out[2], 8);
    EXPECT_EQ(out[3], 0xEE);
    auto one = Reduce<uint8_t>(IMG_FORMAT_A8, 0, 1, 1, {0, 1, 1, 1});
    EXPECT_EQ(one[0], 1);
}

// Builds a chain in one buffer; returns the level table.
std::vector<uint8_t*> Chain(std::vector<uint32_t>& buf, uint32_t w, uint32_t h, uint32_t levels) {
    std::vector<uint8_t*> t;
    // Counts 32-bit pixels, not bytes. The levels lie one after another without gaps, and the
    // table points into buf, so buf must not be resized while the table is in use.
    size_t off = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        uint32_t lw = std::max(w >> i, 1u), lh = std::max(h >> i, 1u);
        t.push_back(reinterpret_cast<uint8_t*>(buf.data() + off));
        off += size_t(lw) * lh;
    }
    return t;
}

TEST(ImgMip, GenerateWalksNonSquareChains) {
    struct Case {
        // 256 x 64 reaches height 1 at level 6, so levels 7 and 8 halve the width alone; the cases
        // with a side of 1 do so from the start.
        uint32_t w, h, levels;
    } cases[] = {
        {256, 64, 9}, {16, 64, 7}, {1, 8, 4}, {8, 1, 4}, {12, 4, 3}};  // 12 -> 6 -> 3 stops at 3
    for (const Case& c : cases) {
        uint32_t w = c.w, h = c.h, levels = c.levels;
        // Twice the pixels of level 0 is enough even for a single row: 8 + 4 + 2 + 1 = 15 of 16.
        // The filler makes a pixel that was never written fail the check.
        std::vector<uint32_t> buf(w * h * 2, 0xDEADBEEF);
        // A single colour survives any averaging, so a mismatch points to wrong sizes or
        // addresses, not to rounding.
        for (uint32_t i = 0; i < w * h; ++i) buf[i] = 0xFF102030;
        auto t = Chain(buf, w, h, levels);
        ImgSize size{w, h};
        ImgMipGenerate(t.data(), 0, &size, nullptr, 1, levels);
        for (uint32_t i = 1; i < levels; ++i) {
            uint32_t n = std::max(w >> i, 1u) * std::max(h >> i, 1u);
            for (uint32_t p = 0; p < n; ++p)
                ASSERT_EQ(reinterpret_cast<uint32_t*>(t[i])[p], 0xFF102030u)
                    << w << "x" << h << " level " << i;
        }
    }
}

TEST(ImgMip, GenerateHonoursFirstEndAndPitches) {
    // 8x8, pitch of every level 64 bytes (wider than the rows).
    uint8_t* levels[4];
    // Four levels of 8 rows, each row 16 pixels or 64 bytes, so level i starts at pixel i * 128.
    std::vector<uint32_t> big(4 * 16 * 8, 0x11111111);
    for (int i = 0; i < 4; ++i) levels[i] = reinterpret_cast<uint8_t*>(big.data() + i * 16 * 8);
    const uint32_t pitches[4] = {64, 64, 64, 64};
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) big[y * 16 + x] = Argb(255, x * 8, y * 8, 0);
    ImgSize size{8, 8};
    ImgMipGenerate(levels, 0, &size, pitches, 2, 2);  // first = end: nothing written
    EXPECT_EQ(big[2 * 128], 0x11111111u);
    ImgMipGenerate(levels, 0, &size, pitches, 1, 4);
    const uint32_t* l1 = big.data() + 128;
    // Red averages x * 8 over columns 0 and 1: (0 + 8 + 0 + 8 + 2) >> 2 = 4. One pixel further on,
    // columns 2 and 3 give 20.
    EXPECT_EQ(l1[0], Argb(255, 4, 4, 0));
    EXPECT_EQ(l1[16 + 1], Argb(255, 20, 20, 0));
    EXPECT_EQ(l1[4], 0x11111111u);  // the gap past the row is untouched
    const uint32_t* l3 = big.data() + 3 * 128;
    // Level 3 is the mean of the whole ramp from 0 to 56, reached through level 2, whose values
    // are 12 and 44.
    EXPECT_EQ(l3[0], Argb(255, 28, 28, 0));
    EXPECT_EQ(l3[1], 0x11111111u);
}

TEST(ImgMipDeathTest, ProgrammingErrorsAreFatal) {
    uint32_t buf[8] = {};
    // Level 0 takes four pixels, so level 1 starts at the fifth. Each call below departs from a
    // valid 2 x 2 setup in one respect: format, level range or size.
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(buf), reinterpret_cast<uint8_t*>(buf + 4)};
    ImgSize size{2, 2};
    EXPECT_EXIT(ImgMipGenerate(levels, IMG_FORMAT_P8, &size, nullptr, 1, 2),
                testing::ExitedWithCode(1), "ImgMip");
    EXPECT_EXIT(ImgMipGenerate(levels, IMG_FORMAT_R32F, &size, nullptr, 1, 2),
                testing::ExitedWithCode(1), "ImgMip");
    EXPECT_EXIT(ImgMipGenerate(levels, IMG_FORMAT_VU88, &size, nullptr, 1, 2),
                testing::ExitedWithCode(1), "ImgMip");
    EXPECT_EXIT(ImgMipGenerate(levels, 0, &size, nullptr, 0, 2), testing::ExitedWithCode(1),
                "ImgMip");
    EXPECT_EXIT(ImgMipGenerate(levels, 0, &size, nullptr, 2, 1), testing::ExitedWithCode(1),
                "ImgMip");
    // A side above 1 must be even to be halved; the 12 x 4 chain above avoids this by ending at
    // width 3.
    ImgSize odd{3, 2};
    EXPECT_EXIT(ImgMipGenerate(levels, 0, &odd, nullptr, 1, 2), testing::ExitedWithCode(1),
                "ImgMip");
    // 1 x 1 has no smaller level, so asking for level 1 is an error, not a copy.
    ImgSize one{1, 1};
    EXPECT_EXIT(ImgMipGenerate(levels, 0, &one, nullptr, 1, 2), testing::ExitedWithCode(1),
                "ImgMip");
}

}  // namespace
