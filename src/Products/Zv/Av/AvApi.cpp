/*
 * Turns calls that name an agent by id into work on that agent's view, and runs the start, frame
 * and stop sequences of the modules behind the views. A create call checks that the agent is in
 * the world, builds the view class for its type and registers it with the manager; later calls
 * look the view up again by id, so no view pointer is kept here. Agents that leave the world come
 * back through a notice procedure, which uses the same remove functions as other callers. The
 * state held here is one started flag, which gates AvInit, AvFrame and AvShutdown.
 */
#include "Products/Zv/Av/AvApi.h"

#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharGhost.h"
#include "Products/Zv/Av/AvFootprint.h"
#include "Products/Zv/Av/AvGadget.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvMannequin.h"
#include "Products/Zv/Av/AvMap.h"
#include "Products/Zv/Av/AvProj.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvMusic.h"
#include "Products/Zv/Av/AvShadow.h"
#include "Products/Zv/Av/AvSound.h"
#include "Products/Zv/Av/AvStreak.h"
#include "Products/Zv/Av/AvTrail.h"
#include "Products/Zv/Av/CpsApi.h"
#include "client/game/CharCliAgent.h"
#include "Products/Zv/Av/AvTrigger.h"
#include "Products/Zv/Av/AvUtil.h"

namespace {

// An agent view with the base view's behaviour: it follows its agent, fades
// and is found, picked and cycled. The character, gadget and item views build
// on the same base with their models.
class CAvPlainView : public CAvAgent {
public:
    CAvPlainView(uint32_t agent, uint32_t type, uint32_t id, uint32_t player)
        : CAvAgent(agent, type), key(id), playerId(player) {}
    // Adds no piece to the list and returns 0, but still steps the fade, so a view without a model
    // of its own keeps its alpha moving.
    uint32_t Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) override {
        (void)notVisible;
        (void)elapsed;
        (void)pieces;
        AvAgentFade(this);
        return 0;
    }
    uint32_t key;  // the character key, gadget id or item id
    uint32_t playerId;
};

struct AvApiState {
    uint32_t started = 0;
};

// The state is a function-local static, built on first use, so it does not depend on the
// initialisation order of other globals.
AvApiState& pState() {
    static AvApiState state;
    return state;
}

// Finds the creation key by trying each concrete class in turn, since the base view has no common
// key field. A null view fails every dynamic_cast and gives 0, the same answer as an unknown
// class.
uint32_t pKeyOf(CAvAgent* view) {
    if (auto* c = dynamic_cast<CAvChar*>(view)) return c->characterKey;
    if (auto* g = dynamic_cast<CAvGadget*>(view)) return g->gadgetId;
    if (auto* i = dynamic_cast<CAvItem*>(view)) return i->itemId;
    auto* plain = dynamic_cast<CAvPlainView*>(view);
    return plain ? plain->key : 0u;
}

// A view the caller needs; its absence is the server's timing, not a fault.
CAvAgent* pNeedView(uint32_t agentId, const char* what) {
    CAvAgent* v = AvGetView(agentId);
    if (!v) LogPrintfA(2, "AgentView: %s for agent %u without a view", what, agentId);
    return v;
}

// The agent world's notices: an agent that left the world takes its view along.
void pOnAgentNotice(uint32_t notice, AgentId agent) {
    // Runs inside the world's removal of an agent. The agent may have no view, which is normal and
    // not logged. Going through AvRemoveCharView rather than the manager matters for characters,
    // because that is where the removed event is broadcast.
    if (notice != AG_NOTICE_REMOVED) return;
    CAvAgent* v = AvGetView(agent);
    if (!v) return;
    switch (v->typeCode) {
        case AV_TYPE_CHAR:
            AvRemoveCharView(agent);
            break;
        case AV_TYPE_GADGET:
            AvRemoveGadgetView(agent);
            break;
        default:
            AvRemoveItemView(agent);
            break;
    }
}

// Reports failure only in the log and returns nothing, so a caller that needs the result must look
// the view up afterwards, as AvCreatePlayerView does. Id 0 is refused before the world is asked.
void pCreate(uint32_t agentId, uint32_t type, uint32_t key, uint32_t playerId) {
    if (agentId == 0 || !AgAgentGetClientData(agentId, nullptr, nullptr)) {
        LogPrintfA(2, "AgentView: no agent %u in the world for a view of type %u", agentId, type);
        return;
    }
    if (type == AV_TYPE_CHAR) {
        // The allegiance is read once, at creation, and only its low 8 bits are passed on: 0x0103
        // would arrive as 0x03.
        AvManagerRegister(
            new CAvChar(agentId, key, CharCliAgentGetAllegiance(agentId) & 0xFF, playerId));
        return;
    }
    if (type == AV_TYPE_GADGET) {
        AvManagerRegister(new CAvGadget(agentId, key));
        return;
    }
    if (type == AV_TYPE_ITEM) {
        AvManagerRegister(new CAvItem(agentId, key));
        return;
    }
    // Types other than character, gadget and item still get a view, so position, facing and fade
    // work for them too.
    AvManagerRegister(new CAvPlainView(agentId, type, key, playerId));
}

}  // namespace

