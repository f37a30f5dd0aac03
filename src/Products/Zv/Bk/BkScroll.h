#pragma once
// The scroll book: a scroll that holds at most one page at a time, with a 3D
// roller at its left and a sheet that unrolls to the right on a spring.
// Holding a page it shows that page (title, body, take-out button); holding
// none it shows the cipher page, where the player drops a page item. Every
// change rolls the sheet up, waits until the server's answer makes the book
// agree with what is to be shown, and unrolls it again.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_SCROLL_CHILD_CLOSE = 0,
    BK_SCROLL_CHILD_ROLLER = 1,
    BK_SCROLL_CHILD_CIPHER = 2,
    BK_SCROLL_CHILD_PAGE = 3,
    BK_SCROLL_CHILD_END = 4,
};
enum : uint32_t {
    BK_SCROLL_PAGE_CHILD_TAKE_OUT = 0,
    BK_SCROLL_PAGE_CHILD_DIVIDER = 1,
    BK_SCROLL_PAGE_CHILD_BODY = 2,
    BK_SCROLL_PAGE_CHILD_TITLE = 4,
};
constexpr uint32_t BK_SCROLL_PAGE_SHOW = 66, BK_SCROLL_PAGE_ENABLE = 67;
constexpr uint32_t BK_SCROLL_MODEL = 329762, BK_SCROLL_ROLL_ANIMATION = 0x30502BC2;

// The scroll book's state, for its tests.
struct BkScrollState {
    uint32_t unrolled;
    uint32_t pending;
    uint32_t page;
    float pos, target, velocity;
};
uint32_t BkScrollBook(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkScrollPage(FrameMsg* msg, FrWord w, FrWord l);
BkScrollState BkScrollGetState(FrameId scroll);
// One tick of dt seconds, as the time tick does.
void BkScrollTick(FrameId scroll, float dt);
