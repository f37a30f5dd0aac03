// The "Terrain" chunk: bloat of packed chunks written field by field by the
// tests' builder, and import of the expanded form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnData.h"
#include "Engine/Map/TrnTex.h"
#include "FuzzSeed.h"
#include "TrnTestBits.h"
#include "MapTestLog.h"

using namespace trntest;

namespace {

int32_t SlopedBlocks(uint32_t tile, uint32_t block) {
    return int32_t(100 * tile + 10 * (block % 8) + block / 8);
}

struct DataTest : testing::Test {
    MsProgress progress;
    void SetUp() override {
        MsProgressInit(&progress, nullptr, 0);
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MapLogSink);
        MsProgressFree(&progress);
    }
    static void Rect(const PackedTerrain& p, float rect[4]) {
        rect[0] = -6144;
        rect[3] = 3072;
        rect[2] = rect[0] + 96.0f * float(p.Width());
        rect[1] = rect[3] - 96.0f * float(p.Height());
    }
    bool Logged(const std::string& text) {
        for (const std::u16string& l : MapLogLines())
            if (l.find(std::u16string(text.begin(), text.end())) != std::u16string::npos)
                return true;
        return false;
    }
};

float F32At(const Array<uint8_t>& a, uint32_t at) {
    uint32_t bits = ByteLoad32(a.Data() + at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

TEST_F(DataTest, BloatWritesTheExpandedFormFieldByField) {
    PackedTerrain p;
    p.widthCode = 1;  // 64 x 32 cells, two tiles
    p.blockHeight = SlopedBlocks;
    std::vector<uint8_t> packed = p.Build();
    std::vector<uint8_t> seed = {0x00};  // packed
    seed.insert(seed.end(), packed.begin(), packed.end());
    FuzzSeedWrite("TrnDataFuzz", "two-tiles", seed.data(), seed.size());
    float rect[4];
    Rect(p, rect);
    Array<uint8_t> out;
    out.Append(uint8_t(0xEE));
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(packed.size()), packed.data(), &progress, out), 1u);
    ByteReader r(out.Data() + 1, out.Count() - 1);
    EXPECT_EQ(r.U32(), 0x87821134u);
    EXPECT_EQ(r.U32(), 17u);
    // Header: 26 bytes.
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_EQ(r.U32(), 26u);
    EXPECT_EQ(r.U32(), 64u);
    EXPECT_EQ(r.U32(), 32u);
    EXPECT_EQ(r.F32(), 5.0f * 3072.0f);
    EXPECT_FLOAT_EQ(r.F32(), 0.78539819f);  // 127 pi / 508
    EXPECT_EQ(r.U16(), 0x1234u);
    EXPECT_FLOAT_EQ(r.F32(), 0.4f);  // 51 x 2 / 255
    EXPECT_FLOAT_EQ(r.F32(), 0.8f);
    // Heights, tile-major: sample (x, y) of tile t is its block's DC.
    EXPECT_EQ(r.U8(), 1u);
    EXPECT_EQ(r.U32(), 64u * 32u * 4u);
    for (uint32_t t = 0; t < 2; ++t)
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x)
                ASSERT_EQ(r.F32(), float(SlopedBlocks(t, (y / 4) * 8 + x / 4)))
                    << t << " " << x << "," << y;
    EXPECT_EQ(r.U8(), 2u);
    EXPECT_EQ(r.U32(), 64u * 32u);
    EXPECT_TRUE(r.Skip(64 * 32));
    // Lists: u8 n, n bytes.
    const std::vector<std::vector<uint8_t>> lists = {{4, 3, 3, 1, 2}, {5, 3, 5, 0x7F, 2}};
    for (const auto& l : lists) {
        EXPECT_EQ(r.U8(), l[0]);
        EXPECT_EQ(r.U32(), 4u);
        for (size_t i = 1; i < l.size(); ++i) EXPECT_EQ(r.U8(), l[i]);
    }
    EXPECT_EQ(r.U8(), 3u);
    EXPECT_EQ(r.U32(), 64u * 32u / 4u);
    EXPECT_EQ(r.U8(), 0xE4u);
    EXPECT_TRUE(r.Skip(64 * 32 / 4 - 1));
    // Intensity: on the flat inside of a block under a 45-degree sun,
    // 255 (1 - (1 - sin 45)^4) = 253; the slope's faces lean by 10 or 1 units
    // over 96 and only move the value slightly.
    EXPECT_EQ(r.U8(), 9u);
    EXPECT_EQ(r.U32(), 64u * 32u);
    std::vector<uint8_t> intensity(64 * 32);
    r.Bytes(intensity.data(), intensity.size());
    EXPECT_EQ(intensity[32 * 1 + 1], 253);
    // Shadows: two records of 4 + 544 + 128 bytes.
    EXPECT_EQ(r.U8(), 7u);
    EXPECT_EQ(r.U32(), 2u * (4 + 544 + 128));
    EXPECT_EQ(r.U32(), 544u);
    EXPECT_EQ(r.U8(), 255u);
    EXPECT_TRUE(r.Skip(543 + 128 + 4 + 544 + 128));
    EXPECT_EQ(r.U8(), 255u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    Array<uint8_t> expanded;
    expanded.Append(uint8_t(0x01));  // expanded
    expanded.Append(out.Data() + 1, out.Count() - 1);
    FuzzSeedWrite("TrnDataFuzz", "two-tiles-expanded", expanded.Data(), expanded.Count());
}

