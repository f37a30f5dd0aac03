#pragma once
// The tip of an effect a character maintains: the skill's name, who
// maintains it and a fixed hint, bottom line first.
//
//   const GmUpkeepTip tip{upkeep.word, upkeep.skillId, caster};
//   FrSetTip(icon, 0, GmUpkeepInfo, &tip, sizeof tip);

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// The tip's data record.
struct GmUpkeepTip {
    uint32_t effectWord;
    uint32_t skill;
    uint32_t caster;
};

enum : uint32_t {
    GM_UPKEEP_CHILD_SKILL = 0,
    GM_UPKEEP_CHILD_CASTER = 1,
    GM_UPKEEP_CHILD_HINT = 2,
};
constexpr uint32_t GM_UPKEEP_TEXT_NO_CASTER = 704, GM_UPKEEP_TEXT_HINT = 1114;

uint32_t GmUpkeepInfo(FrameMsg* msg, FrWord w, FrWord l);
