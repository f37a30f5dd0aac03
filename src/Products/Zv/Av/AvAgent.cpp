/*
 * Keeps an agent's view in step with the agent and answers ray tests against it. Each update turns
 * the facing, follows the position onto the ground, and rebuilds the model's basis only if one of
 * the two changed; the ground marker follows in any case. Hover, target and auto-target marks go
 * through AvAgentSetFlags, which compares the label state before and after and posts the
 * difference as frame events. Fading runs separately and sets the alpha that the ray tests check
 * first. Heights grow toward negative z, so a view's top is its position z minus its height.
 */
#include "Products/Zv/Av/AvAgent.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrRay.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvUtil.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kSnapAngle = 0.017453292f;  // 1 degree
// Turn speed in radians per second for each radian still to go: a quarter turn left gives about
// 10.
constexpr float kTurnGain = 6.3661976f;
// Takes over once less than about 0.785 radians (45 degrees) remain, so the turn does not slow
// down endlessly near its goal.
constexpr float kMinTurnRate = 5.0f;
constexpr float kFadeStart = 4750.0f;
constexpr float kFadeEnd = 5000.0f;

// The agent's direction, (1, 0) for a zero vector.
Vector2 pAgentDirection(uint32_t agent) {
    AgVector2 d{};
    AgAgentGetDirection(&d, agent);
    if (d.x == 0.0f && d.y == 0.0f) return {1.0f, 0.0f};
    return {d.x, d.y};
}

// Places the model with the stored basis: ModelSetPosition takes rows y and z
// of the basis whose columns are side, forward and up.
void pPlaceModel(CAvAgent* v) {
    if (!v->model) return;
    const Vector3& f = v->forward;
    const Vector3& u = v->up;
    // Cross product of forward and up. For forward (1, 0, 0) and up (0, 0, -1) it gives side (0,
    // 1, 0), hence rowY (1, 0, 0) and rowZ (0, 0, -1). Forward and up must not be parallel, or
    // there is no side to normalize.
    Vector3 side{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
    float sq = side.x * side.x + side.y * side.y + side.z * side.z;
    MathFastRsqrt(&sq);
    side = {side.x * sq, side.y * sq, side.z * sq};
    const Vector3 rowY{side.y, f.y, u.y}, rowZ{side.z, f.z, u.z};
    ModelSetPosition(v->model, &v->position, &rowY, &rowZ);
}

// The ground marker under the view, at its point and facing.
void pMarkerFollow(CAvAgent* v) {
    if (!v->groundMarker) return;
    const PathPoint at{v->position.x, v->position.y, v->plane, nullptr};
    const float direction[2] = {v->facing.x, v->facing.y};
    MapOverlaySetPosition(v->groundMarker, &at, direction);
}

void pPost(uint32_t event, const uint32_t* words, uint32_t count) {
    // The words are passed by address and live on the caller's stack, so they are valid only until
    // the broadcast returns.
    FrBroadcast(event, reinterpret_cast<FrWord>(words), count);
}

bool pMayPost(const CAvAgent* v) {
    return AvIsShown() && AvCameraDistance(&v->position) <= kFadeEnd && v->alphaTarget > 1;
}

}  // namespace

// The cached coordinates start at infinity, which equals no finite position, so the first ground
// height request has to query the map. An agentId of 0 keeps the member defaults instead of
// reading an agent.
CAvAgent::CAvAgent(uint32_t id, uint32_t type)
    : agentId(id),
      cacheX(std::numeric_limits<float>::infinity()),
      cacheY(std::numeric_limits<float>::infinity()),
      typeCode(type) {
    node.view = this;
    if (agentId != 0) {
        AgPosition p{};
        AgAgentGetPosition(&p, agentId);
        position = {p.x, p.y, 0.0f};
        plane = p.plane;
        AgVector2 vel{};
        AgAgentGetVelocity(&vel, agentId);
        velocity = {vel.x, vel.y, 0.0f};
        facing = pAgentDirection(agentId);
        facingAngle = std::atan2(facing.y, facing.x);
        forward = {facing.x, facing.y, 0.0f};
    }
    if (!AvIsShown()) flags |= AV_FLAG_HIDDEN;
}

