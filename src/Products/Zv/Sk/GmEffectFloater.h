#pragma once
// The floating effect animation: a short-lived frame that plays one picture
// (a one-quad model) along three key-framed tracks (opacity, position, size)
// and notifies its parent with code 6 when the last track ends.
//
//   const GmFloaterKey pop[] = {{0, 0, 0.25f}, {0.2f, GM_FLOATER_EASE_OUT, 4}};
//   FloaterParams p{model, {0, 0, 1, 1}, {1, 1}, fade, 2, at, 1, pop, 2};
//   FrCreate(entry, 1152, 1, GmEffectFloaterProc, reinterpret_cast<FrWord>(&p), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrModel.h"

enum : uint32_t {
    GM_FLOATER_LINEAR = 1,
    GM_FLOATER_EASE_IN = 2,   // f cubed
    GM_FLOATER_EASE_OUT = 3,  // the cube root of f
};
// With this frame style, sizes and the position are fractions of the parent's size.
constexpr uint32_t GM_FLOATER_STYLE_RELATIVE = 1024;
constexpr uint32_t GM_FLOATER_NOTIFY_DONE = 6;

// A key frame: the time step from the one before, the mode, the value.
struct GmFloaterKey {
    float step;
    uint32_t mode;
    float value;
};
struct GmFloaterPosKey {
    float step;
    uint32_t mode;
    float x, y;
};

struct FloaterParams {
    HGrModel model;  // the frame takes its own handle
    float rect[4];   // the model's own {left, top, right, bottom}
    float baseSize[2];
    const GmFloaterKey* opacity;
    uint32_t opacityCount;
    const GmFloaterPosKey* position;
    uint32_t positionCount;
    const GmFloaterKey* size;
    uint32_t sizeCount;
};

// The value at time t of a track whose key frames carry absolute times in step.
float GmFloaterEvaluate(const GmFloaterKey* keys, uint32_t count, float t);

uint32_t GmEffectFloaterProc(FrameMsg* msg, FrWord w, FrWord l);
