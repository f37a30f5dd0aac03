// Point location against the writer's brute-force answers, the buffered
// location, and routes: reachability against a breadth-first search, the
// length against the visibility-graph shortest route, portals, closed
// planes and the capacity of the output.
#include <algorithm>
#include <cmath>

#include "PathTestFixture.h"

namespace {

const char* const kFixtures[] = {"bands", "planes", "maze", "corridors", "obstacles", "open"};

TEST(PathFind, LocateAgreesWithBruteForce) {
    for (const char* name : kFixtures) {
        PathFixture f(name);
        ASSERT_NE(f.ctx, nullptr) << name;
        PathAnswers a(name);
        ASSERT_FALSE(a.locate.empty()) << name;
        for (const PathAnswerLocate& l : a.locate) {
            MapPoint p = {l.x, l.y, l.plane};
            EXPECT_EQ(f.Index(l.plane, FindTrapezoid(f.ctx, p)), l.expected)
                << name << " " << l.x << "," << l.y;
            PathPoint out;
            EXPECT_EQ(f.Index(l.plane, PathFindLocate(f.ctx, p, &out)), l.expected);
            EXPECT_EQ(out.x, l.x);
            EXPECT_EQ(out.y, l.y);
        }
        // Outside every trapezoid: found by the buffered location exactly when
        // a trapezoid lies within 50 units, and then moved onto it.
        for (const PathAnswerLocate& l : a.nearby) {
            MapPoint p = {l.x, l.y, l.plane};
            EXPECT_EQ(FindTrapezoid(f.ctx, p), nullptr) << name << " " << l.x << "," << l.y;
            PathPoint out;
            const Trapezoid* t = PathFindLocate(f.ctx, p, &out);
            EXPECT_EQ(t != nullptr, l.expected == 1) << name << " " << l.x << "," << l.y;
            if (t != nullptr) {
                EXPECT_LE(PathTestDistance(t, out.x, out.y), 0.02);
                EXPECT_EQ(PathLocatePoint(f.ctx, p), 1u);
            }
        }
        EXPECT_EQ(f.ctx->idCache.Count(), 0u);
    }
}

TEST(PathFind, PointOnANodeLineIsFoundOnEitherSide) {
    PathFixture f("bands");
    ASSERT_NE(f.ctx, nullptr);
    // y = 700 is a point node of the graph (a band boundary); x = 0 the left
    // side line of the trapezoids; (650, 500) lies on a slanted side.
    const MapPoint points[] = {{300, 700, 0}, {0, 800, 0}, {650, 500, 0}, {1800, 50, 0}};
    for (const MapPoint& p : points)
        EXPECT_NE(FindTrapezoid(f.ctx, p), nullptr) << p.x << "," << p.y;
}

TEST(PathFind, BufferedStartThirtyUnitsOffIsUsedSixtyIsNot) {
    PathFixture f("bands");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[16];
    uint32_t n = 0;
    // 30 units left of the field: located, and the route starts there unmoved.
    PathFindSearch(f.ctx, {-30, 450, 0, nullptr}, {1700, 450, 0, nullptr}, 1e6f, 16, &n, out);
    ASSERT_GE(n, 1u);
    EXPECT_EQ(out[n - 1].x, 1700.0f);
    EXPECT_EQ(out[n - 1].y, 450.0f);
    PathFindSearch(f.ctx, {-60, 450, 0, nullptr}, {1700, 450, 0, nullptr}, 1e6f, 16, &n, out);
    EXPECT_EQ(n, 0u);
    PathPoint moved;
    ASSERT_NE(PathFindLocate(f.ctx, {-30, 450, 0}, &moved), nullptr);
    // Onto the left side, whose ends are pulled 0.01 inward with the top and
    // bottom edges.
    EXPECT_EQ(moved.x, 0.01f);
    EXPECT_EQ(moved.y, 450.0f);
    EXPECT_EQ(PathFindLocate(f.ctx, {-60, 450, 0}, &moved), nullptr);
    EXPECT_EQ(moved.trapezoid, nullptr);
}

TEST(PathFind, SameTrapezoidGivesTheGoalOnly) {
    PathFixture f("bands");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[4];
    uint32_t n = 0;
    // Even with a maximum length below the distance.
    PathFindSearch(f.ctx, {100, 800, 0, nullptr}, {1700, 750, 0, nullptr}, 10.0f, 4, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].x, 1700.0f);
    EXPECT_EQ(out[0].y, 750.0f);
    EXPECT_EQ(f.Index(0, out[0].trapezoid), 0);
    // A goal just outside the same trapezoid is moved into it.
    PathFindSearch(f.ctx, {100, 800, 0, nullptr}, {1820, 750, 0, nullptr}, 10.0f, 4, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].x, 1800.0f, 0.02f);
}

