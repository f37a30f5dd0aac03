#include "Base/rtl/Str.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/Mem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string FmtA(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    StrVPrintfA(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::u16string FmtW(const char16_t* format, ...) {
    char16_t buffer[512];
    va_list args;
    va_start(args, format);
    StrVPrintfW(buffer, 512, format, args);
    va_end(args);
    return buffer;
}

uint32_t LenA(char* buffer, uint32_t n, const char* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t r = StrVPrintfLenA(buffer, n, format, args);
    va_end(args);
    return r;
}

}  // namespace

// ---- Lengths and search --------------------------------------------------------

TEST(StrTest, LengthsAndSizes) {
    EXPECT_EQ(StrLenA(""), 0u);
    EXPECT_EQ(StrLenA("abc"), 3u);
    EXPECT_EQ(StrLenW(u"abcd"), 4u);
    EXPECT_EQ(StrSizeA("abc"), 4u);
    EXPECT_EQ(StrSizeW(u"abc"), 8u);
    EXPECT_EQ(StrSizeW(u""), 2u);
}

TEST(StrTest, ChrFindsWithinBoundAndTerminator) {
    const char* s = "abcabc";
    EXPECT_EQ(StrChrA(s, 'c', kStrUnbounded), s + 2);
    EXPECT_EQ(StrChrA(s, 'c', 2), nullptr);
    EXPECT_EQ(StrChrA(s, 'c', 3), s + 2);
    EXPECT_EQ(StrChrA(s, 'c', 0), nullptr);
    EXPECT_EQ(StrChrA(s, 0, kStrUnbounded), s + 6);
    EXPECT_EQ(StrChrA(s, 'z', kStrUnbounded), nullptr);
    const char16_t* w = u"xyz";
    EXPECT_EQ(StrChrW(w, u'z'), w + 2);
    EXPECT_EQ(StrChrW(w, u'\0', 4), w + 3);
    EXPECT_EQ(StrChrW(w, u'\0', 3), nullptr);
}

TEST(StrTest, RChrFindsLastBeforeTerminator) {
    const char* s = "a/b/c";
    EXPECT_EQ(StrRChrA(s, '/'), s + 3);
    EXPECT_EQ(StrRChrA("", 'a'), nullptr);
    EXPECT_EQ(StrRChrA(s, 0), nullptr);
    const char16_t* w = u"a\\b";
    EXPECT_EQ(StrRChrW(w, u'\\'), w + 1);
    char m[] = "xx";
    *StrRChrA(m, 'x') = 'y';
    EXPECT_STREQ(m, "xy");
}

TEST(StrTest, StrFindsSubstrings) {
    const char* s = "hello world";
    EXPECT_EQ(StrStrA(s, "world"), s + 6);
    EXPECT_EQ(StrStrA(s, "worlds"), nullptr);
    EXPECT_EQ(StrStrA(s, ""), s);
    EXPECT_EQ(StrStrA("", "a"), nullptr);
    const char* t = "aaab";
    EXPECT_EQ(StrStrA(t, "aab"), t + 1);
    const char16_t* w = u"Hello World";
    EXPECT_EQ(StrStrW(w, u""), w);
    EXPECT_EQ(StrStrW(w, u"World"), w + 6);
    EXPECT_EQ(StrStrW(w, u"world"), nullptr);
    EXPECT_EQ(StrStrIW(w, u"wORLD"), w + 6);
    EXPECT_EQ(StrStrIA(s, "WORLD"), s + 6);
    const char* e = "";
    EXPECT_EQ(StrStrIA(e, ""), e);
}

// ---- Comparison ------------------------------------------------------------------

