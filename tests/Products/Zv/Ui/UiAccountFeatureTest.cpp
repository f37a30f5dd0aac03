// Account feature kinds: which features make up each kind and how the
// remaining units of a kind add up.

#include "Products/Zv/Ui/UiAccountFeature.h"

#include <gtest/gtest.h>

#include "client/game/AcctCli.h"
#include "client/game/CharCli.h"

namespace {

void pIgnore(uint32_t, uintptr_t, uintptr_t) {}

class UiAccountFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharCliInit();
        GameSetBroadcast(pIgnore);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        AcctCliShutdown();
        CharCliShutdown();
    }
};

TEST_F(UiAccountFeatureTest, FeaturesMapToTheirKinds) {
    const struct {
        uint32_t feature, kind;
    } cases[] = {{5, 0},  {36, 1}, {4, 2}, {2, 3},  {44, 3}, {3, 4},
                 {45, 4}, {0, 5},  {1, 5}, {37, 5}, {46, 5}, {0xFFFFFFFFu, 5}};
    for (const auto& c : cases) EXPECT_EQ(UiAccountFeatureKind(c.feature), c.kind) << c.feature;
}

TEST_F(UiAccountFeatureTest, RemainingUnitsSumTheFeaturesOfAKind) {
    // total, used per feature: remaining = total - used (0 when used up).
    AcctCliSetFeature(5, 4, 1);   // 3
    AcctCliSetFeature(36, 2, 2);  // 0
    AcctCliSetFeature(4, 9, 0);   // 9
    AcctCliSetFeature(2, 3, 1);   // 2
    AcctCliSetFeature(44, 5, 0);  // 5
    AcctCliSetFeature(45, 1, 0);  // 1, feature 3 absent
    AcctCliSetFeature(7, 50, 0);  // of no kind
    const uint32_t expected[UI_FEATURE_KIND_COUNT] = {3, 0, 9, 2 + 5, 0 + 1};
    for (uint32_t k = 0; k < UI_FEATURE_KIND_COUNT; ++k)
        EXPECT_EQ(UiAccountFeatureRemaining(k), expected[k]) << k;
}

TEST_F(UiAccountFeatureTest, KindOfNoFeatureIsRefusedByTheCount) {
    EXPECT_DEATH(UiAccountFeatureRemaining(UI_FEATURE_KIND_NONE), "");
}

}  // namespace
