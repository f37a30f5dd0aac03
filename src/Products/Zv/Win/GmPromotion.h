#pragma once
// The promotion panel: a line composed from the account constants that
// advertises an account feature (mode 0), an offer with an end date (mode 1)
// or a countdown (mode 2), with a link that opens the in-game store. The
// feature shown is the first of the account's entitlements 67-86.
//
//   const uint32_t data[3] = {row, remainingSeconds, 0};
//   const GmPromotionCreate c{GM_PROMOTION_COUNTDOWN, data};
//   FrCreate(view, FRAME_STYLE_TOPLEVEL | FRAME_STYLE_LAYOUT_PARENT, 268, GmPromotionProc,
//   reinterpret_cast<FrWord>(&c), nullptr);

#include <cstdint>

#include "Base/rtl/Array.h"

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_PROMOTION_PLAIN = 0,      // data {row}
    GM_PROMOTION_OFFER = 1,      // data {row, remaining seconds, ., end (s since 2001-01-01)}
    GM_PROMOTION_COUNTDOWN = 2,  // data {row, remaining seconds, countdown flag}
    GM_PROMOTION_MODES = 3,
};
constexpr uint32_t GM_PROMOTION_DEFAULT = 131;
constexpr uint32_t GM_PROMOTION_EVENT_STORE = 0x1000017c;  // word 1: 1 opens the store

struct GmPromotionCreate {
    uint32_t mode;
    const uint32_t* data;
};

// The promotion the account's entitlements select: the first of 78-97 whose
// feature (promotion - 11) the account holds, else the default texts (131).
uint32_t GmPromotionPick();

// The panel's text (terminated) for a promotion, mode, account row, remaining
// seconds (rounded) and, in mode 1, the end time; flag: mode 2's countdown flag.
void GmPromotionText(Array<char16_t>* text, uint32_t promotion, uint32_t mode, uint32_t row,
                     uint32_t remaining, uint32_t endTime, uint32_t flag);

uint32_t GmPromotionProc(FrameMsg* msg, FrWord w, FrWord l);
