/*
 * Pins the product's short name, its full name and its build number.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/Product.h"

TEST(Product, Identity) {
    EXPECT_EQ(std::u16string(ProductGetShortName()), u"Zv");
    EXPECT_EQ(std::u16string(AppGetProductName()), u"Zarvane");
    EXPECT_EQ(ProductGetBuild(), 36652u);
}
