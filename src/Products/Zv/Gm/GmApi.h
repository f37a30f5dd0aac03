#pragma once
// Small services of the game view that windows of every family call: a
// text's reading time, an item kind's caption text and the value lists of
// the choice preferences.

#include <cstdint>

// 1.0 s + 0.075 s per character; a null text is a fatal assertion.
float GmApiGetTextDuration(const char16_t* text);
// The caption text id of an item kind with its flags (100267: no text).
uint32_t GmApiItemKindTextId(uint32_t kind, uint32_t flags);
// The value pairs of choice list 0, 16, 17 or 18; null and 0 for others.
void GmApiGetChoiceValues(uint32_t list, const uint32_t** pairs, uint32_t* count);
