#pragma once
// The party window (the game view's child 88, frame name "Party"): a dialog
// frame whose one content pane is chosen at creation: in an explorable
// instance (instance type 1) a scroll view holding the own party's roster
// (child 0), elsewhere the formation panel (child 1), whose invite panel
// shows the own party's roster. In observer mode it shows no pane.
//
// The redirect popup (the game view's child 89) offers to follow the party
// when the party client announces a redirect.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Pt/PtFormation.h"

enum : uint32_t {
    PT_FRAME_CHILD_ROSTER_VIEW = 0,
    PT_FRAME_CHILD_FORMATION = 1,
    PT_EVENT_RANDOM_TINT = 0x100001a7,
};

// Class messages of the party window: 64 the pane kind (word 2: address of
// a u32), 65 enter a map (word 1: address of {map id, word}), 67 a start
// request awaits a choice (word 1: 1) or no longer (0).
enum : uint32_t {
    PT_FRAME_KIND = 64,
    PT_FRAME_ENTER_MAP = 65,
    PT_FRAME_START_PENDING = 67,
};

uint32_t PtFrameProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtRedirectProc(FrameMsg* msg, FrWord w, FrWord l);

// The roster a party window shows (0 when it shows none).
FrameId PtFrameGetRoster(FrameId partyWindow);
