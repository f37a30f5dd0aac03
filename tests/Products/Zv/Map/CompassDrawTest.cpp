// The line ribbons: pairs of vertices across a Catmull-Rom spline through the
// points, 3.84 units wide, kept inside the circle of 0.375 of the width.
#include <gtest/gtest.h>

#include <cmath>

#include "Products/Zv/Map/CompassDraw.h"

namespace {

using Drawn = CCompassCanvas::DrawnLine;

TEST(CompassRibbonTest, AStraightLineGivesPairsAcrossItsSplinePoints) {
    // (40, 100) to (80, 100): the spline with P0 = P1 and P2 = P3 has C = 20,
    // B = 60 and A = -40 in x, so q(t) = 40 + 20t + 60t^2 - 40t^3: 48.125,
    // 60 and 71.875 at t = 0.25, 0.5, 0.75. The tangent is +x throughout, the
    // offset (0, 1.92).
    const std::vector<Drawn> lines{{0xFFFFFFFFu, {{40, 100}, {80, 100}}, {1.0f, 0.5f}}};
    std::vector<CompassVertex> v;
    std::vector<uint16_t> ix;
    CompassRibbonBuild(lines, 200, 200, &v, &ix);
    // (n + 3 (n - m)) x 2 = 10 vertices, 24 (n - m) = 24 indices.
    ASSERT_EQ(v.size(), 10u);
    ASSERT_EQ(ix.size(), 24u);
    const float xs[5] = {40, 48.125f, 60, 71.875f, 80};
    const float vs[5] = {0, 0.25f, 0.25f, 0.25f, 0.5f};
    for (uint32_t p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(v[2 * p].x, xs[p], 1e-3f);
        EXPECT_NEAR(v[2 * p + 1].x, xs[p], 1e-3f);
        EXPECT_NEAR(v[2 * p].y, 100 - 1.92f, 1e-2f);
        EXPECT_NEAR(v[2 * p + 1].y, 100 + 1.92f, 1e-2f);
        EXPECT_FLOAT_EQ(v[2 * p].u, 0);
        EXPECT_FLOAT_EQ(v[2 * p + 1].u, 0.5f);
        EXPECT_FLOAT_EQ(v[2 * p].v, vs[p]);
    }
    // The first point's colour is opaque; the second's alpha floor(0.5 x 255) = 127,
    // and the pairs between take the colour of the point they start from.
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[6].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[8].colour, 0x7FFFFFFFu);
    // Quads join each pair to the next: (b, b + 2, b + 1, b + 1, b + 2, b + 3).
    const uint16_t first[6] = {0, 2, 1, 1, 2, 3}, last[6] = {6, 8, 7, 7, 8, 9};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ix[i], first[i]);
        EXPECT_EQ(ix[18 + i], last[i]);
    }
}

TEST(CompassRibbonTest, SplinePointsStayInsideTheCircleAndEqualPointsGiveNoNan) {
    // Through (100, 20), (190, 100), (100, 180): the spline swings out past the
    // circle of radius 75 around (100, 100), where its points are held.
    const std::vector<Drawn> lines{
        {0xFFFFFFFFu, {{100, 20}, {190, 100}, {100, 180}}, {1, 1, 1}},
        {0xFFFFFFFFu, {{50, 50}, {50, 50}}, {1, 1}},  // a line's first two points
    };
    std::vector<CompassVertex> v;
    std::vector<uint16_t> ix;
    CompassRibbonBuild(lines, 200, 200, &v, &ix);
    ASSERT_EQ(v.size(), (3u + 6u) * 2 + (2u + 3u) * 2);
    EXPECT_EQ(ix.size(), 24u * 2 + 24u);
    for (uint32_t p = 0; p < 9; ++p) {
        if (p % 4 == 0) continue;  // the line's own points are placed by the canvas
        const float mx = (v[2 * p].x + v[2 * p + 1].x) / 2, my = (v[2 * p].y + v[2 * p + 1].y) / 2;
        EXPECT_LE(std::hypot(mx - 100, my - 100), 75.01f) << p;
    }
    for (const CompassVertex& q : v) {
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
    }
    // A ribbon keeps its width where the points coincide.
    EXPECT_NEAR(std::hypot(v[18].x - v[19].x, v[18].y - v[19].y), 3.84f, 1e-2f);
}

}  // namespace

namespace {

// Sheet cells row by row, half a texel inside: cell 5 of 64 x 64 on 256 x
// 512 is column 1, row 1: u from 64.5 / 256 to 127.5 / 256, v from 64.5 /
// 512 to 127.5 / 512; cell 6 of 32 x 32 on 128 x 64 is column 2, row 1.
TEST(CompassSheetTest, CellsLieRowByRowHalfATexelInside) {
    const struct {
        uint32_t cell, cw, ch, pw, ph;
        float want[4];
    } cases[] = {
        {5, 64, 64, 256, 512, {64.5f / 256, 64.5f / 512, 127.5f / 256, 127.5f / 512}},
        {0, 64, 64, 256, 512, {0.5f / 256, 0.5f / 512, 63.5f / 256, 63.5f / 512}},
        {26, 64, 64, 256, 512, {128.5f / 256, 384.5f / 512, 191.5f / 256, 447.5f / 512}},
        {6, 32, 32, 128, 64, {64.5f / 128, 32.5f / 64, 95.5f / 128, 63.5f / 64}},
    };
    for (const auto& c : cases) {
        float uv[4];
        CompassSheetCellUv(c.cell, c.cw, c.ch, c.pw, c.ph, uv);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uv[i], c.want[i]) << c.cell << " " << i;
    }
}

}  // namespace
