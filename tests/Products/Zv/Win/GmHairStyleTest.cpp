// The stylist's rules over appearance words.
#include <gtest/gtest.h>

#include "Products/Zv/Win/GmHairStyle.h"
#include "client/game/CharData.h"

namespace {

// Calls the stylist's functions directly, without a window or fixture, since each works only on
// the numbers passed in. They convert the scale slider, merge choices into a packed appearance
// word, and wrap or pick a choice.
TEST(GmHairStyleTest, TheScaleSliderMapsAroundTheNormalSize) {
    // The field is the slider minus 8, kept in four bits: slider 7 gives -1, stored as 15, and
    // slider 0 gives -8, stored as 8.
    const struct { uint32_t slider, field; } cases[] = {{8, 0}, {0, 8}, {15, 7}, {9, 1}, {7, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(GmHairStyleScaleToField(c.slider), c.field) << c.slider;
        EXPECT_EQ(GmHairStyleScaleFromField(c.field), c.slider) << c.field;
    }
}

TEST(GmHairStyleTest, ChoicesReplaceOnlyTheirFields) {
    // Profession 4, sex 1, face 3, hair style 10.
    const uint32_t base = CharDataAppearancePack(CHAR_APPEAR_PROFESSION, 4) |
                          CharDataAppearancePack(CHAR_APPEAR_SEX, 1) |
                          CharDataAppearancePack(CHAR_APPEAR_FACE, 3) |
                          CharDataAppearancePack(CHAR_APPEAR_HAIR_STYLE, 10);
    const uint32_t w = GmHairStyleApply(base, 20, 5, 6, GM_HAIR_NO_CHOICE, 15, true);
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_HAIR_STYLE, w), 20u);
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_HAIR_COLOR, w), 5u);
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_SKIN, w), 6u);
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_FACE, w), 3u);  // no choice: kept
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_PROFESSION, w), 4u);
    // The last argument true turned sex 1 into 0; the call below passes false and keeps 1.
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_SEX, w), 0u);
    // Slider 15 is field 7, read back sign-extended as 7.
    EXPECT_EQ(CharDataAppearanceGet(CHAR_APPEAR_BODY_SCALE, w), 7u);
    // Out-of-range values leave their fields.
    const uint32_t same = GmHairStyleApply(base, 64, 32, 32, 32, 16, false);
    EXPECT_EQ(same, base);
}

TEST(GmHairStyleTest, ChoicesWrapIntoTheirLimits) {
    // The highest choice is inclusive. One past it wraps to 0 (6 of 5), and anything further gives
    // the highest (7 of 5).
    const struct {
        uint32_t requested, highest, result;
    } cases[] = {{3, 5, 3}, {6, 5, 0}, {7, 5, 5}, {GM_HAIR_NO_CHOICE, 5, 5}, {0, 0, 0}, {1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GmHairStyleWrapChoice(c.requested, c.highest), c.result) << c.requested;
}

TEST(GmHairStyleTest, ARandomChoiceWithoutOptionsKeepsTheCurrentOne) {
    // 17 modulo 5 options is 2. With no options the current choice 9 comes back, so there is no
    // division by zero.
    EXPECT_EQ(GmHairStyleRandomChoice(17, 5, 9), 2u);
    EXPECT_EQ(GmHairStyleRandomChoice(17, 0, 9), 9u);
}

}  // namespace
