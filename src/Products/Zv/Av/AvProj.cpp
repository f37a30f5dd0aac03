/*
 * Flies model instances along arcs fitted to the ground between two points. Creation checks the
 * input, samples the ground line, fits an arc and puts the record on the active list; the
 * per-frame update then advances, places and draws each one until its time is up. Released records
 * move to a free list and are reused by later flights. The module owns the records throughout, so
 * a pointer returned by creation must not be used after its flight has ended.
 */
#include "Products/Zv/Av/AvProj.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/model/MdlPreload.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/AvSound.h"
#include "Products/Zv/Av/AvStreak.h"

namespace {

struct AvProjState {
    List<AvProjectile> active{LIST_OFFSET(AvProjectile, link)};
    List<AvProjectile> free{LIST_OFFSET(AvProjectile, link)};
    // Scratch space for AvProjCreate, kept between calls so that its storage can be reused.
    Array<Vector3> profile;
};

AvProjState& pState() {
    static AvProjState state;
    return state;
}

bool pFinite3(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

AvProjectile* pTakeRecord() {
    AvProjState& s = pState();
    AvProjectile* p = s.free.Head();
    if (p) {
        // The record must be unlinked before it is reset, because the reset overwrites the link as
        // well.
        s.free.Unlink(p);
        *p = AvProjectile();
        return p;
    }
    return new AvProjectile();
}

// Also takes a record that never became active, as when AvProjCreate finds no arc; hence the link
// test.
void pRelease(AvProjectile* p) {
    AvProjState& s = pState();
    if (s.active.IsLinked(p)) s.active.Unlink(p);
    if (p->model) HandleClose(p->model);
    p->model = nullptr;
    s.free.InsertTail(p);
}

// The model's placement at time t: forward along the flight, up in the
// flight's vertical plane. 0 (logged) when the vectors are not finite.
uint32_t pPlace(AvProjectile* p, float t) {
    Vector3 pos;
    AvProjGetPoint(p, t, &pos);
    const AvProjArc& a = p->arc;
    // The vertical part is the derivative of (accel * t + vz0) * t.
    const Vector3 v{a.vx, a.vy, 2.0f * a.accel * t + a.vz0};
    // Reversed flights face back along the velocity; both are made unit
    // length, as the placement takes only unit vectors.
    Vector3 f;
    if (p->flags & AV_PROJ_REVERSED)
        Vector3Normalize(&f, Vector3{-v.x, -v.y, -v.z});
    else
        Vector3Normalize(&f, v);
    if (!pFinite3(f)) {
        LogPrintfA(2, "Projectile forward not finite: (%g,%g,%g)", double(f.x), double(f.y),
                   double(f.z));
        return 0;
    }
    if (f.x == 0.0f && f.y == 0.0f && f.z == 0.0f) {
        LogPrintfA(2, "Projectile forward: (%g,%g,%g)", double(f.x), double(f.y), double(f.z));
        // A zero direction is replaced by the unit diagonal, 0.5773503 being 1 / sqrt(3), so that
        // the frame below can still be built.
        f = Vector3{0.5773503f, 0.5773503f, 0.5773503f};
    }
    Vector3 u;
    // This vector is perpendicular to f: its dot product with f is f.z * (f.x² + f.y²) minus the
    // same amount. Its z is never positive, which points it upward, as z grows downward. A level
    // flight along x, f = (1, 0, 0), gives (0, 0, -1).
    Vector3Normalize(&u, Vector3{f.x * f.z, f.y * f.z, -(f.x * f.x + f.y * f.y)});
    const Vector3 c{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
    Vector3 r;
    Vector3Normalize(&r, c);
    if (!std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(u.y) || !std::isfinite(u.z)) {
        LogPrintfA(2, "Projectile frame not finite: forward (%g,%g,%g)", double(f.x), double(f.y),
                   double(f.z));
        return 0;
    }
    if (r.y == 0.0f && f.y == 0.0f && u.y == 0.0f)
        LogPrintfA(2, "Projectile forward: (%g,%g,%g)", double(f.x), double(f.y), double(f.z));
    const Vector3 forward{r.y, f.y, u.y};
    const Vector3 up{r.z, f.z, u.z};
    ModelSetPosition(p->model, &pos, &forward, &up);
    return 1;
}

}  // namespace

uint32_t AvProjFitArc(const Vector3* profile, uint32_t count, float endZ, float duration,
                      float heading, AvProjArc* out) {
    ASSERT(profile != nullptr && out != nullptr);
    if (count == 0 || !(duration > 0.0f)) return 0;
    const float T = duration;
    const float lastD = profile[count - 1].x;
    // The smaller z is the higher point, so the arc ends on the target or on the ground there,
    // whichever is higher.
    const float lastZ = std::fmin(profile[count - 1].z, endZ);
    const float h = lastD / T;
    // A profile of no length would give no flight direction and would divide by zero below.
    if (h == 0.0f) return 0;
    float a = AV_PROJ_ACCEL;
    // Chosen so that z(T) = (a * T + vz0) * T = lastZ for whatever a is. The same line after a
    // refit keeps the arc ending at that point.
    float vz0 = lastZ / T - a * T;
    // Flights of a quarter second or less keep the default arc and are not raised over the
    // terrain.
    if (T > 0.25f) {
        for (uint32_t i = 1; i + 1 < count; ++i) {
            const float d = profile[i].x, z = profile[i].z;
            const float tp = d / h;
            // An arc z at or below the ground's z means the arc is at or above the ground, so this
            // point needs no change.
            if ((a * tp + vz0) * tp <= z) continue;
            // Refit through this point and the end.
            const float divisor = (d - T * h) * d * T;
            if (divisor == 0.0f) continue;
            // Take lastD 1000, T 1 and lastZ 0: the default arc passes the middle at z = -180.
            // Ground at -300 there forces a refit, a = (-300 * 1000 * 1000) / (-500 * 500) = 1200
            // and vz0 = -1200, which gives (600 - 1200) * 0.5 = -300. When the cap takes effect,
            // the arc still reaches the end but may pass below this point.
            a = std::fmin(((z * h * T - lastZ * d) * h) / divisor, AV_PROJ_ACCEL_MAX);
            vz0 = lastZ / T - a * T;
        }
    }
    const float vx = std::cos(heading) * h, vy = std::sin(heading) * h;
    if (vx == 0.0f && vy == 0.0f) return 0;
    // The negated comparisons turn away NaN along with values beyond the limits.
    if (!(std::fabs(a) <= AV_PROJ_ACCEL_MAX) || !(std::fabs(vz0) <= AV_PROJ_VZ_MAX)) return 0;
    out->vx = vx;
    out->vy = vy;
    out->vz0 = vz0;
    out->accel = a;
    return 1;
}

void AvProjGetPoint(const AvProjectile* p, float t, Vector3* out) {
    const AvProjArc& a = p->arc;
    *out =
        Vector3{p->from.x + a.vx * t, p->from.y + a.vy * t, p->from.z + (a.accel * t + a.vz0) * t};
}

AvProjectile* AvProjCreate(const char16_t* modelFile, const Vector3* from, const Vector3* to,
                           float duration, uint32_t flags) {
    ASSERT(modelFile != nullptr && from != nullptr && to != nullptr);
    // A zero duration is refused quietly, unlike the bad values below, which are logged.
    if (duration == 0.0f) return nullptr;
    // Positions and times come from the server: a value that is not finite
    // or a flight that goes nowhere is logged and shown as nothing.
    if (!pFinite3(*from) || !pFinite3(*to) || !std::isfinite(duration)) {
        LogPrintfA(2, "Projectile: a position or duration is not finite");
        return nullptr;
    }
    if (duration < 0.0f) {
        LogPrintfA(2, "Projectile: negative flight time %g", double(duration));
        return nullptr;
    }
    if (from->x == to->x && from->y == to->y && from->z == to->z) {
        LogPrintfA(2, "Projectile: the start is the target");
        return nullptr;
    }
    const float dx = to->x - from->x, dy = to->y - from->y;
    const float d2 = dx * dx + dy * dy;
    if (d2 > AV_PROJ_MAX_DISTANCE * AV_PROJ_MAX_DISTANCE ||
        d2 < AV_PROJ_MIN_DISTANCE * AV_PROJ_MIN_DISTANCE)
        return nullptr;
    // Tested before a record is taken, so a model that is not ready costs nothing and needs no
    // cleanup.
    if (!ModelPreload(modelFile)) return nullptr;

    AvProjectile* p = pTakeRecord();
    p->model = ModelCreate(modelFile, from, 2, nullptr);
    p->from = *from;
    p->to = *to;
    if (p->to.x == p->from.x && p->to.y == p->from.y)
        p->to = Vector3{to->x + 1.0f, to->y + 1.0f, to->z + 1.0f};
    p->duration = duration;
    p->flags = flags;
    p->elapsed = 0.0f;
    p->streakKind = 0;

    // The ground profile, as distances along the flight and heights from the start.
    AvProjState& s = pState();
    const float a[2] = {p->from.x, p->from.y}, b[2] = {p->to.x, p->to.y};
    uint32_t fitted = 0;
    if (p->model && MapQueryGroundLine(a, b, &s.profile) && s.profile.Count() > 0) {
        for (Vector3& q : s.profile) {
            const float qx = q.x - p->from.x, qy = q.y - p->from.y;
            // Puts the sample into the form AvProjFitArc expects. With a start of (100, 100, 50),
            // a sample at (400, 500, 20) becomes distance 500 and height -30.
            q = Vector3{std::sqrt(qx * qx + qy * qy), 0.0f, q.z - p->from.z};
        }
        const float heading = std::atan2(p->to.y - p->from.y, p->to.x - p->from.x);
        fitted = AvProjFitArc(s.profile.Data(), s.profile.Count(), p->to.z - p->from.z, duration,
                              heading, &p->arc);
    }
    if (!fitted) {
        // Closes the model if there is one and returns the record to the free list.
        pRelease(p);
        return nullptr;
    }
    ModelSetSequenceById(p->model, AV_PROJ_FLIGHT_ANIM, 6);
    // Adding at the tail keeps the list in order of creation, which AvProjGetActive relies on.
    s.active.InsertTail(p);
    return p;
}

// Call this before the projectile's first update: the streak is made there, and a kind set after
// time has passed has no effect.
void AvProjSetStreak(AvProjectile* p, uint32_t kind) {
    ASSERTMSG(kind < AV_PROJ_STREAK_KINDS, "AvProj: streak kind");
    p->streakKind = kind;
}

uint32_t AvProjUpdateAll(Array<HGrModel>* list, float elapsed) {
    AvProjState& s = pState();
    for (AvProjectile *p = s.active.Head(), *next = nullptr; p; p = next) {
        // Fetched before the body runs, because a release moves the record to the free list and
        // its link no longer leads on through the active one.
        next = s.active.Next(p);
        const bool firstFrame = p->elapsed == 0.0f;
        p->elapsed += elapsed;
        if (p->elapsed > p->duration) {
            // Arrived: the model's impact sound at the end of the arc, unless
            // the arrival is noticed a second or more late.
            if (p->elapsed - p->duration < 1.0f) {
                Vector3 end;
                AvProjGetPoint(p, p->duration, &end);
                AvSoundPlayModelEvent(p->model, 0, &end, 0);
            }
            pRelease(p);
            continue;
        }
        // A placement that fails ends the flight at once, without the impact sound.
        if (!pPlace(p, p->elapsed)) {
            pRelease(p);
            continue;
        }
        ModelUpdate(p->model, list, elapsed, 0);
        if (firstFrame && p->streakKind)
            AvStreakCreate(p->streakKind, p->model, std::fmax(0.0f, p->duration - p->elapsed), 1);
    }
    return 1;
}

// The order matters: releasing the active records moves them to the free list, and the second loop
// then deletes them together with the idle ones.
void AvProjShutdown() {
    AvProjState& s = pState();
    while (AvProjectile* p = s.active.Head()) pRelease(p);
    while (AvProjectile* p = s.free.Head()) {
        s.free.Unlink(p);
        delete p;
    }
    s.profile.Free();
}

uint32_t AvProjGetActiveCount() {
    uint32_t n = 0;
    for (AvProjectile* p = pState().active.Head(); p; p = pState().active.Next(p)) ++n;
    return n;
}

// Counts the index down along the list, so an index at or past the active count ends in null.
AvProjectile* AvProjGetActive(uint32_t index) {
    for (AvProjectile* p = pState().active.Head(); p; p = pState().active.Next(p))
        if (index-- == 0) return p;
    return nullptr;
}
