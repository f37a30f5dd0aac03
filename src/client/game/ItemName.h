#pragma once
// Item type facts shared by the item client and the item windows: the equip
// class of each item type (0-8, the equipment slot the type goes to). The
// program fills the table from its item type rows at start-up; a type
// without an entry, or of 46 and above, has no equip class.

#include <cstdint>

constexpr uint32_t ITEM_NAME_TYPES = 46;
constexpr uint32_t ITEM_NAME_CLASS_NONE = 9;

// Sets the equip class of a type; a type of 46 and above or a class above 9
// is logged and ignored.
void ItemNameSetTypeClass(uint32_t type, uint32_t equipClass);
// Equip class 0-8 of the type, 9 for none.
uint32_t ItemNameTypeGetClass(uint32_t type);
void ItemNameShutdown();
