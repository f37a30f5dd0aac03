#include "Base/rtl/Str.h"

#include <gtest/gtest.h>

TEST(StrCjk, OnlyTheUnifiedIdeographRangeHasFlags) {
    EXPECT_EQ(StrCjkCharFlags(0x4DFF), 0);
    EXPECT_EQ(StrCjkCharFlags(0x9FA6), 0);
    EXPECT_EQ(StrCjkCharFlags(0), 0);
    EXPECT_EQ(StrCjkCharFlags(u'A'), 0);
    EXPECT_EQ(StrCjkCharFlags(0xAC00), 0);  // Hangul syllable
    EXPECT_EQ(StrCjkCharFlags(0xF900), 0);  // compatibility ideograph
    EXPECT_EQ(StrCjkCharFlags(0xFFFF), 0);
    EXPECT_NE(StrCjkCharFlags(0x4E00), 0);
    EXPECT_NE(StrCjkCharFlags(0x9FA5), 0);
}

TEST(StrCjk, EveryIdeographHasGbkOrGb2312) {
    for (uint32_t c = 0x4E00; c <= 0x9FA5; ++c) {
        uint8_t f = StrCjkCharFlags(static_cast<char16_t>(c));
        ASSERT_NE(f & 0xC0, 0) << std::hex << c;
        // GB 2312 and "GBK outside GB 2312" exclude each other; no bit is
        // given to a set that has no source.
        ASSERT_NE(f & 0xC0, 0xC0) << std::hex << c;
        ASSERT_EQ(f & 0x22, 0) << std::hex << c;
    }
}

TEST(StrCjk, SetMembershipOfKnownIdeographs) {
    // Codes of each character in the public tables (GB 2312 / Big5 / KS X 1001
    // / JIS X 0208 in their EUC or Big5 form; "-" not in the set).
    struct Case {
        char16_t c;
        uint8_t flags;
    };
    const Case cases[] = {
        // U+4E00 一: GB D2BB, Big5 A440, KS ECE9, JIS B0EC.
        {0x4E00, 0x55},
        // U+4E2D 中: GB D6D0, Big5 A4A4, KS F1E9, JIS C3E6.
        {0x4E2D, 0x55},
        // U+56FD 国: GB B9FA, Big5 -, KS -, JIS B9F1.
        {0x56FD, 0x44},
        // U+570B 國: GB - (GBK 87F8), Big5 B0EA, KS CFD0, JIS D4A2.
        {0x570B, 0x95},
        // U+5B66 学: GB D1A7, Big5 -, KS -, JIS B3D8.
        {0x5B66, 0x44},
        // U+5B78 學: GB -, Big5 BEC7, KS F9CA, JIS D5DC.
        {0x5B78, 0x95},
        // U+8FBB 辻: a kanji of Japanese origin, only JIS X 0208 (C4D4).
        {0x8FBB, 0x84},
        // U+4E02 丂: only GBK (8140) and JIS X 0212 (8F B0A1).
        {0x4E02, 0x88},
        // U+4E3C 丼: Big5 C964 and JIS D0A7, not GB 2312 nor KS.
        {0x4E3C, 0x94},
    };
    for (const Case& k : cases)
        EXPECT_EQ(StrCjkCharFlags(k.c), k.flags) << std::hex << unsigned(k.c);
}
