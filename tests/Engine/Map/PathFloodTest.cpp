// The walkable area flood: outlines of flat and blocked ground, the fixed
// shuffle of its output, and its segments built into an importable plane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/Map/PathData.h"
#include "PathTestChunk.h"

namespace {

// The flood's segments and a seed built into plane 0 and imported.
PathContext* pImport(const Array<PathSegment>& segments, double sx, double sy) {
    Array<uint8_t> c;
    Array<PathBuildPortal> portals;
    Array<PathBuildPoint> points;
    points.Append({sx, sy, 0});
    if (!PathTestChunkWrite(segments, portals, points, 1, &c)) return nullptr;
    static const uint32_t guid[4] = {5, 6, 7, 8};
    return PathImport(guid, c.Count(), c.Data());
}

// Every end point of a closed outline is shared by an even number of sides.
bool pClosed(const Array<PathSegment>& s) {
    for (const PathSegment& g : s)
        for (int end = 0; end < 2; ++end) {
            double x = end ? g.x1 : g.x0, y = end ? g.y1 : g.y0;
            int n = 0;
            for (const PathSegment& h : s) n += (h.x0 == x && h.y0 == y) + (h.x1 == x && h.y1 == y);
            if (n % 2) return false;
        }
    return true;
}

struct Box {
    double x0, y0, x1, y1;
};

bool pInside(const Array<PathSegment>& s, const Box& b) {
    for (const PathSegment& g : s)
        for (double x : {g.x0, g.x1})
            if (x < b.x0 || x > b.x1) return false;
    for (const PathSegment& g : s)
        for (double y : {g.y0, g.y1})
            if (y < b.y0 || y > b.y1) return false;
    return true;
}

TEST(PathFlood, FlatGroundOutlinesTheGridRectangle) {
    // 5 x 5 vertices of height 0, origin (0, 480): the reached squares span
    // x 0..480 and y 0..480 (the border squares around them are blocked). The
    // simplification may cut corners inward, never outward.
    const uint32_t counts[2] = {5, 5};
    std::vector<float> grid(25, 0.0f);
    const float origin[2] = {0, 480}, seed[2] = {200, 250};
    Array<PathSegment> s;
    ASSERT_EQ(PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 0, nullptr, &s), 1u);
    ASSERT_GE(s.Count(), 3u);
    EXPECT_TRUE(pClosed(s));
    EXPECT_TRUE(pInside(s, {0, 0, 480, 480}));
    bool hasStart = false;
    for (const PathSegment& g : s) {
        EXPECT_EQ(g.owner, 0);
        EXPECT_EQ(g.portal, 0xFFFF);
        EXPECT_TRUE(g.y0 > g.y1 || (g.y0 == g.y1 && g.x0 > g.x1));
        // The outline starts one square below the top-left corner: (0, 384).
        if ((g.x0 == 0 && g.y0 == 384) || (g.x1 == 0 && g.y1 == 384)) hasStart = true;
    }
    EXPECT_TRUE(hasStart);
    PathContext* ctx = pImport(s, 200, 250);
    ASSERT_NE(ctx, nullptr);
    double area = PathTestArea(ctx->data->maps[0]);
    EXPECT_LE(area, 480.0 * 480.0 + 1e-2);
    EXPECT_GT(area, 0.5 * 480.0 * 480.0);
    const float rect[4] = {-1000, -1000, 1000, 1000};
    EXPECT_EQ(PathIsPointWalkable(ctx, rect, {240, 240, 0}), 1u);
    EXPECT_EQ(PathIsPointWalkable(ctx, rect, {240, 500, 0}), 0u);
    PathDestroy(ctx);
}

