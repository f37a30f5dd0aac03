// Pieces of the path map build: the segment BSP's cuts and trims, the
// conversion of pathing records, vertex keys, seed quantisation and the
// obstacle block build with its stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/Map/PathObstacle.h"

namespace {

uint32_t IPathTestBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A segment from two points, upper end first as the build keeps them.
PathSegment pSeg(double ax, double ay, double bx, double by) {
    return {ax, ay, bx, by, bx - ax, by - ay, 0, 0xFFFF};
}

struct Cut {
    double t;
    uint32_t newVertex;
};

uint32_t pCountNodes(const IPath::BspNode* n) {
    return n == nullptr ? 0 : 1 + pCountNodes(n->front) + pCountNodes(n->back);
}

struct BspCase {
    const char* what;
    std::vector<PathSegment> earlier;
    PathSegment s;
    std::vector<Cut> cuts;
    double trimmed[4];  // the trimmed segment's ends
};

TEST(PathBsp, CutsAndTrims) {
    const BspCase cases[] = {
        {"first segment: whole, both ends new",
         {},
         pSeg(0, 10, 0, 0),
         {{0, 1}, {1, 1}},
         {0, 10, 0, 0}},
        // The horizontal (5,5)-(-5,5) crosses (0,10)-(0,0) at the middle of both.
        {"crossing in the middle",
         {pSeg(5, 5, -5, 5)},
         pSeg(0, 10, 0, 0),
         {{0, 1}, {0.5, 1}, {1, 1}},
         {0, 10, 0, 0}},
        // Starts on the lower end (0,0) of (0,10)-(0,0): t = 0, u = 1.
        {"start on an endpoint",
         {pSeg(0, 10, 0, 0)},
         pSeg(0, 0, 5, -5),
         {{0, 0}, {1, 1}},
         {0, 0, 5, -5}},
        // Passes through (0,0), the upper end of (0,0)-(5,-5): t = 0.5, u = 0.
        {"through an endpoint",
         {pSeg(0, 0, 5, -5)},
         pSeg(2, 4, -2, -4),
         {{0, 1}, {0.5, 0}, {1, 1}},
         {2, 4, -2, -4}},
        // Starts inside (5,5)-(-5,5): t = 0, u = 0.5: no cut, the bit stays.
        {"start inside a segment",
         {pSeg(5, 5, -5, 5)},
         pSeg(0, 5, 1, 0),
         {{0, 1}, {1, 1}},
         {0, 5, 1, 0}},
        // (0,20)-(0,5) covers S = (0,10)-(0,-10) from t = -0.5 to 0.25.
        {"collinear overlap at the start",
         {pSeg(0, 20, 0, 5)},
         pSeg(0, 10, 0, -10),
         {{0.25, 0}, {1, 1}},
         {0, 5, 0, -10}},
        // Two collinear pieces meeting at (0,5) cover (0,8)-(0,2) whole.
        {"covered by two collinear segments",
         {pSeg(0, 10, 0, 5), pSeg(0, 5, 0, 0)},
         pSeg(0, 8, 0, 2),
         {},
         {0, 8, 0, 2}},
    };
    for (const BspCase& c : cases) {
        PathBsp* bsp = PathBspCreate();
        PathSegment trimmed;
        Array<PathBspPiece> pieces;
        for (const PathSegment& e : c.earlier) {
            pieces.Clear();
            PathBspInsert(bsp, e, &trimmed, &pieces);
        }
        uint32_t before = pCountNodes(bsp->root);
        pieces.Clear();
        PathBspInsert(bsp, c.s, &trimmed, &pieces);
        ASSERT_EQ(pieces.Count(), c.cuts.size()) << c.what;
        for (uint32_t i = 0; i < pieces.Count(); ++i) {
            EXPECT_DOUBLE_EQ(pieces[i].t, c.cuts[i].t) << c.what << " " << i;
            EXPECT_EQ(pieces[i].newVertex, c.cuts[i].newVertex) << c.what << " " << i;
        }
        if (c.cuts.empty()) {
            // Nothing is stored for a covered segment.
            EXPECT_EQ(pCountNodes(bsp->root), before) << c.what;
        } else {
            EXPECT_GT(pCountNodes(bsp->root), before) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.x0, c.trimmed[0]) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.y0, c.trimmed[1]) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.x1, c.trimmed[2]) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.y1, c.trimmed[3]) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.dx, c.trimmed[2] - c.trimmed[0]) << c.what;
            EXPECT_DOUBLE_EQ(trimmed.dy, c.trimmed[3] - c.trimmed[1]) << c.what;
        }
        PathBspDestroy(bsp);
    }
}

