// Composite model base: equipment slots, costume overrides, linked item
// models, the list of all composites and the job list.
#include "Products/Zv/Av/CpsComposite.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/model/MdlCompositeFiles.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsCache.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"

namespace {

// Indexed by link point, like linkModel, linkSlot and the bits of linkDirty, so the order must
// stay in step with CpsLinkPointsOfType.
constexpr uint32_t kLinkIds[CPS_LINK_POINTS] = {0x0932B878u, 0x5F19EA9Bu, 0x00009A20u, 0x002AE38Fu};
constexpr uint32_t kGeometryMax = 8;

// Plain pointers without references: the constructor enters a composite in all, and the destructor
// takes it out of both lists.
struct CpsCompositeState {
    std::vector<CIComposite*> all;
    std::vector<CIComposite*> jobs;
};

CpsCompositeState& pState() {
    static CpsCompositeState s;
    return s;
}

void pErase(std::vector<CIComposite*>& v, CIComposite* c) {
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

// Returns the id shown in the slot instead of its item, or 0. Costume slots 7 and 8 give their own
// id; slots 2, 3, 5 and 6 look up the costume in slot 7, and slot 4 the one in slot 8, so those
// records must be stored first. Professions count from 1 but the part tables from 0: profession 4
// in slot 5 asks for part 0, index 3.
uint32_t pOverrideOf(CIComposite* c, uint32_t slot, uint32_t ownId) {
    const uint32_t p = c->GetProfession();
    if (p < 1 || p > 10) return 0;
    if (slot == 7 || slot == 8) return ownId;
    if (slot == 2 || slot == 3 || slot == 5 || slot == 6) {
        const uint32_t id = c->item[7].fileId;
        const uint32_t costume = id ? ConstCostumeFindBody(id, 0) : 0;
        if (!costume) return 0;
        const uint32_t part = slot == 2 ? 3 : slot == 3 ? 1 : slot == 5 ? 0 : 2;
        return ConstCostumeGetBodyPart(costume, part, p - 1);
    }
    if (slot == 4) {
        const uint32_t id = c->item[8].fileId;
        const uint32_t costume = id ? ConstCostumeFindHead(id, 0) : 0;
        return costume ? ConstCostumeGetHeadPart(costume, p - 1) : 0;
    }
    return 0;
}

// The costume's dye count and colour for an overridden slot (step 3).
void pCopyCostumeColour(CIComposite* c, uint32_t slot, CpsItemRecord* rec) {
    const CpsItemRecord& from = slot == 4 ? c->item[8] : c->item[7];
    rec->dyeCount = from.dyeCount;
    rec->colour = from.colour;
}

// The item client's record of an item; an item it does not know has an empty record.
CpsItemRecord pRecordOf(uint32_t itemId) {
    if (!itemId) return CpsItemRecord{};
    if (!ItCliItemExists(itemId)) {
        LogPrintfA(kLogError, "Composite: item %u is not known to the item client", itemId);
        return CpsItemRecord{};
    }
    return *ItCliItemGetData(itemId);
}

// Sets the covered slots again with their own items, so that their overrides are worked out from
// the costume record now stored. The recursion ends there, since none of these slots is 7 or 8.
void pReapplyDependents(CIComposite* c, uint32_t slot) {
    if (slot == 8) CpsSetSlotItem(c, 4, c->itemId[4], 0);
    if (slot == 7)
        for (uint32_t s : {5u, 3u, 6u, 2u}) CpsSetSlotItem(c, s, c->itemId[s], 0);
}

uint32_t pPresent(uint32_t fileId) {
    if (fileId == 0 || fileId > FILE_ID_MAX || !FileArchiveHasDefault()) return 0;
    return FileStreamExists(nullptr, fileId, 0) ? 1u : 0u;
}

float pBits(uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// Poll calls this on a model it has just created, so the adjustment does not pile up on an earlier
// tint.
void pTintLinked(HModel m, const CpsItemRecord& rec) {
    if (ConstItemColorIsDefault(rec.colour, rec.flags)) return;
    HGrTexture inst = nullptr, file = nullptr;
    ModelGetTexture(m, 1, &inst, &file);
    if (!inst) {
        LogPrintfA(kLogError,
                   "Linked item specifies a custom color but uses a model file %xthat does not "
                   "define an armor texture.",
                   rec.fileId);
        if (file) HandleClose(file);
        return;
    }
    ConstTint t;
    ConstItemColorGetTint(rec.colour, rec.flags, rec.dyeCount, &t);
    if (file) {
        HGrTexture work = GrTextureDuplicate(file);
        GrTextureAdjustColor(work, t.brightness, t.contrast, t.hue, t.saturation, t.value);
        const uint32_t origin[2] = {0, 0};
        // The file's alpha is put back after the colour change and then decides how strongly the
        // tinted colours blend into the instance texture, where only colour is written.
        GrTextureCopy(work, file, origin, IMG_BLT_ALPHA_ONLY);
        GrTextureCopy(inst, work, origin, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
        HandleClose(work);
        HandleClose(file);
    } else {
        GrTextureAdjustColor(inst, t.brightness, t.contrast, t.hue, t.saturation, t.value);
    }
    HandleClose(inst);
}

}  // namespace

// ---- Link points and scale ----------------------------------------------------------

uint32_t CpsLinkPointsOfType(uint32_t itemType) {
    switch (itemType) {
        case 1:
        case 2:
        case 6:
        case 22:
        case 26:
        case 27:
        case 28:
        case 36:
        case 42:
            return 1u << 1;
        case 5:
        case 12:
        case 15:
        case 35:
            return 1u << 0;
        case 16:
            return 1u << 2;
        case 24:
            return 1u << 3;
        case 32:
            return (1u << 0) | (1u << 1);
        default:
            return 0;
    }
}

// A file scale other than 1 wins over the height. Heights from 48 to 96 give 1; outside that range
// the clamp settles it: 36 / 72 = 0.5 becomes 0.8, and 108 / 72 = 1.5 becomes 1.2.
float CpsLinkScale(float fileScale, float height) {
    if (fileScale != 1.0f) return fileScale;
    if (height >= 48.0f && height <= 96.0f) return 1.0f;
    return std::clamp(height / 72.0f, 0.8f, 1.2f);
}

// ---- Base ---------------------------------------------------------------------------

CIComposite::CIComposite() { pState().all.push_back(this); }

// Linked models are unlinked while the main model is still open. Leaving the job list keeps
// CpsPollJobs from calling a dead object, and the last composite to go empties the texture cache.
CIComposite::~CIComposite() {
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p) {
        if (!linkModel[p]) continue;
        if (model) ModelUnlink(model, kLinkIds[p], linkModel[p]);
        HandleClose(linkModel[p]);
    }
    if (model) HandleClose(model);
    CpsCompositeState& s = pState();
    pErase(s.all, this);
    pErase(s.jobs, this);
    if (s.all.empty()) CpsCacheClear();
}

uint32_t CIComposite::GetItemClassFlags(uint32_t slot) {
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p)
        if (linkSlot[p] == slot && linkModel[p]) return ModelGetFileFlags(linkModel[p]);
    return 0;
}

// Reads the type from item[slot], so the new record must be stored before the call. It only marks
// the points; the model is made later, in Poll.
void CIComposite::AttachItem(uint32_t slot) {
    const uint32_t points = CpsLinkPointsOfType(item[slot].type);
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p) {
        if (!(points & 1u << p)) continue;
        linkSlot[p] = uint8_t(slot);
        linkDirty |= 1u << p;
    }
    if (points) CpsQueueJob(this);
}

