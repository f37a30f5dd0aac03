#pragma once
// The skill tooltip: the skill's name, a row of its stat icons and its full
// text at the right attribute level, with a hint line for hero slots. Its
// procedure goes to FrSetTip with a copy of an SkTipData record.
//
//   const SkTipData d{skillId, 0, 0, agentId, 0};
//   FrSetTip(slot, 0, GmTipSkillProc, &d, sizeof d);

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// Hint flags and level modes of the record.
enum : uint32_t {
    SK_TIP_HERO_ENABLED = 1,
    SK_TIP_HERO_DISABLED = 2,
    SK_TIP_LEVEL_AGENT = 0,
    SK_TIP_LEVEL_RANGE = 1,
    SK_TIP_LEVEL_FIXED = 2,
};

struct SkTipData {
    uint32_t skillId;
    uint32_t hintFlags;
    uint32_t levelMode;
    uint32_t agentId;  // level mode 0
    int32_t level;     // level mode 2
};

// Child ids of the tooltip: the stat kinds (1-9), the description, the name.
constexpr uint32_t GM_TIP_SKILL_DESCRIPTION = 11;
constexpr uint32_t GM_TIP_SKILL_NAME = 12;

uint32_t GmTipSkillProc(FrameMsg* msg, FrWord w, FrWord l);
// Whether the skill's row gives it a stat of the kind (the tooltip shows those).
bool GmTipSkillHasStat(uint32_t skillId, uint32_t kind);
