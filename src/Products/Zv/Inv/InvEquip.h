#pragma once
// The equipment pane of the inventory window: nine item slots around a doll
// of one agent (the player's character or a hero), the cape place, the
// carried gold, four visibility toggles and the equipment-set button. A drop
// on a slot asks the game view to equip the item on the agent shown.
//
// The visibility toggle shows and changes when the cape, helm and costume
// pieces are drawn: two bits per piece of the character's flag byte, changed
// by a character request and followed through event 0x1000006b.
//
//   const FrameId pane = FrCreate(window, FRAME_STYLE_LAYOUT_PARENT, 7, InvEquipment, 0,
//   u"Equipment"); FrSendMsg(pane, INV_EQUIP_MSG_AGENT, agentId, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t INV_EQUIP_SLOTS = 9;
enum : uint32_t {
    INV_EQUIP_CHILD_CONFIG = 1,
    INV_EQUIP_CHILD_DOLL = 2,
    INV_EQUIP_CHILD_FIRST_SLOT = 3,
    INV_EQUIP_CHILD_GOLD = 13,
    INV_EQUIP_CHILD_PVP = 14,
    INV_EQUIP_CHILD_CAPE = 15,
    INV_EQUIP_CHILD_SAVE_LOAD = 16,
    INV_EQUIP_CHILD_FIRST_VIS = 17,
};
enum : uint32_t {
    INV_EQUIP_MSG_AGENT = 64,  // agent id
    INV_EQUIP_NOTIFY_CONFIG = 6,
    INV_EQUIP_NOTIFY_PVP = 7,
};
constexpr uint32_t INV_EVENT_QUERY_AGENT = 0x1000019a;  // lparam: uint32_t* for the agent shown
constexpr uint32_t INV_EVENT_FLAGS8 = 0x1000006b;       // {changed mask, new flag byte}
constexpr uint32_t INV_VIS_KINDS = 4;

// The empty picture of equip slot `slot`.
uint32_t InvEquipPicture(uint32_t slot);
// The slot flags of an equip slot: its item hidden, a weapon slot, locked for a hero.
uint32_t InvEquipSlotFlags(uint32_t slot, uint32_t item, uint32_t shown, uint32_t heroAgent);

// The option a toggle of `kind` shows for the flag byte.
uint32_t InvVisibilityOption(uint32_t kind, uint32_t flags8);
// The bits of option `option` of a kind (masked by the kind's mask); 0xFFFFFFFF when the kind has
// no such option.
uint32_t InvVisibilityBits(uint32_t kind, uint32_t option);
uint32_t InvVisibilityMask(uint32_t kind);
// The icon cell of an option value for a paint part (4 content on, 5 content).
uint32_t InvVisibilityIconCell(uint32_t option, uint32_t part);

uint32_t InvVisibilityStatus(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvVisibilityEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvEquipment(FrameMsg* msg, FrWord w, FrWord l);
