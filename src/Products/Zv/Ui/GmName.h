#pragma once
// Rules for text that players choose: names, long names and tags by name
// language, and e-mail addresses. The checks answer a bit set of reasons, a
// copy of the text with every offending character replaced by "#", and how
// many characters are left. Every function is pure and takes 16-bit text.
//
// Name languages 0-4: 0 and 1 add CJK ideographs (set flag 0x40 or 0x10),
// 2 is Latin only, 3 adds kana and ideographs of flag 0x04, 4 adds Hangul.
//
//   char16_t out[32];
//   uint32_t bits, left;
//   GmNameCheck(out, u"Red Fox", 32, 2, &bits, &left);   // bits 0, left 12

#include <cstdint>

// Name check result bits.
enum : uint32_t {
    GM_NAME_TOO_LONG = 0x01,
    GM_NAME_TOO_SHORT = 0x02,
    GM_NAME_NO_SCRIPT = 0x04,  // empty, or no letter of the language's script
    GM_NAME_ONE_WORD = 0x08,   // empty (Latin), or a Latin name of one word
    GM_NAME_REFUSED = 0x10,    // a refused character or one in a refused place
    GM_NAME_DIGITS = 0x20,
    GM_NAME_BLANKS = 0x40,
};

// GmNameNormalize's answer for a name of fewer than 2 non-blank characters.
enum : uint32_t { GM_NAME_NORMALIZE_SHORT = 27 };

// E-mail check results.
enum : uint32_t {
    GM_EMAIL_VALID = 0,
    GM_EMAIL_MALFORMED = 27,
    GM_EMAIL_REFUSED_CHAR = 28,
    GM_EMAIL_TOO_LONG = 30,
};

// E-mail check flags: 2 accepts "*@*" without a dot after the "@"; 4 accepts
// ";" and "\" as address characters and reads "\" as "@".
enum : uint32_t {
    GM_EMAIL_NO_DOT = 2,
    GM_EMAIL_BACKSLASH = 4,
};

// Validator options: 1 a single word is enough (Latin), 2 upper case
// anywhere and lower case at the start, 4 wide characters count once.
enum : uint32_t {
    GM_NAME_OPT_ONE_WORD = 1,
    GM_NAME_OPT_ANY_CASE = 2,
    GM_NAME_OPT_NARROW = 4,
};

// Drops leading and trailing blanks (space, 9-13), makes each run of blanks
// one space and writes every word capitalised (A-Z and a-z only). Returns
// 27 when fewer than 2 non-blank characters remain, else 0.
uint32_t GmNameNormalize(char16_t* name);

// The name rules of a language 0-4 with its name, long-name or tag lengths.
// bufferSize (at least 2) bounds both the name read and the marked copy.
void GmNameCheck(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                 uint32_t* result, uint32_t* left);
void GmNameCheckLong(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                     uint32_t* result, uint32_t* left);
void GmNameCheckTag(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t language,
                    uint32_t* result, uint32_t* left);

// Rules word of a language (0 for 5 and above) and of tags (115).
uint32_t GmNameGetRules(uint32_t language);
uint32_t GmNameGetTagRules();
// Minimum and maximum lengths (0 and 0 for a language of 5 and above).
void GmNameGetLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum);
void GmNameGetLongLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum);
void GmNameGetTagLengths(uint32_t language, uint32_t* minimum, uint32_t* maximum);
// Name languages of a territory in offered order, and its one tag language
// (territory 7 and above counts as 0).
const uint32_t* GmNameGetLanguages(uint32_t territory, uint32_t* count);
const uint32_t* GmNameGetTagLanguages(uint32_t territory, uint32_t* count);

// Checks an address against "*@*.*" ("*@*" with flag 2) after folding A-Z
// to lower case: 0, 27 malformed, 28 refused character, 30 too long.
// bufferSize (above 0) bounds the address read and the marked copy.
uint32_t GmNameCheckEmail(char16_t* out, const char16_t* address, uint32_t bufferSize,
                          uint32_t flags);
// Whether a (lower-case) character may stand in an address.
bool GmNameIsEmailChar(char16_t c, uint32_t flags);

// The validators of the four script families, with explicit lengths, rules
// word and options. Languages 0 and 1 use the Cjk one with ideograph flag
// 0x40 or 0x10.
void GmNameValidateLatin(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                         uint32_t maximum, uint32_t rules, uint32_t options, uint32_t* result,
                         uint32_t* left);
void GmNameValidateHangul(char16_t* out, const char16_t* name, uint32_t bufferSize,
                          uint32_t minimum, uint32_t maximum, uint32_t rules, uint32_t options,
                          uint32_t* result, uint32_t* left);
void GmNameValidateCjk(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                       uint32_t maximum, uint32_t rules, uint32_t options, uint32_t ideographFlag,
                       uint32_t* result, uint32_t* left);
void GmNameValidateKana(char16_t* out, const char16_t* name, uint32_t bufferSize, uint32_t minimum,
                        uint32_t maximum, uint32_t rules, uint32_t options, uint32_t* result,
                        uint32_t* left);
