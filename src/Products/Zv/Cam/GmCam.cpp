// The in-game camera: its requests and mode, the view it answers, the
// player's effects that some modes react to, shake and the fade of the
// followed character when the eye comes close.
#include "Products/Zv/Cam/GmCam.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrKey.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Cam/GmCamInt.h"
#include "client/game/CharCliMove.h"
#include "client/game/MsCli.h"

namespace {

// Keeps one camera state and turns requests, a followed target, input and effects into an eye, a
// look-at point and a field of view. A request change picks a mode id by priority, and pRebuild
// replaces the mode object. Each GmCamUpdate lets the mode move the shared rig, then pView reads
// the rig and adds the shake, and pFade dims the focused character by eye distance. A mode may ask
// for a rebuild from inside its own update, so that rebuild waits until the update has returned.
// Effects are kept in a list that outlives the modes, so a new one can be told of them.
struct GmCamBuff {
    uint32_t buffId;
    uint32_t skillId;
    uint32_t word;
};

struct GmCamera {
    uint32_t agentId = 0;
    GmCamRig rig;
    // Owned here. It is null after a clear, and also when an overview or observer mode has neither
    // an agent nor a marker to look at.
    GmCamMode* mode = nullptr;
    uint32_t fadedAgentId = 0;
    uint8_t fadeAlpha = 255;
    // The starting pair differs in x and y, so the fallback for a vertical view has a heading even
    // before any view was stored.
    Vector3 lastEye{1.0f, 1.0f, 1.0f};
    Vector3 lastLookAt{0.0f, 0.0f, 0.0f};
    uint32_t markerId = 0;
    uint32_t reverse = 0;
    // shakeTime is the time left, and exactly 0 means no shake. A shakePeriod of 0 selects random
    // offsets, any other value the smooth curve.
    float shakeTime = 0.0f, shakeAmplitude = 0.0f, shakePeriod = 0.0f;
    uint32_t modeId = 0;
    GmCamShakeCurve shake;
    // The player's effects in the order they came (few at a time).
    Array<GmCamBuff> buffs;
    uint32_t requests[GM_CAM_REQUESTS] = {};
    uint32_t freeKeys = 0;
    uint32_t firstPerson = 0;
    float firstPersonExit = 0.0f;
    float freeSpeed = 1.0f;
    // Set while a mode's update runs: a rebuild asked for then waits for its end.
    bool updating = false;
    bool rebuildPending = false;

