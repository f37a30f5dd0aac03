// The character model view's pose table, animation ids and sequence choice,
// and the shared light zone's holds.
#include <gtest/gtest.h>

#include <map>

#include "Engine/graphics/GrLight.h"
#include "Products/Zv/Av/UiCharModel.h"

namespace {

TEST(UiCharModelTest, ItemTypesChooseTheirPoseRows) {
    struct Case {
        uint32_t type, row;
    };
    const Case cases[] = {{1, 2},   {2, 2},   {12, 2}, {27, 2}, {24, 1}, {15, 3},
                          {5, 4},   {28, 5},  {6, 6},  {22, 7}, {26, 8}, {32, 9},
                          {35, 10}, {36, 11}, {46, 0}, {0, 0},  {3, 0},  {255, 0}};
    for (const Case& c : cases) EXPECT_EQ(UiCharModelPoseRow(c.type), c.row) << c.type;
    EXPECT_STREQ(UiCharModelPoseLetters(0), "usthbcr");
    EXPECT_STREQ(UiCharModelPoseLetters(11), "atrswch");
}

TEST(UiCharModelTest, LettersMapToAnimationIds) {
    // 0x30000000 + 23 x 0x03E46F23 = 0x8985FC25 (Python) plus the index in
    // a-z without k, v and z; every other byte 0x33E46F23.
    struct Case {
        uint8_t c;
        uint32_t id;
    };
    const Case cases[] = {{'a', 0x8985FC25}, {'j', 0x8985FC2E}, {'l', 0x8985FC2F},
                          {'u', 0x8985FC38}, {'w', 0x8985FC39}, {'y', 0x8985FC3B},
                          {'k', 0x33E46F23}, {'v', 0x33E46F23}, {'z', 0x33E46F23},
                          {0, 0x33E46F23},   {'A', 0x33E46F23}};
    for (const Case& c : cases) EXPECT_EQ(UiCharModelAnimationId(c.c), c.id) << int(c.c);
}

// A model's sequence table by animation id: {count, first}.
struct SequenceTable {
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> runs;
    static void Find(void* ctx, uint32_t id, uint32_t* count, uint32_t* first) {
        const auto& runs = static_cast<SequenceTable*>(ctx)->runs;
        auto it = runs.find(id);
        *count = it == runs.end() ? 0 : it->second.first;
        *first = it == runs.end() ? 7 : it->second.second;
    }
};

TEST(UiCharModelTest, PoseIsTheFirstAnimationOfTheRowThatExists) {
    const uint32_t s = UiCharModelAnimationId('s'), t = UiCharModelAnimationId('t');
    const uint32_t r = UiCharModelAnimationId('r'), pad = UiCharModelAnimationId(0);
    struct Case {
        SequenceTable table;
        uint32_t row, want;
    };
    const Case cases[] = {
        // Row 0 "usthbcr": no 'u', so the first of the 's' run.
        {{{{s, {2, 5}}, {t, {1, 9}}}}, 0, 5},
        // Row 1 "stuhbcr" takes 's' before 't'.
        {{{{s, {2, 5}}, {t, {1, 9}}}}, 1, 5},
        // Row 5 "tsrcubh" takes 't'.
        {{{{s, {2, 5}}, {t, {1, 9}}, {r, {1, 3}}}}, 5, 9},
        // None of the letters, only the padding id: its run.
        {{{{pad, {1, 4}}}}, 0, 4},
        // Nothing at all: sequence 0.
        {{}, 0, 0},
        {{{{s, {0, 5}}}}, 0, 0},  // a run of no rows does not count
    };
    for (const Case& c : cases) {
        SequenceTable table = c.table;
        EXPECT_EQ(UiCharModelChooseSequence(c.row, SequenceTable::Find, &table), c.want) << c.row;
    }
}

TEST(UiCharModelTest, LightZoneLivesWhileHeld) {
    GrLightInit();
    EXPECT_EQ(UiCharModelLightUsers(), 0u);
    UiCharModelLightsAddRef();
    const HHandle zone = UiCharModelLightZone();
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(UiCharModelLight(0), nullptr);
    EXPECT_NE(UiCharModelLight(1), nullptr);
    UiCharModelLightsAddRef();
    EXPECT_EQ(UiCharModelLightZone(), zone);  // the second holder shares it
    UiCharModelLightsRelease();
    EXPECT_EQ(UiCharModelLightZone(), zone);
    UiCharModelLightsRelease();
    EXPECT_EQ(UiCharModelLightUsers(), 0u);
    EXPECT_EQ(UiCharModelLightZone(), nullptr);
    EXPECT_EQ(UiCharModelLight(0), nullptr);
    EXPECT_DEATH(UiCharModelLightsRelease(), "released more often");
    GrLightShutdown();
}

}  // namespace
