/*
 * Checks token lookup, by prefix and by whole string, and the colour helpers. A CTokenTable is
 * built from a count and an array of text and value pairs; Match tests the text at a cursor and
 * moves it past the token, while Find accepts only a complete token. Both ignore case and report a
 * miss with 0 and the value 0xFFFFFFFF.
 */
#include <gtest/gtest.h>

#include "Base/rtl/TokenTable.h"

namespace {

// Order matters for prefix matching: <brx stands before <br, and <br before <b, so the longer
// token gets its chance first. An opening token and its closing one differ only in the top bit of
// the value, as in 0x40000005 and 0xC0000005.
const TokenPair kMarkupTags[] = {
    {u"<brx", 1},
    {u"<br", 0},
    {u"<img", 2},
    {u"<p", 3},
    {u"<quote", 4},
    {u"<a", 0x40000005},
    {u"</a", 0xC0000005},
    {u"<b", 0x40000006},
    {u"</b", 0xC0000006},
    {u"<c", 0x40000007},
    {u"</c", 0xC0000007},
    {u"<font", 0x40000008},
    {u"</font", 0xC0000008},
    {u"<indent", 0x40000009},
    {u"</indent", 0xC0000009},
    {u"<li", 0x4000000A},
    {u"</li", 0xC000000A},
    {u"<u", 0x4000000B},
    {u"</u", 0xC000000B},
    {u"<s", 0x4000000C},
    {u"</s", 0xC000000C},
};

const TokenPair kChatCommands[] = {{u".chatDump", 4}, {u".examine", 1}, {u".toggleexamine", 2}};

}  // namespace

TEST(TokenTable, PrefixMatchInTableOrder) {
    CTokenTable table(sizeof(kMarkupTags) / sizeof(kMarkupTags[0]), kMarkupTags);
    struct {
        const char16_t* text;
        uint32_t value;
        uint32_t advance;
    } cases[] = {
        {u"<br>", 0, 3},         {u"<brx/>", 1, 4},
        {u"<b>", 0x40000006, 2}, {u"</FONT>", 0xC0000008, 6},
        {u"<quote x", 4, 6},     {u"<IMG", 2, 4},
    };
    for (auto& c : cases) {
        const char16_t* cursor = c.text;
        uint32_t value = 0;
        // The result must be checked beside the value, since <br legitimately yields 0, the same
        // number value starts with.
        EXPECT_EQ(table.Match(&cursor, &value), 1u);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(cursor, c.text + c.advance);
    }
    const char16_t* text = u"<zz>";
    const char16_t* cursor = text;
    uint32_t value = 0;
    EXPECT_EQ(table.Match(&cursor, &value), 0u);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(cursor, text);
}

TEST(TokenTable, WholeStringLookup) {
    CTokenTable table(3, kChatCommands);
    uint32_t value = 0;
    EXPECT_EQ(table.Find(u".CHATDUMP", &value), 1u);
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(table.Find(u".toggleexamine", &value), 1u);
    EXPECT_EQ(value, 2u);
    // The extra 2 defeats a whole-string lookup, though .chatDump is a prefix of this text.
    EXPECT_EQ(table.Find(u".chatDump2", &value), 0u);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(table.Find(u".c", &value), 0u);  // shorter than every token
}

TEST(TokenTableDeathTest, EmptyTablesAndTokensAreFatal) {
    // The empty token comes second, so the constructor has to look beyond the first entry to
    // refuse it.
    const TokenPair withEmpty[] = {{u"a", 1}, {u"", 2}};
    EXPECT_EXIT(CTokenTable(2, withEmpty), testing::ExitedWithCode(1), "TokenTable");
    EXPECT_EXIT(CTokenTable(0, withEmpty), testing::ExitedWithCode(1), "TokenTable");
}

TEST(Colour, AverageAndConversions) {
    const uint8_t colours[] = {0, 10, 255, 1, 20, 255};
    uint8_t out[3];
    ColorAverage3(2, colours, out);
    // The channels are averaged separately: (0 + 1) / 2 = 0.5 becomes 1, and (10 + 20) / 2 = 15 is
    // exact.
    EXPECT_EQ(out[0], 1);  // rounded up
    EXPECT_EQ(out[1], 15);
    EXPECT_EQ(out[2], 255);

    float r, g, b, h, s, l;
    // The blue output comes last, after the inputs. With saturation 0 the hue has no effect and
    // each channel equals the lightness.
    ColorHslToRgb(&r, &g, 0.7f, 0.0f, 0.25f, &b);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(g, 0.25f);
    EXPECT_EQ(b, 0.25f);
    ColorRgbToHsl(&h, &s, 1, 0, 0, &l);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(l, 0.5f);
    // Round trips stay close (the thirds are inexact constants).
    for (float hue : {0.1f, 0.4f, 0.6f, 0.9f}) {
        // The four hues make red, green, blue and again red the largest channel, so each way of
        // deriving the hue is exercised.
        ColorHslToRgb(&r, &g, hue, 0.6f, 0.4f, &b);
        ColorRgbToHsl(&h, &s, r, g, b, &l);
        EXPECT_NEAR(h, hue, 1e-4f);
        EXPECT_NEAR(s, 0.6f, 1e-4f);
        EXPECT_NEAR(l, 0.4f, 1e-4f);
    }
}
