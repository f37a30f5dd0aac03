#pragma once
// Two small bag windows of the game view's window table. The auxiliary bag
// window "InvAuxiliary" (row 20) lists the items waiting in bag 6, to be
// dragged into the inventory or taken all at once with "AcceptAll"; it closes
// itself once the bag is empty. The aggregate bags window "InvAggregate"
// (row 19) shows bags 0 to 3 in one column of bag panes.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t INV_AUX_ROW = GM_ROW_INV_AUXILIARY, INV_AGGREGATE_ROW = GM_ROW_INV_AGGREGATE;
constexpr uint32_t INV_AUX_BAG = 6;
constexpr uint32_t INV_AUX_ACCEPT_ALL = 0;  // child id; slot s is child s + 1
constexpr uint32_t INV_AUX_SLOT_FLAGS = 0x800;

// The lower-left corner of slot i of the auxiliary window of height h.
void InvAuxSlotPosition(uint32_t index, float height, float pos[2]);

uint32_t InvAux(FrameMsg* msg, FrWord w, FrWord l);
uint32_t InvAggregate(FrameMsg* msg, FrWord w, FrWord l);