// Goes by the type in item[slot], so it must run while the old record is still there.
void CIComposite::RemoveItem(uint32_t slot) {
    const uint32_t points = CpsLinkPointsOfType(item[slot].type);
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p) {
        if (!(points & 1u << p)) continue;
        linkSlot[p] = CPS_NO_SLOT;
        linkDirty |= 1u << p;
    }
    if (points) CpsQueueJob(this);
}

void CIComposite::RefreshItem(uint32_t slot) {
    bool any = false;
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p)
        if (linkSlot[p] == slot) {
            linkDirty |= 1u << p;
            any = true;
        }
    if (any) CpsQueueJob(this);
}

uint32_t CIComposite::Poll() {
    for (uint32_t p = 0; p < CPS_LINK_POINTS && linkDirty; ++p) {
        if (!(linkDirty & 1u << p)) continue;
        // Cleared up front, so each path below, the early continues included, counts the point as
        // done.
        linkDirty &= ~(1u << p);
        if (linkModel[p]) {
            ModelUnlink(model, kLinkIds[p], linkModel[p]);
            HandleClose(linkModel[p]);
            linkModel[p] = nullptr;
        }
        const uint32_t slot = linkSlot[p];
        if (slot == CPS_NO_SLOT) continue;
        const CpsItemRecord& rec = item[slot];
        // Not yet in the archive: the point stays empty until the slot changes.
        if (!pPresent(rec.fileId)) continue;
        char16_t name[4];
        FileMakeName(rec.fileId, name);
        const Vector3 origin = {0, 0, 0};
        HModel m = ModelCreate(name, &origin, 2, nullptr);
        if (!AcceptLinkedModel(m)) {
            HandleClose(m);
            continue;
        }
        uint32_t radius = 0, top = 0, bottom = 0;
        // The height is that of the main model, not the item: scale 1.5 and a span of 40 make 60,
        // for which CpsLinkScale gives 1 if the file scale is 1.
        ModelGetExtents(model, 0, &radius, &top, &bottom);
        const float height = ModelGetScale(model) * (pBits(top) - pBits(bottom));
        ModelSetScale(m, CpsLinkScale(ModelGetFileScale(model), height));
        ModelLink(model, kLinkIds[p], m, 0);
        pTintLinked(m, rec);
        linkModel[p] = m;
    }
    return 1;
}

