/*
 * Builds and drives the views of placed gadgets, from loading the model to playing animations,
 * tinting textures and firing projectiles. The public functions mostly start an animation and
 * append a trigger to the view's list, and the effect follows in OnTriggerFired once that trigger
 * is due. Launch and impact data travel as actions hung on those triggers, so playing the launch
 * has to come before queueing its data if the two are to meet. Items waiting for a gadget are kept
 * in one list shared by all gadgets, as pairs of agent ids.
 */
#include "Products/Zv/Av/AvGadget.h"

#include <cmath>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharAct.h"
#include "Products/Zv/Av/AvItem.h"
#include "Products/Zv/Av/AvProj.h"
#include "Products/Zv/Av/AvUtil.h"
#include "client/game/ConstEffect.h"
#include "client/game/ConstTable.h"
#include "Products/Zv/Av/AvManager.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsTexture.h"
#include "client/game/ConstColor.h"
#include "client/game/GdCli.h"
#include "client/game/MsCli.h"

using IAgentView::ActionChar;
using IAgentView::CTrigger;

namespace {

// Trigger codes that OnTriggerFired tells apart; the launch and impact codes also serve pTriggerOf
// as search keys.
constexpr uint32_t kActivationKind = 0, kImpactKind = 14, kLaunchKind = 15;
constexpr uint32_t kLaunchAnim = 1858019780, kLaunchLink = 34894;
constexpr uint32_t kLaunchAction = 11, kImpactAction = 12;
constexpr uint32_t kSelectableBits = 0x2 | 0x4;

// Both fields are agent ids rather than pointers, so a pair may outlive either view; views are
// looked up when the pair is used.
struct Drop {
    uint32_t item;
    uint32_t gadget;
};

struct AvGadgetState {
    Array<Drop> drops{ArrayStep{32}};
};

AvGadgetState& pState() {
    static AvGadgetState state;
    return state;
}

// An unknown gadget row or a failed load leaves the view without a model, so every user of
// v->model has to allow for null. The local handle is closed once the view has been given the
// model, and later calls go through v->model.
void pLoadModel(CAvGadget* v) {
    const GdCliGadgetRowRec* row = GdCliGadgetRow(v->gadgetId);
    if (!row) return;
    char16_t name[8];
    FileMakeName(row->modelFileId, name);
    HModel m = ModelCreate(name, &v->position, 2, nullptr);
    if (!m) return;
    AvAgentSetModel(v, m);
    ModelSetRenderLayer(v->model, 3);
    HandleClose(m);
    // The row holds percent: 150 becomes a factor of 1.5, and 100 needs no call.
    if (row->scalePercent != 100) AvAgentSetScale(v, float(row->scalePercent) * 0.01f, 1);
    ModelSetSequenceById(v->model, AV_GADGET_ANIM_IDLE, 7);
}

// Every item waiting for this gadget is shown with its drop animation.
void pReleaseDrops(uint32_t gadget) {
    Array<Drop>& drops = pState().drops;
    for (uint32_t i = 0; i < drops.Count();) {
        if (drops[i].gadget != gadget) {
            ++i;
            continue;
        }
        // The id is copied out first because the removal reuses the slot. The index stays where it
        // is, so the element moved into the gap is examined next.
        const uint32_t item = drops[i].item;
        drops.RemoveUnordered(i);
        // A waiting item whose view is gone simply leaves the list.
        if (CAvItem* v = AvGetItem(item)) AvItemShow(v, 1);
    }
}

// The texture of a slot (instance texture first), or null.
HGrTexture pSlotTexture(HModel model, uint32_t slot, uint32_t instanceOnly) {
    HGrTexture instance = nullptr, file = nullptr;
    ModelGetTexture(model, slot, &instance, &file);
    if (instance) {
        if (file) HandleClose(file);
        return instance;
    }
    if (instanceOnly) {
        if (file) HandleClose(file);
        return nullptr;
    }
    return file;
}

// The first trigger of the kind in the gadget's list, else a new one due at
// once that stays out of the list.
CTrigger* pTriggerOf(CAvGadget* v, uint32_t kind) {
    for (CTrigger* t = v->triggers.Head(); t; t = v->triggers.Next(t))
        if (t->code == kind) return t;
    return AvTriggerCreate(kind, v->agentId, 0.0f, 0, 0);
}

// Links one action into two lists: the view's, which lets Flush free whatever is left, and the
// trigger's, where pLaunch and pImpact find their data.
ActionChar* pAddAction(CAvGadget* v, uint32_t kind, CTrigger* t) {
    ActionChar* a = AvActionCharNew();
    a->kind = kind;
    a->agentId = v->agentId;
    a->queuedAt = float(AvTriggerGetClock());
    v->actions.InsertTail(a);
    t->actions.InsertTail(a);
    return a;
}

// Action arguments are plain 32-bit words, so floats travel as their bit patterns: 1.0f is stored
// as 0x3F800000 and comes back unchanged. A numeric cast would lose the fraction.
float pFloatOf(uint32_t w) {
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

uint32_t pBitsOf(float f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
}

// Reads the argument words in the layout AvGadgetQueueLaunch writes: 1 flight time, 2 effect, 3
// and 4 the target's x and y, 5 its plane. A launch trigger without an action only belonged to the
// animation and does nothing here.
void pLaunch(CAvGadget* v, CTrigger* t) {
    ActionChar* a = t->actions.Head();
    if (!a) return;
    const uint32_t effect = a->arg[2];
    // The id is checked against both the constant and the loaded table's row count before it is
    // used as an index; an id out of range counts as having no model.
    const uint32_t file =
        effect < CONST_EFFECT_COUNT && effect < ConstTableRowCount(CONST_TABLE_EFFECT)
            ? ConstEffectGet(effect)[CONST_EFFECT_WORD_MODEL]
            : 0u;
    const float flight = pFloatOf(a->arg[1]);
    if (file == 0) {
        // The effect id comes from the server: one without a model flies nothing.
        AvLogPrintf(2, "Gadget: launch effect %u has no model", effect);
    } else {
        Vector3 from{};
        AvAgentGetLinkPoint(v, kLaunchLink, &from);
        const MapPoint at{pFloatOf(a->arg[3]), pFloatOf(a->arg[4]), a->arg[5]};
        // The target carries no height, so it is taken from the map, or is 0 when no map is
        // current.
        const Vector3 to{at.x, at.y, MapGetCurrent() ? MapGetAltitude(&at, 5.0f) : 0.0f};
        char16_t name[16];
        FileMakeName(FileId(file), name);
        AvProjCreate(name, &from, &to, flight, 0);
    }
    // The impact is scheduled even when no projectile was created. While this trigger is in the
    // list, AvGadgetQueueImpact attaches its action to it.
    v->triggers.InsertTail(AvTriggerCreate(kImpactKind, v->agentId, flight, 0, 0));
    AvActionCharFree(a);
}

// Argument 0 is the tag under which AvGadgetQueueImpact queued the marker.
void pImpact(CTrigger* t) {
    ActionChar* a = t->actions.Head();
    if (!a) return;
    AvReleaseTemplateMarker(a->arg[0]);
    AvActionCharFree(a);
}

}  // namespace

// The trigger is appended in every case: at the animation's execute event if there is one, else
// with delay 0. A model without the launch animation plays sequence 0 instead.
void AvGadgetPlayLaunch(CAvGadget* v) {
    float t = 0.0f;
    if (v->model) {
        int32_t i = AvSeqFind(v->model, kLaunchAnim, 0);
        if (i == -1) {
            AvLogPrintf(2, "Gadget lacks launch animation");
            i = 0;
        }
        ModelSetSequence(v->model, uint32_t(i), 4);
        t = AvSeqEventTime(v->model, i, 1);
        // An infinite time means the sequence has no such event; left as it is, the launch would
        // never come due.
        if (std::isinf(t)) {
            AvLogPrintf(2, "Gadget launch animation lacks execute trigger");
            t = 0.0f;
        }
    }
    v->triggers.InsertTail(AvTriggerCreate(kLaunchKind, v->agentId, t, 0, 0));
}

void AvGadgetQueueLaunch(CAvGadget* v, const MapPoint* target, float flightTime, uint32_t effectId,
                         uint32_t tag) {
    // The flight time comes from the server: a negative or endless one flies at once.
    if (!(flightTime >= 0.0f && flightTime < 3600.0f)) {
        // The range test is negated as a whole so that NaN, which fails every comparison, is
        // refused too.
        AvLogPrintf(2, "Gadget: flight time of agent %u refused", v->agentId);
        flightTime = 0.0f;
    }
    ActionChar* a = pAddAction(v, kLaunchAction, pTriggerOf(v, kLaunchKind));
    a->arg[0] = tag;
    a->arg[1] = pBitsOf(flightTime);
    a->arg[2] = effectId;
    a->arg[3] = pBitsOf(target->x);
    a->arg[4] = pBitsOf(target->y);
    a->arg[5] = target->plane;
}

// The tag ties the two halves together: the marker is queued under it on the template view, and
// pImpact releases it by the same tag.
void AvGadgetQueueImpact(CAvGadget* v, uint32_t tag, uint32_t value) {
    pAddAction(v, kImpactAction, pTriggerOf(v, kImpactKind))->arg[0] = tag;
    if (CAvChar* t = AvCharGetTemplate()) t->acts.QueueMarker(tag, value);
}

// An unknown gadget gets flags 0, which MatchesFilter treats as not selectable. The id must be
// stored before pLoadModel, which reads it from the view.
CAvGadget::CAvGadget(uint32_t agent, uint32_t gadget) : CAvAgent(agent, AV_TYPE_GADGET) {
    gadgetId = gadget;
    const GdCliGadgetRowRec* row = GdCliGadgetRow(gadget);
    gadgetFlags = row ? row->flags : 0u;
    flags &= ~(AV_GADGET_ACTIVE | 0x10000u);
    pLoadModel(this);
}

CAvGadget::~CAvGadget() {
    // The elements stay alive: their pools own them.
    actions.UnlinkAll();
    triggers.UnlinkAll();
}

// Null when the agent's view is of another type.
CAvGadget* AvGetGadget(uint32_t agentId) {
    return dynamic_cast<CAvGadget*>(AvGetGadgetView(agentId));
}

void CAvGadget::GetMarkerStyle(uint32_t highlighted, AvMarkerStyle* out) {
    out->kind = 1;
    out->colour = highlighted ? 0xFF00FF00u : 0x6000FF00u;
}

void CAvGadget::GetLabels(AvLabel* name, AvLabel* second) {
    if (name) *name = AvLabel{GdCliAgentGetName(agentId), 0, 0xFFFFFF00u, 0xC0FFFF00u, 0};
    if (second) second->text = nullptr;
}

void CAvGadget::Flush() {
    // Pending launches and impacts happen at once; activations are dropped.
    CTrigger* last = triggers.Tail();
    // Firing a launch appends an impact trigger to this same list, so the walk ends at the tail
    // noted beforehand. Whatever was added meanwhile is released by the last loop.
    for (CTrigger* t = triggers.Head(); t;) {
        // The successor is fetched first because t may be gone after it is fired or released.
        CTrigger* next = t == last ? nullptr : triggers.Next(t);
        const AvTriggerKindRow* row = AvTriggerKindGet(t->code);
        if (row && row->fireWhenFlushed)
            AvTriggerFireNow(t);
        else
            AvTriggerRelease(t);
        t = next;
    }
    while (ActionChar* a = actions.Head()) AvActionCharFree(a);
    while (CTrigger* t = triggers.Head()) AvTriggerRelease(t);
}

uint32_t CAvGadget::Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) {
    if (notVisible) return 0;
    // The fade comes before the alpha test, so the test sees this frame's value.
    AvAgentFade(this);
    if (alpha == 0 || !model) return 0;
    Array<HGrModel> drawn;
    ModelUpdate(model, &drawn, elapsed, 0);
    // The caller's list gets handles of its own, independent of the local array.
    for (HGrModel h : drawn) pieces->Append(HandleDuplicate(h));
    flags |= AV_FLAG_DRAWN;
    return 1;
}

