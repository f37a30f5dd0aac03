#pragma once
// The note: a single 400 x 500 sheet of parchment with the body of page 1 in
// a scrolling view and a close button; no turning, contents or page items.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t { BK_NOTE_CHILD_CLOSE = 0, BK_NOTE_CHILD_SHEET = 1 };
constexpr uint32_t BK_NOTE_PAGE_BODY = 1;  // the sheet's view
constexpr uint32_t BK_NOTE_SHOW_PAGE = 66;

uint32_t BkNote(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkNotePage(FrameMsg* msg, FrWord w, FrWord l);
