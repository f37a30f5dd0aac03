#include "Products/Zv/Vn/VnRules.h"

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
