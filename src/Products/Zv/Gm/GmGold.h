#pragma once
// The gold display: an amount of gold as a platinum number and a gold number
// (1,000 gold make one platinum), each beside its icon. By its style it
// follows the character's or the storage's gold, and shows an amount the
// character cannot pay in red.
//
//   FrameId g = FrCreate(window, GM_GOLD_ALWAYS_PLATINUM, 9, GmGold, 0, u"Gold");
//   FrSendMsg(g, GM_GOLD_MSG_SET, 12345, 0);   // "12" platinum, "345" gold

#include <cstdint>

#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_GOLD_FROM_LEFT = 0x400,
    GM_GOLD_ALWAYS_PLATINUM = 0x800,
    GM_GOLD_NO_DRAG = 0x1000,
    GM_GOLD_CHARACTER = 0x2000,      // shows and follows the character's gold
    GM_GOLD_STORAGE = 0x4000,        // shows and follows the storage's gold
    GM_GOLD_RED_CHARACTER = 0x8000,  // red above the character's gold
    GM_GOLD_RED_TOTAL = 0x10000,     // red above the character's and the storage's gold
    GM_GOLD_LABELLED = 0x20000,      // one gold number with a label, no platinum
};

enum : uint32_t {
    GM_GOLD_MSG_SET = 64,  // word 1: the amount
};

// Children.
enum : uint32_t {
    GM_GOLD_ICON_GOLD = 0,
    GM_GOLD_ICON_PLATINUM = 1,
    GM_GOLD_NUMBER_GOLD = 2,
    GM_GOLD_NUMBER_PLATINUM = 3,
    GM_GOLD_LABEL = 4,
};

constexpr uint32_t GM_GOLD_PER_PLATINUM = 1000;
constexpr uint32_t GM_GOLD_COLOUR_NORMAL = 0xFFFFEAB8, GM_GOLD_COLOUR_SHORT = 0xFFFC423B;

uint32_t GmGold(FrameMsg* msg, FrWord w, FrWord l);
// The platinum (cell 0) and gold (cell 1) icons both gold controls show,
// loaded while any control holds them; the list is null without its file.
void GmGoldIconsAddRef();
void GmGoldIconsRelease();
HFrameImageList GmGoldIcons();
// One icon of the display (its user data is the image cell: 0 platinum, 1 gold).
uint32_t GmGoldIcon(FrameMsg* msg, FrWord w, FrWord l);
