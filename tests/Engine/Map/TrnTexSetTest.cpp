// The terrain texture set: atlas slots, names reused ignoring case, the
// per-chunk corner order, the choice of a cell's layers and their atlas
// coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnTexFile.h"
#include "MapTestLog.h"
#include "TrnTestTerrain.h"

namespace {

// Names one after another, each 0-terminated.
std::u16string NameList(std::initializer_list<std::u16string> names) {
    std::u16string all;
    for (const std::u16string& n : names) {
        all += n;
        all.push_back(0);
    }
    return all;
}

struct SetTest : testing::Test {
    Terrain* t = nullptr;
    void SetUp() override {
        t = TrnTestTwoChunks();
        ASSERT_NE(t, nullptr);
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MapLogSink);
        TrnDestroy(t);
    }
    void Priorities(std::vector<uint8_t> p) {
        TrnMapSetTexturePriorities(&t->map, uint32_t(p.size()), p.data());
    }
    // Texture ids of the four corners of cell (x, y).
    void Corners(uint32_t x, uint32_t y, const uint8_t ids[4]) {
        *t->map.textureIds.Cell(x, y) = ids[0];
        *t->map.textureIds.Cell(x + 1, y) = ids[1];
        *t->map.textureIds.Cell(x, y + 1) = ids[2];
        *t->map.textureIds.Cell(x + 1, y + 1) = ids[3];
    }
};

float Pair(const uint8_t* vertices, uint32_t vertex, uint32_t set, uint32_t k) {
    float f;
    std::memcpy(&f, vertices + 56 * vertex + 24 + 8 * set + 4 * k, 4);
    return f;
}

}  // namespace

// slots = count + 1 up to a power of two 2^k: 2^(k - k/2) columns, 2^(k/2) rows.
TEST(TrnTexAtlasCreate, SlotsColumnsAndRows) {
    struct Case {
        uint32_t count, columns, rows;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {3, 2, 2}, {4, 4, 2}, {7, 4, 2}, {8, 4, 4}, {63, 8, 8}};
    for (const Case& c : cases) {
        TrnTexAtlas a;
        TrnTexAtlasCreate(&a, c.count);
        EXPECT_EQ(a.columns, c.columns) << c.count;
        EXPECT_EQ(a.rows, c.rows) << c.count;
        EXPECT_FLOAT_EQ(a.texelU, 1.0f / float(256 * c.columns));
        EXPECT_FLOAT_EQ(a.texelV, 1.0f / float(256 * c.rows));
        EXPECT_NE(a.texture, nullptr);
        // The blank slot took slot 0; the cursor stands on slot 1.
        EXPECT_FLOAT_EQ(a.blankCenterU, 0.5f / float(c.columns));
        EXPECT_EQ(a.column, c.columns > 1 ? 1u : 0u);
        HandleCloseSafe(a.texture);
    }
}

TEST_F(SetTest, NamesReusedIgnoringCaseAndMissingFilesWhite) {
    std::u16string names = NameList({u"grass.dds", u"rock.dds", u"GRASS.DDS"});
    TrnTexSetTextures(&t->tex, 3, names.data());
    ASSERT_EQ(t->tex.textures.Count(), 3u);
    EXPECT_EQ(t->tex.textures[0], t->tex.textures[2]);
    EXPECT_NE(t->tex.textures[0], t->tex.textures[1]);
    EXPECT_EQ(TrnTexFindTexture(&t->tex, u"Rock.dds"), t->tex.textures[1]);
    ASSERT_EQ(t->tex.colors.Count(), 3u);
    EXPECT_EQ(t->tex.colors[1], 0xFFFF);
    // One failure line per file opened: two.
    uint32_t failures = 0;
    for (const std::u16string& l : MapLogLines()) failures += l.find(u"failed to load") != l.npos;
    EXPECT_EQ(failures, 2u);
    // 3 textures and the blank: 2 x 2 slots; ids 0 and 2 share slot 1, id 1
    // has slot 2.
    EXPECT_EQ(t->tex.atlas.columns, 2u);
    EXPECT_FLOAT_EQ(t->tex.textures[0]->atlasU, 0.5f);
    EXPECT_FLOAT_EQ(t->tex.textures[0]->atlasV, 0.0f);
    EXPECT_FLOAT_EQ(t->tex.textures[1]->atlasU, 0.0f);
    EXPECT_FLOAT_EQ(t->tex.textures[1]->atlasV, 0.5f);

    TrnTexSetTextures(&t->tex, 0, nullptr);
    ASSERT_EQ(t->tex.textures.Count(), 1u);
    EXPECT_EQ(std::u16string(t->tex.textures[0]->name.Data()), u"SolidWhite");
}

