#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/graphics/FntConv.h"

namespace {

std::vector<std::u16string> g_lines;
void Sink(uint32_t, const char16_t* text) { g_lines.emplace_back(text); }

// Entry of row r at intensity v: r << 8 | v, so a texel names its row.
std::vector<uint32_t> Table() {
    std::vector<uint32_t> t(17 * 256);
    for (uint32_t r = 0; r < 17; ++r)
        for (uint32_t v = 0; v < 256; ++v) t[r * 256 + v] = r << 8 | v;
    return t;
}

// 3 x 3 image:  0 0 0 / 0 200 0 / 0 0 50
const uint8_t kImage[9] = {0, 0, 0, 0, 200, 0, 0, 0, 50};

std::vector<uint16_t> Convert16(uint32_t effects) {
    const std::vector<uint32_t> table = Table();
    std::vector<uint8_t> dst(9 * 2);
    uint8_t* dstLevels[1] = {dst.data()};
    const uint8_t* srcLevels[1] = {kImage};
    const uint32_t origin[2] = {0, 0}, size[2] = {3, 3};
    FontConvert(dstLevels, origin, 3, srcLevels, size, 1, effects, table.data(), 2);
    std::vector<uint16_t> out;
    for (size_t i = 0; i < 9; ++i) out.push_back(uint16_t(dst[2 * i] | dst[2 * i + 1] << 8));
    return out;
}

TEST(FntConvTest, EffectsPickTheRowFromTheNeighbours) {
    struct Case {
        uint32_t effects;
        std::vector<uint16_t> want;
    } cases[] = {
        {0x0, {0, 0, 0, 0, 200, 0, 0, 0, 50}},
        // Bold: the pixel right of 200 takes it.
        {0x1, {0, 0, 0, 0, 200, 200, 0, 0, 50}},
        // Shadow from up-left: (2, 2) sees 200 there, row 200 / 16 + 1 = 13.
        {0x10, {0, 0, 0, 0, 200, 0, 0, 0, 13 << 8 | 50}},
        // Shadow from down-right: (0, 0) sees 200 (row 13), (1, 1) sees 50 (row 4).
        {0x20, {13 << 8, 0, 0, 0, 4 << 8 | 200, 0, 0, 0, 50}},
        // Glow: 3 x 3 sums. Around 200 alone: 200 / 2 = 100, row 7; with the 50:
        // 250 / 2 = 125, row 8. The corner (0, 2) sees 200 too.
        {0x8, {7 << 8, 7 << 8, 7 << 8, 7 << 8, 8 << 8 | 200, 8 << 8, 7 << 8, 8 << 8, 8 << 8 | 50}},
        // Wide glow: every 5 x 5 holds the whole image: 250 / 12 = 20, row 2.
        {0x40, {2 << 8, 2 << 8, 2 << 8, 2 << 8, 2 << 8 | 200, 2 << 8, 2 << 8, 2 << 8, 2 << 8 | 50}},
        {0x4, {255, 255, 255, 255, 55, 255, 255, 255, 205}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        EXPECT_EQ(Convert16(c.effects), c.want);
    }
}

TEST(FntConvTest, MissingCombinationsFallBackToPlain) {
    g_lines.clear();
    LogAddSink(&Sink);
    const std::vector<uint16_t> shadow = Convert16(0x12);  // bit 1 is ignored: silent
    const std::vector<uint16_t> mixed = Convert16(0x11);
    LogRemoveSink(&Sink);
    EXPECT_EQ(shadow, Convert16(0x10));
    EXPECT_EQ(mixed, Convert16(0));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], u"FontConvert(): No converter available for effects 0x11");
}

TEST(FntConvTest, LevelsLandAtTheScaledOrigin) {
    const std::vector<uint32_t> table = Table();
    // 4 x 2 source with a 2 x 1 second level, into an 8-texel-wide page at
    // {2, 2}: level 0 at texel 2 x 8 + 2, level 1 (pitch 4) at 1 x 4 + 1.
    const uint8_t level0[8] = {1, 2, 3, 4, 5, 6, 7, 8}, level1[2] = {9, 10};
    const uint8_t* src[2] = {level0, level1};
    std::vector<uint32_t> page0(8 * 8, 0xEEEEEEEE), page1(4 * 4, 0xEEEEEEEE);
    uint8_t* dst[2] = {reinterpret_cast<uint8_t*>(page0.data()),
                       reinterpret_cast<uint8_t*>(page1.data())};
    const uint32_t origin[2] = {2, 2}, size[2] = {4, 2};
    FontConvert(dst, origin, 8, src, size, 2, 0, table.data(), 4);
    EXPECT_EQ(page0[17], 0xEEEEEEEEu);
    EXPECT_EQ(page0[18], 1u);
    EXPECT_EQ(page0[21], 4u);
    EXPECT_EQ(page0[22], 0xEEEEEEEEu);
    EXPECT_EQ(page0[26], 5u);
    EXPECT_EQ(page1[5], 9u);
    EXPECT_EQ(page1[6], 10u);
    EXPECT_EQ(page1[9], 0xEEEEEEEEu);
}

}  // namespace
