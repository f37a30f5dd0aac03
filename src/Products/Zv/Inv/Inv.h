#pragma once
// The inventory window: the roster of the player's agents, the equipment
// pane of the chosen one, the bag bar and the pane of the one open bag. It
// remembers the last open bag in a preference, follows the bag keys, and
// yields bags 0 to 3 to the aggregate bags window while that is open.
//
//   GmWindowSetProc(GM_ROW_INVENTORY, Inv);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    INV_CHILD_BAGS = 6,
    INV_CHILD_EQUIPMENT = 7,
    INV_CHILD_HEADER = 8,
    INV_CHILD_ROSTER = 9,
};
enum : uint32_t {
    INV_MSG_AGGREGATE_OPENED = 64,
    INV_MSG_AGGREGATE_CLOSED = 65,
    INV_MSG_OPEN_BAG = 66,    // bag index
    INV_MSG_TOGGLE_BAG = 67,  // bag index
};
enum : uint32_t {
    INV_NOTIFY_BAG_OPENED = 6,      // word: the bag index
    INV_NOTIFY_BAG_ASKED = 7,       // the player asked for a bag by key or bag bar
    INV_NOTIFY_AGGREGATE_OPEN = 8,  // word: uint32_t* set to 1 while the aggregate window is open
    INV_NOTIFY_EQUIP_SETS = 9,      // the equipment-set options window is asked for
    INV_NOTIFY_PVP_ITEM = 10,       // the PvP item window is asked for
};
constexpr uint32_t INV_PREF_BAG = 9;  // the last open bag + 1, 0 none
constexpr uint32_t INV_ACTION_FIRST_BAG = 178, INV_ACTION_BAGS = 4;

// The bag a window opens at creation: from the preference, bag 4 while the
// aggregate window is open, 16 for none.
uint32_t InvStartBag(uint32_t preference, uint32_t aggregateOpen);

uint32_t Inv(FrameMsg* msg, FrWord w, FrWord l);
