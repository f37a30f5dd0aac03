#pragma once
// The item slot: the square that shows one item of the player's inventory, or
// the empty picture of a place where an item may go. It is a drag source and a
// drop target for items, reports clicks and double-clicks to its parent, and
// starts the apply drags of kits and dyes for its bag pane. The item image
// control is pushed over it and draws the item.
//
//   const FrameId s = FrCreate(pane, 0, slot + 2, InvSlot, 0, nullptr);
//   FrSendMsg(s, INV_SLOT_SET_ITEM, itemId, 0);
//   FrSendMsg(s, INV_SLOT_SET_FLAGS, INV_SLOT_TAKES_ITEMS, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Class messages.
enum : uint32_t {
    INV_SLOT_APPLY_DRAG = 71,  // word: const InvSlotApplyDrag*
    INV_SLOT_SET_PICTURE = 72,
    INV_SLOT_SET_CLASS_MASK = 73,
    INV_SLOT_SET_FLAGS = 74,
    INV_SLOT_SET_KEY = 75,
    INV_SLOT_SET_ITEM = 76,
    INV_SLOT_SET_MARKED = 77,
};

struct InvSlotApplyDrag {
    uint32_t kind;
    uintptr_t texture;  // HGrTexture or 0
};

// Slot flags.
enum : uint32_t {
    INV_SLOT_TAKES_EMPTY_BAG = 0x1,
    INV_SLOT_TAKES_FULL_BAG = 0x2,
    INV_SLOT_TAKES_ITEMS = 0x4,
    INV_SLOT_DIMMED = 0x8,
    INV_SLOT_LOCKED = 0x100,
    INV_SLOT_NO_EQUIPPED_ON_ITEM = 0x200,
    INV_SLOT_DRAGGING = 0x1000,
};

// Drag kinds the slot meets.
enum : uint32_t {
    INV_DRAG_BOOK_PAGE = 1,
    INV_DRAG_ITEM = 5,
    INV_DRAG_CONTAINER = 6,
    INV_DRAG_USE = 11,
    INV_DRAG_DYE = 12,
    INV_DRAG_USE_ON_ITEM = 13,
    INV_DRAG_SALVAGE = 14,
    INV_DRAG_USE_ON_WORLD = 15,
};

// Notifications to the parent.
enum : uint32_t {
    INV_SLOT_NOTIFY_PAGE_DROP = 6,
    INV_SLOT_NOTIFY_CLICK = 7,
    INV_SLOT_NOTIFY_DOUBLE_CLICK = 8,
    INV_SLOT_NOTIFY_HOVER = 9,
    INV_SLOT_NOTIFY_ITEM_DROP = 10,  // word: const uint32_t* {item, split}
    INV_SLOT_NOTIFY_EQUIP_DROP = 11,
    INV_SLOT_NOTIFY_DRAG_ENDED = 12,
};

// Events the slot raises for the game view.
enum : uint32_t {
    INV_EVENT_APPLY = 0x1000019f,    // {0, mode, target, applied}
    INV_EVENT_DYE = 0x1000018e,      // {dye, target}
    INV_EVENT_SALVAGE = 0x100000ff,  // {target, kit}
};

// The squared distance from the press point at which a drag starts (3 units).
constexpr float INV_SLOT_DRAG_DISTANCE2 = 9.0f;

// What a slot holding item `slotItem` with `flags` and `classMask` answers to
// a drag of `kind` carrying `dragged` (0 refuses); `candidate` gets the item
// that the slot would take for a place answer (3), else 0.
uint32_t InvSlotDropAnswer(uint32_t slotItem, uint32_t flags, uint32_t classMask, uint32_t kind,
                           uint32_t dragged, uint32_t* candidate);
// The state word the slot gives its item image.
uint32_t InvSlotLook(uint32_t flags, uint32_t picture, uint32_t item, uint32_t highlight,
                     uint32_t marked);
// The mode of the apply event for an applied item's data flags.
uint32_t InvSlotApplyMode(uint32_t dataFlags);
// The sound of applying an item with modifier 603 value `v`.
uint32_t InvSlotApplySound(uint32_t v, uint32_t dataFlags);
// Live slots (the shared slot sheet is loaded while there is one).
uint32_t InvSlotLiveCount();
// The archive file of the slot sheet for the local player's composite.
uint32_t InvSlotSheetFile();

uint32_t InvSlot(FrameMsg* msg, FrWord w, FrWord l);