CAvAgent::~CAvAgent() {
    // The target cycle links views through their embedded node, so a view destroyed while linked
    // would leave its neighbours pointing at freed memory.
    ASSERTMSG(!node.cycleLink.IsLinked(), "A view in the target cycle is destroyed");
    if (model) HandleClose(model);
    if (groundMarker) HandleClose(groundMarker);
    // A label still showing is withdrawn here, since no later flag change of this view could post
    // the hide event.
    if (AvAgentLabelShown(flags, nullptr, nullptr)) {
        const uint32_t words[2] = {agentId, 0};
        pPost(AV_EVENT_LABEL_HIDE, words, 2);
    }
}

void CAvAgent::GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) {
    (void)highlighted;
    out->colour = 0;
    out->kind = 2;
}

// The empty name has a null text, which makes AvAgentFlagsChanged post no show or change event for
// a view that does not override this.
void CAvAgent::GetLabels(AvLabel* name, AvLabel* second) {
    if (name) *name = AvLabel{};
    if (second) *second = AvLabel{};
}

void CAvAgent::Update(float elapsed) { AvAgentUpdate(this, elapsed); }

uint32_t CAvAgent::HitTest(const Vector3* origin, const Vector3* direction, float* distance) {
    return AvAgentHitTest(this, origin, direction, distance);
}

uint32_t CAvAgent::MatchesFilter(uint32_t mask, float* penalty) {
    if (penalty) *penalty = 0.0f;
    // One shared bit is enough: a mask of 1 matches type 219 but not 512 or 1024.
    return (typeCode & mask) != 0 ? 1u : 0u;
}

uint32_t AvAgentTurn(CAvAgent* v, float elapsed) {
    const Vector2 d = pAgentDirection(v->agentId);
    // Exact comparison works because the snap below stores the agent's direction unchanged. The
    // update after a snap therefore ends here and clears the turn flags.
    if (d.x == v->facing.x && d.y == v->facing.y) {
        v->flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
        return 0;
    }
    const float target = std::atan2(d.y, d.x);
    // Takes the shorter way round: from -3.0 to 3.0 the raw difference is 6.0, which becomes about
    // -0.283. One correction is enough because both angles stay within plus or minus pi.
    float delta = target - v->facingAngle;
    if (delta > kPi)
        delta -= kTwoPi;
    else if (delta < -kPi)
        delta += kTwoPi;
    if (delta > -kSnapAngle && delta < kSnapAngle) {
        v->facing = d;
        v->facingAngle = target;
    } else {
        // The speed is proportional to the remaining angle, with a floor. At 1.0 radian and 0.05 s
        // the step is about 0.318. At 0.1 radian the rate of 0.64 is raised to 5, giving a step of
        // 0.25, which is then cut to 0.1 so the facing does not overshoot.
        float rate = delta * kTurnGain;
        if (delta > 0.0f && rate < kMinTurnRate) rate = kMinTurnRate;
        if (delta < 0.0f && rate > -kMinTurnRate) rate = -kMinTurnRate;
        float step = rate * elapsed;
        if (std::fabs(step) > std::fabs(delta)) step = delta;
        // Brings the angle back within plus or minus pi, which the single correction of delta on
        // the next call relies on.
        float angle = v->facingAngle + step;
        if (angle > kPi)
            angle -= kTwoPi;
        else if (angle < -kPi)
            angle += kTwoPi;
        v->facingAngle = angle;
        v->facing = {std::cos(angle), std::sin(angle)};
    }
    v->flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
    v->flags |= delta > 0.0f ? AV_FLAG_TURN_POSITIVE : AV_FLAG_TURN_NEGATIVE;
    return 1;
}

