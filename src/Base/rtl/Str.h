#pragma once
// String primitives of the whole client, each in an 8-bit ("A") and a 16-bit
// ("W", char16_t, UTF-16) form.
//
// - Lengths are counted in code units ("characters"), sizes in bytes.
// - Bounded routines take the buffer size n in characters, terminator
//   included: with n > 0 the result is always terminated and at most n - 1
//   characters are written; n = 0 writes nothing.
// - Case folding is ASCII-only (A-Z to a-z), except CharLowerLatin1.
// - Null arguments are programming errors; no routine tests for them.
//
// Formatting is the client's own printf dialect (StrFmt.cpp), the same for
// both character widths: in an 8-bit format %s and %c take 8-bit text and %S
// and %C 16-bit text; in a 16-bit format %s and %c take 16-bit text and %S
// and %C 8-bit text. The size prefixes h (8-bit) and l or w (16-bit) name the
// width explicitly. 16-bit text printed into an 8-bit buffer keeps units below
// 0x100 and shows others as '?'; 8-bit text printed into a 16-bit buffer is
// widened byte by byte. %p prints the pointer as upper-case hex digits, two
// per byte of a pointer (8 in the 32-bit client); %#x of 0 prints "0"; a null
// string prints "(null)".

#include <cstdarg>
#include <cstdint>

template <class T>
class Array;

// The bound that means "no bound" for the comparisons and StrChr.
constexpr uint32_t kStrUnbounded = 0xFFFFFFFFu;

// ---- Lengths and search ----------------------------------------------------

uint32_t StrLenA(const char* s);
uint32_t StrLenW(const char16_t* s);
// Bytes including the terminator.
uint32_t StrSizeA(const char* s);
uint32_t StrSizeW(const char16_t* s);

// First c within the first n characters, stopping after the terminator
// (c = 0 finds the terminator); null when n = 0 or not found.
const char* StrChrA(const char* s, char c, uint32_t n = kStrUnbounded);
const char16_t* StrChrW(const char16_t* s, char16_t c, uint32_t n = kStrUnbounded);
// Last c before the terminator, or null.
const char* StrRChrA(const char* s, char c);
const char16_t* StrRChrW(const char16_t* s, char16_t c);
// First occurrence of sub in s; an empty sub gives s.
const char* StrStrA(const char* s, const char* sub);
const char16_t* StrStrW(const char16_t* s, const char16_t* sub);
const char* StrStrIA(const char* s, const char* sub);
const char16_t* StrStrIW(const char16_t* s, const char16_t* sub);

inline char* StrChrA(char* s, char c, uint32_t n = kStrUnbounded) {
    return const_cast<char*>(StrChrA(static_cast<const char*>(s), c, n));
}
inline char16_t* StrChrW(char16_t* s, char16_t c, uint32_t n = kStrUnbounded) {
    return const_cast<char16_t*>(StrChrW(static_cast<const char16_t*>(s), c, n));
}
inline char* StrRChrA(char* s, char c) {
    return const_cast<char*>(StrRChrA(static_cast<const char*>(s), c));
}
inline char16_t* StrRChrW(char16_t* s, char16_t c) {
    return const_cast<char16_t*>(StrRChrW(static_cast<const char16_t*>(s), c));
}

// ---- Comparison ------------------------------------------------------------
// Stop at the first difference, at a common terminator or after n characters;
// n = 0 gives 0. Results are -1, 0 or 1. 8-bit characters compare as signed
// values (bytes 0x80 and above sort before ASCII), 16-bit units as unsigned.

int StrCmpA(const char* a, const char* b, uint32_t n = kStrUnbounded);
int StrCmpW(const char16_t* a, const char16_t* b, uint32_t n = kStrUnbounded);
int StrCmpIA(const char* a, const char* b, uint32_t n = kStrUnbounded);
int StrCmpIW(const char16_t* a, const char16_t* b, uint32_t n = kStrUnbounded);

// ---- Copy, append, case ----------------------------------------------------

// Copies at most n - 1 characters and terminates.
void StrCopyA(char* dst, const char* src, uint32_t n);
void StrCopyW(char16_t* dst, const char16_t* src, uint32_t n);
// StrCopyW returning the characters copied (terminator excluded).
uint32_t StrCopyCountW(char16_t* dst, const char16_t* src, uint32_t n);
// Appends src to dst's text, n - 1 characters in all at most, and
// terminates; when dst already holds n - 1 or more characters it is cut
// there. The W form returns the position of the terminator.
void StrCatA(char* dst, const char* src, uint32_t n);
char16_t* StrCatW(char16_t* dst, const char16_t* src, uint32_t n);
// StrCopyW folding A-Z to a-z.
void StrCopyLowerW(char16_t* dst, const char16_t* src, uint32_t n);
// Folds A-Z to a-z in place in at most n - 1 characters.
void StrLowerW(char16_t* buffer, uint32_t n);
// Heap copies (MemAlloc) owned by the caller, who frees them with MemFree.
char* StrDupA(const char* s);
char16_t* StrDupW(const char16_t* s);

