#pragma once
// The credits of a chapter: a roll that scrolls the chapter's credits across
// the screen once at 16 units per second and then destroys itself, or (frame
// style 1024) a browsing window with a chapter drop-down and a scrollable
// list. Each category of the credits table shows a heading, a subheading, a
// one-column and a two-column list of names (texts that separate names by ";").
//
//   FrameId roll = FrCreate(view, FRAME_STYLE_FILL_PARENT, 2, CreditsScreenProc, 0, nullptr);
//   FrSendMsg(roll, CREDITS_MSG_CHAPTER, 3, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t CREDITS_MSG_CHAPTER = 64;
constexpr uint32_t CREDITS_STYLE_BROWSE = 1024;
constexpr float CREDITS_UNITS_PER_MS = 0.016f;
// Child ids of a category's lines.
constexpr uint32_t CREDITS_LINE_ONE_FIRST = 2, CREDITS_LINE_ONE_END = 0x1000002;
constexpr uint32_t CREDITS_LINE_TWO_FIRST = 0x1000003, CREDITS_LINE_TWO_END = 0x11000003;

uint32_t CreditsScreenProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t CreditsCategoryProc(FrameMsg* msg, FrWord w, FrWord l);