TEST(StrTest, CmpIsSignedForEightBit) {
    EXPECT_EQ(StrCmpIA("abc", "ABD"), -1);
    EXPECT_EQ(StrCmpA("caf\xE9", "cafe"), -1);  // 0xE9 is negative as a signed byte
    EXPECT_EQ(StrCmpA("cafe", "caf\xE9"), 1);
    EXPECT_EQ(StrCmpA("abc", "abc"), 0);
    EXPECT_EQ(StrCmpA("ab", "abc"), -1);
    EXPECT_EQ(StrCmpA("abd", "abc"), 1);
    EXPECT_EQ(StrCmpA("abX", "abY", 2), 0);
    EXPECT_EQ(StrCmpA("x", "y", 0), 0);
    EXPECT_EQ(StrCmpIA("HeLLo", "hello"), 0);
    EXPECT_EQ(StrCmpIA("[", "a"), -1);  // '[' is not folded
}

TEST(StrTest, CmpIsUnsignedForSixteenBit) {
    EXPECT_EQ(StrCmpW(u"caf\u00E9", u"cafe"), 1);
    EXPECT_EQ(StrCmpW(u"\uFFFF", u"a"), 1);
    EXPECT_EQ(StrCmpW(u"a", u"ab"), -1);
    EXPECT_EQ(StrCmpW(u"same", u"same"), 0);
    EXPECT_EQ(StrCmpIW(u"ABC", u"abd"), -1);
    EXPECT_EQ(StrCmpIW(u"ABC", u"abc"), 0);
    EXPECT_EQ(StrCmpIW(u"\u00C9", u"\u00E9"), -1);  // only A-Z fold
    EXPECT_EQ(StrCmpIW(u"abcX", u"ABCY", 3), 0);
}

// ---- Copy, append, case ------------------------------------------------------------

TEST(StrTest, CopyBoundsAndTerminates) {
    char16_t w[4] = {u'x', u'x', u'x', u'x'};
    StrCopyW(w, u"abc", 1);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], u'x');
    w[0] = u'q';
    StrCopyW(w, u"abc", 0);
    EXPECT_EQ(w[0], u'q');
    StrCopyW(w, u"abcdef", 4);
    EXPECT_EQ(std::u16string(w), u"abc");
    EXPECT_EQ(StrCopyCountW(w, u"ab", 4), 2u);
    EXPECT_EQ(StrCopyCountW(w, u"abcdef", 4), 3u);
    EXPECT_EQ(StrCopyCountW(w, u"abcdef", 0), 0u);

    char a[5];
    StrCopyA(a, "hello world", sizeof a);
    EXPECT_STREQ(a, "hell");
    StrCopyA(a, "hi", sizeof a);
    EXPECT_STREQ(a, "hi");
}

TEST(StrTest, CatAppendsWithinBound) {
    char a[8] = "abc";
    StrCatA(a, "defgh", sizeof a);
    EXPECT_STREQ(a, "abcdefg");
    StrCatA(a, "x", sizeof a);
    EXPECT_STREQ(a, "abcdefg");

    char full[4] = {'a', 'b', 'c', 'd'};  // not terminated within the bound
    StrCatA(full, "x", 4);
    EXPECT_STREQ(full, "abc");

    char16_t w[6] = u"ab";
    char16_t* end = StrCatW(w, u"cd", 6);
    EXPECT_EQ(std::u16string(w), u"abcd");
    EXPECT_EQ(end, w + 4);
    end = StrCatW(w, u"efg", 6);
    EXPECT_EQ(std::u16string(w), u"abcde");
    EXPECT_EQ(end, w + 5);
    EXPECT_EQ(StrCatW(w, u"z", 0), w);
}

TEST(StrTest, LowerFoldsAsciiOnly) {
    char16_t w[16];
    StrCopyLowerW(w, u"AbC\u00C9Z[", 16);
    EXPECT_EQ(std::u16string(w), u"abc\u00C9z[");
    char16_t b[] = u"ABCDEF";
    StrLowerW(b, 4);
    EXPECT_EQ(std::u16string(b), u"abcDEF");
}

