/*
 * Checks four spatial helpers: the grid partition, the polygon functions, the grid trace and the
 * layered bit array. The partition tests place items and compare two views that must agree, the
 * tag lists in the cells and the range and tags in the item's own record. The trace tests start a
 * walk, step it to its end and compare the visited cells in order. Both grids count columns from
 * the left and rows from the larger y. Tables of NaN, infinite, empty and outside input pin down
 * what the first three do at their limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Base/rtl/BitArray2d.h"
#include "Base/rtl/Geom2d.h"
#include "Base/rtl/Partition.h"
#include "FatalCases.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// An item carries its partition record inside itself. The grid is given the record's offset within
// Item, so callers hand over a plain Item pointer and the grid reaches the record from it.
struct Item {
    int id = 0;
    PartitionRecord part;
};

// 10 x 10 cells of 384 over 0..3840; row 0 is the larger-y band 3456..3840.
class PartitionTest : public testing::Test {
protected:
    // Cell size 4 gives cells of 384, so one unit of it is 96; size 2 gives 192 and size 32 gives
    // 3072, as the table in the next test shows.
    PartitionTest() : grid(LIST_OFFSET(Item, part)) { grid.Init({0, 0, 3840, 3840}, 4); }

    // Cells holding the item, as (column, row), from the cells' own lists.
    std::set<std::pair<int, int>> CellsOf(const Item& item) {
        // The set folds duplicates together, so a double registration in one cell would not show
        // here; that is why tests compare the tag count as well.
        std::set<std::pair<int, int>> cells;
        for (uint32_t r = 0; r < grid.Rows(); ++r)
            for (uint32_t c = 0; c < grid.Columns(); ++c)
                for (IPartition::Tag* t : grid.Cell(c, r).tags)
                    if (t->item == &item) cells.insert({static_cast<int>(c), static_cast<int>(r)});
        return cells;
    }
    // Upper ends are excluded, so {0, 0, 2, 1} means cells (0, 0) and (1, 0), and a range with x0
    // equal to x1 has no cells.
    static std::set<std::pair<int, int>> RangeCells(const PartitionRange& r) {
        std::set<std::pair<int, int>> cells;
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x) cells.insert({x, y});
        return cells;
    }
    // Tag of the item in cell (c, r), found through the item's own list.
    static IPartition::Tag* TagAt(const Item& item, int c, int r) {
        for (IPartition::Tag* t : item.part.tags)
            if (t->column == c && t->row == r) return t;
        return nullptr;
    }

    // Declared before the grid: registered items outlive it.
    Item a, b;
    CPartition grid;
};

}  // namespace

TEST(PartitionInit, GridFromBoundsAndCellSize) {
    // Counts come from dividing the extents by the cell size and dropping the rest: 4000 / 384 is
    // 10.4 and 3900 / 384 is 10.2, so both give 10. Negative coordinates are fine, as the extent
    // is what counts.
    struct {
        GeomRectF bounds;
        uint32_t cellSize, columns, rows;
    } cases[] = {
        {{0, 0, 3840, 3840}, 4, 10, 10}, {{-1920, -960, 1920, 960}, 2, 20, 10},
        {{0, 0, 4000, 3900}, 4, 10, 10},                           // not whole cells: rounded
        {{0, 0, 6144, 3072}, 32, 2, 1},  {{5, 5, 5, 5}, 2, 0, 0},  // zero size: no cells
    };
    for (auto& c : cases) {
        CPartition grid(LIST_OFFSET(Item, part));
        grid.Init(c.bounds, c.cellSize);
        EXPECT_EQ(grid.Columns(), c.columns) << c.cellSize;
        EXPECT_EQ(grid.Rows(), c.rows) << c.cellSize;
    }
    CPartition grid(LIST_OFFSET(Item, part));
    grid.Init({0, 0, 3840, 3840}, 4);
    // Cell (2, 1) starts at x = 2 * 384 = 768, and its y range ends at 3840 - 384 = 3456, one row
    // below the upper limit. In these rectangles top is the smaller y and bottom the larger.
    struct {
        uint32_t c, r;
        GeomRectF rect;
    } cells[] = {{0, 0, {0, 3456, 384, 3840}},
                 {9, 9, {3456, 0, 3840, 384}},
                 {2, 1, {768, 3072, 1152, 3456}}};
    for (auto& c : cells) {
        const GeomRectF& r = grid.Cell(c.c, c.r).rect;
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
    }
}

TEST(PartitionDeathTest, PreconditionsAreFatal) {
    // The number in the pattern tells the checks apart, so a case passes only if the intended one
    // fires. Sizes 1, 3 and 64 are refused here, while 2, 4 and 32 are accepted in the test above.
    const FatalCase cases[] = {
        {"cell size 1",
         [] {
             CPartition p(0);
             p.Init({0, 0, 3840, 3840}, 1);
         },
         "Partition\\(208\\)"},
        {"cell size 3",
         [] {
             CPartition p(0);
             p.Init({0, 0, 3840, 3840}, 3);
         },
         "Partition\\(207\\)"},
        {"cell size 64",
         [] {
             CPartition p(0);
             p.Init({0, 0, 3840, 3840}, 64);
         },
         "Partition\\(209\\)"},
        {"256 columns",
         [] {
             CPartition p(0);
             p.Init({0, 0, 256 * 192, 192}, 2);
         },
         "Partition\\(228\\)"},
        {"256 rows",
         [] {
             CPartition p(0);
             p.Init({0, 0, 192, 256 * 192}, 2);
         },
         "Partition\\(229\\)"},
        {"query before init",
         [] {
             CPartition p(0);
             p.QueryCells({0, 0, 1, 1});
         },
         "Partition\\(248\\)"},
        {"remove before init",
         [] {
             Item i;
             CPartition p(LIST_OFFSET(Item, part));
             p.Remove(&i);
         },
         "Partition\\(344\\)"},
        {"place before init",
         [] {
             Item i;
             CPartition p(LIST_OFFSET(Item, part));
             p.PlaceRect(&i, {0, 0, 1, 1});
         },
         "Partition\\(415\\)"},
    };
    ExpectAllFatal(cases);
}

TEST_F(PartitionTest, CellRangeOfRectangles) {
    // A range covers the cells the rectangle overlaps, clipped to the grid. For x 100..500 the
    // left bound rounds down to 0 and the right one, 500 / 384 = 1.3, rounds up to 2. A point
    // inside a cell therefore still covers it, but at x = 384 both bounds come to 1 and nothing is
    // covered. Results without cells are expected as all zeros, so they compare equal to each
    // other.
    struct {
        const char* what;
        GeomRectF rect;
        PartitionRange range;
    } cases[] = {
        {"inside, partial cells", {100, 3500, 500, 3800}, {0, 0, 2, 1}},
        {"exactly one cell", {384, 3456, 768, 3840}, {1, 0, 2, 1}},
        {"clipped at the corner", {-100, -100, 100, 100}, {0, 9, 1, 10}},
        {"a point", {100, 100, 100, 100}, {0, 9, 1, 10}},
        {"a point on a cell line", {384, 100, 384, 100}, {0, 0, 0, 0}},
        {"huge", {-1e30f, -1e30f, 1e30f, 1e30f}, {0, 0, 10, 10}},
        {"infinite", {-kInf, -kInf, kInf, kInf}, {0, 0, 10, 10}},
        {"wholly outside", {4000, 0, 5000, 100}, {0, 0, 0, 0}},
        {"touching the left edge", {-100, 0, 0, 100}, {0, 0, 0, 0}},
        {"reversed", {500, 0, 100, 100}, {0, 0, 0, 0}},
        {"NaN", {kNaN, 0, 100, 100}, {0, 0, 0, 0}},
        {"all NaN", {kNaN, kNaN, kNaN, kNaN}, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        PartitionRange r = grid.GetCellRange(c.rect);
        EXPECT_TRUE(r == c.range) << c.what << ": " << int(r.x0) << "," << int(r.y0) << ","
                                  << int(r.x1) << "," << int(r.y1);
    }
}

TEST_F(PartitionTest, PlaceRectRegistersItemInCoveredCells) {
    grid.PlaceRect(&a, {100, 3000, 900, 3800});
    PartitionRange expect = {0, 0, 3, 3};
    EXPECT_TRUE(a.part.range == expect);
    EXPECT_EQ(CellsOf(a), RangeCells(expect));
    EXPECT_EQ(a.part.tags.Count(), 9u);

    // Placing it wholly outside takes it out of every cell.
    a.part.owner[0] = 7;
    // Values other than the default show below that leaving the grid also resets the owners.
    a.part.owner[1] = 8;
    grid.PlaceRect(&a, {-500, -500, -100, -100});
    EXPECT_TRUE(a.part.range == (PartitionRange{0, 0, 0, 0}));
    EXPECT_TRUE(CellsOf(a).empty());
    EXPECT_TRUE(a.part.tags.Empty());
    EXPECT_EQ(a.part.owner[0], 0xFFFFFFFFu);
    EXPECT_EQ(a.part.owner[1], 0xFFFFFFFFu);
}

TEST_F(PartitionTest, MoveTouchesOnlyTheDifference) {
    // Columns 2..4, rows 3..4.
    grid.PlaceRect(&a, {2 * 384 + 10, 3840 - 5 * 384 + 10, 5 * 384 - 10, 3840 - 3 * 384 - 10});
    ASSERT_TRUE(a.part.range == (PartitionRange{2, 3, 5, 5}));
    // These four cells belong to both the old and the new range. Their tags are remembered by
    // address, so the check below can tell a tag left in place from one removed and added again.
    IPartition::Tag* kept[2][2] = {{TagAt(a, 3, 3), TagAt(a, 4, 3)},
                                   {TagAt(a, 3, 4), TagAt(a, 4, 4)}};

    // One cell to the right: the old leftmost column goes, a new rightmost one comes.
    grid.PlaceRect(&a, {3 * 384 + 10, 3840 - 5 * 384 + 10, 6 * 384 - 10, 3840 - 3 * 384 - 10});
    EXPECT_TRUE(a.part.range == (PartitionRange{3, 3, 6, 5}));
    EXPECT_EQ(CellsOf(a), RangeCells(a.part.range));
    EXPECT_EQ(a.part.tags.Count(), 6u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) EXPECT_EQ(TagAt(a, 3 + c, 3 + r), kept[r][c]);
    EXPECT_TRUE(grid.Cell(2, 3).tags.Empty());
    EXPECT_TRUE(grid.Cell(2, 4).tags.Empty());

    // The same range again changes nothing.
    IPartition::Tag* first = a.part.tags.Head();
    // The rectangle shrinks by 10 on all sides but covers the same cells, so the range is
    // unchanged and the first tag must be the same object.
    grid.PlaceRect(&a, {3 * 384 + 20, 3840 - 5 * 384 + 20, 6 * 384 - 20, 3840 - 3 * 384 - 20});
    EXPECT_EQ(a.part.tags.Head(), first);
    EXPECT_EQ(a.part.tags.Count(), 6u);

    // A jump to a disjoint range replaces every tag.
    grid.PlaceRect(&a, {10, 10, 20, 20});
    EXPECT_TRUE(a.part.range == (PartitionRange{0, 9, 1, 10}));
    EXPECT_EQ(CellsOf(a), RangeCells(a.part.range));
    EXPECT_EQ(a.part.tags.Count(), 1u);
}

// Random placements and moves of several items against the cells each
// item's range should cover: every cell list must agree.
TEST_F(PartitionTest, RandomMovesKeepCellsAndRecordsInStep) {
    // Unlike a and b, these are locals and are destroyed before the fixture's grid, so they must
    // not be registered any more when the test ends; Clear below sees to that.
    Item items[12];
    uint32_t seed = 12345;
    auto next = [&seed] {
        // The fixed seed makes the sequence the same in each run, so a failing round can be
        // reproduced. The lowest bits of such a generator repeat after short cycles, so they are
        // shifted out.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int round = 0; round < 400; ++round) {
        Item& item = items[next() % 12];
        float x = static_cast<float>(next() % 4600) - 400.0f;
        float y = static_cast<float>(next() % 4600) - 400.0f;
        float w = static_cast<float>(next() % 1200);
        float h = static_cast<float>(next() % 1200);
        switch (next() % 8) {
            case 0:
                grid.Remove(&item);
                break;
            case 1:
                grid.PlaceCircle(&item, {x, y}, w / 2);
                break;
            default:
                grid.PlaceRect(&item, {x, y, x + w, y + h});
                break;
        }
        PartitionRange r = item.part.range;
        EXPECT_EQ(CellsOf(item), RangeCells(r)) << "round " << round;
        EXPECT_EQ(item.part.tags.Count(), RangeCells(r).size());
    }
    grid.Clear();
    for (Item& item : items) {
        EXPECT_TRUE(item.part.tags.Empty());
        EXPECT_TRUE(item.part.range == (PartitionRange{0, 0, 0, 0}));
    }
}

TEST_F(PartitionTest, QueryListsOccupiedCellsRowByRow) {
    grid.QueryCells({0, 0, 10, 10});
    EXPECT_EQ(grid.Results().Count(), 0u);

    grid.PlaceRect(&a, {400, 3500, 1000, 3800});  // columns 1..2, row 0
    grid.PlaceRect(&b, {10, 3100, 20, 3400});     // column 0, row 1
    grid.QueryCells(grid.GetCellRange({0, 0, 3840, 3840}));
    ASSERT_EQ(grid.Results().Count(), 3u);
    EXPECT_EQ(grid.Results()[0], &grid.Cell(1, 0));
    EXPECT_EQ(grid.Results()[1], &grid.Cell(2, 0));
    EXPECT_EQ(grid.Results()[2], &grid.Cell(0, 1));

    // A range reaching past the grid is clipped; an empty one finds nothing,
    // also right after a query that found some.
    grid.QueryCells({2, 0, 255, 255});
    ASSERT_EQ(grid.Results().Count(), 1u);
    EXPECT_EQ(grid.Results()[0], &grid.Cell(2, 0));
    grid.QueryCells(grid.GetCellRange({5000, 5000, 6000, 6000}));
    EXPECT_EQ(grid.Results().Count(), 0u);

    // Two items in one cell: both tags, in placing order.
    grid.PlaceRect(&b, {400, 3500, 500, 3600});
    PartitionCell& shared = grid.Cell(1, 0);
    ASSERT_EQ(shared.tags.Count(), 2u);
    EXPECT_EQ(shared.tags.Head()->item, &a);
    EXPECT_EQ(shared.tags.Tail()->item, &b);
}

TEST_F(PartitionTest, RemoveClearAndReinitResetRecords) {
    grid.PlaceCircle(&a, {1920, 1920}, 500);
    grid.PlaceCircle(&b, {100, 100}, 50);
    a.part.owner[0] = b.part.owner[1] = 3;
    grid.Remove(&a);
    EXPECT_TRUE(a.part.tags.Empty());
    EXPECT_EQ(a.part.owner[0], 0xFFFFFFFFu);
    EXPECT_TRUE(CellsOf(a).empty());
    EXPECT_EQ(CellsOf(b).size(), 1u);
    grid.Remove(&a);  // removing twice is harmless

    // Re-initialising drops every item and resizes the grid.
    grid.Init({0, 0, 1536, 768}, 2);
    // Size 2 means cells of 192, so 1536 / 192 = 8 columns and 768 / 192 = 4 rows; placing b over
    // the whole area below then gives 8 * 4 = 32 tags.
    EXPECT_EQ(grid.Columns(), 8u);
    EXPECT_EQ(grid.Rows(), 4u);
    EXPECT_TRUE(b.part.tags.Empty());
    EXPECT_TRUE(b.part.range == (PartitionRange{0, 0, 0, 0}));
    EXPECT_EQ(b.part.owner[1], 0xFFFFFFFFu);
    grid.PlaceRect(&b, {0, 0, 1536, 768});
    EXPECT_EQ(b.part.tags.Count(), 32u);
    grid.Init({0, 0, 3840, 3840}, 4);  // grows again
    EXPECT_TRUE(b.part.tags.Empty());
    grid.PlaceRect(&b, {0, 0, 3840, 3840});
    EXPECT_EQ(b.part.tags.Count(), 100u);
}

TEST_F(PartitionTest, DegenerateShapesLeaveTheItemOut) {
    struct {
        const char* what;
        Vector2 centre;
        float radius;
    } cases[] = {
        {"NaN centre", {kNaN, 100}, 10},
        {"NaN radius", {100, 100}, kNaN},
        {"negative radius", {100, 100}, -10},
        {"far away", {1e30f, 1e30f}, 10},
    };
    for (auto& c : cases) {
        // Placing the item first turns each case into a move, so the test shows that a degenerate
        // circle takes out an item that was in the grid, rather than leaving it where it was.
        grid.PlaceRect(&a, {0, 0, 100, 100});
        ASSERT_FALSE(a.part.tags.Empty());
        grid.PlaceCircle(&a, c.centre, c.radius);
        EXPECT_TRUE(a.part.tags.Empty()) << c.what;
        EXPECT_TRUE(a.part.range == (PartitionRange{0, 0, 0, 0})) << c.what;
    }
    // An infinite circle covers everything.
    grid.PlaceCircle(&a, {0, 0}, kInf);
    EXPECT_EQ(a.part.tags.Count(), 100u);
    grid.Remove(&a);
}

// Bounds that are no whole number of cells: the grid rounds down, and items
// at the far edges stay in the last cells instead of reaching past them.
TEST(PartitionEdges, ItemsAtTheEdgeOfRoundedBoundsStayInTheGrid) {
    CPartition grid(LIST_OFFSET(Item, part));
    grid.Init({0, 0, 4000, 4000}, 4);  // 10 x 10 cells of 384, 160 left over
    ASSERT_EQ(grid.Columns(), 10u);
    Item a, b;
    // Rows run from y = 4000 down to 160; columns from x = 0 to 3840.
    grid.PlaceRect(&a, {3800, 3900, 4000, 3990});
    // Column 9 spans x 3456..3840 and row 0 spans y 3616..4000; the part of the rectangle beyond
    // 3840 is cut off instead of reaching for a column 10.
    EXPECT_TRUE(a.part.range == (PartitionRange{9, 0, 10, 1}));
    EXPECT_EQ(grid.Cell(9, 0).tags.Count(), 1u);
    grid.PlaceRect(&b, {3900, 3900, 4000, 4000});  // only the leftover strips
    EXPECT_TRUE(b.part.tags.Empty());
    grid.PlaceRect(&b, {0, 10, 100, 150});
    EXPECT_TRUE(b.part.tags.Empty());
    grid.PlaceRect(&b, {0, 0, 4000, 4000});
    EXPECT_EQ(b.part.tags.Count(), 100u);
    // Here the items are declared after the grid and so are destroyed before it; they have to be
    // taken out first.
    grid.Remove(&a);
    grid.Remove(&b);
}

TEST(PartitionRangeToLocal, ReexpressesAroundTheOrigin) {
    // The rows fit one rule: add 128 >> level, then subtract the origin times 16 >> level. In the
    // first, 20 + 128 - 16 = 132; in the second, 13 + 32 - 4 = 41. In the third, x0 comes to 3 + 8
    // - 20 = -9 and is raised to 0, and x1 keeps the width of 2 instead of being clamped by
    // itself. The last shows that a distant origin needs output fields much wider than a byte.
    struct {
        PartitionRange range;
        int32_t ox, oy;
        uint32_t level;
        PartitionLocalRange out;
    } cases[] = {
        {{20, 35, 25, 40}, 1, 2, 0, {132, 131, 137, 136}},
        {{13, 2, 15, 3}, 1, 0, 2, {41, 34, 43, 35}},
        {{3, 0, 5, 1}, 20, 0, 4, {0, 8, 2, 9}},  // negative x0 becomes 0
        {{200, 200, 210, 210}, -100000, 0, 0, {1600328, 328, 1600338, 338}},
    };
    for (auto& c : cases) {
        PartitionLocalRange out;
        PartitionRangeToLocal(c.range, c.ox, c.oy, c.level, &out);
        EXPECT_EQ(out.x0, c.out.x0);
        EXPECT_EQ(out.y0, c.out.y0);
        EXPECT_EQ(out.x1, c.out.x1);
        EXPECT_EQ(out.y1, c.out.y1);
    }
}

// ---- Polygons ---------------------------------------------------------------------

TEST(Polygon, ContainsPointByWindingNumber) {
    const Vector2 ccw[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Vector2 cw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // A notched shape: the notch 4..6 x 5..10 is outside.
    const Vector2 notched[] = {{0, 0}, {10, 0}, {10, 10}, {6, 10},
                               {6, 5}, {4, 5},  {4, 10},  {0, 10}};
    // A nonzero winding number counts as inside, so the vertex order doesn't matter. Edges are
    // half open: the square owns its left and bottom edges but not its right and top ones. The
    // point at 9.96 already counts as outside, so an answer this close to an edge can't be taken
    // as exact.
    struct {
        const char* what;
        Vector2 p;
        uint32_t square, notch;
    } cases[] = {
        {"centre", {5, 3}, 1, 1},
        {"in the notch", {5, 7}, 1, 0},
        {"outside right", {15, 5}, 0, 0},
        {"outside left", {-1, 5}, 0, 0},
        {"outside above", {5, 11}, 0, 0},
        {"on the left edge", {0, 5}, 1, 1},
        {"on the right edge", {10, 5}, 0, 0},
        {"on the bottom edge", {5, 0}, 1, 1},
        {"on the top edge", {2, 10}, 0, 0},
        {"vertex (0,0)", {0, 0}, 1, 1},
        {"vertex (10,0)", {10, 0}, 0, 0},
        {"vertex (10,10)", {10, 10}, 0, 0},
        {"vertex (0,10)", {0, 10}, 0, 0},
        {"within half a unit of the right edge", {9.96f, 5}, 0, 0},
        {"a unit inside the right edge", {9.0f, 3}, 1, 1},
        {"NaN", {kNaN, 5}, 0, 0},
    };
    for (auto& c : cases) {
        // The count leaves out a closing vertex: the function itself joins the last vertex to the
        // first.
        EXPECT_EQ(PolyContainsPoint(c.p, ccw, 4), c.square) << c.what;
        EXPECT_EQ(PolyContainsPoint(c.p, cw, 4), c.square) << c.what << " (clockwise)";
        EXPECT_EQ(PolyContainsPoint(c.p, notched, 8), c.notch) << c.what << " (notched)";
    }
}

TEST(Polygon, WindingNumberCountsTurnsAndDirection) {
    // The square twice round, closed by the caller.
    const Vector2 twice[] = {{0, 0},  {10, 0},  {10, 10}, {0, 10}, {0, 0},
                             {10, 0}, {10, 10}, {0, 10},  {0, 0}};
    const Vector2 cw[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    // Here the count is the number of edges, and one vertex more is read, so the array must repeat
    // its first vertex at the end. With 8 edges the path goes round twice and gives 2; the first 4
    // already close the square, because vertex 4 is (0, 0) again. Counterclockwise is positive.
    EXPECT_EQ(PolyWindingNumber({5, 5}, twice, 8), 2);
    EXPECT_EQ(PolyWindingNumber({5, 5}, twice, 4), 1);
    EXPECT_EQ(PolyWindingNumber({5, 5}, cw, 4), -1);
    EXPECT_EQ(PolyWindingNumber({50, 5}, twice, 8), 0);
    EXPECT_EQ(PolyContainsPoint({5, 5}, twice, 8), 1u);
}

TEST(Polygon, DegeneratePolygonsContainNothing) {
    const Vector2 one[] = {{5, 5}};
    const Vector2 segment[] = {{0, 0}, {10, 10}};
    const Vector2 same[] = {{3, 3}, {3, 3}, {3, 3}};
    const Vector2 withNaN[] = {{0, 0}, {kNaN, 0}, {10, 10}, {0, 10}};
    // Products of such coordinates reach 1e60, beyond the range of a float, so these cases check
    // that the answer survives very large input.
    const Vector2 huge[] = {{-1e30f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}, {-1e30f, 1e30f}};
    EXPECT_EQ(PolyContainsPoint({5, 5}, nullptr, 0), 0u);
    EXPECT_EQ(PolyContainsPoint({5, 5}, one, 1), 0u);
    EXPECT_EQ(PolyContainsPoint({5, 5}, segment, 2), 0u);
    EXPECT_EQ(PolyContainsPoint({3, 3}, same, 3), 0u);
    EXPECT_EQ(PolyContainsPoint({20, 5}, withNaN, 4), 0u);
    EXPECT_EQ(PolyContainsPoint({0, 0}, huge, 4), 1u);
    EXPECT_EQ(PolyContainsPoint({3e30f, 0}, huge, 4), 0u);
    EXPECT_EQ(PolyContainsPoint({kInf, 0}, huge, 4), 0u);
}

TEST(Polygon, CentreAndRadius) {
    // The centre is the average of the vertices and the radius reaches the farthest one. For the
    // triangle that is (6 / 3, 3 / 3) = (2, 1), with squared distances 5, 17 and 8, so 17.
    struct {
        std::vector<Vector2> v;
        Vector2 centre;
        float radiusSq;
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}, 50},
        {{{0, 0}, {6, 0}, {0, 3}}, {2, 1}, 17},
        {{{4, -2}}, {4, -2}, 0},
        {{}, {0, 0}, 0},
    };
    for (auto& c : cases) {
        Vector2 centre;
        float radiusSq = -1;
        PolyCentreRadius(c.v.data(), static_cast<uint32_t>(c.v.size()), &centre, &radiusSq);
        EXPECT_FLOAT_EQ(centre.x, c.centre.x);
        EXPECT_FLOAT_EQ(centre.y, c.centre.y);
        EXPECT_FLOAT_EQ(radiusSq, c.radiusSq);
    }
}

// ---- Grid trace -------------------------------------------------------------------

namespace {

using Cells = std::vector<std::pair<int, int>>;

// The cells a started trace visits, the start cell first; stops after 100
// steps so an endless trace shows as a failure instead of a hang.
Cells Walk(GridTrace* trace, uint32_t started) {
    Cells cells;
    if (!started) return cells;
    cells.push_back({trace->column, trace->row});
    for (int i = 0; i < 100 && GridTraceStep(trace); ++i)
        cells.push_back({trace->column, trace->row});
    return cells;
}

// 3 x 3 cells of 10 over 0..30; cell (c, r) spans x 10c..10c+10, y 20-10r..30-10r.
GridTrace Grid3() {
    GridTrace t;
    GridTraceInit(&t, {0, 0, 30, 30}, 3, 3);
    return t;
}

}  // namespace

TEST(GridTrace, SegmentsVisitCellsInOrder) {
    // A path through a corner changes row before column, in both directions: from (0, 0) it visits
    // (0, 1) and then (1, 1). A start on the line x = 10 belongs to the cell on its right, but one
    // on the far edge x = 30 stays in the last column. A start outside is moved to where the
    // segment enters the bounds; if it never does, there is no walk.
    struct {
        const char* what;
        Vector2 from, to;
        Cells cells;
    } cases[] = {
        {"right along row 0", {5, 25}, {25, 25}, {{0, 0}, {1, 0}, {2, 0}}},
        {"down column 0", {5, 25}, {5, 5}, {{0, 0}, {0, 1}, {0, 2}}},
        {"up column 1", {15, 5}, {15, 28}, {{1, 2}, {1, 1}, {1, 0}}},
        {"left along row 1", {25, 15}, {1, 15}, {{2, 1}, {1, 1}, {0, 1}}},
        {"stops short", {5, 25}, {12, 25}, {{0, 0}, {1, 0}}},
        {"shallow diagonal", {1, 29}, {29, 21}, {{0, 0}, {1, 0}, {2, 0}}},
        {"through corners", {5, 25}, {25, 5}, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}},
        {"through corners upwards", {25, 5}, {5, 25}, {{2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}},
        {"along a cell line", {10, 25}, {10, 5}, {{1, 0}, {1, 1}, {1, 2}}},
        {"from outside", {-5, 25}, {25, 25}, {{0, 0}, {1, 0}, {2, 0}}},
        {"through and out", {-5, 15}, {50, 15}, {{0, 1}, {1, 1}, {2, 1}}},
        {"from the far edge", {30, 25}, {15, 25}, {{2, 0}, {1, 0}}},
        {"one point", {15, 15}, {15, 15}, {{1, 1}}},
        {"outside, away", {-5, 25}, {-25, 25}, {}},
        {"outside, too short", {-15, 25}, {-6, 25}, {}},
        {"outside, passing by", {-5, 35}, {40, 35}, {}},
        {"one point outside", {-5, -5}, {-5, -5}, {}},
        {"NaN start", {kNaN, 15}, {15, 15}, {}},
        {"NaN end", {15, 15}, {kNaN, 15}, {{1, 1}}},
    };
    for (auto& c : cases) {
        GridTrace t = Grid3();
        EXPECT_EQ(Walk(&t, GridTraceStartSegment(&t, c.from, c.to)), c.cells) << c.what;
    }
}

// Every centre-to-centre segment, many through cell corners, must walk
// edge-adjacent cells all the way to its end cell, also when the cell size
// is not exact in floats.
TEST(GridTrace, SegmentsThroughCornersReachTheirEndCell) {
    const int n = 8;
    for (float cell : {10.0f, 0.1f, 0.7f, 3.3f}) {
        // Bounds that don't begin at 0 and a cell such as 0.1, which no float holds exactly, can
        // make the crossing distances round differently in x and y.
        GeomRectF b = {1.3f, -2.1f, 1.3f + n * cell, -2.1f + n * cell};
        int wrong = 0;
        for (int sx = 0; sx < n; ++sx)
            for (int sy = 0; sy < n; ++sy)
                for (int ex = 0; ex < n; ++ex)
                    for (int ey = 0; ey < n; ++ey) {
                        // The centre of a column is half a cell past its left line; rows are
                        // measured back from b.bottom because row 0 lies at the larger y.
                        Vector2 from = {b.left + (sx + 0.5f) * cell, b.bottom - (sy + 0.5f) * cell};
                        Vector2 to = {b.left + (ex + 0.5f) * cell, b.bottom - (ey + 0.5f) * cell};
                        GridTrace t;
                        GridTraceInit(&t, b, n, n);
                        Cells cells = Walk(&t, GridTraceStartSegment(&t, from, to));
                        // A walk over edge-adjacent cells needs one step for each column and row
                        // changed. From (0, 0) to (2, 2) that makes 2 + 2 + 1 = 5 cells, so a
                        // corner cut diagonally gives too few and a detour too many.
                        size_t need = std::abs(ex - sx) + std::abs(ey - sy) + 1;
                        if (cells.size() != need || cells.back() != std::make_pair(ex, ey)) ++wrong;
                    }
        EXPECT_EQ(wrong, 0) << "cell size " << cell;
    }
}

TEST(GridTrace, RaysAndCellRects) {
    GridTrace t = Grid3();
    ASSERT_EQ(GridTraceStartRay(&t, {-5, 25}, {1, 0}, kInf), 1u);
    EXPECT_FLOAT_EQ(t.pos.x, 0);
    GeomRectF r;
    GridTraceGetCellRect(&t, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 30);
    ASSERT_EQ(GridTraceStep(&t), 1u);
    GridTraceGetCellRect(&t, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 20);
    // Passing 1 lets Walk carry on with the running trace, so the list begins with the current
    // cell (1, 0).
    EXPECT_EQ(Walk(&t, 1), (Cells{{1, 0}, {2, 0}}));
    EXPECT_EQ(GridTraceStep(&t), 0u);  // stays out once out

    // From very far away the ray still enters at the bounds.
    EXPECT_EQ(Walk(&t, GridTraceStartRay(&t, {-1e30f, 15}, {1, 0}, kInf)),
              (Cells{{0, 1}, {1, 1}, {2, 1}}));
    // Near 1e30 neighbouring floats are about 7.6e22 apart, so a step of one cell from there would
    // be lost; the walk has to begin at the entry point.
    EXPECT_EQ(Walk(&t, GridTraceStartRay(&t, {15, 1e30f}, {0, -1}, kInf)),
              (Cells{{1, 0}, {1, 1}, {1, 2}}));

    // A zero direction inside starts but never moves; outside it fails.
    EXPECT_EQ(Walk(&t, GridTraceStartRay(&t, {15, 15}, {0, 0}, 100)), (Cells{{1, 1}}));
    EXPECT_EQ(GridTraceStartRay(&t, {-5, 15}, {0, 0}, 100), 0u);
    // A NaN direction or length inside starts and stops.
    EXPECT_EQ(Walk(&t, GridTraceStartRay(&t, {15, 15}, {kNaN, kNaN}, 100)), (Cells{{1, 1}}));
    EXPECT_EQ(Walk(&t, GridTraceStartRay(&t, {15, 15}, {1, 0}, kNaN)), (Cells{{1, 1}}));

    // Grids without cells hold no trace.
    GridTrace empty;
    // The three grids lack cells for different reasons: bounds without extent, no columns, and a
    // NaN edge. Init takes them all, and the start call is where it shows, by returning 0.
    GridTraceInit(&empty, {0, 0, 0, 0}, 3, 3);
    EXPECT_EQ(GridTraceStartRay(&empty, {0, 0}, {1, 0}, 10), 0u);
    GridTraceInit(&empty, {0, 0, 30, 30}, 0, 3);
    EXPECT_EQ(GridTraceStartRay(&empty, {5, 5}, {1, 0}, 10), 0u);
    GridTraceInit(&empty, {kNaN, 0, 30, 30}, 3, 3);
    EXPECT_EQ(GridTraceStartRay(&empty, {5, 5}, {1, 0}, 10), 0u);
}

TEST(GridTrace, SubRangeBoundsTheWalk) {
    // The rectangle counts as whole cells: {5, 12, 25, 18} touches columns 0 to 2 of row 1, so all
    // three are walked. An origin within the bounds but outside the range is refused even if the
    // ray points at the range, as in the second row, while one outside the bounds is first moved
    // to where the ray enters.
    struct {
        const char* what;
        GeomRectF rect;
        Vector2 origin, dir;
        Cells cells;
    } cases[] = {
        {"centre cell only", {10, 10, 20, 20}, {15, 15}, {1, 0}, {{1, 1}}},
        {"start outside the range", {10, 10, 20, 20}, {5, 15}, {1, 0}, {}},
        {"two columns", {5, 12, 25, 18}, {5, 15}, {1, 0}, {{0, 1}, {1, 1}, {2, 1}}},
        {"from outside the bounds", {0, 0, 30, 10}, {-100, 5}, {1, 0}, {{0, 2}, {1, 2}, {2, 2}}},
        {"range clipped to the bounds",
         {-50, -50, 15, 50},
         {1, 29},
         {0, -1},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"range outside the bounds", {40, 40, 50, 50}, {15, 15}, {1, 0}, {}},
        {"NaN range", {kNaN, 0, 30, 30}, {15, 15}, {1, 0}, {}},
    };
    for (auto& c : cases) {
        GridTrace t = Grid3();
        EXPECT_EQ(Walk(&t, GridTraceStartInRange(&t, c.origin, c.dir, c.rect)), c.cells) << c.what;
    }
}

// ---- BitArray2d -------------------------------------------------------------------

TEST(BitArray2d, LayersGrowAndKeepTheirWords) {
    BitArray2d bits;
    // The argument is a word index that has to be valid afterwards, not a count: index 3 gives 4
    // words.
    BitArray2dGrowWords(&bits, 3);
    ASSERT_EQ(bits.words.Count(), 4u);
    bits.words[3] = 0x80000001u;
    BitArray2dAddLayers(&bits, 2);
    // Added layers take the word count of the first and start out as zeros.
    for (uint32_t n = 1; n <= 2; ++n) {
        Array<uint32_t>* layer = BitArray2dGetLayer(&bits, n);
        ASSERT_EQ(layer->Count(), 4u);
        for (uint32_t w : *layer) EXPECT_EQ(w, 0u);
    }
    BitArray2dGetLayer(&bits, 2)->At(1) = 5;
    // The address is kept to show that asking for fewer layers than exist leaves them in place;
    // the number passed is a total to reach, not an amount to add.
    Array<uint32_t>* second = BitArray2dGetLayer(&bits, 2);
    BitArray2dAddLayers(&bits, 1);  // already there: nothing new
    EXPECT_EQ(BitArray2dGetLayer(&bits, 2), second);

    BitArray2dGrowWords(&bits, 6);
    BitArray2dGrowWords(&bits, 2);  // never shrinks
    // The cursor moves on with each call and the loop ends on null. The walk includes the first
    // layer's own words, so two added layers make three.
    BitArray2d* cursor = &bits;
    uint32_t layers = 0;
    while (Array<uint32_t>* layer = BitArray2dNextLayer(&cursor)) {
        ASSERT_EQ(layer->Count(), 7u);
        EXPECT_EQ((*layer)[6], 0u);
        ++layers;
    }
    EXPECT_EQ(layers, 3u);
    EXPECT_EQ(bits.words[3], 0x80000001u);
    EXPECT_EQ(BitArray2dGetLayer(&bits, 2)->At(1), 5u);
}

TEST(BitArray2dDeathTest, MissingLayerIsFatal) {
    EXPECT_EXIT(
        {
            BitArray2d bits;
            BitArray2dAddLayers(&bits, 1);
            BitArray2dGetLayer(&bits, 2);
        },
        testing::ExitedWithCode(1), "BitArray2d\\(74\\)");
}
