// The camera rig: targets, smoothing, the pitch curve, and the terrain and
// prop avoidance that keep the eye in the open.
#include "Products/Zv/Cam/GmCamRig.h"

#include <cmath>

#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "client/game/CharCliMove.h"

namespace {

// Turns the yaw, pitch, distance and look-at point a mode asks for into a smoothed eye, look-at
// point and field of view. Input and the setters change target values, and Update, meant to run
// once a frame, eases the current values after them, bends the result around terrain and props,
// then smooths the finished points once more. SetDirect skips all but that last stage, for views
// that arrive ready-made. Values not yet known are kept non-finite and tested with isfinite before
// use. Smaller z is higher throughout, so a lift is a subtraction.
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kCell = 96.0f;

float pClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float pLengthSq(const Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

Vector3 pSub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 pAdd(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Into [-pi, pi] by one step of 2 pi.
float pWrapOnce(float a) {
    // One step is enough for the difference of two angles that each lie in [-pi, pi]. An input
    // beyond 3 pi would stay out of range.
    if (a > kPi) return a - kTwoPi;
    if (a < -kPi) return a + kTwoPi;
    return a;
}

bool pHasTerrain() {
    const Map* map = MapIsLoaded() ? MapGetCurrent() : nullptr;
    return map && map->terrain;
}

}  // namespace

// The generator is seeded once with a fixed number on the first call, so the sequence is the same
// in each run.
float GmCamRandom() {
    static RandomGen gen = [] {
        RandomGen g{};
        RandomGenSeed(&g, 0x5A17u);
        return g;
    }();
    return static_cast<float>(RandomGenFloat(&gen));
}

// ---- Smoothing primitives

void GmCamSmoothPoint::Follow(float dt, float maxSpeed, float rate, const Vector3& newTarget,
                              uint32_t snapFar) {
    // Compares the new target with the old one, so a jump of 500 units or more cuts instead of
    // gliding. Written as a negated less-than, it also snaps when the old target is NaN or
    // infinite, as after a reset.
    if (snapFar && !(pLengthSq(pSub(newTarget, target)) < 250000.0f)) {
        current = target = newTarget;
        return;
    }
    target = newTarget;
    const float t = pClamp(dt * rate, 0.0f, 1.0f);
    const Vector3 step = pSub(target, current) * t;
    const float limit = dt * maxSpeed;
    const float len2 = pLengthSq(step);
    // An infinite maxSpeed means no limit and has to be tested first, as 0 * infinity would make
    // the limit NaN for a dt of 0. A step that is too long is scaled to the limit by its
    // reciprocal length, which MathFastRsqrt writes over the squared length.
    if (std::isfinite(maxSpeed) && len2 > limit * limit) {
        float inv = len2;
        MathFastRsqrt(&inv);
        current = pAdd(current, step * (inv * limit));
    } else {
        current = pAdd(current, step);
    }
}

// Eases radius, yaw and pitch around the centre separately, so the eye swings along an arc. A
// straight line between opposite sides would pass through the look-at point.
void GmCamSmoothPoint::Orbit(float dt, const Vector3& newTarget, const Vector3& centre) {
    if (!(pLengthSq(pSub(newTarget, target)) < 250000.0f)) {
        current = target = newTarget;
        return;
    }
    target = newTarget;
    const auto polar = [&centre](const Vector3& p, float* r, float* yaw, float* pitch) {
        const Vector3 d = pSub(p, centre);
        *r = std::sqrt(pLengthSq(d));
        *yaw = std::atan2(d.y, d.x);
        *pitch = *r > 0.0f ? std::asin(pClamp(d.z / *r, -1.0f, 1.0f)) : 0.0f;
    };
    float r0, y0, p0, r1, y1, p1;
    polar(current, &r0, &y0, &p0);
    polar(target, &r1, &y1, &p1);
    // Moves the target yaw by a full turn where that is shorter. From 3 to -3 rad the target
    // becomes 3.283, a step of 0.283 instead of -6.
    if (y1 - y0 > kPi) y1 -= kTwoPi;
    if (y0 - y1 > kPi) y1 += kTwoPi;
    const float t = pClamp(dt * 10.0f, 0.0f, 1.0f);
    const float r = r0 + (r1 - r0) * t;
    const float yaw = y0 + (y1 - y0) * t;
    const float pitch = p0 + (p1 - p0) * t;
    current = {centre.x + r * std::cos(yaw) * std::cos(pitch),
               centre.y + r * std::sin(yaw) * std::cos(pitch), centre.z + r * std::sin(pitch)};
}

void GmCamSmoothValue::Follow(float dt, float newTarget) {
    target = newTarget;
    current += (target - current) * pClamp(dt * 10.0f, 0.0f, 1.0f);
}

// The three points shift down and a fresh one enters at the end, with each coordinate within half
// the amplitude of 0.
void GmCamShakeCurve::NewPoint() {
    p0 = p1;
    p1 = p2;
    p2 = {(GmCamRandom() - 0.5f) * amplitude, (GmCamRandom() - 0.5f) * amplitude,
          (GmCamRandom() - 0.5f) * amplitude};
}

// Amplitude has to be set before the points are drawn, and it takes three draws to fill p0, p1 and
// p2.
void GmCamShakeCurve::Start(float amp, float per) {
    Clear();
    amplitude = amp;
    period = per;
    NewPoint();
    NewPoint();
    NewPoint();
}

// A period of 0 or less stands for no shake and keeps the division valid. The loop draws several
// points when one long frame spans several periods.
void GmCamShakeCurve::Advance(float dt) {
    if (period <= 0.0f) return;
    phase += dt / period;
    while (phase >= 1.0f) {
        NewPoint();
        phase -= 1.0f;
    }
}

// The weights add up to 1 and give p1 at phase 0 and p2 at phase 1. As NewPoint moves p2 into p1
// when the phase wraps, the curve has no jump there.
Vector3 GmCamShakeCurve::Value() const {
    const float t = phase, t2 = t * t, t3 = t2 * t;
    const float w0 = -0.25f * t3 + 0.75f * t2 - 0.5f * t;
    const float w1 = 1.0f - 1.5f * t2 + 0.5f * t3;
    const float w2 = 0.5f * t + 0.75f * t2 - 0.25f * t3;
    return pAdd(pAdd(p0 * w0, p1 * w1), p2 * w2);
}

// ---- Targets

void GmCamRig::Reset() {
    // Leaves targetYaw alone. RestoreSaved is what copies the unset savedYaw over it, after which
    // Update takes its yaw from the initial direction.
    yaw = savedYaw = GM_CAM_UNSET;
    lastRate = 1.5f;
    sinceReset = 0.0f;
    targetHeight = 0.0f;
    flags &= ~GM_RIG_FREE_LOOK;
    fov.current = fov.target = GM_CAM_FOV;
    eye.Reset();
    reverseEye.Reset();
    lookAt.Reset();
}

// Shifts the smoothed yaw, not the target, by a full turn so that easing takes the short way. With
// yaw 3.1 and target -3.1, yaw becomes -3.18 and has 0.08 left to go.
void GmCamRig::WrapYaw() {
    if (!std::isfinite(yaw)) return;
    if (yaw - targetYaw > kPi)
        yaw -= kTwoPi;
    else if (targetYaw - yaw > kPi)
        yaw += kTwoPi;
}

void GmCamRig::TurnTargetYaw(float delta, uint32_t immediate) {
    targetYaw = pWrapOnce(targetYaw + delta);
    if (flags & GM_RIG_PLAYER_ANGLES) savedYaw = targetYaw;
    if (immediate)
        yaw = targetYaw;
    else
        WrapYaw();
}

void GmCamRig::SetTargetYawFromVector(const Vector2& v) {
    targetYaw = std::atan2(v.y, v.x);
    if (flags & GM_RIG_PLAYER_ANGLES) savedYaw = targetYaw;
    WrapYaw();
}

void GmCamRig::TurnTargetPitch(float delta, uint32_t immediate) {
    // From here on Update no longer derives the pitch from the distance. The limit is 54 degrees
    // up or down, which also keeps the tangent in TerrainPitch finite.
    pitchMode = 1;
    targetPitch = pClamp(targetPitch + delta, -0.9424779f, 0.9424779f);
    if (immediate) pitch = targetPitch;
}

void GmCamRig::ZoomTargetDistance(float delta, uint32_t immediate) {
    targetDistance = pClamp(targetDistance + delta, minDistance, maxDistance);
    // Saved just while the player's angles are in use, so zooming in a detached mode leaves the
    // player's distance alone.
    if (flags & GM_RIG_PLAYER_ANGLES) savedDistance = targetDistance;
    if (immediate) distance = targetDistance;
}

void GmCamRig::RestoreSaved() {
    targetDistance = savedDistance;
    flags |= GM_RIG_PLAYER_ANGLES;
    targetYaw = savedYaw;
    WrapYaw();
}

// Clears the flag before the yaw changes hands, so neither value is saved. The distance is not
// clamped here but in the next Update.
void GmCamRig::SetYawAndDistance(float newYaw, float newDistance) {
    targetDistance = newDistance;
    flags &= ~GM_RIG_PLAYER_ANGLES;
    targetYaw = newYaw;
    WrapYaw();
}

void GmCamRig::SetPitchCurve(float pitchAtNear, float pitchAtFar, float nearDistance,
                             float farDistance) {
    pitchNear = pitchAtNear;
    pitchFar = pitchAtFar;
    curveNear = nearDistance;
    curveFar = farDistance;
    pitchMode = 0;
}

// The power of 0.35 makes the pitch change fast near the close end. With a curve from 500 to 2250,
// a distance of 1000 gives f = 0.62, where a straight line would give 0.29. Distances at or below
// curveNear give 0, which also discards the NaN that pow returns for a negative base.
float GmCamRig::PitchFromDistance(float d) const {
    const float a = 1.0f;
    const float b = std::pow(d + 1.0f - curveNear, 0.35f);
    const float c = std::pow(curveFar + 1.0f - curveNear, 0.35f);
    float f;
    if (d <= curveNear || b <= a)
        f = 0.0f;
    else if (b >= c)
        f = 1.0f;
    else
        f = (b - a) / (c - a);
    return pitchNear + (pitchFar - pitchNear) * f;
}

// ---- Character coupling

uint32_t GmCamRig::IsFacingAligned() const {
    CharCliVector2 f{};
    CharCliGetFacing(&f);
    const float d = pWrapOnce(targetYaw - std::atan2(f.y, f.x));
    // Aligned means within one degree. An unset targetYaw fails the comparison and counts as not
    // aligned.
    return std::fabs(d) <= 0.017453293f ? 1u : 0u;
}

// Uses the target yaw, not the smoothed one, so the character turns at once while the view still
// catches up.
void GmCamRig::TurnCharacterToCamera() const {
    if (!std::isfinite(targetYaw)) return;
    const CharCliVector2 f{std::cos(targetYaw), std::sin(targetYaw)};
    CharCliSetFacing(&f);
}

// ---- Common input

void GmCamRig::OnMouseMove(uint32_t mouseFlags, const Vector2& delta) {
    if (mouseFlags & 4) {
        if (delta.x != 0.0f) TurnTargetYaw(delta.x * -2.1048672f, 1);
        if (delta.y != 0.0f) TurnTargetPitch(delta.y * -1.5707964f, 1);
    } else if ((mouseFlags & 2) && delta.y != 0.0f) {
        // Zooming in slows down near the character, and zooming out runs at full speed. At a
        // distance of 175 the factor is 150 / 375 = 0.4, so a delta of 0.1 moves 30 units closer.
        // The floor of 0.2 keeps the last stretch from stalling.
        const float f =
            delta.y < 0.0f ? 1.0f : pClamp((targetDistance - 25.0f) * 0.0026666666f, 0.2f, 1.0f);
        ZoomTargetDistance(f * delta.y * -750.0f, 1);
        sinceZoom = 0.0f;
    }
}

void GmCamRig::OnWheel(int32_t clicks) {
    if (clicks == 0) return;
    // Positive clicks move in by 93.75 units each, so eight clicks cover 750.
    ZoomTargetDistance(static_cast<float>(-clicks) * 93.75f, 1);
    sinceZoom = 0.0f;
}

// ---- Per frame

void GmCamRig::Update(float dt, float rate, const Vector3& lookAtPoint,
                      const Vector2& initialDirection, float fovTarget) {
    // Fills in unset angles before any arithmetic, since easing from a non-finite yaw would never
    // recover.
    if (!std::isfinite(targetYaw)) targetYaw = std::atan2(initialDirection.y, initialDirection.x);
    if (!std::isfinite(yaw)) yaw = targetYaw;
    if (!std::isfinite(savedYaw)) savedYaw = targetYaw;

    // 1.5 is treated as the resting rate and approached gradually. After a mode that used 8.0, a
    // frame of 0.02 s gives 7.87, so the camera does not turn sluggish all at once. Other rates
    // apply directly.
    const float used = rate == 1.5f ? lastRate + (1.5f - lastRate) * dt : rate;
    lastRate = used;
    const float t = pClamp(dt * used, 0.0f, 1.0f);

    targetDistance = pClamp(targetDistance, minDistance, maxDistance);
    if (pitchMode == 0) targetPitch = PitchFromDistance(targetDistance);
    yaw += (targetYaw - yaw) * t;
    pitch += (targetPitch - pitch) * t;
    distance += (targetDistance - distance) * t;
    height += (targetHeight - height) * t;

    // A negative pitch puts the eye below the look-at point, and the distance is cut so that it
    // hangs at most 60 units lower. At -0.5 rad that allows 60 / 0.479 = 125 units. The minimum
    // distance wins over this limit.
    if (pitchMode == 1 && pitch < 0.0f) {
        const float c = std::fmax(std::cos(pitch + kPi / 2.0f), 0.001f);
        distance = std::fmax(std::fmin(distance, 60.0f / c), minDistance);
    }

    Vector3 base = {lookAtPoint.x, lookAtPoint.y, lookAtPoint.z + height};
    // Keeps the look-at point at least 20 units above z = 0, the same line the eyes are held to
    // below.
    base.z = std::fmin(base.z, -20.0f);

    const float cy = std::cos(yaw), sy = std::sin(yaw);
    float pitchA = pitch, pitchB = pitch;
    if (!(flags & (GM_RIG_KEEP_ABOVE | GM_RIG_NO_TERRAIN))) {
        // The eye and its mirror on the far side stand over different ground, so each gets its own
        // pitch.
        pitchA = TerrainPitch({cy, sy}, pitch, distance, base);
        pitchB = TerrainPitch({-cy, -sy}, pitch, distance, base);
    }
    Vector3 e = {base.x - distance * std::cos(pitchA) * cy,
                 base.y - distance * std::cos(pitchA) * sy, base.z - distance * std::sin(pitchA)};
    Vector3 r = {base.x + distance * std::cos(pitchB) * cy,
                 base.y + distance * std::cos(pitchB) * sy, base.z - distance * std::sin(pitchB)};

    if ((flags & GM_RIG_KEEP_ABOVE) && !(flags & GM_RIG_NO_TERRAIN) && MapIsLoaded()) {
        MapPoint pe = {e.x, e.y, 0}, pr = {r.x, r.y, 0};
        e.z = std::fmin(e.z, MapGetAltitude(&pe, 0.0f) - 100.0f);
        r.z = std::fmin(r.z, MapGetAltitude(&pr, 0.0f) - 100.0f);
    }

    // The larger of the two lifts goes to both eyes and the look-at point, which leaves the
    // viewing angles unchanged. With the eye at -5 and the mirror at -50, all three rise by 15.
    const float ce = e.z > -20.0f ? -20.0f - e.z : 0.0f;
    const float cr = r.z > -20.0f ? -20.0f - r.z : 0.0f;
    const float s = std::fmin(ce, cr);
    if (s != 0.0f) {
        e.z += s;
        r.z += s;
        base.z += s;
    }

    // The trace starts at the look-at point and pulls the eye in to the first hit. That shorter
    // spot has not been tested against the ground, so TerrainPush comes after it.
    if (!(flags & GM_RIG_NO_PROPS) && distance > 55.0f && MapIsLoaded()) {
        float fraction = 1.0f;
        if (MapTraceRay(&base, &e, 4, &fraction, 0.0f) && fraction >= 0.0f && fraction <= 1.0f)
            e = pAdd(base, pSub(e, base) * fraction);
        e = TerrainPush(e, 50.0f);
    }

    eye.Follow(dt, GM_CAM_UNSET, 10.0f, e, 1);
    reverseEye.Follow(dt, GM_CAM_UNSET, 10.0f, r, 1);
    lookAt.Follow(dt, GM_CAM_UNSET, 10.0f, base, 1);
    fov.Follow(dt, fovTarget);

    sinceKeyMove += dt;
    sinceMouseLook += dt;
    sinceClickMove += dt;
    sinceTargetLook += dt;
    sinceReset += dt;
    sinceZoom += dt;
}

void GmCamRig::SetDirect(float dt, const Vector3& eyePos, const Vector3& lookAtPos, float fovValue,
                         uint32_t smooth) {
    // The eye reflected through the look-at point on the ground plane, at the same height,
    // matching what Update does for reverseEye.
    const Vector3 mirror = {2.0f * lookAtPos.x - eyePos.x, 2.0f * lookAtPos.y - eyePos.y, eyePos.z};
    if (smooth) {
        eye.Orbit(dt, eyePos, lookAtPos);
        reverseEye.Orbit(dt, mirror, lookAtPos);
        lookAt.Follow(dt, GM_CAM_UNSET, 10.0f, lookAtPos, 1);
        fov.Follow(dt, fovValue);
    } else {
        eye.Set(eyePos, eyePos);
        reverseEye.Set(mirror, mirror);
        lookAt.Set(lookAtPos, lookAtPos);
        fov.current = fov.target = fovValue;
    }
}

// ---- Terrain

float GmCamRigSlopeOverProfile(const Vector2* profile, uint32_t count, float s, float distance) {
    const float d2 = distance * distance;
    uint32_t stop = count;
    for (uint32_t i = 1; i < count; ++i) {
        const float h = profile[i].x, z = profile[i].y;
        const float m = std::fmin(s * h, z);
        if (m * m + h * h >= d2) {
            stop = i;
            break;
        }
        // Samples nearer than 25 units are passed over, because a small bump divided by a short
        // distance gives an extreme slope.
        if (h >= 25.0f && z / h <= s) s = z / h;
    }
    if (stop >= count) return s;
    while (stop < count && profile[stop].x == profile[stop - 1].x) ++stop;
    if (stop >= count) return s;
    const float h1 = profile[stop - 1].x, z1 = profile[stop - 1].y;
    const float h2 = profile[stop].x, z2 = profile[stop].y;
    if (!(h2 > h1)) {
        LogPrintfA(kLogError, "GmCamRig: a terrain profile whose distances do not grow");
        return s;
    }
    if (!(z2 < s * h2)) return s;
    const float k = (z2 - z1) / (h2 - h1);
    const float c = z2 - k * h2;
    // Where the sight line meets the ground segment. If that lies outside the circle, the ground
    // rises above the line beyond the eye and does not matter.
    const float hx = k == s ? h2 : c / (s - k);
    if (!(hx * hx + (hx * s) * (hx * s) < d2)) return s;
    const float A = k * k + 1.0f, B = 2.0f * c * k;
    const float disc = B * B - 4.0f * A * (c * c - d2);
    // No crossing with the circle (rounding): the slope found so far stays.
    if (!(disc >= 0.0f)) return s;
    // The larger root of h * h + (k * h + c)^2 = d2, the crossing in front of the look-at point.
    const float h0 = (std::sqrt(disc) - B) / (2.0f * A);
    if (h0 == 0.0f || !std::isfinite(h0)) return s;
    return (k * h0 + c) / h0;
}

float GmCamRig::TerrainPitch(const Vector2& dir, float pitchNow, float dist, const Vector3& base) {
    if ((dir.x == 0.0f && dir.y == 0.0f) || (flags & GM_RIG_NO_TERRAIN)) return pitchNow;
    const float s0 = -std::tan(pitchNow);
    if (dist == 0.0f || !MapIsLoaded()) return pitchNow;
    const float start[2] = {base.x, base.y};
    const float end[2] = {base.x - dist * dir.x, base.y - dist * dir.y};
    if (!MapQueryGroundLine(start, end, &samples) || samples.Count() < 2) return pitchNow;
    Array<Vector2> profile;
    profile.GrowCount(samples.Count());
    for (uint32_t i = 0; i < samples.Count(); ++i) {
        const Vector3& p = samples[i];
        const float dx = p.x - base.x, dy = p.y - base.y;
        const float h = std::sqrt(dx * dx + dy * dy);
        // Raises the ground by a margin that grows from 0 at the look-at point to 40 units at full
        // distance, so the eye keeps clear of it without lifting the near end.
        profile[i] = {h, p.z - 40.0f * h / dist - base.z};
    }
    const float s = GmCamRigSlopeOverProfile(profile.Data(), profile.Count(), s0, dist);
    // An unchanged slope returns the pitch as it came in, without the rounding of tan and atan.
    if (s == s0 || !std::isfinite(s)) return pitchNow;
    return -std::atan(s);
}

// Moves a sphere of radius r from centre along d, which must have length 1, for at most len units.
// On a hit it returns 1 and writes the distance travelled to t, which stays untouched otherwise.
// The triangle has one solid side: a sphere that starts behind it or already touches its plane
// counts as a miss.
uint32_t GmCamSweepSphereTriangle(const Vector3& a, const Vector3& b, const Vector3& c2,
                                  const Vector3& centre, float r, const Vector3& d, float len,
                                  float* t) {
    Vector3 n{};
    Vector3Cross(&n, pSub(c2, b), pSub(a, b));
    if (n.LengthSquared() == 0.0f) return 0;
    n *= 1.0f / std::sqrt(n.LengthSquared());
    const float pd = -Vector3Dot(n, a);
    if (Vector3Dot(n, centre) + pd < r) return 0;
    const Vector3 p = pSub(centre, n * r);
    const float s = Vector3Dot(n, p) + pd;
    const float nd = Vector3Dot(n, d);
    // The sphere's lowest point towards the plane does not reach it within len, or the sphere
    // moves away.
    if (s / len > -nd) return 0;
    float hit = -s / nd;
    const Vector3 q = pAdd(p, d * hit);
    // Barycentric test of q in (a, b, c2).
    const Vector3 v0 = pSub(c2, a), v1 = pSub(b, a), v2 = pSub(q, a);
    const float d00 = Vector3Dot(v0, v0), d01 = Vector3Dot(v0, v1), d02 = Vector3Dot(v0, v2);
    const float d11 = Vector3Dot(v1, v1), d12 = Vector3Dot(v1, v2);
    const float den = d00 * d11 - d01 * d01;
    bool inside = false;
    if (den != 0.0f) {
        const float u = (d11 * d02 - d01 * d12) / den;
        const float v = (d00 * d12 - d01 * d02) / den;
        inside = u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
    }
    if (!inside) {
        Vector3 best{}, cand{};
        // GM_CAM_UNSET must compare greater than any finite distance here, or no edge point would
        // be chosen.
        float bestD = GM_CAM_UNSET;
        const Vector3* ends[3][2] = {{&a, &b}, {&b, &c2}, {&c2, &a}};
        for (const auto& e : ends) {
            MathClosestPointOnSegment(&cand, q, *e[0], *e[1]);
            const float dd = pLengthSq(pSub(cand, q));
            if (dd < bestD) {
                bestD = dd;
                best = cand;
            }
        }
        // The sphere meets the plane outside the triangle, so an edge or corner may be touched
        // instead. This casts a ray from the nearest edge point back along the path and finds
        // where it enters the sphere. That length is how far the sphere travels before contact.
        const Vector3 m = pSub(best, centre);
        const Vector3 back = d * -1.0f;
        const float bb = Vector3Dot(m, back);
        const float cc = Vector3Dot(m, m) - r * r;
        if ((cc > 0.0f && bb > 0.0f) || bb * bb - cc < 0.0f) return 0;
        hit = -bb - std::sqrt(bb * bb - cc);
    }
    if (!(hit < len)) return 0;
    *t = hit;
    return 1;
}

// Drops a sphere from 10000 units above down to the eye. On flat ground at z = 0 with the eye at
// -30 and a radius of 50, it stops after 9980 units and the eye is lifted to -50. An eye that is
// high enough is never touched on the way and is returned as it was.
Vector3 GmCamRig::TerrainPush(const Vector3& eyePos, float radius) const {
    if (!pHasTerrain()) return eyePos;
    MapRect rect{};
    MapGetRect(&rect);
    if (eyePos.x < rect.minX || eyePos.y < rect.minY || eyePos.x >= rect.maxX ||
        eyePos.y >= rect.maxY)
        return eyePos;
    uint32_t grid[4];
    MapGetTerrainGridRect(grid);
    const uint32_t cellsX = grid[2] > 0 ? grid[2] - 1 : 0;
    const uint32_t cellsY = grid[3] > 0 ? grid[3] - 1 : 0;
    const auto cellRange = [](float lo, float hi, uint32_t limit, uint32_t* first, uint32_t* end) {
        *first = static_cast<uint32_t>(std::floor(std::fmax(lo, 0.0f) / kCell));
        *end = static_cast<uint32_t>(std::ceil(std::fmax(hi, 0.0f) / kCell));
        if (*end > limit) *end = limit;
    };
    uint32_t c0, c1, r0, r1;
    // An eye 200 units from the left edge with a radius of 50 covers 150 / 96 to 250 / 96, which
    // is columns 1 and 2. Rows count down from maxY, so the y difference is taken the other way
    // round.
    cellRange(eyePos.x - rect.minX - radius, eyePos.x - rect.minX + radius, cellsX, &c0, &c1);
    cellRange(rect.maxY - eyePos.y - radius, rect.maxY - eyePos.y + radius, cellsY, &r0, &r1);
    if (c0 >= c1 || r0 >= r1) return eyePos;

    // The height samples of the cells examined (at most a few).
    const uint32_t w = c1 - c0 + 1, h = r1 - r0 + 1;
    Array<float> heights;
    heights.GrowCount(w * h, true);
    // Cells need the samples on both of their sides, hence one more column and row than there are
    // cells.
    const uint32_t sampleRect[4] = {c0, r0, c1 + 1, r1 + 1};
    MapIter it;
    MapIterHeights(&it, sampleRect);
    for (MapIterSeek(&it, sampleRect[0], sampleRect[1]); it.y < sampleRect[3]; MapIterNext(&it))
        for (uint32_t i = 0; i < it.runLength; ++i)
            heights[(it.y - r0) * w + (it.x - c0 + i)] = it.first[i];

    const Vector3 start = {eyePos.x, eyePos.y, eyePos.z - 10000.0f};
    const Vector3 down = {0.0f, 0.0f, 1.0f};
    float best = GM_CAM_UNSET;
    for (uint32_t row = r0; row < r1; ++row)
        for (uint32_t col = c0; col < c1; ++col) {
            const float x = rect.minX + kCell * static_cast<float>(col);
            const float y = rect.maxY - kCell * static_cast<float>(row);
            const float h00 = heights[(row - r0) * w + (col - c0)];
            const float h01 = heights[(row - r0) * w + (col - c0 + 1)];
            const float h10 = heights[(row - r0 + 1) * w + (col - c0)];
            const float h11 = heights[(row - r0 + 1) * w + (col - c0 + 1)];
            // The corner order of both triangles has to give normals that point up, since the
            // sweep ignores a triangle seen from behind.
            const Vector3 a = {x, y, h00}, b = {x + kCell, y, h01}, c = {x, y - kCell, h10},
                          d = {x + kCell, y - kCell, h11};
            float t = 0.0f;
            if (GmCamSweepSphereTriangle(a, b, c, start, radius, down, 10000.0f, &t) && t < best)
                best = t;
            if (GmCamSweepSphereTriangle(c, b, d, start, radius, down, 10000.0f, &t) && t < best)
                best = t;
        }
    if (!std::isfinite(best)) return eyePos;
    return {start.x, start.y, start.z + best};
}
