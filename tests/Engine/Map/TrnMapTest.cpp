// The terrain object and its grids: creation, flat data, tile ranges, tile
// shadow sets and cell bits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnCodecShadow.h"
#include "FuzzSeed.h"

// Checks how the cell counts come out of a rectangle in 96-unit cells, and which rectangles are
// refused. The limit of 4096 columns is inclusive: 4097 is refused, as are a negative width and a
// NaN edge, while a zero width still gives 64 columns.
TEST(TrnCreate, SizesTheGridFromTheRectangle) {
    struct Case {
        const char* name;
        float x0, y0, x1, y1;
        uint32_t width, height;  // 0: refused
    } cases[] = {
        {"0 wide", 0, 0, 0, 3072, 64, 32},
        {"100 cells wide", 1000, -500, 1000 + 9600, -500 + 6144, 128, 64},
        {"4096 cells", 0, 0, 96 * 4096, 96 * 32, 4096, 32},
        {"4097 cells", 0, 0, 96 * 4097, 96 * 32, 0, 0},
        {"negative", 0, 0, -96, 3072, 0, 0},
        {"not a number", 0, 0, __builtin_nanf(""), 3072, 0, 0},
    };
    for (const Case& c : cases) {
        const float rect[4] = {c.x0, c.y0, c.x1, c.y1};
        Terrain* t = TrnCreate(rect, 0);
        // A refused rectangle gives a null terrain, so the case ends before anything is read or
        // destroyed.
        if (c.width == 0) {
            EXPECT_EQ(t, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->width, c.width) << c.name;
        EXPECT_EQ(t->height, c.height) << c.name;
        // Chunks are 32 cells a side, so the counts must divide evenly: the 100 cells asked for
        // become 128, which is 4 chunks.
        EXPECT_EQ(t->chunksAcross, c.width / 32);
        EXPECT_EQ(t->chunksDown, c.height / 32);
        // The top-left corner stays; right and bottom follow the grid.
        EXPECT_EQ(t->rect[0], c.x0);
        EXPECT_EQ(t->rect[3], c.y1) << c.name;
        // The right edge comes from the enlarged grid, not from the request: 1000 + 96 * 128 =
        // 13288 where 10600 was passed in.
        EXPECT_EQ(t->rect[2], c.x0 + 96.0f * float(c.width)) << c.name;
        EXPECT_EQ(t->rect[1], c.y1 - 96.0f * float(c.height)) << c.name;
        TrnDestroy(t);
    }
}

// Creates a 64 x 32 terrain and checks its starting data grid by grid. The value 0x20 passed at
// creation has to show up as texture variant 1.
TEST(TrnCreate, NewTerrainIsFlatWithZeroEdges) {
    const float rect[4] = {0, 0, 96 * 64, 96 * 32};
    Terrain* t = TrnCreate(rect, 0x20);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->zero, 0u);
    EXPECT_EQ(t->tex.variant, 1u);
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 64; ++x) {
            // Grids hold one more column and row than there are cells. That extra edge starts at 0
            // while the full tiles stand at -100, so the terrain is not level at its right and
            // bottom borders.
            float expect = (x == 64 || y == 32) ? 0.0f : -100.0f;
            ASSERT_EQ(*t->map.heights.Cell(x, y), expect) << x << "," << y;
            ASSERT_EQ(TrnMapGetSampleFlags(t, x, y), 0u);
        }
    // Light: 0.7 sin 40 degrees + 0.55 is above 1, so 255 in every full tile.
    EXPECT_EQ(*t->map.intensity.Cell(0, 0), 255);
    EXPECT_EQ(*t->map.intensity.Cell(63, 31), 255);
    EXPECT_EQ(*t->map.intensity.Cell(64, 0), 0);
    uint32_t count = 0;
    const uint32_t* flags = TrnMapGetTextureFlags(t, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(flags[0], 0u);
    // Every tile: the all-clear mask (272 rows of 255, 18) and a zero block.
    for (uint32_t ty = 0; ty < 1; ++ty)
        for (uint32_t tx = 0; tx < 2; ++tx) {
            uint8_t mask[kTrnShadowMaskBytes];
            // The filler value proves that decoding writes the whole mask: a byte left untouched
            // would still read 0x77.
            std::memset(mask, 0x77, sizeof mask);
            EXPECT_EQ(TileShadowSetDecodeTile(&t->map.shadows, tx, ty, mask), 1u);
            for (uint8_t b : mask) ASSERT_EQ(b, 0);
            EXPECT_EQ(t->map.shadows.records[tx].length, 544u);
        }
    Array<uint8_t> stored;
    TileShadowSetWrite(&t->map.shadows, &stored);
    // Two tiles, each stored as a 4-byte length, 544 bytes of rows and a 128-byte block: 1352
    // bytes.
    EXPECT_EQ(stored.Count(), 2u * (4 + 544 + 128));
    // Tile bounds: the second tile reaches the zero column.
    float box[6];
    TrnMapGetTileBounds(&t->map, t->rect, 1, 0, box);
    const float expect[6] = {3072, 0, 6144, 3072, -100, 0};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(box[i], expect[i]) << i;
    TrnToggleDisplay(t);
    EXPECT_EQ(t->display, 1u);
    TrnToggleDisplay(t);
    EXPECT_EQ(t->display, 0u);
    uint32_t size[2];
    Array<float> heights;
    // The copy leaves out the extra column and row, so it has 64 * 32 values and no zeros from the
    // edge.
    TrnMapCopyHeights(t, size, &heights);
    EXPECT_EQ(size[0], 64u);
    EXPECT_EQ(size[1], 32u);
    ASSERT_EQ(heights.Count(), 64u * 32u);
    for (float h : heights) ASSERT_EQ(h, -100.0f);
    TrnDestroy(t);
}

