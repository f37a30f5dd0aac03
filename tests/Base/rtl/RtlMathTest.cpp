/*
 * Checks the math helpers against values worked out by hand, from bit scans and rounding to
 * geometry and smoothing. The tests call free functions and compare what they return or write
 * through pointers. The last two tests feed one state struct through a series of steps, so there
 * the order of calls decides the results. Arguments outside the rounding ranges end the process,
 * which is why those calls sit in a death test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Base/rtl/RtlMath.h"

// Both scans number bits from 0 at the low end: 100 is 64 + 32 + 4, so its highest set bit is 6,
// and 12 is 8 + 4, so its lowest is 2.
TEST(Math, BitScans) {
    EXPECT_EQ(MathHighBit(1), 0u);
    EXPECT_EQ(MathHighBit(0x80000000u), 31u);
    EXPECT_EQ(MathHighBit(100), 6u);
    EXPECT_EQ(MathLowBit(12), 2u);
    EXPECT_EQ(MathLowBit(0x80000000u), 31u);
}

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The last two rows, plus and minus
// 2^21 - 1, are the ends of the accepted signed range.
TEST(Math, Rounding) {
    struct {
        float x;
        int32_t round, ceil, floor;
    } cases[] = {
        {2.5f, 2, 3, 2},
        {3.5f, 4, 4, 3},
        {-0.5f, 0, 0, -1},
        {-1.5f, -2, -1, -2},
        {0.0f, 0, 0, 0},
        {1.25f, 1, 2, 1},
        {-2.75f, -3, -2, -3},
        {7.0f, 7, 7, 7},
        {2097151.0f, 2097151, 2097151, 2097151},
        {-2097151.0f, -2097151, -2097151, -2097151},
    };
    for (auto& c : cases) {
        EXPECT_EQ(MathRound(c.x), c.round) << c.x;
        EXPECT_EQ(MathCeil(c.x), c.ceil) << c.x;
        EXPECT_EQ(MathFloor(c.x), c.floor) << c.x;
        EXPECT_EQ(MathRoundF(c.x), static_cast<float>(c.round)) << c.x;
        EXPECT_EQ(MathCeilF(c.x), static_cast<float>(c.ceil)) << c.x;
        EXPECT_EQ(MathFloorF(c.x), static_cast<float>(c.floor)) << c.x;
    }
    // Slightly negative input is accepted while the result is still 0: the tie at -0.5 goes to the
    // even 0, but -0.6 would become -1 and is refused in the death test below.
    EXPECT_EQ(MathRoundU(-0.5f), 0u);
    EXPECT_EQ(MathRoundU(2.5f), 2u);
    EXPECT_EQ(MathRoundU(4194303.0f), 4194303u);
    EXPECT_EQ(MathCeilU(-0.5f), 0u);
    EXPECT_EQ(MathCeilU(3.01f), 4u);
    EXPECT_EQ(MathFloorU(0.0f), 0u);
    EXPECT_EQ(MathFloorU(3.99f), 3u);
    EXPECT_EQ(MathFloorU(4194303.0f), 4194303u);
}

TEST(MathDeathTest, RangesAreAsserted) {
    EXPECT_EXIT(MathRound(2097152.0f), testing::ExitedWithCode(1), "x <= 2097151");
    EXPECT_EXIT(MathFloor(-2097152.0f), testing::ExitedWithCode(1), "x >= -2097151");
    EXPECT_EXIT(MathFloorU(-0.1f), testing::ExitedWithCode(1), "x in range");
    EXPECT_EXIT(MathRoundU(-0.6f), testing::ExitedWithCode(1), "x in range");
    EXPECT_EXIT(MathCeilU(4194304.0f), testing::ExitedWithCode(1), "x <= 4194303");
    // NaN fails any ordered comparison, so it stops at the first bound tested; the expected text
    // shows that this is the lower one.
    EXPECT_EXIT(MathRound(std::nanf("")), testing::ExitedWithCode(1), "x >= -2097151");
}

// The constants pin the size and direction of the error: 0.49806 is about 0.39% below 0.5 and
// 2.0078 about 0.39% above 2, both just inside the 0.4% allowed by the sweep.
TEST(Math, FastApproximations) {
    float v = 1.0f;
    MathFastRecip(&v);
    EXPECT_NEAR(v, 0.99805f, 1e-5f);
    v = 4.0f;
    MathFastRsqrt(&v);
    EXPECT_NEAR(v, 0.49806f, 1e-5f);
    v = 4.0f;
    MathFastSqrt(&v);
    EXPECT_NEAR(v, 2.0078f, 1e-4f);
    v = -2.0f;
    MathFastRecip(&v);
    EXPECT_NEAR(v, -0.5f, 0.5f * 0.004f);  // the sign stays

    // Every bucket over a wide range of exponents stays within 0.4%.
    double worst[3] = {0, 0, 0};
    // Multiplying instead of adding spreads the samples evenly over the exponents, with about 533
    // steps for each doubling of x.
    for (float x = 1e-6f; x < 1e6f; x *= 1.0013f) {
        float r = x, q = x, s = x;
        MathFastRecip(&r);
        MathFastRsqrt(&q);
        MathFastSqrt(&s);
        worst[0] = std::fmax(worst[0], std::fabs(r * static_cast<double>(x) - 1));
        worst[1] = std::fmax(worst[1], std::fabs(q * std::sqrt(static_cast<double>(x)) - 1));
        worst[2] = std::fmax(worst[2], std::fabs(s / std::sqrt(static_cast<double>(x)) - 1));
    }
    EXPECT_LT(worst[0], 0.004);
    EXPECT_LT(worst[1], 0.004);
    EXPECT_LT(worst[2], 0.004);

    Vector3 n;
    Vector3Normalize(&n, Vector3{3, 0, 4});
    EXPECT_NEAR(n.x, 0.6f, 0.003f);
    EXPECT_NEAR(n.z, 0.8f, 0.004f);
}

// A zero vector has no direction, so MathNormalized3 must give zeros rather than the NaN of 0 / 0.
// Normalize reports that case with 0 and success with 1.
TEST(Math, Normalisation) {
    Vector3 z = MathNormalized3(Vector3{0, 0, 0});
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
    Vector3 v{0, 3, 4};
    EXPECT_EQ(v.Normalize(), 1u);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    Vector2 w{0, 0};
    EXPECT_EQ(w.Normalize(), 0u);
    Vector2 u = MathNormalized2(Vector2{-5, 0});
    EXPECT_FLOAT_EQ(u.x, -1.0f);
}

TEST(Math, Geometry) {
    Plane pl;
    MathPlaneFromPoints(&pl, Vector3{0, 0, 1}, Vector3{0, 0, 0}, Vector3{1, 0, 0});
    // n = (p2 - p1) x (p0 - p1) = x cross z = -y
    EXPECT_FLOAT_EQ(pl.ny, -1.0f);
    EXPECT_FLOAT_EQ(pl.d, 0.0f);

    Vector3 c;
    // The projection lands at 5 / 2 = 2.5 segment lengths and is clamped to 1, the end point; the
    // next call lands at 0.5 and needs no clamping.
    MathClosestPointOnSegment(&c, Vector3{5, 1, 0}, Vector3{0, 0, 0}, Vector3{2, 0, 0});
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    MathClosestPointOnSegment(&c, Vector3{1, 1, 0}, Vector3{0, 0, 0}, Vector3{2, 0, 0});
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);

    float t = -1;
    // The projection at -0.3 is clamped to 0, so the distance is taken to the start point: 9 + 16
    // = 25.
    EXPECT_FLOAT_EQ(MathPointSegmentDistSqT(Vector2{-3, 4}, Vector2{0, 0}, Vector2{10, 0}, &t),
                    25.0f);
    EXPECT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(MathPointSegmentDistSq(Vector2{5, 2}, Vector2{0, 0}, Vector2{10, 0}), 4.0f);

    float t0, t1;
    // Each line is given as a point and a direction, not as two points: the second runs from (2,
    // -1) along (0, 2) and meets y = 0 halfway, at x = 2.
    EXPECT_EQ(
        MathLineIntersect(Vector2{0, 0}, Vector2{1, 0}, Vector2{2, -1}, Vector2{0, 2}, &t0, &t1),
        1u);
    EXPECT_FLOAT_EQ(t0, 2.0f);
    EXPECT_FLOAT_EQ(t1, 0.5f);
    EXPECT_EQ(
        MathLineIntersect(Vector2{0, 0}, Vector2{1, 1}, Vector2{0, 1}, Vector2{2, 2}, &t0, &t1),
        0u);

    // Touching at an end point counts; both denominators' signs are handled.
    EXPECT_EQ(MathSegmentsIntersect(Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 0}, Vector2{0, 1}),
              1u);
    EXPECT_EQ(MathSegmentsIntersect(Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, -1}),
              1u);
    EXPECT_EQ(MathSegmentsIntersect(Vector2{0, 0}, Vector2{1, 0}, Vector2{2, 1}, Vector2{0, -2}),
              0u);
    EXPECT_EQ(MathSegmentsIntersect(Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 0}),
              0u);

    Circle circle{0, 0, 10};
    // The crossings lie at t = -4.5 and 5.5, both off the segment, yet a segment wholly inside the
    // circle counts as a hit.
    EXPECT_EQ(MathSegmentHitsCircle(circle, Vector2{-1, 0}, Vector2{2, 0}, &t0, &t1),
              1u);  // inside
    EXPECT_LT(t0, 0.0f);
    EXPECT_GT(t1, 1.0f);
    EXPECT_EQ(MathSegmentHitsCircle(circle, Vector2{-20, 0}, Vector2{5, 0}, &t0, &t1),
              0u);  // short
    EXPECT_EQ(MathSegmentHitsCircle(circle, Vector2{-20, 0}, Vector2{40, 0}, &t0, &t1), 1u);
    EXPECT_FLOAT_EQ(t0, 0.25f);
    EXPECT_FLOAT_EQ(t1, 0.75f);
    EXPECT_EQ(MathSegmentHitsCircle(circle, Vector2{1, 1}, Vector2{0, 0}, &t0, &t1), 0u);
    // The same input as the short segment above, but as an unbounded line its crossings at t = 2
    // and 6 count.
    EXPECT_EQ(MathLineCircleIntersect(circle, Vector2{-20, 0}, Vector2{5, 0}, &t0, &t1), 1u);
    EXPECT_EQ(MathLineCircleIntersect(circle, Vector2{-20, 11}, Vector2{5, 0}, &t0, &t1), 0u);
}

// Hand computation from average 0.03 and remainder 0:
// raw 0:     average 0.03 - 0.03 / 8 = 0.02625, result 0.02625, remainder -0.02625
// raw 0.02:  average 0.02625 + (0.02 - 0.02625) / 8 = 0.02546875,
//            result 0.02546875 - 0.02625 / 8 = 0.0221875, remainder -0.0284375
// raw 0.4:   passed on with the remainder: 0.3715625, remainder 0, average kept
// raw 0.02:  average 0.02546875 + (0.02 - 0.02546875) / 8 = 0.02478515625, the result
TEST(Math, FrameTimesAreSmoothedAndAddUp) {
    FrameTimeSmoothing s;
    const struct {
        float raw;
        double result;
    } steps[] = {{0.0f, 0.02625}, {0.02f, 0.0221875}, {0.4f, 0.3715625}, {0.02f, 0.02478515625}};
    // Over the four steps the smoothed sum comes to 0.44478515625 against 0.44 raw, which leaves a
    // remainder of -0.00478515625.
    double rawSum = 0, smoothSum = 0;
    for (const auto& step : steps) {
        const float got = SmoothFrameTime(&s, step.raw);
        EXPECT_NEAR(got, step.result, 1e-6) << step.raw;
        rawSum += step.raw;
        smoothSum += got;
    }
    // What is not yet passed on is the remainder.
    EXPECT_NEAR(smoothSum + s.remainder, rawSum, 1e-6);
}

TEST(Math, SmoothDampApproachesTheTarget) {
    SmoothValue v{0.5f, 0.0f, 10.0f, 0.0f};
    float last = 0;
    // The steps cover 200 * 0.016 = 3.2 units of time, by which the value must be within 0.05 of
    // the target.
    for (int i = 0; i < 200; ++i) {
        SmoothDampStep(&v, 0.016f);
        EXPECT_GE(v.current, last);  // critically damped: no overshoot
        EXPECT_LE(v.current, 10.0f);
        last = v.current;
    }
    EXPECT_NEAR(v.current, 10.0f, 0.05f);
}
