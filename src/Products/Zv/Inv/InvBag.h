#pragma once
// The bag pane: the slots of one bag of the player's inventory as a grid of
// item slots, five to a row, kept in step with the item client. It turns the
// slots' notifications into item actions: a drop moves the item into the bag
// (through the game view), a double-click uses or equips the item, and usable
// items start their apply drags.
//
//   FrCreate(window, 0x400, childId, InvBag, bagIndex, nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    INV_BAG_MSG_DROP = 64,  // word: const uint32_t* {item, split}: into any free slot
};
enum : uint32_t {
    INV_BAG_NOTIFY_DRAG_ENDED = 6,
    INV_BAG_NOTIFY_RESIZED = 7,
};
enum : uint32_t {
    INV_EVENT_ITEM_MOVE = 0x1000019c,    // {item, bag, slot (255 any), split}
    INV_EVENT_EQUIP_AGENT = 0x1000019a,  // lparam: uint32_t* agent
    INV_EVENT_EQUIP = 0x1000019b,        // {item, agent}
};
constexpr uint32_t INV_BAG_ANY_SLOT = 255;
constexpr uint32_t INV_BAG_COLUMNS = 5;

// The size the pane needs for `slots` slots.
void InvBagMeasure(uint32_t slots, float size[2]);
// The lower-left corner of slot `index` in a pane of height `paneHeight`.
void InvBagSlotPosition(uint32_t index, float paneHeight, float pos[2]);
// Asks the game view to move the item into a bag slot (255 any); a split is
// asked only for a stack of more than one.
void InvBagRequestMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t split);
// The flags a bag slot gives the slot control holding `item`.
uint32_t InvBagSlotFlags(uint32_t item);

uint32_t InvBag(FrameMsg* msg, FrWord w, FrWord l);
