#pragma once
// The trade cart: one side of a trade offer as a row of seven item cells
// with a summary line of the offered items below. The player fills his cart
// by dropping inventory items on it (a stack asks for the quantity first),
// takes items out by dragging them away or double-clicking them, and the cart
// tells the trade window of every change (GmTrade.h names the messages and
// notifications). A locked cart takes no changes and is washed over in white.
//
//   FrCreate(trade, FRAME_STYLE_LAYOUT_PARENT, GM_TRADE_CART_PLAYER, GmTradeCart, 0,
//   u"CartPlayer");

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t GM_TRADE_CART_CAPACITY = 7;
constexpr uint32_t GM_TRADE_CART_STYLE_LOCKED = 0x400;

// Children.
enum : uint32_t {
    GM_TRADE_CART_SUMMARY = 0,
    GM_TRADE_CART_CELLS = 1,  // the row of cells, ids 0-6
    GM_TRADE_CART_QUANTITY_DLG = 2,
};

// Drag kinds the cells take and give, and the answers.
enum : uint32_t {
    GM_TRADE_CART_DRAG_ITEM = 5,
    GM_TRADE_CART_DRAG_BAG = 6,
    GM_TRADE_CART_DRAG_OUT = 7,
    GM_TRADE_CART_ANSWER_TAKEN = 3,
    GM_TRADE_CART_ANSWER_BACK = 5,  // the inventory took a cart item back
};

// Whether a drag of the kind with the item may be dropped on a cart (the
// cart's own questions, locked and already held, are asked apart).
bool GmTradeCartItemMayEnter(uint32_t kind, uint32_t item);

uint32_t GmTradeCart(FrameMsg* msg, FrWord w, FrWord l);
// A cell of the cart (over the item image control).
uint32_t GmTradeCartSlot(FrameMsg* msg, FrWord w, FrWord l);
