/*
 * Keeps the held movement keys, mouse buttons and pointer position in one static state and turns
 * them into turn, direction, point and stop requests to the character client. The input handlers
 * mostly record what is down; GmWalkUpdate reads it and takes the first path that applies: mouse
 * steering, a pending about face, then the key axes. The last goal is shared by key walking,
 * steering and click-to-move, and serves both to drop repeated requests and to measure drift.
 * GmWalkSetPlayer has to come first, since updates and click-to-move do nothing while playerId is
 * 0.
 */
#include "Products/Zv/Gm/GmWalk.h"

#include <cmath>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/Map/MapPick.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmView.h"
#include "client/core/EvtTimer.h"
#include "client/game/CharCli.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTurnRate = 2.0943952f;  // 120 degrees per second
constexpr float kWalkDistance = 768.0f;
constexpr uint32_t kTapSlots = 7;
constexpr float kTapSeconds = 0.2f;
constexpr uint32_t kBindFlags = 4;

// Indices into GmWalkState::keys, whose size must cover the last of them.
enum : uint32_t { kAutoRun, kForward, kBackward, kStrafeLeft, kStrafeRight, kTurnLeft, kTurnRight };
// While kFlagPaused is set, GmWalkUpdate sends no steering or axis movement; the next walking key
// press clears it.
enum : uint32_t { kFlagDoubleTap = 1, kFlagPaused = 2 };
enum : uint32_t { kMouseWalk = 1, kMouseMiddle = 2, kMouseRight = 4 };

struct GmWalkState {
    uint32_t keys[7];
    uint32_t walkFlags;
    uint32_t playerId;
    uint32_t moving;
    // Seconds of turning while walking, which picks the turn scale; infinite once the character
    // has turned in place.
    float turnTime;
    float mousePos[2];
    float lastGoal[2];
    // -1 marks a goal made from a direction; a goal from GmWalkToPoint stores the point's own
    // plane.
    int32_t lastGoalPlane;
    uint32_t lastGoalSpare;
    // Nonzero while a double-tap window is open; the index is also the timer's value, 1 for
    // forward and 2 for backward.
    uint32_t tapFlags[kTapSlots];
    uint32_t lastSendTime;
    float lastTurnSent, lastTurnCos, lastTurnSin;
    // 0 means no steering is armed, which is why pStamp never returns 0.
    uint32_t lastMouseSend;
    // aboutFace is the pending request, used up by the next update that reaches it; aboutFaceTime
    // outlives it to keep the walking camera request up.
    uint32_t aboutFace, aboutFaceTime;
    uint32_t mouseFlags;
    uint32_t mouseSentOnce;
    // Axes of the last update that ran unpaused, compared with the new ones to detect a change.
    int32_t prevForward, prevStrafe;
    float lastTurn;
};

// Zeroed on first use. The goal only becomes infinite with a reset, and GmWalkSetPlayer does one
// before it stores a player, so no update walks on the zeroed goal.
GmWalkState& pState() {
    static GmWalkState s{};
    return s;
}

// Returns a reference to the stored function pointer, so that GmWalkSetClock can assign through
// it.
uint32_t (*&pClock())() {
    static uint32_t (*clock)() = nullptr;
    return clock;
}

uint32_t pNow() { return pClock() ? pClock()() : TimeGetMs(); }
// Stamps that mean "set" are at least 1.
uint32_t pStamp() {
    const uint32_t t = pNow();
    return t ? t : 1;
}

bool pFreeLook() { return GmCamIsFreeLook() != 0; }

// The camera's horizontal view direction, normalised (0, 0 when level with
// nothing). Walking steers along what the player sees, the reverse view included.
CharCliVector2 pViewDirection() {
    Vector3 v{0, 0, 0};
    GmCamGetViewVector(&v, 1);
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len <= 0) return {0, 0};
    return {v.x / len, v.y / len};
}

