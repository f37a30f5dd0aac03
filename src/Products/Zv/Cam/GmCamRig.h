#pragma once
// The camera rig: the state every camera mode drives. A mode hands it a
// look-at point, an initial direction and a rate each frame; the rig moves
// yaw, pitch, distance and height toward their targets, raises the pitch so
// the sight line clears the terrain, keeps the eye above the ground and out
// of props, and smooths eye, reverse eye, look-at point and field of view.
// The eye lies at lookAt - distance * (cos pitch cos yaw, cos pitch sin yaw,
// sin pitch); z points down; +infinity marks a value not set yet.

#include <cstdint>
#include <limits>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"

constexpr float GM_CAM_UNSET = std::numeric_limits<float>::infinity();
constexpr float GM_CAM_FOV = 1.3089969f;  // 75 degrees

// Rig flags.
enum : uint32_t {
    GM_RIG_FREE_LOOK = 0x01,
    GM_RIG_INVERT_MOUSE = 0x02,
    GM_RIG_NO_PROPS = 0x04,
    GM_RIG_KEEP_ABOVE = 0x08,
    GM_RIG_NO_TERRAIN = 0x10,
    GM_RIG_PLAYER_ANGLES = 0x20,
};

struct GmCamSmoothPoint {
    Vector3 current{GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
    Vector3 target{GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};

    void Follow(float dt, float maxSpeed, float rate, const Vector3& newTarget, uint32_t snapFar);
    void Orbit(float dt, const Vector3& newTarget, const Vector3& centre);
    void Set(const Vector3& c, const Vector3& t) {
        current = c;
        target = t;
    }
    void Reset() {
        Set({GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET}, {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET});
    }
};

struct GmCamSmoothValue {
    float current = 0.0f;
    float target = 0.0f;
    void Follow(float dt, float newTarget);
};

// A smooth shake through three random points (a cubic through p1 and p2).
struct GmCamShakeCurve {
    float amplitude = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;
    Vector3 p0{}, p1{}, p2{};

    void Start(float amp, float per);
    void Advance(float dt);
    Vector3 Value() const;
    void Clear() { *this = GmCamShakeCurve{}; }

private:
    void NewPoint();
};

// The random draw of the camera's shakes, in [0, 1).
float GmCamRandom();

struct GmCamRig {
public:
    GmCamRig() { Reset(); }

    uint32_t pitchMode = 1;
    float pitchFar = 0.5235988f;
    float pitchNear = -0.3926991f;
    float curveFar = 750.0f;
    float curveNear = 25.0f;
    float yaw = 0.0f, pitch = 0.0f, distance = 0.0f, height = 0.0f;
    uint32_t flags = 0;
    float savedYaw = GM_CAM_UNSET;
    float savedDistance = 400.0f;
    float lastRate = 1.5f;
    float sinceKeyMove = GM_CAM_UNSET;
    float sinceMouseLook = GM_CAM_UNSET;
    float sinceClickMove = GM_CAM_UNSET;
    float sinceTargetLook = GM_CAM_UNSET;
    float sinceReset = 0.0f;
    float sinceZoom = GM_CAM_UNSET;
    float targetYaw = GM_CAM_UNSET;
    float targetPitch = 0.224f;
    float targetDistance = 400.0f;
    float maxDistance = 750.0f;
    float minDistance = 25.0f;
    float targetHeight = 0.0f;
    GmCamSmoothPoint eye, reverseEye, lookAt;
    GmCamSmoothValue fov;
    Array<Vector3> samples;

    // The camera's clear: angles and points unset, the field of view 75 degrees.
    void Reset();

    void TurnTargetYaw(float delta, uint32_t immediate);
    void SetTargetYawFromVector(const Vector2& v);
    void TurnTargetPitch(float delta, uint32_t immediate);
    void ZoomTargetDistance(float delta, uint32_t immediate);
    void RestoreSaved();
    void SetYawAndDistance(float newYaw, float newDistance);
    void SetPitchCurve(float pitchAtNear, float pitchAtFar, float nearDistance, float farDistance);
    void FreePitch() {
        if (pitchMode == 0) pitchMode = 1;
    }
    void SetMaxDistance(float d) { maxDistance = d; }
    void SetMinDistance(float d) { minDistance = d; }
    void SetTargetHeight(float h) { targetHeight = h; }
    void WrapYaw();

    float PitchFromDistance(float d) const;

    uint32_t IsFacingAligned() const;
    void TurnCharacterToCamera() const;

    void OnMouseMove(uint32_t flags, const Vector2& delta);
    void OnWheel(int32_t clicks);

    void Update(float dt, float rate, const Vector3& lookAtPoint, const Vector2& initialDirection,
                float fovTarget);
    void SetDirect(float dt, const Vector3& eyePos, const Vector3& lookAtPos, float fovValue,
                   uint32_t smooth);

    // The pitch that lifts the sight line of (dir, distance) from base over the terrain.
    float TerrainPitch(const Vector2& dir, float pitchNow, float dist, const Vector3& base);
    // The eye moved up until a sphere of the radius around it clears the terrain.
    Vector3 TerrainPush(const Vector3& eyePos, float radius) const;
};

// The sight-line slope s lowered to meet the terrain profile (h, z') given
// as pairs of horizontal distance and clearance-raised height relative to the
// base; returns the new slope (the input when nothing blocks).
float GmCamRigSlopeOverProfile(const Vector2* profile, uint32_t count, float s, float distance);

// A sphere of radius r swept from c along the unit direction d for at most
// len against the triangle (a, b, c2): 1 with the distance travelled.
uint32_t GmCamSweepSphereTriangle(const Vector3& a, const Vector3& b, const Vector3& c2,
                                  const Vector3& centre, float r, const Vector3& d, float len,
                                  float* t);
