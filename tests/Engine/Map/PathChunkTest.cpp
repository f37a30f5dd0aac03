// The Path chunk import: records and links of a fixture with four planes,
// damaged chunks that must fail, cut chunks, the placeholder context and
// the entry points on the plane tables.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "PathTestFixture.h"

namespace {

TEST(PathChunk, ImportsPlanesTrapezoidsAndOwners) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    const PathData* d = f.ctx->data;
    ASSERT_EQ(d->maps.Count(), 4u);
    // Trapezoid ids run over all planes in import order: 3 + 2 + 1 + 1.
    EXPECT_EQ(d->trapezoidCount, 7u);
    uint32_t id = 0;
    for (const PathMap& m : d->maps)
        for (uint32_t i = 0; i < m.trapezoidCount; ++i) EXPECT_EQ(m.trapezoids[i].id, id++);
    // The written trapezoids come back field by field.
    PathAnswers a("planes");
    uint32_t next[4] = {};
    for (const PathAnswerTrap& t : a.traps) {
        const Trapezoid& r = d->maps[t.plane].trapezoids[next[t.plane]++];
        EXPECT_EQ(r.topY, t.top);
        EXPECT_EQ(r.bottomY, t.bottom);
        EXPECT_EQ(r.topLeftX, t.tlx);
        EXPECT_EQ(r.topRightX, t.trx);
        EXPECT_EQ(r.bottomLeftX, t.blx);
        EXPECT_EQ(r.bottomRightX, t.brx);
    }
    // Ground: A, C apart; E above A with no shared edge.
    const PathMap& g = f.Map(0);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.trapezoids[i].upper1, nullptr);
        EXPECT_EQ(g.trapezoids[i].lower1, nullptr);
    }
    EXPECT_EQ(g.seedCount, 1u);
    EXPECT_EQ(g.seeds[0].x, 10.0f);
    // Owners [0, 7, 7, 9]: surfaces count within runs of one prop.
    const int32_t want[4][2] = {{-1, -1}, {7, 0}, {7, 1}, {9, 0}};
    for (uint32_t p = 0; p < 4; ++p) {
        int32_t prop = 99, surface = 99;
        PathGetProp(f.ctx, p, &prop, &surface);
        EXPECT_EQ(prop, want[p][0]) << p;
        EXPECT_EQ(surface, want[p][1]) << p;
    }
    const uint32_t lookups[][3] = {{7, 0, 1}, {7, 1, 2}, {9, 0, 3},
                                   {9, 1, 0}, {3, 0, 0}, {0, 0, 0}};
    for (const auto& l : lookups) EXPECT_EQ(PathGetPlane(f.ctx, l[0], l[1]), l[2]);
    EXPECT_EQ(PathIsChecksumValid(f.ctx), 1u);
    EXPECT_EQ(f.ctx->planeFlags.Count(), 4u);
    EXPECT_EQ(f.ctx->trapezoidWords.Count(), 7u);
    EXPECT_EQ(f.ctx->trapezoidBytes.Count(), 7u);
}

TEST(PathChunk, LinksPortalsAndNodeReferences) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    const PathMap& g = f.Map(0);
    const PathMap& b = f.Map(1);
    ASSERT_EQ(g.portalCount, 4u);
    ASSERT_EQ(b.portalCount, 3u);
    // Portal ids 1, 2 and 3 pair up across the planes; id 40 has no partner.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.portals[i].linked, &b.portals[i]) << i;
        EXPECT_EQ(b.portals[i].linked, &g.portals[i]) << i;
        EXPECT_EQ(g.portals[i].plane, 0u);
        EXPECT_EQ(b.portals[i].plane, 1u);
        EXPECT_EQ(g.portals[i].otherPlane, 1u);
        ASSERT_EQ(g.portals[i].runLength, 1u);
    }
    EXPECT_EQ(g.portals[3].linked, nullptr);
    EXPECT_EQ(g.portals[2].sides, 4u);
    EXPECT_EQ(g.portals[0].run[0], &g.trapezoids[0]);
    EXPECT_EQ(b.portals[1].run[0], &b.trapezoids[0]);
    EXPECT_EQ(g.trapezoids[0].rightPortal, 0u);
    EXPECT_EQ(g.trapezoids[1].leftPortal, 1u);
    EXPECT_EQ(g.trapezoids[1].rightPortal, 3u);
    EXPECT_EQ(g.trapezoids[0].leftPortal, PATH_NO_PORTAL);
    // Roots: point nodes on the ground, a leaf on plane 2.
    EXPECT_EQ(g.root, &g.pointNodes[0]);
    EXPECT_EQ(f.Map(2).root, &f.Map(2).leaves[0]);
    EXPECT_EQ(f.Map(2).leaves[0].trapezoid, &f.Map(2).trapezoids[0]);
    // Node ids: one counter from 1 over every kind and plane.
    std::set<uint32_t> ids;
    uint32_t nodes = 0;
    for (const PathMap& m : f.ctx->data->maps) {
        for (uint32_t i = 0; i < m.segmentNodeCount; ++i) ids.insert(m.segmentNodes[i].id);
        for (uint32_t i = 0; i < m.pointNodeCount; ++i) ids.insert(m.pointNodes[i].id);
        for (uint32_t i = 0; i < m.leafCount; ++i) ids.insert(m.leaves[i].id);
        nodes += m.segmentNodeCount + m.pointNodeCount + m.leafCount;
    }
    EXPECT_EQ(ids.size(), nodes);
    EXPECT_EQ(*ids.begin(), 1u);
    EXPECT_EQ(*ids.rbegin(), nodes);
    // A segment node keeps vertex a and b - a: the sides run top to bottom.
    const QuerySegmentNode& s = g.segmentNodes[0];
    EXPECT_LT(s.dy, 0.0f);
}