// Requires a non-null normal, because the standing-still path writes through it directly.
uint32_t AvAgentMove(CAvAgent* v, Vector3* normal) {
    AgPosition p{};
    AgAgentGetPosition(&p, v->agentId);
    if (p.x == v->position.x && p.y == v->position.y) {
        // Only a resting agent on plane 0 counts as unmoved. An agent that has just stopped
        // reports one more move while its velocity is cleared, and on any other plane the height
        // is requested again at each update.
        if (v->velocity.x == 0.0f && v->velocity.y == 0.0f && v->velocity.z == 0.0f &&
            p.plane == 0) {
            *normal = v->groundNormal;
            return 0;
        }
        v->velocity = {0.0f, 0.0f, 0.0f};
    } else {
        AgVector2 vel{};
        AgAgentGetVelocity(&vel, v->agentId);
        // Averages the new velocity with the stored one to smooth jumps: a steady 100 starting
        // from 0 gives 50, 75, 87.5.
        v->velocity.x = (vel.x + v->velocity.x) * 0.5f;
        v->velocity.y = (vel.y + v->velocity.y) * 0.5f;
    }
    v->plane = p.plane;
    v->position.x = p.x;
    v->position.y = p.y;
    v->position.z = AvAgentGroundHeight(v, p.x, p.y, p.plane, p.word, normal);
    return 1;
}

float AvAgentGroundHeight(CAvAgent* v, float x, float y, uint32_t plane, uint32_t word,
                          Vector3* normal) {
    // On plane 0 a cached point is reused even after a query elsewhere has failed; on other planes
    // a failure forces a new query.
    const bool cached = x == v->cacheX && y == v->cacheY && plane == v->cachePlane &&
                        (plane == 0 || (v->flags & AV_FLAG_ALTITUDE_FAILED) == 0);
    if (!cached) {
        const MapPoint point{x, y, plane};
        float altitude = 0.0f;
        Vector3 n{0.0f, 0.0f, -1.0f};
        // Without a map there is no ground: the query fails.
        if (MapGetCurrent() && MapQueryAltitude(&point, &altitude, v->Radius() * 0.25f, &n)) {
            v->cacheX = x;
            v->cacheY = y;
            v->cachePlane = plane;
            v->cacheWord = word;
            // Subtracting moves the stored ground one unit up, as up is negative z.
            v->groundZ = altitude - 1.0f;
            v->groundNormal = n;
            v->flags &= ~AV_FLAG_ALTITUDE_FAILED;
        } else {
            // The last good height and normal stay in place, so a failed query returns those, or 0
            // and straight up if none has succeeded yet.
            v->flags |= AV_FLAG_ALTITUDE_FAILED;
        }
    }
    if (normal) *normal = v->groundNormal;
    return v->groundZ;
}

void AvAgentUpdate(CAvAgent* v, float elapsed) {
    // Turn and move are both run before the test below; joining them in one condition would skip
    // the move whenever the agent turned.
    const uint32_t turned = AvAgentTurn(v, elapsed);
    Vector3 normal = v->groundNormal;
    const uint32_t moved = AvAgentMove(v, &normal);
    if ((turned || moved) && v->model) {
        AvAgentBuildBasis(v, &normal);
        pPlaceModel(v);
    }
    const Vector3* focus = AvGetFocusPoint();
    const float dx = v->position.x - focus->x, dy = v->position.y - focus->y,
                dz = v->position.z - focus->z;
    // Compares squared distances, so the radius is 1500 units.
    const bool near = dx * dx + dy * dy + dz * dz < 2250000.0f;
    v->flags = near ? v->flags | AV_FLAG_NEAR_FOCUS : v->flags & ~AV_FLAG_NEAR_FOCUS;
    pMarkerFollow(v);
}

void AvAgentSetModel(CAvAgent* v, HModel model) {
    if (v->model) HandleClose(v->model);
    // The view holds its own duplicate, and the caller's handle remains the caller's to close.
    v->model = model ? HandleDuplicate(model) : nullptr;
    if (!v->model) return;
    for (uint32_t k = 0; k < 3; ++k) {
        uint32_t words[3] = {};
        ModelGetExtents(v->model, k, &words[0], &words[1], &words[2]);
        float f[3];
        // The extents arrive as raw 32-bit words holding float bits; memcpy reinterprets them
        // without breaking aliasing rules.
        std::memcpy(f, words, sizeof(f));
        v->extents[k][0] = f[0] * v->scale;
        v->extents[k][1] = (f[1] - f[2]) * v->scale;
    }
    // Comes after the extents because the ground query's size depends on the radius.
    v->position.z = AvAgentGroundHeight(v, v->position.x, v->position.y, v->plane, 0, nullptr);
    pPlaceModel(v);
    // AvAgentFade touches the model only when alpha changes, so a new model joining a partly faded
    // view must be given the current alpha here.
    if (v->alpha < 255) ModelSetLod(v->model, v->alpha);
}

