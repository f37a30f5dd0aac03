/*
 * Implements the string primitives once, as templates over the character type, which the A and W
 * functions call with the width and, where it matters, the choice to fold case. Integer parsing
 * runs through pParseUnsigned, which stops at 2^32 so that pToInt and pToUint can each clamp in
 * their own way. Both token functions share pToken and differ in where they store the characters.
 * The UTF-8 decoder handles one sequence at a time and leaves surrogates to StrUtf8ToUtf16, the
 * routine that sees what follows. Nothing is remembered between calls: a token scan lives in the
 * caller's cursor.
 */
#include "Base/rtl/Str.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

#include <cstdlib>
#include <string>

namespace {

// ---- Shared templates over the character type -------------------------------

template <class C>
C pFoldAscii(C c) {
    return (c >= C('A') && c <= C('Z')) ? C(c + ('a' - 'A')) : c;
}

// The value a character compares by: signed for 8-bit, unsigned for 16-bit.
inline int pCmpValue(char c) { return static_cast<signed char>(c); }
// The byte 0xE9 compares as -23 and sorts before 'A' (65), while the unit 0x00E9 compares as 233
// and sorts after it, so the same text can order differently in the two widths.
inline int pCmpValue(char16_t c) { return c; }

template <class C>
uint32_t pLen(const C* s) {
    const C* p = s;
    while (*p) ++p;
    return static_cast<uint32_t>(p - s);
}

template <class C>
const C* pChr(const C* s, C c, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // The match is tested before the terminator, which lets c = 0 return the terminator's
        // address. pToken has to guard against this when it looks a character up in its
        // delimiters.
        if (s[i] == c) return s + i;
        if (!s[i]) break;
    }
    return nullptr;
}

template <class C>
const C* pRChr(const C* s, C c) {
    // The loop ends before it compares the terminator, so c = 0 gives null here, unlike in pChr.
    const C* found = nullptr;
    for (; *s; ++s) {
        if (*s == c) found = s;
    }
    return found;
}

template <bool kFold, class C>
const C* pStr(const C* s, const C* sub) {
    if (!*sub) return s;
    for (; *s; ++s) {
        uint32_t i = 0;
        // The zero tests come before the comparison, so neither string is read past its
        // terminator. After a partial match the search resumes one character further on: "ab" in
        // "aab" fails at position 0 and matches at 1.
        while (sub[i] && s[i] &&
               (kFold ? pFoldAscii(s[i]) == pFoldAscii(sub[i]) : s[i] == sub[i])) {
            ++i;
        }
        if (!sub[i]) return s;
        if (!s[i]) break;  // s is shorter than sub from here on
    }
    return nullptr;
}

template <bool kFold, class C>
int pCmp(const C* a, const C* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // Folding to lower case decides how letters sort against the characters between 'Z' and
        // 'a': folded, 'B' becomes 0x62 and sorts after '_' (0x5F); unfolded, it is 0x42 and sorts
        // before it.
        int ca = pCmpValue(kFold ? pFoldAscii(a[i]) : a[i]);
        int cb = pCmpValue(kFold ? pFoldAscii(b[i]) : b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        // The two characters are equal here, so one zero test covers the end of both strings.
        if (!ca) break;
    }
    return 0;
}

// Copies at most n - 1 characters and terminates; returns the count copied.
template <bool kFold, class C>
uint32_t pCopy(C* dst, const C* src, uint32_t n) {
    if (!n) return 0;
    uint32_t i = 0;
    // With n = 4 and "abcdef", i stops at 3: "abc" is copied and dst[3] takes the terminator. The
    // bound is tested first, so src is not read beyond the characters that fit.
    for (; i + 1 < n && src[i]; ++i) dst[i] = kFold ? pFoldAscii(src[i]) : src[i];
    dst[i] = 0;
    return i;
}

template <class C>
C* pCat(C* dst, const C* src, uint32_t n) {
    // n is the size of the whole buffer, not the room left. With n = 6, "abc" plus "defg" gives
    // "abcde" and a return value of dst + 5. A caller that continues from the returned position
    // must reduce n to match.
    if (!n) return dst;
    uint32_t i = 0;
    while (i + 1 < n && dst[i]) ++i;
    for (; i + 1 < n && *src; ++i, ++src) dst[i] = *src;
    dst[i] = 0;
    return dst + i;
}

template <class C>
C* pDup(const C* s) {
    size_t bytes = (static_cast<size_t>(pLen(s)) + 1) * sizeof(C);
    void* copy = MemAlloc(static_cast<uint32_t>(bytes), 0, "Str", 190);
    MemCopy(copy, s, static_cast<uint32_t>(bytes));
    return static_cast<C*>(copy);
}

// ---- Number parsing ----------------------------------------------------------