TEST(PathChunk, SeedSectionIsReadByItsRealSize) {
    // The bands ground carries three seeds: the section declares 48 bytes and
    // holds 24, and everything after it still reads.
    PathFixture f("bands");
    ASSERT_NE(f.ctx, nullptr);
    const PathMap& g = f.Map(0);
    ASSERT_EQ(g.seedCount, 3u);
    const float want[3][2] = {{100, 100}, {500, 500}, {900, 800}};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.seeds[i].x, want[i][0]);
        EXPECT_EQ(g.seeds[i].y, want[i][1]);
    }
    EXPECT_EQ(g.trapezoidCount, 7u);
    // The bytes hold the declared length: find tag 11 after the 12-byte
    // header, tag 7 (2 + 8 * 3 bytes), tag 8's length and M, tag 0 (32 bytes).
    size_t at = 12 + 5 + 26 + 5 + 4 + 5 + 32;
    ASSERT_LT(at + 5, f.bytes.size());
    EXPECT_EQ(f.bytes[at], 11);
    EXPECT_EQ(ByteLoad32(&f.bytes[at + 1]), 48u);
}

TEST(PathChunk, SeedsNearTheEndReadWhereTheDeclaredLengthRunsPastIt) {
    // Forty seeds declare 640 bytes and hold 320; the chunk ends before 640.
    PathFixture f("seeded");
    const size_t at = 12 + 5 + (2 + 8 * 40) + 5 + 4 + 5 + 32;
    ASSERT_LT(at + 5, f.bytes.size());
    ASSERT_EQ(f.bytes[at], 11);
    ASSERT_EQ(ByteLoad32(&f.bytes[at + 1]), 640u);
    EXPECT_LT(f.bytes.size() - (at + 5), 640u);
    ASSERT_NE(f.ctx, nullptr);
    const PathMap& g = f.Map(0);
    ASSERT_EQ(g.seedCount, 40u);
    EXPECT_EQ(g.seeds[0].x, 10.0f);
    EXPECT_EQ(g.seeds[39].x, 985.0f);  // 10 + 25 x 39
    EXPECT_EQ(g.seeds[39].y, 500.0f);
    EXPECT_EQ(g.trapezoidCount, 1u);
}

TEST(PathChunk, DamagedChunksFailTheImport) {
    const char* damaged[] = {
        "bad-magic",   "bad-header-size", "header-v-ffffffff", "bad-neighbour", "bad-portal-index",
        "bad-child",   "bad-point-child", "bad-leaf-ref",      "bad-leaf",      "bad-vertex",
        "bad-list",    "bad-run",         "bad-other-plane",   "linked-twice",  "owners-too-many",
        "root-kind",   "obstacle-run",    "bounds-inverted",   "nan-bound",     "bad-tag",
        "short-length"};
    for (const char* name : damaged) {
        PathFixture f(std::string("planes-") + name);
        EXPECT_EQ(f.ctx, nullptr) << name;
    }
}

TEST(PathChunk, CutChunksFail) {
    std::vector<uint8_t> bytes = PathFixtureBytes("planes.path");
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
        PathContext* ctx = PathImport(PathTestGuid(), static_cast<uint32_t>(n), cut.data());
        EXPECT_EQ(ctx, nullptr) << n;
        if (ctx) PathDestroy(ctx);
    }
}

TEST(PathChunk, ChecksumFlagAndMissingOwners) {
    PathFixture mismatch("planes-checksum-mismatch");
    ASSERT_NE(mismatch.ctx, nullptr);
    EXPECT_EQ(PathIsChecksumValid(mismatch.ctx), 0u);
    // P = 0: the ground keeps -1, other planes 0, and no prop has a plane.
    PathFixture none("planes-owners-none");
    ASSERT_NE(none.ctx, nullptr);
    int32_t prop, surface;
    PathGetProp(none.ctx, 0, &prop, &surface);
    EXPECT_EQ(prop, -1);
    EXPECT_EQ(surface, -1);
    PathGetProp(none.ctx, 2, &prop, &surface);
    EXPECT_EQ(prop, 0);
    EXPECT_EQ(surface, 0);
    EXPECT_EQ(PathGetPlane(none.ctx, 7, 0), 0u);
    EXPECT_EQ(PathGetPlane(none.ctx, 0, 0), 0u);
}