void AvAgentSetScale(CAvAgent* v, float s, uint32_t apply) {
    // A scale of 0 would wipe out the extents and make the next rescale divide by zero.
    if (s == 0.0f) s = 1.0f;
    // Swaps the old scale for the new one, so v->scale may change only afterwards. An extent of 30
    // at scale 1.5 becomes 40 at scale 2.
    for (auto& pair : v->extents)
        for (float& e : pair) e = e * s / v->scale;
    v->scale = s;
    if (apply && v->model) ModelSetScale(v->model, s);
}

void AvAgentSetGroundTilt(CAvAgent* v, uint32_t on) {
    const uint32_t want = on ? AV_FLAG_GROUND_TILT : 0u;
    if ((v->flags & AV_FLAG_GROUND_TILT) == want) return;
    v->flags = (v->flags & ~AV_FLAG_GROUND_TILT) | want;
    if (!v->model) return;
    // Uses the remembered ground normal, since an agent standing still would not get its basis
    // rebuilt by the next update.
    AvAgentBuildBasis(v, &v->groundNormal);
    pPlaceModel(v);
}

uint32_t AvAgentIsGroundAligned(const CAvAgent* v) {
    // The second flags word of the model's data; value 8 asks for alignment.
    return v->model && ModelIsReady(v->model) && (ModelGetAnimFlags(v->model) & 0x8) ? 1u : 0u;
}

void AvAgentBuildBasis(CAvAgent* v, const Vector3* normal) {
    const Vector2 f = v->facing;
    // The upright basis is stored first, so the early return leaves a complete one.
    v->forward = {f.x, f.y, 0.0f};
    v->up = {0.0f, 0.0f, -1.0f};
    const bool tilt = (v->flags & AV_FLAG_GROUND_TILT) != 0;
    if (!tilt && !AvAgentIsGroundAligned(v)) return;
    Vector3 u = *normal;
    if (!tilt) {
        // The normal projected on the facing: the model pitches with the
        // slope it walks along but does not roll.
        const float along = normal->x * f.x + normal->y * f.y;
        // For facing (1, 0) and normal (0.6, 0, -0.8), along is 0.6, rest is 0.8 and up becomes
        // (0.6, 0, -0.8). A purely sideways normal (0, 0.6, -0.8) gives along 0 and stays upright.
        // The clamp guards the square root against a normal slightly longer than 1.
        float rest = 1.0f - along * along;
        if (rest < 0.0f) rest = 0.0f;
        MathFastSqrt(&rest);
        u = {along * f.x, along * f.y, -rest};
    }
    v->up = u;
    // Perpendicular to up by construction, while its ground part keeps to the facing. Up (0.6, 0,
    // -0.8) with facing (1, 0) gives (0.8, 0, 0.6).
    Vector3 fw{-f.x * u.z, -f.y * u.z, f.x * u.x + f.y * u.y};
    float sq = fw.x * fw.x + fw.y * fw.y + fw.z * fw.z;
    // A normal lying in the ground plane leaves no forward: stay upright.
    if (!(sq > 0.0f)) {
        v->up = {0.0f, 0.0f, -1.0f};
        return;
    }
    MathFastRsqrt(&sq);
    v->forward = {fw.x * sq, fw.y * sq, fw.z * sq};
}

void AvAgentGetLinkPoint(CAvAgent* v, uint32_t linkId, Vector3* out) {
    if ((v->flags & AV_FLAG_DRAWN) && v->model && AvUtilGetLinkPoint(v->model, linkId, out)) return;
    *out = {v->position.x, v->position.y, v->position.z - v->Height() * 0.5f};
}

