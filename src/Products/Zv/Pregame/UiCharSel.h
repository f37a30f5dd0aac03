#pragma once
// The character selection screen "UiCharSelect": child 1 of the pregame
// frame once the account is logged in. It lists the account's characters
// (one card per character and per free slot) to the pregame frame, which
// shows their models, keeps the selected character by name, and plays or
// deletes it through the auth server; entering the game, creation, logout
// and account editing go to the parent as child notifications.
//
// The card carousel and the info pane are not drawn yet: the character is
// chosen in the pregame scene (class message 66) or by the arrow actions.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_CHSEL_CHILD_TITLE = 0,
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
    UI_CHSEL_CHILD_DISTRICT = 27,  // the district choice for the selected character's map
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
};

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