TEST(TrnMap, GridsPlaceTheExtraRowAndColumnInSharedPages) {
    // 64 x 1056 cells: 33 tile rows, so the extra column spans two pages.
    TerrainMap m;
    TrnMapConstruct(&m, 64, 1056);
    // Every sample cell is distinct memory.
    std::vector<float*> cells;
    // Fill the whole grid first and compare in a second pass: if two cells shared memory, the
    // later write would spoil the earlier value. With x at most 64, y * 100 + x is different for
    // each cell.
    for (uint32_t y = 0; y <= 1056; ++y)
        for (uint32_t x = 0; x <= 64; ++x) {
            *m.heights.Cell(x, y) = float(y * 100 + x);
            cells.push_back(m.heights.Cell(x, y));
        }
    for (uint32_t y = 0; y <= 1056; ++y)
        for (uint32_t x = 0; x <= 64; ++x)
            ASSERT_EQ(*m.heights.Cell(x, y), float(y * 100 + x)) << x << "," << y;
    // A tile's range includes the next tile's first row and column.
    *m.heights.Cell(32, 5) = 9999;
    *m.heights.Cell(10, 32) = -5;
    // The rectangle counts tiles and excludes its end, so this updates tile 0 alone. Its own 32 x
    // 32 samples run from 0 to 3131; -5 and 9999 can only come from row 32 and column 32.
    const uint32_t rect[4] = {0, 0, 1, 1};
    TrnMapUpdateTileRanges(&m, rect);
    EXPECT_EQ(m.heights.ranges[0].lowest, -5.0f);
    EXPECT_EQ(m.heights.ranges[0].highest, 9999.0f);
    TrnMapDestruct(&m);
}

