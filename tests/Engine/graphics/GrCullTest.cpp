#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/GrCull.h"

namespace {

// The camera at (0, 0, 2) looking along +x; far corners (10, -5, 7),
// (10, 5, 7), (10, 5, -3), (10, -5, -3). Outward plane normals, by hand:
// plane 0 (apex, corners 4 and 1) is y = -x/2 with normal (-1, -2, 0)/sqrt5;
// plane 1 (corners 1, 2) z = 2 + x/2, normal (-1, 0, 2)/sqrt5; plane 2 y = x/2,
// normal (-1, 2, 0)/sqrt5; plane 3 z = 2 - x/2, normal (-1, 0, -2)/sqrt5;
// plane 4 x = 10, normal (1, 0, 0).
struct Pyramid {
    float corners[5][3] = {{0, 0, 2}, {10, -5, 7}, {10, 5, 7}, {10, 5, -3}, {10, -5, -3}};
    float planes[5][4];
    Pyramid() {
        const float k = 1.0f / std::sqrt(5.0f);
        const float p[5][4] = {{-k, -2 * k, 0, 0},
                               {-k, 0, 2 * k, -4 * k},
                               {-k, 2 * k, 0, 0},
                               {-k, 0, -2 * k, 4 * k},
                               {1, 0, 0, -10}};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) planes[i][j] = p[i][j];
    }
};

TEST(GrCullTest, LookingAlongXGivesAWedgeOfRows) {
    Pyramid py;
    const float cell[2] = {1, 1};
    const int32_t rows[2] = {-7, 7};
    int32_t spans[14][2], bounds[4];
    GrCullGridFromVolume(py.corners, py.planes, cell, rows, spans, bounds);
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[1], -5);
    EXPECT_EQ(bounds[2], 10);
    EXPECT_EQ(bounds[3], 5);
    // The side faces give y = +-x/2: a row band y0..y1 starts at 2|y| of its
    // edge farther from the axis (rows -5 and 4: x = 8); rows -1 and 0 touch
    // the apex (x = 0).
    const int32_t expect[14][2] = {{0, 0},  {0, 0},  {8, 10}, {6, 10}, {4, 10}, {2, 10}, {0, 10},
                                   {0, 10}, {2, 10}, {4, 10}, {6, 10}, {8, 10}, {0, 0},  {0, 0}};
    for (int j = 0; j < 14; ++j) {
        EXPECT_EQ(spans[j][0], expect[j][0]) << "row " << j - 7;
        EXPECT_EQ(spans[j][1], expect[j][1]) << "row " << j - 7;
    }
    // Bounds alone: an empty row range and no spans.
    const int32_t none[2] = {3, 3};
    int32_t only[4] = {};
    GrCullGridFromVolume(py.corners, py.planes, cell, none, nullptr, only);
    EXPECT_EQ(only[3], 5);
    // Cells of 2 x 2.5: bounds {0, -2, 5, 2}.
    const float big[2] = {2, 2.5f};
    GrCullGridFromVolume(py.corners, py.planes, big, none, nullptr, only);
    EXPECT_EQ(only[0], 0);
    EXPECT_EQ(only[1], -2);
    EXPECT_EQ(only[2], 5);
    EXPECT_EQ(only[3], 2);
}

TEST(GrCullTest, BadCallsAreFatal) {
    Pyramid py;
    const float zero[2] = {0, 1};
    const float cell[2] = {1, 1};
    const int32_t rows[2] = {0, 2};
    int32_t bounds[4];
    EXPECT_DEATH(GrCullGridFromVolume(py.corners, py.planes, zero, rows, nullptr, bounds),
                 "cell size");
    EXPECT_DEATH(GrCullGridFromVolume(py.corners, py.planes, cell, rows, nullptr, bounds),
                 "without an array");
}

}  // namespace
