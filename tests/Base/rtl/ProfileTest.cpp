/*
 * Checks the profile store: sections of keys, each key holding a list of values by index, read
 * from text, changed by setters and written back as text. The fixture gives each test a fresh
 * profile and a log sink that gathers lines in g_lines, so tests can check both the value returned
 * and what was logged. Its helpers use that profile unless the call names another one. Several
 * tests save a profile, parse the text into a second one and compare the two, which ties the
 * writer to the parser. Two of the texts also go out as fuzzer seeds.
 */
#include "Base/rtl/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "FuzzSeed.h"

namespace {

using U16 = std::u16string;

// Shared by all tests of the fixture, so SetUp empties it, and a test that counts the lines of one
// call clears it first.
std::vector<U16> g_lines;
// Stores a copy, so the line can still be read after the logging call has returned.
void pSink(uint32_t level, const char16_t* text) { g_lines.emplace_back(text); }

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        m_p = ProfileCreate();
        g_lines.clear();
        LogAddSink(&pSink);
    }
    // The sink comes off before the profile is closed, so g_lines receives nothing from the close
    // or from later tests.
    void TearDown() override {
        LogRemoveSink(&pSink);
        HandleClose(m_p);
    }

    // Parses body behind a byte-order mark.
    void Parse(const U16& body, HProfile p = nullptr) {
        // Without the mark the parser refuses the text and returns 0. The size passed on counts
        // 16-bit units, not bytes, and includes the mark.
        U16 text = u"\uFEFF" + body;
        EXPECT_EQ(ProfileParseText(p ? p : m_p, text.data(), uint32_t(text.size())), 1u);
    }
    // Value text, or "<def>" for the default.
    U16 Get(const char16_t* section, const char16_t* key, uint32_t index = 0,
            HProfile p = nullptr) {
        // A slot that was never filled gives the default, so "<def>" tells an absent value from a
        // stored one.
        const char16_t* v = ProfileGetString(p ? p : m_p, section, key, u"<def>", index);
        return v ? U16(v) : U16(u"<null>");
    }
    U16 Save(HProfile p = nullptr) {
        Array<char16_t> out;
        ProfileSaveText(p ? p : m_p, out);
        return U16(out.begin(), out.end());
    }
    // Runs the enumerator until it returns null, then closes it, as the caller owns that handle
    // too.
    std::vector<U16> Sections(HProfile p = nullptr) {
        std::vector<U16> names;
        HProfSectionEnum e = ProfileSectionEnumCreate(p ? p : m_p);
        while (const char16_t* n = ProfileSectionEnumNext(e)) names.emplace_back(n);
        HandleClose(e);
        return names;
    }
    std::vector<U16> Keys(const char16_t* section) {
        std::vector<U16> names;
        HProfKeyEnum e = ProfileKeyEnumCreate(m_p, section);
        while (const char16_t* n = ProfileKeyEnumNext(e)) names.emplace_back(n);
        HandleClose(e);
        return names;
    }

    HProfile m_p = nullptr;
};

// Hands body to the profile fuzzer: a first byte asking for the byte-order
// mark, then the text as 16-bit little-endian units.
void pProfileSeed(const char* name, const U16& body) {
    // Each unit goes low byte first after the leading 1: '=' becomes 3D 00.
    std::vector<uint8_t> seed = {1};
    for (char16_t c : body) {
        seed.push_back(uint8_t(c));
        seed.push_back(uint8_t(c >> 8));
    }
    FuzzSeedWrite("ProfileFuzz", name, seed.data(), seed.size());
}

}  // namespace

TEST_F(ProfileTest, ExampleTextAndItsSavedForm) {
    Parse(u"a=1\r\n[S]\r\nb = x , y");
    pProfileSeed("example", u"a=1\r\n[S]\r\nb = x , y");
    EXPECT_EQ(Get(u"", u"a"), u"1");
    EXPECT_EQ(Get(u"S", u"b", 0), u"x");
    EXPECT_EQ(Get(u"S", u"b", 1), u"y");
    EXPECT_EQ(Get(u"s", u"B", 1), u"y");  // names fold A-Z only
    EXPECT_EQ(Get(u"S", u"b", 2), u"<def>");
    EXPECT_EQ(Get(u"T", u"b"), u"<def>");
    // The saved form is normalized. Keys before any header go under "[]", blanks around values are
    // dropped, values are joined by a bare comma, and an empty line ends each section.
    EXPECT_EQ(Save(), u"\uFEFF[]\r\na=1\r\n\r\n[S]\r\nb=x,y\r\n\r\n");
}

