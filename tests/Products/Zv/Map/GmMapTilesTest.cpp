// The map's picture tiles and explored area: the DXT1 split, the explored
// cells read within their words, the corner values, the tile meshes and the
// overview's alpha blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Products/Zv/Map/GmMapTiles.h"
#include "client/game/CharCliMap.h"

namespace {

// A DXT1 picture whose block (bx, by) holds {bx, by, 0xA5, 0x5A, ...} (never all zero).
std::vector<uint8_t> pTilePicture(uint32_t width, uint32_t height) {
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    std::vector<uint8_t> d(size_t(bw) * bh * 8, 0);
    for (uint32_t by = 0; by < bh; ++by)
        for (uint32_t bx = 0; bx < bw; ++bx) {
            uint8_t* b = d.data() + (size_t(by) * bw + bx) * 8;
            b[0] = uint8_t(bx);
            b[1] = uint8_t(by);
            b[2] = 0xA5;
            b[3] = 0x5A;
        }
    return d;
}

const uint8_t* pTileBlock(const std::vector<uint8_t>& tile, uint32_t bx, uint32_t by) {
    return tile.data() + (size_t(by) * 64 + bx) * 8;
}

bool pZeroBlock(const uint8_t* b) {
    static const uint8_t zero[8] = {};
    return std::memcmp(b, zero, 8) == 0;
}

TEST(GmMapSplitTest, A300By200PictureGivesTwoTilesPaddedWithZeros) {
    const std::vector<uint8_t> pic = pTilePicture(300, 200);  // 75 x 50 blocks
    GmMapDxtTiles t;
    ASSERT_TRUE(GmMapSplitDxt1(pic.data(), uint32_t(pic.size()), 300, 200, &t));
    EXPECT_EQ(t.cols, 2u);
    EXPECT_EQ(t.rows, 1u);
    ASSERT_EQ(t.tiles.size(), 2u);
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t by = 0; by < 64; ++by)
            for (uint32_t bx = 0; bx < 64; ++bx) {
                const uint8_t* b = pTileBlock(t.tiles[c], bx, by);
                const uint32_t srcX = c * 64 + bx;
                // The right tile holds 11 block columns of picture; the lower 14 block rows are
                // empty.
                if (srcX < 75 && by < 50) {
                    ASSERT_EQ(b[0], srcX) << c << " " << bx << " " << by;
                    ASSERT_EQ(b[1], by);
                    ASSERT_EQ(b[2], 0xA5);
                } else {
                    ASSERT_TRUE(pZeroBlock(b)) << c << " " << bx << " " << by;
                }
            }
}

TEST(GmMapSplitTest, BadSizesAndShortDataAreRefused) {
    const std::vector<uint8_t> pic = pTilePicture(256, 256);
    struct Case {
        uint32_t size, width, height;
    };
    const Case cases[] = {
        {uint32_t(pic.size()) - 1, 256, 256},  // truncated by a byte
        {uint32_t(pic.size()), 0, 256},
        {uint32_t(pic.size()), 256, 0},
        {uint32_t(pic.size()), 16385, 4},
        {uint32_t(pic.size()), 300, 300},  // more blocks than the data holds
    };
    for (const Case& c : cases) {
        GmMapDxtTiles t;
        EXPECT_FALSE(GmMapSplitDxt1(pic.data(), c.size, c.width, c.height, &t)) << c.width;
        EXPECT_TRUE(t.tiles.empty());
    }
    GmMapDxtTiles t;
    EXPECT_TRUE(GmMapSplitDxt1(pic.data(), uint32_t(pic.size()), 256, 256, &t));
    EXPECT_EQ(t.tiles.size(), 1u);
    // A picture of 5 x 5 texels has 2 x 2 blocks.
    const std::vector<uint8_t> odd = pTilePicture(5, 5);
    EXPECT_TRUE(GmMapSplitDxt1(odd.data(), uint32_t(odd.size()), 5, 5, &t));
    EXPECT_EQ(pTileBlock(t.tiles[0], 1, 1)[0], 1);
    EXPECT_TRUE(pZeroBlock(pTileBlock(t.tiles[0], 2, 0)));
}

// A 6 x 4 grid with the cells (x, y) of the list explored.
struct GridCells {
    std::vector<uint32_t> words = std::vector<uint32_t>(1, 0);
    GmMapCells cells;
    GridCells(std::initializer_list<std::pair<int, int>> explored, uint32_t w = 6, uint32_t h = 4) {
        words.assign((w * h + 31) / 32, 0);
        for (auto [x, y] : explored) words[(y * w + x) / 32] |= 1u << ((y * w + x) % 32);
        cells = {words.data(), uint32_t(words.size()), w, h};
    }
};

