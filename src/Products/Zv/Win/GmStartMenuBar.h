#pragma once
// The start menu: the game view's menu button ("StartMenuBar", child 109)
// and the pop-up menu it opens, one row per offered start-menu entry (icon,
// label, bound key) with separators. A click or a press-drag-release onto an
// enabled row activates it (notification 10 with the entry); a row dragged
// out of the menu and dropped where a shortcut is accepted is reported with
// notification 9 (word 1 the entry, word 2 the address of {x, y}, the point
// in the bar's parent's frame). Icons dragged onto the bar are accepted
// (answer 9).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t GM_START_MENU_ORDER_ROWS = 20;
constexpr uint32_t GM_START_MENU_SEPARATOR = 0xFFFFFFFFu;

uint32_t GmStartMenu(FrameMsg* msg, FrWord w, FrWord l);
// The menu order from the top: entries, and GM_START_MENU_SEPARATOR for the lines.
const uint32_t* GmStartMenuOrder();
// The menu frame while it is open (0 when closed).
FrameId GmStartMenuGetMenu(FrameId bar);
// The entry of the row under a point of the menu's frame (17: a separator or none).
uint32_t GmStartMenuHitTest(FrameId menu, float x, float y);
