#pragma once
// Small image controls of the formation panel: the difficulty mode pair
// (two mode toggles and a caption) and the invite panel's 22 x 22 invite
// button.
//
// Mode pair: message 64 refreshes the caption and repaints both toggles.
// Invite button: notifies its parent with code 9 when clicked; message 76
// does the same without a click.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_MODES_CHILD_HARD = 0,    // toggle of mode 1
    PT_MODES_CHILD_NORMAL = 1,  // toggle of mode 0
    PT_MODES_CHILD_TEXT = 2,
    PT_MODES_REFRESH = 64,
    PT_INVITE_BUTTON_CLICK = 76,
    PT_INVITE_BUTTON_NOTIFY_CLICK = 9,
    PT_EVENT_MODE_WORD = 0x10000035,  // the character client's mode word changed
};

uint32_t PtModePairProc(FrameMsg* msg, FrWord w, FrWord l);
// Create argument: the toggle's mode (0 or 1).
uint32_t PtModeToggleProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtInviteButtonProc(FrameMsg* msg, FrWord w, FrWord l);

// The cell a mode toggle draws from its six-cell list: state 1 when its mode
// is the party's, else 2 while the party may not choose (no requests or the
// party client busy), else 0; cells 3-5 belong to mode 1.
uint32_t PtModeToggleImage(uint32_t mode, uint32_t partyMode, bool mayChoose);
// The invite button's cell: 8 disabled, 7 pressed, 6 otherwise.
uint32_t PtInviteButtonImage(bool enabled, bool pressed);

// The commander button of pet rows: a 20 x 20 toggle drawing its checked
// state from a two-cell list and its number as text; notifies 7 when
// checked and 8 when unchecked.
uint32_t PtAgentCommanderBtn(FrameMsg* msg, FrWord w, FrWord l);

// The own player row's menu: its face and its items share this procedure
// (a drop-menu toggle button measured 23 x 23). The face (value 0) shows
// whether the controlled player's choice flag is set; items 1 and 2 carry
// their number as value.
uint32_t PtRowMenuItemProc(FrameMsg* msg, FrWord w, FrWord l);
// Its cells: part 1 / 2 (menu item background, on / off) and 4 / 5 (the
// face or an item's content) for a record's state word; ~0u draws nothing.
uint32_t PtRowMenuItemImage(uint32_t part, uint32_t stateWord, bool enabled, bool choiceSet);

// A player row's assist button: 32 x 16, drawing the called target's cell
// and, while marked, the name of the key that assists. Class messages:
// 75 (out uint32_t* in word 2) the mirrored bit, 76 sets or clears it, 77
// sets or clears the mark. Notifies 6 when clicked.
enum : uint32_t {
    PT_ASSIST_GET_MIRRORED = 75,
    PT_ASSIST_SET_MIRRORED = 76,
    PT_ASSIST_SET_MARK = 77,
};
uint32_t PtAssistButton(FrameMsg* msg, FrWord w, FrWord l);
// The cell of its four-cell list: mark * 2 + mirrored.
uint32_t PtAssistButtonImage(uint32_t stateBits);
