// The game view acting on a target and selecting an agent: the core action a
// click or a key asks for, the call-out to the party, and the selection
// announced to the server for a member of the player's side.
#include "Base/rtl/Log.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmApi.h"
#include "Products/Zv/Cam/GmCam.h"
#include "Products/Zv/Gm/GmCoreAction.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/GmViewInt.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstMission.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kMsgSelectPlayer = 75, kMsgSelectAgent = 73;
constexpr uint32_t kCallDead = 0, kCallOther = 10;
constexpr uint32_t kChildHint = 94;
constexpr uint32_t kTextRepeatedCall = 2243;
constexpr uint32_t kRowFlags = 4, kRowRegion = 2, kFlagPvp = 0x40000;

bool pNamedAllegiance(uint32_t a) { return a == 1 || a == 2 || a == 4 || a == 5; }

// Calling the same target again and again on the maps that count it shows a hint.
void pCountCall() {
    GmViewState& s = GmViewGetState();
    const uint32_t map = MsCliGetMapId();
    // The map id is checked against CONST_MAP_COUNT before the lookup; a map without a row counts
    // nothing.
    const uint32_t* row = map < CONST_MAP_COUNT ? ConstMissionGetMap(map) : nullptr;
    if (!row || (row[kRowFlags] & kFlagPvp) || (row[kRowRegion] != 7 && row[kRowRegion] != 11))
        return;
    // If nothing else changes the score, the fifth counted call from 0 reaches 5.0 and triggers
    // the hint. The reset comes before the visibility check, so counting also restarts at 0 when
    // the hint is hidden.
    s.callTargetScore += 1.0f;
    if (s.callTargetScore < 5.0f) return;
    s.callTargetScore = 0.0f;
    if (!GmViewIsShownFor(kChildHint, GM_HIDE_PREFERENCE)) return;
    // The hint panel reads word 1 as an encoded text.
    const uintptr_t record[5] = {
        0x10000000, reinterpret_cast<uintptr_t>(TextEncodeId(kTextRepeatedCall)), 0, 15000, 18};
    FrBroadcast(GM_EVENT_HINT, reinterpret_cast<FrWord>(record), 5);
}

}  // namespace

// Flags 2 asks for a single, noted action, flags 3 for a noted one that is not single, and flags 0
// for neither. While GM_VIEW_HELD_208 is set the perform branch is skipped, which leaves the
// call-out or the value-initialized plan.
GmTargetPlan GmViewPlanTarget(const GmCoreActionFacts& f, uint32_t mode, uint32_t flags,
                              uint32_t viewFlags, bool controlled) {
    GmTargetPlan p{};
    if (!f.valid || f.observing) return p;
    const bool single = (flags & 2) && !(flags & 1);
    const bool noted = (flags & 2) != 0;
    if (!(viewFlags & GM_VIEW_HELD_208)) {
        if (single && (viewFlags & GM_VIEW_NO_TARGET_CALL)) return p;
        if (controlled && !f.playerDead && !f.own) {
            if (single && f.type == GM_CORE_TYPE_CHARACTER && pNamedAllegiance(f.allegiance))
                return p;
            const uint32_t kind = GmCoreActionDefaultFor(f);
            // Mode 1 replaces the default indices 0, 2, 3 and 5 with 1; another index, such as 4,
            // is performed as it is. GM_CORE_INDEX_NONE falls through to the call-out test.
            if (mode == 1 && (kind == 0 || kind == 2 || kind == 3 || kind == 5))
                return {GM_TARGET_PERFORM, 1, 0, noted, single};
            if (kind != GM_CORE_INDEX_NONE) return {GM_TARGET_PERFORM, kind, 0, noted, single};
        }
    }
    if (!single && (viewFlags & GM_VIEW_HELD_148))
        return {GM_TARGET_CALL, 0, f.dead ? kCallDead : kCallOther, false, false};
    return p;
}

void GmViewActOnTarget(uint32_t agent, uint32_t mode, uint32_t flags) {
    // Of the flag values 0 to 7, only 0, 2 and 3 get through: bit 4 is refused, and bit 1 needs
    // bit 2 beside it.
    if ((flags & 4) || ((flags & 1) && !(flags & 2))) {
        LogPrintfA(kLogError, "GmView: acting on a target with flags %u is refused", flags);
        return;
    }
    const GmCoreActionFacts f = GmCoreActionFactsOf(agent);
    const GmTargetPlan p =
        GmViewPlanTarget(f, mode, flags, GmViewGetFlags(), CharCliGetControlledAgentId() != 0);
    if (p.what == GM_TARGET_CALL) {
        CharMsgSendCallTarget(p.callKind, agent);
        return;
    }
    if (p.what != GM_TARGET_PERFORM) return;
    if (p.index == 0 && mode == 0) pCountCall();
    if (p.noteClick) GmCamNoteClickMove();
    GmCoreActionPerform(p.index, agent, p.single ? 1u : 0u);
}

// A zero player is looked up from the agent first. The local selection comes before the
// GM_VIEW_HELD_208 test, so holding it still selects but announces nothing. A party player is
// announced by player number, and the agent message is the fallback.
void GmViewSelect(uint32_t agent, uint32_t player) {
    if (!player) player = AvGetPlayerNumber(agent);
    if (AvIsAgentValid(agent)) AvSetSelection(agent);
    if (GmViewGetFlags() & GM_VIEW_HELD_208) return;
    if (player && GmIsPartyPlayer(player)) {
        const uintptr_t msg[2] = {kMsgSelectPlayer, player};
        CharMsgSend(msg, 2);
    } else if (GmIsPartyAgent(agent)) {
        const uintptr_t msg[2] = {kMsgSelectAgent, agent};
        CharMsgSend(msg, 2);
    }
}

void GmViewAgentChosen(uint32_t flags, uint32_t agent, uint32_t player) {
    if (agent >= GM_VIEW_AGENT_LIMIT) {
        LogPrintfA(kLogError, "GmView: agent %u out of range is not chosen", agent);
        return;
    }
    GmViewSelect(agent, player);
    if (flags & 2) GmCamNoteTargetLook();
    // Bit 4 means select without acting. It has to be tested here, because GmViewActOnTarget
    // refuses that bit with an error.
    if (!(flags & 4)) GmViewActOnTarget(agent, 0, flags);
}
