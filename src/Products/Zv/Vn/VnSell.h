#pragma once
// The merchant sell pane (interaction kind 11): the player sells own items
// for their value; customised, equipped or used items only after a question.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    VN_SELL_BTN_EXIT = 0,
    VN_SELL_BTN_SELL = 1,
    VN_SELL_DETAIL = 2,
    VN_SELL_INVENTORY = 3,
    VN_SELL_TXT_HELP = 4,
    VN_SELL_MSG_BOX = 5,
    VN_SELL_CONFIRM = 6,
};

// Pane messages: select an own item (word 1: item id, 0 clears), set the
// quantity to sell (clamped to the stack), and the queries of its state.
enum : uint32_t {
    VN_SELL_SELECT = 65,
    VN_SELL_SET_QUANTITY = 66,
    VN_SELL_GET_QUANTITY = 67,
    VN_SELL_GET_TOTAL = 68,  // the gold the sale gives, 0xFFFFFFFF for none
    VN_SELL_IS_WAITING = 69,
};

// Children of a merchant sale entry beside the base entry's; message 71
// answers the quantity chosen in the detail (word 1: uint32_t*).
enum : uint32_t {
    VN_SELL_ITEM_GOLD = 4,
    VN_SELL_ITEM_TXT_QUANTITY = 5,  // list style
    VN_SELL_ITEM_QUANTITY = 6,      // detail style
    VN_SELL_ITEM_GET_QUANTITY = 71,
};

uint32_t VnSell(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnSellItem(FrameMsg* msg, FrWord w, FrWord l);
