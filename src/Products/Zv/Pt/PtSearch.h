#pragma once
// The party search window (in-game window "PartySearch"): three pages (the
// published party search entries by category, the hero pool, the available
// henchmen), the buttons that act on the current page's selection, the
// publish check box with its description pane and the status line; and the
// rules those read.
//
//   GmWindowSetProc(GM_ROW_PARTY_SEARCH, PtSearch);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct PyCliSearchEntry;

enum : uint32_t {
    PT_SEARCH_CHILD_ASK = 0,  // ask to join (mask bit 0x04)
    PT_SEARCH_CHILD_ADD_HERO = 1,
    PT_SEARCH_CHILD_ADD_HENCHMAN = 2,
    PT_SEARCH_CHILD_DECLINE = 3,  // 0x08
    PT_SEARCH_CHILD_CLOSE = 4,
    PT_SEARCH_CHILD_INVITE = 5,   // 0x10
    PT_SEARCH_CHILD_REMOVE = 6,   // 0x20
    PT_SEARCH_CHILD_CANCEL = 7,   // 0x40
    PT_SEARCH_CHILD_WHISPER = 8,  // 0x80
    PT_SEARCH_CHILD_ALL_REGIONS = 9,
    PT_SEARCH_CHILD_PUBLISH = 10,
    PT_SEARCH_CHILD_DESCRIPTION = 11,
    PT_SEARCH_CHILD_PAGES = 12,
    PT_SEARCH_CHILD_STATUS = 13,
};

enum : uint32_t {
    PT_SEARCH_PAGE_PARTIES = 0,
    PT_SEARCH_PAGE_HEROES = 1,
    PT_SEARCH_PAGE_HENCHMEN = 2,
};

// Window events: created, destroyed, "does it exist" (word 2: address of a
// u32 that receives 1), toggle request.
enum : uint32_t {
    PT_EVENT_SEARCH_DESTROYED = 0x100001a3,
    PT_EVENT_SEARCH_QUERY = 0x100001a4,
    PT_EVENT_SEARCH_CREATED = 0x100001a5,
    PT_EVENT_SEARCH_TOGGLE = 0x100001a6,
    PT_EVENT_WHISPER_TO = 0x1000008f,  // word 1: the leader's name
};

// Class messages of the pages: 64 (word 1: address of a u32) the selected
// id; 65 (word 1: the own party's size) size snapshot; 66 re-filter.
enum : uint32_t {
    PT_SEARCH_PAGE_GET_SELECTION = 64,
    PT_SEARCH_PAGE_SET_SIZE = 65,
    PT_SEARCH_PAGE_REFILTER = 66,
};

// Class messages of the description pane.
enum : uint32_t {
    PT_SEARCH_DESC_GET_TEXT = 64,  // word 1: buffer, word 2: its size in characters
    PT_SEARCH_DESC_GET_LENGTH = 65,
    PT_SEARCH_DESC_GET_CATEGORY = 66,
    PT_SEARCH_DESC_LOAD = 67,  // word 1: reset flag
};

constexpr uint32_t PT_SEARCH_DESC_CHARS = 32;
constexpr uint32_t PT_SEARCH_PREF_ALL_REGIONS = 43;

uint32_t PtSearch(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchDescription(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchPartyList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchPartyCategory(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchParty(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchHeroList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchHenchmanList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchHero(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtSearchHenchman(FrameMsg* msg, FrWord w, FrWord l);

// 1 when the current map lets parties search: its type is not 4 and neither
// its party limit nor its player limit is 1.
uint32_t PtSearchMapAllowsParties();
// The buttons shown and disabled (mask bits as the children's comments)
// for party search entry `entryId` (0 = none) with the own party's size
// `ownSize` (without henchmen).
void PtSearchPartyButtons(uint32_t entryId, uint32_t ownSize, uint32_t* shown, uint32_t* disabled);
// Whether an entry is left out of the list: in territory 2, without a
// relation with the own party, while preference 43 is clear and the entry's
// district region is not the current one.
uint32_t PtSearchEntryHidden(const PyCliSearchEntry* entry);
// The flag preference holding a category's collapsed state.
uint32_t PtSearchCategoryPref(uint32_t category);
// Entry order: 1 when entry a comes after entry b (groups: both asked,
// we asked, asked us, neither; then by ascending sort key).
uint32_t PtSearchEntryCompareIds(uint32_t a, uint32_t b);
// The size text id by fit class (0 fits, 1 full, 2 too big) and variant (0
// without a second count, 1 tooltip, 2 row).
uint32_t PtSearchSizeText(uint32_t fit, uint32_t variant);
// Publishes the own entry from the description pane of `window`, asking
// entry `target` (0 = none): an unchanged description sends only a changed
// category.
void PtSearchPublish(FrameId window, uint32_t target);
// A first-button click on a list row: notification 7, or 8 for a double click.
void PtRowClickNotify(FrameId row, const void* mouseMsg);
