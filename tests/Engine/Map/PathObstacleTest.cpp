// The obstacle block of the path chunk: the point test and the sweep
// against the writer's brute force over every circle, the walkable test,
// and a sweep whose nearest circle lies only in a later cell.
#include <cmath>

#include "PathTestFixture.h"

namespace {

struct ObstacleFixture {
    const char* name;
    float rect[4];
};

const ObstacleFixture kObstacleFixtures[] = {{"obstacles", {0, 0, 3072, 2048}},
                                             {"obstacles-odd", {0, 0, 2500, 1100}}};

TEST(PathObstacle, BlockMatchesTheCircles) {
    PathFixture f("obstacles");
    ASSERT_NE(f.ctx, nullptr);
    const PathObstacleBlock& b = f.ctx->data->obstacles;
    EXPECT_EQ(b.columns, 3u);
    EXPECT_EQ(b.rows, 2u);
    PathAnswers a("obstacles");
    // The circle of radius 0 made no entry.
    EXPECT_EQ(b.entries.Count(), a.entries);
    PathFixture odd("obstacles-odd");
    ASSERT_NE(odd.ctx, nullptr);
    // 2500 x 1100: a narrower last column and row.
    EXPECT_EQ(odd.ctx->data->obstacles.columns, 3u);
    EXPECT_EQ(odd.ctx->data->obstacles.rows, 2u);
}

TEST(PathObstacle, PointTestAgreesWithBruteForce) {
    for (const ObstacleFixture& o : kObstacleFixtures) {
        PathFixture f(o.name);
        ASSERT_NE(f.ctx, nullptr);
        PathAnswers a(o.name);
        ASSERT_FALSE(a.obst.empty());
        for (const PathAnswerObst& q : a.obst) {
            const float p[2] = {q.x, q.y};
            EXPECT_EQ(PathObstacleTest(&f.ctx->data->obstacles, o.rect, p), q.inside ? 1u : 0u)
                << o.name << " " << q.x << "," << q.y;
            // Walkable: located on the ground without moving, and in no circle.
            PathPoint at;
            bool ground =
                PathFindLocate(f.ctx, {q.x, q.y, 0}, &at) != nullptr && at.x == q.x && at.y == q.y;
            EXPECT_EQ(PathIsPointWalkable(f.ctx, o.rect, {q.x, q.y, 0}),
                      (ground && !q.inside) ? 1u : 0u)
                << o.name << " " << q.x << "," << q.y;
        }
    }
}

TEST(PathObstacle, SweepAgreesWithBruteForce) {
    for (const ObstacleFixture& o : kObstacleFixtures) {
        PathFixture f(o.name);
        ASSERT_NE(f.ctx, nullptr);
        PathAnswers a(o.name);
        ASSERT_FALSE(a.sweeps.empty());
        for (const PathAnswerSweep& s : a.sweeps) {
            const float origin[2] = {s.ox, s.oy}, dir[2] = {s.dx, s.dy};
            float centre[2], hit;
            double t =
                PathObstacleQuery(f.ctx, o.rect, origin, dir, s.radius, o.rect, centre, &hit);
            if (s.t < 0) {
                EXPECT_TRUE(std::isinf(t)) << o.name << " " << s.ox << "," << s.oy;
                EXPECT_TRUE(std::isinf(centre[0]));
                EXPECT_EQ(hit, 0.0f);
                continue;
            }
            EXPECT_NEAR(t, s.t, 1e-3 * (1 + s.t)) << o.name << " " << s.ox << "," << s.oy;
            EXPECT_EQ(centre[0], s.cx) << o.name << " " << s.ox << "," << s.oy;
            EXPECT_EQ(centre[1], s.cy);
        }
    }
}

TEST(PathObstacle, SweepEdgeCases) {
    PathFixture f("obstacles");
    ASSERT_NE(f.ctx, nullptr);
    const PathObstacleBlock* b = &f.ctx->data->obstacles;
    const float rect[4] = {0, 0, 3072, 2048};
    float centre[2], hit;
    // From (100, 1600) along +x with radius 10: the circle (1150, 1550, 50),
    // listed in the first column too, is met at 1050 - sqrt(1100) = 1016.83;
    // (1135, 1600, 10), listed in the second column only, at 1035 - 20 = 1015.
    const float o1[2] = {100, 1600}, d1[2] = {1, 0};
    EXPECT_NEAR(PathObstacleSweep(b, rect, o1, d1, 10, rect, centre, &hit), 1015.0f, 1e-3f);
    EXPECT_EQ(centre[0], 1135.0f);
    EXPECT_EQ(hit, 10.0f);
    // Inside (500, 500, 100) heading toward its centre: 0; heading away: the
    // circle lies behind and is ignored.
    const float o2[2] = {450, 500}, toward[2] = {1, 0}, away[2] = {-1, 0};
    EXPECT_EQ(PathObstacleSweep(b, rect, o2, toward, 5, rect, centre, &hit), 0.0f);
    EXPECT_EQ(centre[0], 500.0f);
    EXPECT_TRUE(std::isinf(PathObstacleSweep(b, rect, o2, away, 5, rect, centre, &hit)));
    // A direction twice as long halves t: (500, 500, 100) from x = 200, r 0.
    const float o3[2] = {200, 500}, twice[2] = {2, 0};
    EXPECT_NEAR(PathObstacleSweep(b, rect, o3, twice, 0, rect, centre, &hit), 100.0f, 1e-3f);
    // No direction; a query rectangle that holds no circle's cells.
    const float zero[2] = {0, 0};
    EXPECT_TRUE(std::isinf(PathObstacleSweep(b, rect, o3, zero, 0, rect, centre, &hit)));
    const float empty[4] = {2100, 1100, 2200, 1200};
    EXPECT_TRUE(std::isinf(PathObstacleSweep(b, rect, o3, twice, 0, empty, centre, &hit)));
    // Rim and border points are outside.
    const float rim[2] = {600, 500}, border[2] = {0, 500};
    EXPECT_EQ(PathObstacleTest(b, rect, rim), 0u);
    EXPECT_EQ(PathObstacleTest(b, rect, border), 0u);
}

}  // namespace