void AvAgentSetFadeExempt(CAvAgent* v, uint32_t on) {
    v->flags = on ? v->flags | AV_FLAG_FADE_EXEMPT : v->flags & ~AV_FLAG_FADE_EXEMPT;
}

// Works on a bare flags word so that a caller can compare the states before and after a change.
// Hidden overrides everything. 0x1020 (near name filter and near focus) shows by proximity with
// style -6, adding 0x800 suppresses that, and 0x90 shows with style -4 because hover outranks
// targeted.
uint32_t AvAgentLabelShown(uint32_t f, uint32_t* byProximity, int32_t* style) {
    uint32_t shown = 0, proximity = 0;
    if ((f & AV_FLAG_HIDDEN) == 0) {
        if (f & (AV_FLAG_PICK_CANDIDATE | AV_FLAG_HOVER | AV_FLAG_TARGETED | AV_FLAG_AUTO_TARGET |
                 AV_FLAG_NAME_FILTER))
            shown = 1;
        else if ((f & AV_FLAG_NEAR_NAME_FILTER) && (f & AV_FLAG_NEAR_FOCUS) &&
                 (f & AV_FLAG_RESERVED) == 0)
            shown = proximity = 1;
    }
    if (byProximity) *byProximity = proximity;
    if (style) *style = (f & AV_FLAG_HOVER) ? -4 : (f & AV_FLAG_TARGETED) ? -5 : -6;
    return shown;
}

void AvAgentSetFlags(CAvAgent* v, uint32_t bits, uint32_t on) {
    const uint32_t old = v->flags;
    // The new flags are stored before the notification, so a GetLabels override called from it
    // sees the current state.
    v->flags = on ? old | bits : old & ~bits;
    if (v->flags != old) AvAgentFlagsChanged(v, old, v->flags, 0);
}

void AvAgentFlagsChanged(CAvAgent* v, uint32_t oldFlags, uint32_t newFlags, uint32_t force) {
    uint32_t oldProx = 0, newProx = 0;
    int32_t oldStyle = 0, newStyle = 0;
    const uint32_t wasShown = AvAgentLabelShown(oldFlags, &oldProx, &oldStyle);
    const uint32_t isShown = AvAgentLabelShown(newFlags, &newProx, &newStyle);
    // Hiding comes first and needs no text, so it works even if the view no longer has a name.
    if (wasShown && !isShown) {
        const uint32_t words[2] = {v->agentId, 0};
        pPost(AV_EVENT_LABEL_HIDE, words, 2);
        return;
    }
    if (!force && oldStyle == newStyle && wasShown == isShown && oldProx == newProx) return;
    AvLabel name{}, second{};
    v->GetLabels(&name, (newFlags & AV_FLAG_HOVER) ? &second : nullptr);
    if (name.text == nullptr) return;
    const bool proximityLook = newProx && (newFlags & AV_FLAG_TARGETED) == 0;
    // The proximity look, with its own colour, applies only to labels shown by nearness alone; a
    // nonzero flag in the name keeps these words at 1 even then.
    const uint32_t c = (name.flag == 0 && proximityLook) ? 0u : 1u;
    const uint32_t words[11] = {v->agentId,
                                c,
                                c,
                                uint32_t(reinterpret_cast<uintptr_t>(name.text)),
                                static_cast<uint32_t>(newStyle),
                                proximityLook ? name.proximityColour : name.colour,
                                name.extra,
                                (newFlags & AV_FLAG_HOVER) ? 0x100u : 0u,
                                uint32_t(reinterpret_cast<uintptr_t>(second.text)),
                                second.colour,
                                second.extra};
    // The hide case has already returned, so a difference here can only mean that the label has
    // just appeared.
    pPost(wasShown != isShown ? AV_EVENT_LABEL_SHOW : AV_EVENT_LABEL_CHANGE, words, 11);
}

// Only stores the goal; the model changes when AvAgentFade next runs.
void AvAgentSetAlphaTarget(CAvAgent* v, uint8_t alpha) { v->alphaTarget = alpha; }