// Set flags of a CJK unified ideograph U+4E00..U+9FA5 (0 for any other
// character): 0x01 KS X 1001 hanja, 0x04 JIS X 0208, 0x08 other Japanese
// kanji (JIS X 0212, code page 932), 0x10 Big5, 0x40 GB 2312, 0x80 GBK
// outside GB 2312; every ideograph has 0x40 or 0x80.
uint8_t StrCjkCharFlags(char16_t c);

// "0123456789ABCDEF"[v & 15].
char StrHexDigit(uint32_t v);
// 'A'..'Z' and 0xC0..0xDD except 0xD7 and 0xD8 to lower case (+32);
// everything else unchanged. Serves account-name comparisons.
char16_t CharLowerLatin1(char16_t c);

// ---- Formatting ------------------------------------------------------------
// Formats into n characters and returns the length written. Text that does
// not fit is cut to n - 1 characters, terminated, and n - 1 is returned;
// n = 0 returns 0 and writes nothing.

uint32_t StrPrintfA(char* buffer, uint32_t n, const char* format, ...);
uint32_t StrVPrintfA(char* buffer, uint32_t n, const char* format, va_list args);
uint32_t StrPrintfW(char16_t* buffer, uint32_t n, const char16_t* format, ...);
uint32_t StrVPrintfW(char16_t* buffer, uint32_t n, const char16_t* format, va_list args);

// Appends the formatted text to a growable string whose count includes the
// terminator (an empty string or one ending in a terminator); the string
// always ends terminated. Returns the characters appended.
uint32_t StrBufPrintfA(Array<char>& s, const char* format, ...);
uint32_t StrBufVPrintfA(Array<char>& s, const char* format, va_list args);
uint32_t StrBufPrintfW(Array<char16_t>& s, const char16_t* format, ...);
uint32_t StrBufVPrintfW(Array<char16_t>& s, const char16_t* format, va_list args);

// The same formatting, returning the length the whole text needs
// (terminator excluded) even when it was cut, for callers that size a
// buffer to the text. The buffer holds the same cut text as StrVPrintf*.
uint32_t StrVPrintfLenA(char* buffer, uint32_t n, const char* format, va_list args);
uint32_t StrVPrintfLenW(char16_t* buffer, uint32_t n, const char16_t* format, va_list args);

// ---- Number parsing --------------------------------------------------------
// The C library's conversions over both widths with 32-bit results: leading
// white space and a sign are accepted; the position after the number goes to
// *end (when end is not null), or s itself when there is no number. Values out
// of range saturate.

// Base from the prefix: 0x hexadecimal, a leading 0 octal, else decimal.
int32_t StrToIntA(const char* s, const char** end);
int32_t StrToIntW(const char16_t* s, const char16_t** end);
// Unsigned in the given base (0 = from the prefix, 2..36); a minus sign
// negates modulo 2^32.
uint32_t StrToUintA(const char* s, const char** end, uint32_t base);
uint32_t StrToUintW(const char16_t* s, const char16_t** end, uint32_t base);
double StrToFloatW(const char16_t* s, const char16_t** end);

// ---- Tokens ----------------------------------------------------------------

// Takes the next token at *cursor into buffer (n characters, terminator
// included; longer tokens are cut silently). Delimiters before the token are
// skipped; when the double quote is a delimiter, a token that starts after a
// double quote runs to the next double quote, delimiters included, and the
// closing quote is stepped over. The cursor is left on the delimiter that
// ended the token. Returns true when a character was stored or the token was
// quoted (two quotes in a row give an empty token), false at the end.
bool StrTokenW(const char16_t** cursor, char16_t* buffer, uint32_t n, const char16_t* delimiters);
// StrTokenW without a length limit into an empty growable string, which
// ends with the token and its terminator.
bool StrTokenBufW(const char16_t** cursor, Array<char16_t>& token, const char16_t* delimiters);

// ---- UTF-8 -----------------------------------------------------------------

// Encodes each 16-bit unit on its own (surrogate pairs are not combined, so
// a pair becomes two 3-byte sequences) into n bytes; a character is written
// only when all its bytes fit with one byte left for the terminator, and
// conversion stops at the first one that does not fit. Returns the bytes
// written, terminator excluded.
uint32_t StrUtf16ToUtf8(char* dst, const char16_t* src, uint32_t n);
// 3 * StrLenW (s) + 1: a StrUtf16ToUtf8 buffer size that always suffices.
uint32_t StrUtf8SizeBound(const char16_t* s);

// Decodes UTF-8 from outside (at most srcBytes bytes, stopping at a zero
// byte) into n 16-bit units. Malformed input is never an error of the
// program: each bad lead byte, truncated or overlong sequence, code point
// above U+10FFFF or unpaired surrogate becomes U+FFFD (a bad sequence is
// replaced up to the byte where it stopped being valid), and the replacements
// are counted in *errors (when errors is not null). Surrogate pairs written
// as two 3-byte sequences, as StrUtf16ToUtf8 writes them, decode to the pair.
// A character is written only when all its units fit with one unit left for
// the terminator; conversion stops at the first one that does not fit.
// Returns the units written, terminator excluded. n = srcBytes + 1 always
// suffices.
uint32_t StrUtf8ToUtf16(char16_t* dst, const char* src, uint32_t n,
                        uint32_t srcBytes = kStrUnbounded, uint32_t* errors = nullptr);