// The part of a segment inside a trapezoid, by clipping against its sides.
bool pClip(const PathAnswerTrap& t, double ax, double ay, double bx, double by, double* lo,
           double* hi) {
    const double c[4][2] = {{t.tlx, t.top}, {t.trx, t.top}, {t.brx, t.bottom}, {t.blx, t.bottom}};
    *lo = 0;
    *hi = 1;
    for (int i = 0; i < 4; ++i) {
        double px = c[i][0], py = c[i][1], ex = c[(i + 1) % 4][0] - px, ey = c[(i + 1) % 4][1] - py;
        if (ex == 0 && ey == 0) continue;
        double f0 = ex * (ay - py) - ey * (ax - px);
        double fd = ex * (by - ay) - ey * (bx - ax);
        if (std::fabs(fd) < 1e-12) {
            if (f0 > 1e-3) return false;
            continue;
        }
        double s = -f0 / fd;
        if (fd > 0) {
            *hi = std::min(*hi, s + 1e-6);
        } else {
            *lo = std::max(*lo, s - 1e-6);
        }
    }
    return *lo <= *hi;
}

bool pSegmentWalkable(const std::vector<PathAnswerTrap>& traps, double ax, double ay, double bx,
                      double by) {
    std::vector<std::pair<double, double>> iv;
    for (const PathAnswerTrap& t : traps) {
        double lo, hi;
        if (t.plane == 0 && pClip(t, ax, ay, bx, by, &lo, &hi)) iv.push_back({lo, hi});
    }
    std::sort(iv.begin(), iv.end());
    double reach = 0;
    for (auto& [lo, hi] : iv) {
        if (lo > reach + 1e-4) return false;
        reach = std::max(reach, hi);
    }
    return reach >= 1 - 1e-4;
}

TEST(PathFind, RoutesAgainstBreadthFirstAndVisibilityGraph) {
    double worst = 1.0;
    for (const char* name : {"bands", "maze", "corridors"}) {
        PathFixture f(name);
        ASSERT_NE(f.ctx, nullptr);
        PathAnswers a(name);
        ASSERT_FALSE(a.routes.empty());
        uint32_t reached = 0, unreached = 0;
        for (const PathAnswerRoute& r : a.routes) {
            PathPoint out[256];
            uint32_t n = 0;
            PathFindSearch(f.ctx, {r.x0, r.y0, 0, nullptr}, {r.x1, r.y1, 0, nullptr}, 1e6f, 256, &n,
                           out);
            bool atGoal = n > 0 && out[n - 1].x == r.x1 && out[n - 1].y == r.y1;
            EXPECT_EQ(atGoal, r.reachable)
                << name << " " << r.x0 << "," << r.y0 << " -> " << r.x1 << "," << r.y1;
            if (!r.reachable || !atGoal) {
                ++unreached;
                continue;
            }
            ++reached;
            double length = 0, x = r.x0, y = r.y0;
            for (uint32_t i = 0; i < n; ++i) {
                EXPECT_TRUE(pSegmentWalkable(a.traps, x, y, out[i].x, out[i].y))
                    << name << " leg " << i << " of " << r.x0 << "," << r.y0;
                EXPECT_EQ(out[i].plane, 0u);
                EXPECT_NE(out[i].trapezoid, nullptr);
                length += std::hypot(out[i].x - x, out[i].y - y);
                x = out[i].x;
                y = out[i].y;
            }
            EXPECT_GE(length, r.shortest - 0.05) << name;
            worst = std::max(worst, length / r.shortest);
            EXPECT_LE(length, r.shortest * 1.5) << name;
            // The working state is empty again.
            EXPECT_EQ(f.ctx->queue.Count(), 0u);
            EXPECT_EQ(f.ctx->nodes.Count(), 0u);
            EXPECT_EQ(f.ctx->crossings.Count(), 0u);
            for (PathNode* node : f.ctx->trapezoidWords) EXPECT_EQ(node, nullptr);
        }
        EXPECT_GT(reached, 0u) << name;
        if (std::string(name) == "maze") {
            EXPECT_GT(unreached, 0u);
        }
    }
    std::printf("worst route length / shortest route length: %.4f\n", worst);
}