uint32_t CAvGadget::MatchesFilter(uint32_t mask, float* penalty) {
    *penalty = 0.0f;
    if ((typeCode & mask) == 0) return 0;
    // Either selectable bit of the gadget's row is enough, but the view's unselectable flag
    // overrides both.
    return (gadgetFlags & kSelectableBits) != 0 && (flags & AV_GADGET_UNSELECTABLE) == 0 ? 1u : 0u;
}

void CAvGadget::OnTriggerFired(CTrigger* trigger) {
    if (trigger->code == kActivationKind && trigger->param1 == AV_GADGET_ANIM_ACTIVE)
        pReleaseDrops(agentId);
    if (trigger->code == kLaunchKind) pLaunch(this, trigger);
    if (trigger->code == kImpactKind) pImpact(trigger);
}

// Waiting items are not shown here but when the trigger fires, at the animation's event 1. Without
// a model, the animation or the event, the delay is 0.
void AvGadgetSetActive(CAvGadget* v, uint32_t s) {
    float delay = 0.0f;
    if (v->model) {
        const int32_t i = AvSeqFind(v->model, AV_GADGET_ANIM_ACTIVE, 0);
        if (i != -1) {
            // The mode adds 4 for the cross-fade and 3 for looping: state 0 gives 7, state 2 gives
            // 4, state 8 gives 3 and state 10 gives 0.
            ModelSetSequence(v->model, uint32_t(i), ((s & 8) ? 0u : 4u) + ((s & 2) ? 0u : 3u));
            delay = AvSeqEventTime(v->model, i, 1);
            if (std::isinf(delay)) delay = 0.0f;
        }
    }
    v->triggers.InsertTail(
        AvTriggerCreate(kActivationKind, v->agentId, delay, AV_GADGET_ANIM_ACTIVE, 0));
    v->flags |= AV_GADGET_ACTIVE;
}