template <class C>
bool pIsSpace(C c) {
    return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

template <class C>
uint32_t pDigitValue(C c) {
    if (c >= C('0') && c <= C('9')) return uint32_t(c - C('0'));
    if (c >= C('a') && c <= C('z')) return uint32_t(c - C('a')) + 10;
    if (c >= C('A') && c <= C('Z')) return uint32_t(c - C('A')) + 10;
    // 99 lies above the largest base accepted (36), so the test d < base in pParseUnsigned ends
    // the number at any character that is not a digit.
    return 99;
}

struct IParsed {
    uint64_t magnitude;  // saturated at 2^32
    bool negative;
    bool any;  // at least one digit
};

// strtoul's grammar: white space, sign, optional 0x for base 16, digits.
template <class C>
IParsed pParseUnsigned(const C* s, const C** end, uint32_t base) {
    IParsed r{0, false, false};
    const C* p = s;
    if (base == 1 || base > 36) {
        if (end) *end = s;
        return r;
    }
    while (pIsSpace(*p)) ++p;
    if (*p == C('-') || *p == C('+')) r.negative = (*p++ == C('-'));
    // The prefix is taken only when a hexadecimal digit follows it. For "0xg" the number is
    // therefore the single digit 0, and *end points at the x.
    if ((base == 0 || base == 16) && p[0] == C('0') && (p[1] == C('x') || p[1] == C('X')) &&
        pDigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    }
    // The leading 0 is not skipped: it is read again as an octal digit, so a plain "0" still
    // counts as a number.
    if (base == 0) base = (*p == C('0')) ? 8 : 10;
    for (uint32_t d; (d = pDigitValue(*p)) < base; ++p) {
        r.any = true;
        // Once the value passes 32 bits it stops growing, but the loop goes on so that *end lands
        // after the last digit. The largest step, 0xFFFFFFFF * 36 + 35, fits easily in 64 bits.
        if (r.magnitude <= 0xFFFFFFFFu) r.magnitude = r.magnitude * base + d;
    }
    if (r.magnitude > 0x100000000ull) r.magnitude = 0x100000000ull;
    // Without a digit, *end goes back to s, before any white space or sign already passed.
    if (end) *end = r.any ? p : s;
    if (!r.any) r.negative = false;
    return r;
}

template <class C>
int32_t pToInt(const C* s, const C** end) {
    IParsed r = pParseUnsigned(s, end, 0);
    if (r.negative) {
        // A magnitude of 0x80000000 is caught here because int32_t cannot hold it before the
        // negation; "-2147483648" still gives its exact value.
        return r.magnitude >= 0x80000000u ? INT32_MIN : -static_cast<int32_t>(r.magnitude);
    }
    return r.magnitude >= 0x7FFFFFFFu ? INT32_MAX : static_cast<int32_t>(r.magnitude);
}

template <class C>
uint32_t pToUint(const C* s, const C** end, uint32_t base) {
    IParsed r = pParseUnsigned(s, end, base);
    // Saturation comes before the sign, so "-4294967296" gives 0xFFFFFFFF just as the positive
    // number does, while "-1" reaches the negation and gives 0 - 1 = 0xFFFFFFFF.
    if (r.magnitude > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    uint32_t v = static_cast<uint32_t>(r.magnitude);
    return r.negative ? 0u - v : v;
}

// ---- Tokens ----------------------------------------------------------------------

// Skips the delimiters before a token and passes its characters to store;
// leaves the cursor on the delimiter that ended it (past a closing quote).
// Returns whether the token was quoted.
template <class Store>
bool pToken(const char16_t** cursor, const char16_t* delimiters, Store store) {
    auto isDelim = [delimiters](char16_t c) {
        // The test of c keeps the end of the input from counting as a delimiter, since pChr would
        // find the terminator of delimiters; the skipping loop would then run past the end of the
        // text.
        return c && pChr(delimiters, c, kStrUnbounded) != nullptr;
    };
    const char16_t* p = *cursor;
    bool quoted = false;
    while (isDelim(*p)) {
        quoted = (*p++ == u'"');
        if (quoted) break;  // the quote is a delimiter: a quoted token starts
    }
    for (; *p; ++p) {
        // Inside quotes only the next quote ends the token. Outside, a quote that is a delimiter
        // ends it and stays under the cursor, so with blank and quote as delimiters a"b c" gives
        // a, then the quoted token b c.
        if (quoted ? *p == u'"' : isDelim(*p)) break;
        store(*p);
    }
    if (quoted && *p == u'"') ++p;
    *cursor = p;
    return quoted;
}

// ---- UTF-8 decoding ----------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one sequence at s[0..avail). Returns the bytes consumed (at least
// 1) and the code point in *cp; malformed input gives U+FFFD and *bad.
// Surrogate code points (ED A0..BF xx) are returned as they are, for the
// caller to pair or replace.
uint32_t pUtf8Decode(const unsigned char* s, uint32_t avail, uint32_t* cp, bool* bad) {
    unsigned char b0 = s[0];
    *bad = false;
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    uint32_t need;
    // Narrowing the second byte is enough to reject overlong forms and values above U+10FFFF. E0
    // 80 80 fails at its second byte, because E0 needs at least A0 there.
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        *cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        *cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong below U+0800
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        *cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong below U+10000
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        *cp = kReplacement;
        *bad = true;
        return 1;
    }
    uint32_t i = 1;
    for (; i <= need; ++i) {
        if (i >= avail) break;
        unsigned char b = s[i];
        // The byte that breaks a sequence is not consumed. For E2 82 41 the loop stops with i = 2,
        // so E2 82 becomes one U+FFFD and 41 is decoded next as 'A'.
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
        *cp = (*cp << 6) | (b & 0x3F);
    }
    if (i <= need) {  // stopped early: replace the valid prefix
        *cp = kReplacement;
        *bad = true;
    }
    return i;
}

}  // namespace

