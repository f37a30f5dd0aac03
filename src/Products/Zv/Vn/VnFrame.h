#pragma once
// The vendor window: one tabbed page per service a character offers, each a
// pane of its own class. The game view sends every offer as message 64.
#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Vn/VnRules.h"

constexpr uint32_t VN_FRAME_ADD_PAGE = 64;  // word 1: the offer record (null: tab changed)
constexpr uint32_t VN_FRAME_CHILD_PAGES = 0;
constexpr uint32_t VN_NOTIFY_CLOSE = 6;  // raised by a pane to close the whole window

uint32_t VnFrame(FrameMsg* msg, FrWord w, FrWord l);

// The pane procedure of each interaction kind (null where no pane exists);
// set by the program at start-up.
void VnFrameSetPane(uint32_t kind, FrameProc proc);
FrameProc VnFrameGetPane(uint32_t kind);
