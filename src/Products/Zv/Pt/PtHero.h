#pragma once
// A player row's hero rows and the own player's hero add list.
//
// Hero row: created with the event record {party id, hero entry}; class
// message 66 tells it its slot (its commander button shows slot + 1), 64 a
// selection record. Clicking its status bar asks the roster for the hero's
// selection (notification 7 with {3, 1, PtPackIds(owner, hero agent)}).
//
// Hero add list: a drop-down list of the pool's heroes not in play, by
// primary profession; choosing one asks the server to add it to the party.
// It shows while the party has room and fewer than min(limit, 7) heroes are
// active; class message 64 re-checks that (the row sends it when the party
// client's session begins or ends).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    PT_HERO_SET_SLOT = 66,
    PT_HERO_ADD_UPDATE = 64,
    PT_HEROES_PER_PLAYER = 7,
};

uint32_t PtHeroRowProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtHeroAddListProc(FrameMsg* msg, FrWord w, FrWord l);
// Whether the own party may take one more hero now.
uint32_t PtHeroAddListFits();
