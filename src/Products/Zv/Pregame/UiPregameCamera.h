#pragma once
// The pregame scene's camera: five damped springs (pitch, the two focus
// offset components, distance, field of view, yaw) that glide towards the
// targets of a camera mode, the eye and look-at point they give around the
// scene's anchor, and the mouse's turn and zoom within each mode's rights.
//
//   UiPregameCamera cam;
//   UiPregameCameraInit(&cam);
//   UiPregameCameraSetMode(&cam, UI_PREGAME_CAMERA_SELECTION);
//   ...each update: UiPregameCameraStep(&cam, dt);
//   UiPregameCameraPose(&cam, &anchor, 0, &eye, &lookAt);

#include <cstdint>

#include "Base/rtl/RtlMath.h"

// A critically damped follower: time constant, value, target, velocity.
struct UiSpring {
    float timeConstant;
    float value;
    float target;
    float velocity;
};

// Advances the spring by dt seconds towards its target.
void UiSpringUpdate(UiSpring* spring, float dt);

enum : uint32_t {
    UI_PREGAME_CAMERA_LOGIN = 0,
    UI_PREGAME_CAMERA_CLOSE = 1,
    UI_PREGAME_CAMERA_NEAR = 2,
    UI_PREGAME_CAMERA_SELECTION = 3,
};

// Input rights of a mode.
enum : uint32_t {
    UI_PREGAME_RIGHT_PITCH = 1,
    UI_PREGAME_RIGHT_YAW = 2,
    UI_PREGAME_RIGHT_ZOOM = 4,
};

struct UiPregameCamera {
    UiSpring pitch;
    UiSpring focus[2];  // horizontal, vertical; one time constant
    UiSpring distance;
    UiSpring fov;
    UiSpring yaw;
    uint32_t mode;
};

// The start values: pitch 0, focus (-50, 75), distance 100, 75 degrees, yaw 0; mode 0.
void UiPregameCameraInit(UiPregameCamera* cam);
// Sets the mode's pitch, distance, field of view and yaw targets and stores the mode.
void UiPregameCameraSetMode(UiPregameCamera* cam, uint32_t mode);
uint32_t UiPregameCameraRights(uint32_t mode);
// One update: the login mode's slow turn, then every spring.
void UiPregameCameraStep(UiPregameCamera* cam, float dt);
// Eye and look-at point around the anchor, from the targets or the values.
void UiPregameCameraPose(const UiPregameCamera* cam, const Vector3* anchor, uint32_t useTargets,
                         Vector3* eye, Vector3* lookAt);
// The screen height (-1 bottom to 1 top) of a world point seen from the
// camera's targets, for a view of the given width / height.
float UiPregameCameraProjectY(const UiPregameCamera* cam, const Vector3* anchor, float aspect,
                              const Vector3* point);
// The vertical focus offset that frames a character of height h (the size
// record's h2 in mode 1, h0 in modes 2 and 3) when the view is v tall at the anchor.
float UiPregameCameraFocusHeight(uint32_t mode, float h, float v);
// The mouse: a drag turns (yaw) and tilts (pitch) within the mode's rights.
void UiPregameCameraTurn(UiPregameCamera* cam, float dx, float dy);
// Moves the distance by zoom, within 85 to 250, where the mode allows zooming.
void UiPregameCameraZoom(UiPregameCamera* cam, float zoom);
