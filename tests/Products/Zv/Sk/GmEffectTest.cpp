// The effect monitor's rules: sort groups, blink times, morale texts, the
// grid and the measured size.
#include <gtest/gtest.h>

#include <string>

#include "Products/Zv/Sk/GmEffect.h"
#include "Products/Zv/Sk/GmEffectFloater.h"

namespace {

TEST(GmEffectRulesTest, SortGroupsByEntryAndSkillType) {
    struct Case {
        uint32_t child, type, group;
    };
    const Case cases[] = {
        {GM_EFFECT_CHILD_MAP, 0, 0},          {GM_EFFECT_CHILD_MORALE, 0, 1},
        {GM_EFFECT_CHILD_COUNTER, 0, 2},      {GM_EFFECT_CHILD_UPKEEP + 7, 8, 3},
        {GM_EFFECT_CHILD_SKILL + 10, 8, 4},   {GM_EFFECT_CHILD_SKILL + 10, 4, 5},
        {GM_EFFECT_CHILD_SKILL + 10, 22, 6},  {GM_EFFECT_CHILD_SKILL + 10, 5, 7},
        {GM_EFFECT_CHILD_SKILL + 10, 10, 8},  {GM_EFFECT_CHILD_SKILL + 10, 3, 9},
        {GM_EFFECT_CHILD_SKILL + 10, 19, 10}, {GM_EFFECT_CHILD_SKILL + 10, 12, 11},
        {GM_EFFECT_CHILD_SKILL + 10, 6, 12},  {GM_EFFECT_CHILD_SKILL + 10, 1, 13},
        {GM_EFFECT_CHILD_SKILL + 10, 29, 13}, {GM_EFFECT_CHILD_SKILL + 10, 0, 14},
        {GM_EFFECT_CHILD_SKILL + 10, 30, 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmEffectSortGroup(c.child, c.type), c.group) << c.child << " type " << c.type;
}

TEST(GmEffectRulesTest, BlinkStartsBeforeTheEndAndQuickens) {
    // r - clamp(0.2 r, 2, 4), never below 0.
    struct Case {
        float seconds, warning;
    };
    for (const Case& c : {Case{10, 8}, Case{30, 26}, Case{5, 3}, Case{1, 0}})
        EXPECT_FLOAT_EQ(GmEffectWarningTime(c.seconds), c.warning) << c.seconds;
    // 10 s: 8 + 2/8 = 8.25, then 8.25 + 1.75/8 = 8.46875.
    EXPECT_FLOAT_EQ(GmEffectNextWarning(8, 10), 8.25f);
    EXPECT_FLOAT_EQ(GmEffectNextWarning(8.25f, 10), 8.46875f);
    // Never closer than 0.0625 s, never further than 0.333 s.
    EXPECT_FLOAT_EQ(GmEffectNextWarning(9.9f, 10), 9.9625f);
    EXPECT_FLOAT_EQ(GmEffectNextWarning(0, 100), 0.333f);
}

TEST(GmEffectRulesTest, MoraleTextsKeepEveryDigit) {
    struct Case {
        uint32_t morale;
        std::u16string text;
    };
    const Case cases[] = {
        {105, u"+5%"},
        {90, u"-10%"},
        {0, u"-100%"},
        // Four digits and more do not lose their tail.
        {1100, u"+1000%"},
        {4294967295u, u"+4294967195%"},
    };
    for (const Case& c : cases) {
        char16_t out[16] = {};
        GmEffectMoraleText(c.morale, out, std::size(out));
        EXPECT_EQ(std::u16string(out), c.text) << c.morale;
    }
    // A short buffer is cut but always ended.
    char16_t small[3] = {u'x', u'x', u'x'};
    GmEffectMoraleText(90, small, std::size(small));
    EXPECT_EQ(std::u16string(small), u"-1");
}

TEST(GmEffectRulesTest, LayoutFlagsFromTheCentreOnTheScreen) {
    struct Case {
        float x, y, w, h;
        uint32_t flags;
    };
    // Screen 800 x 600: the middle column counts as right, the middle row as upper.
    const Case cases[] = {
        {400, 300, 100, 50, GM_EFFECT_RIGHT},
        {399, 299, 100, 50, GM_EFFECT_LOWER},
        {100, 500, 50, 100, GM_EFFECT_VERTICAL},
        {700, 100, 50, 50, GM_EFFECT_RIGHT | GM_EFFECT_LOWER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmEffectLayoutFlags(c.x, c.y, c.w, c.h, 800, 600), c.flags) << c.x << "," << c.y;
}

TEST(GmEffectRulesTest, GridFromTheFlagsCorner) {
    struct Case {
        uint32_t flags;
        float w, h;
        uint32_t index;
        float x, y;
    };
    const Case cases[] = {
        // 200 x 52, cell 52: three a line, one line; the fourth runs past the edge.
        {0, 200, 52, 0, 0, 0},
        {0, 200, 52, 2, 104, 0},
        {0, 200, 52, 3, 156, 0},
        {GM_EFFECT_RIGHT, 200, 52, 0, 148, 0},
        {GM_EFFECT_RIGHT, 200, 52, 3, -8, 0},
        // 104 x 104: two lines of two; the first line at the top, or the bottom.
        {0, 104, 104, 1, 52, 52},
        {0, 104, 104, 2, 0, 0},
        {GM_EFFECT_LOWER, 104, 104, 2, 0, 52},
        {GM_EFFECT_LOWER | GM_EFFECT_RIGHT, 104, 104, 3, 0, 52},
        // 52 x 200 vertical: down from the top, one column.
        {GM_EFFECT_VERTICAL, 52, 200, 1, 0, 96},
        {GM_EFFECT_VERTICAL | GM_EFFECT_LOWER, 52, 200, 1, 0, 52},
        // A cell larger than the monitor shrinks to its short side.
        {0, 200, 40, 1, 40, 0},
    };
    for (const Case& c : cases) {
        float at[2] = {};
        GmEffectPlace(c.flags, c.w, c.h, 52, c.index, at);
        EXPECT_FLOAT_EQ(at[0], c.x) << c.flags << " " << c.w << "x" << c.h << " #" << c.index;
        EXPECT_FLOAT_EQ(at[1], c.y) << c.flags << " " << c.w << "x" << c.h << " #" << c.index;
    }
}

TEST(GmEffectRulesTest, MeasureFillsTheShortSideFirst) {
    struct Case {
        float w, h;
        uint32_t n;
        float outW, outH;
    };
    const Case cases[] = {
        // 200 x 104: two rows; three entries take two columns.
        {200, 104, 3, 104, 104},
        {200, 104, 1, 52, 52},
        {200, 104, 0, 0, 0},
        // One column only: width stays one cell.
        {52, 52, 3, 52, 52},
        // Taller than wide: the axes exchange (two columns, three entries two rows).
        {104, 200, 3, 104, 104},
    };
    for (const Case& c : cases) {
        float out[2] = {};
        GmEffectMeasure(c.w, c.h, 52, c.n, out);
        EXPECT_FLOAT_EQ(out[0], c.outW) << c.w << "x" << c.h << " n " << c.n;
        EXPECT_FLOAT_EQ(out[1], c.outH) << c.w << "x" << c.h << " n " << c.n;
    }
}

TEST(GmEffectFloaterTest, TracksMoveByTheLaterKeysMode) {
    // The effect entry's size track, times summed: 0.25 at 0, 4 at 0.2 (ease-out), 1 at 0.5
    // (ease-in).
    const GmFloaterKey pop[] = {
        {0, 0, 0.25f}, {0.2f, GM_FLOATER_EASE_OUT, 4}, {0.5f, GM_FLOATER_EASE_IN, 1}};
    const GmFloaterKey hold[] = {{0, 0, 1}, {1, 0, 5}};
    const GmFloaterKey line[] = {{0, 0, 0}, {2, GM_FLOATER_LINEAR, 10}};
    const GmFloaterKey atZero[] = {{0, 0, 1}, {0, GM_FLOATER_LINEAR, 7}};
    struct Case {
        const GmFloaterKey* keys;
        uint32_t count;
        float t, value;
    };
    const Case cases[] = {
        {pop, 3, 0, 0.25f},
        // 0.25 + 3.75 x cbrt(0.5) = 0.25 + 3.75 x 0.7937005 (Python: 0.5 ** (1 / 3)).
        {pop, 3, 0.1f, 3.2263770f},
        {pop, 3, 0.2f, 4},
        // 4 - 3 x 0.5^3.
        {pop, 3, 0.35f, 3.625f},
        {pop, 3, 0.5f, 1},
        {pop, 3, 9, 1},
        {hold, 2, 0.5f, 1},
        {line, 2, 0.5f, 2.5f},
        // A track whose times are all 0 holds its last value from the start.
        {atZero, 2, 0, 7},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GmFloaterEvaluate(c.keys, c.count, c.t), c.value, 1e-5f) << c.t;
}

}  // namespace
