#pragma once
// Small windows that let the player take on a skill: the skill tome ("SkillTome",
// window table row 45) lists the skills a tome item can teach and uses the
// tome on the one picked; the skill capture window ("DlgSkillCapture", row 43)
// offers the skills that can be captured from agents and captures the one
// picked, or declines.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Create record of the skill tome (the create word points to it).
struct GmSkTomeCreate {
    uint32_t itemId;      // the tome; non-zero
    uint32_t profession;  // below 11
    uint32_t elite;       // non-zero: it teaches elite skills
};
// Create record of the capture window: the offering agents and the skills.
struct GmSkCaptureCreate {
    uint32_t agentCount;
    const uint32_t* agents;
    uint32_t skillCount;
    const uint32_t* skills;
};
// Child ids.
enum : uint32_t {
    GM_SKTOME_LEARN = 0,
    GM_SKTOME_CANCEL = 1,
    GM_SKTOME_LIST = 2,
    GM_SKTOME_TEXT = 3,
};
enum : uint32_t {
    GM_SKCAPTURE_CAPTURE = 0,
    GM_SKCAPTURE_CANCEL = 1,
    GM_SKCAPTURE_AGENTS = 2,
    GM_SKCAPTURE_LIST = 3,
    GM_SKCAPTURE_TEXT = 4,
    GM_SKCAPTURE_SUMMARY = 5,
};

// The skill place window ("DlgSkillPlace", row 44): where a newly gained
// skill goes on the bar. Create record: {skill id, unused, owned flag}.
struct GmSkPlaceCreate {
    uint32_t skillId;
    uint32_t unused;
    uint32_t owned;
};
enum : uint32_t {
    GM_SKPLACE_CARD = 2,
    GM_SKPLACE_EQUIP = 5,
    GM_SKPLACE_CANCEL = 6,
    GM_SKPLACE_MARKER = 8,
    GM_SKPLACE_SLOT_FIRST = 9,  // 9-16: bar slots 0-7
};

uint32_t GmSkTome(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmSkPlace(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmSkCapture(FrameMsg* msg, FrWord w, FrWord l);
