// The camera modes: the player's follow, chase and trail cameras, and the
// cinematic, orbit, free, overview, observer and pair cameras.
#include <cmath>
#include <cstdio>

#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/MapQuery.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Cam/GmCamInt.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMove.h"
#include "client/game/CiCli.h"
#include "client/game/CommCli.h"

namespace {

// Decides, frame by frame, which point the camera looks at, from which side and how far off, and
// passes that to the GmCamRig, which clamps, smooths and stores it. A factory builds a mode, input
// handlers change the rig's targets between updates, and Update returns 1 when it placed a view or
// 0 when it could not. The rig is handed from mode to mode with its limits and flags, so several
// modes override Leave to put them back. Modes that call RestoreSaved share the player's saved yaw
// and distance, while the orbit and high modes detach from them. Smaller z is higher, so heights
// are subtracted.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr uint32_t kCharFlagDead = 0x10;
constexpr uint32_t kCharFlagLowAim = 0x2000;
constexpr uint32_t kAllegianceCodeNpc = 0x6E6F6E63;

float pClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

Vector2 pAgentFacing(uint32_t agent) {
    Vector2 f{};
    AvGetFacing(&f, agent);
    return f;
}

Vector2 pCharFacing() {
    CharCliVector2 f{};
    CharCliGetFacing(&f);
    return {f.x, f.y};
}

Vector3 pAgentPosition(uint32_t agent) {
    Vector3 p{};
    AvGetPosition(&p, agent);
    return p;
}

// The yaw from the rig's current eye to its current look-at point (0 while unset).
float pYawNow(const GmCamRig& rig) {
    const float dx = rig.lookAt.current.x - rig.eye.current.x;
    const float dy = rig.lookAt.current.y - rig.eye.current.y;
    // Until the rig has placed a view its points are not finite, and a NaN yaw would spread into
    // the angles derived from it.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return 0.0f;
    return std::atan2(dy, dx);
}

// Repeats until the angle fits, so 7.0 gives 0.717 and -10.0 gives 2.566. The angle must not be
// infinite: taking 2 pi from infinity changes nothing and the loop would not end.
float pWrap(float a) {
    while (a > kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}

// The common mouse handler; the character turns with the camera unless in free look.
void pMouseTurnsCharacter(GmCamRig& rig, uint32_t flags, const Vector2& delta) {
    // The rig has to turn first, because TurnCharacterToCamera faces the character along the
    // target yaw this drag has just changed.
    rig.OnMouseMove(flags, delta);
    if (!(rig.flags & GM_RIG_FREE_LOOK)) rig.TurnCharacterToCamera();
}

// ---- The player's modes

struct GmCamPlayerMode : public GmCamMode {
public:
    // The buffs are remembered here, not asked for, so the mode must be told of both their start
    // and their end. LookAt and Limits pick the change up on the next Update.
    void OnBuffAdded(uint32_t skillId) override {
        if (skillId == 2504) m_buff2504 = 1;
        if (skillId == 3401) m_buff3401 = 1;
    }
    void OnBuffRemoved(uint32_t skillId) override {
        if (skillId == 2504) m_buff2504 = 0;
        if (skillId == 3401) m_buff3401 = 0;
    }
    // Leaves a third-person range even when first person is on. The orbit mode sets a minimum but
    // no maximum, so a leftover maximum of 2 would hold its view right at the agent.
    void Leave(GmCamRig& rig) override {
        rig.SetMinDistance(m_buff2504 ? 400.0f : 25.0f);
        rig.SetMaxDistance(m_buff2504 ? 550.0f : 750.0f);
    }

protected:
    uint32_t m_buff2504 = 0;
    uint32_t m_buff3401 = 0;

    // Buff 2504 wins over buff 3401, and without either the point is a share of the agent's
    // height. An agent 100 tall at z = 0 gives -92, or -33 when the caller allows low aim and the
    // agent carries that flag.
    Vector3 LookAt(uint32_t agent, bool lowAim) const {
        Vector3 p = pAgentPosition(agent);
        if (m_buff2504) {
            const Vector2 f = pAgentFacing(agent);
            return {p.x + 150.0f * f.x, p.y + 150.0f * f.y, p.z - 180.0f};
        }
        if (m_buff3401) return {p.x, p.y, p.z - 80.0f};
        const float k = lowAim && (AvCharDataGetFlags(agent) & kCharFlagLowAim) ? 0.33f : 0.92f;
        return {p.x, p.y, p.z - k * AvGetHeight(agent)};
    }
    // Has to run before rig.Update, which clamps the target distance to this range. First person
    // is tested before the buff, so it wins when both hold.
    void Limits(GmCamRig& rig) const {
        if (GmCamFirstPerson()) {
            rig.SetMinDistance(1.0f);
            rig.SetMaxDistance(2.0f);
        } else if (m_buff2504) {
            rig.SetMinDistance(400.0f);
            rig.SetMaxDistance(550.0f);
        } else {
            rig.SetMinDistance(25.0f);
            rig.SetMaxDistance(750.0f);
        }
    }
    // The counter must pass 2.0, not just reach it, and drains by 0.5 a second. Three outward
    // clicks within one second leave at least 2.5 and end first person, while two clicks do not.
    // First person is cleared before OnWheel is called, since FirstPersonWheel would otherwise
    // count that click instead of letting it through.
    void FirstPersonExit(GmCamRig& rig, float dt) {
        float& exit = GmCamFirstPersonExit();
        if (GmCamFirstPerson() == 1 && exit > 2.0f) {
            GmCamFirstPerson() = 0;
            exit = 0.0f;
            OnWheel(rig, -1);
        } else if (exit > 0.0f) {
            exit = std::fmax(exit - 0.5f * dt, 0.0f);
        }
    }
    // Outward clicks in first person count toward leaving it.
    static bool FirstPersonWheel(int32_t clicks) {
        // True tells the caller that the click is used up. Inward clicks in first person are
        // therefore swallowed without changing anything.
        if (GmCamFirstPerson() != 1) return false;
        if (clicks < 0) GmCamFirstPersonExit() += static_cast<float>(-clicks);
        return true;
    }
    // Draws an idle camera in to 275 units at 5 units a second, so from 750 it takes 95 seconds.
    // Both arguments of fmax are negative, so it picks the shorter step and the distance does not
    // drop below 275. A wheel or drag zoom makes sinceZoom finite, which turns this off.
    static void AutoZoom(GmCamRig& rig, float dt) {
        if (rig.sinceTargetLook >= 60.0f && rig.sinceClickMove >= 60.0f &&
            !std::isfinite(rig.sinceZoom) && rig.targetDistance > 275.0f)
            rig.ZoomTargetDistance(std::fmax(275.0f - rig.targetDistance, -5.0f * dt), 0);
    }
};

// Camera and character steer each other here. Mouse and wheel turn the character to the camera,
// while after keyboard movement the agent's facing leads once the two have lined up.
struct GmCamFollowMode : public GmCamPlayerMode {
public:
    explicit GmCamFollowMode(GmCamRig& rig) {
        rig.RestoreSaved();
        // The saved yaw stands if the player looked around or the rig was reset within the last
        // quarter second. Otherwise the view turns to look along the character's facing.
        if (rig.sinceMouseLook >= 0.25f && rig.sinceReset >= 0.25f)
            rig.SetTargetYawFromVector(pCharFacing());
    }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        FirstPersonExit(rig, dt);
        const Vector3 look = LookAt(agent, true);
        const Vector2 facing = pAgentFacing(agent);
        // The timers count upwards, so the smaller one is the more recent event. While mouse look
        // or click movement is the latest, m_synced is worked out anew on each update. After key
        // movement it latches once the facing is within a degree of the camera, so the agent's
        // facing is not written back in the middle of a turn.
        if (rig.sinceMouseLook <= rig.sinceKeyMove || rig.sinceClickMove <= rig.sinceKeyMove) {
            m_synced = rig.IsFacingAligned();
        } else {
            if (!m_synced) m_synced = rig.IsFacingAligned();
            if (m_synced) {
                const CharCliVector2 f{facing.x, facing.y};
                CharCliSetFacing(&f);
                if (CharCliIsApproaching()) rig.SetTargetYawFromVector(facing);
            }
        }
        Limits(rig);
        rig.Update(dt, 1.5f, look, facing, GM_CAM_FOV);
        return 1;
    }
    void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) override {
        pMouseTurnsCharacter(rig, flags, delta);
    }
    void OnWheel(GmCamRig& rig, int32_t clicks) override {
        if (FirstPersonWheel(clicks)) return;
        rig.OnWheel(clicks);
        rig.TurnCharacterToCamera();
        // The exact comparison works because the clamp returns the minimum itself, 25.0, when a
        // zoom runs past it. Under buff 2504 the minimum is 400, so the wheel does not lead into
        // first person then.
        if (rig.targetDistance == 25.0f) GmCamFirstPerson() = 1;
    }

private:
    uint32_t m_synced = 1;
};

