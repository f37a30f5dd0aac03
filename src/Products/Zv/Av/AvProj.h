#pragma once
// Projectiles: arrows, thrown objects and spell missiles. A projectile is a
// model instance that flies from a start point to a target point in a given
// time along a ballistic arc raised over the terrain between them, turned
// along its flight, optionally trailing a streak; on arrival it plays its
// impact sound and goes. Projectiles are purely visual: they hold no agent
// and report nothing back.
//
//   AvProjectile* p = AvProjCreate(u"arrow.mdl", &from, &to, 0.8f, 0);
//   if (p) AvProjSetStreak(p, 3);
//   AvProjUpdateAll(&drawList, elapsed);   // each frame, from the draw pass
//   AvProjShutdown();                      // the presentation's shutdown
//
// z grows downward: the arc is z(t) = from.z + (a t + vz0) t with a > 0.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/List.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"

// Flags of AvProjCreate.
enum : uint32_t {
    // The model faces back along its flight.
    AV_PROJ_REVERSED = 0x1,
};

// Horizontal flight lengths outside these are refused (squared: 144, 25e6).
constexpr float AV_PROJ_MIN_DISTANCE = 12.0f, AV_PROJ_MAX_DISTANCE = 5000.0f;
// The arc's vertical acceleration before and at most after refitting.
constexpr float AV_PROJ_ACCEL = 720.0f, AV_PROJ_ACCEL_MAX = 7200.0f;
// The largest initial vertical speed accepted.
constexpr float AV_PROJ_VZ_MAX = 5000.0f;
// Streak kinds are below this.
constexpr uint32_t AV_PROJ_STREAK_KINDS = 12;
// The model's flight sequence.
constexpr uint32_t AV_PROJ_FLIGHT_ANIM = 0xF60D3909u;

// The ballistic arc of a flight.
struct AvProjArc {
    float vx = 0.0f, vy = 0.0f;  // horizontal velocity
    float vz0 = 0.0f;            // initial vertical speed
    float accel = AV_PROJ_ACCEL;
};

struct AvProjectile {
    HModel model = nullptr;
    Vector3 from{0.0f, 0.0f, 0.0f};
    Vector3 to{0.0f, 0.0f, 0.0f};
    float duration = 0.0f;
    AvProjArc arc;
    uint32_t flags = 0;
    float elapsed = 0.0f;
    uint32_t streakKind = 0;
    ListLink<AvProjectile> link;
};

// None, creating nothing, when the duration is 0, the model file is not
// loaded yet, an x is not finite, the horizontal distance lies outside
// 12..5000, the start equals the target or no arc fits.
AvProjectile* AvProjCreate(const char16_t* modelFile, const Vector3* from, const Vector3* to,
                           float duration, uint32_t flags);
// kind < AV_PROJ_STREAK_KINDS (asserted); 0 = none.
void AvProjSetStreak(AvProjectile* projectile, uint32_t kind);
// Advances every active projectile and appends their models; returns 1.
uint32_t AvProjUpdateAll(Array<HGrModel>* list, float elapsed);
// Closes the models of the active projectiles and frees every record.
void AvProjShutdown();

// The arc from a ground profile: profile[i] = {horizontal distance from the
// start, unused, ground z - start z}, the start first and the end last; endZ
// is the target's z - start z and heading the horizontal direction. 1 when
// an arc fits (written to *out).
uint32_t AvProjFitArc(const Vector3* profile, uint32_t count, float endZ, float duration,
                      float heading, AvProjArc* out);
// The point of the flight at time t.
void AvProjGetPoint(const AvProjectile* projectile, float t, Vector3* out);
// The active projectiles, oldest first (tests and diagnostics).
uint32_t AvProjGetActiveCount();
AvProjectile* AvProjGetActive(uint32_t index);
