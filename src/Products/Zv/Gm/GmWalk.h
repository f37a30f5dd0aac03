#pragma once
// Walking: the movement keys (forward, backward, strafing, turning, auto-run,
// about face), walking toward the point under the mouse while the left
// button is held with another, and click-to-move, turned into the character
// client's movement requests. The game view runs GmWalkUpdate on every time
// tick when not observing. Sending is rate-limited: a new direction goes out
// when the input changes, else only when it drifted; mouse steering sends
// its first request 750 ms after the walk began, then at most every 250 ms.

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/frame/FrFrame.h"
#include "client/game/CharCliMove.h"

// Input actions of walking.
enum : uint32_t {
    GM_ACTION_STRAFE_LEFT = 145,
    GM_ACTION_STRAFE_RIGHT = 146,
    GM_ACTION_TURN_LEFT = 162,
    GM_ACTION_TURN_RIGHT = 163,
    GM_ACTION_BACKWARD = 172,
    GM_ACTION_FORWARD = 173,
    GM_ACTION_ABOUT_FACE = 177,
    GM_ACTION_AUTO_RUN = 183,
};

// Camera requests walking keeps: 3 walking, 5 mouse steering.
constexpr uint32_t GM_CAM_REQUEST_WALKING = 3;
constexpr uint32_t GM_CAM_REQUEST_STEERING = 5;

void GmWalkUpdate(float elapsed);
void GmWalkActionDown(uint32_t action, bool* handled);
void GmWalkActionUp(uint32_t action, bool* handled);
// The player whose agent walks (0: walking off); resets the state.
void GmWalkSetPlayer(uint32_t player);
uint32_t GmWalkGetPlayer();
void GmWalkShutdown();
void GmWalkReset();
void GmWalkSetDoubleTap(bool on);
void GmWalkBindActions(FrameId view);
void GmWalkForceUpdate();
void GmWalkClearAutoRun();
void GmWalkMouseStart();
void GmWalkMouseMove(const float pos[2]);
void GmWalkMouseButtons(uint32_t mask, bool pressed);
void GmWalkMouseEnd();
void GmWalkClickToMove(const float pos[2]);
// The ground point under a view position (-1..1): true with the point and its plane.
bool GmWalkPickGround(const float pos[2], Vector3* hit, uint32_t* plane);
void GmWalkGoTo(const CharCliMapPoint* point);
void GmWalkToPoint(const CharCliMapPoint* point);
// Whether a drift d (with |d|^2 = deviation) after elapsed ms is resent.
bool GmWalkShouldResend(uint32_t elapsedMs, float deviationSquared);
// The direction walking sends for the axes (forward -1..1, strafe -1..1) and
// a facing: forward x f, strafe x the right-hand perpendicular, or their
// normalised sum with the forward part doubled when walking forward.
CharCliVector2 GmWalkDirection(int32_t forward, int32_t strafe, CharCliVector2 facing);
// The turn's scale while walking, by how long the turn keys are held.
float GmWalkTurnScale(float heldSeconds);

// The millisecond clock walking reads (null: the context's clock); tests set their own.
void GmWalkSetClock(uint32_t (*clock)());
