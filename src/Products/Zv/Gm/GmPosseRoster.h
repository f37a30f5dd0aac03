#pragma once
// The posse roster: a row of up to eight agent dolls, the player's character
// and the heroes the player owns in the own party, with one member selected.
// The selection is shared: every roster open at once shows the same member
// (event 0x100001ae), and a change of it is told to the parent (code 6).
//
//   const FrameId r = FrCreate(window, FRAME_STYLE_LAYOUT_PARENT, 9, GmPosseRoster, 0, u"Roster");
//   uint32_t agent = 0;
//   FrSendMsg(r, GM_POSSE_MSG_GET, reinterpret_cast<FrWord>(&agent), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_POSSE_MSG_GET = 64,     // uint32_t* for the selected member
    GM_POSSE_MSG_SELECT = 65,  // agent id
    GM_POSSE_NOTIFY_SELECTED = 6,
};
constexpr uint32_t GM_POSSE_CELLS = 8, GM_POSSE_MEMBER_BASE = 0x1000000;
constexpr uint32_t GM_POSSE_EVENT_SELECTION = 0x100001ae;
constexpr uint32_t GM_POSSE_COLOUR_NORMAL = 0xFF100060, GM_POSSE_COLOUR_SELECTED = 0xFFF0D050,
                   GM_POSSE_COLOUR_EMPTY = 0xFF000000;

// The width of one cell of `count` cells in `available` units (never above 45).
float GmPosseRosterCellWidth(float available, uint32_t count);
// Rosters alive, and the shared selection.
uint32_t GmPosseRosterCount();
uint32_t GmPosseRosterShared();

uint32_t GmPosseRoster(FrameMsg* msg, FrWord w, FrWord l);