uint32_t CIComposite::AcceptLinkedModel(HModel) { return 1; }

// 11 lies outside the 1 to 10 that pOverrideOf accepts, so a composite that does not override this
// method gets no costume overrides.
uint32_t CIComposite::GetProfession() { return 11; }

HModel CpsGetModel(CIComposite* c) {
    ASSERT(c != nullptr && c->model != nullptr);
    return HandleDuplicate(c->model);
}

uint32_t CpsGetSlotItem(CIComposite* c, uint32_t slot) {
    ASSERT(c != nullptr && slot < CPS_EQUIP_SLOTS);
    return c->itemId[slot];
}

const CpsItemRecord* CpsGetItemRecord(CIComposite* c, uint32_t slot) {
    ASSERT(c != nullptr && slot < CPS_EQUIP_SLOTS);
    return &c->item[slot];
}

HModel CpsGetLinkModel(CIComposite* c, uint32_t slot) {
    ASSERT(c != nullptr && slot < CPS_EQUIP_SLOTS);
    if (!c->itemId[slot]) return nullptr;
    for (uint32_t p = 0; p < CPS_LINK_POINTS; ++p)
        if (c->linkSlot[p] == slot && c->linkModel[p]) return HandleDuplicate(c->linkModel[p]);
    return nullptr;
}

// Fetches the record, decides the override, then compares with what the slot holds in order to
// clear, refresh or replace it. A slot without an item can still show a costume part: slot 5 with
// item id 0, under a costume in slot 7, is attached with the costume's part as its fileId.
void CpsSetSlotItem(CIComposite* c, uint32_t slot, uint32_t itemId, uint32_t colour) {
    ASSERT(c != nullptr && slot < CPS_EQUIP_SLOTS);
    // A costume slot's override is the composite id in its own item's record.
    CpsItemRecord rec = pRecordOf(itemId);
    const uint32_t newOverride = pOverrideOf(c, slot, rec.fileId);
    // An override counts as changed even when its id is the same, so setting a costume again
    // carries its colour to the covered slots.
    const bool overrideChanged = newOverride != c->overrideId[slot] || newOverride != 0;
    c->overrideId[slot] = newOverride;
    const bool held = c->itemId[slot] != 0 || c->item[slot].fileId != 0;

    if (!itemId && !newOverride) {
        if (held || overrideChanged) {
            // RemoveItem needs the old record's type, so it comes before the clearing; the
            // dependents come after it, so that they find the costume gone.
            c->RemoveItem(slot);
            c->item[slot] = {};
            c->itemId[slot] = 0;
            if (overrideChanged) pReapplyDependents(c, slot);
        }
        return;
    }

    if (newOverride) {
        rec.fileId = newOverride;
        rec.flags |= CPS_ITEM_OVERRIDE | CPS_ITEM_COMPOSITE | CPS_ITEM_CUSTOM_COLOR;
        // A costume slot takes the colour passed in; a covered slot ignores it and follows the
        // costume. Only the low 16 bits are kept.
        if (slot == 7 || slot == 8) {
            if (colour) rec.colour = uint16_t(colour);
        } else {
            pCopyCostumeColour(c, slot, &rec);
        }
    } else if (colour) {
        rec.colour = uint16_t(colour);
        rec.flags |= CPS_ITEM_CUSTOM_COLOR;
    }
    const bool lookChanged = ((rec.flags ^ c->item[slot].flags) & CPS_ITEM_CUSTOM_COLOR) != 0 ||
                             rec.colour != c->item[slot].colour;

    // The same item without an override is refreshed only if the custom colour bit or the colour
    // differs, so repeating a call costs no rebuild.
    if (held && c->itemId[slot] == itemId && !overrideChanged) {
        if (lookChanged) {
            c->item[slot] = rec;
            c->RefreshItem(slot);
        }
        return;
    }
    // RemoveItem needs the old record and AttachItem the new one, so the two assignments must stay
    // between them.
    if (held) c->RemoveItem(slot);
    c->itemId[slot] = itemId;
    c->item[slot] = rec;
    c->AttachItem(slot);
    if (overrideChanged) pReapplyDependents(c, slot);
}

