/*
 * Shows skills in use as progress controls, in a monitor for the selected agent and a warm-up bar
 * for the controlled one. The monitor makes one layer per agent at that agent's first use of a
 * skill and hands it the event; from then on the layer hears its own events, even while hidden. A
 * selection change only fades layers, so progress already under way is there when an agent is
 * selected again. Controls get child ids from small rings advanced by GmSkNextId, and those ids
 * tie together a control, its timer and its end event. Each frame keeps its state in a record made
 * on create and freed on destroy.
 */
#include "Products/Zv/Sk/GmSkMonitor.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Sk/GmCtlSkProgress.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"

namespace {

// The highest agent id that gets a layer. Layer child ids are GM_SK_MONITOR_LAYER plus the agent
// id, so pLayer and pMonitorUse both hold to this limit.
constexpr uint32_t kAgentLast = 0xfffffe;
constexpr uint32_t kNotifyClick = 7;
constexpr uint32_t kStyleLayer = 128, kStyleControl = 256, kStyleBar = 1152;

struct MonitorRec {
    FrameId frame;
    // The agent whose layer is visible, 0 for none. It may name an agent that has no layer yet.
    uint32_t shownAgent;
    uint32_t zOrder;
};
struct LayerRec {
    FrameId frame;
    uint32_t agentId;
    // The latest activation's control, or after its end the id that the ring has moved on to. It
    // is advanced before a control is made, while instantId is advanced afterwards and so names
    // the next one to use.
    uint32_t activeId;
    uint32_t instantId;
    uint32_t zOrder;
};
struct WarmupRec {
    FrameId frame;
    uint32_t barId;
    uint32_t zOrder;
};

// An event's words: the agent first, then the skill and (activations) the
// seconds. False for an event without its words.
struct SkillEvent {
    uint32_t agent, skill;
    float seconds;
};
// The first parameter carries the address of the words and the second their count. Only an
// activation needs a third word; for the other events the seconds stay 0.
bool pReadEvent(uint32_t msgId, FrWord w, FrWord count, SkillEvent* out) {
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    const uint32_t need = msgId == GM_SK_EVENT_ACTIVATING ? 3 : 2;
    if (!words || uint32_t(count) < need) return false;
    out->agent = words[0];
    out->skill = words[1];
    out->seconds = 0;
    // The third word holds a float's bits, and copying them avoids reading the integer through a
    // float pointer.
    if (need == 3) std::memcpy(&out->seconds, &words[2], sizeof out->seconds);
    return true;
}

// A skill the tables hold; an unknown one from the server is logged.
bool pKnownSkill(const char* who, uint32_t skill) {
    // The range test comes first, so the table isn't asked for an id beyond its end.
    if (skill < CONST_SKILL_COUNT && ConstSkillGet(skill)) return true;
    LogPrintfA(kLogError, "%s: skill %u not in the tables", who, skill);
    return false;
}

// Rises with every call, so whatever is shown last gets a higher order than its earlier siblings.
int32_t pNextZ(uint32_t* counter) { return int32_t(++*counter); }

// A layer's progress control for a use of a skill.
void pCreateControl(LayerRec* r, uint32_t childId, uint32_t skill, float seconds) {
    // The ring reuses ids, so a control from an earlier round may still hold this one. It goes
    // first, which leaves one child per id for the later lookups.
    if (const FrameId old = FrGetChild(r->frame, childId)) FrDestroy(old);
    const FrameId c = FrCreate(r->frame, kStyleControl, childId, GmCtlSkProgressProc, 0, nullptr);
    if (!c) return;
    FrSendMsg(c, GM_SK_PROGRESS_SKILL, skill, 0);
    // No duration means an instant skill or a refused time, and the control goes straight to its
    // full end state. Otherwise the message carries the address of a local value, which is good
    // only during the send.
    if (seconds == 0)
        FrSendMsg(c, GM_SK_PROGRESS_END_FULL, 0, 0);
    else
        FrSendMsg(c, GM_SK_PROGRESS_START, reinterpret_cast<FrWord>(&seconds), 0);
    FrFadeAlpha(c, FR_FADE_FROM, 0, 1, 0.1f);
    // The timer takes the child's id, which is how the layer's timer message finds the control to
    // fade. A 2 second activation fades after 7 seconds, an instant skill after 5.
    FrSetTimer(r->frame, childId, seconds + 5);
    FrSetZOrder(c, pNextZ(&r->zOrder));
    FrInvalidateLayout(r->frame);
}

void pLayerEvent(LayerRec* r, uint32_t msgId, FrWord w, FrWord l) {
    SkillEvent e{};
    // The subscription delivers the events of other agents too, so each layer drops those that
    // aren't its own.
    if (!pReadEvent(msgId, w, l, &e) || e.agent != r->agentId) return;
    if (e.skill == 0) {
        // Completions and interruptions of no skill mean nothing; uses of no
        // skill come from a faulty peer.
        if (msgId == GM_SK_EVENT_INSTANT || msgId == GM_SK_EVENT_ACTIVATING)
            LogPrintfA(kLogError, "SkMonitorLayer: agent %u used skill 0", e.agent);
        return;
    }
    if ((msgId == GM_SK_EVENT_INSTANT || msgId == GM_SK_EVENT_ACTIVATING) &&
        !pKnownSkill("SkMonitorLayer", e.skill))
        return;
    if (e.agent == AvGetTarget()) HelpGuideNoteSkill(e.skill);
    switch (msgId) {
        case GM_SK_EVENT_ACTIVATING:
            r->activeId =
                GmSkNextId(r->activeId, GM_SK_MONITOR_ACTIVE_FIRST, GM_SK_MONITOR_ACTIVE_LAST);
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // as well. The skill is still shown, with a time of 0.
            if (!(e.seconds >= 0 && e.seconds < 3600)) {
                LogPrintfA(kLogError, "SkMonitorLayer: activation time %g refused",
                           double(e.seconds));
                e.seconds = 0;
            }
            pCreateControl(r, r->activeId, e.skill, e.seconds);
            break;
        case GM_SK_EVENT_INSTANT:
            pCreateControl(r, r->instantId, e.skill, 0);
            r->instantId =
                GmSkNextId(r->instantId, GM_SK_MONITOR_INSTANT_FIRST, GM_SK_MONITOR_INSTANT_LAST);
            break;
        case GM_SK_EVENT_COMPLETED:
        case GM_SK_EVENT_INTERRUPTED:
            // The end goes to the activation that is current; when that control is gone there is
            // nothing to tell. The skill in the event isn't compared with the one shown.
            if (const FrameId c = FrGetChild(r->frame, r->activeId))
                FrSendMsg(c,
                          msgId == GM_SK_EVENT_COMPLETED ? GM_SK_PROGRESS_END : GM_SK_PROGRESS_STOP,
                          0, 0);
            // Moving on keeps a repeated end event from reaching the control that has just ended.
            r->activeId =
                GmSkNextId(r->activeId, GM_SK_MONITOR_ACTIVE_FIRST, GM_SK_MONITOR_ACTIVE_LAST);
            break;
        default:
            break;
    }
}

void pLayerLayout(FrameId layer, float width, float height) {
    // Instant skills are shifted by half the shorter side so that they don't cover the activation
    // exactly: a 200 by 40 layer puts them at (20, -20). Both kinds keep the layer's full size.
    const float s = std::min(width, height);
    for (FrameId c = FrGetRelative(layer, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(layer, FR_REL_NEXT_CREATED, c)) {
        // The id alone tells the two kinds apart, so a new kind of child needs its own range here
        // or it runs into the assertion.
        const uint32_t id = FrGetChildId(c);
        if (id >= GM_SK_MONITOR_INSTANT_FIRST && id <= GM_SK_MONITOR_INSTANT_LAST)
            FrSetPosition(c, {s / 2, -s / 2}, {width, height});
        else if (id >= GM_SK_MONITOR_ACTIVE_FIRST && id <= GM_SK_MONITOR_ACTIVE_LAST)
            FrSetPosition(c, {0, 0}, {width, height});
        else
            ASSERTMSG(false, "SkMonitorLayer: a child id out of both ranges");
    }
}

// Every child takes the whole client rectangle.
void pFillLayout(FrameId frame, float width, float height) {
    for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c))
        FrSetPosition(c, {0, 0}, {width, height});
}

