#pragma once
// The item unlocking pane (interaction kind 15): the player picks a category,
// the character answers with its items; weapons are listed together, the
// other items grouped by profession; an unlock costs reward points or a free
// unlock of the account.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_UNLOCK_ITEM = 15;
constexpr uint32_t VN_UNLOCK_ITEM_ANSWER = 0x0F000000;  // + category
constexpr uint32_t VN_UNLOCK_ITEM_CATEGORIES = 12;
constexpr uint32_t VN_UNLOCK_ITEM_DATA_TYPE = 8;
// The weapon group's key: profession groups use 0 to 10 (none becomes 0).
constexpr uint32_t VN_UNLOCK_ITEM_WEAPONS = 11;

enum : uint32_t {
    VN_UIT_SUMMARY = 0,
    VN_UIT_BTN_UNLOCK = 1,
    VN_UIT_BTN_EXIT = 2,
    VN_UIT_MSG_BOX = 3,
    VN_UIT_DETAIL = 4,
    VN_UIT_LIST = 5,
    VN_UIT_BALANCE = 6,
    VN_UIT_PRICE = 7,
    VN_UIT_TXT_HELP = 8,
    VN_UIT_CATEGORY_FIRST = 9,  // children 9-20
};
// Children of a group.
enum : uint32_t {
    VN_UIT_GROUP_HEADER = 0,
    VN_UIT_GROUP_ITEMS = 1,
};
// Pane message: 1 while an unlock waits for the server.
constexpr uint32_t VN_UIT_IS_BUSY = 64;
// Category button messages.
enum : uint32_t {
    VN_UIT_CATEGORY_GET = 75,  // word 2: uint32_t* (also the result)
    VN_UIT_CATEGORY_SET = 76,
};

// The category of button i (0 to 11) in the row.
uint32_t VnUnlockItemCategory(uint32_t button);
// The image cell of a category button (the next cell when pressed); an
// unlisted category is logged and gives 24.
uint32_t VnUnlockItemCategoryCell(uint32_t category);
// The reward kind of a locked item by its item type value: 0 for profession
// items, 1 for the weapon types; another value is logged and gives 4 (none).
uint32_t VnUnlockItemRewardKind(uint32_t itemType);
// The group an item joins: the weapon group for a nonzero item type, else
// the group of its profession (11, none, becomes 0).
uint32_t VnUnlockItemGroupKey(uint32_t itemType, uint32_t profession);

uint32_t VnUnlockItemCategoryButton(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockItemGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockItemEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockItem(FrameMsg* msg, FrWord w, FrWord l);