TEST_F(SetTest, MoreThan63TexturesAreCapped) {
    std::u16string names;
    for (int i = 0; i < 70; ++i) {
        names += u"t" + std::u16string(1, char16_t(u'A' + i % 26)) +
                 std::u16string(1, char16_t(u'a' + i / 26));
        names.push_back(0);
    }
    TrnTexSetTextures(&t->tex, 70, names.data());
    EXPECT_EQ(t->tex.textures.Count(), 63u);
    EXPECT_EQ(t->tex.atlas.columns, 8u);
    EXPECT_EQ(t->tex.atlas.rows, 8u);
}

// Priorities (1, 1, 0, 5) on corners 0..3: the exchanges (0,2) only, giving
// corners 2, 1, 0, 3 -> 2 | 1 << 2 | 0 << 4 | 3 << 6 = 0xC6.
TEST_F(SetTest, CornerOrderSortsByPriority) {
    Priorities({1, 1, 0, 5});
    const uint8_t ids[4] = {0, 1, 2, 3};
    Corners(0, 0, ids);
    TrnTexBuildCornerOrder(&t->tex, t, 0, 0);
    EXPECT_EQ(t->tex.cornerOrder[0], 0xC6);
    EXPECT_EQ(t->tex.cornerOrder[32 * 5 + 5], 0xE4);  // all equal: 0, 1, 2, 3
    // Held for the chunk until another one is asked for.
    const uint8_t same[4] = {3, 3, 3, 3};
    Corners(0, 0, same);
    TrnTexBuildCornerOrder(&t->tex, t, 0, 0);
    EXPECT_EQ(t->tex.cornerOrder[0], 0xC6);
    TrnTexBuildCornerOrder(&t->tex, t, 1, 0);
    TrnTexBuildCornerOrder(&t->tex, t, 0, 0);
    EXPECT_EQ(t->tex.cornerOrder[0], 0xE4);
}

TEST_F(SetTest, LayerChoice) {
    Priorities({0, 1, 2, 3});
    struct Case {
        const char* name;
        uint8_t ids[4];
        uint32_t orientation;
        uint32_t layers[3];
    } cases[] = {
        {"one texture, orientation 2", {1, 1, 1, 1}, 2, {0x20001, kTrnEmptyLayer, kTrnEmptyLayer}},
        {"corner 3 over the base", {0, 0, 0, 2}, 1, {0x10000, 0x30002, kTrnEmptyLayer}},
        {"corner 0 over the base", {3, 1, 1, 1}, 3, {0x30001, 0x80030003u, kTrnEmptyLayer}},
        // Corners 1 and 2: mask 6, two codes (0x8001, 1).
        {"two corners", {0, 2, 2, 0}, 1, {0x10000, 0x80010002u, 0x10002}},
        // Corner 0 (mask 1 -> 0x8003), then corner 1 (mask 2 -> 1).
        {"two groups", {2, 3, 0, 0}, 1, {0x10000, 0x80030002u, 0x10003}},
        // Corners 0 and 1 with one texture: mask 3 -> 0x8000.
        {"two corners in a row", {2, 2, 0, 0}, 1, {0x10000, 0x80000002u, kTrnEmptyLayer}},
        // A third layer needed: the group of corner 3 is dropped.
        {"over three layers", {0, 1, 1, 2}, 1, {0x10000, 0x80010001u, 0x10001}},
    };
    for (const Case& c : cases) {
        Corners(0, 0, c.ids);
        t->tex.cornerChunk[0] = 0xFFFFFFFFu;
        TrnTexBuildCornerOrder(&t->tex, t, 0, 0);
        uint32_t layers[3];
        TrnTexSelectLayers(&t->tex, t, c.ids, t->tex.cornerOrder[0], c.orientation, layers);
        for (uint32_t l = 0; l < 3; ++l)
            EXPECT_EQ(layers[l], c.layers[l]) << c.name << " layer " << l;
    }
}

