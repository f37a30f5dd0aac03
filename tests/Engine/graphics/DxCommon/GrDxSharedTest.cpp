// The portable pieces both Direct3D back ends share: block placement, the
// matrix-index scan, the texture memory estimate, the 16-bit render-target
// test, format bits and the triangle depth sort.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxBuf.h"
#include "Engine/graphics/DxCommon/GrDxTex.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

TEST(GrDxBufTest, BlocksPlaceAllocationsAtTheirElementSize) {
    struct Case {
        uint32_t capacity, used, elementSize, size;
        bool fits;
        uint32_t offset, taken;
    } cases[] = {
        {1048576, 0, 1, 524287, true, 0, 524287},
        {262144, 36, 32, 64, true, 64, 92},  // 36 rounded up to 64: 28 bytes of padding
        {262144, 36, 12, 24, true, 36, 24},  // already aligned
        {100, 90, 12, 12, false, 0, 0},      // 96 + 12 > 100
        {100, 84, 12, 12, true, 84, 12},     // exactly full
        {100, 0, 0, 12, false, 0, 0},        // no element size
    };
    for (const Case& c : cases) {
        uint32_t offset = 0, taken = 0;
        EXPECT_EQ(GrDxBlockPlace(c.capacity, c.used, c.elementSize, c.size, &offset, &taken),
                  c.fits)
            << c.used << " " << c.elementSize;
        if (!c.fits) continue;
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(taken, c.taken);
    }
}

TEST(GrDxBufTest, TheLargestMatrixIndexOfAllVerticesCounts) {
    // Format 0x103: position, matrix index, one texture set (24 bytes).
    const uint32_t indices[] = {0, 7, 2};
    std::vector<uint8_t> data(3 * 24);
    for (uint32_t k = 0; k < 3; ++k) std::memcpy(&data[k * 24 + 12], &indices[k], 4);
    EXPECT_EQ(GrDxLargestMatrixIndex(data.data(), 0x103, 3), 7u);
    EXPECT_EQ(GrDxLargestMatrixIndex(data.data(), 0x103, 1), 0u);
    EXPECT_EQ(GrDxLargestMatrixIndex(data.data(), 0x103, 0), 0u);
}

TEST(GrDxBufTest, TrianglesSortFarthestFirst) {
    // Distances of vertices 0..5; triangles A = {0,1,2} (sum 11), B = {3,4,5} (sum 12).
    const float dist[6] = {1, 8, 2, 5, 4, 3};
    std::vector<uint16_t> idx = {0, 1, 2, 3, 4, 5};
    GrDxSortTriangles(idx.data(), 6, dist, 6, 0x40000);
    EXPECT_EQ(idx, (std::vector<uint16_t>{3, 4, 5, 0, 1, 2}));
    GrDxSortTriangles(idx.data(), 6, dist, 6, 0x80000);  // largest: A 8, B 5
    EXPECT_EQ(idx, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // One triangle is left as it is.
    std::vector<uint16_t> one = {2, 1, 0};
    GrDxSortTriangles(one.data(), 3, dist, 6, 0x20000);
    EXPECT_EQ(one, (std::vector<uint16_t>{2, 1, 0}));
}

TEST(GrDxTexTest, MemoryEstimate) {
    struct Case {
        uint32_t bits, width, height, levels, lod, bytes;
    } cases[] = {
        {32, 256, 256, 1, 0, 262144},
        {32, 256, 256, 1, 3, 262144},  // one level: the skip is ignored
        {32, 256, 256, 9, 0, 349525},  // 262144 * 4 / 3
        {32, 256, 256, 9, 1, 87381},   // 128 x 128: 65536 * 4 / 3
        {4, 256, 64, 9, 8, 0},         // both sides at least 1: 1 x 1 at 4 bits rounds to 0
        {16, 4, 1, 3, 2, 2},           // 1 x 1 at 16 bits: 2 bytes, 8/3 = 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(DxTextureBytes(c.bits, c.width, c.height, c.levels, c.lod), c.bytes)
            << c.bits << " " << c.width << " " << c.lod;
}

TEST(GrDxTexTest, SixteenBitTargetsNeedASixteenBitDisplay) {
    // Direct3D formats: 20 R8G8B8, 21 A8R8G8B8, 22 X8R8G8B8, 23 R5G6B5,
    // 24 X1R5G5B5, 25 A1R5G5B5, 26 A4R4G4B4, 30 X4R4G4B4.
    for (uint32_t f : {23u, 24u, 25u, 26u, 30u}) EXPECT_TRUE(DxTexRt16Allowed(f)) << f;
    for (uint32_t f : {0u, 20u, 21u, 22u, 27u, 28u, 29u}) EXPECT_FALSE(DxTexRt16Allowed(f)) << f;
}

TEST(GrDxTexTest, FormatBitsAndAlpha) {
    const uint32_t dxt1 = 0x31545844, dxt5 = 0x35545844;  // 'DXT1', 'DXT5'
    struct Case {
        uint32_t format, bits;
    } cases[] = {{20, 24}, {21, 32},  {22, 32},  {23, 16}, {28, 8},
                 {60, 16}, {dxt1, 4}, {dxt5, 8}, {50, 0}};
    for (const Case& c : cases) EXPECT_EQ(GrDxFormatBits(c.format), c.bits) << c.format;
    EXPECT_TRUE(GrDxFormatHasAlpha(IMG_FORMAT_DXT1));
    EXPECT_TRUE(GrDxFormatHasAlpha(IMG_FORMAT_A8));
    EXPECT_FALSE(GrDxFormatHasAlpha(IMG_FORMAT_XRGB8888));
    EXPECT_FALSE(GrDxFormatHasAlpha(IMG_FORMAT_RGB565));
}

}  // namespace