TEST_F(DataTest, BloatVariantsOfListsShadowsAndShiny) {
    // Empty priority list: one byte consumed, no sub-chunk; shadow tag not 7:
    // empty records; shiny record copied.
    PackedTerrain p;
    p.priorities = {};
    p.shadows = false;
    p.shiny = true;
    std::vector<uint8_t> packed = p.Build();
    float rect[4];
    Rect(p, rect);
    Array<uint8_t> out;
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(packed.size()), packed.data(), &progress, out), 1u);
    // After ids (tag 2), directly the flags (tag 5).
    uint32_t at = 8 + 5 + 26 + 5 + 32 * 32 * 4;
    ASSERT_EQ(out[at], 2);
    at += 5 + 32 * 32;
    EXPECT_EQ(out[at], 5);
    at += 5 + 4;
    EXPECT_EQ(out[at], 3);
    at += 5 + 32 * 32 / 4;
    EXPECT_EQ(out[at], 9);
    at += 5 + 32 * 32;
    EXPECT_EQ(out[at], 7);
    EXPECT_EQ(ByteLoad32(out.Data() + at + 1), 132u);  // one empty record
    EXPECT_EQ(ByteLoad32(out.Data() + at + 5), 0u);
    at += 5 + 132;
    EXPECT_EQ(out[at], 3);
    EXPECT_EQ(ByteLoad32(out.Data() + at + 1), 17u);
    EXPECT_EQ(F32At(out, at + 6), 2.0f);
    EXPECT_EQ(out[at + 22], 255);
    // The import stops at the missing priority list.
    EXPECT_EQ(TrnDataImport(rect, 0, out.Count(), out.Data(), nullptr, &progress), nullptr);
    EXPECT_TRUE(Logged("Terrain: Failed to import data."));
}

TEST_F(DataTest, BloatRefusesDamagedChunks) {
    struct Case {
        const char* name;
        void (*change)(PackedTerrain&, std::vector<uint8_t>&, float rect[4]);
    } cases[] = {
        {"magic", [](PackedTerrain&, std::vector<uint8_t>& b, float*) { b[0] ^= 1; }},
        {"version", [](PackedTerrain&, std::vector<uint8_t>& b, float*) { b[4] = 16; }},
        {"bits 6-7", [](PackedTerrain&, std::vector<uint8_t>& b, float*) { b[6] ^= 0x40; }},
        {"cell size", [](PackedTerrain&, std::vector<uint8_t>& b, float*) { b[7] = 95; }},
        {"rectangle", [](PackedTerrain&, std::vector<uint8_t>&, float* r) { r[2] += 96; }},
        {"heights tag", [](PackedTerrain&, std::vector<uint8_t>& b, float*) { b[15] = 2; }},
        {"list width 0",
         [](PackedTerrain& p, std::vector<uint8_t>& b, float*) {
             p.priorityBits = 0;
             b = p.Build();
         }},
    };
    for (const Case& c : cases) {
        PackedTerrain p;
        std::vector<uint8_t> b = p.Build();
        float rect[4];
        Rect(p, rect);
        c.change(p, b, rect);
        Array<uint8_t> out;
        out.Append(uint8_t(9));
        EXPECT_EQ(TrnDataBloat(rect, uint32_t(b.size()), b.data(), &progress, out), 0u) << c.name;
        EXPECT_EQ(out.Count(), 1u) << c.name;
    }
    // Every cut of a whole chunk fails and leaves out as it was.
    PackedTerrain p;
    std::vector<uint8_t> b = p.Build();
    float rect[4];
    Rect(p, rect);
    for (size_t cut = 0; cut < b.size(); cut += (cut < 64 ? 1 : 97)) {
        Array<uint8_t> out;
        ASSERT_EQ(TrnDataBloat(rect, uint32_t(cut), b.data(), &progress, out), 0u) << cut;
        ASSERT_EQ(out.Count(), 0u);
    }
}

