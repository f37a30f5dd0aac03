// Player-name rules: normalization, the four script families' validators
// through the name, long-name and tag checks, the territory tables and the
// e-mail address check. Expected values are worked out by hand from the
// rules (lengths count wide characters twice unless stated otherwise).

#include "Products/Zv/Ui/GmName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::u16string;

// Ideographs by the character sets that hold them (checked with Python's
// gb2312 and big5 codecs): U+4E00 and U+4E8C are in both, U+4EEC only in
// GB 2312, U+8A9E only in Big5 (and JIS X 0208).
constexpr char16_t kOne = 0x4E00;
constexpr char16_t kTwo = 0x4E8C;
// Language 0 accepts this one and language 1 marks it.
constexpr char16_t kGbOnly = 0x4EEC;
// The reverse case: language 0 marks it.
constexpr char16_t kBig5Only = 0x8A9E;

TEST(GmNameNormalize, FoldsBlanksAndCase) {
    struct Case {
        u16string in, out;
        uint32_t result;
    };
    // Blanks at the ends go, and a run of blanks, tabs or line breaks inside becomes one space.
    // Each word gets a capital and the rest is lowered, but a digit starts no new word: "mc4ever"
    // becomes "Mc4ever". A single letter returns 27 like the empty name, yet its text is still
    // rewritten.
    const Case cases[] = {
        {u"  red   FOX  ", u"Red Fox", 0},  {u" x ", u"X", 27},          {u"", u"", 27},
        {u"\tjo\r\n\vANN\f", u"Jo Ann", 0}, {u"mc4ever", u"Mc4ever", 0},
    };
    for (const Case& c : cases) {
        // The function works in place. u16string::copy writes no terminator, so the zeroed buffer
        // supplies it.
        char16_t buffer[32] = {};
        c.in.copy(buffer, c.in.size());
        EXPECT_EQ(GmNameNormalize(buffer), c.result) << std::string(c.in.begin(), c.in.end());
        EXPECT_EQ(u16string(buffer), c.out);
    }
}

enum class EKind { Name, Long, Tag };

// One call and its three outputs. The marked text is the input with each refused character
// replaced by "#", cut short where the buffer or the maximum ends it.
struct NameCase {
    const char* what;
    EKind kind;
    uint32_t language;
    u16string name;
    uint32_t bufferSize;
    // A sum of flags, as the cases use them: 1 too long, 2 too short, 4 no letter of the
    // language's own script, 8 a single word, 16 a character refused or misplaced, 32 a digit, 64
    // a blank. One name can earn several: the empty Latin name gives 2 | 8.
    uint32_t result;
    u16string marked;
    // Width still free below the maximum: "Red Fox" uses 7 of 19 and leaves 12.
    int32_t left;  // -1: not compared
};

void pRun(const NameCase& c) {
    char16_t out[64];
    // Filled with "?" so that text the check failed to write cannot pass for an expected result,
    // as zeros would for the empty name.
    for (char16_t& ch : out) ch = u'?';
    // Neither value is an expected one, so an output left unwritten fails the comparison.
    uint32_t result = 0xDEAD, left = 0xDEAD;
    switch (c.kind) {
        case EKind::Name:
            GmNameCheck(out, c.name.c_str(), c.bufferSize, c.language, &result, &left);
            break;
        case EKind::Long:
            GmNameCheckLong(out, c.name.c_str(), c.bufferSize, c.language, &result, &left);
            break;
        case EKind::Tag:
            GmNameCheckTag(out, c.name.c_str(), c.bufferSize, c.language, &result, &left);
            break;
    }
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(u16string(out), c.marked) << c.what;
    if (c.left >= 0) {
        EXPECT_EQ(left, static_cast<uint32_t>(c.left)) << c.what;
    }
}

