/*
 * Shows an agent's effects, counter and morale, or its upkeeps, as a grid of entry frames that a
 * monitor frame owns. The monitor listens for events of its agent and creates missing entries; an
 * entry then follows its own skill, upkeep or value by itself and tells the monitor through
 * notifications when it was renewed or is gone. On renewal pActivate gives the entry its place by
 * sort group, on gone the monitor destroys it. A child id encodes what an entry shows, so looking
 * up the id is what prevents doubles. The functions outside the namespace also compute grid, blink
 * timing and morale text.
 */
#include "Products/Zv/Sk/GmEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmUpkeepInfo.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Gm/GmChat.h"
#include "Products/Zv/Gm/GmView.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmEffectFloater.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Sk/GmTipSkill.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"

namespace {

// Sent by entries to the monitor: renewed leads to pActivate, gone to the entry's destruction.
constexpr uint32_t kNotifyRenewed = 6, kNotifyGone = 7;
// Sent by the monitor to its entries; only effect entries handle the add message.
constexpr uint32_t kEntryActivate = 64, kEntryFlags = 65, kEntryAddEffect = 66;
constexpr uint32_t kPrefNoEffectTip = 51;
constexpr uint32_t kSkillMapProgress = 1912, kTypeNoHelpNote = 8;
// The small style is the normal one plus bit 1024 (768 + 1024 = 1792), the bit pPlayActivation
// tests for the lower peak.
constexpr uint32_t kStyleEntry = 768, kStyleEntrySmall = 1792;
constexpr uint32_t kStyleImage = 1152, kStyleUpkeepImage = 128;
constexpr uint32_t kChildIcon = 1, kChildText = 2, kChildUpkeepImage = 1;
constexpr uint32_t kStyleCount = 151680;
constexpr uint32_t kTextNumber = 4;
constexpr uint32_t kCallCounter = 6, kCallMorale = 7, kCallEffect = 8, kSkillCallEffect = 2854;
constexpr uint32_t kFileCounterIcon = 193167, kFileMoraleUp = 32745, kFileMoraleDown = 32746;
constexpr float kDefaultCell = 52;

// cell is the largest cell side, zCounter grows by one for each raise so the latest entry gets the
// highest z value, and flags are the layout flags last sent to the entries.
struct MonitorRec {
    FrameId frame;
    uint32_t agent;
    float cell;
    uint32_t zCounter;
    uint32_t flags;
};

// One running application of the entry's skill; several can run at once, each with its own effect
// id.
struct Instance {
    uint32_t effectId, caster, level;
};
// One entry stands for all instances of a skill. It owns the vector, kept in ascending level order
// so that the last instance has the highest level. shown is the level in the tip; the times are
// seconds, and warning is the elapsed time of the next blink.
struct EntryRec {
    FrameId frame;
    std::vector<Instance>* instances;
    uint32_t agent, skill;
    int32_t shown;
    float longest, elapsed, total, warning;
};
struct UpkeepRec {
    FrameId frame;
    uint32_t agent;
    CharCliUpkeep upkeep;
};
// Serves both as the record and as the create parameter, where frame is left 0 and only the agent
// is read.
struct SimpleRec {
    FrameId frame;
    uint32_t agent;
};
struct EffectCreate {
    uint32_t agent, skill;
};
struct UpkeepCreate {
    uint32_t agent;
    CharCliUpkeep upkeep;
};

// Child id 0 and ids from the end mark up are not entries and take no part in order, layout or
// count.
bool pIsEntry(uint32_t childId) { return childId >= 1 && childId < GM_EFFECT_CHILD_END; }

// A skill the tables hold; an unknown one from the server is logged.
bool pKnownSkill(uint32_t skill) {
    if (skill != 0 && skill < CONST_SKILL_COUNT && ConstSkillGet(skill)) return true;
    LogPrintfA(kLogError, "GmEffect: skill %u not in the tables", skill);
    return false;
}

// ---- The monitor -------------------------------------------------------------------------

int32_t pNextZ(MonitorRec* r) { return int32_t(++r->zCounter); }

// Places an entry behind all others of its own or lower groups and plays its pop if it is new or
// was moved. The group is kept in the frame's user data. Example: with groups 1, 5, 5, 7, renewing
// the first 5 finds the 7 as the place to go before and moves the entry behind the second 5;
// renewing the second 5 changes nothing, so there is no pop either.
void pActivate(MonitorRec* r, FrameId entry) {
    const uint32_t id = FrGetChildId(entry);
    ASSERTMSG(pIsEntry(id), "GmEffect::ActivateEffect: not an entry");
    uint32_t group = FrGetUserData(entry);
    // NONE means not yet decided; a skill type without a group stays at NONE and is worked out
    // again on each activation.
    const bool decided = group == GM_EFFECT_GROUP_NONE;
    if (decided) {
        uint32_t type = 0;
        if (id >= GM_EFFECT_CHILD_SKILL && id < GM_EFFECT_CHILD_UPKEEP) {
            const uint32_t skill = id - GM_EFFECT_CHILD_SKILL;
            const ConstSkillRow* row = skill < CONST_SKILL_COUNT ? ConstSkillGet(skill) : nullptr;
            // A skill missing from the tables counts as type 0, which has no group.
            type = row ? row[CONST_SKILL_WORD_TYPE] : 0;
            group = GmEffectSortGroup(id, type);
            if (group == GM_EFFECT_GROUP_NONE)
                LogPrintfA(kLogError,
                           "GmEffect::ActivateEffect() ERROR: Skill type %u could not be assigned "
                           "to a sort group. (Skill: %u) \n PLEASE REPORT THIS ERROR IN THE "
                           "FORUMS!",
                           type, skill);
        } else {
            group = GmEffectSortGroup(id, 0);
        }
        FrSetUserData(entry, group);
    }
    // The first entry of a higher group is the one to stand before; 0 stands for the end.
    FrameId before = 0;
    for (FrameId c = FrGetRelative(r->frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(r->frame, FR_REL_NEXT_CREATED, c))
        if (c != entry && pIsEntry(FrGetChildId(c)) && FrGetUserData(c) > group) {
            before = c;
            break;
        }
    bool moved = false;
    if (FrGetRelative(r->frame, FR_REL_NEXT_CREATED, entry) != before) {
        FrSetChildOrder(entry, 1, before);
        FrInvalidateLayout(r->frame);
        moved = true;
    }
    if (decided || moved) {
        FrSendMsg(entry, kEntryActivate, 0, 0);
        FrSetZOrder(entry, pNextZ(r));
    }
}

// Creates an entry at the end of the order and lets pActivate move it. The flags go out at once
// because later ones are sent only on a change.
FrameId pCreateEntry(MonitorRec* r, uint32_t childId, FrameProc proc, const void* param) {
    ASSERTMSG(!FrGetChild(r->frame, childId), "GmEffect: an entry made twice");
    const uint32_t style =
        FrTestStyle(r->frame, GM_EFFECT_STYLE_SMALL) ? kStyleEntrySmall : kStyleEntry;
    const FrameId c =
        FrCreate(r->frame, style, childId, proc, reinterpret_cast<FrWord>(param), nullptr);
    if (!c) return 0;
    FrSetZOrder(c, pNextZ(r));
    FrSendMsg(c, kEntryFlags, r->flags, 0);
    // Counter and morale entries already notify the parent while they are created; setting NONE
    // afterwards makes pActivate work out the group in any case.
    FrSetUserData(c, GM_EFFECT_GROUP_NONE);
    FrSetChildOrder(c, 1, 0);
    FrInvalidateLayout(r->frame);
    pActivate(r, c);
    return c;
}

void pAddEffect(MonitorRec* r, const CharCliEffect* e) {
    if (!e || !pKnownSkill(e->skillId)) return;
    // The map-progress entry waits for the map's objective counters.
    if (e->skillId == kSkillMapProgress) return;
    const uint32_t id = GM_EFFECT_CHILD_SKILL + e->skillId;
    // On an added event an existing entry is left alone: it listens for that event itself and
    // takes the effect from there. A new one is handed the effect it was created for.
    if (!FrGetChild(r->frame, id)) {
        const EffectCreate create{r->agent, e->skillId};
        if (const FrameId c = pCreateEntry(r, id, GmEffectEntryProc, &create))
            FrSendMsg(c, kEntryAddEffect, reinterpret_cast<FrWord>(e), 0);
    }
    if (ConstSkillGet(e->skillId)[CONST_SKILL_WORD_TYPE] != kTypeNoHelpNote)
        HelpGuideNoteSkill(e->skillId);
}

void pAddUpkeep(MonitorRec* r, const CharCliUpkeep* u) {
    // The upkeep id must be above 0 and small enough that the child id stays below the end mark.
    if (!u || u->upkeepId == 0 || u->upkeepId >= GM_EFFECT_CHILD_END - GM_EFFECT_CHILD_UPKEEP) {
        LogPrintfA(kLogError, "GmEffect: upkeep %u refused", u ? u->upkeepId : 0);
        return;
    }
    if (!pKnownSkill(u->skillId)) return;
    const uint32_t id = GM_EFFECT_CHILD_UPKEEP + u->upkeepId;
    if (FrGetChild(r->frame, id)) return;
    const UpkeepCreate create{r->agent, *u};
    pCreateEntry(r, id, GmEffectUpkeepProc, &create);
}

// Makes the counter or morale entry only when there is something to show; a counter of 0 and a
// morale of 100 are neutral. Updating the entry and asking for its removal are the entry's own
// work.
void pEnsure(MonitorRec* r, uint32_t childId) {
    if (FrGetChild(r->frame, childId)) return;
    const bool wanted = childId == GM_EFFECT_CHILD_COUNTER ? CharCliAgentGetCounter(r->agent) != 0
                                                           : CharCliAgentGetMorale(r->agent) != 100;
    if (!wanted) return;
    const SimpleRec create{0, r->agent};
    pCreateEntry(r, childId,
                 childId == GM_EFFECT_CHILD_COUNTER ? GmEffectCounterProc : GmEffectMoraleProc,
                 &create);
}

// Rebuilds the monitor for another agent; the same agent changes nothing and 0 leaves it empty.
// The agent is stored before the fill because the entries are created with r->agent.
void pSetAgent(MonitorRec* r, uint32_t agent) {
    if (agent == r->agent) return;
    FrDestroyChildren(r->frame);
    r->agent = agent;
    if (!agent) return;
    uint32_t cursor = 0;
    if (FrTestStyle(r->frame, GM_EFFECT_STYLE_UPKEEP)) {
        while (const CharCliUpkeep* u = CharCliUpkeepEnum(agent, &cursor)) pAddUpkeep(r, u);
        return;
    }
    pEnsure(r, GM_EFFECT_CHILD_COUNTER);
    pEnsure(r, GM_EFFECT_CHILD_MORALE);
    while (const CharCliEffect* e = CharCliEffectEnum(agent, &cursor)) pAddEffect(r, e);
}

void pLayout(MonitorRec* r, float width, float height) {
    uint32_t i = 0;
    const float cell = GmEffectCell(width, height, r->cell);
    for (FrameId c = FrGetRelative(r->frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(r->frame, FR_REL_NEXT_CREATED, c)) {
        if (!pIsEntry(FrGetChildId(c))) continue;
        float at[2];
        // i counts entries only, so other children leave no hole in the grid.
        GmEffectPlace(r->flags, width, height, r->cell, i++, at);
        FrSetPosition(c, {at[0], at[1]}, {cell, cell});
    }
}

uint32_t pEntryCount(FrameId monitor) {
    uint32_t n = 0;
    for (FrameId c = FrGetRelative(monitor, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(monitor, FR_REL_NEXT_CREATED, c))
        n += pIsEntry(FrGetChildId(c)) ? 1 : 0;
    return n;
}

// Recomputes the layout flags from the frame's centre on the screen and its shape. Entries are
// told only when the flags differ, since equal flags mean the same tip sides and the same starting
// corner of the grid.
void pRectChanged(MonitorRec* r) {
    FrSize size{};
    FrGetGeometry(r->frame, nullptr, &size, nullptr, nullptr);
    const FrPoint centre = FrMapPoint(r->frame, {size.width / 2, size.height / 2}, 0);
    const FrSize screen = FrRectGetScreen();
    const uint32_t flags = GmEffectLayoutFlags(centre.x, centre.y, size.width, size.height,
                                               screen.width, screen.height);
    if (flags == r->flags) return;
    r->flags = flags;
    for (FrameId c = FrGetRelative(r->frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(r->frame, FR_REL_NEXT_CREATED, c))
        if (pIsEntry(FrGetChildId(c))) FrSendMsg(c, kEntryFlags, flags, 0);
    FrInvalidateLayout(r->frame);
}

// The agent of an event: counter and morale events carry the address of a
// record that starts with it, the others the agent itself.
uint32_t pEventAgent(uint32_t id, FrWord w) {
    if (id != CHAR_EVENT_COUNTER && id != CHAR_EVENT_MORALE) return uint32_t(w);
    const auto* record = reinterpret_cast<const uint32_t*>(w);
    return record ? record[0] : 0;
}

// Only the monitor's agent counts.
void pMonitorEvent(MonitorRec* r, uint32_t id, FrWord w, FrWord l) {
    if (!r->agent || pEventAgent(id, w) != r->agent) return;
    // A monitor has one of two contents by style: upkeeps, or effects with counter and morale.
    // Events for the other kind are dropped.
    const bool upkeep = FrTestStyle(r->frame, GM_EFFECT_STYLE_UPKEEP);
    switch (id) {
        case CHAR_EVENT_COUNTER:
            if (!upkeep) pEnsure(r, GM_EFFECT_CHILD_COUNTER);
            break;
        case CHAR_EVENT_MORALE:
            if (!upkeep) pEnsure(r, GM_EFFECT_CHILD_MORALE);
            break;
        case CHAR_EVENT_EFFECT_ADDED:
            if (!upkeep) pAddEffect(r, reinterpret_cast<const CharCliEffect*>(l));
            break;
        case CHAR_EVENT_UPKEEP_ADDED:
            if (upkeep) pAddUpkeep(r, reinterpret_cast<const CharCliUpkeep*>(l));
            break;
        default:
            break;
    }
}

// ---- Entries ------------------------------------------------------------------------------

// Tip placement from the monitor's layout flags.
void pPlaceTip(FrameId entry, uint32_t f) {
    // For a row both places lie on the same side and differ in height; for a column they share the
    // height and differ in side. Flags 0 give right-bottom and right-top; vertical, right and
    // lower together give left-top and right-top.
    uint32_t a, b;
    if (!(f & GM_EFFECT_VERTICAL)) {
        a = b = (f & GM_EFFECT_RIGHT) ? FR_TIP_LEFT : FR_TIP_RIGHT;
        if (f & GM_EFFECT_LOWER) {
            a |= FR_TIP_TOP;
            b |= FR_TIP_BOTTOM;
        } else {
            a |= FR_TIP_BOTTOM;
            b |= FR_TIP_TOP;
        }
    } else {
        a = (f & GM_EFFECT_RIGHT) ? FR_TIP_LEFT : FR_TIP_RIGHT;
        b = (f & GM_EFFECT_RIGHT) ? FR_TIP_RIGHT : FR_TIP_LEFT;
        const uint32_t v = (f & GM_EFFECT_LOWER) ? FR_TIP_TOP : FR_TIP_BOTTOM;
        a |= v;
        b |= v;
    }
    FrSetTipPlacement(entry, a, b, {0, 0});
}

// Common entry messages; true when handled.
bool pEntryCommon(FrameMsg* msg, FrWord w) {
    switch (msg->msgId) {
        case kEntryFlags:
            pPlaceTip(msg->frameId, uint32_t(w));
            return true;
        case kEntryActivate:
            // The activation animation is the floating effect's; nothing else to do.
            return true;
        default:
            return false;
    }
}

bool pTipsOff() { return PrGetFlag(kPrefNoEffectTip) != 0; }

bool pPrefEvent(FrWord w) {
    const auto* e = reinterpret_cast<const uint32_t*>(w);
    return e && e[0] == kPrefNoEffectTip;
}

// The tip data holds the level, so it must be set again whenever shown changes or the preference
// flips.
void pEntryTip(EntryRec* r) {
    if (pTipsOff()) {
        FrClearTip(r->frame);
        return;
    }
    SkTipData tip{r->skill, 0, SK_TIP_LEVEL_FIXED, 0, r->shown};
    FrSetTip(r->frame, 0, GmTipSkillProc, &tip, sizeof(tip));
}

// Takes the level from the last instance, the highest; values from 100 up are shown less 100, so
// 112 shows as 12. The start value of -1 differs from the 0 of an empty list, so the first call
// sets the tip.
void pShown(EntryRec* r) {
    int32_t shown = 0;
    if (!r->instances->empty()) {
        const uint32_t level = r->instances->back().level;
        shown = int32_t(level >= 100 ? level - 100 : level);
    }
    if (shown == r->shown) return;
    r->shown = shown;
    pEntryTip(r);
}

FrameId pImage(EntryRec* r) { return FrGetChild(r->frame, GM_EFFECT_CHILD_IMAGE); }

// Restarts the countdown only if it would end later than the current one: with 4 s left, 3 s is
// ignored and 8 s takes over. The picture is sent both the new time and the longest one seen so
// far.
void pStartDuration(EntryRec* r, float seconds) {
    if (!(seconds > r->total - r->elapsed)) return;
    r->longest = std::max(r->longest, seconds);
    r->elapsed = 0;
    r->total = seconds;
    r->warning = GmEffectWarningTime(seconds);
    const FrameId image = pImage(r);
    if (image) {
        FrSetAlpha(image, 1);
        const float pair[2] = {seconds, r->longest};
        FrSendMsg(image, GM_SK_IMAGE_DURATION, reinterpret_cast<FrWord>(pair), 0);
    }
    FrSubscribe(r->frame, FR_MSG_TIME_TICK);
}

// Counts up while subscribed. Past the total the picture stays dim and the ticks stop; the entry
// itself goes only when its instances end. Before that, crossing the warning time flips the
// picture between full and dim.
void pTick(EntryRec* r, float dt) {
    r->elapsed += dt;
    const FrameId image = pImage(r);
    if (r->elapsed > r->total) {
        if (image) FrSetAlpha(image, GM_EFFECT_DIM);
        FrUnsubscribe(r->frame, FR_MSG_TIME_TICK);
        return;
    }
    if (r->elapsed > r->warning) {
        // The picture's alpha is itself the blink state, which is why pStartDuration sets it back
        // to 1.
        if (image) FrSetAlpha(image, FrGetAlpha(image) <= GM_EFFECT_DIM ? 1.0f : GM_EFFECT_DIM);
        r->warning = GmEffectNextWarning(r->warning, r->total);
    }
}

void pAddInstance(EntryRec* r, const CharCliEffect* e) {
    std::vector<Instance>& v = *r->instances;
    // Inserting before the first instance of equal or higher level keeps ascending order: 12 into
    // 8, 12, 14 goes before the old 12.
    auto at =
        std::find_if(v.begin(), v.end(), [&](const Instance& i) { return i.level >= e->level; });
    v.insert(at, {e->effectId, e->casterId, e->level});
    if (e->duration > 0) {
        // applied is in milliseconds, duration in seconds: 20 s applied 5000 ms ago leaves 15 s.
        // An effect without a positive duration gets no countdown.
        const float remaining = e->duration - float(TimeGetMs() - e->applied) / 1000.0f;
        if (remaining > 0) pStartDuration(r, remaining);
    }
    pShown(r);
    FrNotifyParent(r->frame, kNotifyRenewed, 0, 0);
}

void pRenew(EntryRec* r, const ChCliBuff* b) {
    std::vector<Instance>& v = *r->instances;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const Instance& i) { return i.effectId == b->effectId; });
    // Each effect entry listens for the event; one that does not hold this effect id ignores it.
    if (it == v.end()) return;
    it->level = b->level;
    // A changed level can break the order pShown depends on, so the list is sorted again; equal
    // levels keep their order.
    std::stable_sort(v.begin(), v.end(),
                     [](const Instance& x, const Instance& y) { return x.level < y.level; });
    pStartDuration(r, b->duration);
    pShown(r);
    FrNotifyParent(r->frame, kNotifyRenewed, 0, 0);
}

void pEnded(EntryRec* r, uint32_t effectId) {
    std::vector<Instance>& v = *r->instances;
    for (size_t i = v.size(); i-- > 0;)
        if (v[i].effectId == effectId) {
            v.erase(v.begin() + ptrdiff_t(i));
            pShown(r);
            // The monitor destroys this entry on the gone notice, and the record with it, so
            // nothing may use r or v afterwards.
            if (v.empty()) FrNotifyParent(r->frame, kNotifyGone, 0, 0);
            return;
        }
}

void pEntryClick(EntryRec* r, const FrameMouseMsg* m) {
    const std::vector<Instance>& v = *r->instances;
    // Searches from the highest level down for a caster that is still valid and announces that
    // one; with none valid nothing is announced.
    for (size_t i = v.size(); i-- > 0;)
        if (AvIsAgentValid(v[i].caster)) {
            FrBroadcast(GM_EVENT_AGENT_CHOSEN, (m->modifiers & 1) ? 7 : 6, v[i].caster);
            break;
        }
    // The report comes in addition to the choice of the caster, not instead of it.
    if (!GmReportModifierHeld()) return;
    if (r->skill == kSkillCallEffect)
        CharMsgSendCallTarget(kCallEffect, r->agent);
    else
        CharMsgSendEffectReport(r->agent, r->skill);
}

// The pop of a created or renewed entry: the picture grows past its cell and settles.
void pPlayActivation(FrameId entry, FrameId image, uint32_t childId, int32_t z) {
    // A pop that is still running is not started a second time.
    if (!image || FrGetChild(entry, childId)) return;
    uint32_t out[8] = {};
    FrSendMsg(image, GM_SK_IMAGE_GET_MODEL, reinterpret_cast<FrWord>(out), 0);
    HGrModel model = nullptr;
    std::memcpy(&model, out, sizeof model);
    if (!model) return;
    const float peak = FrTestStyle(entry, 1024) ? 1.6f : 4.0f;
    const GmFloaterKey opacity[] = {{0, 0, 0}, {0.2f, GM_FLOATER_EASE_OUT, 1}};
    const GmFloaterPosKey position[] = {{0, 0, 0.5f, 0.5f}};
    const GmFloaterKey size[] = {
        {0, 0, 0.25f}, {0.2f, GM_FLOATER_EASE_OUT, peak}, {0.3f, GM_FLOATER_EASE_IN, 1}};
    const FloaterParams params{model, {0, 0, 1, 1}, {1, 1}, opacity, 2, position, 1, size, 3};
    // The real picture hides while the floater stands in for it; it comes back in pActivationDone,
    // or at once if the floater cannot be made.
    FrShow(image, 0);
    const FrameId f = FrCreate(entry, kStyleImage, childId, GmEffectFloaterProc,
                               reinterpret_cast<FrWord>(&params), nullptr);
    HandleCloseSafe(model);
    if (!f) {
        FrShow(image, 1);
        return;
    }
    FrSetZOrder(f, z);
    FrInvalidateLayout(entry);
}

// The pop ended: the picture shows again.
void pActivationDone(FrameId entry, FrWord w, uint32_t imageId, uint32_t floaterId) {
    const auto* n = reinterpret_cast<const FrameNotify*>(w);
    if (!n || n->childId != floaterId || n->code != GM_FLOATER_NOTIFY_DONE) return;
    if (const FrameId image = FrGetChild(entry, imageId)) FrShow(image, 1);
    if (const FrameId f = FrGetChild(entry, floaterId)) FrDestroy(f);
}

// The result points into the creator's memory, so create handlers copy from it and keep no
// pointer; it is null when there is no parameter.
template <class T>
const T* pCreateParam(FrWord w) {
    // The create parameter arrives by address.
    const FrWord p = w ? *reinterpret_cast<const FrWord*>(w) : 0;
    return reinterpret_cast<const T*>(p);
}

const FrameMouseMsg* pLeftPress(FrWord w) {
    const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
    return m && m->button == 0 ? m : nullptr;
}

// ---- Morale and counter ---------------------------------------------------------------

// The counter picture and the morale-up picture, 56 x 56 cells on a 64 x 64 texture.
constexpr UiArtListFile kIconFiles[2][1] = {
    {{0, UI_SKIN_BLEND_DEFAULT, 0, {56, 56}, {64, 64}, kFileCounterIcon, 1}},
    {{0, UI_SKIN_BLEND_DEFAULT, 0, {56, 56}, {64, 64}, kFileMoraleUp, 1}}};
// The two lists are shared by all entries of their kind; each pIconsAddRef in a create is matched
// by one pIconsRelease in the destroy.
UiArtListSet<1>& pIcons(uint32_t which) {
    static UiArtListSet<1> lists[2];
    return lists[which];
}

void pIconsAddRef(uint32_t which) {
    UiArtListSet<1>& l = pIcons(which);
    if (!l.Take(kIconFiles[which]) || which == 0 || !l[0]) return;
    // The second morale picture comes from a file of its own.
    const uint32_t cell[2] = {56, 56}, texture[2] = {64, 64};
    const HFrameImageList other =
        UiArtLoadImageList(0, UI_SKIN_BLEND_DEFAULT, 0, cell, texture, kFileMoraleDown, 1);
    if (!other) return;
    // pMoraleUpdate picks index 0 for above 100 and 1 for below, so this index must come out as 1.
    const uint32_t index = FrImageListAllocIndex(l[0]);
    FrImageListCopyImage(l[0], index, other, 0, 0);
    FrImageListDestroy(other);
}

void pIconsRelease(uint32_t which) { pIcons(which).Release(); }

void pCreateIconAndText(FrameId entry, uint32_t which) {
    const FrameId icon = FrCreate(entry, 0, kChildIcon, CtlImageListProc, 0, nullptr);
    if (icon && pIcons(which)[0]) CtlSend67Args2(icon, pIcons(which)[0], 0);
    const FrameId text = FrCreate(entry, kStyleCount, kChildText, CtlTextProc, 0, nullptr);
    (void)text;
}

void pFillLayout(FrameId frame, FrWord w) {
    const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
    if (!m) return;
    for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
         c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c))
        FrSetPosition(c, {0, 0}, {m->clientWidth, m->clientHeight});
}

void pSimpleTip(FrameId entry, EncodedText text) {
    if (pTipsOff() || !text) {
        FrClearTip(entry);
        return;
    }
    // The size is in bytes and includes the terminating zero.
    FrSetTip(entry, 0, UiTipText, text, uint32_t((StrLenW(text) + 1) * sizeof(char16_t)));
}

const char16_t* pAgentName(uint32_t agent) {
    const char16_t* name = CharCliAgentGetName(agent);
    return name ? name : u"";
}

// Brings the morale entry up to date. 100 is neutral and ends the entry; above and below choose
// the picture and the tip, with a wording of its own for the controlled character.
void pMoraleUpdate(SimpleRec* r) {
    const uint32_t morale = CharCliAgentGetMorale(r->agent);
    if (morale == 100) {
        // After the gone notice the frame may no longer exist, so the function returns without
        // touching r.
        FrNotifyParent(r->frame, kNotifyGone, 0, 0);
        return;
    }
    const FrameId icon = FrGetChild(r->frame, kChildIcon);
    if (icon && pIcons(1)[0]) FrSendMsg(icon, CTLIMGLIST_SETINDEX, morale > 100 ? 0 : 1, 0);
    char16_t text[16];
    GmEffectMoraleText(morale, text, std::size(text));
    if (const FrameId t = FrGetChild(r->frame, kChildText)) CtlTextSetPlain(t, text);
    const bool own = r->agent == CharCliGetControlledAgentId();
    EncodedText tip = morale < 101
                          ? (own ? TextEncodeId(50503)
                                 : TextEncodeFmt(50502, TEXT_PARAM_STR1, pAgentName(r->agent), 0u))
                          : (own ? TextEncodeId(50501)
                                 : TextEncodeFmt(50500, TEXT_PARAM_STR1, pAgentName(r->agent), 0u));
    pSimpleTip(r->frame, tip);
    FrNotifyParent(r->frame, kNotifyRenewed, 0, 0);
}

// Same course as pMoraleUpdate with 0 as the neutral value; the number is shown as it is.
void pCounterUpdate(SimpleRec* r) {
    const uint32_t counter = CharCliAgentGetCounter(r->agent);
    if (counter == 0) {
        FrNotifyParent(r->frame, kNotifyGone, 0, 0);
        return;
    }
    if (const FrameId t = FrGetChild(r->frame, kChildText))
        CtlTextSetText(t, TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, counter, 0u));
    const bool own = r->agent == CharCliGetControlledAgentId();
    pSimpleTip(r->frame, own ? TextEncodeFmt(50499, TEXT_PARAM_NUM1, counter, 0u)
                             : TextEncodeFmt(50498, TEXT_PARAM_NUM1, counter, TEXT_PARAM_STR1,
                                             pAgentName(r->agent), 0u));
    FrNotifyParent(r->frame, kNotifyRenewed, 0, 0);
}

