#pragma once
// The battle guide (window-table row "PartyBattle"): on outpost maps of
// type 4 and 15 the party chooses a battle from the party client's battle
// records. Each entry shows a title and a body text by map mode and battle
// type; the action button requests the chosen battle (type 7 first asks for
// confirmation); closing cancels the party's pending start. The selected
// type and the typed text survive in the game context.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_BATTLE_CHILD_ACTION = 0,
    PT_BATTLE_CHILD_CANCEL = 1,
    PT_BATTLE_CHILD_TOURNAMENT = 2,
    PT_BATTLE_CHILD_CONFIRM = 3,
    PT_BATTLE_CHILD_EDIT = 4,
    PT_BATTLE_CHILD_LIST = 5,
    PT_BATTLE_CHILD_PROMPT = 6,
    PT_EVENT_OPEN_AUTO_TOURNAMENT = 0x10000185,
};

uint32_t PtBattleGuide(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtBattleGuideEntry(FrameMsg* msg, FrWord w, FrWord l);

// The map mode the guide serves: 4 or 15 on an outpost (instance type 0) of
// that map type, else 0.
uint32_t PtBattleGuideMode();
// The list position class of a battle type (types without one: 0, logged
// when `log` is set).
uint32_t PtBattleGuideSortCode(uint32_t battleType, uint32_t log);

// The action button's state for a selected record (null: none): its caption
// text and whether it is enabled; `hasText` tells whether the edit box holds
// text. Returns 0 for a type the guide never lists.
uint32_t PtBattleGuideAction(const struct PyCliBattleRecord* record, uint32_t hasText,
                             uint32_t* caption, uint32_t* enabled);
