#pragma once
// The mission's progress bars: one entry per bar the mission client holds,
// fading in when added and out when removed, stacked along the container's
// long side from the screen corner it is nearest to.
//
//   FrCreate(view, 0, 83, GmMissionProgress, 0, u"MissionProgress");

#include <cstdint>

#include "Engine/frame/FrFrame.h"

enum : uint32_t {
    GM_MPROGRESS_ORIENT = 64,  // 0 horizontal with its name, 1 vertical
};
enum : uint32_t {
    GM_MPROGRESS_CHILD_BAR = 0,
    GM_MPROGRESS_CHILD_TEXT = 1,
};
// The map whose bars move smoothly to their values.
constexpr uint32_t GM_MPROGRESS_SMOOTH_MAP = 467;

// One step of the critically damped spring (smoothing time 0.5 s) that moves
// *shown toward target, with *velocity its speed.
void GmMissionProgressSmooth(float* shown, float* velocity, float target, float dt);

uint32_t GmMissionProgress(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmMissionProgressEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmMissionProgressBar(FrameMsg* msg, FrWord w, FrWord l);
