#pragma once
// The chat filter: masks the words of the filter list in a text, in place.
// The list is game data that the program hands over; without one the filter
// changes nothing.

#include <cstdint>

// Replaces the filter list (count words; an empty word is skipped).
void CtFilterSetWords(const char16_t* const* words, uint32_t count);
void CtFilterShutdown();

// Level 0 leaves the text alone; any other level replaces every character of
// each listed word found in the text (case-insensitive, whole words) by '*'.
void CtFilterApply(char16_t* text, uint32_t level);
