// The compass's map texture: the window of texels around the centre, the
// strips a move uncovers, and where each block's picture comes from.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Products/Zv/Map/Compass.h"
#include "Products/Zv/Map/CompassMap.h"

namespace {

// A map of 256 x 256 texels (96 world units each).
const float kMapRect[4] = {0, 0, 24576, 24576};

// A DXT1 picture whose block (bx, by) holds {bx, by, tag, ...}.
CompassDxtImage pTaggedImage(uint32_t texels, uint8_t tag) {
    CompassDxtImage i;
    i.width = i.height = texels;
    const uint32_t n = texels / 4;
    i.blocks.resize(size_t(n) * n * 8);
    for (uint32_t by = 0; by < n; ++by)
        for (uint32_t bx = 0; bx < n; ++bx) {
            uint8_t* b = i.blocks.data() + (by * n + bx) * 8;
            b[0] = uint8_t(bx);
            b[1] = uint8_t(by);
            b[2] = tag;
        }
    return i;
}

CompassDxtImage pFillImage() { return {1, 1, std::vector<uint8_t>(8, 0x11)}; }

TEST(CompassMapWindowTest, TheWindowCoversTheRangeOnMultiplesOf32) {
    struct Case {
        Vector2 centre;
        CompassTexelRect window;
    } cases[] = {
        // (12288 -/+ 4500) / 96 = 81.1 .. 174.9: 64 .. 192 on both axes (y from the top).
        {{12288, 12288}, {64, 64, 192, 192}},
        // 13933 + 4500 = 18433 / 96 = 192.01: the right edge moves on to 224.
        {{13933, 12288}, {96, 64, 224, 192}},
        // The top-left corner: -46.9 .. 46.9 texels.
        {{0, 24576}, {-64, -64, 64, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(CompassMapWindowFor(c.centre, kMapRect), c.window);
}

TEST(CompassMapWindowTest, OnlyUncoveredStripsAreWritten) {
    struct Case {
        CompassTexelRect prev, next;
        std::vector<CompassTexelRect> strips;
    } cases[] = {
        {{64, 64, 192, 192}, {96, 64, 224, 192}, {{192, 64, 224, 192}}},  // east: one strip
        {{64, 64, 192, 192}, {32, 64, 160, 192}, {{32, 64, 64, 192}}},    // west
        {{64, 64, 192, 192}, {64, 32, 192, 160}, {{64, 32, 192, 64}}},    // north (up)
        {{64, 64, 192, 192},
         {96, 96, 224, 224},  // diagonal
         {{96, 192, 224, 224}, {192, 96, 224, 192}}},
        {{0, 0, 0, 0}, {0, 0, 128, 128}, {{0, 0, 128, 128}}},  // first use
        {{0, 0, 0, 0}, {-64, -64, 64, 64}, {{-64, -64, 64, 0}, {-64, 0, 64, 64}}},
    };
    for (const Case& c : cases) {
        CompassTexelRect out[4];
        const uint32_t n = CompassMapStrips(c.prev, c.next, out);
        ASSERT_EQ(n, c.strips.size());
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(out[i], c.strips[i]) << i;
    }
}

TEST(CompassMapTest, AMoveEastWritesOneStripOf32Columns) {
    CCompassMap map(kMapRect, pTaggedImage(256, 7), pFillImage());
    ASSERT_TRUE(map.Update({12288, 12288}));
    EXPECT_EQ(map.Stamp(), 1u);
    // Texel (100, 120) is block (25, 30) of the map picture.
    EXPECT_EQ(map.BlockAt(100, 120)[0], 25);
    EXPECT_EQ(map.BlockAt(100, 120)[1], 30);
    EXPECT_EQ(map.BlockAt(100, 120)[2], 7);
    // A small move keeps the window: nothing written, no new texture.
    EXPECT_FALSE(map.Update({12400, 12300}));
    EXPECT_EQ(map.Stamp(), 1u);

    // Columns 192..223 take the places of 64..95 (mod 128); 96..191 stay.
    const std::vector<uint8_t> kept(map.BlockAt(100, 120), map.BlockAt(100, 120) + 8);
    ASSERT_TRUE(map.Update({13933, 12288}));
    EXPECT_EQ(map.Stamp(), 2u);
    EXPECT_EQ(map.BlockAt(200, 120)[0], 50);  // 200 / 4
    EXPECT_EQ(map.BlockAt(200, 120)[1], 30);
    EXPECT_EQ(map.BlockAt(72, 120)[0], 50);  // the same place of the texture
    EXPECT_EQ(std::vector<uint8_t>(map.BlockAt(100, 120), map.BlockAt(100, 120) + 8), kept);
}

TEST(CompassMapTest, OutsideTheGridIsFillAndSmallPicturesRepeat) {
    struct Case {
        CompassDxtImage mapImage, fill;
        int32_t x, y;
        uint8_t b0, b2;
    } cases[] = {
        {pTaggedImage(256, 7), pFillImage(), -8, 8, 0x11, 0x11},  // left of the map
        {pTaggedImage(256, 7), pFillImage(), 8, -8, 0x11, 0x11},  // above it
        {pTaggedImage(256, 7), {}, -8, 8, 0xFF, 0xFF},            // no fill: transparent
        {pTaggedImage(64, 9), pFillImage(), 40, 8, 10, 9},        // 40 in a 64 picture
        {{}, pFillImage(), 40, 8, 0x11, 0x11},                    // no picture at all
    };
    for (const Case& c : cases) {
        CCompassMap map(kMapRect, c.mapImage, c.fill);
        ASSERT_TRUE(map.Update({0, 24576}));
        EXPECT_EQ(map.BlockAt(c.x, c.y)[0], c.b0) << c.x << "," << c.y;
        EXPECT_EQ(map.BlockAt(c.x, c.y)[2], c.b2) << c.x << "," << c.y;
    }
    // 100 in a 64-texel picture is texel 36: block 9.
    CCompassMap map(kMapRect, pTaggedImage(64, 9), pFillImage());
    ASSERT_TRUE(map.Update({12288, 12288}));
    EXPECT_EQ(map.BlockAt(100, 120)[0], 9);
    EXPECT_EQ(map.BlockAt(100, 120)[1], 14);  // 120 mod 64 = 56
}

TEST(CompassMapTest, TheTextureTurnsWithTheViewAroundTheCentre) {
    CCompassMap map(kMapRect, {}, pFillImage());
    float rows[2][4], scale = 0;
    map.TextureTransform({12288, 6144}, {0.6f, 0.8f}, rows, &scale);
    // 12288 / (128 x 96) = 1; (24576 - 6144) / 12288 = 1.5; 4500 / 12288 = 0.3662.
    EXPECT_FLOAT_EQ(rows[0][0], 0.8f);
    EXPECT_FLOAT_EQ(rows[0][1], 0.6f);
    EXPECT_FLOAT_EQ(rows[0][3], 1.0f);
    EXPECT_FLOAT_EQ(rows[1][0], 0.6f);
    EXPECT_FLOAT_EQ(rows[1][1], -0.8f);
    EXPECT_FLOAT_EQ(rows[1][3], 1.5f);
    EXPECT_NEAR(scale, 0.366211f, 1e-5f);
}

std::vector<std::pair<int32_t, int32_t>> g_tilesRead;
// World tile (1, 0) has an image tagged 1; every other tile has none.
bool pReadTile(int32_t tx, int32_t ty, CompassDxtImage* out) {
    g_tilesRead.push_back({tx, ty});
    if (tx != 1 || ty != 0) return false;
    *out = pTaggedImage(512, 1);
    return true;
}

TEST(CompassMapTest, TilesComeFromTheWorldMapAroundTheMapsGridRectangle) {
    // A map of 1024 x 256 texels whose texel (0, 0) is texel (600, 100) of the
    // world's tiles: map x 0-423 lies on tile column 1, from 424 on, column 2.
    const float wide[4] = {0, 0, 98304, 24576};
    const int32_t grid[4] = {600, 100, 1624, 356};
    g_tilesRead.clear();
    CCompassMap map(wide, {}, pFillImage());
    map.SetTiles(grid, pReadTile);
    // Centre x 43200: texels (43200 -/+ 4500) / 96 = 403.1 .. 496.9, window 384 .. 512.
    ASSERT_TRUE(map.Update({43200, 12288}));
    // Map texel (400, 100) is tile texel (1000 - 512, 200) = (488, 200): block (122, 50).
    const uint8_t* b = map.BlockAt(400, 100);
    EXPECT_EQ(b[0], 122);
    EXPECT_EQ(b[1], 50);
    EXPECT_EQ(b[2], 1);
    // Map texel 430 lies on tile (2, 0), which has no image: the fill shows.
    EXPECT_EQ(map.BlockAt(430, 100)[0], 0x11);
    // Each tile is read once for all its blocks.
    EXPECT_EQ(g_tilesRead.size(), 2u);
    // A grid rectangle of no width shows the fill everywhere.
    const int32_t none[4] = {5, 5, 5, 9};
    CCompassMap flat(wide, {}, pFillImage());
    flat.SetTiles(none, pReadTile);
    ASSERT_TRUE(flat.Update({43200, 12288}));
    EXPECT_EQ(flat.BlockAt(400, 100)[0], 0x11);
}

}  // namespace

namespace {

// A palettized picture (a 4 x 4 colour-mapped TGA: 256 entries of 24 bits,
// every texel entry 1, pure red) loads as one DXT1 block; its palette lives in
// the image's block and goes with it (freeing it apart was a heap fault).
TEST(CompassPictureTest, APalettizedPictureLoadsAsOneBlock) {
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    std::vector<uint8_t> tga = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 4, 0, 4, 0, 8, 0x20};
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t bgr[3] = {0, 0, uint8_t(i == 1 ? 255 : 0)};
        tga.insert(tga.end(), bgr, bgr + 3);
    }
    tga.insert(tga.end(), 16, 1);
    char16_t name[4];
    FileMakeName(0x777, name);
    uint32_t error = 0;
    HFile f = FileOpen(name, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FileWrite(f, tga.data(), uint32_t(tga.size())), 1u);
    HandleClose(f);
    const CompassDxtImage image = CompassLoadDxtNamed(name, true, false);
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 4u);
    ASSERT_EQ(image.blocks.size(), 8u);
    // The first end colour of the block is RGB565 red: full red, no green
    // (the encoder may set blue's lowest bit to order the two ends).
    EXPECT_EQ((image.blocks[0] | image.blocks[1] << 8) & 0xFFE0, 0xF800);
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace
