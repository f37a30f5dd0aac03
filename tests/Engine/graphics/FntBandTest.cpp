#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/FntBand.h"
#include "Engine/graphics/FntGeo.h"

namespace {

// An image whose visible window gives the logical size {w, h}.
void Logical(FntBandImage* img, uint32_t w, uint32_t h) {
    img->window[2] = w - 2;
    img->window[3] = h - 1;
    FntBandAlloc(img, 1);
}

TEST(FntBandTest, InitClipsTheWindowAndAllocates) {
    // 64 x 16 pixels shown 16 units tall: 64 units wide, at {10, 20}.
    const uint32_t size[2] = {64, 16};
    const float origin[2] = {10, 20};
    const float clip[4] = {26, 24, 58, 32};
    FntBandImage img;
    FntBandInit(&img, 16, origin, clip, size, 1);
    // x0 = 26 - 10 = 16; x1 = ceil(58 - 10) = 48; y1 = 16 - (24 - 20) = 12;
    // y0 = 36 - 32 = 4 (row 0 at the top).
    EXPECT_EQ(img.window[0], 16u);
    EXPECT_EQ(img.window[1], 4u);
    EXPECT_EQ(img.window[2], 48u);
    EXPECT_EQ(img.window[3], 12u);
    // Logical {34, 9}: mipmapped to 64 x 16 with 7 levels.
    EXPECT_EQ(img.width, 64u);
    EXPECT_EQ(img.height, 16u);
    EXPECT_EQ(img.levelCount, 7u);
    EXPECT_EQ(img.levels[1] - img.levels[0], 64 * 16);
    EXPECT_EQ(img.levels[6] - img.levels[5], 2 * 1);  // 64 >> 5 = 2, 16 >> 5 -> 1
    EXPECT_EQ(img.buffer.Count(), 64u * 16 + 32 * 8 + 16 * 4 + 8 * 2 + 4 + 2 + 1);

    const float away[4] = {200, 0, 300, 100};  // entirely to the right
    FntBandInit(&img, 16, origin, away, size, 0);
    EXPECT_EQ(img.window[2], 0u);
    EXPECT_EQ(img.width, 4u);  // logical {2, 1}, at least 4
    EXPECT_EQ(img.height, 4u);
    EXPECT_EQ(img.levelCount, 1u);
    const uint32_t zero[2] = {0, 16};
    FntBandInit(&img, 16, origin, clip, zero, 0);
    EXPECT_EQ(img.window[3], 0u);
}

TEST(FntBandTest, PageLayouts) {
    struct Case {
        uint32_t w, h, pages, page[2], last[2];
    } cases[] = {
        {600, 64, 1, {256, 256}, {256, 256}},  // 3 strips, 4 cells: lastCells 3
        {100, 16, 1, {128, 16}, {128, 16}},    // log2 difference 3 keeps the height
        {100, 8, 1, {128, 16}, {128, 16}},     // difference 4: the height doubles
        // 5 strips, 2 cells a page: the last page holds one strip of
        // 1100 - 5 x 255 + 255 = 80 columns, at least the image height wide.
        {1100, 128, 3, {256, 256}, {128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        FntBandImage img;
        Logical(&img, c.w, c.h);
        uint32_t pages, page[2], last[2], levels, lastLevels;
        FntBandLayout(&img, &pages, page, last, &levels, &lastLevels);
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(page[0], c.page[0]);
        EXPECT_EQ(page[1], c.page[1]);
        EXPECT_EQ(last[0], c.last[0]);
        EXPECT_EQ(last[1], c.last[1]);
        EXPECT_LE(lastLevels, img.levelCount);
    }
}

TEST(FntBandTest, StripsOverlapByOneColumn) {
    FntBandImage img;
    Logical(&img, 600, 64);  // window {0, 0, 598, 63}, width 256
    uint32_t size[2];
    int32_t rect[4], right;
    ASSERT_TRUE(FntBandStrip(&img, 0, size, rect, &right));
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{-1, 0, 255, 63}));
    EXPECT_EQ(size[0], 256u);
    EXPECT_EQ(right, 254);
    ASSERT_TRUE(FntBandStrip(&img, 1, nullptr, rect, nullptr));
    EXPECT_EQ(rect[0], 254);
    ASSERT_TRUE(FntBandStrip(&img, 2, size, rect, &right));
    EXPECT_EQ(rect[0], 509);
    EXPECT_EQ(rect[2], 599);   // cut to x1 + 1
    EXPECT_EQ(size[0], 128u);  // next power of two of 90
    EXPECT_EQ(size[1], 64u);
    EXPECT_FALSE(FntBandStrip(&img, 3, size, nullptr, nullptr));

    uint32_t page, origin[2];
    FntBandCell(&img, 5, &page, origin);
    EXPECT_EQ(page, 1u);
    EXPECT_EQ(origin[0], 0u);
    EXPECT_EQ(origin[1], 64u);

    uint32_t clear[2] = {10, 3};
    img.levels[0][29] = 7;
    img.levels[0][30] = 9;
    EXPECT_EQ(FntBandClear(&img, clear), img.levels[0]);
    EXPECT_EQ(img.levels[0][29], 0);
    EXPECT_EQ(img.levels[0][30], 9);
}

TEST(FntGeoTest, QuadsPerStrip) {
    FntBandImage img;
    Logical(&img, 600, 64);
    const float pen[3] = {0, 0, 0.5f}, clipOrigin[2] = {-100, 2};
    const uint32_t size[2] = {600, 64};
    Array<FntVertex> v;
    Array<uint16_t> x;
    Array<uint32_t> starts;
    FntGeoBuild(pen, clipOrigin, 32, size, &img, 3, &v, &x, &starts);
    ASSERT_EQ(v.Count(), 12u);
    ASSERT_EQ(x.Count(), 18u);
    ASSERT_EQ(starts.Count(), 2u);
    EXPECT_EQ(starts[0], 0u);
    EXPECT_EQ(starts[1], 12u);
    // Scale 32 / 64 = 0.5; the pen is raised to y 2. Strip 0 is 256 wide and
    // 63 high: x 0 .. 255 x 0.5, y 2 .. 2 + 31.5.
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[0].y, 33.5f);
    EXPECT_FLOAT_EQ(v[1].x, 127.5f);
    EXPECT_FLOAT_EQ(v[3].y, 2);
    EXPECT_FLOAT_EQ(v[3].z, 0.5f);
    // Strip 1 starts where strip 0 ended and sits in the cell at y 64 of a
    // 256 x 256 page.
    EXPECT_FLOAT_EQ(v[4].x, 127.5f);
    EXPECT_FLOAT_EQ(v[4].u, 0);
    EXPECT_FLOAT_EQ(v[4].v, 0.25f);
    EXPECT_FLOAT_EQ(v[7].u, 1);
    EXPECT_FLOAT_EQ(v[7].v, 127.0f / 256);
    // Strip 2: 90 columns (509 .. 599).
    EXPECT_FLOAT_EQ(v[9].x, 255.0f + 89 * 0.5f);
    EXPECT_FLOAT_EQ(v[9].u, 90.0f / 256);
    EXPECT_EQ(std::vector<uint16_t>(x.begin() + 12, x.end()),
              (std::vector<uint16_t>{8, 9, 10, 10, 9, 11}));
}

}  // namespace
