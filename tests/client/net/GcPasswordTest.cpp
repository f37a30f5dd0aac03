// The least length of a new password: seven characters.

#include <gtest/gtest.h>

#include <string>

#include "client/net/GcAccount.h"

namespace {

TEST(GcPasswordCheckLength, SevenCharactersOrMore) {
    const struct {
        std::u16string password;
        uint32_t ok;
    } cases[] = {
        {u"", 0},        {u"abcdef", 0},        {u"abcdefg", 1},
        {u"ab de g", 1}, {u"correct horse", 1}, {u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GcPasswordCheckLength(c.password.c_str()), c.ok) << c.password.size();
    EXPECT_EQ(GcPasswordCheckLength(nullptr), 0u);
}

}  // namespace
