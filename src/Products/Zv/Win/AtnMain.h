#pragma once
// The automated tournament window "AutoTourn" (window-table row 9): a list
// page of the tournaments the mission client knows, with the facts of the
// selected one, and a party view of one tournament: its facts, a status
// line, a round list, a plain or paired display, the parties of the round by
// category, back and close buttons. While the party view shows, the round's
// parties are asked for every 5 seconds.
//
// Create record: {agent id} or none (the caption is the agent's name).
// Message 64 ({tournament id}): show that tournament without a back button.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    ATN_EVENT_OPEN_STATE = 0x10000186,  // word: 1 created, 0 destroyed
    ATN_EVENT_QUERY_OPEN = 0x10000184,  // word: the address of a u32 set to 1
    ATN_MODE_PARTIES = 0,
    ATN_MODE_LIST = 1,
    ATN_MODE_NONE = 2,
};
constexpr float ATN_REQUEST_SECONDS = 5.0f;

uint32_t AtnMain(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtnTournamentDetail(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtnTournamentList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtnViewParties(FrameMsg* msg, FrWord w, FrWord l);
uint32_t AtnPartyList(FrameMsg* msg, FrWord w, FrWord l);
// The party view's display-mode menu: its button and its two entries draw
// the mode icons (value 1 paired, 0 plain) from three image lists.
uint32_t AtnViewModeItem(FrameMsg* msg, FrWord w, FrWord l);
enum : uint32_t { ATN_MODE_LIST_A = 0, ATN_MODE_LIST_B = 1, ATN_MODE_LIST_C = 2 };
// The list and cell a toggle part (UI_TOGGLE_PART_*) of a value draws; false: nothing.
bool AtnViewModeItemImage(uint32_t part, uint32_t value, uint32_t* list, uint32_t* cell);

// What the window shows (tests and the program's checks).
struct AtnMainState {
    uint32_t mode;
    uint32_t tournamentId;
    uint32_t round;
};
AtnMainState AtnMainGetState(FrameId window);
