#include "Products/Zv/Vn/VnRules.h"

#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "Products/Zv/Vn/VnQuantity.h"

#include <gtest/gtest.h>

namespace {

TEST(VnRules, FailureTextsFollowTheTable) {
    // Codes with one text for every transaction type; 0, 4, 13, 16 and above 19 give 1084.
    const struct {
        uint32_t code, text;
    } cases[] = {{1, 58771}, {3, 1083},  {5, 1085},         {6, 1086},  {7, 1088},  {8, 1089},
                 {9, 1087},  {10, 1055}, {11, 1064},        {12, 1035}, {14, 1034}, {15, 1091},
                 {17, 1090}, {18, 1092}, {19, 1093},        {0, 1084},  {4, 1084},  {13, 1084},
                 {16, 1084}, {20, 1084}, {0xFFFFFFFF, 1084}};
    for (const auto& c : cases) {
        for (uint32_t type : {0u, 1u, 8u, 11u}) {
            EXPECT_EQ(VnItemResultText(type, c.code), c.text)
                << "code " << c.code << " type " << type;
        }
    }
    // Code 2 depends on the transaction type.
    EXPECT_EQ(VnItemResultText(0, 2), 58770u);
    EXPECT_EQ(VnItemResultText(8, 2), 1033u);
    EXPECT_EQ(VnItemResultText(1, 2), 1084u);
    EXPECT_EQ(VnItemResultText(11, 2), 1084u);
}

TEST(VnRules, KindsWithoutAPageAreRefused) {
    EXPECT_TRUE(VnKindHasPage(0));
    EXPECT_TRUE(VnKindHasPage(VN_KIND_BUY));
    EXPECT_TRUE(VnKindHasPage(16));
    EXPECT_FALSE(VnKindHasPage(7));
    EXPECT_FALSE(VnKindHasPage(17));
    EXPECT_FALSE(VnKindHasPage(0xFFFFFFFF));
    EXPECT_EQ(VnPageTabText(1), 964u);
    EXPECT_EQ(VnPageTabText(11), 1045u);
    EXPECT_EQ(VnPageTabText(14), 36206u);
    EXPECT_EQ(VnPageTabText(7), 100267u);
    EXPECT_EQ(VnPageTabText(40), 100267u);
}

TEST(VnRules, BuyPriceIsTwiceValueTimesFactorRounded) {
    const struct {
        uint32_t value;
        float factor;
        bool priced;
        uint32_t price;
    } cases[] = {
        {0, 1.0f, true, 0},
        {5, 1.0f, true, 10},
        {3, 1.25f, true, 8},             // 7.5 rounds to even 8
        {1, 1.25f, true, 2},             // 2.5 rounds to even 2
        {7, 0.3f, true, 4},              // 4.2
        {2097151, 1.0f, true, 4194302},  // the largest doubled value that rounds
        {2097152, 1.0f, false, 0},       // 4194304 is past the rounding's range
        {0xFFFFFFFF, 1.0f, false, 0},    // a server value that would overflow
        {10, -1.0f, false, 0},           // a negative factor gives no price
    };
    for (const auto& c : cases) {
        uint32_t price = 0xDEAD;
        EXPECT_EQ(VnBuyUnitPrice(c.value, c.factor, &price), c.priced) << c.value;
        if (c.priced) {
            EXPECT_EQ(price, c.price) << c.value;
        }
    }
}

TEST(VnRules, BuyQuantityLimitFollowsGoldAndStacking) {
    const struct {
        uint32_t gold, price;
        bool stackable;
        uint32_t limit;
    } cases[] = {
        {95, 10, false, 9},                              // 95 / 10
        {5, 10, false, 1},                               // never below one, even unaffordable
        {0, 0, false, 10},                               // free goods: the cap only
        {0, 0, true, 250},      {100000, 1, false, 10},  // capped for single items
        {100000, 1, true, 250},                          // and for stacks
        {2400, 10, true, 240},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VnBuyQuantityLimit(c.gold, c.price, c.stackable), c.limit)
            << c.gold << " / " << c.price;
    }
}

TEST(VnRules, SellPriceIsTheValueUnlessOutOfRange) {
    uint32_t price = 0;
    EXPECT_TRUE(VnSellUnitPrice(0, &price));
    EXPECT_EQ(price, 0u);
    EXPECT_TRUE(VnSellUnitPrice(4194303, &price));
    EXPECT_EQ(price, 4194303u);
    EXPECT_FALSE(VnSellUnitPrice(4194304, &price));
}

}  // namespace

namespace {

TEST(VnRules, QuantityClampKeepsMultiplesOfTheStep) {
    // {value, step, maximum, kept}: above the maximum the maximum, below the
    // step the step, else rounded down to the step (step 5, maximum 23 as the
    // edit field and spinner see it: 12 -> 10, 0 -> 5, 25 -> 23).
    const struct {
        uint32_t value, step, maximum, kept;
    } cases[] = {{12, 5, 23, 10},           {0, 5, 23, 5}, {25, 5, 23, 23}, {23, 5, 23, 20},
                 {20, 5, 23, 20},           {7, 1, 23, 7}, {1, 5, 3, 3},    {0, 0, 9, 1},
                 {0xFFFFFFFF, 1, 250, 250}, {4, 1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VnQuantityClamp(c.value, c.step, c.maximum), c.kept)
            << c.value << " step " << c.step << " max " << c.maximum;
}

TEST(VnRules, BagOrderPreferencesAndButtonCells) {
    // The fixed order 16, 0, 1, 2, 3, 4, both ways round.
    const uint32_t order[6] = {16, 0, 1, 2, 3, 4};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(VnBagNext(order[i]), order[(i + 1) % 6]);
        EXPECT_EQ(VnBagPrev(order[(i + 1) % 6]), order[i]);
    }
    const uint32_t prefs[5] = {61, 62, 63, 64, 79};
    for (uint32_t bag = 0; bag < 5; ++bag) EXPECT_EQ(VnBagPreference(bag), prefs[bag]);
    EXPECT_EQ(VnBagPreference(16), 0u);
    // {bag, enabled, pressed, checked, cell}: cell = 4 x column + state, columns
    // 0 (bags 0 and 4), 1-3 (bags 1-3), 4 (bag 16).
    const struct {
        uint32_t bag;
        bool enabled, pressed, checked;
        int32_t cell;
    } cells[] = {{0, true, false, false, 0},  {4, true, false, true, 2},
                 {1, true, true, false, 5},   {2, true, true, true, 11},
                 {3, false, false, true, 13}, {16, true, false, true, 18},
                 {16, false, true, true, 17}, {5, true, false, false, -1}};
    for (const auto& c : cells)
        EXPECT_EQ(VnBagButtonCell(c.bag, c.enabled, c.pressed, c.checked), c.cell) << c.bag;
}

TEST(VnRules, ProfessionIconCells) {
    const uint32_t cells[12] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};
    for (uint32_t p = 0; p < 12; ++p) EXPECT_EQ(VnProfessionButtonCell(p), cells[p]) << p;
}

}  // namespace