// Infinity equals no finite goal, so the next request is never taken for a repeat. It also makes
// the distance in GmWalkUpdate non-finite, which forces a fresh send there.
void pClearGoal() {
    GmWalkState& s = pState();
    s.lastGoal[0] = s.lastGoal[1] = kInf;
    s.lastGoalPlane = 0;
    s.lastGoalSpare = 0;
}

// The walk flags and the player survive; callers that want them gone clear them afterwards, as
// GmWalkShutdown does.
void pResetAll() {
    GmWalkState& s = pState();
    const uint32_t flags = s.walkFlags, player = s.playerId;
    s = GmWalkState{};
    s.walkFlags = flags;
    s.playerId = player;
    pClearGoal();
}

// Closes the tap window whose slot the timer carries. A missing payload maps to kTapSlots, so it
// fails the assert instead of indexing the array.
void pTapTimer(const EvtDispatchInfo*, const void* data) {
    const auto* call = static_cast<const EvtTimerCall*>(data);
    const uint32_t slot = call ? call->value : kTapSlots;
    ASSERTMSG(slot < kTapSlots, "GmWalk: a tap window slot out of range");
    GmWalkState& s = pState();
    if (s.walkFlags & kFlagDoubleTap) s.tapFlags[slot] = 0;
}

// Only queues the turn; GmWalkUpdate carries it out. The backward tap window is closed first so
// that a further tap starts a new pair, and the request is dropped while a mouse button or mouse
// walk is active.
void pAboutFace() {
    GmWalkState& s = pState();
    if (s.tapFlags[2]) {
        s.tapFlags[2] = 0;
        EvtTimerKill(pTapTimer, 2);
    }
    if ((s.mouseFlags & 7) == 0) {
        s.aboutFace = 1;
        s.aboutFaceTime = pStamp();
    }
}

void pSendTurn(float turn) {
    GmWalkState& s = pState();
    // Exact comparison suffices, because the turn is 0, 1 or -1 times one of the fixed steps of
    // GmWalkTurnScale.
    if (turn == s.lastTurnSent) return;
    s.lastTurnSent = turn;
    s.lastTurnCos = std::cos(turn);
    s.lastTurnSin = std::sin(turn);
    CharCliTurn(turn);
}

// Projects a goal along the normalised direction and passes the walk on unless that goal was the
// last one. From (100, 50) with direction (3, 4) and distance 768, the unit vector is (0.6, 0.8)
// and the goal (560.8, 664.4). A zero direction is ignored.
void pSendDirection(const AgPosition& pos, CharCliVector2 dir, float distance, int32_t forward,
                    int32_t strafe, bool send) {
    GmWalkState& s = pState();
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (len <= 0) return;
    const CharCliVector2 n{dir.x / len, dir.y / len};
    const float goal[2] = {pos.x + n.x * distance, pos.y + n.y * distance};
    if (goal[0] == s.lastGoal[0] && goal[1] == s.lastGoal[1] && s.lastGoalPlane == -1) return;
    // With send false the old goal stays, so later drift is still measured against the direction
    // last sent.
    if (send) {
        s.lastGoal[0] = goal[0];
        s.lastGoal[1] = goal[1];
        s.lastGoalPlane = -1;
    }
    CharCliWalkDirection(&n, forward, distance, strafe, send);
}

// Forgetting the goal lets the same direction or point be requested again after the stop.
void pStop() {
    pClearGoal();
    CharCliStopMoving();
}

void pSteeringOff() {
    GmWalkState& s = pState();
    s.mouseSentOnce = 0;
    GmCamSetRequest(GM_CAM_REQUEST_STEERING, 0);
    pStop();
}

// The world point under a view position: 1 with the point and its plane.
bool pPick(const float pos[2], Vector3* hit, uint32_t* plane) {
    // Clicks and steering arrive between frames: unproject through the camera.
    const CGmViewCameraScope camera;
    // Depth 0 and depth 1 give the two ends of the view ray that is tested against the map.
    Vector3 from{}, to{};
    GrTransUnproject(&from, 0, pos[0], pos[1]);
    GrTransUnproject(&to, 1, pos[0], pos[1]);
    return MapPickSegment(&from, &to, hit, plane) != 0;
}