struct GmCamChaseMode : public GmCamPlayerMode {
public:
    explicit GmCamChaseMode(GmCamRig& rig) { rig.RestoreSaved(); }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        FirstPersonExit(rig, dt);
        const Vector3 look = LookAt(agent, false);
        const Vector2 facing = pCharFacing();
        // A drag or a reset keeps the yaw for a quarter second, and free look keeps it for as long
        // as it lasts. After that the view swings back behind the character.
        if (rig.sinceMouseLook >= 0.25f && rig.sinceReset >= 0.25f &&
            !(rig.flags & GM_RIG_FREE_LOOK))
            rig.SetTargetYawFromVector(facing);
        AutoZoom(rig, dt);
        Limits(rig);
        // At rate 8.0 a frame of 0.02 s covers 16% of the remaining angle, against 3% at a settled
        // rate of 1.5, so the view stays tight behind the character.
        rig.Update(dt, 8.0f, look, facing, GM_CAM_FOV);
        return 1;
    }
    void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) override {
        pMouseTurnsCharacter(rig, flags, delta);
    }
    // Unlike the follow mode's wheel, this neither turns the character nor switches to first
    // person at 25 units.
    void OnWheel(GmCamRig& rig, int32_t clicks) override {
        if (FirstPersonWheel(clicks)) return;
        rig.OnWheel(clicks);
    }
};