void CpsRefreshItem(uint32_t itemId) {
    if (!itemId) return;
    // A refresh may create or destroy nothing, but copy the list all the same.
    std::vector<CIComposite*> all = pState().all;
    for (CIComposite* c : all) {
        for (uint32_t slot = 0; slot < CPS_EQUIP_SLOTS; ++slot) {
            if (c->itemId[slot] != itemId) continue;
            CpsItemRecord rec = pRecordOf(itemId);
            if (c->overrideId[slot]) {
                // The record just read carries the item's own file id, so the override found by
                // CpsSetSlotItem has to be put back over it.
                rec.fileId = c->overrideId[slot];
                rec.flags |= CPS_ITEM_OVERRIDE | CPS_ITEM_COMPOSITE | CPS_ITEM_CUSTOM_COLOR;
                if (slot != 7 && slot != 8) pCopyCostumeColour(c, slot, &rec);
            }
            c->item[slot] = rec;
            if (slot == 7 || slot == 8) {
                static constexpr uint32_t kBody[4] = {5, 3, 6, 2}, kHead[1] = {4};
                const uint32_t* deps = slot == 7 ? kBody : kHead;
                for (uint32_t k = 0; k < (slot == 7 ? 4u : 1u); ++k) {
                    c->item[deps[k]].dyeCount = rec.dyeCount;
                    c->item[deps[k]].colour = rec.colour;
                    c->RefreshItem(deps[k]);
                }
            }
            c->RefreshItem(slot);
        }
    }
}

void CpsSetGeometryFromAgent(CIComposite* c, uint32_t agentId) {
    ASSERT(c != nullptr && c->model != nullptr && agentId != 0);
    const uint32_t* record = CharCliGetAgentModelRecord(agentId);
    if (!record || !(record[CHAR_RECORD_FLAGS] & 4)) return;
    uint32_t ids[kGeometryMax];
    uint32_t n = 0, cursor = 0, id = 0;
    // The bound is tested first, so a full array ends the loop without moving the cursor. An agent
    // with no ids leaves the model as it is.
    while (n < kGeometryMax && CharCliCharacterEnumCompositeData(agentId, &cursor, &id))
        ids[n++] = id;
    if (n == kGeometryMax)
        LogPrintfA(kLogPerf,
                   "CharCliCharacterEnumCompositeData() returned more than %u composite ids and "
                   "the model geometry was truncated.",
                   kGeometryMax - 1);
    if (n) ModelSetCompositeFiles(c->model, n, ids, nullptr);
}

void CpsQueueJob(CIComposite* c) {
    ASSERT(c != nullptr);
    CpsCompositeState& s = pState();
    // Taken out before it is added, so a composite is queued at most once and moves to the end.
    pErase(s.jobs, c);
    s.jobs.push_back(c);
}

void CpsPollJobs() {
    CpsCompositeState& s = pState();
    // Poll may queue again (its composite or another): walk a copy, keep what is not done.
    std::vector<CIComposite*> run = s.jobs;
    for (CIComposite* c : run) {
        // A composite destroyed earlier in this pass has left the queue, so comparing the bare
        // pointer keeps it from being touched. The added reference then keeps the polled one alive
        // until Poll returns. A 0 from Poll leaves it queued for the next call.
        if (std::find(s.jobs.begin(), s.jobs.end(), c) == s.jobs.end()) continue;
        c->AddRef();
        if (c->Poll()) pErase(s.jobs, c);
        c->Release();
    }
}

uint32_t CpsCompositeGetCount() { return uint32_t(pState().all.size()); }
uint32_t CpsCompositeGetQueued() { return uint32_t(pState().jobs.size()); }
