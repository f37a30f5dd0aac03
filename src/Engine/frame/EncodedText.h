#pragma once
// Encoded texts: strings of 16-bit words, ended by a single 0, that name
// localized texts by id with their parameters and literal segments. This
// header holds the word format; TextParser.h the walkers and the builder.

#include <cstdint>

// A stored encoded text: words up to and including its single 0.
using EncodedText = const char16_t*;

// Word classes.
enum : uint16_t {
    TERM_FINAL = 0,          // end of the whole text
    TERM_INTERMEDIATE = 1,   // ends a literal or a nested text
    CONCAT_TEXT = 2,         // a further text item follows
    CONCAT_LITERAL = 3,      // a literal segment follows
    STRING_CHAR_FIRST = 10,  // first character word (10 = line feed)
};

// Value digits: base 32512, digit d is 0x100 + d, bit 15 on all but the last.
constexpr uint32_t WORD_VALUE_BASE = 0x100;
constexpr uint32_t WORD_VALUE_RANGE = 0x7F00;
constexpr uint32_t WORD_BIT_MORE = 0x8000;

// Text ids: the client's ids lie below TEXT_ID_NONE, which means no text.
constexpr uint32_t TEXT_ID_NONE = 100267;
constexpr uint32_t TEXT_LANGUAGES = 18;

// Text languages with their own fixups.
enum : uint32_t {
    TEXT_LANG_ENGLISH = 0,
    TEXT_LANG_KOREAN = 1,
    TEXT_LANG_FRENCH = 2,
    TEXT_LANG_GERMAN = 3,
    TEXT_LANG_ITALIAN = 4,
    TEXT_LANG_SPANISH = 5,
};

// The optional key of a text item (enciphered strings).
using TextKey = uint64_t;

// Parameter tags: word 0x100 + tag.
enum TextParamTag : uint32_t {
    TEXT_PARAM_END = 0,
    TEXT_PARAM_NUM1 = 1,
    TEXT_PARAM_NUM2 = 2,
    TEXT_PARAM_NUM3 = 3,
    TEXT_PARAM_NUM4 = 4,
    TEXT_PARAM_NUM5 = 5,
    TEXT_PARAM_NUM6 = 6,
    TEXT_PARAM_STR1 = 7,
    TEXT_PARAM_STR2 = 8,
    TEXT_PARAM_STR3 = 9,
    TEXT_PARAM_TEXT1 = 10,
    TEXT_PARAM_TEXT2 = 11,
    TEXT_PARAM_TEXT3 = 12,
    TEXT_PARAM_NUM13 = 13,
    TEXT_PARAM_NUM14 = 14,
    TEXT_PARAM_NUM15 = 15,
};

inline bool TextIsValueWord(uint32_t word) { return (word & ~WORD_BIT_MORE) >= WORD_VALUE_BASE; }
inline bool IsParam(uint32_t word) {
    return word >= WORD_VALUE_BASE + 1 && word <= WORD_VALUE_BASE + 15;
}
inline bool IsParamNumericTag(uint32_t tag) {
    return (tag >= 1 && tag <= 6) || (tag >= 13 && tag <= 15);
}
inline bool IsParamLiteralTag(uint32_t tag) { return tag >= 7 && tag <= 9; }
inline bool IsParamSegmentTag(uint32_t tag) { return tag >= 10 && tag <= 12; }
inline bool IsParamNumeric(const char16_t* data) {
    return IsParam(*data) && IsParamNumericTag(*data - WORD_VALUE_BASE);
}
inline bool IsParamSegment(const char16_t* data) {
    return IsParam(*data) && IsParamSegmentTag(*data - WORD_VALUE_BASE);
}

// Placeholder slots of language strings, by StrHashIW of the five characters
// after the opening '%'. Slots 1-6 numbers, 7-9 strings.
struct TextPlaceholder {
    uint32_t hash;
    uint32_t slot;
};
extern const TextPlaceholder g_textPlaceholders[9];
// The slot of a placeholder hash, 0 when it names none.
uint32_t TextPlaceholderSlot(uint32_t hash);