// Takes no mouse or wheel input and turns after the agent's own facing. Its rate of 0.8 closes
// just 1.6% of the gap in a frame of 0.02 s, which makes the camera lag visibly in turns.
struct GmCamTrailMode : public GmCamPlayerMode {
public:
    explicit GmCamTrailMode(GmCamRig& rig) { rig.RestoreSaved(); }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        const Vector3 look = LookAt(agent, false);
        const Vector2 facing = pAgentFacing(agent);
        if (rig.sinceMouseLook >= 0.25f && rig.sinceReset >= 0.25f)
            rig.SetTargetYawFromVector(facing);
        AutoZoom(rig, dt);
        Limits(rig);
        rig.Update(dt, 0.8f, look, facing, GM_CAM_FOV);
        return 1;
    }
    void OnMouseMove(GmCamRig&, uint32_t, const Vector2&) override {}
    void OnWheel(GmCamRig&, int32_t) override {}
};

// ---- Cinematic

bool pFinite3(const float v[3]) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

struct GmCamCinematicMode : public GmCamMode {
public:
    uint32_t Update(GmCamRig& rig, float dt, uint32_t) override {
        // An end that came before its start leaves nothing to play: the view stays.
        if (!CiCliIsPlaying()) return 0;
        float eye[3] = {}, look[3] = {}, fov = 0.0f;
        uint32_t flags = 0;
        CiCliGetCamera(eye, look, dt, &fov, &flags);
        // A NaN or a field of view of zero must not reach the rig, where smoothing would carry it
        // into later frames. The ended flag is tested apart from this, so a last record that
        // cannot be shown still ends the mode.
        const bool usable = pFinite3(eye) && pFinite3(look) && std::isfinite(fov) && fov > 0.0f;
        if (usable) {
            rig.SetDirect(dt, {eye[0], eye[1], eye[2]}, {look[0], look[1], look[2]}, fov,
                          flags & CI_CAMERA_SMOOTH);
        } else {
            LogPrintfA(kLogError, "GmCam: a cinematic camera record that cannot be shown");
        }
        // The end of the cinematic ends this mode; the camera replaces it after this update.
        if (flags & CI_CAMERA_ENDED) GmCamSetRequest(0, 0);
        return usable ? 1 : 0;
    }
    void OnWheel(GmCamRig&, int32_t) override {}
};

// ---- Orbit

struct GmCamOrbitMode : public GmCamMode {
public:
    GmCamOrbitMode(GmCamRig& rig, const Vector2& facing) {
        const float yawNow = pYawNow(rig);
        m_facingYaw = std::atan2(facing.y, facing.x);
        // Picks the shorter way round to the facing yaw. From 0 to 1 rad both tests are true,
        // giving +1. From -3 to 3 rad the first is true but the gap of 6 exceeds pi, giving -1,
        // because the short way crosses the seam at pi.
        m_direction =
            ((yawNow < m_facingYaw) == (std::fabs(m_facingYaw - yawNow) < kPi)) ? 1.0f : -1.0f;
        rig.SetMinDistance(150.0f);
        // Pitch grows with distance, from 15 degrees at 150 units to 45 degrees at 700.
        rig.SetPitchCurve(0.2617994f, 0.7853982f, 150.0f, 700.0f);
        rig.SetTargetHeight(0.0f);
        // Detaches the rig from the player's angles, so turning and zooming in orbit does not
        // overwrite the yaw and distance that RestoreSaved brings back.
        rig.SetYawAndDistance(yawNow, 700.0f);
        // Starting from the height the rig has now lets the aim slide to its new value instead of
        // jumping.
        m_height = rig.height;
    }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        // The drift is 0.04 rad a second, a full circle in about 157 seconds. It does not stop at
        // the facing yaw but runs until a mouse or wheel event sets m_autoTurn to 0.
        if (m_autoTurn != 0.0f) rig.TurnTargetYaw(dt * m_direction * 0.04f, 0);
        const float aim =
            (AvCharDataGetFlags(agent) & kCharFlagDead) ? 0.0f : -0.92f * AvGetHeight(agent);
        // The aim height moves by at most 100 units a second. When an agent 100 tall dies, the
        // view sinks its 92 units in just under a second.
        const float step = 100.0f * dt;
        m_height += pClamp(aim - m_height, -step, step);
        rig.SetTargetHeight(m_height);
        rig.Update(dt, 0.2f, pAgentPosition(agent), pAgentFacing(agent), GM_CAM_FOV);
        return 1;
    }
    void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) override {
        m_autoTurn = 0.0f;
        rig.FreePitch();
        rig.OnMouseMove(flags, delta);
    }
    void OnWheel(GmCamRig& rig, int32_t clicks) override {
        m_autoTurn = 0.0f;
        rig.FreePitch();
        rig.OnWheel(clicks);
    }
    void Leave(GmCamRig& rig) override { rig.SetMinDistance(25.0f); }

    float m_facingYaw = 0.0f;
    float m_direction = 1.0f;
    float m_autoTurn = 1.0f;
    float m_height = 0.0f;
};

