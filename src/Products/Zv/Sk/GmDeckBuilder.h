#pragma once
// The deck builder ("DeckBuilder", window table row 10): the skill bar of the
// controlled character or an active hero, with the skills that agent may use
// in a browse-only skill list (drag them onto the bar) or the descriptions
// of the eight skills on the bar, and the secondary-profession choice.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Child ids of the window and of its main pane.
enum : uint32_t {
    GM_DECK_CHILD_ATTRIBS = 0,
    GM_DECK_CHILD_PROFESSION = 1,
    GM_DECK_CHILD_LABEL = 3,
    GM_DECK_CHILD_PANE = 5,
    GM_DECK_CHILD_TEMPLATES = 6,
};
enum : uint32_t {
    GM_DECK_PANE_TOGGLE = 0,
    GM_DECK_PANE_DESCRIPTIONS = 1,
    GM_DECK_PANE_BAR = 2,
    GM_DECK_PANE_LIST = 3,
    GM_DECK_PANE_EMPTY = 4,
    GM_DECK_PANE_LOCATION = 5,
};
// Class message of the main pane and of the description pane: the agent.
constexpr uint32_t GM_DECK_SET_AGENT = 64;
// Broadcast whenever the window's agent changes ({agent id}, 0 when it closes),
// and the question for it (word 2: u32* answer).
constexpr uint32_t GM_DECK_EVENT_AGENT = 0x10000189;
constexpr uint32_t GM_DECK_EVENT_ASK_AGENT = 0x1000018a;

// The window; its create word points to the agent to show, or is 0 for the
// controlled character.
uint32_t GmDeckBuilder(FrameMsg* msg, FrWord w, FrWord l);
// The template storage menu's procedure (the template windows' family); the
// program sets it. Without one the window has no template menu.
void GmDeckBuilderSetStorageMenuProc(FrameProc proc);
uint32_t GmDeckBuilderPane(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmDeckBuilderDescriptions(FrameMsg* msg, FrWord w, FrWord l);
// The next skill id above `after` (0 to start) set in the account's
// unlocked-skill bits, 0 at the end; ids past the skill table are skipped.
uint32_t GmSkNextUnlocked(uint32_t after);
// The skill the list offers for a skill: its related skill on maps that use
// variants (flags bit 0x40000 or map type 4), unless it is a variant itself.
uint32_t GmDeckBuilderOffered(uint32_t skillId);