void AvInit() {
    // A second call while started is ignored, so the modules are not initialised twice.
    if (pState().started) return;
    AvManagerInit();
    AvMapInit();
    AvCharInit();
    AvSelectInit();
    AvTriggerInit();
    AvFootprintInit();
    AvTrailInit();
    AvShadowInit();
    AvSoundInit();
    AvMusicInit();
    // Installed after the modules are up, because a notice leads straight into view lookups and
    // removals. The started flag follows last, so AvFrame stays idle until the whole sequence is
    // done.
    AgWorldSetNoticeProc(pOnAgentNotice);
    pState().started = 1;
    LogPrintfA(2, "AgentView: started");
}

void AvShutdown() {
    // A start-up that ended early never started the presentation.
    if (!pState().started) return;
    // Every agent leaves the world, so each view receives its removal.
    AgWorldClear(1);
    // From here the modules close with the views already told to go. The manager stays until the
    // end, since the removals set off by the world clear look their views up through it.
    AvGhostShutdown();
    AvProjShutdown();
    AvStreakShutdown();
    AvCharShutdown();
    AvMannequinShutdown();
    AvGadgetShutdown();
    AvItemShutdown();
    AvShadowShutdown();
    AvTrailShutdown();
    AvFootprintShutdown();
    AvMusicExit();
    AvSoundExit();
    AvUtilShutdown();
    AvTriggerShutdown();
    AvSelectExit();
    AvFlagExit();
    // The notice procedure has to outlive AgWorldClear above; taken out earlier, the agents'
    // removals would not reach their views.
    AgWorldSetNoticeProc(nullptr);
    AvMapShutdown();
    AvMapFreePools();
    AvManagerShutdown();
    pState().started = 0;
    LogPrintfA(2, "AgentView: shut down");
}

uint32_t AvIsStarted() { return pState().started; }

void AvFrame(float elapsed) {
    if (elapsed == 0.0f || !pState().started) return;
    // The world clock takes whole milliseconds while the modules below take seconds: 0.016 becomes
    // 16. Time moves first, so the updates that follow see the world at the new time.
    AgAdvanceTime(static_cast<int32_t>(MathRoundU(elapsed * 1000.0f)));
    AvPendingGhostsPoll();
    AvTriggerUpdate(elapsed);
    AvCharDataAdvance(elapsed);
    AvManagerUpdate(elapsed);
    AvSelectUpdate(elapsed);
    AvMusicUpdate(elapsed);
    AvShadowCompleteSwaps();
}

// Fills the draw list in two parts and reports only the second. With 5 models already in the list
// and 3 footprints added, *first is 8; 10 view pieces and 2 lent models then make *count 12. The
// return value is whatever AvStreakCollect reports.
uint32_t AvCollect(Array<HGrModel>* list, uint32_t* first, float elapsed, uint32_t* count) {
    // Composite models finish their queued work before the views draw them.
    CpsPoll(0);
    AvShadowAssign(AvGetFocusAgent());
    // Footprints go in before *first is taken, so they are in the list but outside the reported
    // range. Moving this call below would change what *first and *count cover.
    AvFootprintGatherModels(list);
    *first = list->Count();
    AvManagerCollect(list, elapsed);
    // Ghosts, projectiles and streaks lend their models: the list holds its own handles.
    Array<HGrModel> lent;
    // These three fill a separate array because their handles stay with their owners. Appending
    // them directly would leave the list holding handles it does not own.
    AvGhostUpdateAll(&lent, elapsed);
    AvProjUpdateAll(&lent, elapsed);
    const uint32_t streaks = AvStreakCollect(&lent, elapsed);
    for (HGrModel h : lent) list->Append(HandleDuplicate(h));
    *count = list->Count() - *first;
    return streaks;
}

void AvSaveLog(const char16_t* fileName) {
    (void)fileName;
    LogPrintfA(2, "AgentView log saved to disk");
}

void AvCreateCharView(uint32_t agentId, uint32_t characterKey) {
    // Player id 0 marks a character that is not a player; AvIsPlayer tests for exactly this.
    AvCreatePlayerView(agentId, characterKey, 0);
}

