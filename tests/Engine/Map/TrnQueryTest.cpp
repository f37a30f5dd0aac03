// Terrain ground questions: samples, altitude under a disc, segments and
// rays, normals; answers computed from the planes the test lays down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"

namespace {

// A 64 x 64-cell terrain over (0, 0)-(6144, 6144); heights from a function
// of the world position.
struct QueryFixture : testing::Test {
    Terrain* t = nullptr;
    void Make(uint32_t flags, const std::function<float(float, float)>& h) {
        const float rect[4] = {0, 0, 6144, 6144};
        t = TrnConstruct(rect, flags, 64, 64);
        for (uint32_t y = 0; y <= 64; ++y)
            for (uint32_t x = 0; x <= 64; ++x)
                *t->map.heights.Cell(x, y) = h(96.0f * float(x), 6144.0f - 96.0f * float(y));
        TrnMapUpdateAllTileRanges(&t->map);
    }
    void TearDown() override {
        if (t) TrnDestroy(t);
    }
};

void ExpectNear(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 0.005f) << what;
    EXPECT_NEAR(v.y, y, 0.005f) << what;
    EXPECT_NEAR(v.z, z, 0.005f) << what;
}

}  // namespace

TEST_F(QueryFixture, FlatGroundAnswersItsHeightAndUp) {
    Make(0, [](float, float) { return -100.0f; });
    // Interior points, a cell diagonal, a sample and points by the outer edges.
    const float points[][2] = {{1000, 1000}, {96 * 10 + 40, 6144 - 96 * 3 - 56},
                               {960, 960},   {6143, 5000},
                               {10, 6140},   {3072, 3072}};
    for (const auto& p : points) {
        const float q[3] = {p[0], p[1], 0.5f};
        float z = 0;
        Vector3 n{};
        ASSERT_EQ(TrnQueryAltitude(t, q, &z, &n), 1u) << p[0] << "," << p[1];
        EXPECT_FLOAT_EQ(z, -100.0f) << p[0] << "," << p[1];
        ExpectNear(n, 0, 0, -1, "flat normal");
    }
}

TEST_F(QueryFixture, ClampedTerrainNeverAnswersAboveZero) {
    Make(kTrnFlagClampAltitude, [](float, float) { return 50.0f; });
    const float q[3] = {2000, 2000, 5};
    float z = 7;
    Vector3 n{};
    EXPECT_EQ(TrnQueryAltitude(t, q, &z, &n), 1u);
    EXPECT_EQ(z, 0.0f);
    ExpectNear(n, 0, 0, -1, "clamped");
    // Outside the rectangle there is nothing to clamp.
    const float out[3] = {-500, 2000, 5};
    EXPECT_EQ(TrnQueryAltitude(t, out, &z, nullptr), 0u);
    EXPECT_EQ(z, 0.0f);
}

TEST_F(QueryFixture, RampAnswersTheLowestPointOfTheDisc) {
    // z = 0.5 x: the lowest z of a disc of radius r lies r units west of its
    // centre; the plane's normal is (0.5, 0, -1) / |.| = (0.4472, 0, -0.8944).
    Make(0, [](float x, float) { return 0.5f * x; });
    struct Case {
        float x, y, r;
    } cases[] = {{1000, 1000, 0.5f}, {2500.5f, 4000, 10}, {96 * 20, 96 * 30, 40}};
    for (const Case& c : cases) {
        const float q[3] = {c.x, c.y, c.r};
        float z = 0;
        Vector3 n{};
        ASSERT_EQ(TrnQueryAltitude(t, q, &z, &n), 1u);
        EXPECT_NEAR(z, 0.5f * (c.x - std::fmax(c.r, 1.0f)), 0.01f) << c.x;
        ExpectNear(n, 0.4472f, 0, -0.8944f, "ramp normal");
    }
    // A ramp along y: z = 0.25 (6144 - y) falls toward +y.
    TrnDestroy(t);
    Make(0, [](float, float y) { return 0.25f * (6144.0f - y); });
    const float q[3] = {3000, 3000, 20};
    float z = 0;
    Vector3 n{};
    ASSERT_EQ(TrnQueryAltitude(t, q, &z, &n), 1u);
    EXPECT_NEAR(z, 0.25f * (6144.0f - 3020.0f), 0.01f);
    // Normal (0, -0.25, -1) / 1.0308.
    ExpectNear(n, 0, -0.2425f, -0.9701f, "y ramp normal");
}