TEST(GmMapExploredTest, CornerValuesAreTheShareOfExploredCells) {
    struct Case {
        GridCells grid;
        int x, y;
        float corners[4];  // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {GridCells({{2, 2}}), 2, 2, {0.25f, 0.25f, 0.25f, 0.25f}},
        {GridCells({{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}),
         2,
         2,
         {1, 1, 1, 1}},
        {GridCells({{2, 2}}), 3, 2, {0.25f, 0, 0.25f, 0}},          // the right neighbour
        {GridCells({{2, 2}}), 2, 1, {0, 0, 0.25f, 0.25f}},          // the cell above
        {GridCells({{0, 0}}), 0, 0, {0.25f, 0.25f, 0.25f, 0.25f}},  // outside cells count as 0
        {GridCells({}), 2, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        float m[4];
        GmMapCornerValues(GmMapCellNeighbourhood(c.grid.cells, c.x, c.y), m);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(m[i], c.corners[i]) << c.x << " " << c.y << " " << i;
    }
}

TEST(GmMapExploredTest, BitsBeyondTheWordsReadAsUnexplored) {
    // The grid says 6 x 4 but only the first word arrived: cells 0-31 are known.
    std::vector<uint32_t> words = {0xFFFFFFFFu};
    const GmMapCells cells{words.data(), 1, 6, 8};
    EXPECT_EQ(GmMapCellExplored(cells, 1, 5), 1u);  // bit 31
    EXPECT_EQ(GmMapCellExplored(cells, 2, 5), 0u);  // bit 32: beyond the word
    EXPECT_EQ(GmMapCellExplored(cells, 5, 7), 0u);
    EXPECT_EQ(GmMapCellExplored(cells, -1, 0), 0u);
    EXPECT_EQ(GmMapCellExplored(cells, 6, 0), 0u);
    EXPECT_EQ(GmMapCellNeighbourhood(GmMapCells{}, 0, 0), 0u);
}

TEST(GmMapExploredTest, AGridThatDoesNotFitTheOverviewShowsNothing) {
    const uint32_t words[1] = {0xFFFFFFFFu};
    CharCliMapSetCells(16, 2, 1, words);
    // 16 cells take 64 overview texels.
    const GmMapCells fits = GmMapCellsFromCharCli(64);
    EXPECT_EQ(fits.width, 16u);
    EXPECT_EQ(GmMapCellExplored(fits, 3, 1), 1u);
    const GmMapCells wrong = GmMapCellsFromCharCli(128);
    EXPECT_EQ(wrong.width, 0u);
    EXPECT_EQ(GmMapCellExplored(wrong, 3, 1), 0u);
    CharCliMapShutdown();
    EXPECT_EQ(GmMapCellsFromCharCli(64).width, 0u);
}

TEST(GmMapExploredTest, AlphaBlocksRampOverTheCornerValues) {
    const GridCells g({{2, 2}});
    uint8_t block[8];
    // No explored neighbour: a clear block.
    GmMapCellAlphaBlock(g.cells, 5, 0, block);
    for (uint8_t b : block) EXPECT_EQ(b, 0);
    // The explored cell: every corner 0.25, floor(0.25 x 15) = 3 in every nibble.
    GmMapCellAlphaBlock(g.cells, 2, 2, block);
    for (uint8_t b : block) EXPECT_EQ(b, 0x33);
    // Its right neighbour: 0.25 on the left edge, 0 on the right; along a row
    // floor(0.25 (1 - s) 15) for s = 0, 0.25, 0.5, 0.75 gives 3, 2, 1, 0.
    GmMapCellAlphaBlock(g.cells, 3, 2, block);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(block[row * 2], 0x23) << row;
        EXPECT_EQ(block[row * 2 + 1], 0x01) << row;
    }
}

TEST(GmMapExploredTest, TileMeshesCarryTheCornerValues) {
    // Tile (1, 0) starts at cell 16; cell (17, 1) is explored.
    const GridCells g({{17, 1}}, 32, 16);
    std::vector<GmMapMeshVertex> v;
    std::vector<uint16_t> idx;
    GmMapBuildTileMesh(1, 0, g.cells, &v, &idx);
    ASSERT_EQ(v.size(), 16u * 16 * 4);
    ASSERT_EQ(idx.size(), 16u * 16 * 6);
    // The quad of cell (1, 1) of the tile: x from 512 + 32 to + 64, y from -32 down to -64.
    const GmMapMeshVertex* q = &v[(1 * 16 + 1) * 4];
    EXPECT_FLOAT_EQ(q[0].x, 544);
    EXPECT_FLOAT_EQ(q[0].y, -32);
    EXPECT_FLOAT_EQ(q[3].x, 576);
    EXPECT_FLOAT_EQ(q[3].y, -64);
    EXPECT_FLOAT_EQ(q[0].u, 1.0f / 16);
    EXPECT_FLOAT_EQ(q[3].v, 2.0f / 16);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(q[k].m0, 0.25f);
        EXPECT_FLOAT_EQ(q[k].m1, 0.25f);
    }
    // Triangles (0, 3, 2) and (0, 1, 3) of that quad.
    const uint16_t base = uint16_t((1 * 16 + 1) * 4);
    const uint16_t want[6] = {0, 3, 2, 0, 1, 3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[(1 * 16 + 1) * 6 + k], base + want[k]);
    // A far cell is unexplored.
    EXPECT_FLOAT_EQ(v[(10 * 16 + 10) * 4].m0, 0);
}

