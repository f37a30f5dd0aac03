#pragma once
// The equipment set options window "InvEquipSet": four check boxes, one for
// each of the equipment sets 1 to 4, showing and setting the character's flag
// preferences 13 to 16. The game view opens and closes it (row 21) when the
// inventory's "ConfigEquipSets" button is pressed.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t INV_EQUIP_SET_ROW = GM_ROW_INV_EQUIP_SET;
constexpr uint32_t INV_EQUIP_SET_SETS = 4;
constexpr uint32_t INV_EQUIP_SET_PREF_FIRST = 13;  // flag preference of set 1

uint32_t InvEquipSet(FrameMsg* msg, FrWord w, FrWord l);