// ---- Free (debugging)

constexpr uint32_t kChannelLocal = 10, kTextPlain = 8;
constexpr float kDegrees = 57.29578f;

// The keys move m_position, which the rig then gets as its look-at point, so the eye trails behind
// that point at the rig's distance. The agent is needed for Update to run but does not affect the
// view.
struct GmCamFreeMode : public GmCamMode {
public:
    explicit GmCamFreeMode(GmCamRig& rig) {
        m_position = rig.eye.current;
        if (!std::isfinite(m_position.x) || !std::isfinite(m_position.y) ||
            !std::isfinite(m_position.z))
            m_position = Vector3{0.0f, 0.0f, -200.0f};
        rig.SetTargetHeight(0.0f);
        rig.RestoreSaved();
        // These flags and the terrain range outlast the mode unless Leave reverses them, so the
        // two places must change together.
        rig.flags |= GM_RIG_NO_PROPS | GM_RIG_NO_TERRAIN;
        if (MapIsLoaded()) MapSetTerrainRange(1);
    }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        const uint32_t keys = GmCamGetFreeKeys();
        const float k = GmCamGetFreeSpeed();
        // The factor is a twentieth of a degree in radians. A turn speed of 50 gives 2.5 degrees a
        // second and 5000 gives 250.
        const float turn = dt * m_turnSpeed * 0.0008726647f;
        if (keys & 128) rig.TurnTargetYaw(turn, 1);
        if (keys & 256) rig.TurnTargetYaw(-turn, 1);
        if (keys & 512) rig.TurnTargetPitch(turn, 1);
        if (keys & 1024) rig.TurnTargetPitch(-turn, 1);
        Vector3 f = {rig.lookAt.current.x - rig.eye.current.x,
                     rig.lookAt.current.y - rig.eye.current.y,
                     rig.lookAt.current.z - rig.eye.current.z};
        const float len2 = f.LengthSquared();
        // With the eye on the look-at point, or with the rig not yet placed, there is no direction
        // to normalise. Without the fallback m_position would become NaN and stay so.
        f = len2 > 0.0f && std::isfinite(len2) ? f * (1.0f / std::sqrt(len2)) : Vector3{1, 0, 0};
        const float move = m_moveSpeed * dt;
        if (keys & 1) m_position += f * move;
        if (keys & 2) m_position -= f * move;
        // Sideways is the view direction turned a quarter turn on the ground plane. It is not
        // normalised again, so at a pitch of 54 degrees it runs at about 59% of the forward speed.
        if (keys & 4) {
            m_position.x -= f.y * move;
            m_position.y += f.x * move;
        }
        if (keys & 8) {
            m_position.x += f.y * move;
            m_position.y -= f.x * move;
        }
        if (keys & 16) m_position.z -= move * 0.2f;
        if (keys & 32) m_position.z += move * 0.2f;
        // With k = 1 a held key takes 4950 / 1750 = 2.8 s to go from 50 to 5000, and release
        // brings it back in half that time. Mask 63 is the six movement bits, so the report bit 64
        // does not speed up the camera. The new speed counts from the next frame, as move is
        // already worked out.
        m_moveSpeed = (keys & 63) ? std::fmin(m_moveSpeed + k * dt * 1750.0f, k * 5000.0f)
                                  : std::fmax(m_moveSpeed - k * dt * 3500.0f, k * 50.0f);
        m_turnSpeed = (keys & (128 | 256 | 512 | 1024))
                          ? std::fmin(m_turnSpeed + k * dt * 1750.0f, k * 5000.0f)
                          : std::fmax(m_turnSpeed - k * dt * 3500.0f, k * 50.0f);
        rig.SetMinDistance(25.0f);
        rig.SetMaxDistance(750.0f);
        // The report key posts the camera's placement once per press.
        if (keys & 64) {
            if (!m_reported) {
                char16_t line[GM_CAM_REPORT_CHARS];
                GmCamFreeReport(rig, line, GM_CAM_REPORT_CHARS);
                CommCliPostMessage(kChannelLocal, TextEncodeFmt(kTextPlain, TEXT_PARAM_STR1, line,
                                                                TEXT_PARAM_END));
            }
            m_reported = 1;
        } else {
            m_reported = 0;
        }
        rig.Update(dt, 1.5f, m_position, {1.0f, 0.0f}, GM_CAM_FOV);
        return 1;
    }
    void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) override {
        pMouseTurnsCharacter(rig, flags, delta);
    }
    void OnWheel(GmCamRig& rig, int32_t clicks) override {
        rig.OnWheel(clicks);
        rig.TurnCharacterToCamera();
    }
    void Leave(GmCamRig& rig) override {
        if (MapIsLoaded()) MapSetTerrainRange(0);
        rig.flags &= ~(GM_RIG_NO_PROPS | GM_RIG_NO_TERRAIN);
    }

