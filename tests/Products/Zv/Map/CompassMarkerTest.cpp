// Compass markers: their alpha by distance and when their cell lets them show.
#include <gtest/gtest.h>

#include "Products/Zv/Map/CompassMarker.h"

namespace {

TEST(CompassMarkerTest, AlphaRisesFromTheMiddleAndIsStrongAtTheRim) {
    struct Case {
        float r;
        bool highlighted;
        uint32_t alpha;
    } cases[] = {
        {0, false, 0},       // right under the player
        {0.05f, false, 77},  // 0.05 x 1556.677 = 77.8
        {0.1015625f, false, 158},
        {0.3f, false, 158},
        {0.36f, false, 171},                   // (0.36 - 0.328125) x 424.32 + 158.1 = 171.6
        {0.40625f, false, 191},                // 0.078125 x 424.32 + 158.1 = 191.25
        {9000 * 0.40625f / 4500, false, 191},  // 9000 away, on the rim
        {0.2f, true, 255},
    };
    for (const Case& c : cases) EXPECT_EQ(CompassMarkerAlpha(c.r, c.highlighted), c.alpha) << c.r;
}

TEST(CompassMarkerTest, OnlyTheMarkersOwnCellIsRead) {
    // A grid of 3 x 2 cells: bit index 3 x cy + cx; cell (1, 1) (bit 4) explored.
    const uint32_t bits[] = {1u << 4};
    struct Case {
        float gx, gy;
        bool explored;
    } cases[] = {
        {40, 40, true},          // cell (1, 1)
        {10, 40, false},         // cell (0, 1)
        {40, 10, false},         // cell (1, 0)
        {32 * 4 + 8, 8, false},  // x beyond the grid: would read bit 4 of the next row
        {-8, 40, false},         // left of the map
        {8, 32 * 2 + 8, false},  // below the grid: past the bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompassMarkerCellExplored(c.gx, c.gy, 3, 2, bits, 1), c.explored)
            << c.gx << "," << c.gy;
}

TEST(CompassMarkerTest, FlagsDecideWhereAMarkerShows) {
    struct Case {
        uint32_t flags;
        bool revealed;
        uint32_t gridWidth;
        bool explored, visible;
    } cases[] = {
        {3, false, 4, false, true},                              // shown on an unexplored cell
        {2, false, 4, false, false},                             // only once its cell is explored
        {2, false, 4, true, true},   {0, true, 4, true, false},  // never
        {1, false, 4, true, false},  {2, true, 4, false, true},  // observing or a revealed map
        {2, false, 0, false, true},                              // no explored grid
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompassMarkerVisible(c.flags, c.revealed, c.gridWidth, c.explored), c.visible)
            << c.flags;
}

}  // namespace