TEST_F(DataTest, HeaderCodesAtTheirLimits) {
    // Width code 255: 8192 cells (one tile row); height code 255: 0 cells.
    PackedTerrain wide;
    wide.widthCode = 255;
    std::vector<uint8_t> b = wide.Build();
    float rect[4];
    Rect(wide, rect);
    Array<uint8_t> out;
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(b.size()), b.data(), nullptr, out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 13), 8192u);
    PackedTerrain flat;
    flat.heightCode = 255;
    b = flat.Build();
    Rect(flat, rect);
    out.Clear();
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(b.size()), b.data(), nullptr, out), 1u);
    EXPECT_EQ(ByteLoad32(out.Data() + 17), 0u);
    // A grid without cells imports as nothing.
    EXPECT_EQ(TrnDataImport(rect, 0, out.Count(), out.Data(), nullptr, &progress), nullptr);
    // Sun code 254 is exactly pi / 2 and imports; 255 is above it.
    for (uint32_t code : {254u, 255u}) {
        PackedTerrain p;
        p.sunCode = code;
        b = p.Build();
        Rect(p, rect);
        out.Clear();
        ASSERT_EQ(TrnDataBloat(rect, uint32_t(b.size()), b.data(), nullptr, out), 1u);
        EXPECT_EQ(F32At(out, 8 + 5 + 12), code == 254 ? 1.5707964f : 1.5769806f);
        Terrain* t = TrnDataImport(rect, 0, out.Count(), out.Data(), nullptr, &progress);
        EXPECT_EQ(t != nullptr, code == 254) << code;
        if (t) TrnDestroy(t);
    }
}

