// The weapon bar's rules.
#include "Products/Zv/Sk/GmWeaponBar.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Gm/GmChat.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"

bool GmWeaponBarSetEnabled(uint32_t set) {
    ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
    return PrGetFlag(GM_WEAPON_PREF_FIRST + set) != 0;
}

bool GmWeaponBarSwitch(GmWeaponBarState* bar, uint32_t set) {
    ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
    if (bar->pending != GM_WEAPON_SET_NONE || !GmWeaponBarSetEnabled(set)) return false;
    bool sent = false;
    if (set != bar->active) {
        bar->pending = set;
        CharMsgSendWeaponSetSwitch(set);
        sent = true;
    } else if (CharCliAgentGetBundle(CharCliGetControlledAgentId())) {
        CharCliBundleDrop();
    }
    if (GmReportModifierHeld()) {
        uint32_t items[2] = {};
        ItCliWeaponSetGetItems(set, items);
        if (items[0] || items[1])
            CharCliReportWeaponSet(CharCliGetControlledAgentId(), items[0], items[1]);
    }
    return sent;
}

uint32_t GmWeaponBarCycle(GmWeaponBarState* bar, uint32_t direction) {
    const uint32_t start = bar->active < GM_WEAPON_SETS ? bar->active : ItCliGetActiveWeaponSet();
    uint32_t set = start;
    do {
        set = (set + (direction ? 1 : GM_WEAPON_SETS - 1)) % GM_WEAPON_SETS;
    } while (set != start && !GmWeaponBarSetEnabled(set));
    GmWeaponBarSwitch(bar, set);
    return set;
}

void GmWeaponBarOnSwitched(GmWeaponBarState* bar, uint32_t set) {
    if (bar->pending == set && set < GM_WEAPON_SETS) bar->active = set;
    bar->pending = GM_WEAPON_SET_NONE;
}

void GmWeaponBarOnFailed(GmWeaponBarState* bar) { bar->pending = GM_WEAPON_SET_NONE; }

bool GmWeaponBarScaleStep(float* scale, bool selected, float dt) {
    if (selected && *scale < 1) {
        *scale = std::min(*scale + 2 * dt, 1.0f);
        return true;
    }
    if (!selected && *scale > 0.75f) {
        *scale = std::max(*scale - 2 * dt, 0.75f);
        return true;
    }
    return false;
}

uint32_t GmWeaponBarKeyCell(uint32_t keyIndex) {
    if (keyIndex >= 49 && keyIndex <= 57) return keyIndex - 49;
    if (keyIndex >= 96 && keyIndex <= 104) return keyIndex - 96;
    if (keyIndex == 48 || keyIndex == 95) return 9;
    if (keyIndex >= 32 && keyIndex <= 43) return keyIndex - 22;
    return 24;
}
