#pragma once
// The texts of items that tooltips show: an item's name and description, the
// texts of a PvP item and of an account unlock, and the account's number of
// storage panes. Names come from ItemName; a description is composed from the
// item record: its damage, armour and health modifiers, the level it
// requires, its dye's colours, the text the receive side kept for it (plain,
// cut at ITEM_DESCRIPTION_CHARS) and its value in gold, one line each.
//
//   ItemTextSetDescription(itemId, u"Damage 9-13");
//   ConstEncodedText name = nullptr, description = nullptr;
//   ItCliItemGetTexts(itemId, 255, 0, level, &name, &description);

#include <cstdint>

#include "client/game/ConstText.h"

constexpr uint32_t ITEM_DESCRIPTION_CHARS = 1024;  // a longer description is cut
constexpr uint32_t ITEM_STORAGE_PANES_MAX = 9;     // storage bags 7-15
// Text flag: the name in the colour of the item's rarity (modifier 607: 1
// enhanced, 2 uncommon, 3 rare, 4 unique; none or 0 common, uncoloured), as
// markup for the markup text control. The tooltips' flags (255) have it.
constexpr uint32_t ITEM_TEXT_RARITY = 0x20;
constexpr uint32_t ITEM_MOD_RARITY = 607;

// Keeps the description of an item (16-bit, plain); null or "" forgets it.
void ItemTextSetDescription(uint32_t itemId, const char16_t* text);
void ItemTextShutdown();

// Name and description of an item (quantity 0 = the item's own; the owner's
// level or 0). An unknown item gives 0 with both texts null; an item without
// a description gives a null description. The description pointer may be null.
uint32_t ItCliItemGetTexts(uint32_t itemId, uint32_t flags, uint32_t quantity, uint32_t level,
                           ConstEncodedText* name, ConstEncodedText* description);
uint32_t ItCliItemGetNameAndDescription(uint32_t itemId, uint32_t flags, uint32_t quantity,
                                        ConstEncodedText* name, ConstEncodedText* description);
ConstEncodedText ItCliItemGetDescription(uint32_t itemId, uint32_t flags, uint32_t extra);
// A PvP item (index below 340): its row's name text, no description; an
// index without a row gives 0 and null texts.
uint32_t ItCliPvpItemGetTexts(uint32_t index, uint32_t flags, ConstEncodedText* name,
                              ConstEncodedText* description);
// An account unlock names a PvP item row: the same texts.
uint32_t AcctCliUnlockGetTexts(uint32_t unlockId, uint32_t flags, ConstEncodedText* name,
                               ConstEncodedText* description);

// An unlockable PvP upgrade (index below 390): its row's name text, no
// description; an index without a row or name gives 0 and null texts.
uint32_t AcctCliUpgradeGetTexts(uint32_t upgrade, uint32_t flags, ConstEncodedText* name,
                                ConstEncodedText* description);
// The attribute requirement of a PvP item: the first modifier of code 0x279
// gives the attribute (bits 8-17) and the rank (bits 0-7). 0 when the item
// has none or no row.
uint32_t ItCliPvpItemGetRequirement(uint32_t index, uint32_t* attribute, uint32_t* value);

// The account's storage panes as the game server reported them; a count
// above 9 is logged and kept at 9. 0 until reported.
void ItCliSetStoragePaneCount(uint32_t count);
uint32_t ItCliGetStoragePaneCount();