// Falls back to sequence id 0 when the model has no idle animation. No trigger is created, so
// going idle releases no items.
void AvGadgetSetIdle(CAvGadget* v, uint32_t s) {
    int32_t i = v->model ? AvSeqFind(v->model, AV_GADGET_ANIM_IDLE, 0) : -1;
    if (i == -1 && v->model) i = AvSeqFind(v->model, 0, 0);
    if (i != -1) ModelSetSequence(v->model, uint32_t(i), ((s & 8) ? 0u : 4u) + ((s & 4) ? 0u : 3u));
    v->flags &= ~AV_GADGET_ACTIVE;
}

// The slot is reset before it is adjusted, so a new colour starts from the unchanged texture
// instead of adding to the previous tint. Colour 0 stops after the reset, which removes the tint.
void AvGadgetTint(CAvGadget* v, uint32_t c) {
    if (!v->model) return;
    uint32_t slot = 2;
    HGrTexture t = pSlotTexture(v->model, 2, 0);
    if (!t) {
        slot = 1;
        t = pSlotTexture(v->model, 1, 0);
    }
    if (!t) return;
    HandleClose(t);
    ModelResetTexture(v->model, slot);
    if (c != 0) {
        // The reset slot holds the instance's own copy now.
        if (HGrTexture own = pSlotTexture(v->model, slot, 0)) {
            const ConstTint* tint = ConstColorGetTeamTint(c);
            GrTextureAdjustColor(own, tint->brightness, tint->contrast, tint->hue, tint->saturation,
                                 tint->value);
            HandleClose(own);
        }
    }
}

