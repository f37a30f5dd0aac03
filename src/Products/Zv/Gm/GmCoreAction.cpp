// The core actions on a target agent: the offered list, the default and
// performing one.
#include "Products/Zv/Gm/GmCoreAction.h"

#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmWalk.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kDeadFlag = 0x10;
constexpr uint32_t kArmedBit = 1u << 25;

bool pTalkAllegiance(uint32_t a) { return a == 1 || a == 4 || a == 5; }

// The player wields an item that fights, and carries no bundle.
uint32_t pArmed() {
    uint32_t shown = 0;
    const uint32_t item = ItCliInventoryGetEquipped(ItCliGetInventoryId(), 0, &shown);
    if (!item) return 0;
    const uint32_t own = CharCliGetControlledAgentId();
    if (own && CharCliAgentGetBundle(own)) return 0;
    const ItCliItemData* d = ItCliItemGetData(item);
    return d && (d->flags & kArmedBit) ? 1u : 0u;
}

}  // namespace

GmCoreActionFacts GmCoreActionFactsOf(uint32_t agentId) {
    GmCoreActionFacts f{};
    f.valid = agentId && AvIsAgentValid(agentId) ? 1u : 0u;
    f.observing = MsCliIsObserving();
    f.instanceType = MsCliGetInstanceType();
    const uint32_t own = CharCliGetControlledAgentId();
    f.own = agentId != 0 && agentId == own;
    f.playerDead = own && (AvCharDataGetFlags(own) & kDeadFlag) ? 1u : 0u;
    if (!f.valid) return f;
    f.type = AvGetType(agentId);
    f.allegiance = 7;
    if (f.type == GM_CORE_TYPE_CHARACTER) {
        f.dead = (AvCharDataGetFlags(agentId) & kDeadFlag) ? 1u : 0u;
        f.allegiance = CharCliAgentGetAllegiance(agentId);
        f.playerNumber = AvGetPlayerNumber(agentId);
        // A character talks when bit 4 of its record's flags word is set.
        const uint32_t* record = CharCliGetAgentModelRecord(agentId);
        f.talks = record && (record[CHAR_RECORD_FLAGS] & 0x10) ? 1u : 0u;
    }
    f.armed = pArmed();
    return f;
}

uint32_t GmCoreActionDefaultFor(const GmCoreActionFacts& f) {
    switch (f.type) {
        case GM_CORE_TYPE_CHARACTER:
            if (f.dead) return 1;
            if (pTalkAllegiance(f.allegiance)) return f.instanceType != 0 || !f.talks ? 1 : 2;
            if (f.allegiance == 2 || f.allegiance == 3) return f.armed ? 0 : 1;
            if (f.allegiance == 6) return 2;
            return GM_CORE_INDEX_NONE;
        case GM_CORE_TYPE_GADGET:
            return 5;
        case GM_CORE_TYPE_ITEM:
            return 3;
        default:
            return GM_CORE_INDEX_NONE;
    }
}

uint32_t GmCoreActionListFor(const GmCoreActionFacts& f, uint32_t out[8]) {
    if (!f.valid || f.observing) return 0;
    uint32_t n = 0;
    if (f.own || f.playerDead) {
        out[n++] = GM_CORE_CALL_OUT;
        return n;
    }
    uint32_t mask = 1u << 1;
    if (f.type == GM_CORE_TYPE_CHARACTER) {
        if (!f.dead && f.allegiance >= 1 && f.allegiance <= 6) {
            if (pTalkAllegiance(f.allegiance) && f.instanceType == 0 && f.talks)
                mask |= 1u << 2;
            else if ((f.allegiance == 2 || f.allegiance == 3) && f.armed)
                mask |= 1u << 0;
            else if (f.allegiance == 6)
                mask |= 1u << 2;
        }
    } else if (f.type == GM_CORE_TYPE_GADGET) {
        mask |= 1u << 5;
    } else if (f.type == GM_CORE_TYPE_ITEM) {
        mask |= 1u << 3;
    }
    if (f.playerNumber && f.allegiance != 3) mask |= 1u << 4;
    const uint32_t def = GmCoreActionDefaultFor(f);
    if (def < GM_CORE_INDEX_NONE && (mask & (1u << def))) {
        out[n++] = def + 24;
        mask &= ~(1u << def);
    }
    for (uint32_t i : {0u, 3u, 5u, 1u, 2u, 4u})
        if (mask & (1u << i)) out[n++] = i + 24;
    out[n++] = GM_CORE_CALL_OUT;
    return n;
}