// Shared procedure of the two single-value entries; which is 0 for the counter and 1 for morale
// and chooses icon list, event and update function.
uint32_t pSimpleProc(FrameMsg* msg, FrWord w, FrWord l, uint32_t which) {
    const uint32_t event = which == 0 ? CHAR_EVENT_COUNTER : CHAR_EVENT_MORALE;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const SimpleRec* p = pCreateParam<SimpleRec>(w);
            ASSERTMSG(p && p->agent, "GmEffect: an entry without an agent");
            SimpleRec* r = GmSkRecMake<SimpleRec>(msg);
            r->agent = p->agent;
            pIconsAddRef(which);
            pCreateIconAndText(msg->frameId, which);
            FrSubscribe(msg->frameId, event);
            FrSubscribe(msg->frameId, PR_EVENT_FLAG);
            if (which == 0)
                pCounterUpdate(r);
            else
                pMoraleUpdate(r);
            return 0;
        }
        case FR_MSG_DESTROY:
            // Released only if the create got as far as making the record, and checked before the
            // record is freed.
            if (GmSkRecFind<SimpleRec>(msg)) pIconsRelease(which);
            GmSkRecFree<SimpleRec>(msg);
            return 0;
        case FR_MSG_LAYOUT:
            pFillLayout(msg->frameId, w);
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            SimpleRec* r = GmSkRecGet<SimpleRec>(msg);
            if (pLeftPress(w) && GmReportModifierHeld())
                CharMsgSendCallTarget(which == 0 ? kCallCounter : kCallMorale, r->agent);
            return 0;
        }
        case PR_EVENT_FLAG:
            // A change of the tip preference runs the full update to set or clear the tip; it
            // names no agent, so the agent check below is left out for it.
            if (!pPrefEvent(w)) return 0;
            [[fallthrough]];
        case CHAR_EVENT_COUNTER:
        case CHAR_EVENT_MORALE: {
            SimpleRec* r = GmSkRecGet<SimpleRec>(msg);
            if (msg->msgId != PR_EVENT_FLAG && pEventAgent(msg->msgId, w) != r->agent) return 0;
            if (which == 0)
                pCounterUpdate(r);
            else
                pMoraleUpdate(r);
            return 0;
        }
        default:
            if (pEntryCommon(msg, w)) return 0;
            return FrDefProc(msg, w, l);
    }
}

}  // namespace

