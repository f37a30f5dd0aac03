#pragma once
// Model view and drag model: 3D models in the interface.
//
// The model view owns one model instance, a directional light and a camera
// (eye and target) and draws the model over the frame's rectangle with a
// perspective projection each time the frame renders, leaving the transform
// stacks and the fog as it found them:
//
//   FrameId v = FrCreate(window, FRAME_STYLE_VIEWPORT, 5, Ctl3dModelProc, 0, nullptr);
//   Ctl3dModelSetModel(v, u"Creature\\Wolf.mdl");
//   Ctl3dModelSetLight(v, dir, white, 1.0f, grey, 0.3f);
//   Ctl3dModelSetEye(v, eye);
//
// The drag model shows a graphics model handed to it; the game creates it as
// the cursor frame so that a model follows the mouse during a drag.

#include <cstdint>

#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTL3DMODEL_SETEYE = 64,
    CTL3DMODEL_SETLIGHT = 65,
    CTL3DMODEL_NOTHING = 66,
    CTL3DMODEL_SETMODEL = 67,
    CTL3DMODEL_SETSEQUENCE = 68,
    CTL3DMODEL_SETTARGET = 69,
};

// Record of message 65 (each colour in its own 32-bit word).
struct Ctl3dModelLight {
    uint8_t ambientColour[4];
    float ambientIntensity;
    float direction[3];
    uint8_t colour[4];
    float intensity;
};

// Record of message 68.
struct Ctl3dModelSequence {
    uint32_t playFlags;
    uint32_t animationId;
};

// Record of message 67.
struct Ctl3dModelFile {
    const char16_t* name;
};

uint32_t Ctl3dModelProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void Ctl3dModelSetEye(FrameId frame, const float eye[3]);
void Ctl3dModelSetTarget(FrameId frame, const float target[3]);
void Ctl3dModelSetLight(FrameId frame, const float direction[3], const uint8_t colour[3],
                        float intensity, const uint8_t ambientColour[3], float ambientIntensity);
void Ctl3dModelSetModel(FrameId frame, const char16_t* name);
void Ctl3dModelSetSequence(FrameId frame, uint32_t animationId, uint32_t playFlags);

// Drag model: message 64 with wparam pointing to a model handle (or to 0).
constexpr uint32_t CTLDRAGMODEL_SETMODEL = 64;
uint32_t CtlDragModelProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
// The content layer the drag model fills.
constexpr uint32_t CTLDRAGMODEL_LAYER = 5;