uint32_t AvGadgetSetTeam(CAvGadget* v, uint32_t agentId) {
    // Teams exist only in explorable areas and missions.
    const uint32_t team = MsCliGetInstanceType() == 1 ? MsCliGetAgentTeam(agentId, 0) : 0u;
    if (team == 0) {
        // The server named an agent without a team: the gadget keeps its colours.
        LogPrintfA(2, "AgentView: gadget team for agent %u without a team refused", agentId);
        return 0;
    }
    const uint32_t c = MsCliTeamGetColor(team);
    // Only an instance texture already on slot 2 leads to the cape; a model without one is just
    // tinted.
    HGrTexture own = v->model ? pSlotTexture(v->model, 2, 1) : nullptr;
    if (!own) {
        AvGadgetTint(v, c);
        return c;
    }
    HandleClose(own);
    ModelResetTexture(v->model, 2);
    const uint32_t* cape = MsCliTeamGetGuildCape(team);
    if (!cape) {
        AvGadgetTint(v, c);
        return c;
    }
    // The team's guild cape is painted over the reset texture.
    const CpsCapeEmblem emblem{cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
    // The slot is asked again because the reset replaced the texture that the first handle
    // referred to.
    if (HGrTexture t = pSlotTexture(v->model, 2, 0)) {
        CpsPaintCapeTexture(t, 0, &emblem, c);
        HandleClose(t);
    }
    return c;
}

// Setting the flag also takes away the current targeting and automatic target marks; clearing it
// does not bring them back.
void AvGadgetSetUnselectable(CAvGadget* v, uint32_t on) {
    if (!on) {
        v->flags &= ~AV_GADGET_UNSELECTABLE;
        return;
    }
    v->flags |= AV_GADGET_UNSELECTABLE;
    AvAgentSetFlags(v, AV_FLAG_TARGETED, 0);
    AvAgentSetAutoTargetMark(v, 0);
}

// Must be called before the gadget's activation trigger fires, since pReleaseDrops only sees pairs
// already in the list.
void AvGadgetAddDrop(uint32_t itemAgent, uint32_t gadgetAgent) {
    pState().drops.Append(Drop{itemAgent, gadgetAgent});
}

uint32_t AvGadgetGetDropCount() { return pState().drops.Count(); }

void AvGadgetShutdown() { pState().drops.Free(); }