TEST(PathFlood, SteepGroundStopsTheFlood) {
    // 8 x 4 vertices; grid column 4 raised by 500 (z down): every triangle
    // touching it is steeper than 35 degrees, so flood squares 4 and 5 are
    // blocked and the seed's side lies in x 0..288, y 96..480.
    const uint32_t counts[2] = {8, 4};
    std::vector<float> grid(32, 0.0f);
    for (uint32_t j = 0; j < 4; ++j) grid[j * 8 + 4] = -500.0f;
    const float origin[2] = {0, 480}, seed[2] = {100, 300};
    Array<PathSegment> s;
    ASSERT_EQ(PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 0, nullptr, &s), 1u);
    ASSERT_GE(s.Count(), 3u);
    EXPECT_TRUE(pClosed(s));
    EXPECT_TRUE(pInside(s, {0, 96, 288, 480}));
    // A trench (z 500 down) is as steep; with mode bit 0 a first vertex at
    // height >= 0 is walkable whatever the slope, so the flood crosses it.
    std::vector<float> trench(32, 0.0f);
    for (uint32_t j = 0; j < 4; ++j) trench[j * 8 + 4] = 500.0f;
    Array<PathSegment> closed, open;
    ASSERT_EQ(PathFloodBuild(0, counts, trench.data(), origin, 0, 1, seed, 0, nullptr, &closed),
              1u);
    EXPECT_TRUE(pInside(closed, {0, 96, 288, 480}));
    ASSERT_EQ(PathFloodBuild(0, counts, trench.data(), origin, 1, 1, seed, 0, nullptr, &open), 1u);
    EXPECT_TRUE(pClosed(open));
    EXPECT_FALSE(pInside(open, {0, 96, 288, 480}));
    // Two seeds on either side: the second seed's pass traces the first
    // region again with its own, so the output holds both.
    const float two[4] = {100, 300, 650, 300};
    Array<PathSegment> both;
    ASSERT_EQ(PathFloodBuild(0, counts, grid.data(), origin, 0, 2, two, 0, nullptr, &both), 1u);
    EXPECT_GT(both.Count(), 2 * s.Count());
    EXPECT_FALSE(pInside(both, {0, 96, 288, 480}));
}

TEST(PathFlood, FixedLineKeepsItsSquaresWalkable) {
    // The raised column blocks the flood unless a fixed line crosses it: the
    // squares it crosses are walkable and join both sides.
    const uint32_t counts[2] = {8, 4};
    std::vector<float> grid(32, 0.0f);
    for (uint32_t j = 0; j < 4; ++j) grid[j * 8 + 4] = -500.0f;
    const float origin[2] = {0, 480}, seed[2] = {100, 300};
    const float line[4] = {100, 300, 650, 300};
    Array<PathSegment> s;
    ASSERT_EQ(PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 2, line, &s), 1u);
    EXPECT_TRUE(pClosed(s));
    EXPECT_FALSE(pInside(s, {0, 96, 288, 480}));
}

TEST(PathFlood, SeedsOffTheGridFloodNothing) {
    const uint32_t counts[2] = {5, 5};
    std::vector<float> grid(25, 0.0f);
    const float origin[2] = {0, 480}, seed[2] = {-500, 250};
    Array<PathSegment> s;
    EXPECT_EQ(PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 0, nullptr, &s), 1u);
    EXPECT_EQ(s.Count(), 0u);
}

// The base generator's step as described, written here apart from it in
// signed arithmetic: 48271 * (s mod 44488) - 3399 * (s / 44488); a negative
// difference takes + 2^31 (one more than the textbook + 2^31 - 1); 0 becomes
// 123459876.
uint32_t pParkMiller(uint64_t* state) {
    int64_t s = int64_t(*state);
    int64_t d = 48271 * (s % 44488) - 3399 * (s / 44488);
    if (d < 0) d += 2147483648LL;
    if (d == 0) d = 123459876;
    *state = uint64_t(d);
    return uint32_t(d);
}

TEST(PathFlood, ShuffleIsTheGeneratorsFixedPermutation) {
    for (uint32_t n : {1u, 2u, 7u, 40u}) {
        Array<PathSegment> s;
        std::vector<int> expect(n);
        for (uint32_t i = 0; i < n; ++i) {
            s.Append({double(i), 1, double(i), 0, 0, -1, 0, 0xFFFF});
            expect[i] = int(i);
        }
        uint64_t state = 123459876;
        for (uint32_t i = n; i-- > 0;) std::swap(expect[i], expect[pParkMiller(&state) % n]);
        IPath::ShuffleSegments(&s);
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(s[i].x0, expect[i]) << n << " " << i;
    }
    // The flood's output order is the same on every run.
    const uint32_t counts[2] = {8, 4};
    std::vector<float> grid(32, 0.0f);
    grid[12] = -500.0f;
    const float origin[2] = {0, 480}, seed[2] = {100, 300};
    Array<PathSegment> a, b;
    PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 0, nullptr, &a);
    PathFloodBuild(0, counts, grid.data(), origin, 0, 1, seed, 0, nullptr, &b);
    ASSERT_EQ(a.Count(), b.Count());
    for (uint32_t i = 0; i < a.Count(); ++i) EXPECT_EQ(a[i].x0, b[i].x0);
}

}  // namespace
