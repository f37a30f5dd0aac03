#pragma once
// Member rows of the party roster. Every row's child 0 is its status bar
// (PtStatusBarProc); a player row names the player, a henchman row the
// henchman. A row told a selection record with message 64 shows it selected
// while the record is valid; a click with the first button asks the roster
// to select the row (notification 7 with the record).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

uint32_t PtPlayerRowProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtHenchmanRowProc(FrameMsg* msg, FrWord w, FrWord l);
// A pet's or minion's row: its create record is the event {party id,
// pointer to the agent id}; it raises no selection.
uint32_t PtTeamAgentProc(FrameMsg* msg, FrWord w, FrWord l);

// The member row's status bar: the agent status display (GmAgentStatus) of
// the agent it is created for (class messages 65 with 0 member absent, 66
// with a player id, 67 with the selected look).
uint32_t PtStatusBarProc(FrameMsg* msg, FrWord w, FrWord l);