TEST(StrTest, DupCopiesToHeap) {
    char* a = StrDupA("text");
    EXPECT_STREQ(a, "text");
    MemFree(a);
    char16_t* w = StrDupW(u"wide");
    EXPECT_EQ(std::u16string(w), u"wide");
    MemFree(w);
}

TEST(StrTest, HexDigitAndLatin1Lower) {
    EXPECT_EQ(StrHexDigit(0), '0');
    EXPECT_EQ(StrHexDigit(10), 'A');
    EXPECT_EQ(StrHexDigit(0x1F), 'F');
    EXPECT_EQ(CharLowerLatin1(u'A'), u'a');
    EXPECT_EQ(CharLowerLatin1(u'z'), u'z');
    EXPECT_EQ(CharLowerLatin1(0xC0), 0xE0);
    EXPECT_EQ(CharLowerLatin1(0xDD), 0xFD);
    EXPECT_EQ(CharLowerLatin1(0xD7), 0xD7);
    EXPECT_EQ(CharLowerLatin1(0xD8), 0xD8);
    EXPECT_EQ(CharLowerLatin1(0xDE), 0xDE);
    EXPECT_EQ(CharLowerLatin1(0x100), 0x100);
}

// ---- Formatting -----------------------------------------------------------------------

TEST(StrFmtTest, TruncationReturnsCutLength) {
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(StrPrintfA(buffer, 8, "%s", "01234567890123456789"), 7u);
    EXPECT_STREQ(buffer, "0123456");

    EXPECT_EQ(StrPrintfA(buffer, 8, "%d", 1234567), 7u);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(StrPrintfA(buffer, 8, "%d", 12345678), 7u);
    EXPECT_STREQ(buffer, "1234567");
    EXPECT_EQ(StrPrintfA(buffer, 8, "abc"), 3u);

    buffer[0] = 'q';
    EXPECT_EQ(StrPrintfA(buffer, 0, "abc"), 0u);
    EXPECT_EQ(buffer[0], 'q');
    EXPECT_EQ(StrPrintfA(buffer, 1, "abc"), 0u);
    EXPECT_EQ(buffer[0], 0);

    char16_t w[4];
    EXPECT_EQ(StrPrintfW(w, 4, u"%s-%s", u"ab", u"cd"), 3u);
    EXPECT_EQ(std::u16string(w), u"ab-");
}

