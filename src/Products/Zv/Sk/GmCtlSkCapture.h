#pragma once
// The skill capture effect: a three-second flash over a skill icon. Three
// textured squares, one model in the frame's content, grow and spin while
// they fade in and out; when the time is up the control destroys its frame.

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrModel.h"

constexpr float GM_SK_CAPTURE_SECONDS = 3.0f;

struct GmCtlSkCaptureState {
    FrameId frame;
    HGrModel model;
    float elapsed;
};

uint32_t GmCtlSkCaptureProc(FrameMsg* msg, FrWord w, FrWord l);
// The fade of a progress t in [0, 1]: in over the first tenth, out over the last.
float GmCtlSkCaptureFade(float t);
// The effect's model (built once per control).
HGrModel GmCtlSkCaptureBuildModel();
// Moves the effect on by dt seconds for a frame of size w x h; true once its
// time is up.
bool GmCtlSkCaptureAdvance(GmCtlSkCaptureState* state, float dt, float width, float height);