// ---- Lengths and search ------------------------------------------------------

uint32_t StrLenA(const char* s) { return pLen(s); }
uint32_t StrLenW(const char16_t* s) { return pLen(s); }
uint32_t StrSizeA(const char* s) { return pLen(s) + 1; }
uint32_t StrSizeW(const char16_t* s) { return 2 * (pLen(s) + 1); }

const char* StrChrA(const char* s, char c, uint32_t n) { return pChr(s, c, n); }
const char16_t* StrChrW(const char16_t* s, char16_t c, uint32_t n) { return pChr(s, c, n); }
const char* StrRChrA(const char* s, char c) { return pRChr(s, c); }
const char16_t* StrRChrW(const char16_t* s, char16_t c) { return pRChr(s, c); }
const char* StrStrA(const char* s, const char* sub) { return pStr<false>(s, sub); }
const char16_t* StrStrW(const char16_t* s, const char16_t* sub) { return pStr<false>(s, sub); }
const char* StrStrIA(const char* s, const char* sub) { return pStr<true>(s, sub); }
const char16_t* StrStrIW(const char16_t* s, const char16_t* sub) { return pStr<true>(s, sub); }

// ---- Comparison ----------------------------------------------------------------

int StrCmpA(const char* a, const char* b, uint32_t n) { return pCmp<false>(a, b, n); }
int StrCmpW(const char16_t* a, const char16_t* b, uint32_t n) { return pCmp<false>(a, b, n); }
int StrCmpIA(const char* a, const char* b, uint32_t n) { return pCmp<true>(a, b, n); }
int StrCmpIW(const char16_t* a, const char16_t* b, uint32_t n) { return pCmp<true>(a, b, n); }

// ---- Copy, append, case ----------------------------------------------------------

void StrCopyA(char* dst, const char* src, uint32_t n) { pCopy<false>(dst, src, n); }
void StrCopyW(char16_t* dst, const char16_t* src, uint32_t n) { pCopy<false>(dst, src, n); }
uint32_t StrCopyCountW(char16_t* dst, const char16_t* src, uint32_t n) {
    return pCopy<false>(dst, src, n);
}
void StrCatA(char* dst, const char* src, uint32_t n) { pCat(dst, src, n); }
char16_t* StrCatW(char16_t* dst, const char16_t* src, uint32_t n) { return pCat(dst, src, n); }
void StrCopyLowerW(char16_t* dst, const char16_t* src, uint32_t n) { pCopy<true>(dst, src, n); }

void StrLowerW(char16_t* buffer, uint32_t n) {
    for (uint32_t i = 0; i + 1 < n && buffer[i]; ++i) buffer[i] = pFoldAscii(buffer[i]);
}

char* StrDupA(const char* s) { return pDup(s); }
char16_t* StrDupW(const char16_t* s) { return pDup(s); }

char StrHexDigit(uint32_t v) { return "0123456789ABCDEF"[v & 15]; }

char16_t CharLowerLatin1(char16_t c) {
    if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
    if (c >= 0xC0 && c <= 0xDD && c != 0xD7 && c != 0xD8) return char16_t(c + 32);
    return c;
}

// ---- Number parsing ------------------------------------------------------------

int32_t StrToIntA(const char* s, const char** end) { return pToInt(s, end); }
int32_t StrToIntW(const char16_t* s, const char16_t** end) { return pToInt(s, end); }
uint32_t StrToUintA(const char* s, const char** end, uint32_t base) {
    return pToUint(s, end, base);
}
uint32_t StrToUintW(const char16_t* s, const char16_t** end, uint32_t base) {
    return pToUint(s, end, base);
}

