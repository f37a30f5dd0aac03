// The path map build end to end: pathing records built into path maps,
// wrapped in an expanded Path chunk, imported and searched by the runtime.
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

const uint32_t kGuid[4] = {1, 2, 3, 4};

// A closed wall polyline of plane 0 through the corners.
void pWall(std::vector<PathingRecord>* r, std::vector<std::pair<float, float>> corners) {
    for (size_t i = 0; i < corners.size(); ++i)
        r->push_back({corners[i].first, corners[i].second, 0, 0,
                      i + 1 == corners.size() ? uint32_t(PATHING_NO_NEXT) : 0u, 0, 0});
}

void pSeed(std::vector<PathingRecord>* r, float x, float y) {
    r->push_back({x, y, 0, 0, PATHING_SEED, 0, 0});
}

// Builds the records' path maps; on success wraps them in an expanded chunk
// (no owners, an empty obstacle block) and imports it.
struct Built {
    uint32_t ok = 0;
    Array<uint8_t> chunk;
    PathContext* ctx = nullptr;
    ~Built() {
        if (ctx) PathDestroy(ctx);
    }
};

void pBuild(const std::vector<PathingRecord>& records, Built* out, uint32_t planes = 1) {
    Array<PathSegment> segments;
    Array<PathBuildPortal> portals;
    Array<PathBuildPoint> points;
    ConvertPathingRecords(records.data(), uint32_t(records.size()), &segments, &portals, &points);
    out->ok = PathTestChunkWrite(segments, portals, points, planes, &out->chunk);
    if (!out->ok) return;
    out->ctx = PathImport(kGuid, out->chunk.Count(), out->chunk.Data());
}

TEST(PathBuildMap, SquareWithASeedKeepsTheInsideOnly) {
    std::vector<PathingRecord> r;
    pWall(&r, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    pSeed(&r, 50, 50);
    Built b;
    pBuild(r, &b);
    ASSERT_EQ(b.ok, 1u);
    ASSERT_NE(b.ctx, nullptr);
    const PathData* d = b.ctx->data;
    ASSERT_EQ(d->maps.Count(), 1u);
    const PathMap& m = d->maps[0];
    ASSERT_GT(m.trapezoidCount, 0u);
    // The square's area exactly, every bound inside it.
    EXPECT_NEAR(PathTestArea(m), 100.0 * 100.0, 1e-3);
    for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
        const Trapezoid& t = m.trapezoids[i];
        for (float v :
             {t.topLeftX, t.topRightX, t.bottomLeftX, t.bottomRightX, t.topY, t.bottomY}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 100.0f);
        }
    }
    ASSERT_EQ(m.seedCount, 1u);
    EXPECT_EQ(m.seeds[0].x, 50.0f);
    const float rect[4] = {-1000, -1000, 1000, 1000};
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {50, 50, 0}), 1u);
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {1, 99, 0}), 1u);
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {150, 50, 0}), 0u);
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {50, -20, 0}), 0u);
    // Across the open square: one straight step.
    PathPoint out[8];
    uint32_t n = 0;
    PathPoint from{10, 10, 0, nullptr};
    PathFindPath(b.ctx, from, {90, 90, 0, nullptr}, 1e6f, 8, &n, out);
    ASSERT_GE(n, 1u);
    EXPECT_EQ(out[n - 1].x, 90.0f);
    EXPECT_NEAR(PathTestRouteLength(from, out, n), std::hypot(80.0, 80.0), 1e-3);
}