private:
    Vector3 m_position{};
    float m_moveSpeed = 50.0f;
    float m_turnSpeed = 50.0f;
    uint32_t m_reported = 0;
};

// ---- Overview and observer

// The focus of a marker: its point on the ground, 100 units up.
bool pMarkerFocus(uint32_t markerId, Vector3* out) {
    CharCliMarker m{};
    if (!CharCliMarkerGet(markerId, &m) || !std::isfinite(m.x) || !std::isfinite(m.y)) {
        LogPrintfA(kLogError, "GmCam: map marker %u is not known; the camera stays", markerId);
        return false;
    }
    // With no map loaded the ground is taken as z = 0, which puts the focus at -100.
    float z = 0.0f;
    if (MapIsLoaded()) {
        const MapPoint p = {m.x, m.y, 0};
        z = MapGetAltitude(&p, 0.0f);
    }
    *out = {m.x, m.y, z - 100.0f};
    return true;
}

// An m_agentId of 0 means that a marker is shown, and its point then lives in m_focus.target. The
// focus is smoothed here first, and the rig smooths it again as its look-at point.
struct GmCamHighMode : public GmCamMode {
public:
    void Leave(GmCamRig& rig) override {
        rig.SetMaxDistance(750.0f);
        rig.SetMinDistance(25.0f);
        rig.flags &= ~(GM_RIG_NO_PROPS | GM_RIG_KEEP_ABOVE);
    }
    // Can fail after the rig has been changed, since limits and flags are set before the marker is
    // looked up. A caller that gets false has to run Leave before deleting the mode, as both
    // factories do.
    bool Start(GmCamRig& rig, uint32_t agentId, uint32_t markerId, bool observer) {
        m_agentId = agentId;
        const float yawNow = pYawNow(rig);
        rig.SetMinDistance(observer ? 500.0f : 150.0f);
        rig.SetMaxDistance(observer ? 2250.0f : 1400.0f);
        // The bit is set while the rig uses the player's saved angles. Coming from there, curve,
        // yaw and distance start afresh. Coming from a mode that detached, they carry on, so a
        // change of marker keeps the current angle. It must be read before SetYawAndDistance
        // clears it.
        const bool fromPlayer = (rig.flags & GM_RIG_PLAYER_ANGLES) != 0;
        rig.flags |= GM_RIG_NO_PROPS | GM_RIG_KEEP_ABOVE;
        if (fromPlayer) {
            if (observer)
                rig.SetPitchCurve(0.3926991f, 0.7853982f, 500.0f, 2250.0f);
            else
                rig.SetPitchCurve(0.2617994f, 0.6283185f, 150.0f, 1400.0f);
            rig.SetTargetHeight(0.0f);
            rig.SetYawAndDistance(yawNow, observer ? 500.0f : 700.0f);
        }
        Vector3 target{};
        if (agentId) {
            target = pAgentPosition(agentId);
            target.z -= 100.0f;
        } else if (!pMarkerFocus(markerId, &target)) {
            return false;
        }
        // Starting at what is on screen makes the focus glide to the target. An unset look-at
        // point has nothing to glide from, so the focus starts on the target.
        const Vector3 start = std::isfinite(rig.lookAt.current.x) ? rig.lookAt.current : target;
        m_focus.Set(start, target);
        return true;
    }

protected:
    uint32_t m_agentId = 0;
    GmCamSmoothPoint m_focus;

