#pragma once
// Per-language fixups: the last step of decoding turns a text of literal
// segments into the display string, resolving the grammar tags in square
// brackets (articles, endings, word forms, particles, separators) for the
// text language and removing them; markup in angle brackets passes through.

#include <cstdint>

#include "Base/rtl/Array.h"

// Row categories and positions of the fixup table.
enum : uint32_t {
    FIXUP_CAT_BOUNDARY = 0,
    FIXUP_CAT_SYMBOL = 1,
    FIXUP_CAT_FEMALE_FORM = 2,
    FIXUP_CAT_ENDING = 3,
    FIXUP_CAT_MARKER = 4,
    FIXUP_CAT_ARTICLE = 5,
    FIXUP_CAT_PARTICLE = 6,
};
enum : uint32_t {
    FIXUP_POS_AFTER_WORD = 0,
    FIXUP_POS_WORD_START = 1,
    FIXUP_POS_EITHER = 2,
};
constexpr uint32_t FIXUP_LANG_ANY = 18;

struct TextFixupRow {
    uint32_t language;  // 0 to 5, or 18 for any
    uint32_t category;
    uint32_t hash;  // StrHashIW of the tag's name
    uint32_t position;
};

constexpr uint32_t TEXT_FIXUP_ROWS = 59;
extern const TextFixupRow g_textFixupRows[TEXT_FIXUP_ROWS];

// The first row with this hash whose language (18 = any) and position
// (2 = either) match; null when none does.
const TextFixupRow* ConstFixupFind(uint32_t hash, uint32_t language, uint32_t position);

// Writes the fixed-up string of a literal-only text, terminated by 0, into
// out (emptied by the caller).
void TextFixupApply(Array<char16_t>& out, const char16_t* text, uint32_t language,
                    uint32_t playerSex);
