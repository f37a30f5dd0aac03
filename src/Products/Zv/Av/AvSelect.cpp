/*
 * Keeps one shared record of the selected, automatic and hovered agents and turns changes to it
 * into marks on the agent views and a broadcast. Manual selection, the automatic choice, drops,
 * restores and hiding all go through pSelectSet, which compares old and new ids, switches the
 * marks and stores the pair. AvSelectUpdate drives the automatic choice, by score first and by
 * nearness as the fallback. AvSelectInit has to run before rings are created, since it loads their
 * textures, and AvSelectExit closes them. The walk marker and the flags are ghosts whose end
 * callbacks clear the stored pointers.
 */
#include "Products/Zv/Av/AvSelect.h"

#include <cmath>
#include <limits>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Map.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Av/AvAgent.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvSeq.h"
#include "client/game/CharCliAgent.h"

namespace {

constexpr uint32_t kUntargetable = 0x10000;
constexpr uint32_t kHostile = 3;
constexpr float kHoldSeconds = 0.2f;
constexpr uint32_t kUpdateEvery = 2;

struct AvSelectState {
    // In these ids 0 means none. `remembered` is a selection dropped along with its view, kept so
    // that AvSelectRestore can choose it again.
    uint32_t selection = 0, autoTarget = 0, hover = 0, remembered = 0;
    uint32_t scoringMode = 0, nearestMode = 0;
    float holdTimer = 0.0f;
    uint32_t updateCountdown = 0;
    HGrTexture selectedTexture = nullptr, targetTexture = nullptr;
    AvGhost* walkMarker = nullptr;
    uint32_t savedSelection = 0, savedHover = 0;
    // Indexed by flag number; a null slot is a flag that is not placed.
    Array<AvGhost*> flags;
};

AvSelectState& pState() {
    static AvSelectState state;
    return state;
}

// The view of a nonzero id; without one the caller's request is dropped.
bool pHasView(uint32_t agentId, const char* what) {
    if (agentId == 0 || AvGetView(agentId)) return true;
    LogPrintfA(2, "AvSelect: %s of agent %u without a view ignored", what, agentId);
    return false;
}

uint32_t pEffective(uint32_t selection, uint32_t autoTarget) {
    return selection ? selection : autoTarget;
}

// The automatic target kept marked beside another selection, unless that
// selection is a hostile character.
uint32_t pMarked(uint32_t selection, uint32_t autoTarget) {
    // Covers both no selection and a selection equal to the automatic target. With selection 7 and
    // automatic target 9, agent 9 is marked, unless 7 is a hostile character.
    if (pEffective(selection, autoTarget) == autoTarget) return 0;
    if (auto* c = dynamic_cast<CAvChar*>(AvGetCharView(selection)))
        if (c->allegiance == kHostile) return 0;
    return autoTarget;
}

void pSetTargeted(uint32_t agentId, uint32_t on) {
    if (CAvAgent* v = AvGetView(agentId)) AvAgentSetTargeted(v, on);
}

void pSetAutoMark(uint32_t agentId, uint32_t on) {
    if (CAvAgent* v = AvGetView(agentId)) AvAgentSetAutoTargetMark(v, on);
}

// Gate for bringing back an earlier selection or hover; AvSetSelection does not ask it. A
// character without a record passes, since only a record with the flag set rules it out.
uint32_t pTargetable(uint32_t agentId) {
    if (AvMapGetInstanceType() == 0) return 0;
    CAvAgent* v = AvGetView(agentId);
    if (!v) return 0;
    if (v->typeCode != AV_TYPE_CHAR) return 1;
    const uint32_t* record = CharCliGetAgentModelRecord(agentId);
    return record && (record[CHAR_RECORD_FLAGS] & kUntargetable) ? 0u : 1u;
}

// Changes selection and automatic target as a pair; callers pass the current value for the half
// they want to keep. A nonzero id without a view rejects the whole request, including the other
// half.
void pSelectSet(uint32_t newSelection, uint32_t newAuto) {
    AvSelectState& s = pState();
    if (!pHasView(newSelection, "selection") || !pHasView(newAuto, "automatic target")) return;
    // Comes ahead of the shown and equality tests, so even a request that changes nothing else
    // gives up the remembered agent.
    if (newSelection) s.remembered = 0;
    if (!AvIsShown()) return;
    if (newSelection == s.selection && newAuto == s.autoTarget) return;
    const uint32_t oldTarget = pEffective(s.selection, s.autoTarget);
    const uint32_t newTarget = pEffective(newSelection, newAuto);
    // With selection 7, a change of automatic target from 9 to 12 leaves this mark on 7. The old
    // view may already be gone, which pSetTargeted tolerates.
    if (oldTarget != newTarget) {
        pSetTargeted(oldTarget, 0);
        pSetTargeted(newTarget, 1);
    }
    const uint32_t oldMarked = pMarked(s.selection, s.autoTarget);
    const uint32_t newMarked = pMarked(newSelection, newAuto);
    if (oldMarked != newMarked) {
        pSetAutoMark(oldMarked, 0);
        pSetAutoMark(newMarked, 1);
    }
    // The changed flags compare against the stored ids, so the event is filled before the
    // assignments below. It lives on the stack, so a receiver must not keep its address.
    AvSelectEvent e{newTarget,    oldTarget != newTarget ? 1u : 0u,
                    newAuto,      newAuto != s.autoTarget ? 1u : 0u,
                    newSelection, newSelection != s.selection ? 1u : 0u};
    // Stored before the broadcast so that a receiver calling AvGetTarget sees the same values as
    // in the event.
    s.selection = newSelection;
    s.autoTarget = newAuto;
    FrBroadcast(AV_EVENT_SELECTION, reinterpret_cast<FrWord>(&e), 6);
}

// Rates agents by ground distance and by how directly the camera points at them. A score must
// exceed 0 to win, so an agent beyond 168 units and more than 60 degrees off the camera's forward
// direction is not picked.
uint32_t pChooseByScore() {
    AvSelectState& s = pState();
    const Vector3* p = AvGetFocusPoint();
    const Vector2* c = AvCameraGetForward2();
    // The current automatic target gets a margin that fades: 0.2 s left gives 1.1, 0.1 s gives
    // 1.05 and an expired timer gives 1. It keeps two close scores from swapping the target back
    // and forth.
    const float hold = s.holdTimer > 0.0f ? s.holdTimer * 5.0f * 0.1f + 1.0f : 1.0f;
    Array<uint32_t> candidates;
    AvFindAgents(AV_SELECT_SCORING_FILTER, &candidates);
    uint32_t winner = 0;
    float best = 0.0f;
    for (uint32_t id : candidates) {
        CAvAgent* v = AvGetView(id);
        if (!v) continue;
        const float dx = v->position.x - p->x, dy = v->position.y - p->y;
        const float d2 = dx * dx + dy * dy;
        // The limit is 1250 units, squared so that rejected agents need no root.
        if (d2 > 1562500.0f) continue;
        float d = d2;
        MathFastSqrt(&d);
        float nearScore = (168.0f - d) * 0.005952381f;
        if (!(nearScore > 0.0f)) nearScore = 0.0f;
        // Falls to 0 only at 12500 units, so inside the 1250 limit it stays near 0.9 or above, and
        // an agent that is aimed at loses little by distance.
        float farScore = (12499.997f - d) * 8.000002e-5f;
        if (!(farScore > 0.0f)) farScore = 0.0f;
        // Cosine of the angle to the camera's forward direction. An agent exactly on the focus
        // point yields 0 or NaN here, and both fail the test below, leaving its aim weight at 0.
        const float aim = (dx / d) * c->x + (dy / d) * c->y;
        float a = 0.0f;
        // No weight at 60 degrees or wider, then a cube: a cosine of 0.75 gives 0.5 cubed, 0.125,
        // and a straight aim gives 1.
        if (aim > 0.5f) {
            const float k = 2.0f * (aim - 0.5f);
            a = k * k * k;
        }
        const float m = 1.0f - nearScore;
        // Aim moves the score from the near value to the far value. The largest sum is 1.2, which
        // the factor scales back to 1. At 84 units without aim the result is 0.8333333 * (0.2 *
        // 0.75 + 0.5), about 0.54.
        const float score =
            0.8333333f * (0.2f * (1.0f - m * m) + nearScore + (farScore - nearScore) * a);
        // The margin works whichever agent is listed first. At 1.1, a current target with 0.50
        // yields only to more than 0.55; if a rival with 0.54 came first, the current target needs
        // just over 0.49 to take the lead.
        float against = best;
        if (id == s.autoTarget)
            against = best / hold;
        else if (winner != 0 && winner == s.autoTarget)
            against = best * hold;
        if (score > against) {
            winner = id;
            best = score;
        }
    }
    return winner;
}

uint32_t pChooseNearest() {
    const Vector3* p = AvGetFocusPoint();
    Array<uint32_t> candidates;
    AvFindAgents(AV_SELECT_NEAREST_FILTER, &candidates);
    uint32_t winner = 0;
    // 200 units squared, with height included here. The first agent may lie exactly at the limit;
    // after that a tie keeps the earlier one.
    float best = 40000.0f;
    for (uint32_t id : candidates) {
        CAvAgent* v = AvGetView(id);
        if (!v) continue;
        const float dx = v->position.x - p->x, dy = v->position.y - p->y, dz = v->position.z - p->z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 <= best && (winner == 0 || d2 < best)) {
            winner = id;
            best = d2;
        }
    }
    return winner;
}