TEST(PathBuildMap, RouteGoesAroundAWallOnlyTheBuildKnows) {
    // A 300 x 300 room with a wall hanging from the top side down to (150, 50).
    std::vector<PathingRecord> r;
    pWall(&r, {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}});
    pWall(&r, {{150, 300}, {150, 50}});
    pSeed(&r, 20, 20);
    Built b;
    pBuild(r, &b);
    ASSERT_EQ(b.ok, 1u);
    ASSERT_NE(b.ctx, nullptr);
    EXPECT_NEAR(PathTestArea(b.ctx->data->maps[0]), 300.0 * 300.0, 1e-2);
    PathPoint out[16];
    uint32_t n = 0;
    PathPoint from{50, 250, 0, nullptr};
    PathFindPath(b.ctx, from, {250, 250, 0, nullptr}, 1e6f, 16, &n, out);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(out[n - 1].x, 250.0f);
    // Round the wall's end: 2 x |(100, 200)|.
    EXPECT_NEAR(PathTestRouteLength(from, out, n), 2 * std::hypot(100.0, 200.0), 0.5);
}

TEST(PathBuildMap, CrossingWallsAndSharedCorners) {
    // Two overlapping rooms whose walls cross: the union is walkable from one
    // seed, and the crossing points become vertices.
    std::vector<PathingRecord> r;
    pWall(&r, {{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}});
    pWall(&r, {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}});
    pSeed(&r, 50, 50);
    Built b;
    pBuild(r, &b);
    ASSERT_EQ(b.ok, 1u);
    ASSERT_NE(b.ctx, nullptr);
    // Only the first room's inside is reached from (50, 50): its walls close it,
    // and the second room's walls cut it into the parts inside and outside.
    const PathMap& m = b.ctx->data->maps[0];
    EXPECT_NEAR(PathTestArea(m), 200.0 * 200.0 - 100.0 * 100.0, 1e-2);
    const float rect[4] = {-1000, -1000, 1000, 1000};
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {150, 50, 0}), 1u);
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {150, 150, 0}), 0u);
    EXPECT_EQ(PathIsPointWalkable(b.ctx, rect, {250, 250, 0}), 0u);
}

TEST(PathBuildMap, PortalJoinsTheGroundToAPropPlane) {
    // Ground room 0..100 whose right side (100,0)-(100,100) is portal 1 to
    // plane 1; plane 1 is the room 100..200 whose left side is the same edge.
    const uint32_t portal = PATHING_PORTAL | PATHING_SIDE0 | PATHING_SIDE1;
    std::vector<PathingRecord> r = {
        {0, 0, 0, 0, 0, 0, 0},
        {100, 0, 0, 0, portal, 1, 1},
        {100, 100, 0, 0, 0, 0, 0},
        {0, 100, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, PATHING_NO_NEXT, 0, 0},
        {50, 50, 0, 0, PATHING_SEED, 0, 0},
        {100, 0, 0, 1, 0, 0, 0},
        {200, 0, 0, 1, 0, 0, 0},
        {200, 100, 0, 1, 0, 0, 0},
        {100, 100, 0, 1, portal, 1, 0},
        {100, 0, 0, 1, PATHING_NO_NEXT, 0, 0},
        {150, 50, 0, 1, PATHING_SEED, 0, 0},
    };
    Built b;
    pBuild(r, &b, 2);
    ASSERT_EQ(b.ok, 1u);
    ASSERT_NE(b.ctx, nullptr);
    const PathData* d = b.ctx->data;
    ASSERT_EQ(d->maps.Count(), 2u);
    ASSERT_EQ(d->maps[0].portalCount, 1u);
    ASSERT_EQ(d->maps[1].portalCount, 1u);
    const PathPortal& p0 = d->maps[0].portals[0];
    EXPECT_EQ(p0.otherPlane, 1u);
    EXPECT_EQ(p0.linked, &d->maps[1].portals[0]);
    EXPECT_GE(p0.runLength, 1u);
    // The run's trapezoids have the portal as their right side.
    for (uint32_t i = 0; i < p0.runLength; ++i) EXPECT_EQ(p0.run[i]->rightPortal, 0u);
    EXPECT_EQ(PathGetPlane(b.ctx, 5, 0), 1u);
    EXPECT_NEAR(PathTestArea(d->maps[1]), 100.0 * 100.0, 1e-3);
    PathPoint out[8];
    uint32_t n = 0;
    PathPoint from{50, 50, 0, nullptr};
    PathFindPath(b.ctx, from, {150, 50, 1, nullptr}, 1e6f, 8, &n, out);
    ASSERT_GE(n, 1u);
    EXPECT_EQ(out[n - 1].plane, 1u);
    EXPECT_EQ(out[n - 1].x, 150.0f);
    EXPECT_NEAR(PathTestRouteLength(from, out, n), 100.0, 1e-3);
}