TEST(StrFmtTest, LenFormReportsWholeLength) {
    char buffer[4];
    EXPECT_EQ(LenA(buffer, 4, "%s", "abcdefgh"), 8u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(LenA(buffer, 0, "%d", 12345), 5u);
    EXPECT_EQ(LenA(buffer, 4, "%1000d", 1), 1000u);
    EXPECT_STREQ(buffer, "   ");
}

TEST(StrFmtTest, StringWidthFollowsTheFormat) {
    // 8-bit format: %s 8-bit, %S 16-bit.
    EXPECT_EQ(FmtA("[%s|%S]", "narrow", u"wide"), "[narrow|wide]");
    // 16-bit format: %s 16-bit, %S 8-bit.
    EXPECT_EQ(FmtW(u"[%s|%S]", u"wide", "narrow"), u"[wide|narrow]");
    // Explicit sizes.
    EXPECT_EQ(FmtA("%ls %hs %ws", u"a", "b", u"c"), "a b c");
    EXPECT_EQ(FmtW(u"%ls %hs %hS", u"a", "b", "c"), u"a b c");
    // Characters the same way.
    EXPECT_EQ(FmtA("%c%C", 'x', static_cast<int>(u'y')), "xy");
    EXPECT_EQ(FmtW(u"%c%C", static_cast<int>(u'\u20AC'), 'y'), u"\u20ACy");
    // Across widths: 16-bit text beyond Latin-1 shows as '?', 8-bit widens.
    EXPECT_EQ(FmtA("%S", u"\u00E9\u20AC"), "\xE9?");
    EXPECT_EQ(FmtW(u"%S", "\xE9"), u"\u00E9");
    EXPECT_EQ(FmtA("%C", static_cast<int>(u'\u20AC')), "?");
}

TEST(StrFmtTest, StringWidthPrecisionAndNull) {
    EXPECT_EQ(FmtA("[%5s]", "ab"), "[   ab]");
    EXPECT_EQ(FmtA("[%-5s]", "ab"), "[ab   ]");
    EXPECT_EQ(FmtA("[%.2s]", "abcdef"), "[ab]");
    EXPECT_EQ(FmtA("[%.*s]", 3, "abcdef"), "[abc]");
    EXPECT_EQ(FmtA("[%*s]", -4, "ab"), "[ab  ]");
    EXPECT_EQ(FmtW(u"[% 20S]", "right"), u"[               right]");
    EXPECT_EQ(FmtA("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(FmtW(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    // A precision bounds what is read: the text need not be terminated.
    const char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_EQ(FmtA("%.3s", unterminated), "xyz");
}

TEST(StrFmtTest, Integers) {
    EXPECT_EQ(FmtA("%d %i %u", -5, 42, 3000000000u), "-5 42 3000000000");
    EXPECT_EQ(FmtA("%x %X %o", 255u, 255u, 8u), "ff FF 10");
    EXPECT_EQ(FmtA("%08x", 0xABCu), "00000abc");
    EXPECT_EQ(FmtA("%#08x", 0xFFu), "0x0000ff");
    EXPECT_EQ(FmtA("%#x %#X", 0xFFu, 0xFFu), "0xff 0XFF");
    EXPECT_EQ(FmtA("%#x", 0u), "0");
    EXPECT_EQ(FmtA("%#o %#o", 8u, 0u), "010 0");
    EXPECT_EQ(FmtA("%03u", 7u), "007");
    EXPECT_EQ(FmtA("%02d", 5), "05");
    EXPECT_EQ(FmtA("%02d", -5), "-5");
    EXPECT_EQ(FmtA("%05d", -42), "-0042");
    EXPECT_EQ(FmtA("%+i %+i", 3, -3), "+3 -3");
    EXPECT_EQ(FmtA("% d", 3), " 3");
    EXPECT_EQ(FmtA("[%-6d]", 12), "[12    ]");
    EXPECT_EQ(FmtA("[%6.3d]", 12), "[   012]");
    EXPECT_EQ(FmtA("[%06.3d]", 12), "[   012]");
    EXPECT_EQ(FmtA("[%.0d]", 0), "[]");
    EXPECT_EQ(FmtA("%08lx", 0x1234ul), "00001234");
    EXPECT_EQ(FmtA("%d", INT32_MIN), "-2147483648");
    EXPECT_EQ(FmtA("%lld %llu", -1ll, 18446744073709551615ull), "-1 18446744073709551615");
    EXPECT_EQ(FmtA("%I64d %I64x", 1ll << 40, 0x1234567890ull), "1099511627776 1234567890");
    EXPECT_EQ(FmtA("%hd %hhu", 70000, 300), "4464 44");
    EXPECT_EQ(FmtA("%zu", sizeof(int)), "4");
    EXPECT_EQ(FmtW(u"%u/%d", 7u, -7), u"7/-7");
}

TEST(StrFmtTest, PointerIsUpperCaseHexOfPointerWidth) {
    auto* p = reinterpret_cast<void*>(static_cast<uintptr_t>(0xBEEF));
    std::string expected = sizeof(void*) == 4 ? "0000BEEF" : "000000000000BEEF";
    EXPECT_EQ(FmtA("%p", p), expected);
    EXPECT_EQ(FmtW(u"%p", p), std::u16string(expected.begin(), expected.end()));
    if (sizeof(void*) == 4) {
        EXPECT_EQ(FmtA("%p", reinterpret_cast<void*>(static_cast<uintptr_t>(0x1a2b3c4d))),
                  "1A2B3C4D");
    }
}

TEST(StrFmtTest, FloatingPoint) {
    EXPECT_EQ(FmtA("%.0f", 2.5), "2");
    EXPECT_EQ(FmtA("%.0f", 3.7), "4");
    EXPECT_EQ(FmtA("%3.2f", 3.14159), "3.14");
    EXPECT_EQ(FmtA("%8.2f|", 3.14159), "    3.14|");
    EXPECT_EQ(FmtA("%-8.2f|", -3.14159), "-3.14   |");
    EXPECT_EQ(FmtA("%08.2f", -3.14159), "-0003.14");
    EXPECT_EQ(FmtA("%+.1f", 2.0), "+2.0");
    EXPECT_EQ(FmtA("%f", 1.5), "1.500000");
    EXPECT_EQ(FmtA("%g %g", 0.0001, 1e20), "0.0001 1e+20");
    EXPECT_EQ(FmtA("%e", 12345.678), "1.234568e+04");
    EXPECT_EQ(FmtW(u"%.3f", 1.0), u"1.000");
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", 1e300);
    EXPECT_EQ(FmtA("%f", 1e300), expected);  // longer than the local digit buffer
    std::string inf = FmtA("%06f", INFINITY);
    EXPECT_EQ(inf.size(), 6u);
    EXPECT_EQ(inf.find('0'), std::string::npos);  // no zero padding for infinity
}

TEST(StrFmtTest, PercentUnknownAndCutConversions) {
    EXPECT_EQ(FmtA("100%%"), "100%");
    EXPECT_EQ(FmtA("a%yb"), "a%yb");
    EXPECT_EQ(FmtA("tail%-5"), "tail%-5");
    int dummy = 0;
    EXPECT_EQ(FmtA("%n|", &dummy), "%n|");
    EXPECT_EQ(dummy, 0);
}

TEST(StrFmtTest, CharZeroCountsAsOneCharacter) {
    char buffer[8];
    EXPECT_EQ(StrPrintfA(buffer, 8, "a%cb", 0), 3u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[2], 'b');
    EXPECT_EQ(FmtA("[%3c]", 'x'), "[  x]");
}

TEST(StrFmtTest, HugeWidthIsCutNotOverrun) {
    char buffer[16];
    EXPECT_EQ(StrPrintfA(buffer, 16, "%2147483647d", 5), 15u);
    EXPECT_EQ(std::string(buffer), std::string(15, ' '));
    EXPECT_EQ(StrPrintfA(buffer, 16, "%.*f", 100000, 1.0), 15u);
    EXPECT_STREQ(buffer, "1.0000000000000");
}

TEST(StrFmtTest, BufPrintfAppendsAndKeepsTheTerminator) {
    Array<char> s;
    EXPECT_EQ(StrBufPrintfA(s, "%s=%d", "a", 1), 3u);
    EXPECT_EQ(s.Count(), 4u);  // the terminator is counted
    EXPECT_STREQ(s.Data(), "a=1");
    EXPECT_EQ(StrBufPrintfA(s, ", %s", "b"), 3u);
    EXPECT_EQ(s.Count(), 7u);
    EXPECT_STREQ(s.Data(), "a=1, b");

    // Longer than the first 128-character chunk: the room doubles.
    std::string big(1000, 'x');
    EXPECT_EQ(StrBufPrintfA(s, "%s", big.c_str()), 1000u);
    EXPECT_EQ(s.Count(), 1007u);
    EXPECT_EQ(std::string(s.Data()), "a=1, b" + big);

    // Exactly 128 characters need the second chunk too.
    Array<char16_t> w;
    std::u16string w128(128, u'w');
    EXPECT_EQ(StrBufPrintfW(w, u"%s", w128.c_str()), 128u);
    EXPECT_EQ(w.Count(), 129u);
    EXPECT_EQ(std::u16string(w.Data()), w128);
    EXPECT_EQ(StrBufPrintfW(w, u""), 0u);
    EXPECT_EQ(w.Count(), 129u);
}

// ---- Number parsing ------------------------------------------------------------------

TEST(StrTest, ToIntTakesBaseFromPrefix) {
    const char* end = nullptr;
    const char* s = "  -42xyz";
    EXPECT_EQ(StrToIntA(s, &end), -42);
    EXPECT_EQ(end, s + 5);
    EXPECT_EQ(StrToIntA("0x1F", nullptr), 31);
    EXPECT_EQ(StrToIntA("017", nullptr), 15);
    EXPECT_EQ(StrToIntA("019", &end), 1);
    EXPECT_STREQ(end, "9");
    s = "0xg";
    EXPECT_EQ(StrToIntA(s, &end), 0);
    EXPECT_EQ(end, s + 1);
    s = "abc";
    EXPECT_EQ(StrToIntA(s, &end), 0);
    EXPECT_EQ(end, s);
    s = "-";
    EXPECT_EQ(StrToIntA(s, &end), 0);
    EXPECT_EQ(end, s);
    EXPECT_EQ(StrToIntA("99999999999", nullptr), INT32_MAX);
    EXPECT_EQ(StrToIntA("-2147483648", nullptr), INT32_MIN);
    EXPECT_EQ(StrToIntA("-99999999999", nullptr), INT32_MIN);

    const char16_t* wend = nullptr;
    const char16_t* w = u"+123 ";
    EXPECT_EQ(StrToIntW(w, &wend), 123);
    EXPECT_EQ(wend, w + 4);
}

TEST(StrTest, ToUintUsesGivenBase) {
    const char* end = nullptr;
    EXPECT_EQ(StrToUintA("ff", &end, 16), 255u);
    EXPECT_EQ(StrToUintA("0xff", nullptr, 16), 255u);
    EXPECT_EQ(StrToUintA("777", nullptr, 8), 511u);
    EXPECT_EQ(StrToUintA("4294967295", nullptr, 10), 4294967295u);
    EXPECT_EQ(StrToUintA("4294967296", nullptr, 10), 4294967295u);
    EXPECT_EQ(StrToUintA("-1", nullptr, 10), 4294967295u);
    EXPECT_EQ(StrToUintA("z", nullptr, 36), 35u);
    const char* s = "12";
    EXPECT_EQ(StrToUintA(s, &end, 1), 0u);
    EXPECT_EQ(end, s);
    const char16_t* wend = nullptr;
    const char16_t* w = u"1010b";
    EXPECT_EQ(StrToUintW(w, &wend, 2), 10u);
    EXPECT_EQ(wend, w + 4);
}

TEST(StrTest, ToFloat) {
    const char16_t* end = nullptr;
    const char16_t* s = u" 3.25e1x";
    EXPECT_DOUBLE_EQ(StrToFloatW(s, &end), 32.5);
    EXPECT_EQ(end, s + 7);
    s = u"-0.5\u00E9";
    EXPECT_DOUBLE_EQ(StrToFloatW(s, &end), -0.5);
    EXPECT_EQ(end, s + 4);
    s = u"x";
    EXPECT_DOUBLE_EQ(StrToFloatW(s, &end), 0.0);
    EXPECT_EQ(end, s);
}

// ---- Tokens -------------------------------------------------------------------------

TEST(StrTest, TokenHonoursQuotes) {
    const char16_t* cursor = u"a \"b c\"";
    char16_t token[16];
    ASSERT_TRUE(StrTokenW(&cursor, token, 16, u" \""));
    EXPECT_EQ(std::u16string(token), u"a");
    ASSERT_TRUE(StrTokenW(&cursor, token, 16, u" \""));
    EXPECT_EQ(std::u16string(token), u"b c");
    EXPECT_FALSE(StrTokenW(&cursor, token, 16, u" \""));
    EXPECT_EQ(token[0], 0);
}

TEST(StrTest, TokenEmptyQuotedAndCut) {
    const char16_t* cursor = u"\"\" next";
    char16_t token[4];
    EXPECT_TRUE(StrTokenW(&cursor, token, 4, u" \""));
    EXPECT_EQ(token[0], 0);
    EXPECT_TRUE(StrTokenW(&cursor, token, 4, u" \""));
    EXPECT_EQ(std::u16string(token), u"nex");  // cut
    EXPECT_EQ(*cursor, 0);                     // but the cursor moved past it
    EXPECT_FALSE(StrTokenW(&cursor, token, 4, u" \""));
}

TEST(StrTest, TokenWithoutQuoteDelimiterAndSeparators) {
    const char16_t* cursor = u",,one,\"two,three\",";
    char16_t token[32];
    ASSERT_TRUE(StrTokenW(&cursor, token, 32, u","));
    EXPECT_EQ(std::u16string(token), u"one");
    EXPECT_EQ(*cursor, u',');
    ASSERT_TRUE(StrTokenW(&cursor, token, 32, u","));
    EXPECT_EQ(std::u16string(token), u"\"two");
    ASSERT_TRUE(StrTokenW(&cursor, token, 32, u","));
    EXPECT_EQ(std::u16string(token), u"three\"");
    EXPECT_FALSE(StrTokenW(&cursor, token, 32, u","));
}

TEST(StrTest, TokenUnclosedQuoteRunsToEnd) {
    const char16_t* cursor = u"\"open token";
    char16_t token[32];
    ASSERT_TRUE(StrTokenW(&cursor, token, 32, u" \""));
    EXPECT_EQ(std::u16string(token), u"open token");
    EXPECT_FALSE(StrTokenW(&cursor, token, 32, u" \""));
}

TEST(StrTest, TokenBufHasNoLimit) {
    std::u16string longToken(500, u'k');
    std::u16string text = u"  " + longToken + u" \"q r\" \"\"";
    const char16_t* cursor = text.c_str();
    Array<char16_t> token;
    ASSERT_TRUE(StrTokenBufW(&cursor, token, u" \""));
    EXPECT_EQ(token.Count(), 501u);
    EXPECT_EQ(std::u16string(token.Data()), longToken);
    token.Clear();
    ASSERT_TRUE(StrTokenBufW(&cursor, token, u" \""));
    EXPECT_EQ(std::u16string(token.Data()), u"q r");
    token.Clear();
    ASSERT_TRUE(StrTokenBufW(&cursor, token, u" \""));  // two quotes: empty token
    EXPECT_EQ(token.Count(), 1u);
    token.Clear();
    EXPECT_FALSE(StrTokenBufW(&cursor, token, u" \""));
    EXPECT_EQ(token.Count(), 1u);
    EXPECT_EQ(token[0], 0);
}

TEST(StrDeathTest, TokenBufWantsAnEmptyString) {
    Array<char16_t> token;
    token.Append(u'x');
    const char16_t* cursor = u"a";
    EXPECT_EXIT(StrTokenBufW(&cursor, token, u" "), testing::ExitedWithCode(1), "Assertion");
}

// ---- UTF-8 --------------------------------------------------------------------------

TEST(StrUtf8Test, EuroNeedsFourBytes) {
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"\u20AC", 3), 0u);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'z');
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"\u20AC", 4), 3u);
    EXPECT_STREQ(buffer, "\xE2\x82\xAC");
}

