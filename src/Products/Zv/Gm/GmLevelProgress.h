#pragma once
// The controlled character's experience bar within its current level, with
// a button shown while the character has new points to spend (a character
// preference, so it outlives a restart).
//
//   FrCreate(view, 0, 78, GmLevelProgress, 0, u"LevelProgress");

#include <cstdint>

#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    GM_LEVEL_CHILD_BUTTON = 0,
    GM_LEVEL_CHILD_BAR = 1,
};
constexpr uint32_t GM_LEVEL_PREF_NEW_POINTS = 49;
constexpr uint32_t GM_LEVEL_TEXT_BAR = 821, GM_LEVEL_TEXT_BUTTON = 822;

// Full scale and value of the bar for an experience total.
void GmLevelProgressRange(uint32_t experience, uint32_t* scale, uint32_t* value);

uint32_t GmLevelProgress(FrameMsg* msg, FrWord w, FrWord l);
