/*
 * Turns walking, stopping and compass drawing by the controlled character into messages, and keeps
 * the related local state. The walking calls first turn the agent in the local agent world, so the
 * turn does not wait for an answer, and then send the request. CharCliWalkToPoint refuses all
 * points until CharCliMoveSetMapRect has supplied a rectangle. Changes of facing or camera only
 * raise a request, which CharCliMoveTakeUpdateRequest hands out once. The State is created on
 * first use and dropped by CharCliMoveShutdown.
 */
#include "client/game/CharCliMove.h"

#include <cmath>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

namespace {

// As both coordinates of a party flag, this means that no flag is set.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr uint32_t kApproachMs = 2500;

struct State {
    CharCliVector2 facing = {0, 0};
    float turn = 0;
    bool hasRect = false;
    float rect[4] = {};
    bool hasStop = false;
    // Meaningful only while hasStop is true.
    AgPosition lastStop = {};
    uint32_t approachAt = 0;
    bool approaching = false;
    uint32_t viewState = 0;
    uint32_t updateRequested = 0;
    CharCliPartyFlag flag = {kInf, kInf, 0, 0};
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Message words are integers, so floats travel as their bit pattern: 1.0 becomes 0x3F800000, where
// a conversion would send 1 and lose fractions.
uint32_t pBits(float f) {
    uint32_t b;
    MemCopy(&b, &f, 4);
    return b;
}

// The controlled agent when it may act and stands in the agent world, else 0.
uint32_t pActor() {
    const uint32_t agent = CharCliGetControlledAgentId();
    if (!agent || (CharCliGetStateFlags() & CHAR_STATE_BUSY)) return 0;
    return AgAgentIsValid(agent) ? agent : 0;
}

// Turns the agent toward a direction in the agent world, keeping its speed.
void pHeadLocally(uint32_t agent, float dx, float dy) {
    const float len = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that NaN is caught along with 0; either would spoil the division
    // below.
    if (!(len > 0)) return;
    AgPosition pos;
    AgVector2 vel;
    AgAgentGetPosition(&pos, agent);
    AgAgentGetVelocity(&vel, agent);
    const float speed = std::sqrt(vel.x * vel.x + vel.y * vel.y);
    const AgVector2 dir = {dx / len, dy / len};
    // Direction (3, 4) has length 5 and becomes (0.6, 0.8); at speed 10 the velocity is (6, 8). An
    // agent at rest only turns, since its speed stays 0.
    const AgVector2 v = {dir.x * speed, dir.y * speed};
    AgAgentSetMotion(agent, &pos, &v, &dir);
}

// The movement kind of (forward, strafe).
uint32_t pKind(int32_t forward, int32_t strafe) {
    static const uint32_t kKinds[3][3] = {
        // strafe 0, 1, -1
        {1, 3, 2},  // forward 1
        {4, 6, 5},  // forward -1
        {1, 8, 7},  // forward 0
    };
    // Only the signs count. Forward 1 with strafe -1 picks row 0, column 2, which is kind 2; with
    // both at 0 the kind is 1, as for plain forward.
    const uint32_t f = forward > 0 ? 0 : forward < 0 ? 1 : 2;
    const uint32_t s = strafe > 0 ? 1 : strafe < 0 ? 2 : 0;
    return kKinds[f][s];
}

}  // namespace

void CharCliMoveSetMapRect(float left, float top, float right, float bottom) {
    State& s = pS();
    // The negated comparisons also reject NaN and empty rectangles. A refused rectangle leaves the
    // previous one in force.
    if (!(left < right) || !(top < bottom) || !std::isfinite(left) || !std::isfinite(right) ||
        !std::isfinite(top) || !std::isfinite(bottom)) {
        LogPrintfA(kLogError, "CharCli: map rectangle ignored");
        return;
    }
    s.hasRect = true;
    s.rect[0] = left;
    s.rect[1] = top;
    s.rect[2] = right;
    s.rect[3] = bottom;
}

void CharCliGetFacing(CharCliVector2* out) {
    *out = CharCliGetControlledAgentId() ? pS().facing : CharCliVector2{0, 0};
}

void CharCliSetFacing(const CharCliVector2* dir) {
    // Without a controlled agent, or while it is busy, the old facing stays and no update is
    // requested.
    if (!CharCliGetControlledAgentId() || (CharCliGetStateFlags() & CHAR_STATE_BUSY)) return;
    if (!std::isfinite(dir->x) || !std::isfinite(dir->y)) return;
    pS().facing = *dir;
    pS().updateRequested = 1;
}

void CharCliTurn(float rate) {
    ASSERTMSG(rate >= -1.0f && rate <= 1.0f, "CharCli: turning rate out of range");
    pS().turn = rate;
}

float CharCliGetTurn() { return pS().turn; }

uint32_t CharCliWalkDirection(const CharCliVector2* dir, int32_t forward, float distance,
                              int32_t strafe, bool send) {
    const uint32_t agent = pActor();
    if (!agent || !std::isfinite(dir->x) || !std::isfinite(dir->y) || !std::isfinite(distance))
        return 0;
    pHeadLocally(agent, dir->x, dir->y);
    // Without send only the local turn is made, and that counts as success.
    if (!send) return 1;
    AgPosition pos;
    AgAgentGetPosition(&pos, agent);
    const uintptr_t w[] = {68,
                           pBits(pos.x),
                           pBits(pos.y),
                           pos.plane,
                           pBits(dir->x),
                           pBits(dir->y),
                           pKind(forward, strafe)};
    return CharMsgSend(w, 7);
}

uint32_t CharCliWalkToPoint(const CharCliMapPoint* point) {
    const State& s = pS();
    // The edges belong to the map, and a NaN coordinate fails these tests.
    if (!s.hasRect || !(point->x >= s.rect[0] && point->x <= s.rect[2]) ||
        !(point->y >= s.rect[1] && point->y <= s.rect[3]))
        return 0;
    const uint32_t agent = pActor();
    if (!agent) return 0;
    AgPosition pos;
    AgAgentGetPosition(&pos, agent);
    pHeadLocally(agent, point->x - pos.x, point->y - pos.y);
    const uintptr_t w[] = {69, pBits(point->x), pBits(point->y), point->plane};
    return CharMsgSend(w, 4);
}

uint32_t CharCliStopMoving() {
    // Does not go through pActor, so a busy character can still stop.
    const uint32_t agent = CharCliGetControlledAgentId();
    if (!agent || !AgAgentIsValid(agent)) return 0;
    State& s = pS();
    AgPosition pos;
    AgAgentGetPosition(&pos, agent);
    // Avoids repeating a stop at the same place. After a stop at (100, 200), one at (100.5, 200.9)
    // on the same plane is not sent, but one at (101, 200) is, as the difference must be below 1.
    if (s.hasStop && std::fabs(pos.x - s.lastStop.x) < 1.0f &&
        std::fabs(pos.y - s.lastStop.y) < 1.0f && pos.plane == s.lastStop.plane)
        return 0;
    s.hasStop = true;
    s.lastStop = pos;
    const uintptr_t w[] = {78, pBits(pos.x), pBits(pos.y), pos.plane};
    return CharMsgSend(w, 4);
}

void CharCliMoveTakeOrder(uint32_t kind, uint32_t targetAgentId) {
    if ((kind != 4 && kind != 50) || !AgAgentIsValid(targetAgentId)) return;
    // A further order restarts the approach time.
    pS().approachAt = TimeGetMs();
    pS().approaching = true;
}

uint32_t CharCliIsApproaching() {
    const State& s = pS();
    if (!CharCliGetControlledAgentId() || !s.approaching) return 0;
    // The approach runs out by time alone: 1 at 2499 ms, 0 from 2500 ms, with approaching still
    // set.
    return TimeGetMs() - s.approachAt < kApproachMs ? 1 : 0;
}

void CharCliSendCompassLine(uint32_t lineId, uint32_t count, const CharCliCompassPoint* points) {
    ASSERTMSG(count <= CHAR_COMPASS_POINTS_MAX, "CharCli: more than 16 compass points");
    uint32_t packed[CHAR_COMPASS_POINTS_MAX] = {};
    // Puts x in the low half and y in the high half. The mask stops a negative x from spreading
    // into y: (-2, 3) packs to 0x0003FFFE.
    for (uint32_t i = 0; i < count; ++i)
        packed[i] = (uint32_t(points[i].x) & 0xFFFF) | uint32_t(points[i].y) << 16;
    const uintptr_t w[] = {50, lineId, count, reinterpret_cast<uintptr_t>(packed)};
    CharMsgSend(w, 4);
}

void CharCliMoveSetViewState(uint32_t state) { pS().viewState = state; }

void CharCliSetCameraInside(uint32_t on) {
    if (!CharCliGetControlledAgentId()) return;
    const uint32_t flags = CharCliGetStateFlags();
    CharCliSetStateFlags(on ? flags | CHAR_STATE_CAMERA_INSIDE : flags & ~CHAR_STATE_CAMERA_INSIDE);
    // Only entering asks for an update, and only if the view state is not already 1.
    if (on && pS().viewState != 1) pS().updateRequested = 1;
}

uint32_t CharCliMoveTakeUpdateRequest() {
    const uint32_t r = pS().updateRequested;
    // Cleared on reading, so one request is reported once however often it was raised before.
    pS().updateRequested = 0;
    return r;
}

void CharCliSetPartyFlag(const CharCliPartyFlag* flag) {
    // Null removes the flag.
    pS().flag = flag ? *flag : CharCliPartyFlag{kInf, kInf, 0, 0};
}

void CharCliGetPartyFlag(CharCliPartyFlag* out) { *out = pS().flag; }

void CharCliMoveOnConnectionLost() {
    State& s = pS();
    // A new connection starts without a stop or a pending update.
    s.hasStop = false;
    // Facing, turn rate, map rectangle, view state and party flag are left as they are.
    s.updateRequested = 0;
    s.approaching = false;
}

void CharCliMoveShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