// Returns 0 when no player is set or the controlled agent is missing or invalid, and GmWalkUpdate
// then leaves all state untouched.
uint32_t pWalker() {
    const GmWalkState& s = pState();
    if (s.playerId == 0) return 0;
    const uint32_t agent = CharCliGetControlledAgentId();
    return agent && AgAgentIsValid(agent) ? agent : 0;
}

// Tells the camera only when the walking state flips. Within 500 ms of an about face any call
// counts as movement, so the update that turns the character does not report it as standing. The
// unsigned subtraction stays right when the clock wraps.
void pFinish(bool movement) {
    GmWalkState& s = pState();
    if (s.aboutFaceTime) {
        if (pNow() - s.aboutFaceTime < 500)
            movement = true;
        else
            s.aboutFaceTime = 0;
    }
    if ((movement ? 1u : 0u) != s.moving) {
        GmCamSetRequest(GM_CAM_REQUEST_WALKING, movement ? 1 : 0);
        s.moving = movement ? 1 : 0;
    }
}

}  // namespace

// With facing (1, 0) the right-hand perpendicular is (0, -1). Forward plus right gives (2, -1),
// normalised to about (0.894, -0.447), some 27 degrees off the facing; backward plus right gives
// an even 45 degrees. A single axis is not normalised, so its result has unit length only if the
// facing has.
CharCliVector2 GmWalkDirection(int32_t forward, int32_t strafe, CharCliVector2 f) {
    const CharCliVector2 p{f.y, -f.x};
    if (strafe == 0) return {forward * f.x, forward * f.y};
    if (forward == 0) return {strafe * p.x, strafe * p.y};
    const float k = forward == 1 ? 2.0f : 1.0f;
    CharCliVector2 d{k * forward * f.x + strafe * p.x, k * forward * f.y + strafe * p.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    if (len > 0) d = {d.x / len, d.y / len};
    return d;
}

// Walking turns start slowly and speed up in steps: after 0.6 s the scale is 0.565, or about 68 of
// the full 120 degrees per second.
float GmWalkTurnScale(float held) {
    if (held < 0.5f) return 0.425f;
    if (held < 0.75f) return 0.565f;
    if (held < 1.0f) return 0.752f;
    return 1.0f;
}

// For two unit vectors the squared difference is 2 - 2cos(angle), so 0.268 is about 30 degrees and
// 0.0003 about 1 degree. Large drift goes out after 250 ms, small drift waits for 500 ms.
bool GmWalkShouldResend(uint32_t elapsedMs, float d2) {
    if (elapsedMs < 250) return false;
    if (elapsedMs < 500) return d2 >= 0.268f;
    return d2 >= 0.0003f;
}

void GmWalkUpdate(float dt) {
    GmWalkState& s = pState();
    const uint32_t agent = pWalker();
    if (!agent) return;
    AgPosition pos{};
    AgAgentGetPosition(&pos, agent);
    CharCliVector2 facing{};
    CharCliGetFacing(&facing);
    const bool paused = (s.walkFlags & kFlagPaused) != 0;
    const uint32_t now = pNow();

    // Mouse steering.
    if ((s.mouseFlags & kMouseWalk) && !(s.mouseFlags & (kMouseMiddle | kMouseRight)) &&
        s.lastMouseSend) {
        const uint32_t since = now - s.lastMouseSend;
        // The first request waits 750 ms, which leaves time for a plain click to end; later ones
        // wait 250 ms.
        if (since < 750 && (!s.mouseSentOnce || since < 250)) {
            pFinish(false);
            return;
        }
        if (!paused) {
            Vector3 hit{};
            uint32_t plane = 0;
            if (pPick(s.mousePos, &hit, &plane))
                pSendDirection(pos, {hit.x - pos.x, hit.y - pos.y}, kWalkDistance, 1, 0, true);
        }
        // Done even when the pick missed or walking is paused, so a failed pick is retried at the
        // 250 ms pace and not on every update.
        if (!s.mouseSentOnce) GmCamSetRequest(GM_CAM_REQUEST_STEERING, 1);
        s.mouseSentOnce = 1;
        s.lastMouseSend = pStamp();
        pFinish(false);
        return;
    }

    // About face: turn away from the camera.
    if (s.aboutFace) {
        s.aboutFace = 0;
        const CharCliVector2 v = pViewDirection();
        const CharCliVector2 back{-v.x, -v.y};
        pSendTurn(0);
        // A walk of just 2 units starts the character off away from the camera; the turn is zeroed
        // first so that no earlier turning carries on.
        pSendDirection(pos, back, 2.0f, 1, 0, true);
        CharCliSetFacing(&back);
        pFinish(false);
        return;
    }

    // The axes.
    const bool mouseTurn = (s.mouseFlags & kMouseRight) && !pFreeLook();
    int32_t forward = 0;
    // Left and right mouse buttons together walk forward. Auto-run and forward never add up, and
    // backward cancels either to 0.
    if (s.keys[kAutoRun] || s.keys[kForward] ||
        (s.mouseFlags & (kMouseWalk | kMouseRight)) == (kMouseWalk | kMouseRight))
        forward = 1;
    if (s.keys[kBackward]) forward -= 1;
    int32_t strafe = int32_t(s.keys[kStrafeRight]) - int32_t(s.keys[kStrafeLeft]);
    float turn = 0;
    if (mouseTurn) {
        strafe += int32_t(s.keys[kTurnRight]) - int32_t(s.keys[kTurnLeft]);
    } else {
        AgVector2 motion{};
        AgAgentGetVelocity(&motion, agent);
        const bool inMotion = motion.x != 0 || motion.y != 0;
        // With no axis held but the agent still moving, as on a click-to-move walk, the turn keys
        // are ignored so they do not disturb that walk.
        if (!(forward == 0 && strafe == 0 && inMotion))
            turn = float(s.keys[kTurnLeft]) - float(s.keys[kTurnRight]);
    }
    // Nothing is held and nothing was before. Going on would gain nothing, and a walk toward a
    // clicked point is left alone.
    if (forward == 0 && strafe == 0 && turn == 0 && s.prevForward == 0 && s.prevStrafe == 0 &&
        s.lastTurn == 0)
        return;
    if (turn != 0 && s.lastTurn == 0) GmCamNoteKeyboardMove();
    const bool movement = forward != 0 || strafe != 0 || turn != 0;

    // Facing and direction.
    if (!paused && (forward != 0 || strafe != 0) && !s.moving && !pFreeLook()) {
        const CharCliVector2 v = pViewDirection();
        if (v.x != 0 || v.y != 0) {
            CharCliSetFacing(&v);
            facing = v;
        }
    }
    if (turn == 0) {
        s.turnTime = 0;
    } else if (forward == 0 && strafe == 0) {
        // Infinity plus dt stays infinite, so a walk begun during a turn in place keeps the full
        // turn rate until the turn ends.
        s.turnTime = kInf;
    } else {
        turn *= GmWalkTurnScale(s.turnTime);
        s.turnTime += dt;
    }
    if (!paused && turn != 0) {
        // A positive turn is counterclockwise, to the left. At full scale a 0.1 s step turns 12
        // degrees.
        const float angle = std::atan2(facing.y, facing.x) + turn * dt * kTurnRate;
        facing = {std::cos(angle), std::sin(angle)};
        CharCliSetFacing(&facing);
    }
    const CharCliVector2 dir = GmWalkDirection(forward, strafe, facing);

    // Sending.
    if (!paused) {
        bool sent = false;
        const bool turnChanged = turn != s.lastTurnSent;
        // Axes unchanged and no turn just released. A released turn goes to the last branch, which
        // sends the final direction at once.
        if (forward == s.prevForward && strafe == s.prevStrafe && (s.lastTurn == 0 || turn != 0)) {
            if (forward == 0 && strafe == 0) {
                if (turnChanged) {
                    pSendTurn(turn);
                    sent = true;
                }
            } else if (turnChanged) {
                pSendTurn(turn);
                pSendDirection(pos, dir, kWalkDistance, forward, strafe, true);
                sent = true;
            } else {
                // Drift is the gap between the wanted direction and the heading from here to the
                // last goal.
                const float gx = s.lastGoal[0] - pos.x, gy = s.lastGoal[1] - pos.y;
                const float far2 = gx * gx + gy * gy;
                // 65536 is 256 squared. A goal 768 units ahead is renewed after about 512 units of
                // straight walking, before the character can reach it; a cleared goal is renewed
                // at once.
                if (std::isfinite(far2) && far2 >= 65536.0f) {
                    const float glen = std::sqrt(far2);
                    const float dx = dir.x - gx / glen, dy = dir.y - gy / glen;
                    const float dev = dx * dx + dy * dy;
                    const uint32_t since = now - s.lastSendTime;
                    if (GmWalkShouldResend(since, dev)) {
                        pSendDirection(pos, dir, kWalkDistance, forward, strafe, true);
                        sent = true;
                    } else if (since > 49 && dev >= 0.0003f) {
                        // Drift too small or too early to send is still passed on with send false,
                        // at least 50 ms after the last send; lastSendTime is left alone, so the
                        // resend limits keep counting.
                        pSendDirection(pos, dir, kWalkDistance, forward, strafe, false);
                    }
                } else {
                    pSendDirection(pos, dir, kWalkDistance, forward, strafe, true);
                    sent = true;
                }
            }
        } else {
            if (turnChanged) {
                pSendTurn(turn);
                sent = true;
            }
            if (forward == 0 && strafe == 0) {
                pStop();
            } else {
                pSendDirection(pos, dir, kWalkDistance, forward, strafe, true);
            }
            sent = true;
        }
        if (sent) s.lastSendTime = now;
        s.prevStrafe = strafe;
        s.lastTurn = turn;
        s.prevForward = forward;
    }
    pFinish(movement);
}

// Pressing one of a pair clears its opposite, so the latest press wins.
void GmWalkActionDown(uint32_t action, bool* handled) {
    GmWalkState& s = pState();
    *handled = true;
    const bool tap = (s.walkFlags & kFlagDoubleTap) != 0;
    switch (action) {
        case GM_ACTION_STRAFE_LEFT:
            s.keys[kStrafeLeft] = 1;
            s.keys[kStrafeRight] = 0;
            break;
        case GM_ACTION_STRAFE_RIGHT:
            s.keys[kStrafeRight] = 1;
            s.keys[kStrafeLeft] = 0;
            break;
        case GM_ACTION_TURN_LEFT:
            s.keys[kTurnLeft] = 1;
            s.keys[kTurnRight] = 0;
            break;
        case GM_ACTION_TURN_RIGHT:
            s.keys[kTurnRight] = 1;
            s.keys[kTurnLeft] = 0;
            break;
        case GM_ACTION_BACKWARD:
            // A second press inside the 0.2 s window becomes an about face and does not set the
            // backward key.
            if (tap && s.tapFlags[2]) {
                pAboutFace();
                break;
            }
            if (tap) {
                s.tapFlags[2] = 1;
                EvtTimerSet(pTapTimer, 2, kTapSeconds);
            }
            s.keys[kBackward] = 1;
            s.keys[kAutoRun] = s.keys[kForward] = 0;
            break;
        case GM_ACTION_FORWARD:
            if (!tap) {
                s.keys[kForward] = 1;
                s.keys[kAutoRun] = s.keys[kBackward] = 0;
                break;
            }
            // The first tap walks and opens the window; a second one inside it switches to
            // auto-run and closes the window, so a third tap starts over.
            if (s.tapFlags[1]) {
                EvtTimerKill(pTapTimer, 1);
                s.keys[kAutoRun] = 1;
                s.keys[kForward] = s.keys[kBackward] = 0;
            } else {
                EvtTimerSet(pTapTimer, 1, kTapSeconds);
                s.keys[kForward] = 1;
                s.keys[kAutoRun] = s.keys[kBackward] = 0;
            }
            s.tapFlags[1] = !s.tapFlags[1];
            break;
        case GM_ACTION_ABOUT_FACE:
            pAboutFace();
            break;
        case GM_ACTION_AUTO_RUN:
            s.keys[kAutoRun] = !s.keys[kAutoRun];
            s.keys[kForward] = s.keys[kBackward] = 0;
            break;
        // Actions not handled here return before the pause is lifted.
        default:
            *handled = false;
            return;
    }
    s.walkFlags &= ~kFlagPaused;
}

void GmWalkActionUp(uint32_t action, bool* handled) {
    GmWalkState& s = pState();
    // Releasing one of a pair hands over to the partner when a key of its is still down.
    uint32_t self = 0, other = 0, partner = 0;
    switch (action) {
        case GM_ACTION_STRAFE_LEFT:
            self = kStrafeLeft, other = kStrafeRight, partner = 146;
            break;
        case GM_ACTION_STRAFE_RIGHT:
            self = kStrafeRight, other = kStrafeLeft, partner = 145;
            break;
        case GM_ACTION_TURN_LEFT:
            self = kTurnLeft, other = kTurnRight, partner = 163;
            break;
        case GM_ACTION_TURN_RIGHT:
            self = kTurnRight, other = kTurnLeft, partner = 162;
            break;
        case GM_ACTION_BACKWARD:
            self = kBackward, other = kForward, partner = 173;
            break;
        case GM_ACTION_FORWARD:
            self = kForward, other = kBackward, partner = 172;
            break;
        default:
            *handled = false;
            return;
    }
    *handled = true;
    // Hold left, press right, then release right: left is read from its key again and resumes.
    // Auto-run is not touched, so it outlasts the release of the forward key.
    s.keys[self] = 0;
    s.keys[other] = GmActionKeyHeld(partner);
}

void GmWalkSetPlayer(uint32_t player) {
    GmWalkReset();
    pState().playerId = player;
}

uint32_t GmWalkGetPlayer() { return pState().playerId; }

void GmWalkShutdown() {
    GmWalkReset();
    GmWalkState& s = pState();
    s.walkFlags = 0;
    s.playerId = 0;
}

// The camera requests are withdrawn first, because the reset wipes the fields that tell which of
// them are active.
void GmWalkReset() {
    GmWalkState& s = pState();
    if (s.moving) GmCamSetRequest(GM_CAM_REQUEST_WALKING, 0);
    if (s.mouseSentOnce) GmCamSetRequest(GM_CAM_REQUEST_STEERING, 0);
    pResetAll();
}

// Timers still pending do no harm after switching off, as pTapTimer ignores them without the flag.
void GmWalkSetDoubleTap(bool on) {
    GmWalkState& s = pState();
    if (on) {
        s.walkFlags |= kFlagDoubleTap;
    } else {
        s.walkFlags &= ~kFlagDoubleTap;
        for (uint32_t& t : s.tapFlags) t = 0;
    }
}

void GmWalkBindActions(FrameId view) {
    for (uint32_t a : {145u, 146u, 162u, 163u, 172u, 173u, 177u, 183u})
        FrBindAction(view, a, kBindFlags);
}

// Runs one update with no time passed and leaves the pause set, so keys still held do not override
// the walk a caller such as GmWalkGoTo starts next.
void GmWalkForceUpdate() {
    GmWalkState& s = pState();
    s.walkFlags |= kFlagPaused;
    s.keys[kAutoRun] = 0;
    GmWalkUpdate(0);
}

void GmWalkClearAutoRun() { pState().keys[kAutoRun] = 0; }

void GmWalkMouseStart() {
    GmWalkState& s = pState();
    if (s.playerId == 0) return;
    s.walkFlags &= ~kFlagPaused;
    s.keys[kAutoRun] = 0;
    s.mouseFlags |= kMouseWalk;
    s.mousePos[0] = s.mousePos[1] = 0;
    // Steering stays unarmed until GmWalkMouseMove stamps a time.
    s.lastMouseSend = 0;
    s.aboutFace = s.aboutFaceTime = 0;
}

void GmWalkMouseMove(const float pos[2]) {
    GmWalkState& s = pState();
    const float dx = pos[0] - s.mousePos[0], dy = pos[1] - s.mousePos[1];
    // Measured from the last accepted position, so slow movement adds up until it passes the
    // threshold of about 0.032.
    if (dx * dx + dy * dy < 0.001f) return;
    s.mousePos[0] = pos[0];
    s.mousePos[1] = pos[1];
    if (s.mouseFlags & kMouseWalk) {
        // Until the first steering request each accepted move restarts the 750 ms wait; afterwards
        // moves only change the target.
        if (!s.mouseSentOnce) s.lastMouseSend = pStamp();
        s.walkFlags &= ~kFlagPaused;
        s.keys[kAutoRun] = 0;
    }
}

void GmWalkMouseButtons(uint32_t mask, bool pressed) {
    GmWalkState& s = pState();
    // The walk bit belongs to the start and end calls and is kept; the other two are replaced by
    // the mask.
    s.mouseFlags = (s.mouseFlags & kMouseWalk) | (mask & (kMouseMiddle | kMouseRight));
    if (pressed) {
        s.walkFlags &= ~kFlagPaused;
    } else if (s.walkFlags & kFlagPaused) {
        return;
    }
    if ((s.mouseFlags & (kMouseMiddle | kMouseRight)) && s.mouseSentOnce) pSteeringOff();
}

void GmWalkMouseEnd() {
    GmWalkState& s = pState();
    s.mousePos[0] = s.mousePos[1] = 0;
    s.mouseFlags &= ~kMouseWalk;
    s.lastMouseSend = 0;
    // A paused walk is left running, since pSteeringOff would also stop the character.
    if (!(s.walkFlags & kFlagPaused) && s.mouseSentOnce) pSteeringOff();
}

void GmWalkClickToMove(const float pos[2]) {
    GmWalkState& s = pState();
    if (s.playerId == 0) return;
    // Settles the old input first; the pause it sets is lifted right away so that holding the
    // button can go on to steering.
    GmWalkForceUpdate();
    s.walkFlags &= ~kFlagPaused;
    s.mouseFlags |= kMouseWalk;
    s.mousePos[0] = pos[0];
    s.mousePos[1] = pos[1];
    s.lastMouseSend = pStamp();
    s.aboutFace = s.aboutFaceTime = 0;
    s.keys[kAutoRun] = 0;
    Vector3 hit{};
    uint32_t plane = 0;
    // On a miss no walk starts, but steering stays armed for a button that is still held.
    if (!pPick(pos, &hit, &plane)) return;
    const CharCliMapPoint point{hit.x, hit.y, plane};
    GmWalkToPoint(&point);
}

// Drops a repeat of the current goal, plane included. It does not check the player itself;
// GmWalkClickToMove and GmWalkGoTo do so before calling.
void GmWalkToPoint(const CharCliMapPoint* point) {
    GmWalkState& s = pState();
    if (point->x == s.lastGoal[0] && point->y == s.lastGoal[1] &&
        static_cast<int32_t>(point->plane) == s.lastGoalPlane)
        return;
    s.lastGoal[0] = point->x;
    s.lastGoal[1] = point->y;
    s.lastGoalPlane = static_cast<int32_t>(point->plane);
    CharCliWalkToPoint(point);
}

void GmWalkGoTo(const CharCliMapPoint* point) {
    if (pState().playerId == 0) return;
    GmWalkForceUpdate();
    GmWalkToPoint(point);
}

void GmWalkSetClock(uint32_t (*clock)()) { pClock() = clock; }

bool GmWalkPickGround(const float pos[2], Vector3* hit, uint32_t* plane) {
    return pPick(pos, hit, plane);
}
