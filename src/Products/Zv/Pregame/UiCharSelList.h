#pragma once
// The character selection screen's list: the account's listed characters
// (deletion timer 0) in name order, padded with empty slots up to the slot
// count, then in the chosen sort order. The custom order comes from the
// account's "SlotOrder" string: byte k (one code unit each) is 1 + the
// position of the k-th character in name order, so the order follows names.
//
//   Array<CharListEntry> list;
//   uint32_t count = UiCharSelListBuild(&list, UiCharSelSlotCount());
//   char16_t again[PR_STRING_CHARS];
//   if (UiCharSelSlotOrderApply(&list, PrGetString(UI_CHSEL_PREF_SLOT_ORDER), again,
//                               PR_STRING_CHARS)) PrSetString(UI_CHSEL_PREF_SLOT_ORDER, again);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/net/GcAccount.h"

// String preference 1 of the account store.
constexpr uint32_t UI_CHSEL_PREF_SLOT_ORDER = 1;
constexpr uint32_t UI_CHSEL_NO_ORDER = 0xFFFFFFFFu;
// Entitlement 1: character slots bought beyond the two every account has.
constexpr uint16_t UI_CHSEL_SLOT_ENTITLEMENT = 1;

enum : uint32_t {
    UI_CHSEL_SORT_CUSTOM = 0,
    UI_CHSEL_SORT_NAME = 1,
    UI_CHSEL_SORT_TYPE = 2,
};

// One card of the list: an empty slot has an all-zero record (empty name).
struct CharListEntry {
    uint32_t order;  // position in the custom order, UI_CHSEL_NO_ORDER before it is given
    GcCharInfo info;
};

// Entitlement 1 plus 2.
uint32_t UiCharSelSlotCount();

// Collects the listed characters in name order and pads with empty slots up
// to slotCount entries; returns the number of characters.
uint32_t UiCharSelListBuild(Array<CharListEntry>* list, uint32_t slotCount);
// Puts a built list in the sort order; the custom order reads the stored
// "SlotOrder" string and, when that was invalid, writes the order it used
// into rewrite (size code units) and returns 1: the caller stores it.
uint32_t UiCharSelListSort(Array<CharListEntry>* list, uint32_t sortOrder, const char16_t* stored,
                           char16_t* rewrite, uint32_t size);

// Gives every entry its position from the string; 1 when the string was valid
// (no position beyond the list, none repeated).
uint32_t UiCharSelSlotOrderRead(Array<CharListEntry>* list, const char16_t* text);
// One unit per entry in list order up to the first empty slot (its order
// plus 1), then a terminating 0.
void UiCharSelSlotOrderWrite(const Array<CharListEntry>& list, char16_t* out, uint32_t size);
// The custom order after the character of the name was deleted: its slot
// stays empty where it was. Writes the new string into out.
void UiCharSelSlotOrderForget(const char16_t* name, const char16_t* stored, uint32_t slotCount,
                              char16_t* out, uint32_t size);