TEST(GmNameCheck, LatinNamesLongNamesAndTags) {
    // Language 2: names 3-19, long names 3-31, tags 2-4 with upper case
    // anywhere and blanks refused.
    const NameCase cases[] = {
        {"two words", EKind::Name, 2, u"Red Fox", 32, 0, u"Red Fox", 12},
        {"one word", EKind::Name, 2, u"Red", 32, 8, u"Red", 16},
        {"lower-case start is marked", EKind::Name, 2, u"red Fox", 32, 16, u"#ed Fox", 12},
        {"upper case inside a word", EKind::Name, 2, u"ReD Fox", 32, 16, u"Re# Fox", 12},
        {"double blank", EKind::Name, 2, u"Red  Fox", 32, 16, u"Red #Fox", 11},
        {"digit refused but not marked", EKind::Name, 2, u"Red Fox2", 32, 32, u"Red Fox#", 11},
        {"trailing blank", EKind::Name, 2, u"Red ", 32, 16, u"Red#", 15},
        {"other character", EKind::Name, 2, u"Red F\u00f6x", 32, 16, u"Red F#x", 12},
        {"empty", EKind::Name, 2, u"", 32, 2 | 8, u"", 19},
        {"lower-case word", EKind::Name, 2, u"A b", 32, 16, u"A #", 16},
        // 20 characters: the twentieth passes the maximum of 19.
        {"twenty characters", EKind::Name, 2, u"Abcdefghij Klmnopqrs", 32, 1,
         u"Abcdefghij Klmnopqr#", 0},
        {"twenty characters, long", EKind::Long, 2, u"Abcdefghij Klmnopqrs", 32, 0,
         u"Abcdefghij Klmnopqrs", 11},
        // The buffer holds 4 characters and no terminator: too long alone,
        // and the copy keeps 3.
        {"buffer full", EKind::Name, 2, u"Abc Def", 4, 1, u"Abc", 15},
        {"tag with any case", EKind::Tag, 2, u"ABcd", 16, 0, u"ABcd", 0},
        {"tag with a blank", EKind::Tag, 2, u"AB C", 16, 64, u"AB#C", 0},
        {"tag too short", EKind::Tag, 2, u"A", 16, 2, u"A", 3},
        {"tag too long", EKind::Tag, 2, u"ABCDE", 16, 1, u"ABCD#", 0},
    };
    for (const NameCase& c : cases) pRun(c);
}

TEST(GmNameCheck, HangulFamily) {
    // Language 4: rules 23 allow digits and blanks and want a Hangul letter.
    const u16string ga = u"\uac00", na = u"\ub098", da = u"\ub2e4";
    // Syllables count once here, unlike ideographs: three and a digit are 4 of 19, which leaves
    // 15. In the tag with a blank the marked character counts as well, so 3 of 4 are used and 1 is
    // left.
    const NameCase cases[] = {
        {"syllables and a digit", EKind::Name, 4, ga + na + da + u"1", 32, 0, ga + na + da + u"1",
         15},
        {"Latin letters only", EKind::Name, 4, u"Abc", 32, 4, u"Abc", 16},
        {"blank inside", EKind::Name, 4, ga + u" " + na, 32, 0, ga + u" " + na, 16},
        {"trailing blank", EKind::Name, 4, ga + na + u" ", 32, 16, ga + na + u"#", 16},
        // Tags (rules 115) refuse digits and blanks: both become "#".
        {"tag with a digit", EKind::Tag, 4, ga + u"1", 16, 32, ga + u"#", 2},
        {"tag with a blank", EKind::Tag, 4, ga + u" " + na, 16, 64, ga + u"#" + na, 1},
    };
    for (const NameCase& c : cases) pRun(c);
}

TEST(GmNameCheck, IdeographFamilies) {
    const u16string four = {kOne, kTwo, kOne, kTwo};
    // Eight of these fill the maximum of 16 exactly, so the ninth is the one marked, and the room
    // left stops at 0.
    const u16string nine = {kOne, kTwo, kOne, kTwo, kOne, kTwo, kOne, kTwo, kOne};
    // Nine wide characters: position 8 plus 9 wide ones reaches 16.
    const u16string nineMarked = {kOne, kTwo, kOne, kTwo, kOne, kTwo, kOne, kTwo, u'#'};
    // Each ideograph takes 2 of the 16: four leave 8, and four with a blank or digit between them
    // take 9 and leave 7. A blank or digit is refused here even between valid characters. The two
    // rows with -1 check only the flags and the marked text.
    const NameCase cases[] = {
        {"four ideographs", EKind::Name, 1, four, 32, 0, four, 8},
        {"nine ideographs", EKind::Name, 1, nine, 32, 1, nineMarked, 0},
        {"blank between", EKind::Name, 1, u16string{kOne, kTwo, u' ', kOne, kTwo}, 32, 64,
         u16string{kOne, kTwo, u'#', kOne, kTwo}, 7},
        {"digit between", EKind::Name, 1, u16string{kOne, kTwo, u'1', kOne, kTwo}, 32, 32,
         u16string{kOne, kTwo, u'#', kOne, kTwo}, 7},
        {"not in Big5", EKind::Name, 1, u16string{kOne, kGbOnly, kOne}, 32, 16,
         u16string{kOne, u'#', kOne}, -1},
        {"not in GB 2312", EKind::Name, 0, u16string{kOne, kBig5Only, kOne, kTwo}, 32, 16,
         u16string{kOne, u'#', kOne, kTwo}, -1},
        {"GB 2312 in language 0", EKind::Name, 0, u16string{kOne, kGbOnly}, 32, 0,
         u16string{kOne, kGbOnly}, 12},
        {"one ideograph under the minimum 4", EKind::Name, 0, u16string{kOne}, 32, 2,
         u16string{kOne}, 14},
        // A lower-case start is marked, no ideograph, and width 2 < 3.
        {"Latin only", EKind::Name, 1, u"ab", 32, 2 | 4 | 16, u"#b", 14},
        // Tags count wide characters once: two ideographs are width 2.
        {"tag of two", EKind::Tag, 1, u16string{kOne, kTwo}, 16, 0, u16string{kOne, kTwo}, 0},
    };
    for (const NameCase& c : cases) pRun(c);
}

