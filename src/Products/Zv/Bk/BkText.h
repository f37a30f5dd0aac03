#pragma once
// The two facing text pages of spread n of a paged book. The left page shows
// the book's name, the page picture, the take-out and book-action buttons;
// the right page the title, the body in a scrolling view and the page
// number, or, while the page is missing, a placeholder and an add button.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_TEXT_SET_MISSING = 64,  // the right page's missing-page controls
    BK_TEXT_SHOW_PAGE = 66,    // page n
};
enum : uint32_t {
    BK_LEFT_CHILD_TAKE_OUT = 0,
    BK_LEFT_CHILD_ACTION = 1,
    BK_LEFT_CHILD_DIVIDER = 2,
    BK_LEFT_CHILD_PICTURE = 3,
    BK_LEFT_CHILD_NAME = 4,
};
enum : uint32_t {
    BK_RIGHT_CHILD_ADD = 0,
    BK_RIGHT_CHILD_DIVIDER = 1,
    BK_RIGHT_CHILD_PLACEHOLDER = 2,
    BK_RIGHT_CHILD_BODY = 3,
    BK_RIGHT_CHILD_ADD_LABEL = 4,
    BK_RIGHT_CHILD_TITLE = 5,
    BK_RIGHT_CHILD_MISSING = 6,
    BK_RIGHT_CHILD_NUMBER = 7,
};
constexpr uint32_t BK_TEXT_PAGE_NUMBER = 4, BK_TEXT_BOOK_ACTION = 31437, BK_TEXT_ADD_PAGE = 69948,
                   BK_TEXT_PAGE_MISSING = 69949, BK_TEXT_TAKE_OUT = 69950;

uint32_t BkLeftPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkRightPage(FrameMsg* msg, FrWord w, FrWord l);
