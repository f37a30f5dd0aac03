/*
 * Runs ghosts from creation to deletion and holds the list of waiting ghost requests. The creation
 * functions end in pStart, which puts the ghost in the active list and schedules its end. When
 * that trigger fires, pOnTrigger asks the model to finish and either destroys the ghost or
 * schedules a second trigger for the time left. AvGhostDestroy only moves the record to the ended
 * list; the next AvGhostUpdateAll deletes it before updating the active ghosts. Triggers refer to
 * a ghost by serial number, not by pointer.
 */
#include "Products/Zv/Av/AvCharGhost.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/model/MdlPreload.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvUtil.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct AgentGhost {
    uint32_t agent;
    AvGhost* ghost;
};

struct AvGhostState {
    List<AvGhost> active{LIST_OFFSET(AvGhost, link)};
    List<AvGhost> ended{LIST_OFFSET(AvGhost, link)};
    std::vector<AgentGhost> agents;  // water ghosts by agent
    uint32_t serial = 0;
    List<IAgentView::PendingGhost> pending{LIST_OFFSET(IAgentView::PendingGhost, link)};
};

AvGhostState& pState() {
    static AvGhostState state;
    return state;
}

// Searches the active list only, so a trigger for a destroyed ghost finds nothing, even while its
// record waits in the ended list.
AvGhost* pBySerial(uint32_t serial) {
    AvGhostState& s = pState();
    for (AvGhost* g = s.active.Head(); g; g = s.active.Next(g))
        if (g->serial == serial) return g;
    return nullptr;
}

void pSchedule(AvGhost* g, uint32_t code, float delay);

void pOnTrigger(IAgentView::CTrigger* t) {
    AvGhost* g = pBySerial(t->param1);
    if (!g) return;
    ASSERTMSG(t->code == AV_GHOST_TRIGGER_ENDED || t->code == AV_GHOST_TRIGGER_FINISHED,
              "A ghost trigger with an unknown code");
    // The firing trigger leaves the ghost's list first; otherwise AvGhostDestroy would release it
    // while its own callback is running.
    t->link.Unlink();
    if (t->code == AV_GHOST_TRIGGER_FINISHED) {
        AvGhostDestroy(g);
        return;
    }
    // The callback runs while the ghost still has its model, and the ghost is used again right
    // after, so the callback must not destroy it.
    if (g->endCallback) g->endCallback(g);
    const float left = ModelFinish(g->model, 1);
    if (left <= 0.0f) {
        AvGhostDestroy(g);
        return;
    }
    // From here until the second trigger, pUpdate passes the finishing flag on to ModelUpdate.
    g->flags |= AV_GHOST_FINISHING;
    pSchedule(g, AV_GHOST_TRIGGER_FINISHED, left);
}

void pSchedule(AvGhost* g, uint32_t code, float delay) {
    g->triggers.InsertTail(AvTriggerCreateCallback(code, pOnTrigger, delay, g->serial, 0));
}

// Overwrites a match with the last entry and doesn't advance, because the moved entry needs
// checking too. The loop runs to the end since each AvGhostFollowAgent call on a water ghost adds
// an entry.
void pRemoveAgentEntries(AvGhost* g) {
    auto& a = pState().agents;
    for (size_t i = 0; i < a.size();) {
        if (a[i].ghost == g) {
            a[i] = a.back();
            a.pop_back();
        } else {
            ++i;
        }
    }
}

// Takes over the caller's model handle, which AvGhostDestroy closes; callers that only borrow a
// handle must duplicate it first.
AvGhost* pStart(HModel model, uint32_t animId, float duration, const Vector3* position,
                uint32_t flags) {
    ASSERTMSG((flags & (AV_GHOST_LIFT | AV_GHOST_WATER)) != (AV_GHOST_LIFT | AV_GHOST_WATER),
              "A water ghost cannot be lifted");
    AvGhostState& s = pState();
    auto* g = new AvGhost;
    g->serial = ++s.serial;
    g->flags = flags;
    g->model = model;
    g->position = *position;
    s.active.InsertTail(g);
    uint32_t count = 0, first = 0;
    ModelFindSequence(model, animId, &count, &first);
    // An animation id the model lacks falls back to sequence 0.
    const uint32_t sequence = count ? first : 0u;
    // Duration 0 stands for the sequence's own length, read from the model; any other value is
    // used as given.
    if (duration == 0.0f) {
        ModelSequenceInfo info{};
        ModelGetSequenceInfo(model, sequence, &info);
        duration = info.duration;
        ModelSetSequence(model, sequence, 6);
    } else {
        ModelSetSequence(model, sequence, 2);
    }
    // An infinite ghost gets no end trigger and stays until AvGhostEndAfter, AvGhostDestroy or the
    // shutdown.
    if (duration != kInf) pSchedule(g, AV_GHOST_TRIGGER_ENDED, duration);
    return g;
}