void AvAgentSetAutoTargetMark(CAvAgent* v, uint32_t on) {
    AvAgentSetFlags(v, AV_FLAG_AUTO_TARGET, on);
}

void AvAgentSetHoverMark(CAvAgent* v, uint32_t on) {
    const bool has = (v->flags & AV_FLAG_HOVER) != 0;
    // Repeated calls must stop here, or the texture mode would be added or removed twice.
    if (has == (on != 0)) return;
    const bool focus = v->agentId == AvGetFocusAgent();
    const bool targeted = (v->flags & AV_FLAG_TARGETED) != 0;
    if (on) {
        if (!focus && v->model) ModelAddTextureMode(v->model, 5);
        // A targeted view already has its ring, so hovering must neither replace it nor take it
        // away on leaving.
        if (!targeted) AvAgentMakeMarker(v, 0);
    } else {
        if (!focus && v->model) ModelRemoveTextureMode(v->model, 5);
        if (!targeted) AvAgentSetGroundMarker(v, nullptr);
    }
    AvAgentSetFlags(v, AV_FLAG_HOVER, on);
}

void AvAgentSetTargeted(CAvAgent* v, uint32_t on) {
    const bool has = (v->flags & AV_FLAG_TARGETED) != 0;
    if (has == (on != 0)) return;
    const bool hovered = (v->flags & AV_FLAG_HOVER) != 0;
    if (on) {
        // Replaces any hover ring, as the view holds one marker at a time.
        AvAgentMakeMarker(v, 1);
        AvAgentSetFlags(v, AV_FLAG_TARGETED, 1);
    } else {
        AvAgentSetFlags(v, AV_FLAG_TARGETED, 0);
        AvAgentSetGroundMarker(v, nullptr);
        // Dropping the target ring leaves a view still under hover without one, so its plain ring
        // is made again.
        if (hovered) AvAgentMakeMarker(v, 0);
    }
}

void AvAgentMakeMarker(CAvAgent* v, uint32_t highlighted) {
    if (!AvIsShown()) return;
    AvMarkerStyle style{};
    v->GetMarkerStyle(highlighted, &style);
    HMapOverlay ring = AvSelectCreateRing(style.kind, v->Radius());
    if (!ring) {
        // A failed creation also drops the previous ring, so that no marker in an outdated style
        // remains.
        AvAgentSetGroundMarker(v, nullptr);
        return;
    }
    const GrColor colour = style.colour;
    MapOverlaySetColor(ring, &colour);
    AvAgentSetGroundMarker(v, ring);
}

void AvAgentDeferModelRelease(CAvAgent* v) {
    ASSERTMSG(v->model != nullptr, "The view has no model to release");
    AvManagerDeferRelease(v->model);
    // The handle now belongs to the manager; clearing it keeps the destructor from closing it as
    // well.
    v->model = nullptr;
}

void AvAgentSetGroundMarker(CAvAgent* v, HMapOverlay marker) {
    // The old marker is closed before the new one is stored, so the handle passed in must not be
    // the one already held.
    if (v->groundMarker) HandleClose(v->groundMarker);
    v->groundMarker = marker;
    // Puts the new marker in place at once instead of at the next update.
    pMarkerFollow(v);
}

void AvAgentFade(CAvAgent* v) {
    const float d = AvCameraDistance(&v->position);
    if (d <= kFadeEnd) {
        uint32_t target = v->alphaTarget;
        // Cinematic mode overrides the requested alpha with full opacity unless the view is
        // exempt; the distance fade still applies to the result.
        if (AvTestModeFlags(AV_MODE_CINEMATIC) && (v->flags & AV_FLAG_FADE_EXEMPT) == 0)
            target = 255;
        if (d > kFadeStart) {
            // The factor 0.004 is 1 / 250, the width of the fade band. At distance 4800 with
            // target 200 the cut is 50 * 200 * 0.004 = 40, leaving 160. The comparison below keeps
            // rounding from taking the unsigned result under zero.
            const uint32_t cut = MathRoundU((d - kFadeStart) * static_cast<float>(target) * 0.004f);
            target = cut >= target ? 0u : target - cut;
        }
        if (v->alpha != target) {
            v->alpha = static_cast<uint8_t>(target);
            if (v->model) ModelSetLod(v->model, target);
        }
    } else if (v->alpha != 0) {
        if (v->model) ModelSetLod(v->model, 0);
        v->alpha = 0;
    }
}

