// The straight move: short moves, stopping at a wall, sliding along walls
// and stopping at a corner that turns against the move, crossing portals
// into a prop's plane, closed planes and portals without a partner.
#include <cmath>

#include "PathTestFixture.h"

namespace {

struct TraceCase {
    const char* fixture;
    float x, y, plane;
    float dx, dy, length;
    uint32_t mode;
    // Expected points: x, y, plane (hand computed in the comments).
    uint32_t count;
    float want[3][3];
};

TEST(PathDir, MovesStopsAndSlides) {
    const float r2 = std::sqrt(0.5f);
    const TraceCase cases[] = {
        // Length 0: the located start.
        {"open", 2000, 2000, 0, 1, 0, 0, 1, 1, {{2000, 2000, 0}}},
        // A short move ends inside the start's trapezoid.
        {"open", 2000, 2000, 0, 0.6f, 0.8f, 100, 1, 1, {{2060, 2080, 0}}},
        // Along the x axis the direction becomes (0.999999, 0.001): the wall
        // at x = 4000 is met after 2000 / 0.999999, at y = 2000 + 2.000002.
        {"open", 2000, 2000, 0, 1, 0, 5000, 1, 1, {{4000, 2002.0f, 0}}},
        // 45 degrees into the right wall: hit at (4000, 2100) after 141.42,
        // then 400 - 141.42 = 258.58 up the wall.
        {"open", 3900, 2000, 0, r2, r2, 400, 0, 2, {{4000, 2100, 0}, {4000, 2358.58f, 0}}},
        // (0.8, 0.6) from (3800, 3800): the wall at (4000, 3950) after 250,
        // 50 up to the corner, where the top wall turns against the move.
        {"open", 3800, 3800, 0, 0.8f, 0.6f, 1000, 0, 2, {{4000, 3950, 0}, {4000, 4000, 0}}},
        // Down through four bands to y = 0 (800.0008 units at x ~ 300.8),
        // then 199.9992 along the bottom to the right.
        {"bands", 300, 800, 0, 0, -1, 1000, 0, 2, {{300.8f, 0, 0}, {500.8f, 0, 0}}},
        // Stop mode against the hole's slanted side from (100, 600) heading
        // right: the side runs from (600, 700) to (650, 500); at y ~ 600.5 it
        // lies at x = 600 + 50 * 99.5 / 200 = 624.88.
        {"bands", 100, 600, 0, 1, 0, 2000, 1, 1, {{624.88f, 600.52f, 0}}},
        // Across A's right side into the bridge (plane 1), on to x = 700.
        {"planes", 400, 250, 0, 1, 0, 300, 1, 2, {{500, 250.1f, 1}, {700, 250.3f, 1}}},
        // C's right side names a portal without a partner: a wall.
        {"planes", 1400, 250, 0, 1, 0, 300, 1, 1, {{1500, 250.1f, 0}}},
        // The trace ignores side bit 4: from E into F.
        {"planes", 400, 750, 0, 1, 0, 200, 1, 2, {{500, 750.1f, 1}, {600, 750.2f, 1}}},
    };
    for (const TraceCase& c : cases) {
        PathFixture f(c.fixture);
        ASSERT_NE(f.ctx, nullptr);
        PathPoint out[8];
        uint32_t n = 99;
        const float dir[2] = {c.dx, c.dy};
        PathTraceMove(f.ctx, {c.x, c.y, uint32_t(c.plane), nullptr}, dir, c.length, c.mode, 8, &n,
                      out);
        ASSERT_EQ(n, c.count) << c.fixture << " " << c.x << "," << c.y;
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i].x, c.want[i][0], 0.05f) << c.fixture << " " << c.x << " #" << i;
            EXPECT_NEAR(out[i].y, c.want[i][1], 0.05f) << c.fixture << " " << c.x << " #" << i;
            EXPECT_EQ(out[i].plane, uint32_t(c.want[i][2])) << c.fixture << " " << c.x << " #" << i;
            EXPECT_EQ(FindBufferTrapezoid(f.ctx, {out[i].x, out[i].y, out[i].plane}) != nullptr,
                      true);
        }
    }
}

TEST(PathDir, ClosedPlaneIsAWallAndUnlocatedStartGivesNothing) {
    PathFixture f("planes");
    ASSERT_NE(f.ctx, nullptr);
    PathPoint out[4];
    uint32_t n = 0;
    const float dir[2] = {1, 0};
    PathPlaneSetFlag(f.ctx, 1);
    PathTraceMove(f.ctx, {400, 250, 0, nullptr}, dir, 300, 1, 4, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].x, 500.0f, 0.01f);
    EXPECT_EQ(out[0].plane, 0u);
    PathPlaneClearFlag(f.ctx, 1);
    // Far outside the walkable area, and on a plane past the count.
    PathTraceMove(f.ctx, {700, 2500, 0, nullptr}, dir, 300, 1, 4, &n, out);
    EXPECT_EQ(n, 0u);
    PathTraceMove(f.ctx, {400, 250, 12, nullptr}, dir, 300, 0, 4, &n, out);
    EXPECT_EQ(n, 0u);
}

TEST(PathDir, SlideAlongEveryWallStaysOnTheGround) {
    // Moves from inside the maze in eight directions: every point lies on
    // the ground, and a slide never travels further than its length.
    PathFixture f("maze");
    ASSERT_NE(f.ctx, nullptr);
    PathAnswers a("maze");
    uint32_t moves = 0;
    for (const PathAnswerLocate& l : a.locate) {
        if (moves >= 40) break;
        ++moves;
        for (int k = 0; k < 8; ++k) {
            float ang = 0.3f + k * 0.785398f;
            const float dir[2] = {std::cos(ang), std::sin(ang)};
            for (uint32_t mode : {0u, 1u}) {
                PathPoint out[64];
                uint32_t n = 0;
                PathTraceMove(f.ctx, {l.x, l.y, 0, nullptr}, dir, 700, mode, 64, &n, out);
                ASSERT_GE(n, 1u);
                double travelled = 0, x = l.x, y = l.y;
                for (uint32_t i = 0; i < n; ++i) {
                    EXPECT_LE(PathTestDistance(out[i].trapezoid, out[i].x, out[i].y), 0.02)
                        << l.x << "," << l.y << " dir " << k << " mode " << mode << " #" << i;
                    travelled += std::hypot(out[i].x - x, out[i].y - y);
                    x = out[i].x;
                    y = out[i].y;
                }
                EXPECT_LE(travelled, 700.0 + 0.1);
                if (mode == 1) {
                    EXPECT_EQ(n, 1u);
                }
            }
        }
    }
}

}  // namespace
