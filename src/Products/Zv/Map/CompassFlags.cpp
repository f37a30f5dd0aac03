/*
 * Maps compass slots to the party or a hero, and reads, requests and clears their flags through
 * the character client.
 */
#include "Products/Zv/Map/CompassFlags.h"

#include <cmath>
#include <limits>

#include "Base/rtl/EdAssert.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMove.h"

namespace {

// Counts from 1 in a fresh walk on each call, so slot 0 finds nothing and a slot follows the
// current hero order.
const CharCliActiveHero* pSlotHero(uint32_t slot) {
    uint32_t cursor = 0, n = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor))
        if (++n == slot) return h;
    return nullptr;
}

}  // namespace

uint32_t CompassHeroAgent(uint32_t slot) {
    ASSERTMSG(slot >= 1 && slot < COMPASS_SLOT_NONE, "CompassInt: not a hero slot");
    const CharCliActiveHero* h = pSlotHero(slot);
    ASSERTMSG(h != nullptr, "CompassInt: no hero in the slot");
    return h->agentId;
}

uint32_t CompassFlagIsSet(uint32_t slot) {
    if (slot == COMPASS_SLOT_PARTY) {
        CharCliPartyFlag f{};
        CharCliGetPartyFlag(&f);
        // Unset means both coordinates are infinite; one finite coordinate counts as set.
        return std::isinf(f.x) && std::isinf(f.y) ? 0 : 1;
    }
    if (slot >= COMPASS_SLOT_NONE) return 0;
    const CharCliActiveHero* h = pSlotHero(slot);
    return h && !(std::isinf(h->flagX) && std::isinf(h->flagY)) ? 1 : 0;
}

void CompassRequestFlag(uint32_t slot, float x, float y, uint32_t plane) {
    const CharCliFlagPoint p{x, y, plane};
    if (slot == COMPASS_SLOT_PARTY)
        CharCliFlagAll(&p);
    else
        CharCliFlagHero(CompassHeroAgent(slot), &p);
}

void CompassClearFlags(uint32_t slot, CompassFlagRequest request) {
    const float none = std::numeric_limits<float>::infinity();
    // The set test also skips slots without a hero, which CompassHeroAgent would assert on.
    for (uint32_t s = 0; s < COMPASS_SLOT_NONE; ++s)
        if ((slot == COMPASS_SLOT_NONE || slot == s) && CompassFlagIsSet(s))
            request(s, none, none, 0);
}