TEST(GmMapTileTest, FadeInAndStreamWindow) {
    // Weight 1 with 0.125 s of the fade left: half alpha, floor(0.5 x 255).
    EXPECT_EQ(GmMapTileAlpha(1.0f, 0.125f), 127u);
    EXPECT_EQ(GmMapTileAlpha(1.0f, 0.0f), 255u);
    EXPECT_EQ(GmMapTileAlpha(0.5f, 0.0f), 127u);
    EXPECT_EQ(GmMapTileAlpha(1.0f, 0.25f), 0u);
    struct Case {
        float size;
        uint32_t tiles;
    };
    for (const Case& c : {Case{512, 2}, Case{513, 3}, Case{100, 2}, Case{1024, 3}})
        EXPECT_EQ(GmMapStreamTiles(c.size), c.tiles) << c.size;
}

TEST(GmMapEdgeFadeTest, RampAndRings) {
    // Row r: 255 - floor(r x 255 / 31).
    EXPECT_EQ(GmMapEdgeFadeRamp(0), 255);
    EXPECT_EQ(GmMapEdgeFadeRamp(1), 247);
    EXPECT_EQ(GmMapEdgeFadeRamp(31), 0);
    const float inner[4] = {0, -512, 1024, 0}, outer[4] = {-50, -600, 1100, 40};
    GmMapFadeVertex v[12];
    uint16_t idx[48];
    GmMapEdgeFadeGeometry(inner, outer, 85, v, idx);
    // Rings of four corners (top-left, top-right, bottom-right, bottom-left): outer, inner, 85
    // inside.
    EXPECT_FLOAT_EQ(v[0].x, -50);
    EXPECT_FLOAT_EQ(v[0].y, 40);
    EXPECT_FLOAT_EQ(v[6].x, 1024);
    EXPECT_FLOAT_EQ(v[6].y, -512);
    EXPECT_FLOAT_EQ(v[8].x, 85);
    EXPECT_FLOAT_EQ(v[8].y, -85);
    EXPECT_FLOAT_EQ(v[10].x, 939);
    EXPECT_FLOAT_EQ(v[10].y, -427);
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(v[k].u, 0.5f / 32);    // solid
    for (int k = 8; k < 12; ++k) EXPECT_FLOAT_EQ(v[k].v, 31.5f / 32);  // clear
    // 16 triangles, each joining two neighbouring rings.
    for (int t = 0; t < 16; ++t) {
        int lo = 12, hi = -1;
        for (int k = 0; k < 3; ++k)
            lo = std::min(lo, int(idx[t * 3 + k]) / 4), hi = std::max(hi, int(idx[t * 3 + k]) / 4);
        EXPECT_EQ(hi - lo, 1) << t;
    }
}

}  // namespace