// Lower groups come first in the monitor: map 0, morale 1, counter 2, upkeeps 3, then effects by
// skill type. Type 4 gives 5 and type 17 gives 13; type 0 and types above 29 give NONE.
uint32_t GmEffectSortGroup(uint32_t childId, uint32_t skillType) {
    switch (childId) {
        case GM_EFFECT_CHILD_MAP:
            return 0;
        case GM_EFFECT_CHILD_COUNTER:
            return 2;
        case GM_EFFECT_CHILD_MORALE:
            return 1;
        default:
            break;
    }
    if (childId >= GM_EFFECT_CHILD_UPKEEP) return 3;
    struct TypeGroup {
        uint32_t type, group;
    };
    static constexpr TypeGroup kGroups[] = {{8, 4}, {4, 5},   {22, 6},  {5, 7}, {10, 8},
                                            {3, 9}, {19, 10}, {12, 11}, {6, 12}};
    for (const TypeGroup& g : kGroups)
        if (g.type == skillType) return g.group;
    static constexpr uint32_t kOthers[] = {1,  2,  7,  9,  11, 13, 14, 15, 16, 17,
                                           18, 20, 21, 23, 24, 25, 26, 27, 28, 29};
    for (uint32_t t : kOthers)
        if (t == skillType) return 13;
    return GM_EFFECT_GROUP_NONE;
}