// Blanks decide what ';' means: right after '=' or inside a word it is part of the value, after a
// blank it starts a comment. Quotes protect commas, blanks, line ends and headers, and inside them
// a "\r\n" is stored as "\n". An empty place between commas stores nothing but still counts:
// "1,,3" puts 3 at index 2.
TEST_F(ProfileTest, ValueSyntax) {
    struct Case {
        const char16_t* text;
        std::vector<U16> values;  // of key k in the unnamed section; "<def>" = not stored
    } cases[] = {
        {u"k=\"x, y\"", {u"x, y"}},
        {u"k=\"a\r\nb;c\r\n[T]", {u"a\nb;c\n[T]"}},  // never closed: takes the rest
        {u"k=;x", {u";x"}},
        {u"k= ;x\r\nj=1", {u"<def>"}},
        {u"k=a ;x", {u"a"}},
        {u"k=a;b", {u"a;b"}},
        {u"k=1,,3", {u"1", u"<def>", u"3"}},
        {u"k=", {u"<def>"}},
        {u"k=\" a \"  ,b", {u" a ", u"b"}},
        {u"k=  v w \t\r\n", {u"v w"}},
        {u"k=v  ", {u"v  "}},  // pending value at the end keeps its blanks
        {u"k=a=b", {u"a=b"}},
        {u"; comment\r\n  k = v ; c", {u"v"}},
        {u"k=\"x\ny\",\"z\"\r\nk=w", {u"w", u"z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        // A new profile for each row is needed because parsing adds to what is there; values at
        // higher indexes left by one row would otherwise show up in the next.
        HProfile p = ProfileCreate();
        Parse(c.text, p);
        for (uint32_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(Get(u"", u"k", i, p), c.values[i]) << i;
        HandleClose(p);
    }
}

TEST_F(ProfileTest, SectionsAndKeysInFirstSeenOrder) {
    // "[b]" reopens section B, since names ignore case, so B stays first and gets a second key. A
    // bare "z" creates the key without a value; "Z=3" later fills that same key, which keeps its
    // first spelling and place.
    Parse(u"[B]\r\nz\r\n[A]x=1\r\n[b]\r\ny=2\r\nZ=3\r\n[]\r\n[C");
    pProfileSeed("sections", u"[B]\r\nz\r\n[A]x=1\r\n[b]\r\ny=2\r\nZ=3\r\n[]\r\n[C");
    EXPECT_EQ(Sections(), (std::vector<U16>{u"B", u"A", u""}));  // "[C" has no ']'
    EXPECT_EQ(Keys(u"b"), (std::vector<U16>{u"z", u"y"}));
    EXPECT_EQ(Keys(u"A"), (std::vector<U16>{u"x"}));
    EXPECT_TRUE(Keys(u"missing").empty());
    EXPECT_EQ(Get(u"B", u"z"), u"3");
    EXPECT_EQ(Get(u"A", u"x"), u"1");  // text after ']' is a new item

    // Header names keep blanks and ';'.
    Parse(u"[ a ; b ]\r\nq=1");
    EXPECT_EQ(Get(u" a ; b ", u"q"), u"1");
}

TEST_F(ProfileTest, LaterTextOverridesLowerIndexes) {
    Parse(u"[S]\r\nk=1,2");
    // The second text replaces index 0 and leaves index 1 alone, so k holds 9,2 and not just 9.
    Parse(u"[S]\r\nk=9");
    EXPECT_EQ(Get(u"S", u"k", 0), u"9");
    EXPECT_EQ(Get(u"S", u"k", 1), u"2");

    ProfileSetString(m_p, u"S", u"k", u"x", 3);  // slot 2 stays empty
    EXPECT_EQ(Get(u"S", u"k", 2), u"<def>");
    EXPECT_EQ(Get(u"S", u"k", 3), u"x");
    // 4000000000 is above 2147483647, so it would be stored as a negative number if treated as
    // signed.
    ProfileSetUnsigned(m_p, u"S", u"n", 4000000000u, 0);
    EXPECT_EQ(Get(u"S", u"n"), u"4000000000");
    // The empty slot 2 is written as nothing between two commas, so x is at index 3 again when the
    // text is read.
    EXPECT_EQ(Save(), u"\uFEFF[S]\r\nk=9,2,,x\r\nn=4000000000\r\n\r\n");
}

TEST_F(ProfileTest, TextWithoutByteOrderMarkIsIgnored) {
    U16 text = u"k=1";
    EXPECT_EQ(ProfileParseText(m_p, text.data(), uint32_t(text.size())), 0u);
    EXPECT_EQ(ProfileParseText(m_p, text.data(), 0), 0u);
    // Both refused texts log a line, the one of length 0 as well.
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], u"Profile: Invalid unicode file");
    EXPECT_TRUE(Sections().empty());
    // The mark alone is a valid text: the parse succeeds and creates no section.
    Parse(u"");
    EXPECT_TRUE(Sections().empty());
}

// A number with trailing text is used but logged, text that starts with no number gives the
// default and a log line, and a missing key gives the default silently. "0x10" reads as 16. The
// blanks around 7 cause no log line.
TEST_F(ProfileTest, NumericGetters) {
    Parse(u"[N]\r\ni=12abc\r\nj=abc\r\nh=0x10\r\ns= 7 \t\r\nu=-1\r\nf=2.5\r\ng=x1");
    struct Case {
        const char16_t* key;
        int32_t value;
        const char16_t* log;  // null: silent
    } cases[] = {
        {u"i", 12,
         u"The profile string [N]:i:'12abc' contains trailing non-whitespace characters."},
        {u"j", -5, u"The profile string [N]:j:'abc' is not a valid integer."},
        {u"h", 16, nullptr},
        {u"s", 7, nullptr},
        {u"missing", -5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
        // Cleared for each row, so the count below covers this one call.
        g_lines.clear();
        EXPECT_EQ(ProfileGetInt(m_p, u"N", c.key, -5, 0), c.value);
        if (c.log) {
            ASSERT_EQ(g_lines.size(), 1u);
            EXPECT_EQ(g_lines[0], c.log);
        } else {
            EXPECT_TRUE(g_lines.empty());
        }
    }
    EXPECT_EQ(ProfileGetUnsigned(m_p, u"N", u"h", 1, 0), 16u);
    // The unsigned getter takes "-1" and wraps it to the largest 32-bit value, without a fallback
    // to the default.
    EXPECT_EQ(ProfileGetUnsigned(m_p, u"N", u"u", 1, 0), 0xFFFFFFFFu);
    g_lines.clear();
    EXPECT_EQ(ProfileGetUnsigned(m_p, u"N", u"j", 1, 0), 1u);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], u"The profile string [N]:j:'abc' is not a valid unsigned integer.");
    EXPECT_FLOAT_EQ(ProfileGetFloat(m_p, u"N", u"f", 0.f, 0), 2.5f);
    g_lines.clear();
    EXPECT_FLOAT_EQ(ProfileGetFloat(m_p, u"N", u"g", 1.5f, 0), 1.5f);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], u"The profile string [N]:g:'x1' is not a valid float.");
}

