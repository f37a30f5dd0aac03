#pragma once
// The character selection screen "UiCharSelect": child 1 of the pregame
// frame once the account is logged in. It lists the account's characters
// (one card per character and per free slot) to the pregame frame, which
// shows their models, keeps the selected character by name, and plays or
// deletes it through the auth server; entering the game, creation, logout
// and account editing go to the parent as child notifications.
//

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_CHSEL_CHILD_TITLE = 0,
    UI_CHSEL_CHILD_ACCOUNT_RESTRICT = 1,
    UI_CHSEL_CHILD_CHAR_RESTRICT = 2,
    // A pair of panels another frame creates: the first's codes 6 and 7 and
    // the second's code 8 fade them in turn (see pPanelNotify).
    UI_CHSEL_CHILD_PANEL_FIRST = 3,
    UI_CHSEL_CHILD_PANEL_SECOND = 4,
    UI_CHSEL_CHILD_PURCHASE = 9,
    UI_CHSEL_CHILD_INFO = 14,
    UI_CHSEL_CHILD_RENAME = 16,
    UI_CHSEL_CHILD_STATUS = 17,
    UI_CHSEL_CHILD_PAID_RENAME_DLG = 19,
    UI_CHSEL_CHILD_SELECTOR = 21,
    UI_CHSEL_CHILD_SLOT_COUNT = 22,
    UI_CHSEL_CHILD_SORT = 23,
    UI_CHSEL_CHILD_LOGOUT = 6,
    UI_CHSEL_CHILD_PLAY = 7,
    UI_CHSEL_CHILD_PLAY_NO_CHAR = 8,
    UI_CHSEL_CHILD_CREATE = 10,
    UI_CHSEL_CHILD_CREATE_NO_CHAR = 11,
    UI_CHSEL_CHILD_DELETE = 12,
    UI_CHSEL_CHILD_EDIT_ACCOUNT = 13,
    UI_CHSEL_CHILD_DELETE_DLG = 15,
    UI_CHSEL_CHILD_RENAME_DLG = 20,
    UI_CHSEL_CHILD_DELETE_WAIT = 24,
    UI_CHSEL_CHILD_PLAY_WAIT = 25,
    UI_CHSEL_CHILD_ERROR = 26,
};

// Class messages of the screen.
enum : uint32_t {
    UI_CHSEL_MSG_GET_INDEX = 64,    // {out u32} or {.., out u32}: the selected card index
    UI_CHSEL_MSG_PLAY_NAME = 65,    // {name}: select without notice, then Play
    UI_CHSEL_MSG_SELECT_NAME = 66,  // {name}: select without notice
};

// Platform events the screen answers.
enum : uint32_t {
    UI_CHSEL_EVENT_DELETED = 33,  // {u32 result, wchar name[20]}
    UI_CHSEL_EVENT_PLAYED = 35,   // {u32 result}
    UI_CHSEL_EVENT_SUMMARY = 36,  // a summary was stored: rebuild
    UI_CHSEL_EVENT_ACCOUNT = 20,  // the account's entitlements changed
    UI_CHSEL_EVENT_ACCOUNT_ALT = 26,
    UI_CHSEL_EVENT_SLOT_OFFER = 193,  // {u32 result, u32 offer flags}
};

// Broadcasts the screen hears.
constexpr uint32_t UI_CHSEL_BROADCAST_ACCESS = 0x10000006;  // chapter access changed
constexpr uint32_t UI_CHSEL_BROADCAST_OFFER = 0x1000017d;   // {0, offer, 0} into word 2
// The web page the purchase panel opens.
constexpr uint32_t UI_CHSEL_PURCHASE_PAGE = 48;

// The restriction text of a character: 100267 for none; restricted when the
// summary is valid, the profession is known and the chapter (the campaign,
// or the profession's for a PvP-only character) is not in the mask (the
// PvP mask for PvP-only characters). *parameter gets a nested text (100267
// for none).
uint32_t UiChSelectRestriction(uint32_t valid, uint32_t pvpOnly, int32_t campaign,
                               uint32_t profession, uint32_t mask, uint32_t pvpMask,
                               uint32_t* parameter);

// Request kinds cancelled from the wait dialogs.
constexpr uint32_t UI_CHSEL_REQUEST_DELETE = 12;
constexpr uint32_t UI_CHSEL_REQUEST_PLAY = 17;

uint32_t UiChSelectProc(FrameMsg* msg, FrWord w, FrWord l);

// The live screen's card names in card order (an empty name: a free slot)
// and its selection; for the program's own checks and tests.
uint32_t UiChSelectGetCardCount();
const char16_t* UiChSelectGetCardName(uint32_t index);
const char16_t* UiChSelectGetSelectedName();
// Frees what a screen left behind (tests reset the module here).
void UiChSelectShutdown();
