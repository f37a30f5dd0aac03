#pragma once
// The trader panes: goods bought (interaction kind 12) and items sold (kind
// 13) at prices the server sets per request. The player asks for a quote on
// one item, then buys or sells one trade unit of it at that price.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_TRADE_BUY = 12;
constexpr uint32_t VN_KIND_TRADE_SELL = 13;
constexpr uint32_t VN_TRADE_PRICE_BATCH = 16;  // ids in one price check

// The states both trader panes go through.
enum : uint32_t {
    VN_TRADE_QUOTED = 0,  // the buy or sell button trades at the quoted price
    VN_TRADE_BROWSING = 1,
    VN_TRADE_CREATED = 4,  // before the first reset
};
// The trader buy pane's own: quote asked (3), purchase waiting (2).
constexpr uint32_t VN_TRADE_BUY_ASKED = 3, VN_TRADE_BUY_WAITING = 2;
// The trader sell pane's own: quote asked (2), sale waiting (3).
constexpr uint32_t VN_TRADE_SELL_ASKED = 2, VN_TRADE_SELL_WAITING = 3;

// Children of the trader buy pane.
enum : uint32_t {
    VN_TRADE_BUY_BACKGROUND = 0,
    VN_TRADE_BUY_BTN_BUY = 1,
    VN_TRADE_BUY_BTN_EXIT = 2,
    VN_TRADE_BUY_PROF_FIRST = 3,  // profBtn0 to profBtn10: children 3 to 13
    VN_TRADE_BUY_BTN_QUOTE = 14,
    VN_TRADE_BUY_MSG_BOX = 15,
    VN_TRADE_BUY_GOLD_INV = 16,
    VN_TRADE_BUY_DETAIL = 17,
    VN_TRADE_BUY_LIST = 18,
    VN_TRADE_BUY_TXT_GOLD = 19,
    VN_TRADE_BUY_TXT_HELP = 20,
    VN_TRADE_BUY_TXT_HELP_QUOTE = 21,
};
constexpr uint32_t VN_TRADE_PROF_BUTTONS = 11;
constexpr uint32_t VN_TRADE_CATEGORY_PROFESSIONS = 257;  // the goods are filtered by profession

// Children of the trader sell pane.
enum : uint32_t {
    VN_TRADE_SELL_BACKGROUND = 0,
    VN_TRADE_SELL_BTN_EXIT = 1,
    VN_TRADE_SELL_BTN_QUOTE = 2,
    VN_TRADE_SELL_BTN_SELL = 3,
    VN_TRADE_SELL_MSG_BOX = 4,
    VN_TRADE_SELL_DETAIL = 5,
    VN_TRADE_SELL_INVENTORY = 6,
    VN_TRADE_SELL_TXT_HELP = 7,
    VN_TRADE_SELL_TXT_HELP_QUOTE = 8,
};

// Children of the trader entries beside the base entry's.
enum : uint32_t {
    VN_TRADE_ITEM_GOLD = 4,
    VN_TRADE_ITEM_TXT_LABEL = 5,
    VN_TRADE_ITEM_TXT_UNKNOWN = 6,
    VN_TRADE_ITEM_TXT_QUANTITY = 7,  // sale entries only
};
// Entry messages: 71 shows a price (0: not known yet); 72 sets the sale
// entry's trade unit; 73 answers the price shown.
enum : uint32_t {
    VN_TRADE_ITEM_SET_PRICE = 71,
    VN_TRADE_ITEM_SET_UNIT = 72,
    VN_TRADE_ITEM_GET_PRICE = 73,
};
uint32_t VnTradeBuyItem(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnTradeSellItem(FrameMsg* msg, FrWord w, FrWord l);

// Pane messages: 64 resets (the vendor window's tab change); 65 answers the
// state; 66 selects an item (word 1, 0 clears); 67 answers the quoted price;
// 68 answers the quoted item.
enum : uint32_t {
    VN_TRADE_RESET = 64,
    VN_TRADE_GET_STATE = 65,
    VN_TRADE_SELECT = 66,
    VN_TRADE_GET_QUOTE = 67,
    VN_TRADE_GET_QUOTED_ITEM = 68,
};

uint32_t VnTradeBuy(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnTradeSell(FrameMsg* msg, FrWord w, FrWord l);

// Whether the trader sell pane of this category lists the item: the type,
// the flags and the dye of the item decide (0: listed, as a pane filter).
uint32_t VnTradeSellFilter(uint32_t itemId, uint32_t category);

// The profession a trader goods filter button stands for (buttons 0 to 10).
uint32_t VnTradeButtonProfession(uint32_t button);
// Whether a good of this item profession passes the filter of profession p.
bool VnTradeProfessionShows(uint32_t p, uint32_t itemProfession);