TEST_F(QueryFixture, APeakInsideTheDiscCountsWhenItsEdgesLeaveIt) {
    // One sample raised to -50 over ground at 0: every edge from it leaves the
    // disc of radius 48, yet the disc holds the peak itself.
    Make(0, [](float x, float y) { return x == 960.0f && y == 6144.0f - 960.0f ? -50.0f : 0.0f; });
    const float q[3] = {960, 6144 - 960, 48};
    float z = 0;
    ASSERT_EQ(TrnQueryAltitude(t, q, &z, nullptr), 1u);
    EXPECT_FLOAT_EQ(z, -50.0f);
    // Off the peak, 20 units east: the disc still holds the peak.
    const float q2[3] = {980, 6144 - 960, 48};
    ASSERT_EQ(TrnQueryAltitude(t, q2, &z, nullptr), 1u);
    EXPECT_FLOAT_EQ(z, -50.0f);
    // A disc of radius 300 holds the peak's triangles whole: the lowest point
    // of their planes' extension on the rim (about -206) is not ground.
    const float q3[3] = {960, 6144 - 960, 300};
    ASSERT_EQ(TrnQueryAltitude(t, q3, &z, nullptr), 1u);
    EXPECT_FLOAT_EQ(z, -50.0f);
}

TEST_F(QueryFixture, DiscsAreClippedToTheTerrain) {
    Make(0, [](float, float) { return -100.0f; });
    float z = 1;
    const float partly[3] = {-30, 3000, 50};
    EXPECT_EQ(TrnQueryAltitude(t, partly, &z, nullptr), 1u);
    EXPECT_EQ(z, -100.0f);
    const float outside[3] = {-60, 3000, 50};
    EXPECT_EQ(TrnQueryAltitude(t, outside, &z, nullptr), 0u);
    EXPECT_EQ(z, 0.0f);
    const float below[3] = {3000, -51, 50};
    EXPECT_EQ(TrnQueryAltitude(t, below, &z, nullptr), 0u);
}

TEST_F(QueryFixture, NearestSampleAcceptsHalfACellOutside) {
    Make(0, [](float, float) { return 0.0f; });
    struct Case {
        float x, y;
        uint32_t ok, sx, sy;
    } cases[] = {
        {-47, 3000, 1, 0, 33},      {-48, 3000, 0, 0, 0},      {6144 + 47, 3000, 1, 64, 33},
        {6144 + 48, 3000, 0, 0, 0}, {100, 6144 + 47, 1, 1, 0}, {100, 6144 + 48, 0, 0, 0},
        {100, -47, 1, 1, 64},       {100, -48, 0, 0, 0},       {1000, 5000, 1, 10, 12},
    };
    for (const Case& c : cases) {
        const float p[2] = {c.x, c.y};
        uint32_t s[2] = {99, 99};
        ASSERT_EQ(TrnQueryNearestSample(t, p, s), c.ok) << c.x << "," << c.y;
        if (!c.ok) continue;
        EXPECT_EQ(s[0], c.sx) << c.x << "," << c.y;
        EXPECT_EQ(s[1], c.sy) << c.x << "," << c.y;
    }
    uint32_t r[4];
    TrnQuerySampleRect(t, r);
    EXPECT_EQ(r[2], 65u);
    EXPECT_EQ(r[3], 65u);
    EXPECT_EQ(TrnQueryChunkIndex(&t->chunks, 1, 1), 3u);
    EXPECT_EQ(TrnQuerySampleHeight(t, 64, 64), 0.0f);
    float size[2];
    TrnQueryCellSize(0, size);
    EXPECT_EQ(size[0], 3072.0f);
    TrnQueryCellSize(1, size);
    EXPECT_EQ(size[1], 96.0f);
}

