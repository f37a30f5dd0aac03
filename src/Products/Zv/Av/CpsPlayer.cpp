// Player composites: assets found for the appearance word (with substitution),
// base parts, worn composite items, visibility, capes and the per-frame build
// of geometry and composite textures.
#include <cstring>
#include <initializer_list>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/model/MdlCompositeFiles.h"
#include "Engine/model/Model.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsAppearance.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsComposite.h"
#include "Products/Zv/Av/CpsData.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"

namespace {

// Environment cube used by CpsPlayerCreate when the map supplies none.
constexpr uint32_t kFallbackCubeFile = 296939;
// Component slots, which are also bit numbers in pending, geomDirty, texDirty, baseOn and itemOn:
// the cape's bit is 1 << 7, or 0x80.
constexpr uint32_t kSlotFace = 0, kSlotHair = 2, kSlotCape = 7;
// Base part slots 3-6 and the lists they come from.
constexpr uint32_t kBaseSlots[4] = {3, 4, 5, 6};
// Paired with kBaseSlots by index, and not in numeric order: slot 4 takes list 5, slot 5 list 6
// and slot 6 list 4.
constexpr uint32_t kBaseLists[4] = {3, 5, 6, 4};

// The first composite of a list, 0 when the list is empty or names none.
uint32_t pFirst(uint32_t list, uint32_t race, uint32_t profession) {
    uint32_t n = 0;
    const uint16_t* ids = CpsDataGetList(list, race, profession, &n);
    // The count is tested first because an empty list comes back as a null pointer.
    return n && CpsDataIsComposite(ids[0]) ? ids[0] : 0;
}

// The index wraps around the list, so index 7 in a list of 5 picks entry 2. An empty list, or an
// id that isn't in the table, gives 0.
uint32_t pEntry(uint32_t list, uint32_t race, uint32_t profession, uint32_t index) {
    uint32_t n = 0;
    const uint16_t* ids = CpsDataGetList(list, race, profession, &n);
    if (!n) return 0;
    const uint32_t id = ids[index % n];
    return CpsDataIsComposite(id) ? id : 0;
}

// Id 0 gives file 0, so results of pFirst can be passed straight in. Any other id must be in the
// table, as CpsDataGetComposite is fatal otherwise.
uint32_t pGeometry(uint32_t id, uint32_t sex) {
    return id ? CpsDataGetComposite(id)->values[sex ? 5 : 0] : 0;
}

uint32_t pSkeleton(uint32_t createFlags, uint32_t race, uint32_t sex, uint32_t profession) {
    return pFirst((createFlags & CPS_CREATE_ALT_SKELETON) ? 2 : 1, race, profession);
}

// Tells whether a race, sex and profession have all that a character needs: skeleton, face, hair,
// both colour lists and geometry for the four base parts. With log set, what is missing is
// reported; the searches pass false to stay quiet.
bool pCheck(uint32_t createFlags, uint32_t race, uint32_t sex, uint32_t profession, bool log) {
    auto fail = [&](const char* what) {
        if (log)
            LogPrintfA(kLogError, "Composite: %s [race %u, sex %u, profession %u]", what, race, sex,
                       profession);
        return false;
    };
    bool ok = true;
    // fail stands left of && so that it runs, and logs, even when an earlier test has already
    // cleared ok.
    if (!pGeometry(pSkeleton(createFlags, race, sex, profession), sex))
        ok = fail("Missing skeleton") && ok;
    uint32_t n = 0;
    CpsDataGetList(sex ? 10 : 11, race, profession, &n);
    if (!n) ok = fail("Missing face") && ok;
    CpsDataGetList(sex ? 12 : 13, race, profession, &n);
    if (!n) ok = fail("Missing hair") && ok;
    ConstColorSkinGetColors(race, sex, profession, &n);
    if (!n) ok = fail("Missing skin color") && ok;
    ConstColorHairGetColors(race, sex, profession, &n);
    if (!n) ok = fail("Missing hair color") && ok;
    // Stops at the first bad list, so at most one base part message is logged per call.
    for (uint32_t list : kBaseLists) {
        const uint32_t first = pFirst(list, race, profession);
        if (!first) {
            ok = fail("Missing base composite") && ok;
            break;
        }
        if (!pGeometry(first, sex)) {
            ok = fail("Missing base geometry") && ok;
            break;
        }
    }
    return ok;
}

// Keeps the decoded race, sex and profession when they have assets, otherwise replaces them with
// the next combination that does. Only these three fields change; p->appearance keeps the original
// word, so the two can differ from then on.
void pFindAssets(CICompositePlayer* p) {
    if (pCheck(p->createFlags, p->race, p->sex, p->profession, true)) return;
    const uint32_t r0 = p->race, s0 = p->sex, p0 = p->profession;
    uint32_t r = r0, s = s0, pr = p0;
    // Race turns fastest, then sex, then profession. From race 1, sex 0 the search goes through
    // the other races, then returns to race 1 with sex 1, and moves to the next profession once
    // both sexes are used up. Coming back to the starting profession means nothing was found.
    for (;;) {
        r = (r + 1) % CPS_RACES;
        if (r == r0) {
            // Flips between 0 and 1; for 0 the unsigned subtraction wraps, and the mask leaves 1.
            s = (s - 1) & 1;
            if (s == s0) {
                pr = (pr + 1) % CPS_PROFESSIONS;
                if (pr == p0)
                    EdAssertFailed("Failed to find any composite assets", __FILE__, __LINE__);
            }
        }
        if (pCheck(p->createFlags, r, s, pr, false)) break;
    }
    LogPrintfA(kLogPerf, "Composite: %s [race %u, sex %u, profession %u]", "Substituting", r, s,
               pr);
    p->race = r;
    p->sex = s;
    p->profession = pr;
}

// The 5-byte skin or hair colour record of the word's field, null when the list is empty.
const uint8_t* pColour(const CICompositePlayer* p, uint32_t value, bool skin) {
    // The field starts as an index into the character's own race; the map functions can redirect
    // it to another index and another race's set.
    uint32_t index = value, set = p->race, n = 0;
    if (skin)
        ConstCharMapSkinColor(value, p->profession, &index, &set);
    else
        ConstCharMapHairColor(value, p->profession, &index, &set);
    const uint8_t* records = skin ? ConstColorSkinGetColors(set, p->sex, p->profession, &n)
                                  : ConstColorHairGetColors(set, p->sex, p->profession, &n);
    // The index wraps as in pEntry: 7 in a list of 5 records selects record 2, ten bytes in. The
    // result points into the colour table, so callers don't free it.
    return n ? records + CONST_COLOR_RECORD_BYTES * (index % n) : nullptr;
}

// The face field counts through the races' faces laid end to end. If the first two races have 5
// and 7 faces, field 6 is race 1, entry 1. A value beyond the last range stays with the
// character's own race, and pEntry wraps it.
uint32_t pFaceId(const CICompositePlayer* p, uint32_t f) {
    uint32_t set = p->race, at = f, start = 0;
    for (uint32_t s = 0; s < CPS_RACES; ++s) {
        const uint32_t c = ConstCharGetAppearanceCount(0, s, p->profession, p->sex);
        if (f < start + c) {
            set = s;
            at = f - start;
            break;
        }
        start += c;
    }
    return pEntry(p->sex ? 10 : 11, set, p->profession, at);
}

uint32_t pHairId(const CICompositePlayer* p, uint32_t style) {
    uint32_t index = style, set = p->race;
    ConstCharMapHairStyle(style, p->profession, &index, &set, p->sex);
    return pEntry(p->sex ? 12 : 13, set, p->profession, index);
}

// Puts a composite into a component, or clears the component for id 0. If its files aren't ready
// yet, the slot's pending bit is set, and Poll marks the slot dirty again once they are.
void pSetComponent(CICompositePlayer* p, CpsComponent* c, uint32_t slot, uint32_t id) {
    if (!id) {
        CpsComponentClear(c);
        return;
    }
    uint32_t wait = 0;
    CpsComponentSet(c, id, p->sex, p->quality, &wait);
    if (wait) p->pending |= 1u << slot;
}

// The face carries two colours, hair in tint A and skin in tint B, so a change of either field has
// to come through here. A missing colour record leaves that tint alone.
void pSetFace(CICompositePlayer* p, const CpsAppearance& a) {
    CpsComponent* c = &p->base[kSlotFace];
    pSetComponent(p, c, kSlotFace, pFaceId(p, a.face));
    if (const uint8_t* hair = pColour(p, a.hairColor, false)) CpsComponentSetTintA(c, hair);
    if (const uint8_t* skin = pColour(p, a.skin, true)) CpsComponentSetTintB(c, skin);
}

void pSetHair(CICompositePlayer* p, const CpsAppearance& a) {
    CpsComponent* c = &p->base[kSlotHair];
    pSetComponent(p, c, kSlotHair, pHairId(p, a.hairStyle));
    if (const uint8_t* hair = pColour(p, a.hairColor, false)) CpsComponentSetTintA(c, hair);
}

// With parts set, loads the composites of slots 3-6 and tints them. Without it the composites stay
// and only the skin tint changes, on the face as well, since pSetFace isn't part of that step.
// Slots without a composite are skipped.
void pSetSkin(CICompositePlayer* p, const CpsAppearance& a, bool parts) {
    const uint8_t* skin = pColour(p, a.skin, true);
    for (uint32_t i = 0; i < 4; ++i) {
        CpsComponent* c = &p->base[kBaseSlots[i]];
        if (parts)
            pSetComponent(p, c, kBaseSlots[i], pFirst(kBaseLists[i], p->race, p->profession));
        if (skin && c->compositeId) CpsComponentSetTintB(c, skin);
    }
    if (!parts && skin && p->base[kSlotFace].compositeId)
        CpsComponentSetTintB(&p->base[kSlotFace], skin);
}

// Both helpers apply the mask to base parts and worn items alike: 0x1 is the face slot, 0x7 is
// slots 0 to 2.
void pHide(CICompositePlayer* p, uint16_t mask) { CpsPlayerSetVisibility(p, 0, mask, 0, mask); }
void pShow(CICompositePlayer* p, uint16_t mask) { CpsPlayerSetVisibility(p, mask, 0, mask, 0); }

// Composites that hide the face slot while they sit in item record 8.
bool pHeadHides(uint32_t id) {
    return id == 2795 || id == 2784 || id == 2804 || id == 3548 || id == 3668;
}

// Only marks the slot dirty; the caller must queue the job that rebuilds the model.
void pClearItemComponent(CICompositePlayer* p, uint32_t slot) {
    CpsComponentClear(&p->items[slot]);
    p->geomDirty |= uint16_t(1u << slot);
    p->texDirty |= uint16_t(1u << slot);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

uint32_t CpsPlayerHasAssets(uint32_t createFlags) {
    // Stops at the first combination that passes, which is also what pFindAssets needs to find a
    // substitute.
    for (uint32_t pr = 0; pr < CPS_PROFESSIONS; ++pr)
        for (uint32_t r = 0; r < CPS_RACES; ++r)
            for (uint32_t sex = 0; sex < 2; ++sex)
                if (pCheck(createFlags, r, sex, pr, false)) return 1;
    return 0;
}

// Decodes the word, settles on a combination with assets, creates the skeleton model with its
// textures and loads the base parts. Geometry and painting follow later in Poll, through the
// queued job. The handle in outModel is the caller's to close.
CICompositePlayer* CpsPlayerCreate(uint32_t createFlags, uint32_t quality, uint32_t appearance,
                                   const Vector3* position, HModel* outModel, float* outScale) {
    ASSERT(quality < 2 && position != nullptr);
    CICompositePlayer* p = new CICompositePlayer;
    p->appearance = appearance;
    p->quality = quality;
    p->createFlags = createFlags;
    // 0xFF means the slot has no geometry part; GetItemClassFlags returns 0 for it until Poll has
    // filled in the index.
    std::memset(p->partOfSlot, 0xFF, sizeof(p->partOfSlot));
    CpsAppearance a;
    if (!CpsAppearanceDecode(appearance, &a))
        LogPrintfA(kLogError, "Composite: appearance word %#x names race %u, profession %u",
                   appearance, a.race, a.profession);
    // Out of range fields start the search at race 0 and profession 0.
    p->race = a.race < CPS_RACES ? a.race : 0;
    p->profession = a.profession < CPS_PROFESSIONS ? a.profession : 0;
    p->sex = a.sex;
    // Must run before the skeleton lookup, the scale and the base parts, which all use the race,
    // sex and profession it may replace.
    pFindAssets(p);

    // Entries 0-2 are the composite textures that get painted and entry 4 is the environment cube;
    // 3 and 5 stay null.
    HGrTexture slots[6] = {};
    for (uint32_t b = 0; b < 3; ++b)
        slots[b] = CpsCreateCompositeTexture(b, quality, CPS_TEX_LOCKABLE);
    slots[4] = MapGetEnvironmentTexture(1);
    if (!slots[4]) {
        char16_t name[4];
        FileMakeName(kFallbackCubeFile, name);
        slots[4] = GrTextureCubeCreateFromFile(name, 0);
    }
    char16_t skeleton[4];
    // pFindAssets accepted this combination only because its skeleton has geometry, so the file id
    // isn't 0 here.
    FileMakeName(pGeometry(pSkeleton(createFlags, p->race, p->sex, p->profession), p->sex),
                 skeleton);
    p->model = ModelCreateComposite(
        skeleton, position, (createFlags & CPS_CREATE_MODEL_FLAG_10) ? 0x110 : 0x100, slots);
    ASSERTMSG(p->model != nullptr, "CpsPlayerCreate: no model");
    // These are only the local handles; later painting reaches the textures through the model.
    for (HGrTexture& t : slots)
        if (t) HandleClose(t);

    const float scale = CpsHeightScale(appearance, p->sex, p->profession);
    ModelSetScale(p->model, scale);
    if (outScale) *outScale = scale;

    pSetFace(p, a);
    pSetHair(p, a);
    pSetSkin(p, a, true);
    CpsQueueJob(p);
    if (outModel) *outModel = HandleDuplicate(p->model);
    return p;
}

// Clears both component arrays, worn items before base parts.
CICompositePlayer::~CICompositePlayer() {
    for (uint32_t i = CPS_COMPONENT_SLOTS; i-- > 0;) CpsComponentClear(&items[i]);
    for (uint32_t i = CPS_COMPONENT_SLOTS; i-- > 0;) CpsComponentClear(&base[i]);
}

// Updates only what differs between the old and new word. Returns 0 and changes nothing when race,
// sex or profession differ, because the skeleton depends on them; the caller then needs a new
// composite. An identical word returns 1 at once. outScale is written only when the update goes
// ahead.
uint32_t CpsPlayerSetAppearance(CICompositePlayer* p, uint32_t appearance, float* outScale) {
    ASSERT(p != nullptr);
    CpsAppearance now, was;
    CpsAppearanceDecode(appearance, &now);
    CpsAppearanceDecode(p->appearance, &was);
    if (appearance == p->appearance) return 1;
    // Compares the two decoded words rather than p's fields, which may hold a substituted
    // combination.
    if (now.profession != was.profession || now.race != was.race || now.sex != was.sex) return 0;
    const float scale = CpsHeightScale(appearance, p->sex, p->profession);
    if (now.height != was.height) ModelSetScale(p->model, scale);
    if (outScale) *outScale = scale;
    if (now.skin != was.skin) {
        pSetSkin(p, now, false);
        // Skin shows on the face and body parts, so every slot is repainted.
        p->texDirty = 0xFFFF;
    }
    if (now.face != was.face || now.hairColor != was.hairColor || now.skin != was.skin) {
        pSetFace(p, now);
        p->texDirty |= 1u << kSlotFace;
        // A colour change alone needs a repaint but no new geometry; only another face does.
        if (now.face != was.face) p->geomDirty |= 1u << kSlotFace;
    }
    if (now.hairColor != was.hairColor || now.hairStyle != was.hairStyle) {
        pSetHair(p, now);
        p->texDirty |= 1u << kSlotHair;
        if (now.hairStyle != was.hairStyle) p->geomDirty |= 1u << kSlotHair;
    }
    // Geometry bits are set above only together with texture bits, so this one test is enough. A
    // change of height alone queues nothing, as the scale went straight to the model.
    if (p->texDirty) CpsQueueJob(p);
    p->appearance = appearance;
    return 1;
}

// ---- Items ---------------------------------------------------------------------------

void SetItem(CICompositePlayer* p, uint32_t compositeId, uint32_t colour, uint32_t flags,
             uint32_t dyeCount) {
    ASSERT(p != nullptr);
    // Ids come from item data: one beyond the table names nothing.
    if (!CpsDataIsComposite(compositeId)) {
        LogPrintfA(kLogError, "Composite item %u is not in the composite table", compositeId);
        return;
    }
    const CpsCompositeDef* def = CpsDataGetComposite(compositeId);
    if (CpsHeaderProfession(def->header) != p->profession) {
        LogPrintfA(kLogError, "Composite item %u is not compatible with character profession %u",
                   compositeId, p->profession);
        return;
    }
    if (def->header & CPS_HEADER_DEV) {
        LogPrintfA(kLogError,
                   "Composite::ValidateComposite(): Composite item %u marked with DEV flag used in "
                   "LIVE build",
                   compositeId);
        return;
    }
    const uint32_t kind = CpsHeaderKind(def->header);
    // Kinds from 20 up aren't looked up and get 8 instead, which stands for no component.
    const uint32_t slot = kind < 20 ? ConstCompositeGetSlot(kind) : 8;
    if (slot >= CPS_COMPONENT_SLOTS) {
        LogPrintfA(kLogError,
                   "CICompositePlayer::SetItem(): Undefined component for composite item %u.",
                   compositeId);
        return;
    }
    CpsComponent* c = &p->items[slot];
    // The same composite again skips the reload and the geometry, leaving a new tint and a
    // repaint. RefreshItem relies on this to recolour an item cheaply.
    if (c->compositeId != compositeId) {
        pSetComponent(p, c, slot, compositeId);
        p->geomDirty |= uint16_t(1u << slot);
    }
    if (!ConstItemColorIsDefault(colour, flags)) {
        ConstTint t;
        ConstItemColorGetTint(colour, flags, dyeCount, &t);
        CpsComponentSetTints(c, t.brightness, t.contrast, t.hue, t.saturation, t.value);
    }
    // The costume lookups take the profession less one, so profession 0 is left out; it would wrap
    // to a huge index.
    if (p->profession >= 1) {
        if (ConstCostumeFindBody(compositeId, p->profession - 1) == 15) pHide(p, 0x7);
        const uint32_t head = ConstCostumeFindHead(compositeId, p->profession - 1);
        if (head == 10 || head == 12 || head == 13 || head == 16 || head == 17) pHide(p, 0x1);
    }
    p->texDirty |= uint16_t(1u << slot);
    CpsQueueJob(p);
}

// Goes from equipment slot to composite kind to component slot to part index, and reads the flags
// of that part. Non-composite items are left to the base class.
uint32_t CICompositePlayer::GetItemClassFlags(uint32_t slot) {
    ASSERT(slot < CPS_EQUIP_SLOTS);
    if (!(item[slot].flags & CPS_ITEM_COMPOSITE)) return CIComposite::GetItemClassFlags(slot);
    const uint32_t id = item[slot].fileId;
    const uint32_t kind = CpsGetKind(id);
    const uint32_t cs = kind < 20 ? ConstCompositeGetSlot(kind) : 8;
    if (cs >= CPS_COMPONENT_SLOTS) {
        LogPrintfA(kLogError,
                   "CICompositePlayer::GetItemClassFlags(): Undefined component for composite "
                   "item %u.",
                   id);
        return 0;
    }
    // The part index is the one stored by the last Poll that rebuilt; a slot whose item has no
    // geometry still holds 0xFF and gives 0.
    return partOfSlot[cs] < 16 ? partFlags[partOfSlot[cs]] : 0;
}

// Records 7 and 8 also decide what shows in component slots 0-2; the other records are just set,
// or attached by the base class.
void CICompositePlayer::AttachItem(uint32_t slot) {
    const CpsItemRecord& rec = item[slot];
    if (slot == 7 || slot == 8) {
        // A new item in record 8 may use slot 1 or 2, so both are emptied first and nothing of the
        // previous item stays in the other one.
        if (slot == 8) {
            pClearItemComponent(this, 1);
            pClearItemComponent(this, 2);
            CpsQueueJob(this);
        }
        if (rec.flags & CPS_ITEM_COMPOSITE)
            SetItem(this, rec.fileId, rec.colour, rec.flags, rec.dyeCount);
        // Composite 2801 in record 7 hides slots 0-2 whatever record 8 holds, so it is tested
        // first. Otherwise all three are shown, and only then may the item in record 8 hide the
        // face slot.
        if (item[7].fileId == 2801) {
            pHide(this, 0x7);
            return;
        }
        pShow(this, 0x7);
        if (pHeadHides(item[8].fileId)) pHide(this, 0x1);
        return;
    }
    if (rec.flags & CPS_ITEM_COMPOSITE)
        SetItem(this, rec.fileId, rec.colour, rec.flags, rec.dyeCount);
    else
        CIComposite::AttachItem(slot);
}

void CICompositePlayer::RefreshItem(uint32_t slot) {
    const CpsItemRecord& rec = item[slot];
    if (rec.flags & CPS_ITEM_COMPOSITE)
        SetItem(this, rec.fileId, rec.colour, rec.flags, rec.dyeCount);
    else
        CIComposite::RefreshItem(slot);
}

// Reads the record of the item being taken off, so the record must still be filled in when this is
// called.
void CICompositePlayer::RemoveItem(uint32_t slot) {
    const CpsItemRecord& rec = item[slot];
    if (rec.flags & CPS_ITEM_COMPOSITE) {
        const uint32_t kind = CpsGetKind(rec.fileId);
        const uint32_t cs = kind < 20 ? ConstCompositeGetSlot(kind) : 8;
        // Clears the component only if it still holds this item; another composite may have taken
        // the slot since.
        if (cs < CPS_COMPONENT_SLOTS && items[cs].compositeId == rec.fileId) {
            pClearItemComponent(this, cs);
            // Slots 1 and 2 are emptied together, mirroring AttachItem, which clears both for
            // record 8.
            if (cs == 2) pClearItemComponent(this, 1);
            if (cs == 1) pClearItemComponent(this, 2);
            CpsQueueJob(this);
        }
    } else if (slot != 7 && slot != 8) {
        CIComposite::RemoveItem(slot);
    }
    if (slot == 7) {
        // Undoes the hiding by 2801, then hides the face slot again if the item in record 8 calls
        // for it.
        if (rec.fileId == 2801) pShow(this, 0x7);
        if (pHeadHides(item[8].fileId)) pHide(this, 0x1);
    } else if (slot == 8) {
        // The reverse case: the face comes back, unless 2801 is still worn in record 7 and keeps
        // slots 0-2 hidden.
        if (pHeadHides(rec.fileId)) pShow(this, 0x1);
        if (item[7].fileId == 2801) pHide(this, 0x7);
    }
}

// With CPS_CREATE_READY_ITEMS a linked model is accepted only once it is ready; without it, at
// once.
uint32_t CICompositePlayer::AcceptLinkedModel(HModel m) {
    return (createFlags & CPS_CREATE_READY_ITEMS) ? ModelIsReady(m) : 1u;
}

uint32_t CICompositePlayer::GetProfession() { return profession; }

// Turns the dirty bits into geometry and paint. It first marks slots whose files have arrived,
// then gathers the visible parts' geometry while painting dirty slots, and hands the file list to
// the model. Returns 1 when no slot is waiting for files, 0 while one is.
uint32_t CICompositePlayer::Poll() {
    // A repaint already requested for one of slots 0-2 is widened to all three: 0x2 becomes 0x7.
    if (texDirty & 0x7) texDirty |= 0x7;
    CIComposite::Poll();
    for (uint32_t s = 0; s < CPS_COMPONENT_SLOTS; ++s) {
        if (!(pending & 1u << s)) continue;
        uint32_t a = 0, b = 0;
        if (base[s].compositeId) CpsComponentPoll(&base[s], &a);
        if (items[s].compositeId) CpsComponentPoll(&items[s], &b);
        // The slot stays pending until neither its base part nor its item has to wait.
        if (a || b) continue;
        pending &= ~(1u << s);
        geomDirty |= uint16_t(1u << s);
        texDirty |= uint16_t(1u << s);
    }
    // Nothing to rebuild, so partOfSlot keeps the indices of the last build.
    if (!geomDirty && !texDirty) return pending == 0;
    std::memset(partOfSlot, 0xFF, sizeof(partOfSlot));
    uint32_t files[16];
    uint32_t n = 0;
    for (uint32_t s = 0; s < CPS_COMPONENT_SLOTS; ++s) {
        const bool paint = (texDirty & 1u << s) != 0;
        const bool baseShown = (baseOn & 1u << s) && base[s].compositeId;
        const bool itemShown = (itemOn & 1u << s) && items[s].compositeId;
        uint32_t keep = 0;
        const uint32_t itemGeometry = itemShown ? CpsComponentGetGeometry(&items[s], &keep) : 0;
        if (baseShown) {
            // An item's geometry replaces the base part's unless keep is set. With 3 files listed
            // so far and keep set, the base goes in at 3 and the item at 4; without keep the item
            // takes 3. An item without geometry leaves the base part's in place.
            if ((!itemShown || !itemGeometry || keep) && base[s].geometry)
                files[n++] = base[s].geometry;
            // The base is painted before the item, so the item's pixels land on top.
            if (paint) CpsComponentBlit(&base[s], model, profession, sex, s, quality);
        }
        if (itemShown) {
            if (itemGeometry) {
                // Must be stored before n moves on: it is the item's position in files, and
                // GetItemClassFlags uses it as the index into partFlags.
                partOfSlot[s] = uint8_t(n);
                files[n++] = itemGeometry;
            }
            if (paint) CpsComponentBlit(&items[s], model, profession, sex, s, quality);
        }
    }
    // Files are set only when geometry changed; a pure repaint leaves the model's parts alone.
    if (n && geomDirty) ModelSetCompositeFiles(model, n, files, partFlags);
    geomDirty = texDirty = 0;
    return pending == 0;
}

// ---- Clearing, visibility, capes and info ----------------------------------------------

void CpsPlayerClearItems(CICompositePlayer* p) {
    ASSERT(p != nullptr);
    for (CpsComponent& c : p->items) CpsComponentClear(&c);
    p->geomDirty = p->texDirty = 0xFFFF;
    CpsQueueJob(p);
}

void CpsPlayerSetVisibility(CICompositePlayer* p, uint32_t showBase, uint32_t hideBase,
                            uint32_t showItems, uint32_t hideItems) {
    ASSERT(p != nullptr);
    // Hide is applied before show, so a bit given in both masks ends up visible.
    const uint16_t b = uint16_t((p->baseOn & ~hideBase) | showBase);
    const uint16_t i = uint16_t((p->itemOn & ~hideItems) | showItems);
    // Only slots whose visibility really changed become dirty: hiding 0x7 when bit 0 is already
    // hidden in both masks marks just 0x6.
    const uint16_t changed = uint16_t((b ^ p->baseOn) | (i ^ p->itemOn));
    p->baseOn = b;
    p->itemOn = i;
    p->geomDirty |= changed;
    p->texDirty |= changed;
    CpsQueueJob(p);
}

// Needs a team colour or an emblem. The cape is a base part from list 9; repeated calls with the
// same composite keep its geometry and only paint again.
void CpsPlayerSetCape(CICompositePlayer* p, uint32_t teamColor, const CpsCapeEmblem* emblem) {
    ASSERT(p != nullptr && (teamColor != 0 || emblem != nullptr));
    CpsComponent* c = &p->base[kSlotCape];
    const uint32_t id = pFirst(9, p->race, p->profession);
    if (c->compositeId != id) {
        pSetComponent(p, c, kSlotCape, id);
        p->geomDirty |= 1u << kSlotCape;
    }
    HGrTexture cape = nullptr;
    ModelGetTexture(p->model, CPS_BLIT_CAPE, &cape, nullptr);
    // Painting goes straight into the model's cape texture, whose handle is closed afterwards. A
    // model without one skips this.
    if (cape) {
        CpsPaintCape(cape, p->quality, teamColor, emblem);
        HandleClose(cape);
    }
    p->texDirty |= 1u << kSlotCape;
    CpsQueueJob(p);
}

void CpsPlayerRemoveCape(CICompositePlayer* p) {
    ASSERT(p != nullptr);
    // Without a cape there is nothing to rebuild, so no job is queued.
    if (!p->base[kSlotCape].compositeId) return;
    CpsComponentClear(&p->base[kSlotCape]);
    p->geomDirty |= 1u << kSlotCape;
    p->texDirty |= 1u << kSlotCape;
    CpsQueueJob(p);
}

void CpsPlayerGetInfo(CICompositePlayer* p, CpsCompositeInfo* out) {
    ASSERT(p != nullptr && out != nullptr);
    std::memset(out, 0, sizeof(*out));
    out->appearance = p->appearance;
    // Fills the output without gaps in this fixed order. Empty records and non-composite items are
    // skipped, so a position in out doesn't tell the equipment slot.
    for (uint32_t slot : {4u, 2u, 6u, 3u, 5u}) {
        const CpsItemRecord& r = p->item[slot];
        if (!r.fileId || !(r.flags & CPS_ITEM_COMPOSITE)) continue;
        const uint32_t k = out->count++;
        out->ids[k] = r.fileId;
        out->colors[k] = r.colour;
        // Stays 0 without a custom colour. With one it is never 0, because a missing count is
        // reported as 43.
        out->dyeCounts[k] =
            (r.flags & CPS_ITEM_CUSTOM_COLOR) ? (r.dyeCount ? r.dyeCount : 43u) : 0u;
    }
}

// Returns the item's geometry file, or 0 after logging. The whole item model in value 10 wins;
// otherwise the character's sex chooses, and a null p means sex 0.
uint32_t GetCompositeGeometry(uint32_t compositeId, CICompositePlayer* p) {
    if (!CpsDataIsComposite(compositeId) ||
        CpsHeaderKind(CpsDataGetComposite(compositeId)->header) < CPS_KIND_ITEM) {
        LogPrintfA(kLogError,
                   "CICompositePlayer::GetCompositeGeometry(): Composite id %u is not an item.",
                   compositeId);
        return 0;
    }
    const uint32_t* v = CpsDataGetComposite(compositeId)->values;
    const uint32_t file = v[10] ? v[10] : v[(p && p->sex) ? 5 : 0];
    if (!file)
        LogPrintfA(kLogError,
                   "CICompositePlayer::GetCompositeGeometry(): Composite id %u does not have a "
                   "geometry file.",
                   compositeId);
    return file;
}

// ---- Stand-alone item models ----------------------------------------------------------

namespace {

HModel pEmptyModel(const Vector3* position) { return ModelCreate(u"", position, 0, nullptr); }

}  // namespace

// Builds a model of one item without a character. A whole item model is used as it is, with no
// tint; otherwise the item's geometry goes on a skeleton and its textures are painted. Where a
// file is missing the result is an empty model.
HModel CreateItemModel(CICompositePlayer* p, uint32_t itemId, const Vector3* position) {
    ASSERT(position != nullptr);
    const CpsItemRecord rec = *ItCliItemGetData(itemId);
    ASSERTMSG(rec.flags & CPS_ITEM_COMPOSITE, "CreateItemModel: not a composite item");
    const uint32_t id = rec.fileId;
    if (!CpsDataIsComposite(id) || CpsHeaderKind(CpsDataGetComposite(id)->header) < CPS_KIND_ITEM) {
        LogPrintfA(kLogError,
                   "CICompositePlayer::CreateItemModel(): Composite id %u is not an item.", id);
        return pEmptyModel(position);
    }
    const CpsCompositeDef* def = CpsDataGetComposite(id);
    if (def->values[10]) {
        char16_t name[4];
        FileMakeName(def->values[10], name);
        return ModelCreate(name, position, 0, nullptr);
    }
    uint32_t sex = p && p->sex ? 1u : 0u;
    // If there is no geometry for the wanted sex, the other one is tried. The skeleton, the
    // component and the paint below all use the sex settled here.
    if (!def->values[sex ? 5 : 0]) sex ^= 1;
    const uint32_t geometry = def->values[sex ? 5 : 0];
    if (!geometry) {
        LogPrintfA(kLogError,
                   "CICompositePlayer::CreateItemModel(): No geometry defined for composite id %u.",
                   id);
        return pEmptyModel(position);
    }
    // Professions 11-15 of the header's 4 bits name none: no skeleton, no rectangles.
    const uint32_t profession = CpsHeaderProfession(def->header);
    const uint32_t chapter =
        profession < CPS_PROFESSIONS ? ConstCharGetProfessionChapter(profession) : 0;
    // Chapters count from 1 and races from 0, so chapter 2 looks up race 1; chapter 0 uses race 0.
    const uint32_t skeleton =
        profession < CPS_PROFESSIONS ? pFirst(1, chapter ? chapter - 1 : 0, profession) : 0;
    const uint32_t skeletonFile = pGeometry(skeleton, sex);
    if (!skeletonFile) {
        LogPrintfA(kLogError, "Composite: Failed to find skeleton for composite item %u", id);
        return pEmptyModel(position);
    }
    HGrTexture slots[6] = {};
    // Only this texture slot is filled, at quality 1, the same quality that the component and the
    // blit below are given.
    slots[CPS_BLIT_FACE] = CpsCreateCompositeTexture(CPS_BLIT_FACE, 1, CPS_TEX_LOCKABLE);
    char16_t name[4];
    FileMakeName(skeletonFile, name);
    HModel model = ModelCreateComposite(name, position, 1, slots);
    HandleClose(slots[CPS_BLIT_FACE]);
    ModelSetCompositeFiles(model, 1, &geometry, nullptr);
    // A temporary component carries the item's textures and tint just long enough to paint the
    // model, and is cleared before returning.
    CpsComponent c;
    CpsComponentSet(&c, id, sex, 1, nullptr);
    if (!ConstItemColorIsDefault(rec.colour, rec.flags)) {
        ConstTint t;
        ConstItemColorGetTint(rec.colour, rec.flags, rec.dyeCount, &t);
        CpsComponentSetTints(&c, t.brightness, t.contrast, t.hue, t.saturation, t.value);
    }
    const uint32_t kind = CpsHeaderKind(def->header);
    const uint32_t slot = kind < 20 ? ConstCompositeGetSlot(kind) : 8;
    // An item whose kind has no component slot keeps its geometry but isn't painted.
    if (slot < CPS_COMPONENT_SLOTS) CpsComponentBlit(&c, model, profession, sex, slot, 1);
    CpsComponentClear(&c);
    return model;
}
