// The dye window's rules: mixed colours, histograms, the slots' mix word,
// the status texts and how far a stack of dyes reaches.
#include <gtest/gtest.h>

#include <vector>

#include "Products/Zv/Win/GmDye.h"

namespace {

TEST(GmDyeTest, MixedColoursAverageTheDistanceFromWhite) {
    const struct {
        std::vector<std::vector<uint8_t>> colours;
        uint8_t r, g, b;
    } cases[] = {
        // 255 - floor((255 + 0) / 2) = 128 per channel.
        {{{0, 0, 0}, {255, 255, 255}}, 128, 128, 128},
        {{}, 128, 128, 128},
        {{{10, 200, 255}}, 10, 200, 255},
        // 255 - floor((245 + 55 + 0) / 3) = 155; 255 - floor((255 + 0 + 255) / 3) = 85;
        // 255 - floor((0 + 255 + 255) / 3) = 85.
        {{{10, 0, 255}, {200, 255, 0}, {255, 0, 0}}, 155, 85, 85},
        // Four blacks stay black; 255 - floor(4 * 255 / 4) = 0.
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t rgb[GM_DYE_MAX_COLOURS][3] = {};
        for (size_t i = 0; i < c.colours.size(); ++i)
            for (int k = 0; k < 3; ++k) rgb[i][k] = c.colours[i][k];
        uint8_t out[4] = {};
        GmDyeMixRgb(rgb, uint32_t(c.colours.size()), out);
        EXPECT_EQ(out[0], c.r);
        EXPECT_EQ(out[1], c.g);
        EXPECT_EQ(out[2], c.b);
        EXPECT_EQ(out[3], 255);
    }
}

TEST(GmDyeTest, HistogramsIgnoreOrderAndCountModuloFour) {
    EXPECT_EQ(GmDyeHistogram(0x21), GmDyeHistogram(0x12));
    EXPECT_NE(GmDyeHistogram(0x21), GmDyeHistogram(0x22));
    // Colour 1 once: bits 2-3 hold 1; colour 3 twice: bits 6-7 hold 2.
    EXPECT_EQ(GmDyeHistogram(0x331), (1u << 2) | (2u << 6));
    // Four of a colour wrap to 0; the word ends at the first 0 nibble.
    EXPECT_EQ(GmDyeHistogram(0x5555), 0u);
    EXPECT_EQ(GmDyeHistogram(0x5055), 2u << 10);
}

TEST(GmDyeTest, TheMixWordShiftsInTheSlotsColours) {
    const struct {
        uint32_t slots[GM_DYE_SLOTS];
        uint32_t mix;
    } cases[] = {
        {{0x3, 0x7, 0, 0}, 0x37},
        {{0x7, 0x3, 0, 0}, 0x73},
        {{0, 0x21, 0, 0x4}, 0x124},
        // Five colours: the first one falls out.
        {{0x21, 0x43, 0x5, 0}, 0x2345},
        // Nibbles 14 and 15 name no colour.
        {{0xE3, 0xF, 0x4, 0}, 0x34},
    };
    for (const auto& c : cases) EXPECT_EQ(GmDyeMixWord(c.slots), c.mix);
}

TEST(GmDyeTest, TheStatusNamesTheFirstReasonAgainstTheMix) {
    const struct {
        GmDyeMixState state;
        uint32_t text;
    } cases[] = {
        {{0, 0x3, false, 0, 0}, 56451},
        {{9, 0, false, 0, 0}, 56450},
        {{9, 0x32, true, 0, 0}, 56400},
        {{9, 0x33, false, 0, 0}, 56453},
        {{9, 0x3, false, 0, 0}, 0},
        // The target keeps its dye and holds the same colours in another order.
        {{9, 0x32, false, 1u << 29, 0x23}, 56452},
        {{9, 0x32, false, 0, 0x23}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GmDyeStatusText(c.state), c.text);
}

TEST(GmDyeTest, AStackFillsNoMoreSlotsThanItHasDyes) {
    uint32_t slots[GM_DYE_SLOTS] = {};
    EXPECT_TRUE(GmDyeSetSlot(slots, 0, 0x50, 2));
    EXPECT_TRUE(GmDyeSetSlot(slots, 1, 0x50, 2));
    EXPECT_FALSE(GmDyeSetSlot(slots, 1, 0x50, 2));
    EXPECT_TRUE(GmDyeSetSlot(slots, 2, 0x50, 2));
    // The third slot took the second one's dye.
    EXPECT_EQ(std::vector<uint32_t>(slots, slots + 4), (std::vector<uint32_t>{0x50, 0, 0x50, 0}));
    // A single dye moves from slot to slot.
    EXPECT_TRUE(GmDyeSetSlot(slots, 3, 0x60, 1));
    EXPECT_TRUE(GmDyeSetSlot(slots, 1, 0x60, 1));
    EXPECT_EQ(std::vector<uint32_t>(slots, slots + 4),
              (std::vector<uint32_t>{0x50, 0x60, 0x50, 0}));
    EXPECT_TRUE(GmDyeSetSlot(slots, 0, 0, 1));
    EXPECT_EQ(slots[0], 0u);
}

}  // namespace