TEST(PathFind, RouteThroughAPropPlaneReportsThePortalCrossings) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[16];
    uint32_t n = 0;
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {1250, 250, 0, nullptr}, 1e6f, 16, &n, out);
    // The straight line crosses the bridge: onto plane 1 at x = 500, back to
    // the ground at x = 1000, then the goal.
    ASSERT_EQ(n, 3u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_NEAR(out[0].y, 250.0f, 0.01f);
    EXPECT_EQ(out[0].plane, 1u);
    EXPECT_EQ(out[0].trapezoid, &f.Map(1).trapezoids[0]);
    EXPECT_NEAR(out[1].x, 1000.0f, 0.01f);
    EXPECT_EQ(out[1].plane, 0u);
    EXPECT_EQ(out[1].trapezoid, &f.Map(0).trapezoids[1]);
    EXPECT_EQ(out[2].x, 1250.0f);
    EXPECT_EQ(out[2].plane, 0u);
    // From (450, 20) the line to (750, 300) meets x = 500 at y = 66.7, below
    // the bridge: it bends at the bridge's lower corner (500, 100).
    PathFindSearch(f.ctx, {450, 20, 0, nullptr}, {750, 300, 1, nullptr}, 1e6f, 16, &n, out);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(out[0].plane, 1u);
    EXPECT_EQ(out[n - 1].x, 750.0f);
    EXPECT_EQ(out[n - 1].plane, 1u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_NEAR(out[0].y, 100.0f, 0.01f);
    // A capacity of 1 keeps the first point.
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {1250, 250, 0, nullptr}, 1e6f, 1, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_EQ(out[0].plane, 1u);
}

TEST(PathFind, ClosedPlanesAndBarredPortalsAreNotCrossed) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[16];
    uint32_t n = 0;
    PathPlaneSetFlag(f.ctx, 1);
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {1250, 250, 0, nullptr}, 1e6f, 16, &n, out);
    // No route: the straight trace toward the goal stops at A's right side.
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_EQ(out[0].plane, 0u);
    PathPlaneClearFlag(f.ctx, 1);
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {1250, 250, 0, nullptr}, 1e6f, 16, &n, out);
    ASSERT_EQ(n, 3u);
    // E to F: the portal carries side bit 4, the search does not use it.
    PathFindSearch(f.ctx, {250, 750, 0, nullptr}, {750, 750, 1, nullptr}, 1e6f, 16, &n, out);
    ASSERT_GE(n, 1u);
    EXPECT_FALSE(out[n - 1].x == 750.0f && out[n - 1].plane == 1u);
    // A route longer than the maximum ends without the goal.
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {1250, 250, 0, nullptr}, 600.0f, 16, &n, out);
    ASSERT_GE(n, 1u);
    EXPECT_NE(out[n - 1].x, 1250.0f);
    // A plane past the count finds nothing.
    PathFindSearch(f.ctx, {250, 250, 7, nullptr}, {1250, 250, 7, nullptr}, 1e6f, 16, &n, out);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(FindTrapezoid(f.ctx, {250, 250, 7}), nullptr);
    EXPECT_EQ(FindBufferTrapezoid(f.ctx, {250, 250, 7}), nullptr);
}

TEST(PathFind, GoalOffItsPlaneEndsInTheNearestTrapezoidReached) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[16];
    uint32_t n = 0;
    // (750, 250) has no ground within 50 units, so the goal is not located;
    // the search reaches the bridge, which holds it: the route ends there,
    // on plane 1.
    PathFindSearch(f.ctx, {250, 250, 0, nullptr}, {750, 250, 0, nullptr}, 1e6f, 16, &n, out);
    ASSERT_EQ(n, 2u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_EQ(out[1].x, 750.0f);
    EXPECT_EQ(out[1].y, 250.0f);
    EXPECT_EQ(out[1].plane, 1u);
    EXPECT_EQ(out[1].trapezoid, &f.Map(1).trapezoids[0]);
}

TEST(PathFind, RouteGoesAroundTheCorridorEnd) {
    PathFixture f("corridors");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[32];
    uint32_t n = 0;
    // Start in the top corridor, goal at its far end: reached directly.
    PathFindSearch(f.ctx, {10, 690, 0, nullptr}, {10, 570, 0, nullptr}, 1e6f, 32, &n, out);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(out[n - 1].x, 10.0f);
    double length = std::hypot(out[0].x - 10.0, out[0].y - 690.0);
    for (uint32_t i = 1; i < n; ++i)
        length += std::hypot(out[i].x - out[i - 1].x, out[i].y - out[i - 1].y);
    // Around the connector at the far end: at least twice the corridor length.
    EXPECT_GT(length, 2 * (1420.0 - 10.0));
}

}  // namespace
