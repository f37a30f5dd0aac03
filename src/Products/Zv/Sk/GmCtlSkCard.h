#pragma once
// The skill card: one skill described in full (picture, name, status tag,
// cost and timing figures and its text at an agent's attribute levels). The
// skill list shows its selected entry on one; a skill may be dragged off it.
// Notifications: 7 may a drag start (word 2: u32* preset to 0), 6 the drag
// picture's size (word 2: FrSize* preset to 56 x 56).

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_SKCARD_AGENT = 64,
    GM_SKCARD_FLAGS = 65,  // bits 0-2 of a SkillListRecord's flags
    GM_SKCARD_SKILL = 66,
};
// Child ids.
enum : uint32_t {
    GM_SKCARD_ICON = 0,
    GM_SKCARD_DESC = 5,
    GM_SKCARD_TAG = 6,
    GM_SKCARD_NAME = 7,
};

uint32_t GmCtlSkCardProc(FrameMsg* msg, FrWord w, FrWord l);
