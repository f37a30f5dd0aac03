#pragma once
// The salvage and upgrade windows of the game view's window table. The
// salvage window "Salvage" (row 40) offers what a salvage may yield: up to
// three upgrade components of the item or its crafting materials; the player
// picks one and confirms, or cancels. The upgrade window "InvUpgrade" (row 22)
// asks whether to apply an upgrade component to an item.
//
//   const InvSalvageParam p{item, c1, c2, c3, target, kit};
//   GmViewWindowSet(view, INV_SALVAGE_ROW, true, reinterpret_cast<FrWord>(&p));

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t INV_SALVAGE_ROW = GM_ROW_SALVAGE, INV_UPGRADE_ROW = GM_ROW_INV_UPGRADE;
// The option sheet: 11 cells of 64 x 64 on a 256 x 256 texture; an option
// without an item shows its cell 3.
constexpr uint32_t INV_SALVAGE_OPTION_SHEET_FILE = 175137, INV_SALVAGE_OPTION_CELL = 3;
// The salvage sheet: 3 cells of 64 x 64 on a 256 x 64 texture; the materials
// picture is its cell 0 at 32 x 32.
constexpr uint32_t INV_SALVAGE_SHEET_FILE = 144535;
constexpr uint32_t INV_SALVAGE_MATERIALS = 3;         // the option of the crafting materials
constexpr uint32_t INV_SALVAGE_KIT_NO_MATERIALS = 6;  // kit modifier value: no materials, no chance

struct InvSalvageParam {
    uint32_t titleItem;
    uint32_t components[3];  // 0 = none
    uint32_t target;
    uint32_t kit;
};
struct InvUpgradeParam {
    uint32_t item;  // the upgraded item
    uint32_t word;
    uint32_t component;
    uint32_t named;  // the second named item
};

// Children of the salvage window.
enum : uint32_t {
    INV_SALVAGE_CONFIRM = 0,
    INV_SALVAGE_CANCEL = 1,
    INV_SALVAGE_OK = 2,
    INV_SALVAGE_CHANCE = 3,
    INV_SALVAGE_TITLE = 4,
    INV_SALVAGE_LIST = 5,     // option entries 0-2 (components) and 3 (materials)
    INV_SALVAGE_PICTURE = 6,  // the materials picture, while the materials are chosen
};
// Children of the upgrade window.
enum : uint32_t {
    INV_UPGRADE_DECLINE = 0,
    INV_UPGRADE_ACCEPT = 1,
    INV_UPGRADE_TITLE = 2,
    INV_UPGRADE_DESCRIPTION = 3,
    INV_UPGRADE_IMAGE = 4,
    INV_UPGRADE_NAME = 5,
};
constexpr uint32_t INV_SALVAGE_MSG_CHOOSE = 64;  // word: the option 0-3

// The chance in percent of salvaging a component: the integer part of
// (0.5 - 0.03 x progress) x 100, with 0.03 held as a 32-bit float; 0 with a
// kit of modifier value 6.
int32_t InvSalvageChance(uint32_t progress, uint32_t kitModifier);
// The sum of the progress values of titles 45 and 46 that the character knows.
uint32_t InvSalvageProgress();

uint32_t InvSalvage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvSalvageOption(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvUpgrade(FrameMsg* msg, FrWord w, FrWord l);