TEST(PathBsp, LaterSegmentsMeetTheTrimmedPart) {
    // After (0,20)-(0,5) the trimmed (0,5)-(0,-10) is stored: a horizontal
    // through y = 0 is cut at x = 0 (t = 0.5 along (5,0)-(-5,0)), and one at
    // y = 15 meets only the first segment.
    PathBsp* bsp = PathBspCreate();
    PathSegment trimmed;
    Array<PathBspPiece> pieces;
    PathBspInsert(bsp, pSeg(0, 20, 0, 5), &trimmed, &pieces);
    pieces.Clear();
    PathBspInsert(bsp, pSeg(0, 10, 0, -10), &trimmed, &pieces);
    pieces.Clear();
    PathBspInsert(bsp, pSeg(5, 0, -5, 0), &trimmed, &pieces);
    ASSERT_EQ(pieces.Count(), 3u);
    EXPECT_DOUBLE_EQ(pieces[1].t, 0.5);
    EXPECT_EQ(pieces[1].newVertex, 1u);
    pieces.Clear();
    PathBspInsert(bsp, pSeg(5, 15, -5, 15), &trimmed, &pieces);
    ASSERT_EQ(pieces.Count(), 3u);
    EXPECT_DOUBLE_EQ(pieces[1].t, 0.5);
    PathBspDestroy(bsp);
}

TEST(PathBuild, ConvertsPathingRecords) {
    // A wall polyline of plane 0 ending with flag 2, a degenerate pair, a seed,
    // and a portal edge of plane 1 drawn upward (so reversed: side bits swap).
    const PathingRecord r[] = {
        {0, 0, 0, 0, 0, 0, 0},                  // (0,0) -> (10,0)
        {10, 0, 0, 0, 0, 0, 0},                 // (10,0) -> (10,10)
        {10, 10, 0, 0, PATHING_NO_NEXT, 0, 0},  // ends the polyline
        {3, 3, 0, 0, 0, 0, 0},                  // (3,3) -> (3,3): dropped
        {3, 3, 0, 0, PATHING_NO_NEXT, 0, 0},
        {5, 5, 0, 0, PATHING_SEED, 0, 0},                    // a seed point
        {1, 1, 0, 1, PATHING_PORTAL | PATHING_SIDE0, 7, 0},  // plane 1 portal upward
        {1, 9, 0, 1, PATHING_NO_NEXT, 0, 0},
        {2, 2, 0, 1, PATHING_PORTAL | PATHING_SIDE1, 8, 0},  // downward: not reversed
        {2, 0, 0, 1, PATHING_NO_NEXT, 0, 0},
    };
    Array<PathSegment> segments;
    Array<PathBuildPortal> portals;
    Array<PathBuildPoint> points;
    ConvertPathingRecords(r, sizeof(r) / sizeof(r[0]), &segments, &portals, &points);
    ASSERT_EQ(segments.Count(), 4u);
    // (0,0)-(10,0): equal y, the greater x first.
    EXPECT_EQ(segments[0].x0, 10);
    EXPECT_EQ(segments[0].x1, 0);
    EXPECT_EQ(segments[0].dx, -10);
    EXPECT_EQ(segments[0].portal, 0xFFFF);
    // (10,0)-(10,10): the upper end (10,10) first.
    EXPECT_EQ(segments[1].y0, 10);
    EXPECT_EQ(segments[1].dy, -10);
    // The portals of plane 1 count from 0 within the plane.
    EXPECT_EQ(segments[2].owner, 1);
    EXPECT_EQ(segments[2].portal, 0);
    EXPECT_EQ(segments[2].y0, 9);
    EXPECT_EQ(segments[3].portal, 1);
    ASSERT_EQ(portals.Count(), 2u);
    EXPECT_EQ(portals[0].portalId, 7);
    EXPECT_EQ(portals[0].sides, 2);  // side 0 of a reversed edge is bit 1
    EXPECT_EQ(portals[1].portalId, 8);
    EXPECT_EQ(portals[1].sides, 2);
    ASSERT_EQ(points.Count(), 1u);
    EXPECT_EQ(points[0].x, 5);
    EXPECT_EQ(points[0].owner, 0);
}

TEST(PathBuild, VertexKeysTruncateToHundredths) {
    // 1.004 and 1.006 both truncate to 1.00; 0.999 to 0.99 and 1.001 to 1.00.
    EXPECT_EQ(PathBuildTruncate(1.004), PathBuildTruncate(1.006));
    EXPECT_NE(PathBuildTruncate(0.999), PathBuildTruncate(1.001));
    EXPECT_DOUBLE_EQ(PathBuildTruncate(0.999), 0.99);
    EXPECT_DOUBLE_EQ(PathBuildTruncate(-2.567), -2.56);  // toward zero
}

