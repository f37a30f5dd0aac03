#pragma once
// The animation monitor: a developer window, "Animation Monitor", the game
// view's child 0 ("AnimMonitor"), listing per agent its id, name, current
// sequence and animation as the agent views report them (event 0x10000015);
// event 0x10000016 drops an agent's row. Closing it only hides it.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    // The address of the pointer-size words {agent, name, sequence, animation}.
    GM_EVENT_ANIM_REPORT = 0x10000015,
    GM_EVENT_ANIM_REMOVE = 0x10000016,  // the agent id
};
constexpr uint32_t GM_VIEW_CHILD_ANIM = 0;
constexpr uint32_t GM_ANIM_CHILD_LIST = 5;

uint32_t GmAnimProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmAnimRowProc(FrameMsg* msg, FrWord w, FrWord l);
// The monitor's row list (the scrolling view's content), 0 without one.
FrameId GmAnimGetList(FrameId monitor);