// Without an orientation the base quadrant is the cell's random number & 3;
// seeding chunk (0, 0) uses the generator's default seed.
TEST_F(SetTest, RandomBaseQuadrantFromChunkSeed) {
    RandomGen g;
    RandomGenSeed(&g, 123459876);
    const uint32_t first = RandomGenNext(&g), second = RandomGenNext(&g);
    const uint8_t ids[4] = {0, 0, 0, 0};
    TrnTexSeedChunk(&t->tex, 0, 0);
    uint32_t layers[3];
    TrnTexSelectLayers(&t->tex, t, ids, 0xE4, 0, layers);
    EXPECT_EQ(layers[0], (first & 3) << 16);
    TrnTexSelectLayers(&t->tex, t, ids, 0xE4, 0, layers);
    EXPECT_EQ(layers[0], (second & 3) << 16);
    // Chunk (1, 2) seeds (1 << 16) ^ 2.
    RandomGenSeed(&g, (1u << 16) ^ 2u);
    const uint32_t other = RandomGenNext(&g);
    TrnTexSeedChunk(&t->tex, 1, 2);
    TrnTexSelectLayers(&t->tex, t, ids, 0xE4, 0, layers);
    EXPECT_EQ(layers[0], (other & 3) << 16);
}

// Atlas 2 x 2 (512 texels): texel 1/512, slot 0.5, quadrant 128 texels less
// 8.5 at each side. Texture 0 sits in slot 1 at (0.5, 0); texture 1 in slot 2
// at (0, 0.5). The blank slot's centre is (0.25, 0.25).
TEST_F(SetTest, LayerCoordinatesInTheAtlas) {
    std::u16string names = NameList({u"a", u"b", u"c"});
    TrnTexSetTextures(&t->tex, 3, names.data());
    Priorities({0, 1, 2});
    const float tx = 1.0f / 512, size = 0.25f - 17 * tx;
    uint8_t v[4 * 56] = {};
    // Texture 0 alone, quadrant 1: top-left (0.5 + 0.25 + 8.5 tx, 8.5 tx).
    const uint8_t one[4] = {0, 0, 0, 0};
    TrnTexCellLayers(&t->tex, t, one, 0xE4, 1, v);
    const float uA = 0.75f + 8.5f * tx, vA = 8.5f * tx;
    EXPECT_FLOAT_EQ(Pair(v, 0, 0, 0), uA);
    EXPECT_FLOAT_EQ(Pair(v, 0, 0, 1), vA);
    EXPECT_FLOAT_EQ(Pair(v, 1, 0, 0), uA + size);
    EXPECT_FLOAT_EQ(Pair(v, 3, 0, 1), vA + size);
    EXPECT_FLOAT_EQ(Pair(v, 0, 1, 0), 0.25f);
    EXPECT_FLOAT_EQ(Pair(v, 3, 2, 0), 0.25f + tx);
    EXPECT_FLOAT_EQ(Pair(v, 3, 2, 1), 0.25f + tx);
    // Texture 1 at corner 0 over texture 0: code 0x8003, quadrant 3 turned:
    // corner 0 gets the bottom-right (0.25 + 8.5 tx + size, 0.75 + 8.5 tx + size).
    const uint8_t two[4] = {1, 0, 0, 0};
    t->tex.cornerChunk[0] = 0xFFFFFFFFu;
    Corners(0, 0, two);
    TrnTexBuildCornerOrder(&t->tex, t, 0, 0);
    TrnTexCellLayers(&t->tex, t, two, t->tex.cornerOrder[0], 1, v);
    EXPECT_FLOAT_EQ(Pair(v, 0, 1, 0), 0.25f + 8.5f * tx + size);
    EXPECT_FLOAT_EQ(Pair(v, 0, 1, 1), 0.75f + 8.5f * tx + size);
    EXPECT_FLOAT_EQ(Pair(v, 3, 1, 0), 0.25f + 8.5f * tx);
    EXPECT_FLOAT_EQ(Pair(v, 3, 1, 1), 0.75f + 8.5f * tx);
    // An id past the list is drawn as the last texture (slot 3 at (0.5, 0.5)).
    const uint8_t far[4] = {9, 9, 9, 9};
    TrnTexCellLayers(&t->tex, t, far, 0xE4, 1, v);
    EXPECT_FLOAT_EQ(Pair(v, 0, 0, 0), 0.75f + 8.5f * tx);
    EXPECT_FLOAT_EQ(Pair(v, 0, 0, 1), 0.5f + 8.5f * tx);
}
