#pragma once
// The player trade window "DlgTrade": the partner's offer, the player's own
// offer (an item cart and a gold field), and the trade's steps (submit,
// accept, withdraw, cancel) as requests to the trade client. At most one of
// the window's requests is outstanding; its answer (the trade client's
// success or failure event) moves the window on. The game view opens it from
// its window table when a trade starts, with {invited flag, partner player id}.
//
//   const GmTradeParam p{1, partnerId};
//   GmViewWindowSet(view, row, true, reinterpret_cast<FrWord>(&p));

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct GmTradeParam {
    uint32_t invited;  // 1: the partner asked, the prompt shows first
    uint32_t partner;  // the partner's player id
};

// Where the player stands in the trade.
enum : uint32_t {
    GM_TRADE_INVITED = 0,
    GM_TRADE_COMPOSING = 1,
    GM_TRADE_SUBMITTED = 2,
    GM_TRADE_ACCEPTED = 3,
    GM_TRADE_LOCKED = 4,
    GM_TRADE_CLOSING = 5,
};

// Class messages of the window.
enum : uint32_t {
    GM_TRADE_MSG_VIEW = 64,         // presses "BtnView" of the prompt
    GM_TRADE_MSG_IS_TRADING = 65,   // word 1: uint32_t* (or null) 1 past the prompt; also returned
    GM_TRADE_MSG_GET_PARTNER = 66,  // word 1: uint32_t* the partner's player id
    GM_TRADE_MSG_GET_STATE = 67,    // word 1: uint32_t* the state above
};

// Children.
enum : uint32_t {
    GM_TRADE_BTN_MODIFY = 0,
    GM_TRADE_BTN_CANCEL = 1,
    GM_TRADE_BTN_ACCEPT = 2,
    GM_TRADE_TXT_PARTNER_OFFER = 3,
    GM_TRADE_TXT_PARTNER_MODIFYING = 4,
    GM_TRADE_TXT_WARN_MODIFIED = 5,
    GM_TRADE_TXT_PLAYER_OFFER = 6,
    GM_TRADE_CART_PARTNER = 7,
    GM_TRADE_CART_PLAYER = 8,
    GM_TRADE_GOLD_PARTNER = 9,
    GM_TRADE_GOLD_EDIT = 10,
    GM_TRADE_CONFIRM = 11,
    GM_TRADE_TXT_PROMPT = 12,
    GM_TRADE_BTN_DECLINE = 13,
    GM_TRADE_BTN_VIEW = 14,
};

// The trade carts (children 7 and 8) belong to the item windows; the window
// speaks to them with these messages and hears these notifications.
enum : uint32_t {
    GM_TRADE_CART_ADD = 64,           // word 1: const TrdCliOfferRecord* to show
    GM_TRADE_CART_KEEP = 65,          // the item the cart asked to add is in the offer
    GM_TRADE_CART_CLEAR = 66,         // empty the cart
    GM_TRADE_CART_TAKE_BACK = 67,     // the item the cart asked to add is not in the offer
    GM_TRADE_CART_LOCK = 68,          // word 1: 1 no changes by the player, 0 changes allowed
    GM_TRADE_CART_FREEZE = 69,        // word 1: 1 the cart ignores removals from now on
    GM_TRADE_CART_NOTIFY_ADD = 6,     // word 1 the item id, word 2 the quantity
    GM_TRADE_CART_NOTIFY_REMOVE = 7,  // word 1 the item id
};

// Quantities of a partner's offer at or above this are refused as damaged.
constexpr uint32_t GM_TRADE_QUANTITY_LIMIT = 1000;

uint32_t GmTrade(FrameMsg* msg, FrWord w, FrWord l);
