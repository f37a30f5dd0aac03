#pragma once
// The factions page of the attributes window: one row per faction with its
// name, a bar of the points held against the faction's maximum and a tip
// with the points earned in all. Rows 0, 1 and 3 show only on maps of type 2
// or once any of the totals 2, 4 and 6 is not 0; row 2 always shows.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t ATTRIB_FACTIONS = 4;
// Row children.
enum : uint32_t {
    ATTRIB_FACTION_SEPARATOR = 0,  // present unless the row is the last
    ATTRIB_FACTION_ICON = 1,
    ATTRIB_FACTION_BAR = 2,
    ATTRIB_FACTION_NAME = 3,
};
// Class message of a row: word 1 the row flags (bit 0 first, bit 1 last).
constexpr uint32_t ATTRIB_ROW_SET_FLAGS = 64;

struct AttribFactionRow {
    uint32_t iconFile;
    uint32_t current;  // counter of the points held
    uint32_t total;    // counter of the points earned in all
    uint32_t tip;      // text of the tooltip, with the total as number 1
};
// The row of a faction (below 4).
const AttribFactionRow& AttribFactionGetRow(uint32_t faction);
// The faction's maximum of held points, from the character client.
uint32_t AttribFactionGetMax(uint32_t faction);

uint32_t AttribFactionsProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AttribFactionRowProc(FrameMsg* msg, FrWord w, FrWord l);
// The page's frame list (inside its scrolling view).
FrameId AttribFactionsGetItems(FrameId page);
