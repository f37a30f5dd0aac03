/*
 * Pins down the helpers behind vertex shader keys: constant names to ids and back, the packed key
 * word and its step-by-step lowering, the bone limit, key hashing and equality, and registers per
 * constant. Expected values are mostly written as literal numbers, so a change to the id order or
 * to the bit layout shows up here. The tests share no state and use no fixture, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/graphics/GrVsKey.h"

namespace {

// The lookup answers 54 for a name it doesn't know. The near misses cover wrong case, a missing or
// extra last letter, a number past 7 and a family name without its number.
TEST(GrVsKeyTest, FindBuiltinConstByExactName) {
    const struct {
        const char* name;
        uint32_t id;
    } cases[] = {
        {"grWorld", 3},
        {"grBones", 53},
        {"grProjection", 0},
        {"grHazeParams", 52},
        {"grLightDirDir0", 15},
        {"grLightDirDir7", 22},
        {"grLightPtPos3", 34},
        {"grTexTrans7", 46},
        {"grCameraPosition", 47},
        {"grworld", 54},
        {"GrWorld", 54},
        {"grWorl", 54},
        {"grWorldX", 54},
        {"World", 54},
        {"gr", 54},
        {"", 54},
        {"grLightDirDir8", 54},
        {"grTexTrans", 54},
    };
    for (auto& c : cases) EXPECT_EQ(Dx9FindBuiltinConst(c.name), c.id) << c.name;
    // Every numbered family member, built from its base name and number.
    const struct {
        const char* base;
        uint32_t first;
    } families[] = {{"grLightDirDiffuse", 7},
                    {"grLightDirDir", 15},
                    {"grLightPtDiffuse", 23},
                    {"grLightPtPos", 31},
                    {"grTexTrans", 39}};
    // Each family takes eight consecutive ids and the next one follows directly:
    // grLightDirDiffuse0 to 7 are 7 to 14, so grLightDirDir0 is 15.
    for (auto& f : families)
        for (uint32_t i = 0; i < 8; ++i) {
            std::string name = f.base + std::to_string(i);
            EXPECT_EQ(Dx9FindBuiltinConst(name.c_str()), f.first + i) << name;
        }
    // The round trip also proves that no two ids share a name.
    for (uint32_t id = 0; id < kGrBuiltinCount; ++id)
        EXPECT_EQ(Dx9FindBuiltinConst(Dx9BuiltinConstName(id)), id);
    EXPECT_EQ(Dx9BuiltinConstName(54), nullptr);
}

TEST(GrVsKeyTest, LoweringStepsPointLightsThenDirectionalThenHaze) {
    // 3 point lights, 2 directional, haze depth, flags 0x13: as given, then
    // point lights 2, 1, 0, directional 1, 0, then haze off: seven keys.
    uint32_t key = (0x13u << 8) | (0u << 6) | (3u << 3) | 2u;
    // Directional count in bits 0-2, point count in bits 3-5, haze in bits 6-7, flags from bit 8:
    // 0x1300 + 3 * 8 + 2 = 0x131A.
    EXPECT_EQ(GrVsKeyWord(0x13, HazeDepth, 3, 2), key);
    const uint32_t expected[] = {0x131A, 0x1312, 0x130A, 0x1302, 0x1301, 0x1300, 0x1380};
    std::vector<uint32_t> seen{key};
    uint32_t next;
    while (GrVsKeyLower(key, &next)) {
        seen.push_back(next);
        key = next;
        // Ends the test if lowering never reaches a last key, which would otherwise loop forever.
        ASSERT_LE(seen.size(), 8u);
    }
    EXPECT_EQ(seen, std::vector<uint32_t>(std::begin(expected), std::end(expected)));
    // Haze off with no lights cannot go lower; height haze drops to off.
    EXPECT_FALSE(GrVsKeyLower(0x0280, &next));
    ASSERT_TRUE(GrVsKeyLower(0x0140, &next));
    EXPECT_EQ(next, 0x0180u);
    // 0x1F5 is 1 11 110 101 in binary: flags 1, haze 3, point 6, directional 5.
    EXPECT_EQ(GrVsKeyDirLights(0x1F5u), 5u);
    EXPECT_EQ(GrVsKeyPointLights(0x1F5u), 6u);
    EXPECT_EQ(GrVsKeyHaze(0x1F5u), 3u);
    EXPECT_EQ(GrVsKeyFlags(0x1F5u), 1u);
}

TEST(GrVsKeyTest, BoneCapacityStaysAddressable) {
    // (registers - 53) / 3, at most 85: the blend index b reaches a0 as
    // floor(768 * b / 255), which is 3 * b only for b <= 84.
    const uint32_t cases[][2] = {{0, 0},    {52, 0},   {53, 0},   {55, 0},   {56, 1},   {96, 14},
                                 {256, 67}, {307, 84}, {308, 85}, {311, 85}, {512, 85}, {8192, 85}};
    // Counts below 53 must give 0, not an unsigned wrap; 307 gives 254 / 3 = 84.
    for (auto& c : cases) EXPECT_EQ(GrVsBoneCapacity(c[0]), c[1]) << c[0];
    for (uint32_t b = 0; b < kGrMaxBones; ++b) EXPECT_EQ(768 * b / 255, 3 * b) << b;
    // At 85 the blend index gives 65280 / 255 = 256 instead of 255, so 84 is the last usable
    // index.
    EXPECT_NE(768 * kGrMaxBones / 255, 3 * kGrMaxBones);
}

TEST(GrVsKeyTest, KeyHashAndEqualityIgnoreWordsPastTheCount) {
    Dx9VertexShaderKey a{0x101, 0x112, 0xFFFFFFFFu, 2, {0x10, 0x20, 0x99}};
    Dx9VertexShaderKey b = a;
    b.words[2] = 0x55;  // past the count
    EXPECT_EQ(Dx9VertexShaderKeyHash(a), 0x101u ^ 0x112u ^ 0xFFFFFFFFu ^ 0x10u ^ 0x20u);
    EXPECT_EQ(Dx9VertexShaderKeyHash(a), Dx9VertexShaderKeyHash(b));
    EXPECT_TRUE(Dx9VertexShaderKeyEqual(a, b));
    // The count is compared though not hashed; each other word differs.
    Dx9VertexShaderKey c = a;
    c.wordCount = 3;
    // Zero leaves the XOR unchanged, so the hashes collide and only the count tells the keys
    // apart.
    c.words[2] = 0;
    EXPECT_EQ(Dx9VertexShaderKeyHash(a), Dx9VertexShaderKeyHash(c));
    EXPECT_FALSE(Dx9VertexShaderKeyEqual(a, c));
    for (uint32_t w = 0; w < 5; ++w) {
        // A fresh copy each round keeps the difference to a single word.
        Dx9VertexShaderKey d = a;
        uint32_t* words[] = {&d.keyWord, &d.fvf, &d.shaderId, &d.words[0], &d.words[1]};
        *words[w] ^= 4;
        EXPECT_FALSE(Dx9VertexShaderKeyEqual(a, d)) << w;
    }
}

TEST(GrVsKeyTest, RegistersPerBuiltin) {
    const uint32_t cases[][2] = {
        {kGrView, 3},          {kGrViewProj, 4},     {kGrWorld, 3},           {kGrWorldView, 3},
        {kGrWorldViewProj, 4}, {kGrLightAmbient, 1}, {kGrLightPtPos0 + 7, 1}, {kGrTexTrans0 + 3, 3},
        {kGrHazeHeight, 1},    {kGrHazeParams, 1},   {kGrCameraPosition, 1},  {kGrTime, 0}};
    // The + 7 and + 3 entries check that later family members get the same size as their kind;
    // kGrTime takes no register.
    for (auto& c : cases) EXPECT_EQ(GrVsBuiltinRegisters(c[0]), c[1]) << c[0];
}

}  // namespace