FrameId pLayer(FrameId monitor, uint32_t agent) {
    // Without this test agent 0 or an oversized id would be turned into the child id of something
    // else.
    if (agent == 0 || agent > kAgentLast) return 0;
    return FrGetChild(monitor, GM_SK_MONITOR_LAYER + agent);
}

// Makes the layer at an agent's first use of a known skill. The checks mirror those in
// pLayerEvent, so no empty layer is left behind for an event the layer would drop.
void pMonitorUse(MonitorRec* r, uint32_t msgId, FrWord w, FrWord l) {
    SkillEvent e{};
    if (!pReadEvent(msgId, w, l, &e)) return;
    if (e.agent == 0 || e.agent > kAgentLast) {
        LogPrintfA(kLogError, "GmSkMonitor: agent %u out of range", e.agent);
        return;
    }
    if (pLayer(r->frame, e.agent)) return;  // the layer subscribed itself
    // A use the layer would refuse makes no layer.
    if (e.skill == 0 || !pKnownSkill("GmSkMonitor", e.skill)) return;
    FrameId layer = FrCreate(r->frame, kStyleLayer, GM_SK_MONITOR_LAYER + e.agent,
                             SkMonitorLayerProc, e.agent, nullptr);
    if (!layer) return;
    FrInvalidateLayout(r->frame);
    // The event that led to the layer is passed on by hand, so the first use is shown too.
    FrSendMsg(layer, msgId, w, l);
    // A layer for an agent that isn't selected starts transparent but goes on following its
    // skills; pMonitorSelect fades it in later.
    if (e.agent == r->shownAgent)
        FrSetZOrder(layer, pNextZ(&r->zOrder));
    else
        FrSetAlpha(layer, 0);
}

