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

bool pShowsByFlags(const CompassMarkerRecord& r) { return (r.flags & 2) != 0; }

TEST(CompassMarkerStoreTest, MarkersArePlacedByTheCompassTransformAndHeldOnTheRim) {
    CCompassMarkers m(pShowsByFlags);
    m.SetRect({0, 20, 200, 220});
    // Ids far apart are kept by id, not in an array grown to the largest.
    m.Add({7, {4000, 0}, 0, 2, 1});
    m.Add({1000000, {9000, 0}, 0, 2, 1});
    m.Add({9, {0, 0}, 0, 0, 1});  // may not show on the compass
    EXPECT_EQ(m.Entries().size(), 3u);
    m.Update({{0, 0}, {1, 0}});
    // 4000 ahead: r = 0.3611 of the side, at (100, 0.8611 x 200 + 20 = 192.22),
    // alpha floor((0.3611 - 0.328125) x 424.32 + 158.1) = 172.
    const auto& near = m.Entries().at(7);
    EXPECT_NEAR(near.pos.x, 100, 1e-3f);
    EXPECT_NEAR(near.pos.y, 192.222f, 1e-2f);
    EXPECT_EQ(near.alpha, 172u);
    // 9000 away: on the rim (0.40625 + 0.5) x 200 + 20 = 201.25, alpha 191.
    const auto& far = m.Entries().at(1000000);
    EXPECT_NEAR(far.pos.y, 201.25f, 1e-2f);
    EXPECT_EQ(far.alpha, 191u);
    EXPECT_FALSE(m.Entries().at(9).placed);
    m.SetHighlighted(7);
    m.Update({{0, 0}, {1, 0}});
    EXPECT_EQ(m.Entries().at(7).alpha, 255u);
}

TEST(CompassMarkerStoreTest, PicksFindTheNearestVisibleMarker) {
    CCompassMarkers m(pShowsByFlags);
    m.SetRect({0, 20, 200, 220});
    m.Add({7, {4000, 0}, 0, 2, 1});
    m.Add({8, {4000, 0}, 0, 0, 1});  // hidden on the same point
    m.Update({{0, 0}, {1, 0}});
    Vector2 at{};
    EXPECT_EQ(m.Pick({100, 192}, &at), 7u);
    EXPECT_NEAR(at.y, 192.222f, 1e-2f);
    // 12.8 units off: (12.8 / 200)^2 = 0.0041, beyond (3/64)^2 = 0.0022.
    EXPECT_EQ(m.Pick({100, 205}), 0u);
    // 100 world units off: (100 x 0.40625 / 4500)^2 = 0.00008; 600 off: 0.0029.
    EXPECT_EQ(m.WorldPick({4000, 100}, &at), 7u);
    EXPECT_FLOAT_EQ(at.x, 4000);
    EXPECT_EQ(m.WorldPick({4600, 0}), 0u);
}

TEST(CompassMarkerStoreTest, IconsTakeSlotsOnceAndSixteenToAPage) {
    CCompassMarkers m(pShowsByFlags);
    for (uint32_t id = 1; id <= 16; ++id) m.Add({id, {0, 0}, 0, 2, 1});
    EXPECT_EQ(m.PageCount(), 1u);
    m.Add({3, {50, 50}, 0, 2, 1});  // refreshed: keeps its slot
    EXPECT_EQ(m.Entries().at(3).iconSlot, 2u);
    EXPECT_EQ(m.PageCount(), 1u);
    m.Add({40, {0, 0}, 0, 0, 1});  // never shown: no slot
    EXPECT_EQ(m.PageCount(), 1u);
    m.Add({41, {0, 0}, 0, 2, 1});  // the seventeenth icon opens a second page
    EXPECT_EQ(m.PageCount(), 2u);
}

// Slot n sits on page n / 16 at ((n mod 4) x 32, ((n / 4) mod 4) x 32).
TEST(CompassMarkerStoreTest, IconSlotsFillTheirPageRowByRow) {
    struct Case {
        uint32_t slot, x, y;
    } cases[] = {{0, 0, 0},   {1, 32, 0},   {3, 96, 0}, {4, 0, 32},
                 {6, 64, 32}, {15, 96, 96}, {16, 0, 0}, {29, 32, 96}};
    for (const Case& k : cases) {
        uint32_t cell[2] = {~0u, ~0u};
        CompassMarkerIconCell(k.slot, cell);
        EXPECT_EQ(cell[0], k.x) << "slot " << k.slot;
        EXPECT_EQ(cell[1], k.y) << "slot " << k.slot;
    }
}

}  // namespace