TEST(PathBuildMap, PortalWalkableOnBothSides) {
    // A free-standing portal edge (50,30)-(50,70) inside a room: walkable on
    // both sides. Toward another plane the plane fails; toward its own plane
    // the portal is split in two, one per side.
    for (uint16_t other : {uint16_t(1), uint16_t(0)}) {
        std::vector<PathingRecord> r;
        pWall(&r, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
        r.push_back({50, 30, 0, 0, PATHING_PORTAL | PATHING_SIDE0, 3, other});
        r.push_back({50, 70, 0, 0, PATHING_NO_NEXT, 0, 0});
        pSeed(&r, 20, 50);
        Built b;
        pBuild(r, &b);
        if (other == 1) {
            EXPECT_EQ(b.ok, 0u);
            continue;
        }
        ASSERT_EQ(b.ok, 1u);
        ASSERT_NE(b.ctx, nullptr);
        const PathMap& m = b.ctx->data->maps[0];
        ASSERT_EQ(m.portalCount, 2u);
        // The edge is drawn upward, so side 0 is bit 1: the portal itself
        // keeps bit 1 and becomes 4 (barred), the copy keeps the bits.
        EXPECT_EQ(m.portals[0].sides, 4u);
        EXPECT_EQ(m.portals[1].sides, 2u);
        EXPECT_GE(m.portals[0].runLength, 1u);
        EXPECT_GE(m.portals[1].runLength, 1u);
        EXPECT_EQ(m.portals[0].linked, &m.portals[1]);
    }
}

TEST(PathBuildMap, PlaneWithoutAPointFails) {
    std::vector<PathingRecord> r;
    pWall(&r, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    Built b;
    pBuild(r, &b);
    EXPECT_EQ(b.ok, 0u);
    // A seed outside every wall leaves the outside unbounded.
    r.clear();
    pWall(&r, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
    pSeed(&r, 500, 500);
    Built outside;
    pBuild(r, &outside);
    EXPECT_EQ(outside.ok, 0u);
}

}  // namespace

namespace {

// Segment soups inside a closed box: every build either fails with a log line
// or writes path maps that import, whose trapezoids lie inside the box and
// cover no more than it.
TEST(PathBuildMap, SegmentSoupsImportOrFailCleanly) {
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFF;
    };
    uint32_t built = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<PathingRecord> r;
        pWall(&r, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}});
        int count = 1 + int(next() % 12);
        // Coarse coordinates make shared ends, collinear overlaps and crossings common.
        int grid = round % 2 ? 10 : 1000;
        for (int i = 0; i < count; ++i) {
            float ax = float(next() % grid) * (1000.0f / grid),
                  ay = float(next() % grid) * (1000.0f / grid);
            float bx = float(next() % grid) * (1000.0f / grid),
                  by = float(next() % grid) * (1000.0f / grid);
            pWall(&r, {{ax, ay}, {bx, by}});
        }
        pSeed(&r, 1.5f + float(next() % 997), 1.5f + float(next() % 997));
        Built b;
        pBuild(r, &b);
        if (!b.ok) continue;
        ++built;
        ASSERT_NE(b.ctx, nullptr) << round;
        const PathMap& m = b.ctx->data->maps[0];
        EXPECT_LE(PathTestArea(m), 1000.0 * 1000.0 + 1.0) << round;
        for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
            const Trapezoid& t = m.trapezoids[i];
            EXPECT_GE(t.bottomY, -0.01f) << round;
            EXPECT_LE(t.topY, 1000.01f) << round;
        }
    }
    // Most soups build.
    EXPECT_GT(built, 280u);
}

}  // namespace
