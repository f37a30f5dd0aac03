/*
 * Turns a camera mode and mouse input into an eye and a look-at point around an anchor. The state
 * is a set of independent springs: a mode change writes their targets, the step function moves the
 * values after them, and mouse input writes value and target together so that a drag shows at
 * once. The pose, and the projection built on it, read the springs without changing them.
 * Initialisation has to come before the first step, since it supplies the time constants that the
 * spring update divides by.
 */
#include "Products/Zv/Pregame/UiPregameCamera.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFovWide = 1.3089969f;    // 75 degrees
constexpr float kFovNarrow = 0.8726646f;  // 50 degrees
constexpr float kPitchRaised = 0.0190058f;
constexpr float kLoginTurn = 0.01f;  // radians a second
constexpr float kYawPerUnit = 2.1048672f;
constexpr float kPitchPerUnit = -1.5707964f;
constexpr float kPitchLow = -0.24504423f, kPitchHigh = 0.9424779f;
constexpr float kDistanceLow = 85.0f, kDistanceHigh = 250.0f;

// A spring at rest: value equals target and velocity is 0, so it stays still until a target
// changes.
UiSpring pSpring(float v) { return UiSpring{1.0f, v, v, 0.0f}; }

// Into (-pi, pi].
float pWrapOpen(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

}  // namespace

// Closed-form critically damped step. e stands in for exp(-x) and stays between 0 and 1 for any
// positive dt, so a long frame cannot make the spring diverge. From 0 towards 100 with time
// constant 1 and dt 0.5: x = 1, e = 0.375, d = -100, t = -100, giving value 25 and velocity 75.
void UiSpringUpdate(UiSpring* s, float dt) {
    const float w = 2.0f / s->timeConstant;
    const float x = w * dt;
    const float e = 1.0f / (1.0f + x + 0.5f * x * x + x * x * x / 6.0f);
    const float d = s->value - s->target;
    const float t = (s->velocity + w * d) * dt;
    s->value = s->target + (d + t) * e;
    s->velocity = (s->velocity - w * t) * e;
}

// These values equal the login targets of UiPregameCameraSetMode and UiPregameRetarget, so the
// login view starts without a glide.
void UiPregameCameraInit(UiPregameCamera* cam) {
    cam->pitch = pSpring(0);
    cam->focus[0] = pSpring(-50);
    cam->focus[1] = pSpring(75);
    cam->distance = pSpring(100);
    cam->fov = pSpring(kFovWide);
    cam->yaw = pSpring(0);
    cam->mode = UI_PREGAME_CAMERA_LOGIN;
}

uint32_t UiPregameCameraRights(uint32_t mode) {
    switch (mode) {
        case UI_PREGAME_CAMERA_CLOSE:
            return UI_PREGAME_RIGHT_YAW;
        case UI_PREGAME_CAMERA_NEAR:
        case UI_PREGAME_CAMERA_SELECTION:
            return UI_PREGAME_RIGHT_PITCH | UI_PREGAME_RIGHT_YAW | UI_PREGAME_RIGHT_ZOOM;
        default:
            return 0;
    }
}

// Writes targets and leaves values alone, so the view glides. The close mode sets no yaw target
// and so keeps the angle the player turned to.
void UiPregameCameraSetMode(UiPregameCamera* cam, uint32_t mode) {
    switch (mode) {
        case UI_PREGAME_CAMERA_LOGIN:
            cam->pitch.target = 0;
            cam->distance.target = 100;
            cam->fov.target = kFovWide;
            break;
        case UI_PREGAME_CAMERA_CLOSE:
            cam->pitch.target = kPitchRaised;
            cam->distance.target = 120.00001f;
            cam->fov.target = kFovWide;
            break;
        case UI_PREGAME_CAMERA_NEAR:
            cam->pitch.target = kPitchRaised;
            cam->distance.target = 85;
            cam->fov.target = kFovNarrow;
            cam->yaw.target = 0;
            break;
        case UI_PREGAME_CAMERA_SELECTION:
            // Keeps the player's view, except when coming from the login view.
            if (cam->mode == UI_PREGAME_CAMERA_LOGIN) {
                cam->pitch.target = kPitchRaised;
                cam->distance.target = 100;
                cam->yaw.target = 0;
            }
            cam->fov.target = kFovWide;
            break;
        default:
            // An unknown mode changes neither the targets nor the stored mode.
            return;
    }
    // Stored last because the selection case tests the mode being left.
    cam->mode = mode;
}

void UiPregameCameraStep(UiPregameCamera* cam, float dt) {
    if (cam->mode == UI_PREGAME_CAMERA_LOGIN) {
        // While value and target are equal, they advance and wrap together and the spring adds no
        // motion. A full circle takes about 628 seconds.
        cam->yaw.value = pWrapOpen(cam->yaw.value + kLoginTurn * dt);
        cam->yaw.target = pWrapOpen(cam->yaw.target + kLoginTurn * dt);
    }
    UiSpringUpdate(&cam->pitch, dt);
    UiSpringUpdate(&cam->focus[0], dt);
    UiSpringUpdate(&cam->focus[1], dt);
    UiSpringUpdate(&cam->distance, dt);
    UiSpringUpdate(&cam->fov, dt);
    UiSpringUpdate(&cam->yaw, dt);
}

