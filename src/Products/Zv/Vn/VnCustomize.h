#pragma once
// The item customisation pane (interaction kind 4): the player's items that
// can be customised (customised ones greyed), one picked and customised for
// the customiser's fixed price in gold.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_CUSTOMIZE = 4;

enum : uint32_t {
    VN_CUST_BTN_EXIT = 0,
    VN_CUST_BTN_CUSTOMIZE = 1,
    VN_CUST_DETAIL = 2,
    VN_CUST_INVENTORY = 3,
    VN_CUST_TXT_HELP = 4,
    VN_CUST_MSG_BOX = 5,
    VN_CUST_CONFIRM = 6,
};
// Entry children beside the base entry's: the price (detail) or the mark.
enum : uint32_t {
    VN_CUST_ITEM_GOLD = 4,
    VN_CUST_ITEM_TXT_CUSTOMIZED = 5,
};
constexpr uint32_t VN_CUST_ITEM_SET_PRICE = 71;
constexpr uint32_t VN_CUST_ITEM_GET_POSSIBLE = 72;  // 1 when the item can be customised now
uint32_t VnCustomizeItem(FrameMsg* msg, FrWord w, FrWord l);

// Pane message: 1 while a customisation waits for the server.
constexpr uint32_t VN_CUST_IS_WAITING = 65;

uint32_t VnCustomize(FrameMsg* msg, FrWord w, FrWord l);

// The pane's inventory filter: nonzero hides the item.
uint32_t VnCustomizeFilter(uint32_t itemId, uint32_t argument);
