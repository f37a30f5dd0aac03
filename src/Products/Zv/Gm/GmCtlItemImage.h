#pragma once
// The item image control: one item as an icon over a slot background and
// under a slot frame, with optional quantity digits, a key-binding label, two
// corner marks and a dimmed look. It shows an item of the item client, a PvP
// item or a PvP upgrade. The windows of the item families create it with a
// record {flags, owner word, item id, item source} and change it with its
// class messages.
//
//   const GmItemImageCreate c{GM_ITEM_IMAGE_QUANTITY, 0, itemId, GM_ITEM_SOURCE_ITEM};
//   FrCreate(slot, 0, 1, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct GmItemImageCreate {
    uint32_t flags;
    uint32_t ownerWord;
    uint32_t itemId;
    uint32_t source;
};
// {owner word, item id, item source} of message 69.
struct GmItemImageItem {
    uint32_t ownerWord;
    uint32_t itemId;
    uint32_t source;
};

enum : uint32_t {
    GM_ITEM_SOURCE_ITEM = 0,
    GM_ITEM_SOURCE_PVP_ITEM = 1,
    GM_ITEM_SOURCE_PVP_UPGRADE = 2,
    GM_ITEM_SOURCE_NONE = 3,
};

// Look flags.
enum : uint32_t {
    GM_ITEM_IMAGE_NO_BACK = 0x1,
    GM_ITEM_IMAGE_NO_BACK2 = 0x2,
    GM_ITEM_IMAGE_CELL3 = 0x4,
    GM_ITEM_IMAGE_DIMMED = 0x8,  // icon alpha 192, no tooltip
    GM_ITEM_IMAGE_QUANTITY = 0x20,
    GM_ITEM_IMAGE_MARK_B = 0x40,
    GM_ITEM_IMAGE_MARK_A = 0x80,
    GM_ITEM_IMAGE_TIP_NEAR = 0x100,
    GM_ITEM_IMAGE_FIXED_ICON = 0x200,
    GM_ITEM_IMAGE_NO_TIP = 0x400,
    GM_ITEM_IMAGE_FRAME1 = 0x800,
    GM_ITEM_IMAGE_BACK2 = 0x1000,
};

// Class messages.
enum : uint32_t {
    GM_ITEM_IMAGE_GET_ITEM = 64,      // word 1: uint32_t* item id
    GM_ITEM_IMAGE_GET_QUANTITY = 65,  // word 1: uint32_t* shown quantity
    GM_ITEM_IMAGE_SET_QUANTITY = 66,  // word 1: quantity up to 250, or GM_ITEM_QUANTITY_OWN
    GM_ITEM_IMAGE_SET_FLAGS = 67,
    GM_ITEM_IMAGE_SET_KEY = 68,
    GM_ITEM_IMAGE_SET_ITEM = 69,  // word 1: const GmItemImageItem*
    GM_ITEM_IMAGE_SET_SIZE = 70,  // word 1: const float[2] width, height
};
constexpr uint32_t GM_ITEM_QUANTITY_OWN = 0xFFFFFFFF;  // the item's own quantity
constexpr uint32_t GM_ITEM_QUANTITY_MAX = 250;

// The sheet cells the look picks: background (-1 none), frame, key label
// (-1 none) and the digit cells of a quantity, {slot 0, 1, 2} with -1 for an
// empty slot.
int32_t GmCtlItemImageBackCell(uint32_t flags);
uint32_t GmCtlItemImageFrameCell(uint32_t flags);
int32_t GmCtlItemImageKeyCell(uint32_t keyCode);
void GmCtlItemImageDigits(uint32_t quantity, int32_t slots[3]);
// Which of the two marks an item shows: 'A', 'B' or 0.
char GmCtlItemImageMark(uint32_t flags);

uint32_t GmCtlItemImageProc(FrameMsg* msg, FrWord w, FrWord l);