    // The agent handed to Update must be the one given to Start, which for a marker means 0. With
    // 0 there is nobody to lose, so the validity test is skipped.
    bool AgentGone(uint32_t agent) const {
        if (agent != m_agentId) {
            LogPrintfA(kLogError, "GmCam: the high camera follows %u, not %u", m_agentId, agent);
            return true;
        }
        return m_agentId && !AvIsAgentValid(m_agentId);
    }
};

struct GmCamOverviewMode : public GmCamHighMode {
public:
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (AgentGone(agent)) return 0;
        Vector3 target = m_focus.target;
        if (m_agentId) {
            target = pAgentPosition(m_agentId);
            target.z -= 100.0f;
        }
        // No speed limit and no snapping: a frame of 0.02 s covers 5% of the way, however far the
        // target is.
        m_focus.Follow(dt, GM_CAM_UNSET, 2.5f, target, 0);
        rig.Update(dt, 1.5f, m_focus.current, {0.0f, 1.0f}, GM_CAM_FOV);
        return 1;
    }
};

// Steers without input: it centres on the agents near the focus, turns towards those farther out
// and widens the view while the focus has far to travel. A mouse look suspends this for a while.
struct GmCamObserverMode : public GmCamHighMode {
public:
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (AgentGone(agent)) return 0;
        const Vector3 centre = m_agentId ? pAgentPosition(m_agentId) : m_focus.target;
        Vector3 c1 = AgentsMean(centre, 0.0f, 168.0f, 0);
        // AgentsMean returns the centre unchanged when it finds nobody. For a marker that is the
        // focus target, which is already raised, and without this test it would climb 100 units on
        // each update.
        if (c1.x != m_focus.target.x || c1.y != m_focus.target.y || c1.z != m_focus.target.z)
            c1.z -= 100.0f;
        // Agents that share the followed agent's allegiance are left out of the outer ring, so c2
        // leans towards the others. For a marker the value is 0 and everybody counts.
        const uint32_t exclude = m_agentId ? AgAgentGetAllegiance(m_agentId) : 0;
        const Vector3 c2 = AgentsMean(c1, 1000.0f, 2000.0f, exclude);
        const float gx = c2.x - c1.x, gy = c2.y - c1.y;
        Vector2 u{};
        float lead = 0.0f;
        // Agents spread evenly over the ring average out near c1, so a mean more than 1000 units
        // away shows that they stand mostly on one side. The view then aims 600 units that way.
        // Rounding to steps of 45 degrees, such as 0.9 rad to 0.785, keeps small shifts from
        // swinging the camera.
        if (gx * gx + gy * gy > 1000.0f * 1000.0f) {
            const float step = kPi / 4.0f;
            const float a = std::round(std::atan2(gy, gx) / step) * step;
            u = {std::cos(a), std::sin(a)};
            lead = 600.0f;
        }
        const float ax = c1.x + lead * u.x - rig.eye.current.x;
        const float ay = c1.y + lead * u.y - rig.eye.current.y;
        const float desiredYaw = std::isfinite(ax) && std::isfinite(ay) ? std::atan2(ay, ax) : 0.0f;
        const float fx = m_focus.current.x - c1.x, fy = m_focus.current.y - c1.y;
        const float focusD2 = fx * fx + fy * fy;
        // The smoothed focus trails behind c1. While it is 2000 units or more away the view widens
        // to 2250, and it returns to 500 once the focus has come closer.
        const float desiredDistance = focusD2 >= 2000.0f * 2000.0f ? 2250.0f : 500.0f;
        const float desiredPitch = rig.PitchFromDistance(desiredDistance);
        // An unset yaw is not finite and must not reach pWrap. Using desiredYaw instead makes the
        // difference 0.
        const float targetYaw = std::isfinite(rig.targetYaw) ? rig.targetYaw : desiredYaw;
        const float dYaw = pWrap(desiredYaw - targetYaw);
        // Beyond 11.25 degrees of error the turn speeds up by 1 a second, to at most 2. Within
        // that it slows to a stop, so the camera does not hunt around the exact angle.
        m_turnSpeed = std::fabs(dYaw) <= 0.19634955f ? std::fmax(m_turnSpeed - dt, 0.0f)
                                                     : std::fmin(m_turnSpeed + dt, 2.0f);
        // Steering stays off for 2 seconds after a mouse look and fades in over the next 5, so 4.5
        // seconds gives 2.5 * 0.2 = 0.5. Yaw, pitch and zoom are all scaled by it.
        const float ramp =
            rig.sinceMouseLook >= 7.0f ? 1.0f : std::fmax(rig.sinceMouseLook - 2.0f, 0.0f) * 0.2f;
        if (std::isfinite(rig.targetYaw))
            rig.TurnTargetYaw(std::fmin(ramp * m_turnSpeed * dt, 1.0f) * dYaw, 0);
        // TurnTargetPitch takes the rig off its pitch curve, which is why the mode reads
        // desiredPitch from the curve itself.
        rig.TurnTargetPitch(std::fmin(ramp * dt, 1.0f) * (desiredPitch - rig.targetPitch), 0);
        rig.ZoomTargetDistance(std::fmin(ramp * dt, 1.0f) * (desiredDistance - rig.targetDistance),
                               0);
        // 28224 is 168 squared, the radius used for c1. Inside it the follow speed runs down to 0,
        // so the focus can rest slightly off the group instead of copying small movements.
        m_followSpeed = focusD2 <= 28224.0f ? std::fmax(m_followSpeed - dt, 0.0f)
                                            : std::fmin(m_followSpeed + dt, 2.0f);
        // The speed limit grows with the square of the distance: 300 units a second at 500, and
        // the cap of 1800 from about 1225 outwards.
        const float z = rig.targetDistance * 0.002f;
        m_focus.Follow(dt, std::fmin(z * z, 6.0f) * 300.0f, m_followSpeed * 0.8f, c1, 0);
        rig.Update(dt, 1.5f, m_focus.current, {0.0f, 1.0f}, GM_CAM_FOV);
        return 1;
    }

