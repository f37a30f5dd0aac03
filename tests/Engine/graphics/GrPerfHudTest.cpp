/*
 * Checks the performance overlay's geometry and key handling on plain structs, reading the vertex
 * lists back without drawing anything. A graph is described first, then laid out for a buffer
 * size, and only after that do samples move its series vertices. The expected numbers follow from
 * the buffer size, so a change to a margin or row height in the layout shifts many of them
 * together. The last test builds a hud by hand and needs no layout.
 */
#include "Engine/graphics/GrPerfHud.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char16_t* const kNames[2] = {u"Frame", u"Smooth"};
const uint32_t kColours[2] = {0xFFFF0000u, 0xFF00FF00u};
const char16_t* const kToggles[2] = {u"Fog", u"Shadows"};

// The caller owns the returned graph and deletes it. Bit i of mask switches toggle i on, so
// toggles = 2 with mask 0x2 leaves "Fog" off and "Shadows" on.
PerfHudGraph* Graph(float lo, float hi, uint32_t toggles = 0, uint32_t mask = 0) {
    auto* g = new PerfHudGraph;
    const float range[2] = {lo, hi};
    PerfHudGraphDescribe(g, 3, u"Frame Time (ms)", 2, kNames, kColours, range, toggles, kToggles,
                         mask);
    return g;
}

TEST(GrPerfHudTest, LayoutAt1024x768) {
    PerfHudGraph* g = Graph(0, 100, 2, 0x2);
    ASSERT_TRUE(PerfHudLayout(g, 1024, 768));
    // h = 60 x 768 / 100 = 460; top = (768 - 460) / 2 = 154; right = 1024 - 192 + 4.
    EXPECT_EQ(g->rect[0], 4.0f);
    EXPECT_EQ(g->rect[2], 836.0f);
    EXPECT_EQ(g->rect[3], 154.0f);
    EXPECT_EQ(g->rect[1], 614.0f);
    ASSERT_EQ(g->series.size(), 2u);
    ASSERT_EQ(g->series[0].size(), 416u);  // (1024 - 192) / 2
    EXPECT_EQ(g->series[0][415].x, 834.0f);
    EXPECT_EQ(g->series[1][0].color, 0xFF00FF00u);
    // With no samples yet, the series lies flat on the bottom edge, 154 + 460.
    EXPECT_EQ(g->series[0][7].y, 614.0f);
    // Outline (4 lines) + 9 grid lines + legend box (4) + toggle box (4) +
    // 2 squares (8) + one tick (2), two vertices each.
    EXPECT_EQ(g->lines.size(), 2u * (4 + 9 + 4 + 4 + 8 + 2));
    float minX = 1e9f, maxX = 0;
    for (size_t i = 2 * 13; i < 2 * 17; ++i) {  // the legend box
        minX = std::fmin(minX, g->lines[i].x);
        maxX = std::fmax(maxX, g->lines[i].x);
    }
    EXPECT_EQ(minX, 900.0f);
    EXPECT_EQ(maxX, 1020.0f);
    // Grid line 1 at 154 + 46.
    EXPECT_FLOAT_EQ(g->lines[8].y, 200.0f);
    EXPECT_EQ(g->lines[8].x, 5.0f);
    // The top value label (line 9, "100") at right + 1, top - 8.
    const auto& values = g->quads[PERFHUD_VALUES];
    ASSERT_EQ(values.size(), 60u);
    EXPECT_EQ(values[0].x, 837.0f);
    EXPECT_EQ(values[0].y, 146.0f);
    EXPECT_EQ(values[0].v, 9 * 16 / 256.0f);
    EXPECT_EQ(values[5].v, 10 * 16 / 256.0f);
    EXPECT_EQ(values[5].x, 837.0f + 128);
    // Titles: the graph's, "Legend" and "Toggles" (legend bottom 154 + 32, + 20).
    const auto& titles = g->quads[PERFHUD_TITLES];
    ASSERT_EQ(titles.size(), 18u);
    EXPECT_EQ(titles[0].x, 4.0f);
    EXPECT_EQ(titles[0].y, 138.0f);
    EXPECT_EQ(titles[6].x, 900.0f);
    EXPECT_EQ(titles[12].y, 206.0f - 16);
    // The third title ends at 3 x 16 = 48, in a texture rounded up to 64.
    EXPECT_EQ(titles[17].v, 48 / 64.0f);
    // The unset toggle's name is grey, the set one white.
    const auto& toggles = g->quads[PERFHUD_TOGGLES];
    ASSERT_EQ(toggles.size(), 12u);
    EXPECT_EQ(toggles[0].color, 0xFFC0C0C0u);
    EXPECT_EQ(toggles[6].color, 0xFFFFFFFFu);
    EXPECT_EQ(toggles[0].x, 920.0f);
    EXPECT_EQ(toggles[6].y, 208.0f + 20);
    EXPECT_EQ(g->quads[PERFHUD_SERIES][6].color, 0xFF00FF00u);
    EXPECT_EQ(g->quads[PERFHUD_SERIES][6].y, 170.0f);
    delete g;
}

