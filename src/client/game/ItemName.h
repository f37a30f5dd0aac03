#pragma once
// Item type facts shared by the item client and the item windows: the equip
// class of each item type (0-8, the equipment slot the type goes to). The
// program fills the table from its item type rows at start-up; a type
// without an entry, or of 46 and above, has no equip class.

#include <cstdint>
#include <string>

#include "client/game/ConstText.h"

constexpr uint32_t ITEM_NAME_TYPES = 46;
constexpr uint32_t ITEM_NAME_CLASS_NONE = 9;

// Sets the equip class of a type; a type of 46 and above or a class above 9
// is logged and ignored.
void ItemNameSetTypeClass(uint32_t type, uint32_t equipClass);
// Equip class 0-8 of the type, 9 for none.
uint32_t ItemNameTypeGetClass(uint32_t type);
void ItemNameShutdown();

// ---- Names and money ----------------------------------------------------------------------

constexpr uint32_t ITEM_NAME_CHARS = 64;        // a longer name is cut
constexpr uint32_t ITEM_NAME_QUANTITY = 0x400;  // name flag: the quantity goes before the name
// Keeps the display name of an item (16-bit, plain); null or "" forgets it.
void ItemNameSet(uint32_t itemId, const char16_t* name);
// The item's display name as encoded text (text 8 with the name): with the
// quantity flag and a quantity above 1, "<quantity> <name>"; an item without a
// name shows "Item". An unknown item is logged and gives null.
ConstEncodedText ItCliItemGetName(uint32_t itemId, uint32_t flags, uint32_t quantity);
// A server's plain text as an encoded literal may hold it: at most limit
// characters, those below 10 (control words of encoded texts) dropped.
std::u16string ItemNameCleanText(const char16_t* text, uint32_t limit);
// A plain 16-bit string as encoded text (text 8 with the string).
ConstEncodedText ItemNameEncodeLiteral(const char16_t* text);
// An amount of gold as encoded text, grouped by thousands (texts 2498-2501):
// "1,234,567", "999".
ConstEncodedText ItemNameFormatMoney(uint32_t amount, uint32_t flag);

// The encoded name of a crafting material (below 41); null, logged, for one
// out of range or absent from the tables.
ConstEncodedText ItCliMaterialGetName(uint32_t material);