uint32_t AvAgentHitTest(CAvAgent* v, const Vector3* origin, const Vector3* direction,
                        float* distance) {
    // A fully faded view cannot be hit.
    if (v->alpha == 0) return 0;
    const Vector2 centre{v->position.x, v->position.y};
    return AvCylinderRayTest(&centre, origin, v->Radius(), v->position.z - v->Height(),
                             v->position.z, direction, distance);
}

uint32_t AvAgentRayNear(CAvAgent* v, const Vector3* o, const Vector3* u, float maxDistance,
                        float tolerance) {
    if (v->alpha == 0) return 0;
    const float h = -(u->x * u->x + u->y * u->y);
    // A vertical ray has no horizontal closest point: it is near nothing.
    if (h == 0.0f) return 0;
    const float ox = o->x - v->position.x, oy = o->y - v->position.y;
    // Ray parameter of the point horizontally closest to the view's axis; h is negative, which
    // turns the sign of the dot product.
    const float t = (ox * u->x + oy * u->y) / h;
    // The tolerance widens with distance, like a cone around the ray. With direction (1, 0, 0)
    // from the origin, a view at (1000, 30) with radius 20 and tolerance 0.02 gets g = 20, so its
    // sideways offset of 30 is within 40.
    const float g = t * tolerance;
    if (t > maxDistance) return 0;
    if (std::fabs((oy * u->x - ox * u->y) / h) > v->Radius() + g) return 0;
    const float z = t * u->z + o->z;
    return (z >= v->position.z - v->Height() - g && z <= v->position.z + g) ? 1u : 0u;
}

uint32_t AvAgentHitPiece(CAvAgent* v, HGrModel piece, const Vector3* origin,
                         const Vector3* direction, float* distance) {
    if (v->alpha == 0 || (v->flags & AV_FLAG_DRAWN) == 0) return 0;
    return GrModelIntersectRay(piece, origin, direction, 0.01f, distance, 1);
}

void AvAgentGetVelocity3(CAvAgent* v, Vector3* out) {
    const float ground = AvAgentGroundHeight(v, v->position.x, v->position.y, v->plane, 0, nullptr);
    // Derives the vertical speed from the offset to the ground: 5 units above it gives -50. The
    // value is also kept in the view, so the next AvAgentMove of a resting agent sees a nonzero
    // velocity, clears it and reports a move.
    v->velocity.z = (v->position.z - ground) * 10.0f;
    *out = v->velocity;
}

void AvAgentPostImpact(CAvAgent* v, uint32_t a, uint32_t b, const uint32_t* c, uint32_t d,
                       uint32_t e) {
    // Checked before the visibility test, so a zero word is caught even for views that would post
    // nothing.
    ASSERTMSG(b != 0, "An impact without its second word");
    if (!pMayPost(v)) return;
    const uint32_t words[6] = {v->agentId, a, b, *c, d, e};
    pPost(AV_EVENT_IMPACT, words, 6);
}

void AvAgentPostFloatText(CAvAgent* v, uint32_t a, uint32_t b, uint32_t c) {
    if (!pMayPost(v)) return;
    // The arguments are not in word order: c goes to word 1, b to word 8 and a to word 9.
    const uint32_t words[11] = {v->agentId, c, 0, 0, 0, 0, 0, 0, b, a, 0};
    pPost(AV_EVENT_FLOAT_TEXT, words, 11);
}

void AvAgentPostText11(CAvAgent* v, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (!pMayPost(v)) return;
    // Here d comes right after the agent id, followed by a, b and c; the remaining words are zero.
    const uint32_t words[10] = {v->agentId, d, a, b, c, 0, 0, 0, 0, 0};
    pPost(AV_EVENT_TEXT11, words, 10);
}