// Nearness is tried only when scoring is off or finds nobody. An unchanged candidate does not
// restart the hold timer, so the margin can run out.
void pChooseAuto() {
    AvSelectState& s = pState();
    uint32_t candidate = 0;
    if (AvIsShown()) {
        if (s.scoringMode) candidate = pChooseByScore();
        if (candidate == 0 && s.nearestMode) candidate = pChooseNearest();
    }
    if (candidate != s.autoTarget) {
        s.holdTimer = kHoldSeconds;
        pSelectSet(s.selection, candidate);
    }
}

// `styles` needs one entry per layer, and `layers` may be at most 2, the size of the texture array
// below.
HMapOverlay pRing(HGrTexture texture, uint32_t layers, const uint32_t* styles, float size) {
    if (!texture) {
        LogPrintfA(2, "AvSelect: no ring texture; the ring is not shown");
        return nullptr;
    }
    if (!MapGetCurrent()) return nullptr;
    const HGrTexture textures[2] = {texture, texture};
    return MapOverlayCreate(layers, textures, size, styles);
}

// The comparison keeps the late end of a replaced marker from clearing the pointer to its
// successor.
void pWalkMarkerEnded(AvGhost* ghost) {
    AvSelectState& s = pState();
    if (ghost == s.walkMarker)
        s.walkMarker = nullptr;
    else
        LogPrintfA(2, "AvSelect: a walk marker ended that is not the current one");
}

