#pragma once
// Texts of the character's titles: a tier's text from its progress entry and
// a title value as shown (a number, or with one decimal for titles kept in
// tenths). Both are temporary encoded texts of the text store (null until the
// program fills the constant texts' services).

#include <cstdint>

#include "client/game/ConstText.h"

// The text of a tier (its progress entry's text word) for a sex (appearance
// field 6); the value, when given, is the text's nested-text argument 10.
// Null when the tier has no entry or no text.
ConstEncodedText CharCliTitleGetText(uint32_t tier, uint32_t sex, ConstEncodedText value);
// A title value by the title's flags: bit 0 keeps it in tenths.
ConstEncodedText CharCliTitleFormatValue(uint32_t flags, uint32_t value);