TEST(GmNameCheck, KanaFamily) {
    constexpr char16_t a = 0x30A2, i = 0x30A4, ka = 0x30AB, ta = 0x30BF, na = 0x30CA;
    // Both signs depend on their neighbours: the dot is accepted between kana but marked at the
    // end, and the prolonged mark is accepted after kana but marked after a Latin letter.
    constexpr char16_t dot = 0x30FB, longMark = 0x30FC;
    // Kana and both signs take 2 each, a Latin letter or blank 1. The row with the Latin letter
    // thus uses 2 + 2 + 1 + 2 = 7 of 16 and leaves 9, its marked sign included.
    const NameCase cases[] = {
        {"katakana", EKind::Name, 3, u16string{ka, ta, ka, na}, 32, 0, u16string{ka, ta, ka, na},
         8},
        {"ends in the middle dot", EKind::Name, 3, u16string{a, i, dot}, 32, 16,
         u16string{a, i, u'#'}, 10},
        {"middle dot between", EKind::Name, 3, u16string{a, dot, i}, 32, 0, u16string{a, dot, i},
         10},
        {"prolonged mark after a Latin letter", EKind::Name, 3, u16string{a, i, u'a', longMark}, 32,
         16, u16string{a, i, u'a', u'#'}, 9},
        {"prolonged mark after kana", EKind::Name, 3, u16string{ka, longMark, ta}, 32, 0,
         u16string{ka, longMark, ta}, 10},
        {"blank between", EKind::Name, 3, u16string{ka, u' ', ta}, 32, 64, u16string{ka, u'#', ta},
         11},
    };
    for (const NameCase& c : cases) pRun(c);
}

TEST(GmNameTables, RulesLengthsAndTerritories) {
    struct Row {
        uint32_t rules, min, max, longMax, tagMin, tagMax;
    };
    // Indexed by language. Long names share the minimum of ordinary names, so the row has no field
    // for it. Language 5 is past the last known one and must give zeros throughout.
    const Row rows[6] = {{119, 4, 16, 16, 2, 4}, {119, 3, 16, 16, 2, 4}, {59, 3, 19, 31, 2, 4},
                         {119, 4, 16, 16, 2, 4}, {23, 3, 19, 31, 2, 4},  {0, 0, 0, 0, 0, 0}};
    for (uint32_t language = 0; language < 6; ++language) {
        const Row& r = rows[language];
        // 99 is in no row, so the first getter must write both outputs, even the zeros of language
        // 5.
        uint32_t lo = 99, hi = 99;
        EXPECT_EQ(GmNameGetRules(language), r.rules) << language;
        GmNameGetLengths(language, &lo, &hi);
        EXPECT_EQ(lo, r.min) << language;
        EXPECT_EQ(hi, r.max) << language;
        GmNameGetLongLengths(language, &lo, &hi);
        EXPECT_EQ(lo, r.min) << language;
        EXPECT_EQ(hi, r.longMax) << language;
        GmNameGetTagLengths(language, &lo, &hi);
        EXPECT_EQ(lo, r.tagMin) << language;
        EXPECT_EQ(hi, r.tagMax) << language;
    }
    // Tags have one rules word for all languages, so this getter takes no argument.
    EXPECT_EQ(GmNameGetTagRules(), 115u);

    struct Territory {
        uint32_t territory;
        // The string serves as a list of numbers. Built from a braced list, its size counts each
        // element, so the 0 in {0, 2} is a language and not a terminator.
        std::u16string languages;  // as small numbers
        uint32_t tag;
    };
    // Language 2 is in each list, and the tag language is the list's first entry. Territories 7
    // and 40 get the same answer as territory 0: language 2 alone.
    const Territory territories[] = {{0, {2}, 2},    {1, {4, 2}, 4}, {2, {2}, 2},
                                     {3, {1, 2}, 1}, {4, {3, 2}, 3}, {5, {0, 2}, 0},
                                     {6, {0, 2}, 0}, {7, {2}, 2},    {40, {2}, 2}};
    for (const Territory& t : territories) {
        uint32_t count = 0;
        const uint32_t* languages = GmNameGetLanguages(t.territory, &count);
        // Asserted before the loop, because count bounds the reads from the returned table.
        ASSERT_EQ(count, t.languages.size()) << t.territory;
        for (uint32_t k = 0; k < count; ++k) EXPECT_EQ(languages[k], t.languages[k]) << t.territory;
        const uint32_t* tag = GmNameGetTagLanguages(t.territory, &count);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(tag[0], t.tag) << t.territory;
    }
}

