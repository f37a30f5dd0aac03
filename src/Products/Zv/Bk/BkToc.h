#pragma once
// The contents of a paged book: two facing columns that list the pages with
// their titles and numbers, and, for a missing page whose page item the
// player holds, an add button. Clicking a title turns the book to that page.
// The cipher page of scroll books lists its entries with the same entry.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    BK_TOC_FILL = 66,        // const BkTocRange*
    BK_TOC_ENTRY_SHOW = 64,  // page n
};
struct BkTocRange {
    uint32_t first;
    uint32_t end;
    uint32_t side;
};
enum : uint32_t {
    BK_TOC_CHILD_DIVIDER = 0,
    BK_TOC_CHILD_COVER = 1,
    BK_TOC_CHILD_LIST = 2,
    BK_TOC_CHILD_TITLE = 3,
    BK_TOC_CHILD_NAME = 4,
};
enum : uint32_t {
    BK_ENTRY_CHILD_ADD = 0,
    BK_ENTRY_CHILD_TITLE = 1,
    BK_ENTRY_CHILD_LEADER = 2,
    BK_ENTRY_CHILD_NUMBER = 3,
};
constexpr uint32_t BK_TEXT_LEADER = 8, BK_TOC_TEXT_NUMBER = 4;
constexpr uint32_t BK_ENTRY_TITLE_COLOUR = 0xFF054B50, BK_ENTRY_HOVER_COLOUR = 0xFF09828B;

uint32_t BkTocColumn(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkTocEntry(FrameMsg* msg, FrWord w, FrWord l);
// The column's list of entries (a CtlFrameList inside the column's view).
FrameId BkTocColumnList(FrameId column);
