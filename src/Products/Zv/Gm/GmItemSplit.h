#pragma once
// The count rules of the item split dialog, which asks how many items of a
// stack to take: the count starts at 1 and stays between 0 and the stack's
// quantity, which the server may lower while the dialog is open; OK is
// enabled exactly while the count is not 0.

#include <cstdint>

struct GmItemSplitState {
    uint32_t itemId;
    uint32_t count;
    uint32_t maximum;  // 0xFFFFFFFF until first read
};

// A new state for a stack (quantity at least 2).
GmItemSplitState GmItemSplitBegin(uint32_t itemId);
// Reads the item's quantity again: true when the maximum changed (the count
// is lowered to a smaller maximum).
bool GmItemSplitReadMaximum(GmItemSplitState* s);
// The edit field's text as typed: a number above the maximum keeps the
// previous count; any other number (0 for an empty field) becomes the count.
// Returns the count the field must show.
uint32_t GmItemSplitEdited(GmItemSplitState* s, const char16_t* text);
// The spinner's step (up or down), taken only when the result is neither 0
// nor above the maximum.
void GmItemSplitSpin(GmItemSplitState* s, bool up);
// The count as the edit field shows it: "%d", empty for 0 (buffer of 9).
void GmItemSplitFormat(uint32_t count, char16_t out[9]);