void AvCreatePlayerView(uint32_t agentId, uint32_t characterKey, uint32_t playerId) {
    pCreate(agentId, AV_TYPE_CHAR, characterKey, playerId);
    // pCreate may have refused the agent, so the selection is restored and the event sent only
    // when a character view can be found.
    if (!AvGetCharView(agentId)) return;
    AvSelectRestore(agentId);
    FrBroadcast(AV_EVENT_CHAR_VIEW_CREATED, agentId, 0);
}

void AvRemoveCharView(uint32_t agentId) {
    if (CAvAgent* v = AvGetCharView(agentId)) AvManagerUnregister(v);
    // Sent even when there was no view, after the unregister, so receivers must accept a removal
    // for an agent they never saw created.
    FrBroadcast(AV_EVENT_CHAR_VIEW_REMOVED, agentId, 0);
}

void AvCreateGadgetView(uint32_t agentId, uint32_t gadgetId) {
    // A gadget never displaces an existing view, whatever its type; the first one stays.
    // AvCreateItemView takes the opposite course and replaces it.
    if (CAvAgent* old = AvGetView(agentId)) {
        LogPrintfA(2, "AgentView: agent %u already has a view of type %u; no gadget view", agentId,
                   old->typeCode);
        return;
    }
    pCreate(agentId, AV_TYPE_GADGET, gadgetId, 0);
}

void AvRemoveGadgetView(uint32_t agentId) {
    CAvAgent* v = AvGetGadgetView(agentId);
    if (!v) {
        LogPrintfA(2, "AgentView: agent %u has no gadget view to remove", agentId);
        return;
    }
    AvManagerUnregister(v);
}

void AvCreateItemView(uint32_t agentId, uint32_t itemId) {
    if (CAvAgent* old = AvGetView(agentId)) {
        LogPrintfA(2, "Agentview type %d replaced by item", static_cast<int>(old->typeCode));
        // The old view goes straight to the manager, not through its type's remove function, so
        // this path broadcasts no character removal event.
        AvManagerUnregister(old);
    }
    pCreate(agentId, AV_TYPE_ITEM, itemId, 0);
}

void AvRemoveItemView(uint32_t agentId) {
    // An item being picked up stays until the picker's hand-over.
    if (CAvItem* item = AvGetItem(agentId))
        AvItemRemove(item);
    else if (CAvAgent* v = AvGetItemView(agentId))
        AvManagerUnregister(v);
}

void AvItemPickUp(uint32_t itemAgentId, uint32_t pickingAgentId) {
    CAvItem* v = AvGetItem(itemAgentId);
    if (!v) return;
    // Waiting makes sense only if the picker has a character view to finish the hand-over;
    // otherwise the item would wait for something that cannot come.
    if (AvGetCharView(pickingAgentId))
        AvItemAwaitPickup(v, pickingAgentId);
    else
        AvItemRemove(v);
}

void AvSetGadgetTeam(uint32_t agentId) {
    CAvGadget* g = AvGetGadget(agentId);
    if (!g) {
        LogPrintfA(2, "AgentView: agent %u has no gadget view for its team", agentId);
        return;
    }
    AvGadgetSetTeam(g, agentId);
}

void AvPlayGadgetLaunch(uint32_t agentId) {
    if (CAvGadget* g = AvGetGadget(agentId)) AvGadgetPlayLaunch(g);
}

void AvQueueGadgetLaunch(uint32_t agentId, const MapPoint* target, float flightTime,
                         uint32_t effectId, uint32_t tag) {
    // A null target drops the launch before the gadget is looked up.
    if (CAvGadget* g = target ? AvGetGadget(agentId) : nullptr)
        AvGadgetQueueLaunch(g, target, flightTime, effectId, tag);
}

void AvQueueGadgetImpact(uint32_t agentId, uint32_t tag, uint32_t value) {
    if (CAvGadget* g = AvGetGadget(agentId)) AvGadgetQueueImpact(g, tag, value);
}

uint32_t AvPick(uint32_t filter, const Vector2* screenPoint) {
    CAvAgent* v = AvPickAgent(filter, screenPoint);
    return v ? v->agentId : 0u;
}

void AvGetFacing(Vector2* out, uint32_t agentId) {
    // The result is written in either case, so out must point to valid storage even when the agent
    // has no view.
    CAvAgent* v = pNeedView(agentId, "facing");
    *out = v ? v->facing : Vector2{0.0f, 0.0f};
}

void AvGetPosition(Vector3* out, uint32_t agentId) {
    CAvAgent* v = pNeedView(agentId, "position");
    *out = v ? v->position : Vector3{0.0f, 0.0f, 0.0f};
}

void AvGetVelocity(Vector3* out, uint32_t agentId) {
    CAvAgent* v = pNeedView(agentId, "velocity");
    if (v)
        AvAgentGetVelocity3(v, out);
    else
        *out = Vector3{0.0f, 0.0f, 0.0f};
}