// Up is -z, so positive focus height and positive pitch both lower z. The start values around an
// anchor at the origin give look-at (0, -50, -75) and eye (0, 50, -75).
void UiPregameCameraPose(const UiPregameCamera* cam, const Vector3* anchor, uint32_t useTargets,
                         Vector3* eye, Vector3* lookAt) {
    auto pick = [useTargets](const UiSpring& s) { return useTargets ? s.target : s.value; };
    const float p = pick(cam->pitch), y = pick(cam->yaw), d = pick(cam->distance);
    const float ox = pick(cam->focus[0]), oy = pick(cam->focus[1]);
    const float sy = std::sin(y), cy = std::cos(y), sp = std::sin(p), cp = std::cos(p);
    *lookAt = Vector3{anchor->x + ox * sy, anchor->y + ox * cy, anchor->z - oy};
    *eye = Vector3{lookAt->x + d * sy * cp, lookAt->y + d * cy * cp, lookAt->z - d * sp};
}

float UiPregameCameraProjectY(const UiPregameCamera* cam, const Vector3* anchor, float aspect,
                              const Vector3* point) {
    Vector3 eye, at;
    UiPregameCameraPose(cam, anchor, 1, &eye, &at);
    Vector3 f{at.x - eye.x, at.y - eye.y, at.z - eye.z};
    const float fn = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (fn <= 0) return 0;
    f = Vector3{f.x / fn, f.y / fn, f.z / fn};
    // The view's up (world -z) made square to the viewing direction.
    Vector3 u{f.z * f.x, f.z * f.y, f.z * f.z - 1};
    const float un = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // Zero when looking straight up or down, where no screen-up direction exists.
    if (un <= 0) return 0;
    u = Vector3{u.x / un, u.y / un, u.z / un};
    const Vector3 d{point->x - eye.x, point->y - eye.y, point->z - eye.z};
    const float depth = d.x * f.x + d.y * f.y + d.z * f.z;
    const float t = std::tan(cam->fov.target / 2);
    if (depth <= 0 || t <= 0) return 0;
    // The field of view spans the diagonal: the vertical half-angle's tangent
    // is t / sqrt(aspect^2 + 1).
    const float height = d.x * u.x + d.y * u.y + d.z * u.z;
    // At 4:3 and 75 degrees the vertical tangent is 0.767 / 1.667 = 0.46, so a point 46 units
    // above the axis at depth 100 lands at 1, the top edge.
    return height / depth * std::sqrt(aspect * aspect + 1) / t;
}

// A character that fits is centred; a taller one is framed from its top down. With h 100 and v 80,
// the close mode gives 68, leaving a tenth of the view above the head, and the others give 60,
// with the head at the edge.
float UiPregameCameraFocusHeight(uint32_t mode, float h, float v) {
    if (mode == UI_PREGAME_CAMERA_CLOSE) return 0.8f * v >= h ? 0.5f * h : h - 0.4f * v;
    return h <= v ? 0.5f * h : h - 0.5f * v;
}

void UiPregameCameraTurn(UiPregameCamera* cam, float dx, float dy) {
    const uint32_t rights = UiPregameCameraRights(cam->mode);
    if ((rights & UI_PREGAME_RIGHT_YAW) && dx != 0) {
        float a = cam->yaw.value + dx * kYawPerUnit;
        // Into [-pi, pi].
        while (a > kPi) a -= 2 * kPi;
        while (a < -kPi) a += 2 * kPi;
        cam->yaw.value = cam->yaw.target = a;
    }
    if ((rights & UI_PREGAME_RIGHT_PITCH) && dy != 0) {
        // Starts from the value on screen, not the target, so a drag takes over a running glide.
        // The limits are about -14 and 54 degrees: from 0.7, a dy of -0.25 would give 1.09 and is
        // held at 0.942.
        float a = cam->pitch.value + dy * kPitchPerUnit;
        a = a < kPitchLow ? kPitchLow : (a > kPitchHigh ? kPitchHigh : a);
        cam->pitch.value = cam->pitch.target = a;
    }
}

void UiPregameCameraZoom(UiPregameCamera* cam, float zoom) {
    if (!(UiPregameCameraRights(cam->mode) & UI_PREGAME_RIGHT_ZOOM)) return;
    // A negative zoom moves closer: 100 with -20 stops at 85.
    float d = cam->distance.value + zoom;
    d = d < kDistanceLow ? kDistanceLow : (d > kDistanceHigh ? kDistanceHigh : d);
    cam->distance.value = cam->distance.target = d;
}