namespace {

TEST(GmMapOverviewTest, TextureSideIsFourTexelsACell) {
    // T = W x 64 / Ow: 16 cells of 4 texels a tile.
    const struct {
        uint32_t w, ow, side;
    } cases[] = {
        {1, 1, 64},         {4, 2, 128}, {32, 2, 1024}, {3, 1, 0} /* 192 */, {64, 1, 0} /* 4096 */,
        {1, 32, 0} /* 2 */, {4, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GmMapOverviewTexSize(c.w, c.ow), c.side) << c.w << " / " << c.ow;
}

// Two overview textures of side 64 side by side over a 32 x 16 cell grid:
// texture (1, 0) starts at cell 16. Cells 16..18 x 4..6 are explored, so
// cell (17, 5) has all nine neighbours explored (every alpha 15: bytes 0xFF),
// cell (16, 10) none (zeros); only alpha halves of blocks inside the asked
// rectangle change.
TEST(GmMapOverviewTest, AlphaGoesIntoTheBlocksOfItsTextureOnly) {
    std::vector<uint32_t> bits(16, 0);  // 32 x 16 bits
    for (uint32_t y = 4; y <= 6; ++y)
        for (uint32_t x = 16; x <= 18; ++x) bits[(y * 32 + x) / 32] |= 1u << ((y * 32 + x) % 32);
    const GmMapCells cells{bits.data(), uint32_t(bits.size()), 32, 16};
    std::vector<uint8_t> tex(16 * 16 * 16, 0xAB);
    const int32_t rect[4] = {0, 0, 32, 11};  // rows 0..10 of both textures
    GmMapOverviewAlpha(cells, 64, 1, 0, rect, tex.data());
    auto block = [&](uint32_t bx, uint32_t by) { return tex.data() + (by * 16 + bx) * 16; };
    const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, none[8] = {};
    EXPECT_EQ(std::memcmp(block(1, 5), full, 8), 0);
    EXPECT_EQ(std::memcmp(block(0, 10), none, 8), 0);
    EXPECT_TRUE(std::all_of(block(1, 5) + 8, block(1, 5) + 16, [](uint8_t b) { return b == 0xAB; }))
        << "the colour half stays";
    EXPECT_TRUE(std::all_of(block(0, 11), block(0, 11) + 16, [](uint8_t b) { return b == 0xAB; }))
        << "row 11 lies outside the rectangle";
    // Texture (0, 0) over cells 0..15: cell (15, 5) has explored neighbours
    // on its right only (three of nine): its ramp starts at 0 on the left.
    std::vector<uint8_t> left(16 * 16 * 16, 0);
    GmMapOverviewAlpha(cells, 64, 0, 0, rect, left.data());
    const uint8_t* edge = left.data() + (5 * 16 + 15) * 16;
    EXPECT_EQ(edge[0] & 0x0F, 0) << "left column";
    EXPECT_GT(edge[1] >> 4, 0) << "right column";
}

// The levels' weights: z 0 the overview alone at full alpha with the target
// icon; z 1 the tiles alone (the arrow when placed); between, the tiles at
// z^(1/4) x opacity and the overview at (1 - z) x opacity over them.
TEST(GmMapViewWeightsTest, LevelsByDetailBlendAndOpacity) {
    const GmMapViewWeights out = GmMapViewGetWeights(0, 1, true);
    EXPECT_TRUE(out.overview && out.middleUnderOverview && !out.detail && out.targetIcon);
    EXPECT_EQ(out.overviewAlpha, 255u);
    EXPECT_EQ(out.pattern, 0u);
    EXPECT_EQ(out.backgroundA, 255u);

    const GmMapViewWeights in = GmMapViewGetWeights(1, 1, true);
    EXPECT_TRUE(in.detail && !in.overview && !in.targetIcon);
    EXPECT_FLOAT_EQ(in.tileWeight, 1.0f);
    EXPECT_EQ(in.pattern, 255u);
    EXPECT_EQ(in.backgroundA, 0u);  // 1 - 0.25 x 5 below 0
    EXPECT_TRUE(GmMapViewGetWeights(1, 1, false).targetIcon);

    // z 0.5, opacity 0.8: tiles 0.5^0.25 x 0.8 = 0.6727; overview and marker
    // floor(0.5 x 0.8 x 255) = 102; pattern floor(0.4 x 255) = 102; background
    // A clamp(1 + 0.25 x 5) x 0.8 x 255 = 204.
    const GmMapViewWeights half = GmMapViewGetWeights(0.5f, 0.8f, true);
    EXPECT_TRUE(half.detail && half.overview && !half.middleUnderOverview && half.targetIcon);
    EXPECT_NEAR(half.tileWeight, 0.6727f, 1e-4);
    EXPECT_EQ(half.overviewAlpha, 102u);
    EXPECT_EQ(half.markerAlpha, 102u);
    EXPECT_EQ(half.pattern, 102u);
    EXPECT_EQ(half.backgroundA, 204u);
    EXPECT_EQ(half.frame, 204u);
    // Background A: half at z 0.85 (1 - 0.1 x 5), gone from 0.95.
    EXPECT_EQ(GmMapViewGetWeights(0.85f, 1, false).backgroundA, 127u);
    EXPECT_EQ(GmMapViewGetWeights(0.95f, 1, false).backgroundA, 0u);
}

// s = min(W, H) / 12; A's slot 0 moves by (-0.01 t, 0.01 t) at scale s, its
// slot 1 by half that at 1.5 s, B's slot like A's slot 0 at 3 s.
TEST(GmMapViewWeightsTest, BackgroundsScrollWithTime) {
    const GmMapScroll s = GmMapBackgroundScroll(10, 36, 24);
    EXPECT_FLOAT_EQ(s.ax, -0.1f);
    EXPECT_FLOAT_EQ(s.ay, 0.1f);
    EXPECT_FLOAT_EQ(s.aScale, 2.0f);
    EXPECT_FLOAT_EQ(s.a1x, -0.05f);
    EXPECT_FLOAT_EQ(s.a1y, 0.05f);
    EXPECT_FLOAT_EQ(s.a1Scale, 3.0f);
    EXPECT_FLOAT_EQ(s.bScale, 6.0f);
}

}  // namespace