// Builds the stored bytes by hand, reads them, and expects writing to give the same bytes back.
// Each tile is a little-endian length, that many bytes of rows, then a 128-byte block.
TEST(TrnMap, TileShadowsAndCellBitsReadTheirStoredForms) {
    TileShadowSet set;
    TileShadowSetConstruct(&set, 2, 1);
    std::vector<uint8_t> stored;
    auto put32 = [&](uint32_t v) {
        for (uint32_t i = 0; i < 4; ++i) stored.push_back(uint8_t(v >> (8 * i)));
    };
    // Tile 0: first row all ones, the rest clear; tile 1: empty mask.
    put32(545);
    stored.insert(stored.end(), {0, 255, 18});
    for (uint32_t r = 1; r < 272; ++r) stored.insert(stored.end(), {255, 18});
    stored.insert(stored.end(), 128, 0xA1);
    // A length of 0 is valid: the block follows at once, and the read succeeds although decoding
    // this tile's mask later returns 0.
    put32(0);
    stored.insert(stored.end(), 128, 0xB2);
    // The seed is tile 0's rows alone, so it starts after the 4-byte length.
    FuzzSeedWrite("TrnShadowFuzz", "first-row-set", stored.data() + 4, 545);
    ByteReader r(stored.data(), stored.size());
    ASSERT_EQ(TileShadowSetRead(&set, &r), 1u);
    EXPECT_TRUE(r.AtEnd());
    uint8_t mask[kTrnShadowMaskBytes];
    ASSERT_EQ(TileShadowSetDecodeTile(&set, 0, 0, mask), 1u);
    EXPECT_EQ(mask[0], 0xFF);
    // A mask row is 34 bytes, so byte 33 ends the set first row and byte 34 begins the clear
    // second one.
    EXPECT_EQ(mask[33], 0xFF);
    EXPECT_EQ(mask[34], 0x00);
    EXPECT_EQ(TileShadowSetDecodeTile(&set, 1, 0, mask), 0u);  // no rows at all
    EXPECT_EQ(set.blocks[0], 0xA1);
    EXPECT_EQ(set.blocks[128], 0xB2);
    Array<uint8_t> back;
    TileShadowSetWrite(&set, &back);
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), stored);
    // A length past the data, or a block cut short, fails the read.
    for (size_t cut : {size_t(3), size_t(100), stored.size() - 1}) {
        ByteReader shortR(stored.data(), cut);
        EXPECT_EQ(TileShadowSetRead(&set, &shortR), 0u) << cut;
    }
    std::vector<uint8_t> huge = stored;
    // The length becomes 0x7FFFFFFF, far more than the bytes that remain.
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;
    ByteReader hugeR(huge.data(), huge.size());
    EXPECT_EQ(TileShadowSetRead(&set, &hugeR), 0u);

    // Cell bits: 64 x 64 cells, tile-major in, row-major out (pitch 16).
    CellBitsMap cb;
    cb.width = cb.height = 64;
    // Four cells share a byte, so 64 x 64 cells take 1024 bytes, 16 to a row.
    cb.bits.GrowCount(64 * 64 / 4, true);
    std::vector<uint8_t> in;
    for (uint32_t tile = 0; tile < 4; ++tile)
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t b = 0; b < 8; ++b) in.push_back(uint8_t(tile << 6 | row << 1 | (b & 1)));
    ByteReader cr(in.data(), in.size());
    ASSERT_EQ(CellBitsMapRead(&cb, &cr), 1u);
    // Tile 3 (column 1, row 1), its row 7, byte 1: row 39, byte 8 + 1.
    EXPECT_EQ(cb.bits[39 * 16 + 9], uint8_t(3 << 6 | 7 << 1 | 1));
    EXPECT_EQ(cb.bits[0], 0);
    ByteReader shortCr(in.data(), in.size() - 1);
    EXPECT_EQ(CellBitsMapRead(&cb, &shortCr), 0u);
}

// Walks height rectangles whose right and bottom ends are excluded. A run stops at a 32-cell tile
// border because cells are contiguous only within a tile: columns 30 to 34 give runs of 2 and 3.
TEST(TrnMap, IteratorsWalkRectanglesRunByRun) {
    const float rect[4] = {0, 0, 96 * 64, 96 * 64};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    for (uint32_t y = 0; y <= 64; ++y)
        for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = float(1000 * y + x);
    struct Case {
        uint32_t rect[4];
        std::vector<uint32_t> runs;  // run lengths of the first row
    } cases[] = {
        {{0, 0, 65, 65}, {32, 32, 1}}, {{30, 31, 35, 34}, {2, 3}}, {{64, 60, 65, 65}, {1}},
        {{5, 64, 40, 65}, {27, 8}},    {{7, 7, 7, 9}, {}},
    };
    for (const Case& c : cases) {
        TrnMapIter it = TrnMapIterHeights(t, c.rect);
        std::vector<uint32_t> firstRow;
        uint32_t cells = 0;
        // The iterator already stands on its first run when it is created, hence the do-while. An
        // empty rectangle still enters the body once, with run length 0.
        do {
            if (it.runLength && it.y == c.rect[1]) firstRow.push_back(it.runLength);
            for (uint32_t i = 0; i < it.runLength; ++i, ++cells)
                ASSERT_EQ(it.run[i], float(1000 * it.y + it.x + i)) << it.x << "," << it.y;
        } while (TrnMapIterNext(&it));
        EXPECT_EQ(firstRow, c.runs) << c.rect[0] << "," << c.rect[1];
        EXPECT_EQ(cells, (c.rect[2] - c.rect[0]) * (c.rect[3] - c.rect[1]));
        // A finished walk leaves the position at 0, 0, so x and y must be read before the step
        // that ends it.
        EXPECT_EQ(it.x, 0u);
        EXPECT_EQ(it.y, 0u);
    }
    // Texture ids and any byte grid walk the same way.
    const uint32_t r[4] = {31, 0, 33, 1};
    TrnMapIterB ids = TrnMapIterTextureIds(t, r);
    EXPECT_EQ(ids.runLength, 1u);
    EXPECT_EQ(ids.run, t->map.textureIds.Cell(31, 0));
    // Column 100 lies beyond the 65 sample columns: the iterator starts with an empty run and
    // cannot advance.
    const uint32_t outside[4] = {100, 0, 101, 1};
    TrnMapIterB none = TrnMapIterBytes(&t->map.intensity, outside);
    EXPECT_EQ(none.runLength, 0u);
    EXPECT_EQ(TrnMapIterNext(&none), 0u);
    TrnDestroy(t);
}
