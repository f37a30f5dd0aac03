#pragma once
// The character selection screen's button states and the record that takes
// the chosen character into the game.

#include <cstdint>

#include "client/net/GcAccount.h"

// What the screen's buttons show and allow.
struct UiChSelectButtons {
    uint32_t showWithCharacter;  // "Play"/"CharCreate", else "PlayNoChar"/"CharCreateNoChar"
    uint32_t createEnabled;
    uint32_t deleteEnabled;   // "CharDelete" and "CharRename"
    uint32_t accountEnabled;  // "EditAcct" and "Logout"
    uint32_t playEnabled;     // both play buttons and "StatusOverride"
};

// enabled: the screen frame is enabled; named: a character is selected;
// restricted: the account owns no chapter.
UiChSelectButtons UiChSelectGetButtons(uint32_t enabled, uint32_t named, uint32_t characterCount,
                                       uint32_t slotCount, uint32_t restricted);

// The online-status choices: four of them, values 0-3.
constexpr uint32_t UI_CHSEL_STATUS_CHOICES = 4;

// The record raised to enter the game (128 bytes).
struct CharPlayRecord {
    uint8_t id[16];
    char16_t name[GC_CHAR_NAME_CHARS];
    uint32_t summarySize;
    uint8_t summary[GC_CHAR_DATA_BYTES];
    uint32_t statusOverride;
};
static_assert(sizeof(CharPlayRecord) == 128, "the play record is 128 bytes");

// Fills the record from the character's entry; 0 (record zeroed) for a
// status value of 4 or more.
uint32_t UiChSelectFillPlayRecord(const GcCharInfo* info, uint32_t status, CharPlayRecord* out);
