#pragma once
// A small stand-in list for the drop-down's popup: it answers the list
// messages the drop-down sends (add a row, hit test, select without
// notification) with rows of 10 units stacked down from the top, and lets
// the tests read what it was told.

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/frame/FrMsg.h"

struct StandInList {
    std::vector<uint32_t> flags;        // flags word of each row
    std::vector<std::u16string> texts;  // encoded words of each row
    uint32_t selected = ~0u;
    uint32_t masks = 0;  // every field mask given, or-ed
};

uint32_t StandInListProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
// The stand-in state of a live popup frame (null when it is not one).
StandInList* StandInListOf(FrameId frame);
