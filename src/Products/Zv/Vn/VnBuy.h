#pragma once
// The merchant buy pane (interaction kind 1): the merchant's goods at fixed
// prices; the player picks one, a quantity, and buys it for gold.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    VN_BUY_BTN_BUY = 0,
    VN_BUY_BTN_EXIT = 1,
    VN_BUY_LIST = 2,
    VN_BUY_GOLD_INV = 3,
    VN_BUY_DETAIL = 4,
    VN_BUY_TXT_HELP = 5,
    VN_BUY_TXT_GOLD = 6,
    VN_BUY_MSG_BOX = 7,
};

// Children of a merchant goods entry beside the base entry's.
enum : uint32_t {
    VN_BUY_ITEM_GOLD = 4,
    VN_BUY_ITEM_QUANTITY = 5,  // detail style only
};
// Merchant goods entry: message 71 answers the chosen quantity (word 1:
// uint32_t*); code 9 tells the parent the detail's affordability (word 1),
// code 10 asks it for the price factor (word 2: float*, preset to 1).
enum : uint32_t {
    VN_BUY_ITEM_GET_QUANTITY = 71,
    VN_BUY_ITEM_NOTIFY_AFFORDABLE = 9,
    VN_BUY_ITEM_NOTIFY_FACTOR = 10,
};
uint32_t VnBuyItem(FrameMsg* msg, FrWord w, FrWord l);

// Pane messages: select a good (word 1: item id, 0 clears), set the quantity
// (clamped to the limit), and the queries the panes' rows and tests read.
enum : uint32_t {
    VN_BUY_SELECT = 65,
    VN_BUY_SET_QUANTITY = 66,
    VN_BUY_GET_QUANTITY = 67,
    VN_BUY_GET_LIMIT = 68,
    VN_BUY_GET_COUNT = 69,  // goods listed
    VN_BUY_GET_ITEM = 70,   // word 1: index; the item id (0 past the end)
    VN_BUY_GET_PRICE = 71,  // word 1: item id; the unit price, 0xFFFFFFFF for none
    VN_BUY_IS_WAITING = 72,
};

uint32_t VnBuy(FrameMsg* msg, FrWord w, FrWord l);

// The transaction sender the vendor panes use (CharCliTransact unless replaced).
using VnTransactProc = uint32_t (*)(uint32_t type, uint32_t goldGiven, uint32_t countGiven,
                                    const uint32_t* idsGiven, const uint32_t* quantitiesGiven,
                                    uint32_t goldReceived, uint32_t countReceived,
                                    const uint32_t* idsReceived,
                                    const uint32_t* quantitiesReceived);
void VnSetTransactProc(VnTransactProc proc);
VnTransactProc VnGetTransactProc();
