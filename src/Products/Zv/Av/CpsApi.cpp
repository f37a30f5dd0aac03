// The composite API: start-up load, clean-up and composite data queries.
#include "Products/Zv/Av/CpsApi.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlUiTex.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"
#include "Products/Zv/Av/CpsCache.h"
#include "Products/Zv/Av/CpsData.h"

namespace {

enum CpsManifestForm : uint32_t { kFormFull = 0, kFormHalf = 1 };

constexpr const char* kPlayerType = "HCompositePlayer";
constexpr const char* kMonsterType = "HComposite";

struct CpsApiState {
    CIComposite* player = nullptr;  // one reference, or none
};

CpsApiState& pState() {
    static CpsApiState s;
    return s;
}

CIComposite* pResolve(HComposite h) {
    ASSERTMSG(h != nullptr, "composite handle required");
    return static_cast<CIComposite*>(HandleGet(h, HANDLE_KEY_COMPOSITE));
}

// The handle's composite, or the local player's for 0 (null when none is set).
CIComposite* pResolveOrPlayer(HComposite h) { return h ? pResolve(h) : pState().player; }

// Null passes through as null, so a caller can treat "no local player" with a plain if; a
// composite of another type trips the assertion instead.
CICompositePlayer* pPlayer(CIComposite* c) {
    if (!c) return nullptr;
    CICompositePlayer* p = dynamic_cast<CICompositePlayer*>(c);
    ASSERTMSG(p != nullptr, "composite handle is not a player composite");
    return p;
}

void pAddCompositeFiles(const CpsCompositeDef* def, uint32_t form, Array<uint32_t>* manifest) {
    // Composites with the dev bit add no files to a manifest, in either form.
    if (def->header & CPS_HEADER_DEV) return;
    for (uint32_t k = 0; k < CPS_VALUES; ++k) {
        uint32_t id = def->values[k];
        if (id == 0) continue;
        // The half-resolution file has the id after the full one: for a value of 5000 the half
        // form appends 5001 in a half-resolution slot and 5000 in any other slot. The full form
        // appends 5000 in both cases.
        manifest->Append(form == kFormHalf && CpsDataIsHalfResSlot(k) ? id + 1 : id);
    }
}

}  // namespace

void CpsLoadData() { CpsDataLoad(CPS_DATA_FILE_ID); }

void CpsCloseAll() {
    CpsCacheClear();
    // Goes through the setter so that the reference held in the state is released, not just
    // overwritten.
    CpsSetPlayerComposite(nullptr);
}

void CpsPoll(uint32_t) { CpsPollJobs(); }

void CpsSetPlayerComposite(HComposite composite) {
    CIComposite* next = composite ? pResolve(composite) : nullptr;
    // The new reference is taken before the old one is released. If the same composite is set
    // again, the reverse order could drop its last reference and leave the state pointing at a
    // destroyed object.
    if (next) next->AddRef();
    CIComposite* old = pState().player;
    // Stored before the release below, so code that runs as the old composite goes away already
    // finds the new player here.
    pState().player = next;
    if (old) old->Release();
}

HComposite CpsCreatePlayer(uint32_t createFlags, uint32_t quality, uint32_t appearance,
                           const Vector3* position, HModel* outModel, float* outScale) {
    // Composite data without any player assets for these flags comes from the
    // archive: no composite (and no model) rather than stopping the client.
    if (!CpsPlayerHasAssets(createFlags)) {
        LogPrintfA(kLogError, "Composite: no player assets for creation flags %u", createFlags);
        // The caller's model is cleared along with the null result; outScale is not written on
        // this path.
        if (outModel) *outModel = nullptr;
        return nullptr;
    }
    CICompositePlayer* p =
        CpsPlayerCreate(createFlags, quality, appearance, position, outModel, outScale);
    return HandleCreate(p, kPlayerType, HANDLE_KEY_COMPOSITE, nullptr, nullptr);
}

uint32_t CpsCanCreatePlayer(uint32_t createFlags) { return CpsPlayerHasAssets(createFlags); }

HComposite CpsCreateAgentComposite(uint32_t agentId, uint32_t classId, const Vector3* position,
                                   HModel* outModel, float* outScale) {
    CICompositeMonster* m =
        CpsMonsterCreateForAgent(agentId, classId, position, outModel, outScale);
    return HandleCreate(m, kMonsterType, HANDLE_KEY_COMPOSITE, nullptr, nullptr);
}

