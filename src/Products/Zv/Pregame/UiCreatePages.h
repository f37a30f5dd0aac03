#pragma once
// The pages of character creation. Each receives the creation context as
// its create parameter (a missing one is fatal) and edits it; the root reacts
// to the context's events. The chapter, profession and sex pages offer one
// card per choice and report a final choice (a double click) with code 6;
// the name page holds the typed name; the appearance pages pick the looks;
// the doll keeps the pregame frame's character dressed and drawn with the
// current appearance; the colour group picks the dyes; the PvP choice
// ("CharCreate-PvpPvm", the pregame frame's child 2) reports code 7 with the
// chosen card (0 role-playing, 1 PvP) or code 6 (back).

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// Class messages of the pages.
enum : uint32_t {
    CR_NAME_MSG_GET = 64,  // {length, buffer}
};

uint32_t CrChapterPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrProfessionPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrSexPage(FrameMsg* msg, FrWord w, FrWord l);
// 1 while a sex page's cards show portraits rendered into render targets
// (0: the static portraits).
uint32_t CrSexPageLive(FrameId page);
uint32_t CrNamePage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrPvpChoice(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrAppearanceGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrBodyScalePage(FrameMsg* msg, FrWord w, FrWord l);
// The sideways shift of the body-scale slider track's texture after seconds.
float CrBodyScaleTrackShift(float seconds);
uint32_t CrItemColorGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrDoll(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrDownload(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CrAdFactions(FrameMsg* msg, FrWord w, FrWord l);

// The option an arrow action (28 down a row, 29 left, 30 right, 31 up a
// row) moves a four-column picker of count options to from option current.
uint32_t CrAppearancePickStep(uint32_t action, uint32_t current, uint32_t count);

// The cards of the chapter page: bit k of the mask opens chapter k; returns
// the card to make current (the last open one, 0 when none is open).
uint32_t CrChapterCurrentCard(uint32_t mask);
// The professions the profession page offers for a chapter, in card order.
uint32_t CrProfessionCards(uint32_t chapter, uint32_t* out, uint32_t max);