// The validators are called directly because they take the rules word as an argument, while
// GmNameCheck takes only a language. The expected text must appear in the message of the dying
// process, which ties each death to its own check.
TEST(GmNameCheck, RulesWordWithoutTheFamilyBitsIsFatal) {
    char16_t out[8];
    uint32_t result, left;
    EXPECT_DEATH(GmNameValidateLatin(out, u"Abc", 8, 3, 19, 0x40, 0, &result, &left),
                 "Latin rules word");
    EXPECT_DEATH(GmNameValidateKana(out, u"Abc", 8, 4, 16, 0x33, 0, &result, &left),
                 "kana rules word");
}

TEST(GmNameEmail, Addresses) {
    struct Case {
        u16string address;
        uint32_t flags, bufferSize, result;
        u16string marked;
    };
    // 27 means the address lacks its basic form: nothing before the "@", no "@", or no dot after
    // it. 28 means a character was marked, and 30 that the buffer was too small. Flag 2 drops the
    // need for a dot after the "@". A "+" is accepted only before the "@", and of two dots in a
    // row the second is marked. Capitals are not refused but come back lowered.
    const Case cases[] = {
        {u"a@b.c", 0, 32, 0, u"a@b.c"},
        {u"@a.b", 0, 32, 27, u"@a.b"},
        {u"a@b", 0, 32, 27, u"a@b"},
        {u"a@b", 2, 32, 0, u"a@b"},
        {u"a+b@c.d", 0, 32, 0, u"a+b@c.d"},
        {u"a@b+c.d", 0, 32, 28, u"a@b#c.d"},
        {u"a..b@c.d", 0, 32, 28, u"a.#b@c.d"},
        {u"a@b.c.", 0, 32, 28, u"a@b.c#"},
        {u"a@b@c.d", 0, 32, 28, u"a@b#c.d"},
        {u"Ann.Lee@Example.COM", 0, 32, 0, u"ann.lee@example.com"},
        {u"\u00e4@b.c", 0, 32, 28, u"#@b.c"},
        {u"a;b\\c.d", 4, 32, 0, u"a;b\\c.d"},
        // Without flag 4 the backslash is refused and no "@" is ever seen.
        {u"a\\c.d", 0, 32, 27, u"a#c.d"},
        // Five characters in a buffer of five: no room for the terminator.
        {u"a@b.c", 0, 5, 30, u"a@b."},
    };
    for (const Case& c : cases) {
        // Larger than the largest bufferSize of 32, and prefilled so that unwritten text shows up
        // in the comparison.
        char16_t out[40];
        for (char16_t& ch : out) ch = u'?';
        EXPECT_EQ(GmNameCheckEmail(out, c.address.c_str(), c.bufferSize, c.flags), c.result)
            << std::string(c.marked.begin(), c.marked.end());
        EXPECT_EQ(u16string(out), c.marked);
    }

    struct CharCase {
        char16_t c;
        uint32_t flags;
        bool allowed;
    };
    // A capital is refused here although the whole address may contain one, so a caller has to
    // lower the character first. Flag 4 adds ";" and the backslash but opens neither the blank nor
    // characters outside ASCII.
    const CharCase chars[] = {{u'a', 0, true},  {u'7', 0, true},   {u'_', 0, true},
                              {u'+', 0, true},  {u'A', 0, false},  {u';', 0, false},
                              {u';', 4, true},  {u'\\', 4, true},  {u' ', 4, false},
                              {0xE9, 0, false}, {0x4E00, 4, false}};
    for (const CharCase& c : chars)
        EXPECT_EQ(GmNameIsEmailChar(c.c, c.flags), c.allowed) << static_cast<int>(c.c);
}

}  // namespace