TEST_F(QueryFixture, RectSamplesWidenToTheStep) {
    Make(0, [](float, float) { return 0.0f; });
    // Samples 5..9 in x and y: x from 480 to 864, y from 6144 - 864 to 6144 - 480.
    const float rect[4] = {480, 6144 - 864, 864, 6144 - 480};
    uint32_t s[4], c[2], size[2];
    ASSERT_EQ(TrnQueryRectSamples(t, rect, 1, s, c, size), 1u);
    EXPECT_EQ((std::vector<uint32_t>{s[0], s[1], s[2], s[3]}),
              (std::vector<uint32_t>{5, 5, 10, 10}));
    EXPECT_EQ(c[0], 7u);
    EXPECT_EQ(c[1], 7u);
    EXPECT_EQ(size[0], 5u);
    EXPECT_EQ(size[1], 5u);
    ASSERT_EQ(TrnQueryRectSamples(t, rect, 4, s, nullptr, nullptr), 1u);
    EXPECT_EQ((std::vector<uint32_t>{s[0], s[1], s[2], s[3]}),
              (std::vector<uint32_t>{4, 4, 12, 12}));
    // At the east edge the end is limited to the width.
    const float edge[4] = {96 * 60, 3000, 96 * 68, 3200};
    ASSERT_EQ(TrnQueryRectSamples(t, edge, 4, s, nullptr, nullptr), 1u);
    EXPECT_EQ(s[0], 60u);
    EXPECT_EQ(s[2], 64u);
}

TEST_F(QueryFixture, SegmentsAndRaysStopAtTheGround) {
    Make(0, [](float, float) { return -100.0f; });
    float len = 100000;
    // Straight down from 1000 units up: a hit 900 units along, reported as t
    // of the 40000-unit limit.
    EXPECT_EQ(TrnQueryRay(t, {1000, 1000, -1000}, {0, 0, 1}, &len), 1u);
    EXPECT_NEAR(len, 900.0f, 0.01f);
    len = 500;
    EXPECT_EQ(TrnQueryRay(t, {1000, 1000, -1000}, {0, 0, 1}, &len), 0u);
    len = 100000;
    EXPECT_EQ(TrnQueryRay(t, {1000, 1000, -50000}, {0, 0, 1}, &len), 0u);
    EXPECT_EQ(len, 40000.0f);
    // Going up from below the ground runs with the normal: no hit.
    float at = 5;
    EXPECT_EQ(TrnQuerySegment(t, {1000, 1000, 0}, {1000, 1000, -200}, &at), 0u);
    EXPECT_EQ(at, 0.0f);
    // Outside the terrain: nothing.
    EXPECT_EQ(TrnQuerySegment(t, {-1000, 1000, -200}, {-1000, 1000, 200}, &at), 0u);

    // A slanted segment over the ramp z = 0.5 x from (100, 3000, -2000) to
    // (5100, 3000, 3000): z(s) = -2000 + 5000 s meets 0.5 (100 + 5000 s) at
    // s = 2050 / 2500 = 0.82, crossing many chunks and cells on the way.
    TrnDestroy(t);
    Make(0, [](float x, float) { return 0.5f * x; });
    ASSERT_EQ(TrnQuerySegment(t, {100, 3000, -2000}, {5100, 3000, 3000}, &at), 1u);
    EXPECT_NEAR(at, 0.82f, 1e-4f);
}

