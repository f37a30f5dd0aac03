// The run-by-run walk over a tiled cell grid.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/MapIter.h"

namespace {

// Cell (x, y) holds x + 1000 y, written through the grid's own accessor.
struct Grid {
    MapCellGrid cells;
    MapCellGridBytes bytes;
    Grid(uint32_t w, uint32_t h) {
        cells.Construct(w, h, false);
        bytes.Construct(w, h, false);
        for (uint32_t y = 0; y <= h; ++y)
            for (uint32_t x = 0; x <= w; ++x) {
                *cells.Cell(x, y) = float(x + 1000 * y);
                *bytes.Cell(x, y) = uint8_t(x * 7 + y);
            }
    }
    ~Grid() {
        cells.Destruct();
        bytes.Destruct();
    }
};

struct IterRun {
    uint32_t x, y, length;
};

// The runs of the rectangle, each checked cell by cell against the grid.
std::vector<IterRun> pWalk(const Grid& g, uint32_t l, uint32_t t, uint32_t r, uint32_t b) {
    MapIter it = {&g.cells, l, t, r, b, 0, 0, nullptr, 0, nullptr, nullptr};
    std::vector<IterRun> runs;
    for (MapIterSeek(&it, l, t); it.y < b; MapIterNext(&it)) {
        EXPECT_EQ(it.last - it.first + 1, int(it.runLength));
        for (uint32_t i = 0; i < it.runLength; ++i)
            EXPECT_EQ(it.first[i], float(it.x + i + 1000 * it.y)) << it.x << "," << it.y;
        runs.push_back({it.x, it.y, it.runLength});
        if (runs.size() > 1000) break;
    }
    return runs;
}

TEST(MapIter, RunsStopAtTileEdgesAndTheRectangle) {
    Grid g(96, 64);
    struct Case {
        const char* name;
        uint32_t l, t, r, b;
        std::vector<uint32_t> perRow;  // run lengths of every row
    } cases[] = {
        {"column 30, 40 wide", 30, 5, 70, 7, {2, 32, 6}},
        {"one column", 33, 0, 34, 3, {1}},
        {"whole tiles", 0, 31, 64, 33, {32, 32}},
        {"the extra sample column", 90, 63, 97, 65, {6, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<IterRun> runs = pWalk(g, c.l, c.t, c.r, c.b);
        ASSERT_EQ(runs.size(), c.perRow.size() * (c.b - c.t)) << c.name;
        size_t i = 0;
        for (uint32_t y = c.t; y < c.b; ++y) {
            uint32_t x = c.l;
            for (uint32_t length : c.perRow) {
                EXPECT_EQ(runs[i].x, x) << c.name;
                EXPECT_EQ(runs[i].y, y) << c.name;
                EXPECT_EQ(runs[i].length, length) << c.name;
                x += length;
                ++i;
            }
        }
    }
}

TEST(MapIter, OutsideTheTilesLandsAtTheOrigin) {
    Grid g(64, 64);  // 3 x 3 tiles with the extra sample row and column
    MapIter it = {&g.cells, 10, 0, 20, 100, 0, 0, nullptr, 0, nullptr, nullptr};
    // Tile row 3 does not exist: the seek lands at (0, 0), a run of 20 cells.
    MapIterSeek(&it, 10, 96);
    EXPECT_EQ(it.x, 0u);
    EXPECT_EQ(it.y, 0u);
    EXPECT_EQ(it.runLength, 20u);
    EXPECT_EQ(it.first, g.cells.Cell(0, 0));
    // Past the last row of the last tile row (95) the walk restarts at (0, 0).
    MapIterSeek(&it, 10, 95);
    EXPECT_EQ(it.y, 95u);
    MapIterNext(&it);
    EXPECT_EQ(it.x, 0u);
    EXPECT_EQ(it.y, 0u);
    EXPECT_EQ(*it.first, 0.0f);
}

TEST(MapIter, ByteCellsWalkTheSameRuns) {
    Grid g(64, 32);
    MapIterBytes it = {&g.bytes, 20, 3, 50, 5, 0, 0, nullptr, 0, nullptr, nullptr};
    std::vector<uint32_t> lengths;
    for (MapIterSeek1(&it, 20, 3); it.y < 5; MapIterNext(&it)) {
        for (uint32_t i = 0; i < it.runLength; ++i)
            EXPECT_EQ(it.first[i], uint8_t((it.x + i) * 7 + it.y));
        EXPECT_EQ(it.last, it.first + it.runLength - 1);
        lengths.push_back(it.runLength);
    }
    EXPECT_EQ(lengths, (std::vector<uint32_t>{12, 18, 12, 18}));
}

}  // namespace
