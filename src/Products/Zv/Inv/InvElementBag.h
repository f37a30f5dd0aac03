#pragma once
// The material storage pane: bag 5, the account storage for crafting
// materials, as a grid of material slots, one per material that has a
// storage place, each with the quantity stored. Materials dropped on the pane
// go into the slot of their own material (through the game view). It is the
// last page of the account storage window.
//
//   FrCreate(pages, 0x400, 9, InvElementBag, 5, nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The storage place of a material (its slot's grid position), 41 for none:
// none for material 41 and for rows with flag 2.
uint32_t InvElementStoragePlace(uint32_t material);
// The lower-left corner of material slot `index` (creation order) in a pane of height h.
void InvElementSlotPosition(uint32_t index, float height, float pos[2]);

enum : uint32_t {
    INV_ELEMENT_MSG_DROP = 64,       // word: const uint32_t* {item, split}
    INV_ELEMENT_SLOT_SET_ITEM = 66,  // to a material slot: the stored stack
};
constexpr uint32_t INV_ELEMENT_NONE = 41;

// The material icons: cells of 16 x 16, eight to a row, of the icon sheet and
// the second sheet; materials past the last cell show none.
constexpr uint32_t INV_ELEMENT_ICON_FILE = 199313, INV_ELEMENT_ICON_SECOND_FILE = 143027;
constexpr uint32_t INV_ELEMENT_ICON_CELLS = 38, INV_ELEMENT_ICON_LAYER = 0;
// Which icon list a material slot shows: 0 lit (during a drag), 1 with a
// stored quantity, 2 empty.
uint32_t InvElementSlotIconList(uint32_t lit, uint32_t quantity);

uint32_t InvElementBag(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvElementSlot(FrameMsg* msg, FrWord w, FrWord l);
