#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"

namespace {

TEST(CtlTextNaturalCompare, DigitRunsCompareByValue) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Case cases[] = {
        {u"x9", u"x10", -1},
        {u"x10", u"x9", 1},
        {u"x10", u"x10", 0},
        {u"x007", u"x7", 0},  // same value
        {u"x007a", u"x7b", -1},
        {u"a2b10", u"a2b9", 1},
        {u"99999999999999999999", u"100000000000000000000", -1},  // past 64 bits
        {u"B", u"a", -1},  // code units: 'B' 0x42 before 'a' 0x61
        {u"abc", u"ab", 1},
        {u"", u"a", -1},
        {u"", u"", 0},
        {u"build 2", u"build", 1},
        {u"10", u"9x", 1},
        {u"x9", u"x:", -1},  // digit against a character: code units ('9' 0x39 < ':' 0x3A)
    };
    for (const Case& c : cases) EXPECT_EQ(CtlTextNaturalCompare(c.a, c.b), c.expected);
}

}  // namespace