void pMonitorSelect(MonitorRec* r, FrWord w, FrWord l) {
    const auto* words = reinterpret_cast<const uint32_t*>(w);
    // The new selection is the fifth word, so a shorter event is ignored.
    if (!words || uint32_t(l) < 5) return;
    // This must run before shownAgent is overwritten. The fade carries no destroy flag, so the old
    // layer lives on unseen.
    if (const FrameId old = pLayer(r->frame, r->shownAgent)) FrFadeAlpha(old, 0, 1, 0, 0.1f);
    r->shownAgent = words[4];
    if (const FrameId now = pLayer(r->frame, r->shownAgent)) {
        FrFadeAlpha(now, 0, 0, 1, 0.1f);
        FrSetZOrder(now, pNextZ(&r->zOrder));
    }
}

void pWarmupFade(FrameId bar, float seconds) {
    FrFadeAlpha(bar, FR_FADE_DESTROY | FR_FADE_FROM, 1, 0, seconds);
}

// Follows the controlled agent only. An activation makes a new bar; a completion or interruption
// ends the current one and lets it fade.
void pWarmupEvent(WarmupRec* r, uint32_t msgId, FrWord w, FrWord l) {
    SkillEvent e{};
    if (!pReadEvent(msgId, w, l, &e) || e.agent != CharCliGetControlledAgentId()) return;
    if (msgId == GM_SK_EVENT_ACTIVATING) {
        // Short activations get no bar, and a NaN fails the comparison and is dropped as well.
        // Unlike the layer, which shows such a time as 0, this shows nothing.
        if (!(e.seconds >= GM_SK_WARMUP_MIN_SECONDS && e.seconds < 3600)) return;
        if (!pKnownSkill("GmSkWarmup", e.skill)) return;
        r->barId = GmSkNextId(r->barId, GM_SK_WARMUP_FIRST, GM_SK_WARMUP_LAST);
        if (const FrameId old = FrGetChild(r->frame, r->barId)) FrDestroy(old);
        const FrameId bar =
            FrCreate(r->frame, kStyleBar, r->barId, GmCtlSkProgressProc, 0, nullptr);
        if (!bar) return;
        FrInvalidateLayout(r->frame);
        FrSendMsg(bar, GM_SK_PROGRESS_SKILL, e.skill, 0);
        FrSendMsg(bar, GM_SK_PROGRESS_START, reinterpret_cast<FrWord>(&e.seconds), 0);
        FrSetZOrder(bar, pNextZ(&r->zOrder));
        FrFadeAlpha(bar, FR_FADE_FROM, 0, 1, 1.0f);
        return;
    }
    const FrameId bar = FrGetChild(r->frame, r->barId);
    // An end with no bar under the current id, as after an activation too short to show, is
    // ignored.
    if (!bar) return;
    const bool completed = msgId == GM_SK_EVENT_COMPLETED;
    FrSendMsg(bar, completed ? GM_SK_PROGRESS_END : GM_SK_PROGRESS_STOP, 0, 0);
    pWarmupFade(bar, completed ? 1.0f : 2.0f);
    // The fading bar keeps its old id until the fade destroys it, while the next activation works
    // under another.
    r->barId = GmSkNextId(r->barId, GM_SK_WARMUP_FIRST, GM_SK_WARMUP_LAST);
}

}  // namespace

// Steps through first to last and wraps. With 4 to 6 the ids run 4, 5, 6, 4, and an id outside the
// range, such as 0, restarts at 4.
uint32_t GmSkNextId(uint32_t id, uint32_t first, uint32_t last) {
    return id < first || id >= last ? first : id + 1;
}

void GmSkWarmupMeasure(float width, float height, float out[2]) {
    out[0] = width;
    // The height is 8 percent of the width, limited by the space offered, with a floor of 20
    // applied last. A width of 400 gives 32 and a width of 200 gives 16, raised to 20; the floor
    // holds even when less height is offered.
    out[1] = std::max(std::min(0.08f * width, height), 20.0f);
}