void pFlagEnded(AvGhost* ghost) {
    AvSelectState& s = pState();
    for (AvGhost*& slot : s.flags)
        if (slot == ghost) {
            // The slot is emptied in place so later flags keep their numbers.
            slot = nullptr;
            return;
        }
    LogPrintfA(2, "AvFlag: a flag ended that is not placed");
}

void pWorldPoint(const MapPoint* point, Vector3* out) {
    const Vector2 at{point->x, point->y};
    AvMapGroundPoint(out, &at, point->plane);
}

HGrTexture pLoadTexture(uint32_t fileId) {
    char16_t name[8];
    FileMakeName(fileId, name);
    return GrTextureCreateFromFile(name, 32);
}

// A cycle that finds no view clears the selection.
uint32_t pSelectCycled(CAvAgent* view) {
    const uint32_t id = view ? view->agentId : 0u;
    AvSetSelection(id);
    return id;
}

}  // namespace

uint32_t AvGetTarget() { return pEffective(pState().selection, pState().autoTarget); }
uint32_t AvGetSelection() { return pState().selection; }
uint32_t AvGetAutoTarget() { return pState().autoTarget; }
uint32_t AvGetHover() { return pState().hover; }

void AvSetSelection(uint32_t agentId) { pSelectSet(agentId, pState().autoTarget); }

void AvSetHover(uint32_t agentId) {
    AvSelectState& s = pState();
    if (!pHasView(agentId, "hover")) return;
    if (!AvIsShown() || agentId == s.hover) return;
    if (CAvAgent* old = AvGetView(s.hover)) AvAgentSetHoverMark(old, 0);
    if (CAvAgent* v = AvGetView(agentId)) AvAgentSetHoverMark(v, 1);
    s.hover = agentId;
}

// Chooses at once instead of waiting for the next update. Turning scoring off hands over to
// nearness if that is on, and otherwise clears the automatic target.
void AvSetAutoTargetScoring(uint32_t on) {
    AvSelectState& s = pState();
    const uint32_t mode = on ? 1u : 0u;
    if (mode == s.scoringMode) return;
    s.scoringMode = mode;
    pChooseAuto();
}