// The first world point of a link of the view's model, 0 without one.
uint32_t pLinkPoint(CAvAgent* v, uint32_t linkId, Vector3* out) {
    // An infinite x counts as no point. On failure *out is untouched, which pUpdate relies on: it
    // passes a position already set to the owner's.
    Vector3 p;
    if (!v->model || !AvUtilGetLinkPoint(v->model, linkId, &p) || p.x == kInf) return 0;
    *out = p;
    return 1;
}

// z grows downward, so subtracting raises the point: z 10 with height 80 gives -30.
Vector3 pLifted(CAvAgent* v) {
    return {v->position.x, v->position.y, v->position.z - v->Height() * 0.5f};
}

// Hands the model both ends of the beam as vectors 1 and 2. If either view is missing or not
// drawn, the previous ends remain.
void pReach(AvGhost* g, CAvAgent* owner) {
    CAvAgent* target = AvGetView(g->target);
    if (!target || !(target->flags & AV_FLAG_DRAWN) || !(owner->flags & AV_FLAG_DRAWN)) return;
    Vector3 from, to;
    if (!pLinkPoint(owner, g->linkId, &from)) from = pLifted(owner);
    if (!pLinkPoint(target, g->linkId, &to)) to = pLifted(target);
    const float a[4] = {from.x, from.y, from.z, 0.0f}, b[4] = {to.x, to.y, to.z, 0.0f};
    ModelSetVector(g->model, 1, a);
    ModelSetVector(g->model, 2, b);
}

// Position comes first, because the facing toward a target is computed from it; the model is
// placed and updated last.
void pUpdate(AvGhost* g, Array<HGrModel>* list, float elapsed) {
    if (g->flags & AV_GHOST_FOLLOW) {
        CAvAgent* owner = AvGetView(g->owner);
        // A follower that doesn't reach keeps its flag and last position when the owner's view is
        // missing, and follows again once a view with that id exists.
        if (!owner && (g->flags & AV_GHOST_REACH)) {
            // The owner left: the beam stays where it is and follows no more.
            LogPrintfA(2, "AgentView: ghost owner %u is gone; it stops following", g->owner);
            g->flags &= ~(AV_GHOST_FOLLOW | AV_GHOST_REACH);
        } else if (owner) {
            g->flags |= AV_GHOST_PLACE;
            g->position = owner->position;
            if (g->linkId != 0 && (owner->flags & AV_FLAG_DRAWN)) {
                if (g->flags & AV_GHOST_REACH)
                    pReach(g, owner);
                else
                    pLinkPoint(owner, g->linkId, &g->position);
            }
            // The position was rewritten from the owner above, so the lift doesn't add up over
            // frames.
            if (g->flags & AV_GHOST_LIFT) g->position.z -= owner->Height() * 0.5f;
        }
    }
    if (g->flags & (AV_GHOST_FOLLOW | AV_GHOST_TURN)) {
        CAvAgent* target = (g->flags & AV_GHOST_TURN) ? AvGetView(g->target) : nullptr;
        if (target) {
            const float dx = target->position.x - g->position.x,
                        dy = target->position.y - g->position.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // An offset of (3, 4) has length 5 and gives (0.6, 0.8). At zero distance the facing
            // becomes zero, which the default (1, 0) below replaces.
            g->facing = len > 0.0f ? Vector2{dx / len, dy / len} : Vector2{0.0f, 0.0f};
            g->flags |= AV_GHOST_PLACE;
        } else if (g->flags & AV_GHOST_FOLLOW) {
            // With no target view, a following ghost takes its owner's facing; one that only turns
            // keeps its last facing.
            if (CAvAgent* owner = AvGetView(g->owner)) {
                g->facing = owner->facing;
                g->flags |= AV_GHOST_PLACE;
            }
        }
    }
    if (g->facing.x == 0.0f && g->facing.y == 0.0f) g->facing = {1.0f, 0.0f};
    if (g->flags & AV_GHOST_PLACE) {
        const Vector3 forward{g->facing.x, g->facing.y, 0.0f};
        ModelSetPosition(g->model, &g->position, &forward);
    }
    ModelUpdate(g->model, list, elapsed, g->flags & AV_GHOST_FINISHING);
    // The place flag lasts one update, so a ghost that nothing has moved or turned skips
    // ModelSetPosition.
    g->flags &= ~AV_GHOST_PLACE;
}

}  // namespace