// Blinking starts a fifth of the duration before the end, held between 2 and 4 s: 30 s gives 26,
// 15 gives 12, and 1 gives 0 rather than a negative time.
float GmEffectWarningTime(float seconds) {
    return std::max(seconds - std::clamp(seconds * 0.2f, 2.0f, 4.0f), 0.0f);
}

// The gap is an eighth of the rest, held between 0.0625 and 0.333 s, so the blinking speeds up: of
// 30 s, 26 leads to 26.333 and 29 to 29.125.
float GmEffectNextWarning(float warning, float total) {
    return warning + std::clamp((total - warning) / 8, 0.0625f, 0.333f);
}

// Morale 110 gives +10% and 85 gives -15%; the wide type keeps the difference signed. A short
// buffer cuts the text but still ends it with 0, and size 0 writes nothing.
void GmEffectMoraleText(uint32_t morale, char16_t* out, size_t size) {
    // Sized for any 32-bit difference: sign, ten digits, the percent sign.
    char text[16];
    std::snprintf(text, sizeof text, "%+lld%%", static_cast<long long>(morale) - 100);
    size_t i = 0;
    for (; i + 1 < size && text[i]; ++i) out[i] = char16_t(text[i]);
    if (size) out[i] = 0;
}

// An exactly central frame counts as right and not lower, and a square as horizontal: a square
// centred at (800, 450) on 1600 x 900 sets only the right flag.
uint32_t GmEffectLayoutFlags(float x, float y, float w, float h, float screenW, float screenH) {
    uint32_t f = 0;
    if (screenW / 2 <= x) f |= GM_EFFECT_RIGHT;
    if (screenH / 2 > y) f |= GM_EFFECT_LOWER;
    if (h > w) f |= GM_EFFECT_VERTICAL;
    return f;
}