void AvSetAutoTargetNearest(uint32_t on) {
    AvSelectState& s = pState();
    const uint32_t mode = on ? 1u : 0u;
    if (mode == s.nearestMode) return;
    s.nearestMode = mode;
    pChooseAuto();
}

// The timer runs on every call, the choice on every second one: the first call chooses and sets
// the countdown to 2, the next lowers it to 1 and returns, the third reaches 0 and chooses again.
void AvSelectUpdate(float elapsed) {
    AvSelectState& s = pState();
    s.holdTimer = s.holdTimer > elapsed ? s.holdTimer - elapsed : 0.0f;
    if (s.updateCountdown != 0) {
        --s.updateCountdown;
        if (s.updateCountdown != 0) return;
    }
    pChooseAuto();
    s.updateCountdown = kUpdateEvery;
}

// An agent that is both selection and automatic target leaves both roles in one pSelectSet call,
// so one broadcast covers them.
void AvSelectDrop(uint32_t agentId, uint32_t remember) {
    AvSelectState& s = pState();
    if (agentId != s.selection && agentId != s.autoTarget) {
        if (s.hover == agentId) s.hover = 0;
        return;
    }
    const bool wasSelection = agentId == s.selection;
    pSelectSet(wasSelection ? 0u : s.selection, agentId == s.autoTarget ? 0u : s.autoTarget);
    if (wasSelection && remember) s.remembered = agentId;
    // Written directly instead of through AvSetHover, so the departing view gets no mark call.
    if (s.hover == agentId) s.hover = 0;
}

void AvSelectRestore(uint32_t agentId) {
    AvSelectState& s = pState();
    // 0 stands for nothing remembered, so it would match an empty `remembered`.
    ASSERTMSG(agentId != 0, "AvSelect: restore of agent 0");
    if (agentId == s.remembered && pTargetable(agentId)) pSelectSet(s.remembered, s.autoTarget);
}

// pSelectSet and AvSetHover ignore an unchanged id, so each role is cleared and set again to mark
// the new view. An agent that is both selection and automatic target causes up to four broadcasts,
// with the cleared states visible in between.
void AvSelectRefresh(uint32_t agentId) {
    AvSelectState& s = pState();
    if (agentId == 0) return;
    if (agentId == s.autoTarget) {
        pSelectSet(s.selection, 0);
        pSelectSet(s.selection, agentId);
    }
    if (agentId == s.selection) {
        pSelectSet(0, s.autoTarget);
        pSelectSet(agentId, s.autoTarget);
    }
    if (agentId == s.hover) {
        AvSetHover(0);
        AvSetHover(agentId);
    }
}

// Both directions need AvIsShown to hold during the call, because pSelectSet and AvSetHover change
// nothing otherwise.
void AvSelectHide(uint32_t hide) {
    AvSelectState& s = pState();
    if (hide) {
        s.savedSelection = s.selection;
        s.savedHover = s.hover;
        pSelectSet(0, 0);
        AvSetHover(0);
        return;
    }
    // The automatic target is not saved; it starts from 0 and the next choice fills it.
    if (s.savedSelection && pTargetable(s.savedSelection)) pSelectSet(s.savedSelection, 0);
    if (s.savedHover && pTargetable(s.savedHover)) AvSetHover(s.savedHover);
    s.savedSelection = s.savedHover = 0;
}

HMapOverlay AvSelectCreateRing(uint32_t kind, float size) {
    ASSERTMSG(kind < AV_SELECT_RING_KINDS, "AvSelect: ring kind");
    AvSelectState& s = pState();
    switch (kind) {
        case 0: {
            // Rotating a quarter turn per second.
            const uint32_t styles[1] = {18};
            HMapOverlay ring = pRing(s.selectedTexture, 1, styles, size);
            if (ring) {
                const MapOverlayParam p{0, MAP_OVERLAY_SPIN_SPEED, 0.7853982f};
                MapOverlaySetParams(ring, 1, &p);
            }
            return ring;
        }
        case 1: {
            // Two layers pulsing in size every 3 s, half a period apart.
            const uint32_t styles[2] = {6, 6};
            HMapOverlay ring = pRing(s.targetTexture, 2, styles, size);
            if (ring) {
                const MapOverlayParam p[5] = {{0, MAP_OVERLAY_SIZE_DEPTH, 0.25f},
                                              {0, MAP_OVERLAY_SIZE_FREQUENCY, 0.3333333f},
                                              {1, MAP_OVERLAY_SIZE_DEPTH, 0.25f},
                                              {1, MAP_OVERLAY_SIZE_FREQUENCY, 0.3333333f},
                                              {1, MAP_OVERLAY_SIZE_PHASE, 1.5f}};
                MapOverlaySetParams(ring, 5, p);
            }
            return ring;
        }
        default: {
            const uint32_t styles[1] = {2};
            return pRing(s.targetTexture, 1, styles, size);
        }
    }
}

