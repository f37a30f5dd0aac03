// Terrain light maps: intensity of a sample, the shadow and light stages of
// a chunk's texture task (soft shadows, shadowed cells, corner
// interpolation per ring), the DXT5 encoding and the light texture lookup.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnLod.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnTask.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapTestLog.h"
#include "TrnTestTerrain.h"
#include "../graphics/GrTestDxt.h"

namespace {

struct LightTest : TrnTestChunkStage {
    void SetUp() override {
        // Flat with every intensity 255.
        Start(2);
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MapLogSink);
        TrnTestChunkStage::TearDown();
    }
    // Marks chunk sample (x, y) shadowed in the decoded mask.
    void Shadow(uint32_t x, uint32_t y) {
        t->tex.shadowBits[(y + 8) * 34 + (x + 8) / 8] |= uint8_t(0x80 >> ((x + 8) % 8));
    }
    uint8_t Light(uint32_t x, uint32_t y, uint32_t width) const {
        return t->tex.lightBuffer[y * width + x];
    }
    void RunPasses(uint32_t ring) {
        chunk->geometryWords[1] = ring;
        int32_t budget = 100000;
        while (task.stageWord < 0x10000) ASSERT_EQ(TrnTexLightPass(&t->tex, t, &task, &budget), 1u);
    }
};

}  // namespace

// Flat ground under the 40-degree sun: t = sin 40 = 0.6427876,
// 255 (1 - (1 - t)^4) = 255 (1 - 0.3572124^4) = 250.85 -> 251. A slope rising
// 2 units per unit towards the sun (z = 192 x, normal ~ (-2, 0, 1)) gives
// t = (0.643 - 2 x 0.766) / sqrt 5 < 0 -> 0.
TEST_F(LightTest, RelightComputesFlatAndAverted) {
    const uint32_t rect[4] = {0, 0, 33, 33};
    TrnTexRelightChunk(t, rect);
    EXPECT_EQ(*t->map.intensity.Cell(5, 5), 251);
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 64; ++x) *t->map.heights.Cell(x, y) = 192.0f * float(x);
    TrnTexRelightChunk(t, rect);
    EXPECT_EQ(*t->map.intensity.Cell(5, 5), 0);
    // Samples outside the rectangle keep their value.
    EXPECT_EQ(*t->map.intensity.Cell(40, 5), 255);
}

// One shadowed sample inside a ring-0 cell: 1-2-1 weights over 3 x 3, W = 16.
// Centre 255 x 12 / 16 = 191, edge neighbours 255 x 14 / 16 = 223,
// diagonals 255 x 15 / 16 = 239, the rest 255.
TEST_F(LightTest, RingZeroSoftShadow) {
    const uint32_t sx = 8 * 5 + 3, sy = 8 * 20 + 4;  // cell (5, 20), second pass
    Shadow(sx, sy);
    chunk->geometryWords[1] = 0;
    int32_t budget = 999;
    EXPECT_EQ(TrnTexLightPass(&t->tex, t, &task, &budget), 0u);
    EXPECT_EQ(budget, 999);
    budget = 2500;
    ASSERT_EQ(TrnTexLightPass(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(task.stageWord, 1u);
    ASSERT_EQ(TrnTexLightPass(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(task.stageWord, 0x10000u);
    EXPECT_EQ(budget, 500);  // each pass counted as 1000
    EXPECT_EQ(Light(sx, sy, 256), 191);
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        EXPECT_EQ(Light(sx + dx, sy + dy, 256), 223);
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, 1}, {1, -1}, {-1, 1}})
        EXPECT_EQ(Light(sx + dx, sy + dy, 256), 239);
    EXPECT_EQ(Light(sx + 2, sy, 256), 255);
    EXPECT_EQ(Light(0, 0, 256), 255);
    EXPECT_EQ(Light(255, 200, 256), 255);
    // The last sample row is outside the flat terrain's whole tiles (0): the
    // bottom texels fade towards it.
    EXPECT_LT(Light(0, 255, 256), 255);
}

TEST_F(LightTest, ShadowedCellFlagIsDark) {
    // Cell (1, 0): first byte of the tile's block, second bit from the top.
    const TileShadowRecord& rec = t->map.shadows.records[0];
    t->map.shadows.blocks[rec.block] |= 0x40;
    RunPasses(0);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 8; x < 16; ++x) ASSERT_EQ(Light(x, y, 256), 0) << x << "," << y;
    EXPECT_EQ(Light(7, 0, 256), 255);
    EXPECT_EQ(Light(16, 0, 256), 255);
    EXPECT_EQ(Light(8, 8, 256), 255);
}

