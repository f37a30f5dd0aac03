#pragma once
// A text link that opens one of the game's web pages: the create argument
// (0-25) picks a row of the link table, which gives the caption and the page.
//
//   FrameId terms = FrCreate(parent, 0, 4, UiCtlUrl, 11, nullptr);  // page 4
//   FrSendMsg(terms, UI_CTL_URL_SET, 12, 0);                       // page 8

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t UI_CTL_URL_COUNT = 26;
// Class message: word 1 is the new link number.
constexpr uint32_t UI_CTL_URL_SET = 75;

// The row of a link: the web page number for UiUrlOpen and the caption text.
struct UiCtlUrlRow {
    uint32_t page;
    uint32_t textId;
};
const UiCtlUrlRow& UiCtlUrlGetRow(uint32_t link);

uint32_t UiCtlUrl(FrameMsg* msg, FrWord w, FrWord l);