uint32_t GmSkMonitorProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            MonitorRec* r = GmSkRecMake<MonitorRec>(msg);
            const uint32_t selected = AvGetSelection();
            // An id beyond the layer range counts as no selection.
            r->shownAgent = selected <= kAgentLast ? selected : 0;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // Completions and interruptions are left out because they matter only to an existing
            // layer, which subscribes to them itself.
            for (uint32_t e : {GM_SK_EVENT_AGENT_LEFT, GM_SK_EVENT_SELECTION, GM_SK_EVENT_INSTANT,
                               GM_SK_EVENT_ACTIVATING})
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<MonitorRec>(msg);
            return 0;
        case GM_SK_EVENT_AGENT_LEFT:
            // This event carries the agent id itself, not an address. Removing the layer here
            // keeps layers from piling up as agents come and go.
            if (const FrameId layer = pLayer(msg->frameId, uint32_t(w))) FrDestroy(layer);
            return 0;
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pFillLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case GM_SK_EVENT_SELECTION:
            pMonitorSelect(GmSkRecGet<MonitorRec>(msg), w, l);
            return 0;
        case GM_SK_EVENT_INSTANT:
        case GM_SK_EVENT_ACTIVATING:
            pMonitorUse(GmSkRecGet<MonitorRec>(msg), msg->msgId, w, l);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t SkMonitorLayerProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord agent = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            ASSERTMSG(agent != 0, "SkMonitorLayer: no agent");
            LayerRec* r = GmSkRecMake<LayerRec>(msg);
            r->agentId = uint32_t(agent);
            r->activeId = GM_SK_MONITOR_ACTIVE_FIRST;
            r->instantId = GM_SK_MONITOR_INSTANT_FIRST;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // Counts on the four skill events having consecutive ids with COMPLETED lowest and
            // ACTIVATING highest; renumbering them would change what the layer hears.
            for (uint32_t e = GM_SK_EVENT_COMPLETED; e <= GM_SK_EVENT_ACTIVATING; ++e)
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<LayerRec>(msg);
            return 0;
        case GM_SK_EVENT_COMPLETED:
        case GM_SK_EVENT_INSTANT:
        case GM_SK_EVENT_INTERRUPTED:
        case GM_SK_EVENT_ACTIVATING:
            pLayerEvent(GmSkRecGet<LayerRec>(msg), msg->msgId, w, l);
            return 0;
        case FR_MSG_TIMER: {
            const auto* t = reinterpret_cast<const FrTimerMsg*>(w);
            if (!t) return 0;
            if (const FrameId c = FrGetChild(msg->frameId, t->timerId))
                FrFadeAlpha(c, FR_FADE_DESTROY, 1, 0, 1.0f);
            return 0;
        }
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // A click counts only with the report modifier held.
            if (!n || n->code != kNotifyClick || n->word1 != 0 || !GmReportModifierHeld()) return 0;
            const FrameId c = FrGetChild(msg->frameId, n->childId);
            // Stays 0 when the control has gone or doesn't answer, and then no report is sent.
            uint32_t skill = 0;
            if (c) FrSendMsg(c, GM_SK_PROGRESS_GET_SKILL, reinterpret_cast<FrWord>(&skill), 0);
            if (skill) CharMsgSendSkillReport(GmSkRecGet<LayerRec>(msg)->agentId, skill);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayerLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmSkWarmupProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            WarmupRec* r = GmSkRecMake<WarmupRec>(msg);
            r->barId = GM_SK_WARMUP_FIRST;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // Instant skills have no warm-up, so their event isn't subscribed to.
            for (uint32_t e :
                 {GM_SK_EVENT_COMPLETED, GM_SK_EVENT_INTERRUPTED, GM_SK_EVENT_ACTIVATING})
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<WarmupRec>(msg);
            return 0;
        case GM_SK_EVENT_COMPLETED:
        case GM_SK_EVENT_INTERRUPTED:
        case GM_SK_EVENT_ACTIVATING:
            pWarmupEvent(GmSkRecGet<WarmupRec>(msg), msg->msgId, w, l);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The range test keeps notices from other children from starting a fade. The bar fades
            // here without an end message, and barId stays as it is.
            if (n && n->code == FR_NOTIFY_ACTIVATED && n->childId >= GM_SK_WARMUP_FIRST &&
                n->childId <= GM_SK_WARMUP_LAST)
                if (const FrameId bar = FrGetChild(msg->frameId, n->childId))
                    pWarmupFade(bar, 1.0f);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pFillLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) GmSkWarmupMeasure(m->maxWidth, m->maxHeight, m->size);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
