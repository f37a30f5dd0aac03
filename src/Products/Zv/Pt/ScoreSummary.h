#pragma once
// The score summary: a line of text at the top of the game view with a
// match's current score, either one neutral text or two team texts side by
// side in their teams' light colours. The game view creates it as its child
// 99 on the first summary event and sends later records as message 64; a
// team text that changes flashes an attention pulse (the compass's quest
// burst) at its outer end.
//   FrCreate(view, FRAME_STYLE_RELAYOUT_PARENT, 99, ScoreSummary, reinterpret_cast<FrWord>(record),
//   nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The summary record of event 0x10000156: team colour (1-7, 0 none) and text
// of each side; both colours 0 make the single form, shown through text A.
struct ScoreSummaryRecord {
    uint32_t colourA;
    const char16_t* textA;
    uint32_t colourB;
    const char16_t* textB;
    uint32_t word4;
};

constexpr uint32_t SCORE_SUMMARY_EVENT = 0x10000156;
constexpr uint32_t SCORE_SUMMARY_MSG_UPDATE = 64;  // word 1: a ScoreSummaryRecord
enum : uint32_t {
    SCORE_SUMMARY_TEXT_A = 0,
    SCORE_SUMMARY_TEXT_B = 1,
    SCORE_SUMMARY_PULSE_A = 2,
    SCORE_SUMMARY_PULSE_B = 3,
    SCORE_SUMMARY_SINGLE = 4,
};

uint32_t ScoreSummary(FrameMsg* msg, FrWord w, FrWord l);
