// The characters a chat message may hold by territory, and the marked copy.
#include <gtest/gtest.h>

#include <string>

#include "Products/Zv/Gm/GmChatText.h"

namespace {

struct ChatTextCase {
    const char* what;
    std::u16string text;
    int32_t territory;
    uint32_t unrestricted;
    std::u16string marked;
    uint32_t flags;
};

// Ideograph set flags from the national character set table (StrCjkTable.inc):
// U+4E0F has 0x90, U+4E0E 0x54, U+4E13 0x40.
const ChatTextCase kChatTextCases[] = {
    {"latin and cyrillic in territory 0", u"caf\u00e9 \u0416ar", 0, 0, u"caf\u00e9 \u0416ar", 0},
    {"hangul and ideographs refused in territory 0", u"a\uD55Cb\u4E0E", 0, 0, u"a#b#", 8},
    {"hangul allowed in territory 1", u"a\uD55C", 1, 0, u"a\uD55C", 0},
    {"cyrillic refused in territory 1", u"\u0416!", 1, 0, u"#!", 8},
    {"tab has no block", u"a\tb", 0, 0, u"a#b", 2},
    {"tab has no block even unrestricted", u"a\tb", 7, 1, u"a#b", 2},
    {"U+007F lies in a gap", u"x\u007F", 4, 0, u"x#", 2},
    {"U+007F in a gap even unrestricted", u"x\u007F", 0, 1, u"x#", 2},
    {"territory 4 refuses an ideograph of sets 0x90", u"\u4E0F", 4, 0, u"#", 8},
    {"territory 4 accepts an ideograph of set 0x04", u"\u4E0E", 4, 0, u"\u4E0E", 0},
    {"territory 3 refuses an ideograph of set 0x40 only", u"\u4E13", 3, 0, u"#", 8},
    {"territory 5 accepts an ideograph of set 0x40", u"\u4E13", 5, 0, u"\u4E13", 0},
    {"unrestricted allows hangul in territory 0", u"\uD55C", 0, 1, u"\uD55C", 0},
    {"territory 9 uses territory 0's rules", u"\uD55C\u0416", 9, 0, u"#\u0416", 8},
    {"a negative territory uses territory 0's rules", u"\uD55C", -2, 0, u"#", 8},
    {"territory 7 allows every block", u"\u3105\uFF70\u0416", 7, 0, u"\u3105\uFF70\u0416", 0},
    {"both reasons join", u"\t\uD55C", 0, 0, u"##", 10},
    {"an empty text", u"", 0, 0, u"", 0},
};

TEST(GmChatTextTest, MarksRefusedCharactersByTerritory) {
    for (const ChatTextCase& c : kChatTextCases) {
        SCOPED_TRACE(c.what);
        char16_t out[32];
        uint32_t flags = 99;
        const uint32_t result =
            GmChatTextCheck(out, c.text.c_str(), 32, c.territory, c.unrestricted, &flags);
        EXPECT_EQ(std::u16string(out), c.marked);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(result, c.flags ? 138u : 0u);
    }
}

TEST(GmChatTextTest, TextAsLongAsTheBufferLosesItsLastCharacter) {
    char16_t out[4];
    uint32_t flags = 0;
    EXPECT_EQ(GmChatTextCheck(out, u"abcd", 4, 0, 0, &flags), 138u);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(flags, 1u);
    // One character shorter fits with its terminator.
    EXPECT_EQ(GmChatTextCheck(out, u"abc", 4, 0, 0, &flags), 0u);
    EXPECT_EQ(flags, 0u);
    // A refused character in the place the terminator takes is not kept, so
    // it adds no reason: only the cut is reported.
    EXPECT_EQ(GmChatTextCheck(out, u"abc\uD55C", 4, 0, 0, &flags), 138u);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(GmChatTextCheck(out, u"ab\uD55Cd", 4, 0, 0, &flags), 138u);
    EXPECT_EQ(std::u16string(out), u"ab#");
    EXPECT_EQ(flags, 9u);
}

TEST(GmChatTextTest, CharacterTestAnswersItsReason) {
    // Block masks: bit 1 the printable ASCII block, bit 12 Hangul.
    struct {
        char16_t c;
        uint32_t blocks, ideographs, allowed, flag;
    } const cases[] = {
        {u'A', 1u << 1, 0, 1, 0},
        {u'A', 1u << 12, 0, 0, 8},
        {0xD55C, 1u << 12, 0, 1, 0},
        {0x001F, 0xFFFFFFFFu, 0xFF, 0, 2},
        {0x0390, 0xFFFFFFFFu, 0xFF, 0, 2},  // just before the Greek block
        {0x4E0E, 0, 0x04, 1, 0},            // ideographs ignore the block mask
        {0x4E0E, 0xFFFFFFFFu, 0x02, 0, 8},
        {0xFFE7, 0xFFFFFFFFu, 0xFF, 0, 2},  // after the last block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.c));
        uint32_t flag = 99;
        EXPECT_EQ(GmChatTextCharAllowed(c.c, c.blocks, c.ideographs, &flag), c.allowed);
        EXPECT_EQ(flag, c.flag);
    }
}

}  // namespace