TEST_F(DataTest, ImportBuildsTheTerrain) {
    PackedTerrain p;
    p.widthCode = 1;
    p.heightCode = 1;  // 64 x 64 cells, four tiles
    p.blockHeight = SlopedBlocks;
    p.ambientCode = 0;
    p.shiny = true;
    std::vector<uint8_t> packed = p.Build();
    float rect[4];
    Rect(p, rect);
    Array<uint8_t> out;
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(packed.size()), packed.data(), nullptr, out), 1u);
    // Expanded flags above 127 keep their low 7 bits: set the list to 200, 0x85, 3.
    const uint32_t flagsAt = 8 + 31 + 5 + 64 * 64 * 4 + 5 + 64 * 64 + 5 + 4;
    ASSERT_EQ(out[flagsAt], 5);
    ASSERT_EQ(out[flagsAt + 5], 3);
    out[flagsAt + 6] = 200;
    out[flagsAt + 7] = 0x85;
    // The meter's context is a 32-bit word: the values go to a vector of this file.
    static std::vector<float> seen;
    seen.clear();
    MsProgress meter;
    MsProgressInit(
        &meter, [](uint32_t, uint32_t, float v) { seen.push_back(v); }, 0);
    const char16_t names[] = u"shiny.tex\0grass.tex\0rock.tex\0";
    Terrain* t = TrnDataImport(rect, kTrnFlagShinyName | kTrnFlagVariant, out.Count(), out.Data(),
                               names, &meter);
    MsProgressFree(&meter);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Logged("Terrain: 64 x 64 cells, 2 textures."));
    EXPECT_EQ(t->width, 64u);
    EXPECT_EQ(t->height, 64u);
    EXPECT_EQ(t->rect[0], rect[0]);
    EXPECT_EQ(t->update.rangeChunks, 5u);
    EXPECT_EQ(t->tex.variant, 1u);
    // Tile 3 (column 1, row 1), block (2, 5) -> sample (32 + 9, 32 + 21).
    EXPECT_EQ(*t->map.heights.Cell(41, 53), float(SlopedBlocks(3, 5 * 8 + 2)));
    // Extra column copies column 63, extra row copies row 63, corner included.
    for (uint32_t y = 0; y < 64; ++y)
        ASSERT_EQ(*t->map.heights.Cell(64, y), *t->map.heights.Cell(63, y));
    for (uint32_t x = 0; x <= 64; ++x)
        ASSERT_EQ(*t->map.heights.Cell(x, 64), *t->map.heights.Cell(x, 63));
    EXPECT_EQ(*t->map.textureIds.Cell(64, 64), 1);
    // Tile ranges: tile 0 holds blocks 0..77 plus the next tiles' first samples.
    EXPECT_EQ(t->map.heights.ranges[0].lowest, 0.0f);
    EXPECT_EQ(t->map.heights.ranges[0].highest, 300.0f);  // sample (32, 32) of tile 3
    EXPECT_EQ(TrnMapGetSampleFlags(t, 5, 5), 0x85u & 127);
    uint32_t count = 0;
    const uint32_t* flags = TrnMapGetTextureFlags(t, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(flags[0], 200u & 127);
    EXPECT_EQ(t->map.cellBits.bits[0], 0xE4);
    uint8_t mask[kTrnShadowMaskBytes];
    EXPECT_EQ(TileShadowSetDecodeTile(&t->map.shadows, 1, 1, mask), 1u);
    EXPECT_EQ(t->map.shadows.blocks[128 * 3], 0x5A);
    // Texturing: ambient 0 is raised to 0.01; shiny values; the texture names.
    EXPECT_FLOAT_EQ(t->tex.ambient, 0.01f);
    EXPECT_FLOAT_EQ(t->tex.diffuse, 0.8f);
    EXPECT_EQ(t->tex.shadowColor, 0x12341234u);
    EXPECT_FLOAT_EQ(t->tex.sunAngle, 0.78539819f);
    EXPECT_EQ(t->tex.shinyNScale, 2.0f);
    EXPECT_EQ(t->tex.shinyHeight, 150.0f);
    EXPECT_EQ(t->tex.shinyScale, 4.0f);
    EXPECT_EQ(t->tex.shinyStrength, 0.5f);
    EXPECT_EQ(std::u16string(t->tex.shinyTextureName.Data()), u"shiny.tex");
    EXPECT_EQ(t->tex.textureCount, 2u);
    EXPECT_EQ(std::u16string(t->tex.textureNames.Data()), u"grass.tex");
    // Progress: one value a step, rising; the first step's share is 0.04.
    ASSERT_EQ(seen.size(), 11u);
    // The step shares (0.04, 0.1 x 6, 0.12 x 2, 0.04, 0.12) add up to 1.04:
    // scaled by that sum the first step ends at 0.04 / 1.04 and the last at 1.
    EXPECT_NEAR(seen[0], 0.04f / 1.04f, 1e-6);
    EXPECT_NEAR(seen[7], (0.04f + 0.6f + 0.12f) / 1.04f, 1e-5);
    EXPECT_NEAR(seen.back(), 1.0f, 1e-5);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;
    TrnDestroy(t);
}

