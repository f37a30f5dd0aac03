#pragma once
// The bag bar: five item slots holding the items that form bags 0 to 4, and
// the trash. A click on a place, or a drag held over it for half a second,
// asks the parent to open that bag; a drop puts the item into the bag, or
// equips, moves or exchanges bags. The trash confirms and destroys an item.
//
//   FrCreate(window, 0, childId, InvBags, 0, nullptr);
//   FrSendMsg(bar, INV_BAGS_MSG_OPEN, bagIndex, 0);   // the open bag's look

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t INV_BAGS_PLACES = 5;
constexpr uint32_t INV_BAGS_CHILD_TRASH = 5;

enum : uint32_t {
    INV_BAGS_MSG_OPEN = 64,  // bag index, 16 for none
};
enum : uint32_t {
    INV_BAGS_NOTIFY_OPEN = 6,   // word: the bag index (a click)
    INV_BAGS_NOTIFY_HOVER = 7,  // word: the bag index (a drag held over it)
};

// The empty-place picture of a place.
uint32_t InvBagsPicture(uint32_t place);
// The key label of place `place` for a key map of FR_KEY_COUNT entries: the
// highest key bound to action 178 + place, 0 when none (place 4 never has one).
uint32_t InvBagsKeyLabel(const uint32_t* keyMap, uint32_t place);
// What a drag over the trash answers (4 takes it, 0 refuses).
uint32_t InvTrashDropAnswer(uint32_t kind, uint32_t item);

uint32_t InvBags(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvTrash(FrameMsg* msg, FrWord w, FrWord l);
