#pragma once
// The minion roster window (window-table row "PartyMinions"): a scroll view
// whose content is the minion roster, the own party's minions whose
// non-player row flags carry 0x100 (list 1) or 0x4000 (list 2), each list
// under a collapsible header shown while the list holds a row.
//
// Roster class messages: 64 (out PtSelection*) copies the selection out; 65
// (out uint32_t*) answers whether a row came or went or a list was shown or
// hidden since the last question. Notification 7 with the selection record
// when the selection changes.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_MINION_LIST_SUMMONED = 1,
    PT_MINION_LIST_BOUND = 2,
    PT_MINION_HEADER_SUMMONED = 4,
    PT_MINION_HEADER_BOUND = 5,
    PT_MINION_FLAG_SUMMONED = 0x100,
    PT_MINION_FLAG_BOUND = 0x4000,
};

uint32_t PtMinionWindowProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtMinionRosterProc(FrameMsg* msg, FrWord w, FrWord l);

// The list (1 or 2) that non-player row flags put a minion in; 0 for none.
uint32_t PtMinionListOf(uint32_t npcFlags);
