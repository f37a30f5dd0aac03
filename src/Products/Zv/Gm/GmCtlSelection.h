#pragma once
// A transparent frame that draws a highlight border around its rectangle,
// placed over list entries and buttons to show hover and selection; it takes
// no mouse input, so the entry below keeps the clicks.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_SELECTION_SET_A = 64,  // word 1: state A on or off
    GM_SELECTION_SET_B = 65,  // word 1: state B on or off
};

uint32_t GmCtlSelectionProc(FrameMsg* msg, FrWord w, FrWord l);
// Gives up all mouse interest of the frame named by the record's first word.
void CtlClearMouse(const FrameId* record);