double StrToFloatW(const char16_t* s, const char16_t** end) {
    // The C library reads the number; only ASCII can belong to one.
    std::string narrow;
    // Each unit copied becomes exactly one char, so the distance strtod advanced in narrow is also
    // the distance in s. Stopping at the first unit of 0x80 or above keeps that true.
    for (const char16_t* p = s; *p && *p < 0x80; ++p) narrow.push_back(static_cast<char>(*p));
    const char* start = narrow.c_str();
    char* stop = nullptr;
    double value = std::strtod(start, &stop);
    if (end) *end = s + (stop - start);
    return value;
}

// ---- Tokens ----------------------------------------------------------------------

bool StrTokenW(const char16_t** cursor, char16_t* buffer, uint32_t n, const char16_t* delimiters) {
    uint32_t stored = 0;
    bool quoted = pToken(cursor, delimiters, [&](char16_t c) {
        // Characters that do not fit are dropped, but pToken still walks over them, so the cursor
        // ends behind the whole token and the next call does not return its tail.
        if (stored + 1 < n) buffer[stored++] = c;
    });
    if (n) {
        ASSERT(stored < n);
        buffer[stored] = 0;
    }
    return stored > 0 || quoted;
}

bool StrTokenBufW(const char16_t** cursor, Array<char16_t>& token, const char16_t* delimiters) {
    ASSERT(token.Count() == 0);
    bool quoted = pToken(cursor, delimiters, [&](char16_t c) { token.Append(c); });
    // Taken before the terminator is appended, which would make the count nonzero even for an
    // empty token.
    bool any = token.Count() > 0;
    token.Append(0);
    return any || quoted;
}

// ---- UTF-8 ---------------------------------------------------------------------

uint32_t StrUtf16ToUtf8(char* dst, const char16_t* src, uint32_t n) {
    uint32_t out = 0;
    for (; *src; ++src) {
        uint32_t c = *src;
        unsigned char bytes[3];
        uint32_t len;
        if (c < 0x80) {
            bytes[0] = static_cast<unsigned char>(c);
            len = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            len = 2;
        } else {
            bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            len = 3;
        }
        // The sum is made in 64 bits so that it cannot wrap for n near 2^32. With n = 4 a 3-byte
        // character fits exactly; with n = 3 it is left out whole.
        if (static_cast<uint64_t>(out) + len + 1 > n) break;
        for (uint32_t i = 0; i < len; ++i) dst[out++] = static_cast<char>(bytes[i]);
    }
    if (out < n) dst[out] = 0;
    return out;
}

uint32_t StrUtf8SizeBound(const char16_t* s) { return 3 * StrLenW(s) + 1; }

uint32_t StrUtf8ToUtf16(char16_t* dst, const char* src, uint32_t n, uint32_t srcBytes,
                        uint32_t* errors) {
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    // Bytes available from position i: up to srcBytes and before a zero byte.
    auto avail = [&](uint32_t i) {
        uint32_t k = 0;
        while (k < 4 && i + k < srcBytes && s[i + k]) ++k;
        return k;
    };
    uint32_t in = 0, out = 0, bad = 0;
    while (in < srcBytes && s[in]) {
        uint32_t cp;
        bool isBad;
        uint32_t used = pUtf8Decode(s + in, avail(in), &cp, &isBad);
        char16_t units[2];
        uint32_t count = 1;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // An encoded surrogate counts only as the first half of a pair
            // whose second half follows as its own 3-byte sequence.
            uint32_t low = 0;
            bool lowBad = true;
            uint32_t lowUsed = 0;
            // A first half is at most 0xDBFF; a second half met on its own goes straight to the
            // replacement. If the next sequence is no second half, lowUsed is not added, and the
            // main loop decodes that sequence again as a character of its own.
            if (cp <= 0xDBFF && avail(in + used) >= 3) {
                lowUsed = pUtf8Decode(s + in + used, avail(in + used), &low, &lowBad);
            }
            if (!lowBad && low >= 0xDC00 && low <= 0xDFFF) {
                units[0] = static_cast<char16_t>(cp);
                units[1] = static_cast<char16_t>(low);
                count = 2;
                used += lowUsed;
            } else {
                units[0] = kReplacement;
                isBad = true;
            }
        } else if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            cp -= 0x10000;
            units[0] = static_cast<char16_t>(0xD800 | (cp >> 10));
            units[1] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
            count = 2;
        } else {
            units[0] = static_cast<char16_t>(cp);
        }
        if (static_cast<uint64_t>(out) + count + 1 > n) break;
        for (uint32_t k = 0; k < count; ++k) dst[out++] = units[k];
        // Counted after the room test, so *errors covers only replacements that were written to
        // dst.
        bad += isBad ? 1 : 0;
        in += used;
    }
    if (out < n) dst[out] = 0;
    if (errors) *errors = bad;
    return out;
}