TEST(PathBuild, SeedsQuantiseToMultiplesOfFour) {
    // round half to even, / 4 toward zero, x 4.
    const struct {
        double in, out;
    } cases[] = {{5.9, 4},         {-5.9, -4},         {2.5, 0}, {131000, 131000},
                 {131070, 131068}, {-131070, -131068}, {7.5, 8}, {0, 0}};
    for (const auto& c : cases) {
        double q = -1;
        ASSERT_TRUE(PathBuildQuantiseSeed(c.in, &q)) << c.in;
        EXPECT_EQ(q, c.out) << c.in;
    }
    double q;
    EXPECT_FALSE(PathBuildQuantiseSeed(131071, &q));
    EXPECT_FALSE(PathBuildQuantiseSeed(-131071, &q));
    EXPECT_FALSE(PathBuildQuantiseSeed(NAN, &q));
}

ZnObjectRecord pObject(float x, float y, float r) {
    ZnObjectRecord o{};
    o.word[1] = x;
    o.word[2] = y;
    o.word[10] = r;
    return o;
}

TEST(PathObstacleBuild, CellsAndStoredForm) {
    // 3 x 2 cells over 3072 x 2048. (500,1500,50): box 350..650 x 1350..1650,
    // cell 0. (1024,1024,10): box 914..1134 both ways, cells 0, 1, 3, 4.
    // Radius 0: nothing. (3072,0,20): box clipped to 2952..3072 x 0..120, cell 5.
    const float rect[4] = {0, 0, 3072, 2048};
    const ZnObjectRecord objects[] = {pObject(500, 1500, 50), pObject(1024, 1024, 10),
                                      pObject(200, 200, 0), pObject(3072, 0, 20)};
    PathObstacleBlock block;
    ASSERT_EQ(PathObstacleBuild(rect, 4, objects, &block), 1u);
    Array<uint8_t> bytes;
    ByteWriter w(&bytes);
    PathObstacleWrite(&block, &w);
    // Header, six cells (count, first), six entries of three floats.
    std::vector<uint8_t> expect = {3, 0, 2, 0, 6, 0};
    const uint8_t cells[6][2] = {{2, 0}, {1, 2}, {0, 3}, {1, 3}, {1, 4}, {1, 5}};
    for (const auto& c : cells) expect.insert(expect.end(), {c[0], c[1], 0});
    const float entries[6][3] = {{500, 1500, 50},  {1024, 1024, 10}, {1024, 1024, 10},
                                 {1024, 1024, 10}, {1024, 1024, 10}, {3072, 0, 20}};
    for (const auto& e : entries)
        for (float f : e) {
            uint8_t b[4];
            ByteStore32(b, IPathTestBits(f));
            expect.insert(expect.end(), b, b + 4);
        }
    ASSERT_EQ(bytes.Count(), expect.size());
    EXPECT_TRUE(std::equal(expect.begin(), expect.end(), bytes.Data()));
    // The stored form reads back and answers the point test.
    PathObstacleBlock read;
    ByteReader r(bytes.Data(), bytes.Count());
    ASSERT_EQ(PathObstacleRead(&read, &r), 1u);
    const float inCell4[2] = {1030, 1020}, outside[2] = {1200, 1020};
    EXPECT_EQ(PathObstacleTest(&read, rect, inCell4), 1u);
    EXPECT_EQ(PathObstacleTest(&read, rect, outside), 0u);
}

TEST(PathObstacleBuild, RefusesWhatTheStoredFormCannotHold) {
    const float small[4] = {0, 0, 1024, 1024};
    std::vector<ZnObjectRecord> same(256, pObject(512, 512, 10));
    PathObstacleBlock block;
    EXPECT_EQ(PathObstacleBuild(small, 255, same.data(), &block), 1u);
    EXPECT_EQ(block.cells[0].count, 255u);
    EXPECT_EQ(PathObstacleBuild(small, 256, same.data(), &block), 0u);
    EXPECT_EQ(block.entries.Count(), 0u);
    // 64 x 64 cells, each circle covering all 4096: 15 fit in 65535, 16 do not.
    const float large[4] = {0, 0, 65536, 65536};
    std::vector<ZnObjectRecord> big(16, pObject(32768, 32768, 40000));
    EXPECT_EQ(PathObstacleBuild(large, 15, big.data(), &block), 1u);
    EXPECT_EQ(block.entries.Count(), 15u * 4096u);
    EXPECT_EQ(PathObstacleBuild(large, 16, big.data(), &block), 0u);
    // An empty zone list gives columns x rows empty cells.
    EXPECT_EQ(PathObstacleBuild(large, 0, nullptr, &block), 1u);
    EXPECT_EQ(block.cells.Count(), 4096u);
    EXPECT_EQ(block.entries.Count(), 0u);
}

}  // namespace