TEST_F(QueryFixture, ClampedSegmentsMeetTheZeroPlaneFirst) {
    // Ground at +50 under the plane z = 0: a drop from -100 to +100 meets the
    // plane at a quarter... at (0 + 100) / 200 = 0.5, before the ground (0.75).
    Make(kTrnFlagClampAltitude, [](float, float) { return 50.0f; });
    float at = 0;
    ASSERT_EQ(TrnQuerySegment(t, {2000, 2000, -100}, {2000, 2000, 100}, &at), 1u);
    EXPECT_NEAR(at, 0.5f, 1e-5f);
}

TEST_F(QueryFixture, PointNormalTakesTheTriangleThatHoldsThePoint) {
    // Cell (10, 3) with its top-right corner raised by 96: the first triangle
    // {TL, TR, BL} has normal (96 * 96, 0, -9216) -> (0.7071, 0, -0.7071), the
    // second {TR, BR, BL} (0, 96 * 96, -9216) -> (0, 0.7071, -0.7071).
    const float left = 960, top = 6144 - 288;
    Make(0, [&](float x, float y) { return x == left + 96 && y == top ? 96.0f : 0.0f; });
    struct Case {
        float fx, fy;
        bool first;
    } cases[] = {{10, 50, true}, {50, 10, true}, {50, 60, false}, {90, 20, false}};
    for (const Case& c : cases) {
        const float p[2] = {left + c.fx, top - c.fy};
        Vector3 n{};
        TrnQueryNormal(t, p, &n);
        if (c.first)
            ExpectNear(n, 0.7071f, 0, -0.7071f, "first triangle");
        else
            ExpectNear(n, 0, 0.7071f, -0.7071f, "second triangle");
    }
}

TEST_F(QueryFixture, AverageNormalFollowsTheGround) {
    Make(0, [](float, float) { return 30.0f; });
    const float flat[3] = {3000, 3000, 500};
    Vector3 n{};
    TrnQueryAverageNormal(t, flat, &n);
    ExpectNear(n, 0, 0, -1, "flat");
    TrnDestroy(t);
    Make(0, [](float x, float) { return 0.5f * x; });
    TrnQueryAverageNormal(t, flat, &n);
    ExpectNear(n, 0.4472f, 0, -0.8944f, "ramp average");
    // Below one cell the point normal answers.
    TrnDestroy(t);
    Make(0, [](float x, float y) { return std::fmod(x * 0.37f + y * 0.11f, 70.0f); });
    const float small[3] = {2000, 2500, 95};
    Vector3 point{}, avg{};
    TrnQueryNormal(t, small, &point);
    TrnQueryAverageNormal(t, small, &avg);
    EXPECT_EQ(point.x, avg.x);
    EXPECT_EQ(point.y, avg.y);
    EXPECT_EQ(point.z, avg.z);
}

// The questions the map asks, over flat ground at -100: the altitude, a ray
// straight down from 300 above, the normal and the ground's line.
TEST_F(QueryFixture, TheMapsQuestionsOverFlatGround) {
    Make(0, [](float, float) { return -100.0f; });
    const float q[3] = {1500, 1500, 2};
    float z = 0;
    EXPECT_EQ(TrnQueryAltitude(t, q, &z, nullptr), 1u);
    EXPECT_EQ(z, -100.0f);
    const Vector3 eye = {1500, 1500, -300}, down = {0, 0, 1};
    float length = 1000;
    EXPECT_EQ(TrnQueryRay(t, eye, down, &length), 1u);
    EXPECT_NEAR(length, 200.0f, 0.01f);
    Vector3 n{};
    TrnQueryNormal(t, q, &n);
    EXPECT_NEAR(n.z, -1.0f, 0.005f);
    Array<Vector3> line;
    const float from[2] = {100, 100}, to[2] = {900, 100};
    EXPECT_EQ(TrnQueryLine(t, from, to, &line), 1u);
    EXPECT_EQ(line.Count(), 2u);
    TrnShutdown();
}