private:
    float m_turnSpeed = 1.0f;
    float m_followSpeed = 1.0f;
    Array<uint32_t> m_ids;

    // The rectangle is a coarse first pass, and the squared ground distance then trims it to the
    // ring, both edges included. Returning the centre when nobody qualifies avoids a division by
    // zero, and Update depends on getting exactly that value back.
    Vector3 AgentsMean(const Vector3& centre, float inner, float outer, uint32_t exclude) {
        m_ids.Clear();
        const GeomRectF area = {centre.x - outer, centre.y - outer, centre.x + outer,
                                centre.y + outer};
        AvFindAgentsInRect(&area, 136, &m_ids);
        Vector3 sum{};
        uint32_t n = 0;
        for (uint32_t i = 0; i < m_ids.Count(); ++i) {
            const uint32_t id = m_ids[i];
            if (exclude && AgAgentGetAllegiance(id) == exclude) continue;
            const Vector3 p = pAgentPosition(id);
            const float dx = p.x - centre.x, dy = p.y - centre.y, d2 = dx * dx + dy * dy;
            if (d2 < inner * inner || d2 > outer * outer) continue;
            sum += p;
            ++n;
        }
        m_ids.Clear();
        return n ? sum * (1.0f / static_cast<float>(n)) : centre;
    }
};

// ---- Pair

struct GmCamPairMode : public GmCamMode {
public:
    explicit GmCamPairMode(GmCamRig& rig) {
        rig.RestoreSaved();
        rig.SetMaxDistance(750.0f);
        rig.SetMinDistance(25.0f);
    }
    uint32_t Update(GmCamRig& rig, float dt, uint32_t agent) override {
        if (!agent || !AvIsAgentValid(agent)) return 0;
        const uint32_t partner = Partner();
        const float aim = -0.92f * AvGetHeight(agent);
        Vector3 p = pAgentPosition(agent);
        p.z += aim;
        // True when key movement is more recent than both mouse look and click movement. As in the
        // follow mode, m_synced then latches, and otherwise it is worked out anew.
        const bool keyboardLatest =
            rig.sinceMouseLook > rig.sinceKeyMove && rig.sinceClickMove > rig.sinceKeyMove;
        if (keyboardLatest) {
            if (!m_synced) m_synced = rig.IsFacingAligned();
        } else {
            m_synced = rig.IsFacingAligned();
        }
        if (partner) {
            // With a partner the distance is held between 600 and 800. The range is set on each
            // update in both branches, so it follows at once when a partner appears or goes.
            rig.SetMaxDistance(800.0f);
            rig.SetMinDistance(600.0f);
            Vector3 q = pAgentPosition(partner);
            q.z += aim;
            Vector3 look = p;
            look += q;
            look *= 0.5f;
            const float dx = q.x - p.x, dy = q.y - p.y;
            // Turns the line from player to partner by -11.5 degrees, so the two do not stand
            // exactly behind each other. A partner straight along +x gives a direction of about
            // (0.98, -0.20).
            const float a = -0.2007129f, ca = std::cos(a), sa = std::sin(a);
            const Vector2 dir = {dx * ca - dy * sa, dy * ca + dx * sa};
            if (keyboardLatest && rig.sinceMouseLook >= 0.25f && rig.sinceReset >= 0.25f)
                rig.SetTargetYawFromVector(dir);
            rig.Update(dt, 1.5f, look, dir, GM_CAM_FOV);
        } else {
            const Vector2 facing = pAgentFacing(agent);
            if (keyboardLatest && m_synced) {
                const CharCliVector2 f{facing.x, facing.y};
                CharCliSetFacing(&f);
            }
            rig.SetMaxDistance(750.0f);
            rig.SetMinDistance(25.0f);
            rig.Update(dt, 1.5f, p, facing, GM_CAM_FOV);
        }
        return 1;
    }
    void OnMouseMove(GmCamRig& rig, uint32_t flags, const Vector2& delta) override {
        rig.FreePitch();
        rig.OnMouseMove(flags, delta);
    }
    void OnWheel(GmCamRig& rig, int32_t clicks) override {
        rig.FreePitch();
        rig.OnWheel(clicks);
    }

private:
    uint32_t m_synced = 0;