// The old marker goes before the shown test, so a call while hidden still removes it.
void AvSetWalkMarker(const MapPoint* point) {
    AvSelectState& s = pState();
    if (s.walkMarker) {
        AvGhostDestroy(s.walkMarker);
        s.walkMarker = nullptr;
    }
    if (!AvIsShown()) return;
    Vector3 at;
    pWorldPoint(point, &at);
    char16_t name[8];
    FileMakeName(AV_SELECT_WALK_MARKER_FILE, name);
    s.walkMarker = AvGhostCreateFromFile(name, 0, 0.0f, &at, AV_GHOST_UNLOADED_OK);
    if (!s.walkMarker) {
        LogPrintfA(2, "AvSelect: the walk marker could not be made");
        return;
    }
    AvGhostSetEndCallback(s.walkMarker, pWalkMarkerEnded);
}

// Replaces the whole state without closing the textures it held, so AvSelectExit has to come
// between two calls.
void AvSelectInit() {
    AvSelectState& s = pState();
    s = AvSelectState();
    s.selectedTexture = pLoadTexture(AV_SELECT_RING_SELECTED_FILE);
    s.targetTexture = pLoadTexture(AV_SELECT_RING_TARGET_FILE);
}

// Resets the ids without a broadcast or mark changes. The flags are left to AvFlagExit.
void AvSelectExit() {
    AvSelectState& s = pState();
    if (s.selectedTexture) HandleClose(s.selectedTexture);
    if (s.targetTexture) HandleClose(s.targetTexture);
    s.selectedTexture = s.targetTexture = nullptr;
    s.walkMarker = nullptr;
    s.selection = s.autoTarget = s.hover = s.remembered = 0;
    s.savedSelection = s.savedHover = 0;
    s.scoringMode = s.nearestMode = 0;
    s.holdTimer = 0.0f;
    s.updateCountdown = 0;
}

uint32_t AvTargetNearest(uint32_t filter) { return pSelectCycled(AvTargetCycleNearest(filter)); }
uint32_t AvTargetNext(uint32_t filter) { return pSelectCycled(AvTargetCycleNext(filter)); }
uint32_t AvTargetPrevious(uint32_t filter) { return pSelectCycled(AvTargetCyclePrevious(filter)); }

// Placing flag 2 first makes the array three long with slots 0 and 1 null, so AvFlagGetCount
// counts slots and not placed flags.
void AvFlagPlace(uint32_t index, const MapPoint* point) {
    ASSERTMSG(index < AV_FLAG_COUNT, "AvFlag: flag index");
    AvSelectState& s = pState();
    AvFlagRemove(index);
    if (!AvIsShown()) return;
    while (s.flags.Count() < index + 1) s.flags.Append(nullptr);
    Vector3 at;
    pWorldPoint(point, &at);
    char16_t name[8];
    FileMakeName(AV_FLAG_FILES[index], name);
    AvGhost* ghost = AvGhostCreateFromFile(name, 0, std::numeric_limits<float>::infinity(), &at,
                                           AV_GHOST_UNLOADED_OK);
    if (!ghost) {
        LogPrintfA(2, "AvFlag: flag %u could not be made", index);
        return;
    }
    s.flags[index] = ghost;
    AvGhostSetEndCallback(ghost, pFlagEnded);
}

// An index past the array or an empty slot is ignored, which lets AvFlagPlace call this
// unconditionally.
void AvFlagRemove(uint32_t index) {
    AvSelectState& s = pState();
    if (index >= s.flags.Count() || !s.flags[index]) return;
    AvGhostDestroy(s.flags[index]);
    s.flags[index] = nullptr;
}

void AvFlagExit() { pState().flags.Free(); }

uint32_t AvFlagGetCount() { return pState().flags.Count(); }

AvGhost* AvFlagGet(uint32_t index) {
    AvSelectState& s = pState();
    return index < s.flags.Count() ? s.flags[index] : nullptr;
}

AvGhost* AvSelectGetWalkMarker() { return pState().walkMarker; }
