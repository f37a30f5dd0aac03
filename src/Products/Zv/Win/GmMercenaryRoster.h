#pragma once
// The mercenary roster "MercenaryRoster" (window table row 24): the account's
// mercenary slots as a row of preview icons, a large preview of the selected
// slot, hiring the current character into an empty slot with a chosen
// chatter and dismissing a filled slot after its name is typed.
//
//   GmViewWindowSet(view, GM_MERCENARY_ROSTER_ROW, true, 0);

#include <cstdint>
#include <string>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_MERCENARY_ROSTER_ROW = GM_ROW_MERCENARY_ROSTER;
constexpr uint32_t GM_MERC_SLOTS = 8;
constexpr uint32_t GM_MERC_NO_SLOT = ~0u;

// Words of a mercenary's hero record (CharCliHeroGetData): the occupied word
// (also the model kind shown), five equipment words (low half item model,
// high half dye), the five words paired with them, and the name as 16-bit
// characters two to a word (low half first), up to 20 without a terminator.
enum : uint32_t {
    GM_MERC_WORD_OCCUPIED = 9,
    GM_MERC_WORD_EQUIP = 10,
    GM_MERC_WORD_PAIRED = 15,
    GM_MERC_WORD_NAME = 20,
    GM_MERC_EQUIP_WORDS = 5,
    GM_MERC_NAME_CHARS = 20,
};

// Children of the window.
enum : uint32_t {
    GM_MERC_CHILD_APPLY = 0,
    GM_MERC_CHILD_CANCEL = 1,
    GM_MERC_CHILD_RANDOM = 2,
    GM_MERC_CHILD_PREVIEW = 3,
    GM_MERC_CHILD_SPINNER = 4,
    GM_MERC_CHILD_COST = 5,
    GM_MERC_CHILD_INFO = 6,
    GM_MERC_CHILD_PICKER = 7,
    GM_MERC_CHILD_CONFIRM = 8,
};
// Children of the confirmation dialog.
enum : uint32_t {
    GM_MERC_CONFIRM_TEXT = 0,
    GM_MERC_CONFIRM_EDIT = 1,
    GM_MERC_CONFIRM_DISMISS = 2,
    GM_MERC_CONFIRM_CANCEL = 3,
};
// Class messages of the picker and the preview.
enum : uint32_t {
    GM_MERC_SELECT = 79,   // word 1: the slot
    GM_MERC_COUNT = 80,    // word 1: the slot count (picker)
    GM_MERC_REFRESH = 81,  // picker: refresh every icon
};

uint32_t GmMercenaryRoster(FrameMsg* msg, FrWord w, FrWord l);

// The hero id of a slot 0-7.
uint32_t GmMercenaryHeroId(uint32_t slot);
// The slots shown: min(8, total of account features 119, 120 and 121).
uint32_t GmMercenarySlotCount();
// The slot a selection of `slot` selects among `count` shown slots.
uint32_t GmMercenaryBoundSlot(uint32_t slot, uint32_t count);
// The chatter after a step of +1 or -1 (wrapping over 0-13), and its text.
int32_t GmMercenaryStepChatter(int32_t chatter, int32_t step);
uint32_t GmMercenaryChatterText(int32_t chatter);
// The mercenary name of a hero record (empty without one).
std::u16string GmMercenaryName(const uint32_t* record);
