// The walked trail's grid: its size from the map rectangle, the recorded
// point of a visited cell and the 1152-unit spacing against neighbours.
#include <gtest/gtest.h>

#include "Products/Zv/Av/AvTrail.h"

namespace {

class AvTrailTest : public testing::Test {
protected:
    void TearDown() override { AvTrailShutdown(); }
    static uint16_t Cell(uint32_t x, uint32_t y) {
        uint32_t columns = 0, rows = 0;
        const uint16_t* g = AvTrailGetGrid(&columns, &rows);
        return g ? g[y * columns + x] : 0xFFFF;
    }
};

TEST_F(AvTrailTest, GridSizeAndRecordedPoint) {
    // 10000 x 3000 from (-5000, 0): floor(10000 / 1152) + 1 = 9 columns,
    // floor(3000 / 1152) + 1 = 3 rows.
    const MapRect rect{-5000.0f, 0.0f, 5000.0f, 3000.0f};
    AvTrailInit(&rect);
    uint32_t columns = 0, rows = 0;
    ASSERT_NE(AvTrailGetGrid(&columns, &rows), nullptr);
    EXPECT_EQ(columns, 9u);
    EXPECT_EQ(rows, 3u);
    // (-5000 + 576, 288): the middle across (32 of 63: round(31.5)), a
    // quarter down (round(15.75) = 16).
    const Vector2 p{-5000.0f + 576.0f, 288.0f};
    AvTrailMark(&p);
    EXPECT_EQ(Cell(0, 0), 0x8000 | (16 << 6) | 32);
    // Outside the map: nothing.
    const Vector2 out{6000.0f, 10.0f};
    AvTrailMark(&out);
    for (uint32_t x = 1; x < 9; ++x) EXPECT_EQ(Cell(x, 0), 0u);
}

TEST_F(AvTrailTest, NeighbourSpacing) {
    const MapRect rect{0.0f, 0.0f, 10000.0f, 10000.0f};
    AvTrailInit(&rect);
    // Recorded at (1100, 0) in cell (0, 0): q = round(1100 / 1152 x 63) = 60.
    const Vector2 first{1100.0f, 0.0f};
    AvTrailMark(&first);
    ASSERT_EQ(Cell(0, 0), 0x8000 | 60);
    const float recordedX = 60.0f / 63.0f * 1152.0f;  // 1097.14
    // 1000 units on, in cell (1, 0): too close, nothing.
    const Vector2 near{recordedX + 1000.0f, 0.0f};
    AvTrailMark(&near);
    EXPECT_EQ(Cell(1, 0), 0u);
    // 1200 units on: recorded in its own cell.
    const Vector2 far{recordedX + 1200.0f, 0.0f};
    AvTrailMark(&far);
    EXPECT_NE(Cell(1, 0) & 0x8000, 0);
    // A visited cell keeps its first point.
    const uint16_t kept = Cell(1, 0);
    const Vector2 again{2300.0f, 50.0f};
    AvTrailMark(&again);
    EXPECT_EQ(Cell(1, 0), kept);
}

}  // namespace