TEST_F(ProfileTest, SavedValuesReadBack) {
    // Most of these would change if written bare: blanks at the ends would be trimmed, a comma
    // would split the value, " ;" would start a comment and a newline would end the entry. The
    // writer has to quote them.
    const U16 values[] = {u" lead",       u"trail\t",     u"a,b", u"x ;y", u";z",
                          u"multi\nline", u"plain value", u"=",   u"[x]"};
    for (uint32_t i = 0; i < std::size(values); ++i)
        ProfileSetString(m_p, u"S", u"k", values[i].c_str(), i);
    // A key after the list shows that the last quote was closed and the parser found the next
    // line.
    ProfileSetString(m_p, u"S", u"after", u"ok", 0);
    U16 text = Save();

    HProfile back = ProfileCreate();
    EXPECT_EQ(ProfileParseText(back, text.data(), uint32_t(text.size())), 1u);
    for (uint32_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(Get(u"S", u"k", i, back), values[i]) << i;
    EXPECT_EQ(Get(u"S", u"after", 0, back), u"ok");
    // Saving what was read gives the same text, so repeated load and save does not drift.
    EXPECT_EQ(Save(back), text);
    HandleClose(back);
}

TEST_F(ProfileTest, QuotesInValuesDoNotSwallowLaterEntries) {
    // A '"' cannot be stored in the text; it is left out and the rest survives.
    ProfileSetString(m_p, u"S", u"k", u"say \"hi", 0);
    // A quote kept in the first value could open a quoted stretch that is never closed and takes
    // the rest of the text, as in ValueSyntax. This second value and section T show that the
    // entries after it survive.
    ProfileSetString(m_p, u"S", u"k", u"2", 1);
    ProfileSetString(m_p, u"T", u"next", u"v", 0);
    U16 text = Save();
    HProfile back = ProfileCreate();
    ProfileParseText(back, text.data(), uint32_t(text.size()));
    EXPECT_EQ(Get(u"S", u"k", 0, back), u"say hi");
    EXPECT_EQ(Get(u"S", u"k", 1, back), u"2");
    EXPECT_EQ(Get(u"T", u"next", 0, back), u"v");
    HandleClose(back);
}

TEST_F(ProfileTest, LongNamesAndValuesAreCutButStayWellFormed) {
    U16 longName(5000, u'n');
    U16 longValue(5000, u'v');
    // The leading blank forces the quoted form. The closing quote has to be written even though
    // the value is cut, or key j would be swallowed by it.
    longValue[0] = u' ';  // needs quotes
    ProfileSetString(m_p, longName.c_str(), u"k", longValue.c_str(), 0);
    ProfileSetString(m_p, longName.c_str(), u"j", u"1", 0);
    U16 text = Save();
    HProfile back = ProfileCreate();
    ProfileParseText(back, text.data(), uint32_t(text.size()));
    // The reader finds the section only under its cut name, and the blank at the front of the
    // value counts towards the same limit of PROFILE_SAVE_CHARS - 1.
    U16 cutName = longName.substr(0, PROFILE_SAVE_CHARS - 1);
    EXPECT_EQ(Get(cutName.c_str(), u"k", 0, back), longValue.substr(0, PROFILE_SAVE_CHARS - 1));
    EXPECT_EQ(Get(cutName.c_str(), u"j", 0, back), u"1");
    // The long name is cut the same way for both keys, so they stay in one section.
    EXPECT_EQ(Sections(back).size(), 1u);
    HandleClose(back);
}

TEST_F(ProfileTest, EnumeratorKeepsProfileAlive) {
    HProfile p = ProfileCreate();
    ProfileSetString(p, u"One", u"k", u"v", 0);
    ProfileSetString(p, u"Two", u"k", nullptr, 0);  // creates section and key only
    HProfSectionEnum e = ProfileSectionEnumCreate(p);
    HProfKeyEnum k = ProfileKeyEnumCreate(p, u"two");
    // This gives up the test's own handle; the two enumerators must keep the sections and keys
    // alive until they are closed.
    HandleClose(p);
    EXPECT_EQ(U16(ProfileSectionEnumNext(e)), u"One");
    EXPECT_EQ(U16(ProfileSectionEnumNext(e)), u"Two");
    EXPECT_EQ(ProfileSectionEnumNext(e), nullptr);
    EXPECT_EQ(U16(ProfileKeyEnumNext(k)), u"k");
    EXPECT_EQ(ProfileKeyEnumNext(k), nullptr);
    HandleClose(e);
    HandleClose(k);
}

// Section and key names must not be null, for reading or writing. A null value is allowed and
// creates the key alone, as the test above does.
TEST(ProfileDeathTest, NullNamesAreFatal) {
    HProfile p = ProfileCreate();
    EXPECT_EXIT(ProfileGetString(p, nullptr, u"k", u"", 0), testing::ExitedWithCode(1), "Profile");
    EXPECT_EXIT(ProfileSetString(p, u"s", nullptr, u"", 0), testing::ExitedWithCode(1), "Profile");
    HandleClose(p);
}