AvGhost* AvGhostCreateFromFile(const char16_t* name, uint32_t animId, float duration,
                               const Vector3* position, uint32_t flags) {
    if (!(flags & AV_GHOST_UNLOADED_OK) && !ModelPreload(name)) return nullptr;
    HModel model = ModelCreate(name, position, (flags & AV_GHOST_FLAGS10) ? 10u : 2u, nullptr);
    if (!model) return nullptr;
    ModelSetRenderLayer(model, 2);
    return pStart(model, animId, duration, position, flags);
}

AvGhost* AvGhostCreateAt(HModel model, uint32_t animId, float duration, const Vector3* position,
                         uint32_t flags) {
    // The ghost gets its own handle, so the caller still closes the one it passed.
    return pStart(HandleDuplicate(model), animId, duration, position, flags);
}

AvGhost* AvGhostCreateOnAgent(HModel model, uint32_t animId, float duration, uint32_t agentId,
                              uint32_t flags) {
    Vector3 p{0.0f, 0.0f, 0.0f};
    // Without a view for the agent the ghost starts at the origin.
    if (CAvAgent* v = AvGetView(agentId)) p = (flags & AV_GHOST_LIFT) ? pLifted(v) : v->position;
    HModel own = HandleDuplicate(model);
    ModelSetPositionOnly(own, &p);
    return pStart(own, animId, duration, &p, flags);
}

// The link id comes from the ghost's own model and names the point on the owner to follow. Only
// water ghosts are entered by agent, so AvGhostFindByAgent finds them only after this call.
void AvGhostFollowAgent(AvGhost* g, uint32_t agentId) {
    g->owner = agentId;
    g->linkId = ModelGetLinkId(g->model);
    g->flags |= AV_GHOST_FOLLOW | AV_GHOST_PLACE;
    if (g->flags & AV_GHOST_WATER) pState().agents.push_back({agentId, g});
}

// pUpdate handles reaching only inside its follow branch, so the ghost also needs
// AvGhostFollowAgent. The target field is shared with AvGhostTurnToAgent, and the later call wins.
void AvGhostReachTo(AvGhost* g, uint32_t target) {
    g->target = target;
    g->flags |= AV_GHOST_REACH | AV_GHOST_PLACE;
}

void AvGhostTurnToAgent(AvGhost* g, uint32_t target) {
    g->target = target;
    g->flags |= AV_GHOST_TURN | AV_GHOST_PLACE;
}

void AvGhostSetFacing(AvGhost* g, const Vector2* facing) {
    g->facing = *facing;
    // Turning is switched off, or the next update would overwrite this facing. A following ghost
    // still takes its owner's facing.
    g->flags = (g->flags & ~AV_GHOST_TURN) | AV_GHOST_PLACE;
}

void AvGhostSetScale(AvGhost* g, float scale) {
    if (scale != 0.0f) ModelSetScale(g->model, scale);
}

void AvGhostPlay(AvGhost* g, uint32_t animId) { ModelSetSequenceById(g->model, animId, 0); }

void AvGhostSetEndCallback(AvGhost* g, AvGhostProc proc) { g->endCallback = proc; }

void AvGhostEndAfter(AvGhost* g, float seconds) {
    // The entry goes now rather than at the end, so AvGhostFindByAgent no longer returns a ghost
    // that is on its way out.
    if (g->flags & AV_GHOST_WATER) pRemoveAgentEntries(g);
    pSchedule(g, AV_GHOST_TRIGGER_ENDED, seconds);
}

