#pragma once
// The party window's formation panel (its child 1 outside observer mode and
// explorable instances): the start button, the invite panel (the own
// party's roster with an invite button and a name box), the remove, leave
// and party search buttons and the join pane listing received invitations.
//
// Panel messages: 64 (word 1: address of a u32) the pane kind (3 no roster,
// 4 join pane shown, else 2); 66 (word 1: address of {map id, word}) enter
// that map; 67 (word 1: flag) a choice is awaited or no longer.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_FORMATION_CHILD_START = 0,
    PT_FORMATION_CHILD_REMOVE = 1,
    PT_FORMATION_CHILD_LEAVE = 2,
    PT_FORMATION_CHILD_SEARCH = 4,
    PT_FORMATION_CHILD_SEPARATOR = 6,
    PT_FORMATION_CHILD_MODES = 7,
    PT_FORMATION_CHILD_INVITE = 8,
    PT_FORMATION_CHILD_JOIN = 9,
    PT_FORMATION_CHILD_MESSAGE = 10,
    PT_FORMATION_CHILD_WARNING = 11,
    PT_INVITE_CHILD_VIEW = 0,
    PT_INVITE_CHILD_BUTTON = 1,
    PT_INVITE_CHILD_NAME = 2,
};

enum : uint32_t {
    PT_FORMATION_KIND = 64,
    PT_FORMATION_ENTER_MAP = 66,
    PT_FORMATION_WAITING = 67,
};

uint32_t PtFormationProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtInvitePanelProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtJoinProc(FrameMsg* msg, FrWord w, FrWord l);
// The handler pushed over a UI button that makes it the remove (mode 0),
// leave (1) or party search (3) button; click message 76 acts.
FrameProc PtActionButton(uint32_t mode);

// Events of this module (0x10000000 + N).
enum : uint32_t {
    PT_EVENT_FORMATION_WAIT = 0x100001a1,  // {1 while a stored entry waits, 0 when asked}
};