TEST(GrPerfHudTest, ValueLabelsAndTextHeights) {
    struct Case {
        float lo, hi;
        uint32_t k;
        const char16_t* text;
    } cases[] = {
        {0, 100, 1, u"10"},  {0, 100, 10, u"100"}, {0, 1, 1, u"0.10"},
        {0, 1, 10, u"1.00"}, {0, 33, 5, u"16.50"}, {20, 40, 5, u"30"},
    };
    // Label k is lo + k x (hi - lo) / 10, so 20..40 at 5 gives 30. A whole value can still carry
    // decimals, as "1.00" does.
    for (const Case& c : cases) {
        const float r[2] = {c.lo, c.hi};
        EXPECT_EQ(PerfHudValueLabel(r, c.k), c.text) << c.lo << ".." << c.hi << " " << c.k;
    }
    EXPECT_EQ(PerfHudTextHeight(3), 64u);
    EXPECT_EQ(PerfHudTextHeight(10), 256u);
    EXPECT_EQ(PerfHudTextHeight(1), 16u);
    // 32 rows need exactly 512, already a power of two, so nothing is added.
    EXPECT_EQ(PerfHudTextHeight(32), 512u);
}

TEST(GrPerfHudTest, SamplesSweepAndClampToTheGraph) {
    PerfHudGraph* g = Graph(0, 100);
    const float early[2] = {50, 50};
    PerfHudSample(g, early);  // before the first layout: ignored
    EXPECT_EQ(g->cursor, 0u);
    ASSERT_TRUE(PerfHudLayout(g, 1024, 768));
    const float s[2] = {-5, 250};
    PerfHudSample(g, s);
    EXPECT_EQ(g->series[0][0].y, 614.0f);  // below the minimum: bottom edge
    EXPECT_EQ(g->series[1][0].y, 154.0f);  // above the maximum: top edge
    const float mid[2] = {25, NAN};
    PerfHudSample(g, mid);
    EXPECT_EQ(g->series[0][1].y, 154.0f + 0.75f * 460);
    EXPECT_EQ(g->series[1][1].y, 154.0f);  // NaN counts as the top
    // Two samples are in already; these 414 fill the last of the 416 columns.
    for (uint32_t i = 2; i < 416; ++i) PerfHudSample(g, s);
    EXPECT_EQ(g->cursor, 0u);  // wrapped
    // A narrower buffer restarts the sweep inside the new width.
    for (uint32_t i = 0; i < 300; ++i) PerfHudSample(g, s);
    // The cursor stands at 300, beyond the new (600 - 192) / 2 = 204 columns, so keeping it would
    // index past the series.
    ASSERT_TRUE(PerfHudLayout(g, 600, 400));
    EXPECT_EQ(g->series[0].size(), 204u);
    EXPECT_EQ(g->cursor, 0u);
    PerfHudSample(g, mid);
    EXPECT_EQ(g->cursor, 1u);
    delete g;
}

TEST(GrPerfHudTest, BuffersTooSmallForTheOverlayAreSkipped) {
    PerfHudGraph* g = Graph(0, 100);
    struct Case {
        uint32_t w, h;
        bool drawn;
    } cases[] = {{191, 768, false}, {192, 768, false}, {195, 768, false}, {196, 768, true},
                 {1024, 77, false}, {1024, 78, true},  {0, 0, false}};
    // Width 195 leaves one column and 196 leaves two. Height 77 puts the top at (77 - 46) / 2 =
    // 15, too little for the 16-high title above it; 78 gives 16.
    for (const Case& c : cases) {
        EXPECT_EQ(PerfHudLayout(g, c.w, c.h), c.drawn) << c.w << "x" << c.h;
        // For the refused widths below 192 this unsigned subtraction would wrap.
        if (c.drawn) {
            EXPECT_EQ(g->series[0].size(), (c.w - 192) / 2);
        }
    }
    delete g;
}

TEST(GrPerfHudTest, SelectionAndToggleKeys) {
    PerfHud hud;
    // A graph's id is its index here. Null slots are skipped, and current = 0 means no selection.
    hud.graphs.resize(6, nullptr);
    PerfHudGraph a, b;
    hud.graphs[2] = &a;
    hud.graphs[4] = &b;
    PerfHudSelect(&hud, true);
    EXPECT_EQ(hud.current, 2u);
    PerfHudSelect(&hud, true);
    EXPECT_EQ(hud.current, 4u);
    PerfHudSelect(&hud, true);
    EXPECT_EQ(hud.current, 2u);  // wraps past the end
    PerfHudSelect(&hud, false);
    EXPECT_EQ(hud.current, 4u);  // backward wraps from the start
    // Alt+w and Alt+0 switch the same toggle; 'v' is bit 31.
    EXPECT_EQ(PerfHudToggleBit('w'), 0);
    EXPECT_EQ(PerfHudToggleBit('0'), 0);
    EXPECT_EQ(PerfHudToggleBit('a'), 10);
    EXPECT_EQ(PerfHudToggleBit('v'), 31);
    // Letters count on from 10 and wrap at 32: 'z' is 35, hence bit 3.
    EXPECT_EQ(PerfHudToggleBit('z'), 3);
    EXPECT_EQ(PerfHudToggleBit('A'), -1);
    b.dirty = 0;
    // Graph 4 is current, so the key reaches b and marks it dirty.
    EXPECT_TRUE(PerfHudToggle(&hud, 'w'));
    EXPECT_EQ(b.toggleMask, 0x1u);
    EXPECT_EQ(b.dirty, 1u);
    EXPECT_TRUE(PerfHudToggle(&hud, '0'));
    EXPECT_EQ(b.toggleMask, 0x0u);
    EXPECT_FALSE(PerfHudToggle(&hud, '#'));
    // Removing the current graph selects the next one; the last leaves none.
    EXPECT_EQ(PerfHudRemove(&hud, 4), &b);
    EXPECT_EQ(hud.current, 2u);
    EXPECT_EQ(PerfHudRemove(&hud, 2), &a);
    EXPECT_EQ(hud.current, 0u);
    EXPECT_EQ(PerfHudRemove(&hud, 2), nullptr);
}

}  // namespace