    // The first agent of kind 128 with the wanted allegiance code wins over those of kind 8, where
    // the first one found is taken. 0 means no partner, and Update then acts as a plain follow
    // camera.
    static uint32_t Partner() {
        Array<uint32_t> ids;
        AvFindAgents(128, &ids);
        for (uint32_t i = 0; i < ids.Count(); ++i)
            if (AgAgentGetAllegiance(ids[i]) == kAllegianceCodeNpc) return ids[i];
        ids.Clear();
        AvFindAgents(8, &ids);
        return ids.Count() ? ids[0] : 0;
    }
};

}  // namespace

// The caller owns the mode that a factory returns, as no pointer to it is kept here.
GmCamMode* GmCamNewFollowMode(GmCamRig& rig) { return new GmCamFollowMode(rig); }
GmCamMode* GmCamNewChaseMode(GmCamRig& rig) { return new GmCamChaseMode(rig); }
GmCamMode* GmCamNewTrailMode(GmCamRig& rig) { return new GmCamTrailMode(rig); }
GmCamMode* GmCamNewCinematicMode() { return new GmCamCinematicMode(); }
GmCamMode* GmCamNewOrbitMode(GmCamRig& rig, const Vector2& facing) {
    return new GmCamOrbitMode(rig, facing);
}
GmCamMode* GmCamNewFreeMode(GmCamRig& rig) { return new GmCamFreeMode(rig); }

GmCamMode* GmCamNewOverviewMode(GmCamRig& rig, uint32_t agentId, uint32_t markerId) {
    auto* m = new GmCamOverviewMode();
    if (m->Start(rig, agentId, markerId, false)) return m;
    // Start has already changed limits and flags. Without this call the mode that stays in use
    // would inherit them.
    m->Leave(rig);
    delete m;
    return nullptr;
}

GmCamMode* GmCamNewObserverMode(GmCamRig& rig, uint32_t agentId, uint32_t markerId) {
    auto* m = new GmCamObserverMode();
    if (m->Start(rig, agentId, markerId, true)) return m;
    m->Leave(rig);
    delete m;
    return nullptr;
}

GmCamMode* GmCamNewPairMode(GmCamRig& rig) { return new GmCamPairMode(rig); }

void GmCamFreeReport(const GmCamRig& rig, char16_t* out, uint32_t n) {
    if (!out || n == 0) return;
    const Vector3& look = rig.lookAt.current;
    const Vector3& eye = rig.eye.current;
    const Vector3 d{look.x - eye.x, look.y - eye.y, look.z - eye.z};
    const float distance = std::sqrt(d.LengthSquared());
    // Subtracting pi gives the direction from the look-at point back to the eye, brought into 0 to
    // 360. A view along +x gives -180 and is reported as 180.
    float heading = (std::atan2(d.y, d.x) - 3.14159265f) * kDegrees;
    if (heading < 0.0f) heading += 360.0f;
    // Positive when the view points down, because z grows downwards. The test keeps a zero or NaN
    // distance out of the division.
    const float elevation = distance > 0.0f ? std::asin(d.z / distance) * kDegrees : 0.0f;
    char text[GM_CAM_REPORT_CHARS];
    std::snprintf(text, sizeof text,
                  "TargetPos: (%.0f, %.0f, %.0f)    CameraPos: (%.0f, %.0f, %.0f)    Angle: (%.0f, "
                  "%.0f)    ViewDistance: (%.0f)    Fov: (%.0f)",
                  double(look.x), double(look.y), double(look.z), double(eye.x), double(eye.y),
                  double(eye.z), double(heading), double(elevation), double(distance),
                  double(rig.fov.current * kDegrees));
    uint32_t i = 0;
    // Stops one short of n to leave room for the terminator, so n = 1 yields an empty string. The
    // cast through unsigned char keeps a byte above 127 from being sign-extended.
    for (; i + 1 < n && text[i]; ++i) out[i] = char16_t(static_cast<unsigned char>(text[i]));
    out[i] = 0;
}
