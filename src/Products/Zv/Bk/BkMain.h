#pragma once
// The book window: the one window in which a book item is read. The game
// view creates it as its child 10 "Book" when the server opens a book (item
// event 0x100000F1 {item, sound}) and sends it class message 64 with that
// record. The window fills the open-book record, hosts the book frame of the
// book's kind as its only child and turns the child's notifications into the
// item client's book requests (107 action, 108 put a page in, 109 take one out).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t BK_MAIN_CHILD_ID = 10;  // the game view's child "Book"
constexpr uint32_t BK_MAIN_STYLE = 32;
enum : uint32_t { BK_MAIN_OPEN = 64 };  // wparam: const uint32_t {item, sound}*
enum : uint32_t {
    BK_MAIN_EVENT_PLACED = 0x100000EB,
    BK_MAIN_EVENT_LEFT = 0x100000EE,
    BK_MAIN_EVENT_CLOSE = 0x100000F0,
    BK_MAIN_EVENT_CHANGED = 0x10000103,
    BK_MAIN_EVENT_PREF = 0x1000013D,
};
constexpr uint32_t BK_MAIN_PREF_CLOSE_OFF = 69;

uint32_t BkMain(FrameMsg* msg, FrWord w, FrWord l);
// Opens (open 1) or refreshes (open 0) the book item in the window.
void BkMainOpen(FrameId window, uint32_t item, uint32_t open, uint32_t sound);
// The open-book record of a book item; 0 (logged) when the item is no
// readable book: unknown or incomplete, without a book index below 33, with
// more present pages than the book has, or of a kind this client cannot show.
struct BkContext;
uint32_t BkMainFillRecord(uint32_t item, BkContext* out);
// The book frame of a kind (below 4).
FrameProc BkGetPageProc(uint32_t kind);
