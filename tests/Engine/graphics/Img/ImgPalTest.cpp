/*
 * Checks the inverse palette, a table that turns an RGB 565 colour into the index of the nearest
 * opaque palette entry. Its first 65536 elements are indexed by the colour, and the one after them
 * holds the entry that stands for transparent pixels. Each test fills 256 ARGB entries, creates
 * the table, looks up some keys and hands the table back to ImgPalFreeInverse.
 */
#include <gtest/gtest.h>

#include <random>

#include "Engine/graphics/Img/ImgPal.h"

namespace {

uint32_t ImgPalArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

TEST(ImgPal, PicksTheNearestOpaqueEntry) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i)
        pal[i] = ImgPalArgb(255, 0, i / 2, 255 - i / 2);  // greens and blues
    pal[5] = ImgPalArgb(255, 255, 0, 0);
    pal[10] = ImgPalArgb(100, 255, 0, 0);  // translucent exact red: never chosen for a colour
    ImgPalInverse* inv = ImgPalCreateInverse(pal);
    EXPECT_EQ(inv[0xF800], 5);
    EXPECT_EQ(inv[65536], 10);
    // Runs through every colour key, since a translucent entry could also win for a colour other
    // than pure red.
    for (uint32_t c = 0; c < 65536; ++c) ASSERT_NE(inv[c], 10) << c;
    ImgPalFreeInverse(inv);
}

TEST(ImgPal, EqualColoursPreferTheLowerIndex) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = ImgPalArgb(255, 0, 0, 0);
    for (uint32_t i = 0; i < 256; ++i)
        if (i != 3 && i != 9) pal[i] = ImgPalArgb(255, 0, 0, 255);
    // Both greys are equally near to the key, so only the order of the entries decides between
    // them.
    pal[3] = pal[9] = ImgPalArgb(255, 128, 128, 128);
    ImgPalInverse* inv = ImgPalCreateInverse(pal);
    EXPECT_EQ(inv[(16u << 11) | (32u << 5) | 16u], 3);
    EXPECT_EQ(inv[65536], 0);  // all alphas equal: the first
    ImgPalFreeInverse(inv);
}

TEST(ImgPal, TransparentEntryIsTheLowestAlpha) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = ImgPalArgb(255, i, i, i);
    pal[200] = ImgPalArgb(0, 1, 2, 3);
    pal[201] = ImgPalArgb(0, 1, 2, 3);
    ImgPalInverse* inv = ImgPalCreateInverse(pal);
    // Entries 200 and 201 share alpha 0, and the lower index wins.
    EXPECT_EQ(inv[65536], 200);
    ImgPalFreeInverse(inv);
}

TEST(ImgPal, ExactColoursMapToThemselves) {
    // Entries whose colours RGB 565 holds exactly are found again from their own value.
    std::mt19937 rng(5);
    uint32_t pal[256];
    uint32_t keys[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r5 = rng() % 32, g6 = rng() % 64, b5 = rng() % 32;
        keys[i] = r5 << 11 | g6 << 5 | b5;
        // Widens each field by repeating its top bits, so 31 becomes 248 | 7 = 255 and 0 stays 0.
        pal[i] = ImgPalArgb(255, r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
    }
    ImgPalInverse* inv = ImgPalCreateInverse(pal);
    // Compares colours, not indices: random entries may repeat, and then the lookup may return
    // another index with the same colour.
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(pal[inv[keys[i]]], pal[i]) << i;
    ImgPalFreeInverse(inv);
}

TEST(ImgPal, PaletteWithoutOpaqueEntries) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = ImgPalArgb(100, i, i, i);
    pal[17] = ImgPalArgb(3, 0, 0, 0);
    ImgPalInverse* inv = ImgPalCreateInverse(pal);
    EXPECT_EQ(inv[0x1234], 17);  // no colour can match: the transparent entry
    EXPECT_EQ(inv[65536], 17);
    ImgPalFreeInverse(inv);
}

TEST(ImgPal, HasAlpha) {
    uint32_t pal[256];
    for (uint32_t i = 0; i < 256; ++i) pal[i] = ImgPalArgb(255, i, 0, 0);
    EXPECT_EQ(ImgPalHasAlpha(pal), 0u);
    // One entry just below 255 is enough to count as alpha.
    pal[77] = ImgPalArgb(254, 0, 0, 0);
    EXPECT_EQ(ImgPalHasAlpha(pal), 1u);
}

TEST(ImgPalDeathTest, FreeingNullIsFatal) {
    EXPECT_EXIT(ImgPalFreeInverse(nullptr), testing::ExitedWithCode(1), "ImgPal");
}

}  // namespace
