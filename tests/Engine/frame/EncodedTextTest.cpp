/*
 * Pins down the word format of encoded texts by comparing exact word sequences, and then the
 * operations built on it: appending, validating, substituting language strings and replacing
 * server tags. Values are digits offset by 0x100, words below 10 give structure, and a 0 ends the
 * text. Encoders return texts in temporary buffers that later calls take as input, so many tests
 * feed one function's output to the next.
 */
#include <cstdarg>

#include "Base/rtl/Hash.h"
#include "TextTestUtil.h"

namespace {

using W = std::vector<uint16_t>;

// Each word holds one base 32512 digit plus 0x100, highest digit first, and 0x8000 marks that
// another digit follows. So 32511 is the last one-word value (0x7FFF), and 32512 becomes digits 1
// and 0: 0x8101, 0x0100.
TEST_F(TextContextTest, ValuesEncodeInBase32512) {
    struct {
        uint32_t id;
        W words;
    } cases[] = {
        {0, {0x0100, 0}},
        {7, {0x0107, 0}},
        {32511, {0x7FFF, 0}},
        {32512, {0x8101, 0x0100, 0}},
        {32512u * 32512u + 5, {0x8101, 0x8100, 0x0105, 0}},
        {0xFFFFFFFFu, {0x8104, 0x8100 + 2056, 0x0100 + 2047, 0}},
    };
    for (const auto& c : cases) {
        EncodedText t = TextEncodeId(c.id);
        EXPECT_EQ(Words(t), c.words) << c.id;
        const char16_t* p = t;
        EXPECT_EQ(TextReadValue(p, t + StrLenW(t)), c.id);
    }
    // Confirms by plain arithmetic the digits 4, 2056 and 2047 expected above for the largest id.
    EXPECT_EQ(4ull * 32512 * 32512 + 2056ull * 32512 + 2047, 0xFFFFFFFFull);
}

TEST_F(TextContextTest, AppendingAndConcatenating) {
    EncodedText a = TextEncodeId(5);
    EXPECT_EQ(Words(TextAppendId(a, 9)), (W{0x105, 2, 0x109, 0}));
    // The joining 2 is written even after an empty text. Such a result is not valid by itself,
    // since a text may not begin with 2.
    EXPECT_EQ(Words(TextAppendId(u"", 7)), (W{2, 0x107, 0}));
    EXPECT_EQ(Words(TextConcat(u"", a)), (W{2, 0x105, 0}));
    EXPECT_EQ(Words(TextConcat(a, TextEncodeId(6))), (W{0x105, 2, 0x106, 0}));

    Array<char16_t> buf;
    TextBufSetId(buf, 1);
    TextBufAppendFmt(buf, 2, TEXT_PARAM_NUM1, 3u, 0);
    TextBufAppend(buf, TextEncodeId(4));
    // Id 1, then 2 and id 2 with tag 1 and value 3, then 2 and id 4. Each append overwrites the
    // previous terminator, so just one 0 remains.
    EXPECT_EQ(Words(buf.Data()), (W{0x101, 2, 0x102, 0x101, 0x103, 2, 0x104, 0}));
    EXPECT_EQ(TextIsValidEncoded(buf.Data()), 1u);
}

TEST_F(TextContextTest, ParametersAreWrittenWithEscapes) {
    EncodedText t = TextEncodeFmt(3, TEXT_PARAM_STR1, u"a[b]\\", TEXT_PARAM_NUM2, 40000u,
                                  TEXT_PARAM_TEXT1, TextEncodeId(8), 0);
    // Tag words are 0x100 plus the tag: 7 for the string, 2 for the number, 10 for the nested
    // text. Brackets and backslashes get a backslash in front, and a 1 closes both the literal and
    // the nested text. 40000 is 1 * 32512 + 7488, hence two words.
    EXPECT_EQ(Words(t), (W{0x103, 0x107, 'a', '\\', '[', 'b', '\\', ']', '\\', '\\', 1, 0x102,
                           0x8101, 0x100 + 40000 - 32512, 0x10A, 0x108, 1, 0}));
}

TEST_F(TextContextTest, RawIdsCopyTheirKey) {
    // Id 9 with the key 5, written with a leading zero digit.
    const char16_t raw[] = {0x109, 0x8100, 0x105, 0x101, 0};
    EncodedText t = TextEncodeRawFmt(raw, TEXT_PARAM_NUM1, 2u, 0);
    EXPECT_EQ(Words(t), (W{0x109, 0x8100, 0x105, 0x101, 0x102, 0}));
    TextKey key = 0;
    // The end passed here is one past the terminating 0, unlike TextReadValue above, which gets
    // the position of the 0.
    TextParseFindKey(t, t + StrLenW(t) + 1, 9, key);
    EXPECT_EQ(key, 5u);
}

TEST_F(TextContextTest, SecuredIdsEncodeAsZero) {
    // One bit per id, 32 to a word: id 5 is bit 5 of word 0, and 40 ids need two words.
    static const uint32_t bits[2] = {1u << 5, 0};
    TextSetSecuredIds(40, bits);
    EXPECT_EQ(Words(TextEncodeId(5)), (W{0x100, 0}));
    EXPECT_NE(
        TakeLog().find("Text: Encoding encrypted string (5). Check this string's security field."),
        std::string::npos);
    EXPECT_EQ(Words(TextEncodeId(4)), (W{0x104, 0}));
    EXPECT_EQ(Words(TextEncodeId(40)), (W{0x128, 0}));  // at the count: not looked up
    // The same count replaces the table.
    static const uint32_t none[2] = {0, 0};
    TextSetSecuredIds(40, none);
    EXPECT_EQ(Words(TextEncodeId(5)), (W{0x105, 0}));
}

TEST_F(TextContextTest, UntrustedTextsAreCheckedWithoutAssertions) {
    struct {
        W words;
        uint32_t valid;
    } cases[] = {
        {{0x105, 0}, 1},
        {{0x105, 2, 0x106, 0}, 1},
        {{0x105, 3, 'h', 'i', 1, 0x106, 0}, 1},
        {{0x105, 0x10A, 0x106, 0x101, 0x102, 1, 0}, 1},
        {{3, 'h', 1, 0}, 0},                // begins with a literal segment
        {{2, 0x105, 0}, 0},                 // begins with 2
        {{0x105, 1}, 0},                    // 1 as the last word
        {{0x105, 5, 0}, 0},                 // word between 4 and 9
        {{0x105, 0x107, 'a', 9, 1, 0}, 0},  // character below 10 in a literal
        {{0x105, 0x110, 0x101, 0}, 0},      // tag word beyond 0x10F
        {{0x105, 0x106, 0}, 0},             // two items without 2
        {{0x105, 0x10A, 0x106, 0}, 0},      // nested text ending in 0
        {{0x8105, 0}, 0},                   // value running into the end
        {{0x105, 0x107, 'a', 0}, 0},        // literal without its 1
    };
    for (const auto& c : cases) {
        W w = c.words;
        std::u16string s(w.begin(), w.end());
        EXPECT_EQ(TextIsValidEncoded(s.c_str()), c.valid) << testing::PrintToString(w);
    }
    // A 0 before the last word of a text with an explicit end.
    const char16_t early[] = {0x105, 0, 0x106, 0};
    // The walk must reach the given end exactly: with end at 4 the 0 at index 1 comes too early,
    // with end at 2 it is the last word and the end is returned.
    EXPECT_EQ(TextParseValidate(early, early + 4, 0), nullptr);
    EXPECT_EQ(TextParseValidate(early, early + 2, 0), early + 2);
    // Nesting deeper than the walk accepts is invalid, not a stack overflow.
    std::u16string deep;
    // Every opened nested text gets its closing 1 below, so the depth is the sole reason for
    // rejecting this text.
    for (uint32_t i = 0; i < 5000; ++i) deep += u"\x0105\x010A";
    deep += u'\x0105';
    deep += std::u16string(5000, u'\x0001');
    EXPECT_EQ(TextIsValidEncoded(deep.c_str()), 0u);
}

TEST_F(TextContextTest, PlaceholderNamesHashToTheirSlots) {
    const char16_t* names[9] = {u"num1%", u"num2%", u"num3%", u"num4%", u"num5%",
                                u"num6%", u"str1%", u"str2%", u"str3%"};
    for (uint32_t i = 0; i < 9; ++i) {
        // Slots count from 1 because 0 means an unknown name; the table itself is indexed from 0.
        // The closing % is part of the hashed name.
        EXPECT_EQ(TextPlaceholderSlot(StrHashIW(names[i])), i + 1) << i;
        EXPECT_EQ(StrHashIW(names[i]), g_textPlaceholders[i].hash);
    }
    EXPECT_EQ(TextPlaceholderSlot(StrHashIW(u"NUM1%")), 1u);
    EXPECT_EQ(TextPlaceholderSlot(StrHashIW(u"num7%")), 0u);
}

// Substitutes id in text and returns the resulting literal characters.
std::u16string Subst(EncodedText text, uint32_t id, const char16_t* str,
                     Array<uint32_t>* leaves = nullptr) {
    Array<char16_t> out;
    Array<uint32_t> local;
    TextParseSubstitute(text, text + StrLenW(text) + 1, id, str, out, leaves ? *leaves : local);
    std::u16string s;
    // Drops structure words and the terminator. Item words start at 0x100 and stay, so an item
    // left unreplaced makes the comparison fail.
    for (char16_t c : out)
        if (c >= 10) s += c;
    return s;
}

TEST_F(TextContextTest, LanguageStringExpansion) {
    struct {
        uint32_t value;
        const char16_t* str;
        const char16_t* expect;
    } cases[] = {
        {2, u"%num1% and %NUM1%", u"2[plur] and 2[plur]"},
        {1, u"%num1%", u"1[sing]"},
        {0, u"%num1%", u"0[plur]"},
        {1234567, u"%num1%", u"1[sep]234[sep]567[plur]"},
        {1000, u"%num1%", u"1[sep]000[plur]"},
        {5, u"100%%", u"100%"},
        {5, u"ab%num1", u"ab"},    // unclosed name: the rest is dropped
        {5, u"x%str2%y", u"xy"},   // absent parameter writes nothing
        {5, u"x%bogus%y", u"xy"},  // unknown name writes nothing
    };
    for (const auto& c : cases) {
        // The item carries only NUM1 and STR1, which is what makes %str2% an absent parameter in
        // the table.
        EncodedText t = TextEncodeFmt(4, TEXT_PARAM_NUM1, c.value, TEXT_PARAM_STR1, u"s", 0);
        EXPECT_EQ(Subst(t, 4, c.str), std::u16string(c.expect))
            << testing::PrintToString(Str(c.str));
    }
    EncodedText t = TextEncodeFmt(4, TEXT_PARAM_STR1, u"Bob", 0);
    EXPECT_EQ(Subst(t, 4, u"%str1%, %str1%!"), u"Bob, Bob!");
}

TEST_F(TextContextTest, NestedItemsBecomeLeavesAfterSubstitution) {
    EncodedText inner = TextEncodeId(6);
    EncodedText t = TextEncodeFmt(5, TEXT_PARAM_TEXT1, inner, 0);
    Array<uint32_t> leaves;
    TextParseLeafIds(t, t + StrLenW(t) + 1, leaves);
    // Only 6 is reported: 5 contains another item, so it cannot be expanded yet.
    ASSERT_EQ(leaves.Count(), 1u);
    EXPECT_EQ(leaves[0], 6u);

    // Item 5 holds a text item: it is not replaced.
    Array<char16_t> out;
    Array<uint32_t> newLeaves;
    TextParseSubstitute(t, t + StrLenW(t) + 1, 5, u"X", out, newLeaves);
    EXPECT_EQ(Words(out.Data()), Words(t));
    EXPECT_EQ(newLeaves.Count(), 0u);

    // Replacing 6 makes 5 a leaf; then 5 expands with the nested literal.
    out.Clear();
    TextParseSubstitute(t, t + StrLenW(t) + 1, 6, u"sword", out, newLeaves);
    // newLeaves was still empty after the refused call, so this entry comes from replacing 6.
    ASSERT_EQ(newLeaves.Count(), 1u);
    EXPECT_EQ(newLeaves[0], 5u);
    // The output's count includes its terminating 0, so it can serve directly as the end for a
    // further pass.
    EXPECT_EQ(TextParseValidate(out.Data(), out.Data() + out.Count(), 0), out.Data() + out.Count());
    // %str1% also finds the parameter written as TEXT1, once its nested text is a plain literal.
    EXPECT_EQ(Subst(out.Data(), 5, u"a %str1%"), u"a sword");
}

// The lookup returns texts built beforehand: walks do not nest.
EncodedText s_ann;
// Returning nullptr stands for an unknown player and leads to an empty literal, not an error.
EncodedText NameOf(uint32_t player) { return player == 1 ? s_ann : nullptr; }

TEST_F(TextContextTest, ServerTagsBecomeNames) {
    // Must be set before TextEncodeFromServer runs, since NameOf only hands out this pointer.
    s_ann = TextEncodeFmt(77, TEXT_PARAM_STR1, u"Ann", 0);
    EncodedText t =
        TextEncodeFmt(3, TEXT_PARAM_NUM13, 1u, TEXT_PARAM_NUM14, 2u, TEXT_PARAM_NUM1, 9u, 0);
    std::u16string copy(t);
    EncodedText r = TextEncodeFromServer(copy.c_str(), 13, 15, NameOf);
    // Tag 13 -> nested text (tag 10); unknown player of tag 14 -> empty literal (tag 8).
    EXPECT_EQ(Words(r),
              (W{0x103, 0x10A, 0x14D, 0x107, 'A', 'n', 'n', 1, 1, 0x108, 1, 0x101, 0x109, 0}));
    // An invalid server text becomes text id 0.
    const char16_t bad[] = {0x103, 5, 0};
    EXPECT_EQ(Words(TextEncodeFromServer(bad, 13, 15, NameOf)), (W{0x100, 0}));
}

TEST_F(TextContextTest, TemporaryBuffersKeepSixteenSpare) {
    // Twenty results exceed the sixteen buffers that are kept, so the release has to drop some;
    // the next encode then takes one of the spares.
    for (int i = 0; i < 20; ++i) TextEncodeId(i);
    TextReleaseTempBuffers();
    EXPECT_EQ(TextSpareBufferCount(), 16u);
    TextEncodeId(1);
    EXPECT_EQ(TextSpareBufferCount(), 15u);
}

using TextApiDeathTest = TextContextTest;

TEST_F(TextApiDeathTest, MisuseIsFatal) {
    // Only the second text must not be empty; an empty first one is accepted, as tested above.
    EXPECT_EXIT(TextConcat(TextEncodeId(1), u""), testing::ExitedWithCode(1), "TextApi");
    const char16_t bad[] = {0x105, 5, 0};
    // The same kind of bad word that TextIsValidEncoded answers with 0 ends the process here.
    EXPECT_EXIT(TextAppendId(bad, 1), testing::ExitedWithCode(1), "IsParam");
    // Four words cover 100 ids as well, so the changed count alone is what makes the second call
    // fatal.
    static const uint32_t bits[4] = {};
    TextSetSecuredIds(40, bits);
    EXPECT_EXIT(TextSetSecuredIds(100, bits), testing::ExitedWithCode(1), "TextApi");
    static const char16_t* const table[TEXT_LANGUAGES] = {u"x"};
    TextSetBuiltinTable(TEXT_ID_NONE, table);
    // Repeating the same id and table is allowed; the call with id 5 below is not.
    TextSetBuiltinTable(TEXT_ID_NONE, table);
    EXPECT_EXIT(TextSetBuiltinTable(5, table), testing::ExitedWithCode(1), "TextApi");
}

}  // namespace