TEST_F(DataTest, ImportRefusesDamagedExpandedData) {
    PackedTerrain p;
    std::vector<uint8_t> packed = p.Build();
    float rect[4];
    Rect(p, rect);
    Array<uint8_t> good;
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(packed.size()), packed.data(), nullptr, good), 1u);
    Terrain* t = TrnDataImport(rect, 0, good.Count(), good.Data(), nullptr, &progress);
    ASSERT_NE(t, nullptr);
    TrnDestroy(t);
    const uint32_t header = 8 + 5;  // header body
    const uint32_t ids = header + 26 + 5 + 32 * 32 * 4 + 5;
    struct Case {
        const char* name;
        uint32_t at, value;
    } cases[] = {
        {"width not a multiple of 32", header, 33}, {"negative range", header + 8 + 3, 0x80},
        {"texture id past the list", ids + 77, 3},  {"heights size short", header + 26 + 1, 0x10},
        {"end tag", good.Count() - 5, 254},
    };
    for (const Case& c : cases) {
        Array<uint8_t> bad;
        bad.Assign(good);
        bad[c.at] = uint8_t(c.value);
        MapLogLines().clear();
        EXPECT_EQ(TrnDataImport(rect, 0, bad.Count(), bad.Data(), nullptr, &progress), nullptr)
            << c.name;
        EXPECT_TRUE(Logged("Terrain: Failed to import data.")) << c.name;
    }
    for (uint32_t cut = 0; cut < good.Count(); cut += (cut < 64 ? 1 : 331))
        ASSERT_EQ(TrnDataImport(rect, 0, cut, good.Data(), nullptr, &progress), nullptr) << cut;
    // Shadow lengths beyond the body fail.
    Array<uint8_t> bad;
    bad.Assign(good);
    uint32_t shadows = good.Count() - 5 - (5 + 4 + 544 + 128);
    ASSERT_EQ(bad[shadows], 7);
    ByteStore32(bad.Data() + shadows + 5, 545);
    EXPECT_EQ(TrnDataImport(rect, 0, bad.Count(), bad.Data(), nullptr, &progress), nullptr);
}

TEST_F(DataTest, FlagListShorterThanTheTexturesReadsZeroBeyondItsEnd) {
    // Three textures, one flag: samples of texture 1 have no flag entry.
    PackedTerrain p;
    p.flags = {9};
    p.flagBits = 4;
    std::vector<uint8_t> packed = p.Build();
    float rect[4];
    Rect(p, rect);
    Array<uint8_t> out;
    ASSERT_EQ(TrnDataBloat(rect, uint32_t(packed.size()), packed.data(), nullptr, out), 1u);
    Terrain* t = TrnDataImport(rect, 0, out.Count(), out.Data(), nullptr, &progress);
    ASSERT_NE(t, nullptr);
    uint32_t count = 0;
    TrnMapGetTextureFlags(t, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(TrnMapGetSampleFlags(t, 0, 0), 0u);
    EXPECT_EQ(TrnMapGetSampleFlags(t, 32, 32), 0u);
    // Texture 0 has its flag.
    *t->map.textureIds.Cell(3, 4) = 0;
    EXPECT_EQ(TrnMapGetSampleFlags(t, 3, 4), 9u);
    TrnDestroy(t);
}

TEST(TrnTexIntensity, FlatGroundAndSlopesAwayFromTheSun) {
    // Default sun, 40 degrees: flat ground has t = sin 40 = 0.6428 and
    // 255 (1 - 0.3572^4) = 250.85 -> 251.
    const float light[3] = {0.76604444f, 0.0f, 0.64278764f};
    const float up[3] = {0, -96, 0}, left[3] = {-96, 0, 0}, centre[3] = {0, 0, 0},
                right[3] = {96, 0, 0}, down[3] = {0, 96, 0};
    EXPECT_EQ(TrnTexSampleIntensity(up, left, centre, right, down, light), 251);
    // z rising by 192 per 96 units eastwards: the normal leans to (-2, 0, 1),
    // so t = (-2 x 0.766 + 0.643) / sqrt 5 < 0 -> 0.
    const float l2[3] = {-96, 0, -192}, r2[3] = {96, 0, 192};
    EXPECT_EQ(TrnTexSampleIntensity(up, l2, centre, r2, down, light), 0);
    // Build over a 32 x 32 block of flat heights: every byte 251.
    Array<uint8_t> heights;
    heights.GrowCount(4096, true);
    const uint32_t size[2] = {32, 32};
    Array<uint8_t> out;
    TrnTexBuildIntensity(size, light, heights.Data(), &out);
    ASSERT_EQ(out.Count(), 1024u);
    for (uint8_t b : out) ASSERT_EQ(b, 251);
}