uint32_t GmCoreActionText(uint32_t id, const GmCoreActionFacts& f) {
    switch (id) {
        case GM_CORE_CALL_OUT:
            return 38888;
        case GM_CORE_ATTACK:
            return 38887;
        case GM_CORE_GO_TO:
            return f.valid && f.type == GM_CORE_TYPE_CHARACTER && !f.dead ? 38890 : 38891;
        case GM_CORE_TALK:
            return 38892;
        case GM_CORE_PICK_UP:
            return 38893;
        case GM_CORE_TRADE:
            return 38894;
        case GM_CORE_USE:
            return 38895;
        case GM_CORE_NONE_ENTRY:
            return 38889;
        default:
            return 0;
    }
}

uint32_t GmCoreActionGetDefault(uint32_t agentId) {
    const GmCoreActionFacts f = GmCoreActionFactsOf(agentId);
    return f.valid ? GmCoreActionDefaultFor(f) : GM_CORE_INDEX_NONE;
}

uint32_t GmCoreActionList(uint32_t agentId, uint32_t out[8]) {
    return GmCoreActionListFor(GmCoreActionFactsOf(agentId), out);
}

void GmCoreActionPerform(uint32_t index, uint32_t agentId, uint32_t noCallOut) {
    if (index > 5 || !agentId || !AvIsAgentValid(agentId)) {
        LogPrintfA(kLogError, "GmCoreAction: action %u on agent %u is not possible", index,
                   agentId);
        return;
    }
    const uint32_t callOut = !noCallOut && GmReportModifierHeld() ? 1u : 0u;
    switch (index) {
        case 0:
            CharCliAttackAgent(agentId, callOut);
            if (agentId == AvGetAutoTarget()) AvSetSelection(agentId);
            break;
        case 1:
            if (AvGetType(agentId) == GM_CORE_TYPE_CHARACTER &&
                !(AvCharDataGetFlags(agentId) & kDeadFlag)) {
                CharCliApproachAgent(agentId);
            } else {
                AgPosition p{};
                AgAgentGetPosition(&p, agentId);
                const CharCliMapPoint point{p.x, p.y, p.plane};
                GmWalkGoTo(&point);
            }
            if (callOut) CharCliCallTarget(3, agentId);
            break;
        case 2:
            CharCliInteractAgent(agentId, callOut);
            break;
        case 3:
            CharCliPickUpItem(agentId, callOut);
            break;
        case 4:
            FrBroadcast(GM_EVENT_TRADE_WITH, agentId, 0);
            break;
        case 5:
            CharCliUseGadget(agentId, callOut);
            break;
        default:
            break;
    }
}

void GmCoreActionDo(uint32_t agentId, uint32_t id) {
    if (id >= GM_CORE_ATTACK && id <= GM_CORE_USE) {
        GmCoreActionPerform(id - GM_CORE_ATTACK, agentId, 0);
        return;
    }
    if (id == GM_CORE_CALL_OUT) {
        if (!agentId || !AvIsAgentValid(agentId)) return;
        const bool deadChar = AvGetType(agentId) == GM_CORE_TYPE_CHARACTER &&
                              (AvCharDataGetFlags(agentId) & kDeadFlag);
        CharCliCallTarget(deadChar ? 0 : 10, agentId);
        return;
    }
    LogPrintfA(kLogError, "GmCoreAction: menu entry %u is not an action", id);
}