HComposite CpsCreateComposite(uint32_t modelFileId, uint32_t extraFileId, const Vector3* position,
                              HModel* outModel, float* outScale) {
    CICompositeMonster* m = CpsMonsterCreateFromFile(modelFileId, extraFileId, position, outModel);
    // The file-based creation above takes no scale argument, so the caller is given the neutral
    // 1.0.
    if (outScale) *outScale = 1.0f;
    return HandleCreate(m, kMonsterType, HANDLE_KEY_COMPOSITE, nullptr, nullptr);
}

HModel CpsGetModel(HComposite composite) { return CpsGetModel(pResolve(composite)); }

void CpsSetSlotItem(HComposite composite, uint32_t slot, uint32_t itemId, uint32_t colour) {
    CpsSetSlotItem(pResolve(composite), slot, itemId, colour);
}

uint32_t CpsGetSlotItem(HComposite composite, uint32_t slot) {
    return CpsGetSlotItem(pResolve(composite), slot);
}

HModel CpsGetSlotModel(HComposite composite, uint32_t slot) {
    return CpsGetLinkModel(pResolve(composite), slot);
}

uint32_t CpsGetSlotClassFlags(HComposite composite, uint32_t slot) {
    ASSERT(slot < CPS_EQUIP_SLOTS);
    return pResolve(composite)->GetItemClassFlags(slot);
}

void CpsSetAgentGeometry(HComposite composite, uint32_t agentId) {
    ASSERT(agentId != 0);
    CpsSetGeometryFromAgent(pResolve(composite), agentId);
}

void CpsEquipItem(HComposite composite, uint32_t compositeId, uint32_t colour, uint32_t dyeCount) {
    ASSERT(compositeId != 0);
    // With handle 0 and no local player set, the call does nothing. A nonzero dyeCount also marks
    // the colour as custom; with 0 the item is set without that flag, though colour is still
    // passed on.
    if (CICompositePlayer* p = pPlayer(pResolveOrPlayer(composite)))
        SetItem(p, compositeId, colour, dyeCount ? CPS_ITEM_CUSTOM_COLOR : 0u, dyeCount);
}

void CpsClearItems(HComposite composite) {
    if (CICompositePlayer* p = pPlayer(pResolveOrPlayer(composite))) CpsPlayerClearItems(p);
}

uint32_t CpsSetAppearance(HComposite composite, uint32_t appearance, float* outScale) {
    CICompositePlayer* p = pPlayer(pResolveOrPlayer(composite));
    // Unlike CpsEquipItem and CpsClearItems, this one requires a composite: its result comes from
    // the player object, so there is no quiet way out for an unset local player.
    ASSERTMSG(p != nullptr, "CpsSetAppearance: no composite");
    return CpsPlayerSetAppearance(p, appearance, outScale);
}

uint32_t CpsGetCompositeInfo(HComposite composite, CpsCompositeInfo* out) {
    ASSERT(out != nullptr);
    // A player shown as another character (no player assets) has no player info.
    CIComposite* c = pResolveOrPlayer(composite);
    // Cast here and not through pPlayer, whose assertion would stop on a composite that is not a
    // player's; for this query that is an ordinary case, answered with 0 and a cleared struct.
    CICompositePlayer* p = c ? dynamic_cast<CICompositePlayer*>(c) : nullptr;
    if (!p) {
        *out = {};
        return 0;
    }
    CpsPlayerGetInfo(p, out);
    return 1;
}

void CpsSetVisibility(HComposite composite, uint32_t showBase, uint32_t hideBase,
                      uint32_t showItems, uint32_t hideItems) {
    CpsPlayerSetVisibility(pPlayer(pResolve(composite)), showBase, hideBase, showItems, hideItems);
}

void CpsSetCapeColor(HComposite composite, uint32_t teamColor) {
    ASSERT(teamColor != 0);
    // The same call as for an emblem cape, with a null emblem: the team colour alone describes the
    // cape, hence the check that it is nonzero.
    CpsPlayerSetCape(pPlayer(pResolve(composite)), teamColor, nullptr);
}

