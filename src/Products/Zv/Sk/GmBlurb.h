#pragma once
// The notice blurb: a small tip-looking window in the game view's "Blurb"
// queue that lists the character client's notice lines (a header, then item
// lines with bullets) and shows itself for 21 s when a line arrives. A line
// that starts a new list brings the notice sound at the next show.
//
//   UiPlacementChild c{0, 1, GmBlurbProc, 0};
//   FrSendMsg(blurbQueue, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GM_BLURB_SHOW = 64,
    GM_BLURB_CHILD_LIST = 0,
    GM_BLURB_LINE_TEXT = 0,
    GM_BLURB_LINE_BULLET = 1,
    GM_BLURB_LINE_SET_BULLET = 64,  // 1 shows the line's bullet, 0 hides it
};
constexpr uint32_t GM_BLURB_SOUND_FILE = 144773;
constexpr float GM_BLURB_SHOWN_SECONDS = 21.0f;

uint32_t GmBlurbProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmBlurbLineProc(FrameMsg* msg, FrWord w, FrWord l);