    ~GmCamera() { delete mode; }
};

GmCamera& pCam() {
    static GmCamera cam;
    return cam;
}

bool pFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void pDestroyMode(GmCamera& c) {
    if (!c.mode) return;
    // Leave gets the rig while the mode still exists, so it has to come before the delete.
    c.mode->Leave(c.rig);
    delete c.mode;
    c.mode = nullptr;
}

void pRebuild() {
    GmCamera& c = pCam();
    if (c.updating) {
        // The running mode stays alive until its update returns.
        c.rebuildPending = true;
        return;
    }
    // The old mode leaves before the new one is built, so the new one starts from the rig as the
    // old one left it.
    pDestroyMode(c);
    bool replay = false;
    switch (c.modeId) {
        case GM_CAM_MODE_FREE:
            c.mode = GmCamNewFreeMode(c.rig);
            break;
        case GM_CAM_MODE_OVERVIEW:
        case GM_CAM_MODE_OBSERVER:
            if (c.agentId || c.markerId)
                c.mode = c.modeId == GM_CAM_MODE_OVERVIEW
                             ? GmCamNewOverviewMode(c.rig, c.agentId, c.markerId)
                             : GmCamNewObserverMode(c.rig, c.agentId, c.markerId);
            break;
        default:
            // Without a valid agent a plain follow mode stands in. modeId keeps the requested
            // mode, so a later rebuild with a valid agent can still make it.
            if (c.agentId && AvIsAgentValid(c.agentId)) {
                switch (c.modeId) {
                    case GM_CAM_MODE_CINEMATIC:
                        c.mode = GmCamNewCinematicMode();
                        break;
                    case GM_CAM_MODE_ORBIT: {
                        Vector2 f{};
                        AvGetFacing(&f, c.agentId);
                        c.mode = GmCamNewOrbitMode(c.rig, f);
                        break;
                    }
                    case GM_CAM_MODE_CHASE:
                        c.mode = GmCamNewChaseMode(c.rig);
                        replay = true;
                        break;
                    case GM_CAM_MODE_TRAIL:
                        c.mode = GmCamNewTrailMode(c.rig);
                        replay = true;
                        break;
                    case GM_CAM_MODE_PAIR:
                        c.mode = GmCamNewPairMode(c.rig);
                        break;
                    default:
                        c.mode = GmCamNewFollowMode(c.rig);
                        replay = true;
                        break;
                }
            } else {
                c.mode = GmCamNewFollowMode(c.rig);
            }
            break;
    }
    // A new chase, trail or follow mode has not seen the effects that came before it, so they are
    // replayed in order of arrival.
    if (replay && c.mode)
        for (uint32_t i = 0; i < c.buffs.Count(); ++i) c.mode->OnBuffAdded(c.buffs[i].skillId);
}

// The order of the tests is the priority, and the request index is not the mode id. With requests
// 3 and 5 set the result is trail; once 5 is cleared, the stored 3 gives chase.
uint32_t pModeFromRequests(const uint32_t* r) {
    if (r[2]) return GM_CAM_MODE_FREE;
    if (r[7]) return GM_CAM_MODE_OBSERVER;
    if (r[6]) return GM_CAM_MODE_OVERVIEW;
    if (r[0]) return GM_CAM_MODE_CINEMATIC;
    if (r[1]) return GM_CAM_MODE_ORBIT;
    if (r[9]) return GM_CAM_MODE_PAIR;
    if (r[5]) return GM_CAM_MODE_TRAIL;
    if (r[3]) return GM_CAM_MODE_CHASE;
    return GM_CAM_MODE_FOLLOW;
}

// The view of the rig with the shake; a vertical view gives the last one.
void pView(Vector3* eye, Vector3* lookAt, float* fov, bool allowReverse) {
    GmCamera& c = pCam();
    *eye = allowReverse && c.reverse ? c.rig.reverseEye.current : c.rig.eye.current;
    *lookAt = c.rig.lookAt.current;
    *fov = c.rig.fov.current;
    // One offset goes to both points, so the shake shifts the view without turning it. In the
    // random case a draw of 0.9 with amplitude 10 moves an axis by 4.
    if (c.shakeTime != 0.0f) {
        Vector3 off{};
        if (c.shakePeriod == 0.0f) {
            off.x = (GmCamRandom() - 0.5f) * c.shakeAmplitude;
            off.y = (GmCamRandom() - 0.5f) * c.shakeAmplitude;
            off.z = (GmCamRandom() - 0.5f) * c.shakeAmplitude;
        } else {
            off = c.shake.Value();
        }
        *eye += off;
        *lookAt += off;
    }
    // Equal x and y leave no heading to look along. The field of view is still the rig's current
    // one.
    if (eye->x == lookAt->x && eye->y == lookAt->y) {
        *eye = c.lastEye;
        *lookAt = c.lastLookAt;
    } else {
        // The stored pair includes the shake and is written by the view getters too, not just by
        // the frame update.
        c.lastEye = *eye;
        c.lastLookAt = *lookAt;
    }
}

void pFade(const Vector3& eye, const Vector3& lookAt) {
    GmCamera& c = pCam();
    for (uint32_t i = 0; i < c.buffs.Count(); ++i)
        if (c.buffs[i].skillId == 2504) return;
    const Vector3 d = {lookAt.x - eye.x, lookAt.y - eye.y, lookAt.z - eye.z};
    const float d2 = d.LengthSquared();
    const uint8_t alpha = GmCamFadeAlphaFor(d2);
    // Full opacity means no target, so backing away from a dimmed character takes the restoring
    // branch below.
    const uint32_t target = alpha == 255 ? 0 : AvGetFocusAgent();
    // Nothing is sent while both the target and its opacity stay the same.
    if (target == c.fadedAgentId && alpha == c.fadeAlpha) return;
    // The character dimmed before gets its opacity back before another one is dimmed; one that is
    // no longer valid is skipped.
    if (c.fadedAgentId && c.fadedAgentId != target && AvIsAgentValid(c.fadedAgentId)) {
        AvSetAlphaTarget(c.fadedAgentId, 255);
        CharCliSetCameraInside(0);
    }
    if (target && AvIsAgentValid(target)) {
        AvSetAlphaTarget(target, alpha);
        CharCliSetCameraInside(alpha == 0 ? 1 : 0);
    }
    c.fadedAgentId = target;
    c.fadeAlpha = alpha;
}

// Pair camera effects: some effects on the three pair maps frame two agents.
bool pPairEffect(uint32_t skillId) {
    const uint32_t map = MsCliGetMapId();
    if (map != 686 && map != 687 && map != 688) return false;
    // The ranges include both ends: 2408 and 2410 count, 2409 does not.
    return (skillId >= 2310 && skillId <= 2327) || (skillId >= 2401 && skillId <= 2408) ||
           skillId == 2410;
}

}  // namespace

