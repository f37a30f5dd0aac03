#include <gtest/gtest.h>

#include "Engine/graphics/FntColor.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Texel format ARGB8888 keeps the 0xAARRGGBB value as it is.
constexpr uint32_t kArgb = IMG_FORMAT_ARGB8888;

struct FntColorTest : ::testing::Test {
    void TearDown() override { FntColorShutdown(); }
};

TEST_F(FntColorTest, FullLowRangeRampsAlphaLinearly) {
    const uint8_t colour[4] = {40, 80, 200, 255}, low[2] = {0, 255}, high[2] = {255, 255};
    const uint32_t* t = FntColorGet(kArgb, colour, low, high);
    for (uint32_t i = 0; i < 255; ++i) {
        ASSERT_EQ(t[i] >> 24, i);
        ASSERT_EQ(t[i] & 0xFFFFFF, 0xC85028u);  // dark = the colour itself (l1 = h0)
    }
    // At h1 the bright colour: min(255, (5 x c + the larger other) / 3):
    // red (1000 + 80) / 3 -> 255, green (400 + 200) / 3 = 200, blue (200 + 200) / 3 = 133.
    EXPECT_EQ(t[255], 0xFFFFC885u);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(t[256 + i], t[i]);  // row 1 = row 0
}

TEST_F(FntColorTest, BlendsAndEffectRows) {
    // Red 120, alpha 200; low {10, 50}, high {100, 200}.
    // dark red = 120 x 50 / 100 = 60; bright = {40, 40, 200} (b, g, r).
    const uint8_t colour[4] = {0, 0, 120, 200}, low[2] = {10, 50}, high[2] = {100, 200};
    const uint32_t* t = FntColorGet(kArgb, colour, low, high);
    EXPECT_EQ(t[0], 0x003C0000u);    // alpha 0, dark
    EXPECT_EQ(t[30], 0x643C0000u);   // alpha 200 x 20 / 40 = 100, dark
    EXPECT_EQ(t[75], 0xC85A0000u);   // red 60 + 60 x 25 / 50 = 90
    EXPECT_EQ(t[150], 0xC8A01414u);  // red 120 + 80 x 50 / 100 = 160, g/b 40 x 50 / 100 = 20
    EXPECT_EQ(t[220], 0xC8C82828u);  // bright
    // Row 3: effect opacity e = alpha(32) = 200 x 22 / 40 = 110. At i = 30
    // (a = 100): outA = 255 - 145 x 155 / 255 = 167, red = 100 x 60 / 167 = 35.
    EXPECT_EQ(t[3 * 256 + 30], 0xA7230000u);
    // At i = 5 (a = 0) only the black effect shows: outA = 255 - 145 x 255 / 255 = 110.
    EXPECT_EQ(t[3 * 256 + 5], 0x6E000000u);
}

TEST_F(FntColorTest, TablesAreSharedAndPurgedWhenStale) {
    const uint8_t colour[4] = {1, 2, 3, 4}, low[2] = {0, 128}, high[2] = {200, 255};
    const uint32_t* a = FntColorGet(kArgb, colour, low, high);
    EXPECT_EQ(FntColorTableCount(), 1u);
    EXPECT_EQ(FntColorGet(kArgb, colour, low, high), a);
    EXPECT_EQ(FntColorTableCount(), 1u);
    const uint8_t other[4] = {1, 2, 3, 5};
    EXPECT_NE(FntColorGet(kArgb, other, low, high), a);
    EXPECT_EQ(FntColorTableCount(), 2u);

    for (int i = 0; i < 6000; ++i) FntColorPurge(0);
    EXPECT_EQ(FntColorTableCount(), 2u);                  // age 6000 is kept
    EXPECT_EQ(FntColorGet(kArgb, colour, low, high), a);  // the get resets its age
    FntColorPurge(0);
    EXPECT_EQ(FntColorTableCount(), 1u);  // the other one, at 6001, is gone
    for (int i = 0; i < 6000; ++i) FntColorPurge(0);
    EXPECT_EQ(FntColorTableCount(), 0u);
    const uint32_t* again = FntColorGet(kArgb, colour, low, high);  // rebuilt
    EXPECT_EQ(FntColorTableCount(), 1u);
    EXPECT_EQ(FntColorGet(kArgb, colour, low, high), again);
    FntColorPurge(1);
    EXPECT_EQ(FntColorTableCount(), 0u);
}

}  // namespace
