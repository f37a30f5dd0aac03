#pragma once
// Composite models: a character model assembled at run time. The base
// (CIComposite) keeps nine equipment slots, their item records and up to four
// linked item models at fixed link points; the player (CICompositePlayer)
// builds its geometry from the parts of its appearance word and its worn
// composite items and paints its three composite textures from their
// textures; the monster (CICompositeMonster) wraps a monster's model,
// hue-shifted once per monster class.
//
// Every change only marks dirty bits and queues the composite; CpsPollJobs
// (once per frame) runs the work. The composite API (CpsApi.h) hands these
// objects out through handles.
//
// Game thread only; no lock.

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlInst.h"
#include "Products/Zv/Av/CpsComponent.h"
#include "Products/Zv/Av/CpsTexture.h"
#include "client/game/ItCli.h"

constexpr uint32_t CPS_EQUIP_SLOTS = 9;
constexpr uint32_t CPS_LINK_POINTS = 4;
constexpr uint8_t CPS_NO_SLOT = 9;
// Item record flags.
constexpr uint32_t CPS_ITEM_OVERRIDE = 1u << 1;
constexpr uint32_t CPS_ITEM_COMPOSITE = 1u << 2;
constexpr uint32_t CPS_ITEM_CUSTOM_COLOR = 1u << 29;
// Player create flags.
constexpr uint32_t CPS_CREATE_ALT_SKELETON = 1u << 0;
constexpr uint32_t CPS_CREATE_MODEL_FLAG_10 = 1u << 1;
constexpr uint32_t CPS_CREATE_READY_ITEMS = 1u << 2;

using CpsItemRecord = ItCliItemData;

class CIComposite : public CRefObject {
public:
    CIComposite();
    ~CIComposite() override;
    virtual uint32_t GetItemClassFlags(uint32_t slot);
    virtual void AttachItem(uint32_t slot);
    virtual void RefreshItem(uint32_t slot);
    virtual void RemoveItem(uint32_t slot);
    virtual uint32_t Poll();
    virtual uint32_t AcceptLinkedModel(HModel model);
    virtual uint32_t GetProfession();

    HModel model = nullptr;
    uint32_t linkDirty = 0;
    HModel linkModel[CPS_LINK_POINTS] = {};
    uint8_t linkSlot[CPS_LINK_POINTS] = {CPS_NO_SLOT, CPS_NO_SLOT, CPS_NO_SLOT, CPS_NO_SLOT};
    CpsItemRecord item[CPS_EQUIP_SLOTS] = {};
    uint32_t itemId[CPS_EQUIP_SLOTS] = {};
    uint32_t overrideId[CPS_EQUIP_SLOTS] = {};
};

class CICompositePlayer final : public CIComposite {
public:
    ~CICompositePlayer() override;
    uint32_t GetItemClassFlags(uint32_t slot) override;
    void AttachItem(uint32_t slot) override;
    void RefreshItem(uint32_t slot) override;
    void RemoveItem(uint32_t slot) override;
    uint32_t Poll() override;
    uint32_t AcceptLinkedModel(HModel model) override;
    uint32_t GetProfession() override;

    uint32_t appearance = 0;
    CpsComponent base[CPS_COMPONENT_SLOTS];
    uint32_t partFlags[16] = {};
    uint8_t partOfSlot[CPS_COMPONENT_SLOTS] = {};
    CpsComponent items[CPS_COMPONENT_SLOTS];
    uint16_t geomDirty = 0xFFFF;
    uint16_t texDirty = 0xFFFF;
    uint32_t pending = 0;
    uint16_t baseOn = 0xFFFF;
    uint16_t itemOn = 0xFFFF;
    uint32_t createFlags = 0;
    uint32_t profession = 0;
    uint32_t quality = 0;
    uint32_t race = 0;
    uint32_t sex = 0;
};

class CICompositeMonster final : public CIComposite {};

// What CpsPlayerGetInfo reports.
struct CpsCompositeInfo {
    uint32_t appearance;
    uint32_t count;
    uint32_t ids[5];
    uint32_t colors[5];
    uint32_t dyeCounts[5];
};

// ---- Base
HModel CpsGetModel(CIComposite* c);
uint32_t CpsGetSlotItem(CIComposite* c, uint32_t slot);
const CpsItemRecord* CpsGetItemRecord(CIComposite* c, uint32_t slot);
HModel CpsGetLinkModel(CIComposite* c, uint32_t slot);
void CpsSetSlotItem(CIComposite* c, uint32_t slot, uint32_t itemId, uint32_t colour);
void CpsRefreshItem(uint32_t itemId);
void CpsSetGeometryFromAgent(CIComposite* c, uint32_t agentId);
void CpsQueueJob(CIComposite* c);
void CpsPollJobs();
// The link points (bits 0-3) that show an item of the type.
uint32_t CpsLinkPointsOfType(uint32_t itemType);
// Scale of linked item models on a main model of file scale and height.
float CpsLinkScale(float fileScale, float height);
// Composites alive and queued (diagnostics and tests).
uint32_t CpsCompositeGetCount();
uint32_t CpsCompositeGetQueued();

// ---- Player
// 1 when the data and rule tables allow some player composite.
uint32_t CpsPlayerHasAssets(uint32_t createFlags);
CICompositePlayer* CpsPlayerCreate(uint32_t createFlags, uint32_t quality, uint32_t appearance,
                                   const Vector3* position, HModel* outModel, float* outScale);
uint32_t CpsPlayerSetAppearance(CICompositePlayer* p, uint32_t appearance, float* outScale);
void SetItem(CICompositePlayer* p, uint32_t compositeId, uint32_t colour, uint32_t flags,
             uint32_t dyeCount);
void CpsPlayerClearItems(CICompositePlayer* p);
void CpsPlayerSetVisibility(CICompositePlayer* p, uint32_t showBase, uint32_t hideBase,
                            uint32_t showItems, uint32_t hideItems);
void CpsPlayerSetCape(CICompositePlayer* p, uint32_t teamColor, const CpsCapeEmblem* emblem);
void CpsPlayerRemoveCape(CICompositePlayer* p);
void CpsPlayerGetInfo(CICompositePlayer* p, CpsCompositeInfo* out);
uint32_t GetCompositeGeometry(uint32_t compositeId, CICompositePlayer* p);
// The stand-alone model of a composite item (flag bit 2); an empty model when
// the composite is no item or has no geometry or skeleton.
HModel CreateItemModel(CICompositePlayer* p, uint32_t itemId, const Vector3* position);

// ---- Monster
CICompositeMonster* CpsMonsterCreateFromFile(uint32_t modelFileId, uint32_t extraFileId,
                                             const Vector3* position, HModel* outModel);
CICompositeMonster* CpsMonsterCreateForAgent(uint32_t agentId, uint32_t classId,
                                             const Vector3* position, HModel* outModel,
                                             float* outScale);

namespace ICps {
// Frees the monster-class entries (part of the texture cache's clear).
void MonsterCacheClear();
uint32_t MonsterCacheGetCount();
}  // namespace ICps