void AvGhostDestroy(AvGhost* g) {
    if (g->model) HandleClose(g->model);
    g->model = nullptr;
    while (IAgentView::CTrigger* t = g->triggers.Head()) AvTriggerRelease(t);
    if (g->flags & AV_GHOST_WATER) pRemoveAgentEntries(g);
    // The active and ended lists use the same link, so a ghost is in one of them at a time. The
    // record stays allocated until the next update, which keeps pointers held during this frame
    // readable.
    g->link.Unlink();
    pState().ended.InsertTail(g);
}

AvGhost* AvGhostFindByAgent(uint32_t agentId) {
    for (const AgentGhost& a : pState().agents)
        if (a.agent == agentId) return a.ghost;
    return nullptr;
}

uint32_t AvGhostUpdateAll(Array<HGrModel>* list, float elapsed) {
    AvGhostState& s = pState();
    // Records destroyed last frame go now: none is reused within its frame.
    while (AvGhost* g = s.ended.Head()) {
        g->link.Unlink();
        delete g;
    }
    const uint32_t before = list ? list->Count() : 0u;
    AvGhost* g = s.active.Head();
    while (g) {
        // The successor is read first, so the walk doesn't depend on g staying in the list.
        AvGhost* next = s.active.Next(g);
        pUpdate(g, list, elapsed);
        g = next;
    }
    return list && list->Count() > before ? 1u : 0u;
}

uint32_t AvGhostGetActiveCount() {
    uint32_t n = 0;
    for (AvGhost* g = pState().active.Head(); g; g = pState().active.Next(g)) ++n;
    return n;
}

// Destroying moves each ghost to the ended list, so that list must be emptied second.
void AvGhostShutdown() {
    AvGhostState& s = pState();
    while (AvGhost* g = s.active.Head()) AvGhostDestroy(g);
    while (AvGhost* g = s.ended.Head()) {
        g->link.Unlink();
        delete g;
    }
    s.agents.clear();
}

// The request is in the pending list from the start, so a caller that can't finish it just leaves
// it for AvPendingGhostsPoll.
IAgentView::PendingGhost* AvPendingGhostNew(CAvChar* owner, const char16_t* fileName,
                                            uint32_t animId, float duration,
                                            uint32_t pendingFlags) {
    auto* p = new IAgentView::PendingGhost;
    p->owner = owner;
    p->ownerAgent = owner ? owner->agentId : 0u;
    StrCopyW(p->fileName, fileName, 64);
    p->animId = animId;
    p->duration = duration;
    p->pendingFlags = pendingFlags;
    pState().pending.InsertTail(p);
    return p;
}

void AvPendingGhostFree(IAgentView::PendingGhost* p) {
    p->link.Unlink();
    delete p;
}

// Requests hold a plain pointer to the view, so they must be cancelled before it is deleted. Agent
// id 0 matches by view only, since requests made without a view also carry 0.
void AvPendingGhostCancel(const CAvChar* owner, uint32_t agentId) {
    AvGhostState& s = pState();
    IAgentView::PendingGhost* p = s.pending.Head();
    while (p) {
        IAgentView::PendingGhost* next = s.pending.Next(p);
        if (p->owner == owner || (agentId != 0 && p->ownerAgent == agentId)) AvPendingGhostFree(p);
        p = next;
    }
}

uint32_t AvPendingGhostGetCount() {
    uint32_t n = 0;
    for (auto* p = pState().pending.Head(); p; p = pState().pending.Next(p)) ++n;
    return n;
}

void AvGhostEnumActive(Array<AvGhost*>* out) {
    for (AvGhost* g = pState().active.Head(); g; g = pState().active.Next(g)) out->Append(g);
}

// Gives callers a copy of the list, so they can free requests while walking it.
void AvPendingGhostEnum(Array<IAgentView::PendingGhost*>* out) {
    for (auto* p = pState().pending.Head(); p; p = pState().pending.Next(p)) out->Append(p);
}

void AvPendingGhostShutdown() {
    while (IAgentView::PendingGhost* p = pState().pending.Head()) AvPendingGhostFree(p);
}
