#pragma once
// The vendor panes' view of the player's own items: one section per carried
// bag (0 to 4) and one for the equipped items (16), a row of bag toggle
// buttons that chooses the sections shown, and the carried gold. The hosting
// pane gives a filter and the entry class that draws the items.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_BAG_EQUIPPED = 16;
constexpr uint32_t VN_BAG_NONE = 0xFFFFFFFF;

// Nonzero when the item must be hidden.
using VnInventoryFilter = uint32_t (*)(uint32_t itemId, uint32_t argument);

// Create record of VnPlayerInventory, passed by address.
struct VnInventorySetup {
    uint32_t bagSelectStyle;  // 1024: the equipped items start shown
    VnInventoryFilter filter;
    uint32_t filterArgument;
    FrameProc entryProc;
};

enum : uint32_t {
    VN_INV_CHILD_BAGS = 0,
    VN_INV_CHILD_GOLD = 1,
    VN_INV_CHILD_LIST = 2,
    VN_INV_CHILD_TXT_GOLD = 3,
};

// Class messages: an item's entry frame (word 1 item id, word 2 FrameId*);
// whether it is shown (word 1 item id, word 2 uint32_t*).
enum : uint32_t {
    VN_INV_GET_ENTRY = 64,
    VN_INV_IS_SHOWN = 65,
};

// Notifications to the hosting pane.
enum : uint32_t {
    VN_INV_NOTIFY_ACTION = 6,    // word 1: the item double-clicked
    VN_INV_NOTIFY_ADDED = 7,     // word 1: the item listed
    VN_INV_NOTIFY_SELECTED = 8,  // word 1: const uint32_t* item id, or 0 when cleared
};

// The bag after and before a bag in the fixed order 16, 0, 1, 2, 3, 4.
uint32_t VnBagNext(uint32_t bag);
uint32_t VnBagPrev(uint32_t bag);
// The visibility preference of a carried bag (61-64, 79), 0 for others.
uint32_t VnBagPreference(uint32_t bag);
// The bag button's image cell: 4 x column + state; -1 for a bag that draws nothing.
int32_t VnBagButtonCell(uint32_t bag, bool enabled, bool pressed, bool checked);

uint32_t VnPlayerInventory(FrameMsg* msg, FrWord w, FrWord l);

// Bag selector: class message 64 (word 1 bag, word 2 uint32_t*) answers
// whether the bag's button is checked; notifies code 6 (bag shown) and 7 (hidden).
uint32_t VnBagSelect(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnBagButton(FrameMsg* msg, FrWord w, FrWord l);
