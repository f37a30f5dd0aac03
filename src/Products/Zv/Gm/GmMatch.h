#pragma once
// The match introduction: at the start of a team match one panel per team
// (cape, name, state, rank and rating) on a circle in the middle of the view.
// The panels appear one after another, stay 10 s and fade away; the display
// closes itself when the last panel is gone.
//
//   GmMatchShowTeams(view);  // on a match map with two teams or more

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Creates the display (child 0 of parent) on maps of type 3, 12 or 16 of an
// instance of type 1 when the team table holds two teams' agents or more.
void GmMatchShowTeams(FrameId parent);

// The container's create parameter: the agents whose teams it shows.
struct GmMatchAgents {
    uint32_t count;  // at least 1
    const uint32_t* agents;
};

// The panels' order and timing: agents sorted by their team's rank (no rank
// last), each panel's start delay, and the circle's radius.
void GmMatchSortByRank(uint32_t count, uint32_t* agents);
float GmMatchDelay(uint32_t index, uint32_t teams);
float GmMatchRadius(uint32_t teams);

// The rank line of a team: the rank (or "no rank") and the rating (1000 when
// the team reports none), in the form of the map type.
EncodedText GmMatchRankText(uint32_t teamId, uint32_t mapType);
// The text id of a team state code (0 for a code without one).
uint32_t GmMatchStateText(uint32_t state);

uint32_t GmMatchProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmMatchTeamProc(FrameMsg* msg, FrWord w, FrWord l);
