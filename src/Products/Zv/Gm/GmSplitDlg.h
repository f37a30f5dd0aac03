#pragma once
// The two amount dialogs of the game view: the gold split dialog (how much
// gold to drop, move or give) and the item split dialog (how many items of a
// stack to take). Both report the chosen amount to their parent with
// notification code 6 and close themselves; the parent does the move.
// Also the gold amount field both the gold dialog and the trade window use.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Gold dialog create parameter; notification 6 carries the amount in word 1.
struct GmGoldSplitParam {
    EncodedText prompt;
    EncodedText okText;
};
uint32_t GmGoldSplit(FrameMsg* msg, FrWord w, FrWord l);

// Gold amount field: a platinum and a gold number field with spin buttons,
// the value kept between a minimum and a maximum. Its own style makes the
// maximum follow the gold: 0x400 what may be deposited, 0x800 what may be
// withdrawn, 0x1000 the carried gold; without one the maximum starts at 0.
enum : uint32_t {
    GM_GOLD_EDIT_DEPOSIT = 0x400,
    GM_GOLD_EDIT_WITHDRAW = 0x800,
    GM_GOLD_EDIT_CARRIED = 0x1000,
    GM_GOLD_EDIT_MSG_FOLLOW = 64,   // word 1: 1 follows the gold events, 0 stops
    GM_GOLD_EDIT_MSG_GET = 65,      // word 1: uint32_t* value
    GM_GOLD_EDIT_MSG_GET_MAX = 66,  // word 1: uint32_t* maximum
    GM_GOLD_EDIT_MSG_SET = 67,      // word 1: the value (clamped, no notification)
    GM_GOLD_EDIT_MSG_TAKE_MAX = 68,
    GM_GOLD_EDIT_MSG_SET_MAX = 69,          // word 1: the maximum
    GM_GOLD_EDIT_MSG_SET_MIN = 70,          // word 1: the minimum
    GM_GOLD_EDIT_NOTIFY_AMOUNT = 6,         // word 1: the value
    GM_GOLD_EDIT_NOTIFY_MAXIMUM = 7,        // word 1: the maximum
    GM_GOLD_EDIT_NOTIFY_BELOW_MINIMUM = 8,  // the gold left the maximum below the minimum
    GM_GOLD_EDIT_NOTIFY_CLOSE = GM_GOLD_EDIT_NOTIFY_BELOW_MINIMUM,
    GM_GOLD_EDIT_FIELD_GOLD = 0,
    GM_GOLD_EDIT_FIELD_PLATINUM = 1,
    GM_GOLD_EDIT_ICON_GOLD = 2,
    GM_GOLD_EDIT_ICON_PLATINUM = 3,
    GM_GOLD_EDIT_SPIN_GOLD = 4,
    GM_GOLD_EDIT_SPIN_PLATINUM = 5,
};
constexpr uint32_t GM_GOLD_STORAGE_LIMIT = 1000000;
constexpr uint32_t GM_GOLD_CARRY_LIMIT = 100000;
uint32_t GmGoldEdit(FrameMsg* msg, FrWord w, FrWord l);
// The largest amount of a gold field of the given style.
uint32_t GmGoldEditMaximum(uint32_t style);
// What may be deposited (the carried gold up to the storage's room) and
// withdrawn (the stored gold up to what the character may still carry).
uint32_t GmGoldDepositable(uint32_t carried, uint32_t stored);
uint32_t GmGoldWithdrawable(uint32_t carried, uint32_t stored);

// Item split create parameter (item id nonzero, a stack of two or more);
// notification 6 carries in word 1 the address of {item id, count}.
struct GmItemSplitParam {
    uint32_t itemId;
    EncodedText okText;
    EncodedText prompt;
};
enum : uint32_t {
    GM_ITEM_SPLIT_MSG_GET_TARGET = 64,  // word 1: uint32_t[2] {bag, slot}
    GM_ITEM_SPLIT_MSG_SET_TARGET = 65,  // words 1 and 2: bag, slot
};
uint32_t GmItemSplitDlg(FrameMsg* msg, FrWord w, FrWord l);

// Children of the two dialogs.
enum : uint32_t {
    GM_GOLD_SPLIT_PROMPT = 0,
    GM_GOLD_SPLIT_EDIT = 1,
    GM_GOLD_SPLIT_MAX = 2,
    GM_GOLD_SPLIT_OK = 3,
    GM_GOLD_SPLIT_CANCEL = 4,
    GM_ITEM_SPLIT_PROMPT = 0,
    GM_ITEM_SPLIT_EDIT = 1,
    GM_ITEM_SPLIT_SPINNER = 2,
    GM_ITEM_SPLIT_OK = 3,
    GM_ITEM_SPLIT_MAX = 4,
    GM_ITEM_SPLIT_CANCEL = 5,
};
