#pragma once
// The paid rename dialog (child 19 of the selection screen, style 48, the
// dialog frame pushed; create parameter the character's name): a new name
// for the selected character from one of the account's purchased renames
// (entitlement 89). The player types the current name again and the new one
// into the name creator; two marks show whether renames are left and the
// current name was typed right. Rename asks for a confirmation, then the
// auth server (GcCharacterRenamePaid, answer event 203); success notifies
// code 6 {old name[20], new name[20]}, counts the rename as used and closes;
// Cancel notifies code 7 and closes.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_CHPAID_CHILD_CANCEL = 0,
    UI_CHPAID_CHILD_RENAME = 1,
    UI_CHPAID_CHILD_WAIT = 2,
    UI_CHPAID_CHILD_ERROR = 3,
    UI_CHPAID_CHILD_TYPED = 4,
    UI_CHPAID_CHILD_NAME = 5,
    UI_CHPAID_CHILD_PROMPT = 6,
    UI_CHPAID_CHILD_LEFT_IMAGE = 9,
    UI_CHPAID_CHILD_LEFT_TEXT = 10,
    UI_CHPAID_CHILD_TYPED_IMAGE = 11,
    UI_CHPAID_CHILD_TYPED_TEXT = 12,
    UI_CHPAID_CHILD_CONFIRM = 13,
};
// The entitlement that counts the renames the account bought.
constexpr uint16_t UI_CHPAID_RENAME_ENTITLEMENT = 89;

// Renames bought and not used yet (0 when more were used than bought).
uint32_t UiChPaidRenamesLeft();
// Rename may be pressed while the dialog is enabled, the current name was
// typed right (after normalising the typed text), the name creator holds a
// valid name that differs from the current one and a rename is left.
uint32_t UiChPaidRenameCanSend(uint32_t enabled, uint32_t typedMatches, uint32_t newValid,
                               const char16_t* newName, const char16_t* current,
                               uint32_t renamesLeft);
// Whether the text typed to confirm equals the stored name once normalised
// (the stored name as it stands).
uint32_t UiChPaidTypedMatches(const char16_t* typed, const char16_t* stored);

uint32_t UiChPaidRenameProc(FrameMsg* msg, FrWord w, FrWord l);
