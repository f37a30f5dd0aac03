#include "Products/Zv/Av/AvGadget.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlSeq.h"
#include "Products/Zv/Av/AvItem.h"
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

constexpr uint32_t kActivationKind = 0;
constexpr uint32_t kSelectableBits = 0x2 | 0x4;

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
        const uint32_t item = drops[i].item;
        drops.RemoveUnordered(i);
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

}  // namespace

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
    // Pending activation triggers are dropped with the view.
    CTrigger* last = triggers.Tail();
    for (CTrigger* t = triggers.Head(); t;) {
        CTrigger* next = t == last ? nullptr : triggers.Next(t);
        AvTriggerRelease(t);
        t = next;
    }
    while (ActionChar* a = actions.Head()) AvActionCharFree(a);
    while (CTrigger* t = triggers.Head()) AvTriggerRelease(t);
}

uint32_t CAvGadget::Collect(uint32_t notVisible, float elapsed, Array<HGrModel>* pieces) {
    if (notVisible) return 0;
    AvAgentFade(this);
    if (alpha == 0 || !model) return 0;
    Array<HGrModel> drawn;
    ModelUpdate(model, &drawn, elapsed, 0);
    for (HGrModel h : drawn) pieces->Append(HandleDuplicate(h));
    flags |= AV_FLAG_DRAWN;
    return 1;
}

uint32_t CAvGadget::MatchesFilter(uint32_t mask, float* penalty) {
    *penalty = 0.0f;
    if ((typeCode & mask) == 0) return 0;
    return (gadgetFlags & kSelectableBits) != 0 && (flags & AV_GADGET_UNSELECTABLE) == 0 ? 1u : 0u;
}

void CAvGadget::OnTriggerFired(CTrigger* trigger) {
    if (trigger->code == kActivationKind && trigger->param1 == AV_GADGET_ANIM_ACTIVE)
        pReleaseDrops(agentId);
}

void AvGadgetSetActive(CAvGadget* v, uint32_t s) {
    float delay = 0.0f;
    if (v->model) {
        const int32_t i = AvSeqFind(v->model, AV_GADGET_ANIM_ACTIVE, 0);
        if (i != -1) {
            ModelSetSequence(v->model, uint32_t(i), ((s & 8) ? 0u : 4u) + ((s & 2) ? 0u : 3u));
            delay = AvSeqEventTime(v->model, i, 1);
            if (std::isinf(delay)) delay = 0.0f;
        }
    }
    v->triggers.InsertTail(
        AvTriggerCreate(kActivationKind, v->agentId, delay, AV_GADGET_ANIM_ACTIVE, 0));
    v->flags |= AV_GADGET_ACTIVE;
}

void AvGadgetSetIdle(CAvGadget* v, uint32_t s) {
    int32_t i = v->model ? AvSeqFind(v->model, AV_GADGET_ANIM_IDLE, 0) : -1;
    if (i == -1 && v->model) i = AvSeqFind(v->model, 0, 0);
    if (i != -1) ModelSetSequence(v->model, uint32_t(i), ((s & 8) ? 0u : 4u) + ((s & 4) ? 0u : 3u));
    v->flags &= ~AV_GADGET_ACTIVE;
}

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
    if (HGrTexture t = pSlotTexture(v->model, 2, 0)) {
        CpsPaintCapeTexture(t, 0, &emblem, c);
        HandleClose(t);
    }
    return c;
}

void AvGadgetSetUnselectable(CAvGadget* v, uint32_t on) {
    if (!on) {
        v->flags &= ~AV_GADGET_UNSELECTABLE;
        return;
    }
    v->flags |= AV_GADGET_UNSELECTABLE;
    AvAgentSetFlags(v, AV_FLAG_TARGETED, 0);
    AvAgentSetAutoTargetMark(v, 0);
}

void AvGadgetAddDrop(uint32_t itemAgent, uint32_t gadgetAgent) {
    pState().drops.Append(Drop{itemAgent, gadgetAgent});
}

uint32_t AvGadgetGetDropCount() { return pState().drops.Count(); }

void AvGadgetShutdown() { pState().drops.Free(); }
