// Status reads of character agents for the status rows.
#include "Products/Zv/Av/AvStatus.h"

#include "Base/rtl/EdAssert.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvCharData.h"
#include "Products/Zv/Av/AvManager.h"

namespace {

CAvChar* pCharView(uint32_t agentId) { return dynamic_cast<CAvChar*>(AvGetCharView(agentId)); }

void pFill(const AvVital& v, uint32_t flags, AvVitalInfo* out) {
    out->maximum = v.maximum;
    out->flags = flags;
    if (flags & AV_CHAR_DEAD) {
        out->shown = 0.0f;
        out->rate = 0.0f;
        out->current = 1.0f;
        return;
    }
    float shown = AvVitalShown(&v);
    if (shown < 0.0f) shown = 0.0f;
    if (shown > 1.0f) shown = 1.0f;
    out->shown = shown;
    out->rate = v.rate;
    out->current = v.current < 0.0f ? 0.0f : v.current;
}

void pGetVital(uint32_t agentId, uint32_t which, AvVitalInfo* out) {
    ASSERTMSG(out, "AvStatus: no vital record");
    if (const CAvChar* c = pCharView(agentId)) {
        pFill(which == 0 ? c->shown.energy : c->shown.health, c->charFlags, out);
        return;
    }
    if (const IAgentView::CCharData* d = AvCharDataFind(agentId)) {
        pFill(which == 0 ? d->energy : d->health, d->flags, out);
        return;
    }
    *out = AvVitalInfo{1.0f, 0, 0.0f, 0.0f, 0};
}

}  // namespace

void AvGetEnergy(uint32_t agentId, AvVitalInfo* out) { pGetVital(agentId, 0, out); }
void AvGetHealth(uint32_t agentId, AvVitalInfo* out) { pGetVital(agentId, 1, out); }

uint32_t AvGetCharFlags(uint32_t agentId) {
    if (const CAvChar* c = pCharView(agentId)) return c->charFlags;
    return AvCharDataGetFlags(agentId);
}

uint32_t AvIsCharacter(uint32_t agentId) {
    if (pCharView(agentId)) return 1;
    return AvCharDataExists(agentId) ? 1u : 0u;
}

uint32_t AvGetDotState(uint32_t agentId) {
    const CAvChar* c = pCharView(agentId);
    return c ? c->acts.markValue : 0u;
}

uint32_t AvGetColorIndex(uint32_t agentId) {
    const IAgentView::CCharData* d = AvCharDataFind(agentId);
    return d ? d->teamColor : 0u;
}

void AvGetAgentColor(uint32_t* colour, uint32_t agentId, uint32_t flags) {
    if (!colour) return;
    *colour = 0xFFFFFFFFu;
    if (CAvChar* c = pCharView(agentId)) c->GetNameColor(colour, flags);
}

uint32_t AvGetLevel(uint32_t agentId) {
    const CAvChar* c = pCharView(agentId);
    if (c && c->shown.level != 255) return c->shown.level;
    return AvCharDataGetLevel(agentId);
}

void AvGetProfessions(uint32_t agentId, uint32_t* primary, uint32_t* secondary) {
    const IAgentView::CCharData* d = nullptr;
    if (const CAvChar* c = pCharView(agentId)) d = &c->shown;
    if (!d) d = AvCharDataFind(agentId);
    if (primary) *primary = d ? d->primaryProfession : 0u;
    if (secondary) *secondary = d ? d->secondaryProfession : 0u;
}