// The cell shrinks to fit the smaller side; the floor of 1 keeps the divisions by it valid in an
// empty frame.
float GmEffectCell(float w, float h, float cellSize) {
    return std::max(1.0f, std::min({w, h, cellSize}));
}

void GmEffectPlace(uint32_t flags, float w, float h, float cellSize, uint32_t index, float out[2]) {
    const float cell = GmEffectCell(w, h, cellSize);
    const bool vertical = (flags & GM_EFFECT_VERTICAL) != 0;
    const float along = vertical ? h : w, across = vertical ? w : h;
    const uint32_t perLine = std::max(1u, uint32_t(std::floor(along / cell)));
    const uint32_t lines = uint32_t(std::floor(across / cell));
    const uint32_t line = lines > 1 ? index / perLine : 0;
    const uint32_t pos = lines > 1 ? index % perLine : index;
    // The step along a line and between lines, from the corner of the flags.
    const float x0 = (flags & GM_EFFECT_RIGHT) ? w - cell : 0;
    const float dx = (flags & GM_EFFECT_RIGHT) ? -cell : cell;
    const float y0 = (flags & GM_EFFECT_LOWER) ? 0 : h - cell;
    const float dy = (flags & GM_EFFECT_LOWER) ? cell : -cell;
    if (!vertical) {
        out[0] = x0 + dx * float(pos);
        out[1] = y0 + dy * float(line);
    } else {
        out[0] = x0 + dx * float(line);
        out[1] = y0 + dy * float(pos);
    }
}

