#pragma once
// The in-game camera: one object for the whole client, owned by the game
// view, which asks it every frame for the eye, the look-at point and the
// field of view. It follows one agent (or a map marker); one of nine modes,
// chosen from ten requests by a fixed priority, says where it wants to be,
// and the rig (GmCamRig.h) smooths that into terrain-safe positions.
//
//   GmCamFollowAgent(AvGetFocusAgent());
//   GmCamSetRequest(3, 1);                 // walking: chase mode
//   GmCamUpdate(&eye, &lookAt, dt, &fov);  // each frame
//
// World z points down; angles are radians; times are seconds.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Cam/GmCamRig.h"

// Mode ids the requests select.
enum : uint32_t {
    GM_CAM_MODE_FOLLOW = 0,
    GM_CAM_MODE_CINEMATIC = 1,
    GM_CAM_MODE_ORBIT = 2,
    GM_CAM_MODE_FREE = 3,
    GM_CAM_MODE_CHASE = 4,
    GM_CAM_MODE_TRAIL = 5,
    GM_CAM_MODE_OVERVIEW = 6,
    GM_CAM_MODE_OBSERVER = 7,
    GM_CAM_MODE_PAIR = 8,
};

constexpr uint32_t GM_CAM_REQUESTS = 10;

// The mode interface: the rig is the camera's own.
struct GmCamMode {
public:
    virtual ~GmCamMode() = default;
    // Moves the rig for this frame: 0 when the mode cannot run (the view stays).
    virtual uint32_t Update(GmCamRig& rig, float dt, uint32_t agentId) = 0;
    virtual void OnBuffAdded(uint32_t skillId) { (void)skillId; }
    virtual void Leave(GmCamRig& rig) { (void)rig; }
    virtual void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) {
        rig.OnMouseMove(flags, delta);
    }
    virtual void OnWheel(GmCamRig& rig, int32_t clicks) { rig.OnWheel(clicks); }
    virtual void OnBuffRemoved(uint32_t skillId) { (void)skillId; }
};

// ---- The camera's operations

void GmCamUpdate(Vector3* eye, Vector3* lookAt, float dt, float* fov);
void GmCamGetView(Vector3* eye, Vector3* lookAt, float* fov);
void GmCamGetViewVector(Vector3* out, uint32_t allowReverse);
// The camera for a map entered at point facing yaw; nothing is stored.
void GmCamGetDefaultView(const Vector2& point, Vector3* eye, float yaw, Vector3* lookAt);
void GmCamFollowAgent(uint32_t agentId);
void GmCamFollowMarker(uint32_t markerId);
void GmCamForgetAgent(uint32_t agentId);
void GmCamClear();
void GmCamSetRequest(uint32_t index, uint32_t value);
uint32_t GmCamGetRequest(uint32_t index);
void GmCamSetReverse(uint32_t on);
void GmCamSetFreeLook(uint32_t on);
uint32_t GmCamIsFreeLook();
void GmCamSetInvertMouse(uint32_t on);
void GmCamMouseMove(uint32_t flags, const Vector2& delta);
void GmCamWheel(int32_t clicks);
void GmCamNoteKeyboardMove();
void GmCamNoteClickMove();
void GmCamNoteTargetLook();
// The payload of the character client's effect-added event.
struct GmCamBuffEvent {
    uint32_t agentId;
    uint32_t skillId;
    uint32_t word;
    uint32_t buffId;
};
void GmCamOnBuffAdded(const GmCamBuffEvent* event);
void GmCamOnBuffRemoved(uint32_t buffId);
void GmCamShake(float amplitude, float duration);
void GmCamShakeSmooth(float amplitude, float period, float duration);
// Binds the free camera's input codes to the frame.
void GmCamBindFreeKeys(uint32_t frame);
void GmCamFreeKeyDown(uint32_t inputCode, uint32_t* handled);
void GmCamFreeKeyUp(uint32_t inputCode, uint32_t* handled);

// ---- Reads for the modes and tests

uint32_t GmCamGetModeId();
// The mode object, null between a clear and the next rebuild.
GmCamMode* GmCamGetMode();
GmCamRig& GmCamGetRig();
uint32_t GmCamGetFreeKeys();
float GmCamGetFreeSpeed();
// First person, shared by the player modes.
uint32_t& GmCamFirstPerson();
float& GmCamFirstPersonExit();
uint32_t GmCamGetFadedAgent();
uint8_t GmCamGetFadeAlpha();

// The free camera's report line: the rig's look-at point and eye, the eye's
// heading around the look-at point and its elevation in degrees, the distance
// and the field of view in degrees.
constexpr uint32_t GM_CAM_REPORT_CHARS = 256;
void GmCamFreeReport(const GmCamRig& rig, char16_t* out, uint32_t n);

// The opacity of the followed character at a squared eye distance (255:
// no fade).
uint8_t GmCamFadeAlphaFor(float distanceSquared);