// Corner interpolation at ring 2 (two texels a cell): corners A0 0, A1 100,
// B0 200 give 0, (0 + 100 + 1) >> 1 = 50, (0 + 200 + 1) >> 1 = 100 and
// (100 + 200 + 1) >> 1 = 150; ring 3 takes A0 and 16 of 64 shadowed samples
// leave 255 x 48 / 64 = 191.
TEST_F(LightTest, CornerInterpolationAndCellCounts) {
    *t->map.intensity.Cell(0, 0) = 0;
    *t->map.intensity.Cell(1, 0) = 100;
    *t->map.intensity.Cell(0, 1) = 200;
    *t->map.intensity.Cell(1, 1) = 77;
    RunPasses(2);
    EXPECT_EQ(Light(0, 0, 64), 0);
    EXPECT_EQ(Light(1, 0, 64), 50);
    EXPECT_EQ(Light(0, 1, 64), 100);
    EXPECT_EQ(Light(1, 1, 64), 150);

    task.stageWord = 0;
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 8; ++x) Shadow(8 * 3 + x, 8 * 7 + y);  // cell (3, 7)
    RunPasses(3);
    EXPECT_EQ(Light(3, 7, 32), 191);
    EXPECT_EQ(Light(0, 0, 32), 0);  // A0 of cell (0, 0)
    EXPECT_EQ(Light(1, 0, 32), 100);
}

