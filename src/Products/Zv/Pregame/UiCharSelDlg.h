#pragma once
// The decisions of the character rename and delete dialogs: when Rename may
// be pressed, and whether the typed name confirms a deletion.

#include <cstdint>

// Rename is possible while the dialog is enabled, the typed name passes the
// name rules and differs from the current name (case counts).
uint32_t UiChRenameCanSend(const char16_t* typed, const char16_t* current, uint32_t passesRules,
                           uint32_t enabled);
// Delete is enabled when the typed name and the stored name agree once both
// are normalised (blanks and the letter case of each word), so a stored name
// with a capital inside a word can be confirmed too. Over-long input never
// matches.
uint32_t UiChDeleteNameMatches(const char16_t* typed, const char16_t* stored);
