/*
 * Turns the client's hero and party state into the state of the flag buttons, and points into
 * button hits. CompassSlotsNow takes a snapshot that the classifying and image cell functions
 * read. Hits go by radius and angle around the square's centre, not by the button rectangles.
 * Nothing is kept between calls: the caller holds the armed and the hovered slot.
 */
#include "Products/Zv/Map/CompassAIControl.h"

#include <cmath>

#include "Products/Zv/Map/CompassFlags.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Squared, so the ring test needs no root; at side 256 the ring runs from 92 to 124 units from the
// centre.
constexpr float kRingIn = 0.12915039f, kRingOut = 0.23461914f;  // (23/64)^2, (31/64)^2
// Open intervals of c = d.x / |d| of the buttons: slots 0-3, then clear-all.
constexpr float kBounds[6] = {-0.520667f, -0.251113f, 0.052823f, 0.337979f, 0.619561f, 0.887481f};

uint32_t pActiveHeroes() {
    uint32_t cursor = 0, n = 0;
    while (CharCliHeroEnumActive(&cursor)) ++n;
    return n;
}

bool pPartyHasHelpers() {
    const uint32_t party = PyCliGetOwnPartyId();
    return party && (PyCliGetHenchmanCount(party) || PyCliGetHeroCount(party));
}

}  // namespace

CompassSlots CompassSlotsNow(uint32_t armed) {
    CompassSlots s{};
    s.armed = armed;
    const bool inInstance = MsCliGetInstanceType() != 0;
    const uint32_t heroes = pActiveHeroes();
    s.available[0] = inInstance && (heroes > 0 || (PyCliIsFlag7() && pPartyHasHelpers()));
    // Slot i needs at least i active heroes: with two, slots 1 and 2 are available and slot 3 is
    // not.
    for (uint32_t i = 1; i < 4; ++i) s.available[i] = inInstance && heroes >= i;
    for (uint32_t i = 0; i < 4; ++i) s.placed[i] = CompassFlagIsSet(i) != 0;
    return s;
}

bool CompassAIControlWanted() {
    if (MsCliGetInstanceType() == 0) return false;
    return CharCliHeroGetActiveCount() != 0 || (PyCliIsFlag7() && pPartyHasHelpers());
}

uint32_t CompassAIControlRing(Vector2 point, float side, bool* clearAll) {
    *clearAll = false;
    // The negated test also turns away a NaN side, before the divisions.
    if (!(side > 0)) return COMPASS_SLOT_NONE;
    const float dx = point.x / side - 0.5f, dy = point.y / side - 0.5f;
    const float r2 = dx * dx + dy * dy;
    // The ring's upper half: y grows downward here.
    if (!(r2 > kRingIn && r2 < kRingOut && dy < 0)) return COMPASS_SLOT_NONE;
    // r2 exceeds kRingIn here, so the root is not zero. At side 256 the point (128, 10) gives c =
    // 0, between kBounds[1] and kBounds[2]: slot 1.
    const float c = dx / std::sqrt(r2);
    for (uint32_t i = 0; i < 5; ++i) {
        if (c > kBounds[i] && c < kBounds[i + 1]) {
            if (i == 4) {
                *clearAll = true;
                return COMPASS_SLOT_NONE;
            }
            return i;
        }
    }
    return COMPASS_SLOT_NONE;
}

// An unavailable button still reports its slot, so callers must look at refused before acting on
// slot.
CompassButtonHit CompassAIControlClassify(Vector2 point, float side, const CompassSlots& s) {
    bool clear = false;
    const uint32_t slot = CompassAIControlRing(point, side, &clear);
    CompassButtonHit hit{slot, false, false};
    if (clear) {
        hit.clearAll = s.AnyPlaced();
        hit.refused = !hit.clearAll;
    } else if (slot < COMPASS_SLOT_NONE && !s.available[slot]) {
        hit.refused = true;
    }
    return hit;
}

// The angle is not tested, so the gaps between buttons and the ring beyond the outer ones count
// too.
bool CompassAIControlHitTest(Vector2 point, float side, bool hovered) {
    if (hovered) return true;
    if (!(side > 0)) return false;
    const float dx = point.x / side - 0.5f, dy = point.y / side - 0.5f;
    const float r2 = dx * dx + dy * dy;
    return r2 > kRingIn && r2 < kRingOut && dy < 0;
}

// The slot indexes the arrays and must be below 4. Slot 2 with a flag gives 10, or 14 when
// hovered; without hover, armed outranks placed.
uint32_t CompassAIControlCell(uint32_t slot, const CompassSlots& s, uint32_t hoverSlot) {
    if (!s.available[slot]) return 20 + slot;
    const bool armed = s.armed == slot, placed = s.placed[slot];
    if (hoverSlot != slot) return armed ? 16 + slot : placed ? 8 + slot : slot;
    return placed || armed ? 12 + slot : 4 + slot;
}

uint32_t CompassAIControlClearCell(const CompassSlots& s, bool clearHover) {
    if (!s.AnyPlaced()) return 26;
    return clearHover ? 25 : 24;
}

// At side 256 slot 1 spans 85 to 149: 64 wide at steps of 32, so neighbours overlap by half.
void CompassAIControlButtonRect(uint32_t slot, float side, float out[4]) {
    const float u = side / 256, i = float(slot);
    out[0] = (53 + 32 * i) * u;
    out[1] = -u;
    out[2] = (117 + 32 * i) * u;
    out[3] = 63 * u;
}

void CompassAIControlClearRect(float side, float out[4]) {
    const float u = side / 256;
    out[0] = 165 * u;
    out[1] = 14 * u;
    out[2] = 229 * u;
    out[3] = 78 * u;
}

CompassTipPlace CompassAIControlTipPlacement(float originX, float rootWidth, float width,
                                             float height) {
    if (originX > rootWidth / 4) return {3, 12, width / 4, height * 0.1f};
    return {5, 10, -width / 4, height * 0.1f};
}
