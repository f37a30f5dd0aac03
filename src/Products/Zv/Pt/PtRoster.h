#pragma once
// The party roster: one party's players, henchmen, pets and other minions,
// each a member row in a frame list (lists as PT_ROSTER_*; pets and minions
// under collapsible headers 8 and 7), and the invitations (received ones in
// the invitation roster, style 0x2000; sent ones in the normal roster), with
// counts per selection kind and one selection. It is the content of a
// scroll view; its create argument is the party id (0 = own).
//
// Class messages: 64 (out PtSelection*) copies the selection out; 65 (out
// uint32_t*) answers whether a row came or went since the last question.
// Notifications to the parent: 6 with 1 / 0 when the first row arrives / the
// last one leaves; 7 with the selection record when the selection changes.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_ROSTER_PLAYERS = 0,
    PT_ROSTER_HENCHMEN = 1,
    PT_ROSTER_INVITES = 2,  // received invitations (invitation roster)
    PT_ROSTER_PETS = 3,     // under header 8
    PT_ROSTER_MINIONS = 4,  // under header 7
    PT_ROSTER_SENT = 5,     // sent invitations (normal roster)
    PT_ROSTER_STYLE_INVITES = 0x2000,
};

enum : uint32_t {
    PT_SELECT_HENCHMAN = 2,
    PT_SELECT_HERO = 3,
    PT_SELECT_PLAYER = 9,
};

struct PtSelection {
    uint32_t kind;
    uint32_t valid;
    uint32_t id;
};

// The record a member row is created with: the party-client event that
// announced the member ({party id, pointer to its entry}).
struct PtMemberEvent {
    uint32_t partyId;
    const void* entry;
};

uint32_t PtRosterProc(FrameMsg* msg, FrWord w, FrWord l);
// A row of an invitation list: the invited or inviting party (create
// argument: its invitation id), its size and its first player.
uint32_t PtPartyEntryProc(FrameMsg* msg, FrWord w, FrWord l);
// The member list of an invitation row's tip: each player (profession label
// and name) followed by that player's heroes, then the henchmen, one line
// each; null for a party without members.
EncodedText PtPartyEntryTip(uint32_t partyId);