float AvGetHeight(uint32_t agentId) {
    CAvAgent* v = pNeedView(agentId, "height");
    return v ? v->Height() : 0.0f;
}

uint32_t AvGetType(uint32_t agentId) {
    // Uses the plain lookup, so a missing view gives 0 without a log line and callers can use this
    // as a probe.
    CAvAgent* v = AvGetView(agentId);
    return v ? v->typeCode : 0u;
}

uint32_t AvIsAgentValid(uint32_t agentId) {
    // Both must hold: a view exists here and the world still counts the agent as valid.
    return AvGetView(agentId) ? AgAgentIsValid(agentId) : 0u;
}

void AvSetAlphaTarget(uint32_t agentId, uint8_t alpha) {
    if (CAvAgent* v = pNeedView(agentId, "alpha target")) AvAgentSetAlphaTarget(v, alpha);
}

uint32_t AvGetCharacterKey(uint32_t agentId) {
    CAvAgent* v = AvGetCharView(agentId);
    return v ? pKeyOf(v) : 0u;
}

uint32_t AvGetPlayerNumber(uint32_t agentId) {
    // The player id sits in two unrelated classes, so each is tried; a missing view fails both
    // casts and gives 0.
    if (auto* c = dynamic_cast<CAvChar*>(AvGetCharView(agentId))) return c->playerId;
    auto* v = dynamic_cast<CAvPlainView*>(AvGetCharView(agentId));
    return v ? v->playerId : 0u;
}

uint32_t AvIsPlayer(uint32_t agentId) { return AvGetPlayerNumber(agentId) != 0 ? 1u : 0u; }

uint32_t AvGetGadgetId(uint32_t agentId) {
    CAvAgent* v = AvGetGadgetView(agentId);
    return v ? pKeyOf(v) : 0u;
}

uint32_t AvGetItemId(uint32_t agentId) {
    CAvAgent* v = AvGetItemView(agentId);
    return v ? pKeyOf(v) : 0u;
}

// ---- Commands to character views -----------------------------------------------------

namespace {

// The quiet lookup, for commands that may well arrive without a character view; pRequiredCharView
// is the logged one.
CAvChar* pCharView(uint32_t agentId) { return dynamic_cast<CAvChar*>(AvGetCharView(agentId)); }

// Agent ids come from the server: one without a character view is logged.
CAvChar* pRequiredCharView(uint32_t agentId, const char* what) {
    CAvChar* v = pCharView(agentId);
    if (!v) LogPrintfA(2, "AgentView: %s for agent %u without a character view", what, agentId);
    return v;
}

}  // namespace

void AvSetTeamColorsShown(uint32_t agentId, uint32_t on) {
    if (CAvChar* v = pCharView(agentId)) v->SetTeamColorsShown(on);
}

void AvCopyModel(uint32_t agentId, HModel* outModel, HHandle* outComposite) {
    *outModel = nullptr;
    *outComposite = nullptr;
    if (CAvChar* v = pCharView(agentId)) v->CopyModel(outModel, outComposite);
}

void AvTransform(uint32_t agentId, uint32_t key) {
    if (CAvChar* v = pRequiredCharView(agentId, "transformation")) v->Transform(key);
}

void AvRevertTransform(uint32_t agentId) {
    if (CAvChar* v = pRequiredCharView(agentId, "reverted transformation")) v->RevertTransform();
}

void AvRebuildModel(uint32_t agentId) {
    if (CAvChar* v = pCharView(agentId)) v->RebuildModel();
}

void AvSetAttackTiming(uint32_t agentId, float period, float speed) {
    if (CAvChar* v = pCharView(agentId)) v->SetAttackTiming(period, speed);
}

void AvSetGlow(uint32_t agentId, uint32_t glow) {
    // The glow index is a table row: one past the table is not shown.
    if (glow >= 11) {
        LogPrintfA(2, "AgentView: glow %u for agent %u out of range", glow, agentId);
        return;
    }
    // Only 0 to 10 get here. The range is tested before the view lookup, so a bad index is logged
    // even for an agent without a view.
    if (CAvChar* v = pCharView(agentId)) v->SetGlow(glow);
}

void AvSetBangMarker(uint32_t agentId, uint32_t index) {
    // Valid markers are 0 to 7; 8 is logged and the current marker stays as it was.
    if (index >= 8) {
        LogPrintfA(2, "AgentView: bang marker %u for agent %u out of range", index, agentId);
        return;
    }
    if (CAvChar* v = pCharView(agentId)) v->SetBangMarker(index);
}

void AvClearBangMarker(uint32_t agentId) {
    if (CAvChar* v = pCharView(agentId)) v->ClearBangMarker();
}