TEST(StrUtf8Test, EncodesEachUnitOnItsOwn) {
    char buffer[32];
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"A\u00E9\u20AC", sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "A\xC3\xA9\xE2\x82\xAC");
    // U+1F600 as its surrogate pair: two 3-byte sequences.
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"\U0001F600", sizeof buffer), 6u);
    EXPECT_STREQ(buffer, "\xED\xA0\xBD\xED\xB8\x80");
    // Stops at the first character that does not fit.
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"ab\u00E9c", 4), 2u);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(StrUtf16ToUtf8(buffer, u"ab", 0), 0u);
    EXPECT_EQ(StrUtf8SizeBound(u"abc"), 10u);
}

TEST(StrUtf8Test, DecodesWellFormedText) {
    char16_t out[16];
    uint32_t errors = 99;
    EXPECT_EQ(
        StrUtf8ToUtf16(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 16, kStrUnbounded, &errors),
        5u);
    EXPECT_EQ(std::u16string(out), u"A\u00E9\u20AC\U0001F600");
    EXPECT_EQ(errors, 0u);
    // The pair as StrUtf16ToUtf8 writes it decodes back to the pair.
    EXPECT_EQ(StrUtf8ToUtf16(out, "\xED\xA0\xBD\xED\xB8\x80", 16), 2u);
    EXPECT_EQ(std::u16string(out), u"\U0001F600");
    // A byte count bounds the input.
    EXPECT_EQ(StrUtf8ToUtf16(out, "abcdef", 16, 3), 3u);
    EXPECT_EQ(std::u16string(out), u"abc");
}

