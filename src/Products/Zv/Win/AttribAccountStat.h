#pragma once
// One line of the attributes window's statistics panel: the label, value and
// tip of one of six account statistics (create parameter: the index 0-5),
// read from the character client's account record and updated when the
// record arrives (0x1000002A) or its values change (0x1000002C).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t ATTRIB_ACCOUNT_STATS = 6;

struct AttribAccountStatRow {
    uint32_t label;
    uint32_t tip;    // 100267: none
    uint32_t value;  // 1-based value of the account record; 0: none
};
// The row of an index (the no-text row for an index of 6 or more).
const AttribAccountStatRow& AttribAccountStatGetRow(uint32_t index);

uint32_t AttribAccountStat(FrameMsg* msg, FrWord w, FrWord l);