uint8_t GmCamFadeAlphaFor(float d2) {
    // The limits are squared distances, 65 and 55 units, so the square root is needed just between
    // them. At 60 units the result is 5 * 0.1 * 255 = 127.5, rounded to 128.
    if (d2 >= 4225.0f) return 255;
    if (d2 <= 3025.0f) return 0;
    const float v = std::round((std::sqrt(d2) - 55.0f) * 0.1f * 255.0f);
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

// The outputs are written only when the mode ran and gave a usable view. Otherwise they keep what
// the caller passed in, so the caller should pass the last frame's values.
void GmCamUpdate(Vector3* eye, Vector3* lookAt, float dt, float* fov) {
    ASSERT(eye != nullptr && lookAt != nullptr && fov != nullptr);
    GmCamera& c = pCam();
    // A bad or negative step counts as no time, so the shake timer cannot grow or become NaN.
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (c.shakeTime != 0.0f) {
        // The time stops at exactly 0, which the other tests compare against: 0.5 left and a step
        // of 0.7 gives 0, not -0.2.
        c.shakeTime = c.shakeTime > dt ? c.shakeTime - dt : 0.0f;
        if (c.shakePeriod != 0.0f) c.shake.Advance(dt);
    } else if (c.shakePeriod != 0.0f) {
        // Reached on the first update after the time ran out; it drops the curve so it is not
        // advanced or cleared again.
        c.shakePeriod = 0.0f;
        c.shake.Clear();
    }
    // The shake timer has already run, so a shake also ends while there is no mode.
    if (!c.mode) return;
    c.updating = true;
    const uint32_t ok = c.mode->Update(c.rig, dt, c.agentId);
    c.updating = false;
    if (ok) {
        Vector3 e{}, l{};
        float f = 0.0f;
        pView(&e, &l, &f, true);
        // The negated comparison also rejects NaN, which a plain f <= 0 would let through.
        if (!pFinite(e) || !pFinite(l) || !(f > 0.0f) || !std::isfinite(f)) {
            // A view the modes could not make (a bad camera record) keeps the last one.
            LogPrintfA(kLogError, "GmCam: an unusable view (fov %f); the last view stays",
                       static_cast<double>(f));
        } else {
            *eye = e;
            *lookAt = l;
            *fov = f;
            pFade(e, l);
        }
    }
    // A mode that ended itself during its update is replaced now: this frame
    // keeps its last camera.
    if (c.rebuildPending) {
        // Both flags are down before the call, so pRebuild acts now instead of putting itself off
        // again.
        c.rebuildPending = false;
        pRebuild();
    }
}

// Reads the rig as it stands, without advancing the mode. During a random shake each call draws a
// new offset, so two calls in one frame can differ.
void GmCamGetView(Vector3* eye, Vector3* lookAt, float* fov) {
    ASSERT(eye != nullptr && lookAt != nullptr && fov != nullptr);
    *eye = Vector3{};
    *lookAt = Vector3{};
    *fov = 0.0f;
    pView(eye, lookAt, fov, true);
}

// Gives the vector from eye to look-at point at its full length, not normalized. With allowReverse
// 0 it ignores the reverse view even when that is on.
void GmCamGetViewVector(Vector3* out, uint32_t allowReverse) {
    ASSERT(out != nullptr);
    Vector3 e{}, l{};
    float f = 0.0f;
    pView(&e, &l, &f, allowReverse != 0);
    *out = Vector3{l.x - e.x, l.y - e.y, l.z - e.z};
}

void GmCamGetDefaultView(const Vector2& point, Vector3* eye, float yaw, Vector3* lookAt) {
    ASSERT(eye != nullptr && lookAt != nullptr);
    // Without a loaded map the ground height stays 0.
    float ground = 0.0f;
    if (MapIsLoaded()) {
        const MapPoint p = {point.x, point.y, 0};
        ground = MapGetAltitude(&p, 0.0f);
    }
    *lookAt = Vector3{point.x, point.y, ground - 80.0f};
    // The eye sits 400 units from the look-at point, tilted by 0.224 radians: about 390 back and
    // 89 up. As z points down, up is subtracted: over ground 0 the look-at z is -80 and the eye z
    // about -169.
    const float cp = std::cos(0.224f), sp = std::sin(0.224f);
    *eye = Vector3{lookAt->x - 400.0f * cp * std::cos(yaw), lookAt->y - 400.0f * cp * std::sin(yaw),
                   lookAt->z - 400.0f * sp};
}

// An agent and a marker exclude each other here. The rebuild runs even for the same agent, because
// some modes take the target or its facing when they are built.
void GmCamFollowAgent(uint32_t agentId) {
    GmCamera& c = pCam();
    c.markerId = 0;
    c.agentId = agentId;
    pRebuild();
}

void GmCamFollowMarker(uint32_t markerId) {
    GmCamera& c = pCam();
    c.agentId = 0;
    c.markerId = markerId;
    pRebuild();
}

void GmCamForgetAgent(uint32_t agentId) {
    GmCamera& c = pCam();
    if (agentId == 0 || agentId != c.agentId) return;
    c.agentId = 0;
    // A cinematic mode runs on without the agent; a rebuild with agent 0 would put a follow mode
    // in its place.
    if (c.modeId != GM_CAM_MODE_CINEMATIC) pRebuild();
}

void GmCamClear() {
    GmCamera& c = pCam();
    // Written directly, since GmCamSetRequest could rebuild a mode in the middle of the clear.
    for (uint32_t& r : c.requests) r = 0;
    c.rebuildPending = false;
    // Must come before the rig's reset, because the leaving mode may still change the rig.
    pDestroyMode(c);
    c.agentId = 0;
    c.buffs.Clear();
    c.rig.Reset();
    c.fadedAgentId = 0;
    c.fadeAlpha = 255;
    c.lastEye = {1.0f, 1.0f, 1.0f};
    c.lastLookAt = {0.0f, 0.0f, 0.0f};
    c.markerId = 0;
    c.reverse = 0;
    c.shakeTime = c.shakeAmplitude = c.shakePeriod = 0.0f;
    c.modeId = 0;
}

void GmCamSetRequest(uint32_t index, uint32_t value) {
    ASSERT(index < GM_CAM_REQUESTS);
    GmCamera& c = pCam();
    c.requests[index] = value;
    const uint32_t id = pModeFromRequests(c.requests);
    // A request of lower priority is stored and nothing more. With free mode on, setting 3 changes
    // nothing yet; clearing 2 later brings up chase.
    if (id != c.modeId) {
        c.modeId = id;
        pRebuild();
    }
}

uint32_t GmCamGetRequest(uint32_t index) {
    ASSERT(index < GM_CAM_REQUESTS);
    return pCam().requests[index];
}

void GmCamSetReverse(uint32_t on) {
    GmCamera& c = pCam();
    // The reverse view cannot be turned on while the free camera is requested, but turning it off
    // is accepted at any time.
    if (on && c.requests[2]) return;
    c.reverse = on;
}

void GmCamSetFreeLook(uint32_t on) {
    GmCamRig& r = pCam().rig;
    r.flags = on ? r.flags | GM_RIG_FREE_LOOK : r.flags & ~GM_RIG_FREE_LOOK;
}

// Returns the masked flag bit, so test it for nonzero rather than for 1.
uint32_t GmCamIsFreeLook() { return pCam().rig.flags & GM_RIG_FREE_LOOK; }

void GmCamSetInvertMouse(uint32_t on) {
    GmCamRig& r = pCam().rig;
    r.flags = on ? r.flags | GM_RIG_INVERT_MOUSE : r.flags & ~GM_RIG_INVERT_MOUSE;
}

void GmCamMouseMove(uint32_t flags, const Vector2& delta) {
    GmCamera& c = pCam();
    Vector2 d = delta;
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    // Inverted before the mode sees it, so the modes need not know the setting.
    if (c.rig.flags & GM_RIG_INVERT_MOUSE) d.y = -d.y;
    if (c.mode) c.mode->OnMouseMove(c.rig, flags, d);
    c.rig.sinceMouseLook = 0.0f;
}

void GmCamWheel(int32_t clicks) {
    GmCamera& c = pCam();
    if (c.mode) c.mode->OnWheel(c.rig, clicks);
    c.rig.sinceMouseLook = 0.0f;
}

void GmCamNoteKeyboardMove() { pCam().rig.sinceKeyMove = 0.0f; }
void GmCamNoteClickMove() { pCam().rig.sinceClickMove = 0.0f; }
void GmCamNoteTargetLook() { pCam().rig.sinceTargetLook = 0.0f; }

void GmCamOnBuffAdded(const GmCamBuffEvent* event) {
    if (!event) return;
    GmCamera& c = pCam();
    // The request comes first, so a pair mode that it builds at once is already in place to hear
    // of this effect below.
    if (pPairEffect(event->skillId)) GmCamSetRequest(9, 1);
    c.buffs.Append(GmCamBuff{event->buffId, event->skillId, event->word});
    if (c.mode) c.mode->OnBuffAdded(event->skillId);
}

void GmCamOnBuffRemoved(uint32_t buffId) {
    GmCamera& c = pCam();
    // Stands for "not found". It lies outside the pair ranges, so an unknown buff id leaves
    // request 9 alone.
    uint32_t skill = 3410;
    for (uint32_t i = 0; i < c.buffs.Count(); ++i) {
        if (c.buffs[i].buffId != buffId) continue;
        skill = c.buffs[i].skillId;
        if (c.mode) c.mode->OnBuffRemoved(skill);
        // Keeps the order of the rest, which the replay in pRebuild relies on. The loop must end
        // here, as the later entries have moved.
        c.buffs.RemoveOrdered(i);
        break;
    }
    if (pPairEffect(skill)) GmCamSetRequest(9, 0);
}

void GmCamShake(float amplitude, float duration) {
    GmCamera& c = pCam();
    c.shakeAmplitude = amplitude;
    c.shakeTime = duration;
}

// The amplitude goes into the curve and the random one is set to 0. A period of 0 would therefore
// select the random branch and move nothing.
void GmCamShakeSmooth(float amplitude, float period, float duration) {
    GmCamera& c = pCam();
    c.shake.Start(amplitude, period);
    c.shakeAmplitude = 0.0f;
    c.shakeTime = duration;
    c.shakePeriod = period;
}

void GmCamBindFreeKeys(uint32_t frame) {
    // These are the same codes that GmCamFreeKeyDown handles; a code added there has to be bound
    // here too.
    static const uint32_t kCodes[] = {87, 65, 83, 68, 81, 69, 50, 90, 27, 26, 0, 7, 8};
    for (uint32_t code : kCodes) FrBindAction(frame, code, 4);
}

void GmCamFreeKeyDown(uint32_t code, uint32_t* handled) {
    GmCamera& c = pCam();
    struct Key {
        uint32_t code, set, clear;
    };
    // Each key sets its own bit and clears that of its opposite, so the last one pressed wins:
    // with 87 held (1), pressing 83 gives (1 | 2) & ~1 = 2. Code 0 has no opposite.
    static const Key kKeys[] = {{87, 1, 2},      {83, 2, 1},      {65, 4, 8},     {68, 8, 4},
                                {27, 16, 32},    {26, 32, 16},    {81, 128, 256}, {69, 256, 128},
                                {50, 512, 1024}, {90, 1024, 512}, {0, 64, 0}};
    for (const Key& k : kKeys)
        if (k.code == code) {
            c.freeKeys = (c.freeKeys | k.set) & ~k.clear;
            // Code 0 is recorded but not reported as handled, so the caller can still act on it.
            if (handled && code != 0) *handled = 1;
            return;
        }
    if (code == 7 || code == 8) {
        // The two factors are reciprocals, so one press of each brings the speed back: 1 to 0.75
        // to 1.
        c.freeSpeed *= code == 7 ? 0.75f : 4.0f / 3.0f;
        if (handled) *handled = 1;
    }
}

void GmCamFreeKeyUp(uint32_t code, uint32_t* handled) {
    GmCamera& c = pCam();
    static const uint32_t kKeys[][2] = {{87, 1},   {83, 2},    {65, 4},   {68, 8},
                                        {27, 16},  {26, 32},   {81, 128}, {69, 256},
                                        {50, 512}, {90, 1024}, {0, 64}};
    for (const auto& k : kKeys)
        if (k[0] == code) {
            // Clears the key's own bit alone, so letting go of 87 after 83 has taken over leaves
            // 83's bit set. Codes 7 and 8 act on the press and have no entry here.
            c.freeKeys &= ~k[1];
            if (handled && code != 0) *handled = 1;
            return;
        }
}

uint32_t GmCamGetModeId() { return pCam().modeId; }
// The pointer is good only until the next rebuild or clear, so it should not be kept.
GmCamMode* GmCamGetMode() { return pCam().mode; }
GmCamRig& GmCamGetRig() { return pCam().rig; }
uint32_t GmCamGetFreeKeys() { return pCam().freeKeys; }
float GmCamGetFreeSpeed() { return pCam().freeSpeed; }
// Returned by reference so that the modes can write it; the value lives in the camera and survives
// a change of mode.
uint32_t& GmCamFirstPerson() { return pCam().firstPerson; }
float& GmCamFirstPersonExit() { return pCam().firstPersonExit; }
uint32_t GmCamGetFadedAgent() { return pCam().fadedAgentId; }
uint8_t GmCamGetFadeAlpha() { return pCam().fadeAlpha; }