TEST(StrUtf8Test, MalformedInputBecomesReplacement) {
    char16_t out[32];
    uint32_t errors = 0;
    struct Case {
        const char* in;
        uint32_t bytes;
        std::u16string expected;
        uint32_t errors;
    } cases[] = {
        {"\x80", 1, u"\uFFFD", 1},  // lone continuation byte
        {"\xC3", 1, u"\uFFFD", 1},  // cut at the end
        {"\xC3"
         "A",
         2, u"\uFFFDA", 1},                                       // cut by an ASCII byte
        {"\xC0\xAF", 2, u"\uFFFD\uFFFD", 2},                      // overlong lead byte
        {"\xE0\x80\xAF", 3, u"\uFFFD\uFFFD\uFFFD", 3},            // overlong three-byte
        {"\xE2\x82", 2, u"\uFFFD", 1},                            // valid prefix, cut
        {"\xF4\x90\x80\x80", 4, u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},  // above U+10FFFF
        {"\xF5\x80", 2, u"\uFFFD\uFFFD", 2},                      // impossible lead byte
        {"\xFF"
         "a",
         2, u"\uFFFDa", 1},
        {"\xED\xA0\xBD"
         "x",
         4, u"\uFFFDx", 1},                                   // high surrogate alone
        {"\xED\xB8\x80", 3, u"\uFFFD", 1},                    // low surrogate alone
        {"\xED\xA0\xBD\xED\xA0\xBD", 6, u"\uFFFD\uFFFD", 2},  // two high surrogates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        uint32_t n = StrUtf8ToUtf16(out, c.in, 32, c.bytes, &errors);
        EXPECT_EQ(std::u16string(out, n), c.expected);
        EXPECT_EQ(out[n], 0);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST(StrUtf8Test, DecodeNeverWritesPastTheBuffer) {
    char16_t out[4] = {u'z', u'z', u'z', u'z'};
    // The pair needs two units plus the terminator: with 3 units only "a" fits.
    EXPECT_EQ(StrUtf8ToUtf16(out, "a\xF0\x9F\x98\x80", 3), 1u);
    EXPECT_EQ(out[0], u'a');
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], u'z');
    EXPECT_EQ(StrUtf8ToUtf16(out, "a\xF0\x9F\x98\x80", 4), 3u);
    EXPECT_EQ(StrUtf8ToUtf16(out, "abc", 0), 0u);
    EXPECT_EQ(out[0], u'a');
    // A zero byte inside a sequence ends the text there.
    const char cut[] = {'\xE2', '\x82', '\0', '\xAC', '\0'};
    uint32_t errors = 0;
    EXPECT_EQ(StrUtf8ToUtf16(out, cut, 4, 5, &errors), 1u);
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(errors, 1u);
}