// Encoding at ring 3 (32 x 32, 6 levels): alpha = 255 - light, colour half
// the shadow colour; level 1 averages 2 x 2 rounded down: {0, 255, 255, 255}
// -> 191, alpha 64.
TEST_F(LightTest, EncodeWritesAlphaAndAdvancesStage) {
    TrnTexSetShadowColor565(&t->tex, 0x1234);
    t->map.shadows.blocks[t->map.shadows.records[0].block] |= 0x80;  // cell (0, 0) dark
    RunPasses(3);
    int32_t budget = 37;
    EXPECT_EQ(TrnTexLightEncode(&t->tex, t, &task, &budget), 0u);
    budget = 38;
    ASSERT_EQ(TrnTexLightStep(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(task.phase, 3u);
    EXPECT_EQ(task.stageWord, 0u);
    ASSERT_NE(t->tex.lightImage, nullptr);
    const uint8_t* b0 = t->tex.lightImage[0];
    EXPECT_EQ(GrTestDxt5Alpha(b0, 0), 255u);
    for (uint32_t i = 1; i < 16; ++i) EXPECT_EQ(GrTestDxt5Alpha(b0, i), 0u) << i;
    EXPECT_EQ(ByteLoad32(b0 + 8), 0x12341234u);
    EXPECT_EQ(ByteLoad32(b0 + 12), 0u);
    EXPECT_EQ(GrTestDxt5Alpha(b0 + 16, 0), 0u);  // the next block is lit
    EXPECT_EQ(GrTestDxt5Alpha(t->tex.lightImage[1], 0), 64u);
    EXPECT_NE(t->tex.lightImage[5], nullptr);

    // A full-detail chunk goes on to texture creation; a second image is a fault.
    TrnTexFreeWorkImages(&t->tex);
    chunk->stateFlags |= kTrnChunkFullDetail;
    budget = 100;
    ASSERT_EQ(TrnTexLightEncode(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(task.phase, 5u);
}

TEST_F(LightTest, ShadowStageDecodesOrClearsDamagedMask) {
    std::memset(t->tex.shadowBits, 0xFF, sizeof t->tex.shadowBits);
    task.phase = 1;
    task.stageWord = 7;
    int32_t budget = 299;
    EXPECT_EQ(TrnTexShadowStep(&t->tex, t, &task, &budget), 0u);
    EXPECT_EQ(task.phase, 1u);
    budget = 300;
    ASSERT_EQ(TrnTexShadowStep(&t->tex, t, &task, &budget), 1u);
    EXPECT_EQ(budget, 0);
    EXPECT_EQ(task.phase, 2u);
    EXPECT_EQ(task.stageWord, 0u);
    for (uint8_t b : t->tex.shadowBits) ASSERT_EQ(b, 0);
    EXPECT_TRUE(MapLogLines().empty());

    // A mask whose first row is five bits long.
    TileShadowSet& s = t->map.shadows;
    s.records[0].offset = s.data.Count();
    s.records[0].length = 1;
    s.data.Append(5);
    std::memset(t->tex.shadowBits, 0xFF, sizeof t->tex.shadowBits);
    task.phase = 1;
    budget = 300;
    ASSERT_EQ(TrnTexShadowStep(&t->tex, t, &task, &budget), 1u);
    for (uint8_t b : t->tex.shadowBits) ASSERT_EQ(b, 0);
    ASSERT_EQ(MapLogLines().size(), 1u);
    EXPECT_NE(MapLogLines()[0].find(u"Shadow decompression failure"), std::u16string::npos);
}

TEST_F(LightTest, LightTextureLookup) {
    uint32_t level = 9;
    const uint32_t inFirst[2] = {31, 32}, inSecond[2] = {64, 0};
    EXPECT_EQ(TrnTexGetLightTexture(t, inFirst, &level), nullptr);
    EXPECT_EQ(level, 0u);  // the chunk exists but has no texture
    std::vector<uint8_t> white(4 * 4 * 2, 0xFF);
    uint8_t* table[2] = {white.data(), nullptr};
    const uint32_t size[2] = {4, 4};
    HGrTexture tex = GrTextureCreate(table, 2, size, 1, 0);
    ASSERT_NE(tex, nullptr);
    chunk->geometryWords[1] = 2;
    TrnChunkSetLightTexture(chunk, tex);
    HGrTexture got = TrnTexGetLightTexture(t, inFirst, &level);
    EXPECT_NE(got, nullptr);
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(GrTextureGetId(got), GrTextureGetId(tex));
    HandleClose(got);
    // The last sample column belongs to the last chunk, which does not exist.
    EXPECT_EQ(TrnTexGetLightTexture(t, inSecond, &level), nullptr);
    EXPECT_EQ(level, 0u);
    HandleClose(tex);
}

// Lit ground: a light map on the second chunk whose level 0 is all lit
// (alpha 0), level 1 all shadowed (alpha 255) and level 2 (64 texels a side,
// 48 units each) lit but for block (2, 1) and the single texel (21, 14).
TEST_F(LightTest, LitGroundReadsTheLightMapAtItsDetailLevel) {
    auto level = [](uint32_t side, uint8_t alpha) {
        std::vector<uint8_t> v((side / 4) * (side / 4) * 16, 0);
        for (size_t b = 0; b < v.size(); b += 16) v[b] = v[b + 1] = alpha;
        return v;
    };
    std::vector<uint8_t> l0 = level(256, 0), l1 = level(128, 255), l2 = level(64, 0);
    l2[16 * (1 * 16 + 2)] = l2[16 * (1 * 16 + 2) + 1] = 255;
    // Block (5, 3): alpha 0 and 255 (a0 <= a1), texel (1, 2) = number 9 takes
    // code 1 (bits 27..29 of the 48 index bits, byte 2 + 3, bit 3).
    uint8_t* single = &l2[16 * (3 * 16 + 5)];
    single[1] = 255;
    single[2 + 3] = 1u << 3;
    uint8_t* table[4] = {l0.data(), l1.data(), l2.data(), nullptr};
    const uint32_t size[2] = {256, 256};
    HGrTexture tex = GrTextureCreate(table, IMG_FORMAT_DXT5, size, 3, 0);
    ASSERT_NE(tex, nullptr);
    TrnChunk* second = TrnChunkSetGet(&t->chunks, 1, 0);
    TrnChunkSetLightTexture(second, tex);
    HandleClose(tex);

    // A point of the second chunk at fractions (u, v) from its top-left
    // corner (x 3072, y 3072); the fractions lie well inside their texels.
    auto at = [](float u, float v) {
        return std::array<float, 2>{3072 + 3072 * u, 3072 - 3072 * v};
    };
    const std::array<float, 2> block = at(0.16f, 0.094f);   // in block (2, 1)
    const std::array<float, 2> texel = at(0.338f, 0.228f);  // texel (21, 14)
    const std::array<float, 2> right = at(0.354f, 0.228f);  // texel (22, 14)
    const std::array<float, 2> below = at(0.338f, 0.245f);  // texel (21, 15)
    const std::array<float, 2> open = at(0.7f, 0.7f);
    const struct {
        uint32_t ring;
        std::array<float, 2> point;
        uint32_t lit;
    } cases[] = {
        {0, block, 0},
        {0, texel, 0},
        {0, right, 1},
        {0, below, 1},
        {0, open, 1},
        {1, open, 0},
        {1, right, 0},
        {2, block, 1},
        {2, texel, 1},
        {3, block, 1},
        // Outside the terrain rectangle (x1 and y1 are excluded).
        {0, {6144, 1000}, 0},
        {0, {-1, 1000}, 0},
        {0, {4000, 3072}, 0},
        // The first chunk has no light map.
        {2, {1000, 1000}, 0},
    };
    for (const auto& c : cases) {
        second->geometryWords[1] = c.ring;
        EXPECT_EQ(TrnQueryIsLit(t, c.point.data()), c.lit)
            << "ring " << c.ring << " at " << c.point[0] << ", " << c.point[1];
    }
    // The lower edge belongs to the chunk above it (fraction 1: texel 63).
    second->geometryWords[1] = 0;
    const float edge[2] = {4000, 0};
    EXPECT_EQ(TrnQueryIsLit(t, edge), 1u);
}
