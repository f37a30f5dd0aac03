#pragma once
// The hero unlocking pane (interaction kind 14): the heroes a character can
// unlock for the account, by name and price in reward points, the selected
// hero's detail, and the unlock, sent as an NPC dialog answer.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_UNLOCK_HERO = 14;
constexpr uint32_t VN_HERO_ANSWER = 0x0E000000;  // | hero id
constexpr uint32_t VN_HERO_POINTS = 11;          // the reward-point counter

enum : uint32_t {
    VN_HERO_TXT_HELP = 0,
    VN_HERO_TXT_BALANCE = 1,
    VN_HERO_TXT_PRICE = 2,
    VN_HERO_LIST = 3,
    VN_HERO_BTN_UNLOCK = 4,
    VN_HERO_BTN_EXIT = 5,
    VN_HERO_MSG_BOX = 6,
};

// Pane messages (64 is the vendor window's tab change, which the pane
// ignores): 65 selects a hero (word 1, 0 clears); 66 answers the hero whose
// unlock waits (0 none); 67 answers whether a hero is known unlocked.
enum : uint32_t {
    VN_HERO_SELECT = 65,
    VN_HERO_GET_BUSY = 66,
    VN_HERO_IS_UNLOCKED = 67,
};

// Hero list: 64 adds a hero (word 1: its 30-word record); 65 copies an
// entry's six words {hero, profession, composite address, composite count,
// price, flags} (word 1 hero, word 2 the place); 66 marks a hero unlocked.
// Notifies 7 with the selected hero (0: cleared) and 6 for a double click.
enum : uint32_t {
    VN_HERO_LIST_ADD = 64,
    VN_HERO_LIST_GET = 65,
    VN_HERO_LIST_UNLOCKED = 66,
};
// Child ids of an entry's texts: the name and the price or state.
enum : uint32_t {
    VN_HERO_ENTRY_NAME = 0,
    VN_HERO_ENTRY_PRICE = 2,
    VN_HERO_ENTRY_SELECTION = 3,
};
// The list's children: the detail panel and the view over the entries.
enum : uint32_t {
    VN_HERO_LIST_DETAIL = 0,
    VN_HERO_LIST_VIEW = 1,
};

uint32_t VnUnlockHero(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockHeroList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockHeroEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnUnlockHeroDetail(FrameMsg* msg, FrWord w, FrWord l);

// True when a hero record from the server names a hero of the constant table.
bool VnUnlockHeroValid(const uint32_t* record);