// Size needed for n entries: 5 entries in 160 x 104 with cell 52 fill the short side with 2 cells
// and need 3 runs, giving 156 x 104. No entries give 0 x 0 when more than one run fits. The
// shortCount test avoids a division by zero.
void GmEffectMeasure(float w, float h, float cellSize, uint32_t n, float out[2]) {
    const float cell = GmEffectCell(w, h, cellSize);
    const bool vertical = h > w;
    const uint32_t shortCount = uint32_t(std::floor((vertical ? w : h) / cell));
    const uint32_t longCount = uint32_t(std::floor((vertical ? h : w) / cell));
    const uint32_t filled = std::min(shortCount, n);
    const uint32_t runs = longCount > 1 && shortCount ? (n + shortCount - 1) / shortCount : 1;
    const float shortSide = float(filled) * cell, longSide = float(runs) * cell;
    out[0] = vertical ? shortSide : longSide;
    out[1] = vertical ? longSide : shortSide;
}

uint32_t GmEffectProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            MonitorRec* r = GmSkRecMake<MonitorRec>(msg);
            r->cell = kDefaultCell;
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // The monitor listens to all four events whatever its style; pMonitorEvent sorts them
            // out.
            for (uint32_t e :
                 {uint32_t(CHAR_EVENT_COUNTER), uint32_t(CHAR_EVENT_MORALE),
                  uint32_t(CHAR_EVENT_EFFECT_ADDED), uint32_t(CHAR_EVENT_UPKEEP_ADDED)})
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<MonitorRec>(msg);
            return 0;
        case GM_EFFECT_MSG_AGENT:
            pSetAgent(GmSkRecGet<MonitorRec>(msg), uint32_t(w));
            return 0;
        case GM_EFFECT_MSG_CELL: {
            MonitorRec* r = GmSkRecGet<MonitorRec>(msg);
            const auto* cell = reinterpret_cast<const float*>(w);
            if (cell && *cell != r->cell) {
                r->cell = *cell;
                // The cell enters both the placing and the measured size, so both are renewed.
                FrInvalidateLayout(msg->frameId);
                FrUpdateSize(msg->frameId);
            }
            return 0;
        }
        case GM_EFFECT_MSG_GET_CELL:
            if (l) *reinterpret_cast<float*>(l) = GmSkRecGet<MonitorRec>(msg)->cell;
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            if (!n || !pIsEntry(n->childId)) return 0;
            MonitorRec* r = GmSkRecGet<MonitorRec>(msg);
            const FrameId c = FrGetChild(msg->frameId, n->childId);
            if (!c) return 0;
            if (n->code == kNotifyRenewed) {
                pActivate(r, c);
            } else if (n->code == kNotifyGone) {
                FrDestroy(c);
                FrInvalidateLayout(msg->frameId);
            }
            return 0;
        }
        case FR_MSG_RECT_CHANGED:
            pRectChanged(GmSkRecGet<MonitorRec>(msg));
            return FrDefProc(msg, w, l);
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(GmSkRecGet<MonitorRec>(msg), m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (!m || !m->size) return 0;
            if (FrTestStyle(msg->frameId, GM_EFFECT_STYLE_KEEP_SIZE)) {
                m->size[0] = m->maxWidth;
                m->size[1] = m->maxHeight;
                return 0;
            }
            GmEffectMeasure(m->maxWidth, m->maxHeight, GmSkRecGet<MonitorRec>(msg)->cell,
                            pEntryCount(msg->frameId), m->size);
            return 0;
        }
        case CHAR_EVENT_COUNTER:
        case CHAR_EVENT_MORALE:
        case CHAR_EVENT_EFFECT_ADDED:
        case CHAR_EVENT_UPKEEP_ADDED:
            pMonitorEvent(GmSkRecGet<MonitorRec>(msg), msg->msgId, w, l);
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmEffectEntryProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const EffectCreate* p = pCreateParam<EffectCreate>(w);
            ASSERTMSG(p && p->agent && p->skill,
                      "GmEffect: an effect entry without agent or skill");
            EntryRec* r = GmSkRecMake<EntryRec>(msg);
            r->instances = new std::vector<Instance>;
            r->agent = p->agent;
            r->skill = p->skill;
            r->shown = -1;
            const FrameId image = FrCreate(msg->frameId, kStyleImage, GM_EFFECT_CHILD_IMAGE,
                                           GmCtlSkImageProc, 0, nullptr);
            if (image) {
                FrSetMouseFlags(image, 0, 0xFFFFFFFFu);
                FrSendMsg(image, GM_SK_IMAGE_SKILL, r->skill, 0);
            }
            // Runs with no instance yet, so the tip starts at level 0; the first effect arrives
            // with kEntryAddEffect.
            pShown(r);
            for (uint32_t e :
                 {uint32_t(CHAR_EVENT_EFFECT_ADDED), uint32_t(CHAR_EVENT_EFFECT_RENEWED),
                  uint32_t(CHAR_EVENT_EFFECT_ENDED), PR_EVENT_FLAG})
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            // The vector is the record's own and goes first, while the record can still be read.
            if (EntryRec* r = GmSkRecFind<EntryRec>(msg)) delete r->instances;
            GmSkRecFree<EntryRec>(msg);
            return 0;
        case kEntryAddEffect:
            if (const auto* e = reinterpret_cast<const CharCliEffect*>(w))
                pAddInstance(GmSkRecGet<EntryRec>(msg), e);
            return 0;
        case CHAR_EVENT_EFFECT_ADDED: {
            EntryRec* r = GmSkRecGet<EntryRec>(msg);
            const auto* e = reinterpret_cast<const CharCliEffect*>(l);
            // The event can concern other agents and skills too, so both are compared.
            if (e && uint32_t(w) == r->agent && e->skillId == r->skill) pAddInstance(r, e);
            return 0;
        }
        case CHAR_EVENT_EFFECT_RENEWED:
            if (const auto* b = reinterpret_cast<const ChCliBuff*>(w))
                pRenew(GmSkRecGet<EntryRec>(msg), b);
            return 0;
        case CHAR_EVENT_EFFECT_ENDED:
            pEnded(GmSkRecGet<EntryRec>(msg), uint32_t(w));
            return 0;
        case PR_EVENT_FLAG:
            if (pPrefEvent(w)) pEntryTip(GmSkRecGet<EntryRec>(msg));
            return 0;
        case FR_MSG_TIME_TICK: {
            float dt = 0;
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof dt);
            pTick(GmSkRecGet<EntryRec>(msg), dt);
            return 0;
        }
        case FR_MSG_MOUSE_DOWN:
            if (const FrameMouseMsg* m = pLeftPress(w)) pEntryClick(GmSkRecGet<EntryRec>(msg), m);
            return 0;
        case kEntryActivate:
            pPlayActivation(msg->frameId, FrGetChild(msg->frameId, GM_EFFECT_CHILD_IMAGE),
                            GM_EFFECT_CHILD_FLOATER, 1);
            return 0;
        case FR_MSG_CHILD_NOTIFY:
            pActivationDone(msg->frameId, w, GM_EFFECT_CHILD_IMAGE, GM_EFFECT_CHILD_FLOATER);
            return 0;
        case FR_MSG_LAYOUT:
            pFillLayout(msg->frameId, w);
            return 0;
        default:
            if (pEntryCommon(msg, w)) return 0;
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmEffectUpkeepProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            const UpkeepCreate* p = pCreateParam<UpkeepCreate>(w);
            ASSERTMSG(p && p->agent && p->upkeep.upkeepId,
                      "GmEffect: an upkeep entry without agent or upkeep");
            UpkeepRec* r = GmSkRecMake<UpkeepRec>(msg);
            r->agent = p->agent;
            r->upkeep = p->upkeep;
            const FrameId image = FrCreate(msg->frameId, kStyleUpkeepImage, kChildUpkeepImage,
                                           GmCtlSkImageProc, 0, nullptr);
            if (image) {
                FrSetZOrder(image, 0);
                FrSetMouseFlags(image, 0, 0xFFFFFFFFu);
                FrSendMsg(image, GM_SK_IMAGE_SKILL, r->upkeep.skillId, 0);
            }
            // The tip names the skill and the character who maintains it.
            const GmUpkeepTip tip{r->upkeep.word, r->upkeep.skillId, r->agent};
            FrSetTip(msg->frameId, 0, GmUpkeepInfo, &tip, sizeof tip);
            FrSubscribe(msg->frameId, CHAR_EVENT_UPKEEP_ENDED);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<UpkeepRec>(msg);
            return 0;
        case CHAR_EVENT_UPKEEP_ENDED:
            // l carries the id of the ended upkeep; the entry asks the monitor to remove it.
            if (uint32_t(l) == GmSkRecGet<UpkeepRec>(msg)->upkeep.upkeepId)
                FrNotifyParent(msg->frameId, kNotifyGone, 0, 0);
            return 0;
        case FR_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = pLeftPress(w);
            if (!m) return 0;
            const UpkeepRec* r = GmSkRecGet<UpkeepRec>(msg);
            // With modifier bit 1 the click asks for the upkeep's removal and does nothing else;
            // the entry stays until the ended event comes. Otherwise it selects a valid target
            // and, with the report modifier, also reports.
            if (m->modifiers & 1) {
                CharCliUpkeepRemove(r->upkeep.upkeepId);
                return 0;
            }
            if (AvIsAgentValid(r->upkeep.targetId)) AvSetSelection(r->upkeep.targetId);
            if (GmReportModifierHeld()) CharMsgSendUpkeepReport(r->agent, r->upkeep.upkeepId);
            return 0;
        }
        case FR_MSG_LAYOUT:
            pFillLayout(msg->frameId, w);
            return 0;
        default:
            if (pEntryCommon(msg, w)) return 0;
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmEffectMoraleProc(FrameMsg* msg, FrWord w, FrWord l) { return pSimpleProc(msg, w, l, 1); }

uint32_t GmEffectCounterProc(FrameMsg* msg, FrWord w, FrWord l) {
    return pSimpleProc(msg, w, l, 0);
}
