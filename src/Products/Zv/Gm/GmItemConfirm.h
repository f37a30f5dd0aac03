#pragma once
// The item action confirmation: asks the player before an action on an item
// that needs care (an item with word 17) and tells its creator the answer,
// with notification 6 {item} to go ahead or 7 {item} to drop it; the dialog
// then closes itself. It keeps a word (an agent) or a pair of words (a bag
// and slot) for the creator to finish the action with.
//
//   const uint32_t create[2] = {item, GM_ITEM_CONFIRM_STORAGE};
//   FrameId d = FrCreate(view, 0, 81, MarpConfirmRemoval, reinterpret_cast<FrWord>(create),
//   nullptr); const uint32_t target[2] = {bag, slot}; FrSendMsg(d, GM_ITEM_CONFIRM_SET_PAIR,
//   reinterpret_cast<FrWord>(target), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Reasons (the creation record is {item, reason}); 1 is not one.
enum : uint32_t {
    GM_ITEM_CONFIRM_CUSTOMIZE = 0,
    GM_ITEM_CONFIRM_DROP = 2,
    GM_ITEM_CONFIRM_EQUIP = 3,
    GM_ITEM_CONFIRM_STORAGE = 4,
    GM_ITEM_CONFIRM_SPLIT = 5,
    GM_ITEM_CONFIRM_OTHER = 6,
    GM_ITEM_CONFIRM_REASONS = 7,
};
// Class messages.
enum : uint32_t {
    GM_ITEM_CONFIRM_GET_ITEM = 64,  // word 1: uint32_t* item
    GM_ITEM_CONFIRM_GET_WORD = 65,  // word 1: uint32_t* word (it must have been set)
    GM_ITEM_CONFIRM_GET_PAIR = 66,  // word 1: uint32_t[2] (it must have been set)
    GM_ITEM_CONFIRM_SET_WORD = 67,  // word 1: the word
    GM_ITEM_CONFIRM_SET_PAIR = 68,  // word 1: const uint32_t[2]
};
// The text of a reason (0 for reason 1).
uint32_t GmItemConfirmText(uint32_t reason);
uint32_t MarpConfirmRemoval(FrameMsg* msg, FrWord w, FrWord l);
