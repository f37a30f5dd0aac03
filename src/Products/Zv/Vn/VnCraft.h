#pragma once
// The crafter pane (interaction kind 3): items made from the crafting
// materials the player carries, for gold and sometimes skill points.
#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "client/game/ConstMission.h"

constexpr uint32_t VN_KIND_CRAFT = 3;
constexpr uint32_t VN_CRAFT_STACKS_MAX = 16;  // material stacks one craft may hand over
constexpr uint32_t VN_CRAFT_POINTS_COUNTER = 13;

// Children of the crafter pane.
enum : uint32_t {
    VN_CRAFT_BTN_CRAFT = 0,
    VN_CRAFT_BTN_EXIT = 1,
    VN_CRAFT_LIST = 2,
    VN_CRAFT_GOLD_INV = 3,
    VN_CRAFT_DETAIL = 4,
    VN_CRAFT_TXT_HELP = 5,
    VN_CRAFT_TXT_GOLD = 6,
    VN_CRAFT_MSG_BOX = 7,
};
// Children of a crafter entry beside the base entry's.
enum : uint32_t {
    VN_CRAFT_ITEM_GOLD = 5,
    VN_CRAFT_ITEM_QUANTITY = 6,
    VN_CRAFT_ITEM_POINTS = 7,
    VN_CRAFT_ITEM_CELL_FIRST = 16,  // the formula's count cells: 16 to 19
};
// Entry messages: 71 answers the chosen quantity (word 1: uint32_t*); 72 a
// material's carried amount changed (41: any); 73 answers the maximum.
enum : uint32_t {
    VN_CRAFT_ITEM_GET_QUANTITY = 71,
    VN_CRAFT_ITEM_MATERIAL_CHANGED = 72,
    VN_CRAFT_ITEM_GET_MAXIMUM = 73,
};
constexpr uint32_t VN_CRAFT_NOTIFY_CRAFTABLE = 9;
// Pane message: whether a craft waits for the server's answer.
constexpr uint32_t VN_CRAFT_IS_WAITING = 64;

// The most of an item that gold, skill points and carried materials (totals
// per material, 41 entries) allow for a formula with this many units: 1 for
// an item of data flag 0x2, else capped at 250 (stackable) or 10. A formula
// of 0 units crafts nothing; a material row needing 0 per unit sets no bound.
uint32_t VnCraftMaximum(const ConstFormulaRow& formula, uint32_t units, uint32_t dataFlags,
                        uint32_t gold, uint32_t points, const uint32_t* totals);
// What one material row needs for quantity q (saturated at 0xFFFFFFFF).
uint32_t VnCraftNeeded(const ConstFormulaMaterial& row, uint32_t units, uint32_t q);
// The stacks of the material cache a craft hands over, smallest first per
// material until each need is met: false when more than 16 are needed.
bool VnCraftChooseStacks(const ConstFormulaRow& formula, uint32_t units, uint32_t q,
                         uint32_t ids[VN_CRAFT_STACKS_MAX], uint32_t* count);
// The icon cell of a material (38 and 40 trade places); 41 and more: none (41).
uint32_t VnCraftIconCell(uint32_t material);

uint32_t VnCraftItem(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnCraft(FrameMsg* msg, FrWord w, FrWord l);
