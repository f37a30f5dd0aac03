/*
 * Tests mip chain arithmetic and the allocator that places an image in one block of memory: a
 * table of level pointers, an optional palette, then the levels from smallest to largest. The
 * layout tests compare byte offsets from the start of the block, and the validator must accept the
 * same layout only with matching arguments. Resizing tests mark each level with its own byte value
 * to see where it ends up. Impossible sizes return null, while bad formats end the process. An
 * image or a whole cube is released with a single MemFree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

// The size of one table slot, a pointer. Offsets are given in slots so that they hold for both
// 32-bit and 64-bit builds.
constexpr uint32_t kWord = sizeof(ImgImage);

// Distance in bytes from the start of the allocation to a level's data.
uint32_t Offset(ImgImage* image, uint32_t level) {
    return static_cast<uint32_t>(image[level] - reinterpret_cast<uint8_t*>(image));
}

TEST(ImgCalc, MipCount) {
    struct Case {
        // The count comes from the longer side, and not by plain halving. In these cases a side of
        // one and a half times a power of two counts as the next power: 3 like 4, 6 like 8, 12
        // like 16. 5 is nearer to 4 and gives 3 levels.
        uint32_t w, h, levels;
    } cases[] = {
        {256, 256, 9},       {256, 64, 9}, {1, 1, 1},     {5, 2, 3},   {6, 2, 4},
        {3, 1, 3},           {2, 1, 2},    {1, 4096, 13}, {12, 12, 5}, {0x80000000u, 1, 32},
        {0xFFFFFFFFu, 7, 33}};
    for (const Case& c : cases) {
        ImgSize s{c.w, c.h};
        EXPECT_EQ(ImgCalcMipCount(&s), c.levels) << c.w << "x" << c.h;
    }
}

TEST(ImgCalc, LevelBytes) {
    ImgSize s{256, 256};
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_DXT1, &s, 0), 32768u);
    // Levels 7 and 8 are 2x2 and 1x1, yet each still takes a whole block.
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_DXT1, &s, 7), 8u);
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_DXT1, &s, 8), 8u);
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_DXT5, &s, 8), 16u);
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_RGB888, &s, 8), 3u);
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_ARGB8888, &s, 40), 4u);  // far past the chain: 1x1
    // Sizes beyond 32 bits are computed without overflow; beyond 64 bits they saturate.
    ImgSize big{0xFFFFFFFFu, 3};
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_ARGB8888, &big, 0), 0xFFFFFFFFull * 3 * 4);
    ImgSize huge{0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_ARGB8888, &huge, 0), ~0ull);
    EXPECT_EQ(ImgCalcLevelBytes(IMG_FORMAT_DXT1, &huge, 0), ~0ull);
}

TEST(ImgMem, LayoutOfFourByFour) {
    ImgSize s{4, 4};
    ImgImage* image = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 3, nullptr);
    ASSERT_NE(image, nullptr);
    // Three levels still get a table of 12 slots, as do the one-level and five-level tables in the
    // tests below. The unused slots must be null.
    const uint32_t head = 12 * kWord;
    EXPECT_EQ(Offset(image, 2), head);
    // Level 2 is one 4-byte pixel and level 1 is 2x2, 16 bytes, so level 0 starts at 4 + 16 = 20.
    // Its 64 bytes end at 84.
    EXPECT_EQ(Offset(image, 1), head + 4);
    EXPECT_EQ(Offset(image, 0), head + 20);
    for (uint32_t i = 3; i < 12; ++i) EXPECT_EQ(image[i], nullptr);
    EXPECT_GE(MemSize(image), head + 84);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &s, 3, 0), 1u);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &s, 2, 0), 0u);
    // In RGB 565 the last level takes 2 bytes instead of 4, so level 1 would have to start two
    // bytes earlier.
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_RGB565, &s, 3, 0), 0u);
    MemFree(image);
}

TEST(ImgMem, Dxt1FullChain) {
    ImgSize s{256, 256};
    // A level count of 0 asks for the full chain, nine levels here.
    ImgImage* image = ImgImageAlloc(IMG_FORMAT_DXT1, &s, 0, nullptr);
    ASSERT_NE(image, nullptr);
    const uint32_t head = 14 * kWord;  // 9 levels + 5
    EXPECT_EQ(Offset(image, 8), head);
    EXPECT_EQ(Offset(image, 7), head + 8);
    // Levels 8, 7 and 6 measure 1x1, 2x2 and 4x4, one 8-byte block each.
    EXPECT_EQ(Offset(image, 6), head + 16);
    EXPECT_EQ(image[9], nullptr);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_DXT1, &s, 0, 0), 1u);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_DXT1, &s, 99, 0),
              1u);  // above the chain = full chain
    MemFree(image);
}

TEST(ImgMem, Palette) {
    ImgSize s{8, 8};
    // A non-null marker, so the test can see that the allocator writes this pointer in both cases:
    // an address for P 8, null for a format without a palette.
    uint8_t* palette = reinterpret_cast<uint8_t*>(1);
    ImgImage* p8 = ImgImageAlloc(IMG_FORMAT_P8, &s, 1, &palette);
    ASSERT_NE(p8, nullptr);
    EXPECT_EQ(palette, reinterpret_cast<uint8_t*>(p8) + 12 * kWord);
    // The palette takes 1024 bytes, 4 for each of the 256 index values, and lies between the table
    // and the levels.
    EXPECT_EQ(Offset(p8, 0), 12 * kWord + 1024);
    EXPECT_EQ(ImgImageValidate(p8, IMG_FORMAT_P8, &s, 1, 1), 1u);
    // Read without a palette, the palette's bytes would have to be zero table words.
    std::memset(palette, 0xAB, 1024);
    EXPECT_EQ(ImgImageValidate(p8, IMG_FORMAT_P8, &s, 1, 0), 0u);
    MemFree(p8);

    palette = reinterpret_cast<uint8_t*>(1);
    ImgImage* rgb = ImgImageAlloc(IMG_FORMAT_RGB565, &s, 1, &palette);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(Offset(rgb, 0), 12 * kWord);
    EXPECT_EQ(ImgImageValidate(rgb, IMG_FORMAT_RGB565, &s, 1, 1),
              1u);  // ignored without a palette format
    MemFree(rgb);
}

TEST(ImgMem, RefusesAbsurdAndEmptySizes) {
    uint8_t* palette = nullptr;
    ImgSize empty{0, 16};
    EXPECT_EQ(ImgImageAlloc(IMG_FORMAT_ARGB8888, &empty, 0, &palette), nullptr);
    // 65536 * 65536 * 4 is 2^34 bytes. The request is answered with null and does not end the
    // process.
    ImgSize huge{65536, 65536};
    EXPECT_EQ(ImgImageAlloc(IMG_FORMAT_ARGB8888, &huge, 1, nullptr), nullptr);
    ImgSize wide{0xFFFFFFFFu, 0xFFFFFFFFu};
    EXPECT_EQ(ImgImageAlloc(IMG_FORMAT_DXT1, &wide, 0, nullptr), nullptr);
    EXPECT_EQ(ImgCubeAlloc(IMG_FORMAT_ARGB8888, &huge, 1), nullptr);
    ImgSize s{16, 16};
    ImgImage* image = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 0, nullptr);
    // On failure the old image is neither freed nor changed, so the caller still owns it and must
    // free it.
    EXPECT_EQ(ImgImageSetLevels(image, IMG_FORMAT_ARGB8888, &huge, 0), nullptr);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &s, 0, 0), 1u);  // untouched
    MemFree(image);
}

// Fills every level with a byte pattern naming the level.
void FillLevels(ImgImage* image, ImgFormat format, const ImgSize* size, uint32_t levels,
                uint8_t base) {
    for (uint32_t i = 0; i < levels; ++i)
        std::memset(image[i], base + i, static_cast<size_t>(ImgCalcLevelBytes(format, size, i)));
}

TEST(ImgMem, SetLevelsKeepsCommonLevels) {
    ImgSize s{256, 256};
    ImgImage* image = ImgImageAlloc(IMG_FORMAT_ARGB8888, &s, 0, nullptr);
    FillLevels(image, IMG_FORMAT_ARGB8888, &s, 9, 10);

    ImgSize grown{512, 512};
    image = ImgImageSetLevels(image, IMG_FORMAT_ARGB8888, &grown, 10);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &grown, 10, 0), 1u);
    // Levels are matched by their dimensions, not their number: the old 256x256 level 0, filled
    // with 10, is now level 1. The new level 0 has no earlier contents, so the loop starts at 1.
    for (uint32_t i = 1; i < 10; ++i) {
        uint64_t bytes = ImgCalcLevelBytes(IMG_FORMAT_ARGB8888, &grown, i);
        EXPECT_EQ(image[i][0], 10 + i - 1) << i;
        // The last byte is checked too, which catches a level copied only in part.
        EXPECT_EQ(image[i][bytes - 1], 10 + i - 1) << i;
    }

    ImgSize shrunk{256, 256};
    image = ImgImageSetLevels(image, IMG_FORMAT_ARGB8888, &shrunk, 9);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &shrunk, 9, 0), 1u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(image[i][0], 10 + i) << i;

    ImgSize half{128, 128};
    image = ImgImageSetLevels(image, IMG_FORMAT_ARGB8888, &half, 8);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ImgImageValidate(image, IMG_FORMAT_ARGB8888, &half, 8, 0), 1u);
    // The 256x256 level was dropped, so level 0 is now the old level 1, filled with 11.
    for (uint32_t i = 0; i < 8; ++i) {
        uint64_t bytes = ImgCalcLevelBytes(IMG_FORMAT_ARGB8888, &half, i);
        EXPECT_EQ(image[i][0], 11 + i) << i;
        EXPECT_EQ(image[i][bytes - 1], 11 + i) << i;
    }
    EXPECT_EQ(ImgImageSetLevels(image, IMG_FORMAT_ARGB8888, &half, 8),
              image);  // same count: unchanged
    MemFree(image);
}

TEST(ImgMem, Cube) {
    ImgSize s{16, 16};
    ImgImage** cube = ImgCubeAlloc(IMG_FORMAT_DXT5, &s, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(ImgCubeValidate(cube, IMG_FORMAT_DXT5, &s, 0), 1u);
    EXPECT_EQ(ImgCubeValidate(cube, IMG_FORMAT_DXT5, &s, 3), 0u);
    const uint8_t* block = reinterpret_cast<uint8_t*>(cube);
    // Six face pointers come first, and the table of face 0 follows them directly.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(cube[0]), block + 6 * kWord);
    for (uint32_t f = 0; f < 6; ++f) {
        // Each face is laid out like an image: its table, then its levels smallest first.
        EXPECT_EQ(cube[f][4], reinterpret_cast<uint8_t*>(cube[f]) + 12 * kWord);
        // Levels 4 and 3 are 1x1 and 2x2, one 16-byte block each.
        EXPECT_EQ(cube[f][3], cube[f][4] + 16);
        EXPECT_EQ(cube[f][5], nullptr);
        std::memset(cube[f][0], f, 256);  // level 0 of DXT5 at 16x16: 16 blocks of 16 bytes
    }
    // Checked only after all six faces are filled, so a face overlapping another's level 0 would
    // show the wrong number in its last byte.
    for (uint32_t f = 0; f < 6; ++f) EXPECT_EQ(cube[f][0][255], f);
    // The faces live in the same allocation and must not be freed one by one.
    MemFree(cube);
}

TEST(ImgMemDeathTest, BadArgumentsAreFatal) {
    ImgSize s{4, 4};
    EXPECT_EXIT(ImgImageAlloc(23, &s, 0, nullptr), testing::ExitedWithCode(1), "ImgMem");
    // P 8 is a valid format for an image, but a cube does not accept a palette format.
    EXPECT_EXIT(ImgCubeAlloc(IMG_FORMAT_P8, &s, 0), testing::ExitedWithCode(1), "ImgMem");
}

}  // namespace