TEST(PathChunk, PlaceholderHasNoPlanesAndFindsNothing) {
    const float origin[2] = {0, 0};
    PathContext* ctx = PathCreate(PathTestGuid(), 1, origin);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->data->maps.Count(), 0u);
    ASSERT_EQ(ctx->data->seedPoints.Count(), 1u);
    EXPECT_EQ(ctx->data->seedPoints[0].x, 0.0f);
    EXPECT_EQ(PathLocatePoint(ctx, {0, 0, 0}), 0u);
    const float rect[4] = {0, 0, 960, 480};
    EXPECT_EQ(PathIsPointWalkable(ctx, rect, {10, 10, 0}), 0u);
    PathPoint out[4];
    uint32_t n = 9;
    PathFindPath(ctx, {10, 10, 0, nullptr}, {100, 100, 0, nullptr}, 1000, 4, &n, out);
    EXPECT_EQ(n, 0u);
    const float dir[2] = {1, 0};
    n = 9;
    PathTraceMove(ctx, {10, 10, 0, nullptr}, dir, 50, 0, 4, &n, out);
    EXPECT_EQ(n, 0u);
    // 960 x 480 units make a 10 x 5 grid, all unwalkable.
    uint32_t size[2];
    Array<uint8_t> cells;
    PathBuildWalkGrid(ctx, rect, size, &cells);
    EXPECT_EQ(size[0], 10u);
    EXPECT_EQ(size[1], 5u);
    ASSERT_EQ(cells.Count(), 50u);
    for (uint8_t c : cells) EXPECT_EQ(c, 1);
    EXPECT_EQ(PathGetPlane(ctx, 1, 0), 0u);
    PathDestroy(ctx);
}

TEST(PathChunk, PlaneFlagsSetAndClear) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    PathPlaneSetFlag(f.ctx, 1);
    EXPECT_EQ(f.ctx->planeFlags[1], 1u);
    PathPlaneClearFlag(f.ctx, 1);
    EXPECT_EQ(f.ctx->planeFlags[1], 0u);
}

TEST(PathChunk, WalkGridMatchesTheRasterOfTheGround) {
    // Expected grids from the writer's own raster of the ground trapezoids;
    // "edge" is a 2048-unit square whose 21 rows the ground overruns.
    const char* names[] = {"bands", "planes", "corridors", "edge", "obstacles-odd"};
    for (const char* name : names) {
        PathFixture f(name);
        ASSERT_NE(f.ctx, nullptr) << name;
        PathAnswers a(name);
        float rect[4];
        // The map rectangles of the fixtures (see tools/pathbuild).
        if (std::string(name) == "bands") {
            rect[0] = 0, rect[1] = 0, rect[2] = 1800, rect[3] = 900;
        } else if (std::string(name) == "planes") {
            rect[0] = 0, rect[1] = 0, rect[2] = 3072, rect[3] = 3072;
        } else if (std::string(name) == "corridors") {
            rect[0] = 0, rect[1] = 0, rect[2] = 1500, rect[3] = 720;
        } else if (std::string(name) == "edge") {
            rect[0] = 0, rect[1] = 0, rect[2] = 2048, rect[3] = 2048;
        } else {
            rect[0] = 0, rect[1] = 0, rect[2] = 2500, rect[3] = 1100;
        }
        uint32_t size[2];
        Array<uint8_t> cells;
        PathBuildWalkGrid(f.ctx, rect, size, &cells);
        EXPECT_EQ(size[0], a.gridW) << name;
        EXPECT_EQ(size[1], a.gridH) << name;
        ASSERT_EQ(cells.Count(), a.grid.size()) << name;
        std::string got;
        for (uint8_t c : cells) got += char('0' + c);
        EXPECT_EQ(got, a.grid) << name;
    }
}

// A ground trapezoid whose top lies far above the grid (a file's float
// reaches 9e21): stepping down to the grid's first row loses precision and
// lands rows above it, which must be skipped, not written before the cells.
TEST(PathChunk, FloodRasterOfAFarTrapezoidStaysInsideTheGrid) {
    PathFixture f("bands");
    ASSERT_NE(f.ctx, nullptr);
    Trapezoid& t = f.ctx->data->maps[0].trapezoids[0];
    t.topY = 9.004609684955254e+21f;
    t.bottomY = 0.0f;
    const float origin[2] = {0.0f, 904934.75f};
    const uint32_t grid[2] = {10, 5};
    constexpr uint32_t kPad = 4096;
    std::vector<uint8_t> block(kPad + 50 + kPad, 0xAB);
    std::fill(block.begin() + kPad, block.begin() + kPad + 50, 1);
    PathFloodRaster(f.ctx, origin, grid, block.data() + kPad);
    for (uint32_t i = 0; i < kPad; ++i) {
        ASSERT_EQ(block[i], 0xAB) << "before the grid at " << i;
        ASSERT_EQ(block[kPad + 50 + i], 0xAB) << "after the grid at " << i;
    }
}

}  // namespace