void CpsSetCapeEmblem(HComposite composite, const CpsCapeEmblem* emblem, uint32_t teamColor) {
    // Either part may be absent, but not both, as nothing would be left to paint.
    ASSERT(emblem != nullptr || teamColor != 0);
    CpsPlayerSetCape(pPlayer(pResolve(composite)), teamColor, emblem);
}

void CpsRemoveCape(HComposite composite) { CpsPlayerRemoveCape(pPlayer(pResolve(composite))); }

uint32_t CpsGetItemGeometry(uint32_t compositeId) {
    CIComposite* c = pState().player;
    // The local player may be unset or shown as a composite of another type; both reach the lookup
    // as a null player.
    return GetCompositeGeometry(compositeId, c ? dynamic_cast<CICompositePlayer*>(c) : nullptr);
}

HModel CpsCreateItemModel(uint32_t itemId, const Vector3* position) {
    ASSERT(itemId != 0);
    CIComposite* c = pState().player;
    return CreateItemModel(c ? dynamic_cast<CICompositePlayer*>(c) : nullptr, itemId, position);
}

void CpsItemChanged(uint32_t itemId) { CpsRefreshItem(itemId); }

HGrTexture LoadUiTexture(uint32_t id, uint32_t itemFlags, uint32_t colour, uint32_t dyeCount) {
    // Without the composite flag the id is itself the model file id; with it, the file is looked
    // up for the local player's composite.
    uint32_t file = id;
    if (itemFlags & CPS_ITEM_COMPOSITE) {
        CIComposite* c = pState().player;
        file = GetCompositeGeometry(id, c ? dynamic_cast<CICompositePlayer*>(c) : nullptr);
    }
    // Catches a composite without geometry (0) as well as an id outside the range of file ids,
    // before a file name is made from it.
    if (file == 0 || file > FILE_ID_MAX) {
        LogPrintfA(kLogError, "LoadUiTexture(): Composite %u does not have geometry.", id);
        const uint8_t white[4] = {255, 255, 255, 255};
        return GrTextureCreateSolidColorDefault(white);
    }
    char16_t name[4];
    FileMakeName(file, name);
    HGrTexture texture = nullptr, mask = nullptr;
    ModelLoadUiTextures(name, &texture, 0x70, &mask, 2);
    if (!texture) {
        if (mask) HandleClose(mask);
        char16_t missing[4];
        FileMakeName(54560, missing);
        texture = GrTextureCreateFromFile(missing, 0x70);
        FileMakeName(54561, missing);
        mask = GrTextureCreateFromFile(missing, 0x70);
        LogPrintfA(kLogError, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", file);
    }
    // Without a mask there is no telling which parts take the colour, and a default colour changes
    // nothing, so the untinted texture is the icon and only the mask needs closing.
    if (!mask || ConstItemColorIsDefault(colour, itemFlags)) {
        if (mask) HandleClose(mask);
        return texture;
    }
    ConstTint t;
    ConstItemColorGetTint(colour, itemFlags, dyeCount, &t);
    HGrTexture tinted = GrTextureDuplicate(texture);
    GrTextureAdjustColor(tinted, t.brightness, t.contrast, t.hue, t.saturation, t.value);
    const uint32_t origin[2] = {0, 0};
    // The mask's alpha goes into the tinted texture before the blend, which uses it to decide how
    // far the tint shows at each pixel.
    GrTextureCopy(tinted, mask, origin, IMG_BLT_ALPHA_ONLY);
    const uint32_t size[2] = {64, 64};
    HGrTexture icon = GrTextureCreateEmpty(IMG_FORMAT_DXT3, size, 0, 0x70);
    // The plain texture goes in first as the base; the tinted colours are then blended over it. In
    // the other order this copy would cover the tint.
    GrTextureCopy(icon, texture, origin, 0);
    GrTextureCopy(icon, tinted, origin, IMG_BLT_BLEND | IMG_BLT_COLOR_ONLY);
    // The icon holds its own pixels by now, so the three working textures can be closed.
    HandleClose(texture);
    HandleClose(tinted);
    HandleClose(mask);
    return icon;
}

HGrTexture CpsLoadUiTextureById(uint32_t compositeId) {
    ASSERT(compositeId != 0);
    // The id names a composite: looked up as one (bit 2), not as a model file.
    return LoadUiTexture(compositeId, CPS_ITEM_COMPOSITE | CPS_ITEM_CUSTOM_COLOR, 0, 0);
}

HGrTexture CpsLoadItemUiTexture(uint32_t itemId) {
    ASSERT(itemId != 0);
    const ItCliItemData* d = ItCliItemGetData(itemId);
    // The item's own flags decide whether its fileId is read as a composite id or as a model file
    // id.
    return LoadUiTexture(d->fileId, d->flags, d->colour, d->dyeCount);
}

HGrTexture CpsLoadUiTextureFlags(uint32_t id, uint32_t itemFlags) {
    // Id 0 is accepted for a plain model file, where LoadUiTexture answers with the white texture;
    // as a composite id it is a caller's error.
    ASSERT(id != 0 || !(itemFlags & CPS_ITEM_COMPOSITE));
    return LoadUiTexture(id, itemFlags | CPS_ITEM_CUSTOM_COLOR, 0, 0);
}

HGrTexture CpsLoadUiTextureColored(uint32_t id, uint32_t itemFlags, uint32_t colour,
                                   uint32_t dyeCount) {
    ASSERT(id != 0 || !(itemFlags & CPS_ITEM_COMPOSITE));
    return LoadUiTexture(id, itemFlags | CPS_ITEM_CUSTOM_COLOR, colour, dyeCount);
}

HGrTexture CpsCreateCapeTexture(uint32_t quality) {
    return CpsCreateCompositeTexture(CPS_BLIT_CAPE, quality, CPS_TEX_LOCKABLE);
}

void CpsPaintCapeTexture(HGrTexture texture, uint32_t quality, const CpsCapeEmblem* emblem,
                         uint32_t teamColor) {
    CpsPaintCape(texture, quality, teamColor, emblem);
}

const uint16_t* CpsGetCompositeList(uint32_t list, uint32_t race, uint32_t profession,
                                    uint32_t* count) {
    return CpsDataGetList(list, race, profession, count);
}

uint32_t CpsGetKind(uint32_t id) {
    // The table check comes first because the header is read straight from the composite's entry.
    if (!CpsDataIsComposite(id)) return 20;
    return CpsHeaderKind(CpsDataGetComposite(id)->header);
}

uint32_t CpsIsItem(uint32_t id) {
    if (!CpsDataIsComposite(id)) return 0;
    // Testing CpsGetKind's result would not do: its 20 for an unknown id is also above the first
    // item kind, so ids outside the table are turned away beforehand.
    return CpsHeaderKind(CpsDataGetComposite(id)->header) >= CPS_KIND_ITEM ? 1u : 0u;
}

uint32_t CpsMatches(uint32_t id, uint32_t profession, uint32_t kind) {
    if (!CpsDataIsComposite(id)) return 0;
    uint32_t h = CpsDataGetComposite(id)->header;
    return CpsHeaderKind(h) == kind && CpsHeaderProfession(h) == profession ? 1u : 0u;
}

void CpsAddAllToManifest(Array<uint32_t>* manifest) {
    ASSERT(manifest != nullptr);
    uint32_t count = 0;
    const CpsCompositeDef* defs = CpsDataGetComposites(&count);
    // Starts at 1, since id 0 stands for no composite.
    for (uint32_t id = 1; id < count; ++id) pAddCompositeFiles(&defs[id], kFormHalf, manifest);
}

void CpsAddItemsToManifest(uint32_t count, const uint32_t* ids, Array<uint32_t>* manifest) {
    ASSERT(manifest != nullptr && (count == 0 || ids != nullptr));
    for (uint32_t i = 0; i < count; ++i) {
        // Ids come from item data: one beyond the table names nothing.
        if (!CpsDataIsComposite(ids[i])) {
            LogPrintfA(kLogError, "Composite %u requested for manifest is not in the table",
                       ids[i]);
            continue;
        }
        if (!CpsIsItem(ids[i]))
            LogPrintfA(kLogPerf, "Non-item composite %u requested for manifest", ids[i]);
        // Reached by non-item composites too: the message above is only a notice, and their files
        // are still added.
        pAddCompositeFiles(CpsDataGetComposite(ids[i]), kFormFull, manifest);
    }
}
