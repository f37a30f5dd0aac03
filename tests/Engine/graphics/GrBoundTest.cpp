#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/graphics/GrBound.h"

namespace {

// The table square roots are within 0.4% of the exact ones.
void ExpectRoot(float got, float exact) { EXPECT_NEAR(got, exact, exact * 0.004f); }

bool IsEmpty(const GrBoundingVolume& b) {
    const GrBoundingVolume zero{};
    return std::memcmp(&b, &zero, sizeof(b)) == 0;
}

TEST(GrBoundTest, VolumesFromBoxesPointsAndSpheres) {
    GrBoundingVolume b;
    Vector3 mn = {-1, -1, -1}, mx = {1, 1, 1};
    GrBoundFromBox(&b, &mn, &mx);
    EXPECT_EQ(b.centre.x, 0.0f);
    EXPECT_EQ(b.half.z, 1.0f);
    ExpectRoot(b.radius, 1.7320508f);  // sqrt(3): the sphere through the corners
    GrBoundFromBox(&b, &mx, &mx);
    EXPECT_EQ(b.radius, 0.0f);

    // The points' farthest distance (1), not the corner distance sqrt(2).
    const Vector3 pts[4] = {{1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 2, 0}};
    GrBoundFromPoints(&b, 4, pts, sizeof(Vector3));
    EXPECT_EQ(b.centre.x, 1.0f);
    EXPECT_EQ(b.centre.y, 1.0f);
    EXPECT_EQ(b.centre.z, 0.0f);
    EXPECT_EQ(b.half.x, 1.0f);
    EXPECT_EQ(b.half.y, 1.0f);
    EXPECT_EQ(b.half.z, 0.0f);
    ExpectRoot(b.radius, 1.0f);
    GrBoundFromPoints(&b, 0, nullptr, 12);
    EXPECT_TRUE(IsEmpty(b));

    // Spheres at x 0 (r 1) and x 4 (r 2): box x -1..6, y and z -2..2.
    const float spheres[2][4] = {{0, 0, 0, 1}, {4, 0, 0, 2}};
    GrBoundFromSpheres(&b, 2, spheres);
    EXPECT_EQ(b.centre.x, 2.5f);
    EXPECT_EQ(b.half.x, 3.5f);
    EXPECT_EQ(b.half.y, 2.0f);
    ExpectRoot(b.radius, std::sqrt(3.5f * 3.5f + 8.0f));
    EXPECT_DEATH(GrBoundFromSpheres(&b, 0, spheres), "no spheres");
}

TEST(GrBoundTest, CoordinatesThatAreNotNumbersGiveTheEmptyVolume) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    GrBoundingVolume b;
    Vector3 mn = {nan, nan, nan}, mx = {1, 1, 1};
    GrBoundFromBox(&b, &mn, &mx);
    EXPECT_TRUE(IsEmpty(b));
    mn = {0, nan, 0};
    GrBoundFromBox(&b, &mn, &mx);
    EXPECT_TRUE(IsEmpty(b));
    // A damaged vertex anywhere in the run, first or later.
    const Vector3 first[3] = {{nan, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    GrBoundFromPoints(&b, 3, first, sizeof(Vector3));
    EXPECT_TRUE(IsEmpty(b));
    const Vector3 later[3] = {{0, 0, 0}, {1, nan, 1}, {2, 2, 2}};
    GrBoundFromPoints(&b, 3, later, sizeof(Vector3));
    EXPECT_TRUE(IsEmpty(b));
    const float spheres[1][4] = {{nan, nan, nan, nan}};
    GrBoundFromSpheres(&b, 1, spheres);
    EXPECT_TRUE(IsEmpty(b));
}

TEST(GrBoundTest, OverlapRayAndCone) {
    GrBoundingVolume b;
    Vector3 mn = {0, 0, 0}, mx = {1, 1, 1};
    GrBoundFromBox(&b, &mn, &mx);
    Vector3 lo = {1, 0, 0}, hi = {2, 1, 1};
    EXPECT_FALSE(GrBoundOverlapsBox(&b, &lo, &hi));  // touching only
    lo.x = 0.5f;
    EXPECT_TRUE(GrBoundOverlapsBox(&b, &lo, &hi));

    // Unit sphere at (5, 0, 0): a ray from the origin along +x enters at 4.
    GrBoundingVolume s = {{5, 0, 0}, 1, {0.5f, 0.5f, 0.5f}};
    Vector3 origin = {0, 0, 0}, dir = {1, 0, 0};
    EXPECT_NEAR(GrBoundRayDistance(&s, &origin, &dir), 4.0f, 0.004f);
    origin = {5.5f, 0, 0};
    EXPECT_EQ(GrBoundRayDistance(&s, &origin, &dir), 0.0f);  // from inside
    origin = {7, 0, 0};
    EXPECT_EQ(GrBoundRayDistance(&s, &origin, &dir), std::numeric_limits<float>::infinity());

    // Slope 0: a cylinder of radius r around the axis; centre 1.5 off the axis.
    GrBoundingVolume c = {{3, 1.5f, 0}, 1, {0.5f, 0.5f, 0.5f}};
    Vector3 apex = {0, 0, 0}, axis = {1, 0, 0};
    EXPECT_FALSE(GrBoundIntersectsCone(&c, &apex, &axis, 0.0f));
    EXPECT_TRUE(GrBoundIntersectsCone(&c, &apex, &axis, 0.2f));  // cone radius 0.6 at t = 3
}

TEST(GrBoundTest, ViewTest) {
    // Side planes far away; plane 4 is x = 10 - d4 for a centre at 0.
    float planes[5][4] = {
        {0, -1, 0, -100}, {0, 0, -1, -100}, {0, 1, 0, -100}, {0, 0, 1, -100}, {1, 0, 0, 0}};
    const float far = 10;
    float depth = -1;
    // Radius 1 and half sizes 1: no box test can run (d4 > e never holds at d4 <= r).
    GrBoundingVolume sphere = {{0, 0, 0}, 1, {1, 1, 1}};
    planes[4][3] = 1;  // d4 = r exactly
    EXPECT_TRUE(GrBoundCull(&sphere, planes, far, 0, nullptr, &depth));
    // (1 + 10 - 1) x (1 - 2^-10) / 10 + 2^-10 = 1.
    EXPECT_FLOAT_EQ(depth, 1.0f);
    planes[4][3] = 1.0001f;
    EXPECT_FALSE(GrBoundCull(&sphere, planes, far, 0, nullptr, &depth));
    planes[4][3] = -11.0001f;  // behind the camera's plane
    EXPECT_FALSE(GrBoundCull(&sphere, planes, far, 0, nullptr, &depth));

    // A cube (half 1, radius 1.75) straddling plane 4 by 1.5: the nearest
    // corner is 0.5 beyond it.
    GrBoundingVolume cube = {{0, 0, 0}, 1.75f, {1, 1, 1}};
    planes[4][3] = 1.5f;
    EXPECT_FALSE(GrBoundCull(&cube, planes, far, 0, nullptr, &depth));
    planes[4][3] = 0.5f;
    EXPECT_TRUE(GrBoundCull(&cube, planes, far, 0, nullptr, &depth));
    // depth = (0.5 + 10 - 1.75) x 0.9990234375 / 10 + 0.0009765625.
    EXPECT_FLOAT_EQ(depth, 8.75f * 0.9990234375f / 10 + 0.0009765625f);

    // An occluder whose five planes all hold the sphere inside hides it; one
    // plane that cuts the sphere does not.
    float occ[5][4] = {{1, 0, 0, -3}, {-1, 0, 0, -3}, {0, 1, 0, -3}, {0, -1, 0, -3}, {0, 0, 1, -3}};
    EXPECT_FALSE(GrBoundCull(&cube, planes, far, 5, occ, &depth));
    occ[4][3] = -1;
    EXPECT_TRUE(GrBoundCull(&cube, planes, far, 5, occ, &depth));

    GrBoundingVolume wide = {{0, 0, 0}, 1, {2, 2, 2}};
    EXPECT_DEATH(GrBoundCull(&wide, planes, far, 0, nullptr, &depth), "wider than its sphere");
}

}  // namespace
