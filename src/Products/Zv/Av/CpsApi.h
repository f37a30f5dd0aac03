#pragma once
// The composite API: what the rest of the client asks of composite models.
// It loads the composite data at start-up, hands out handles to player and
// monster composites ("HCompositePlayer", "HComposite", access key 'comp'),
// dresses them, runs their asynchronous work once per frame and answers the
// queries of the composite data (lists, kinds, manifests of files).
//
//   CpsLoadData();                      // start-up, after the start file set
//   HComposite h = CpsCreatePlayer(0, 0, appearance, &position, &model, &scale);
//   CpsSetPlayerComposite(h);           // the local player's composite
//   CpsSetSlotItem(h, 2, itemId, 0);
//   CpsPoll(0);                         // every frame: geometry, textures, linked items
//   HandleClose(h);
//   CpsCloseAll();                      // shutdown
//
// A handle of 0 means the local player's composite where a comment says so.
// Game thread only.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/model/MdlInst.h"
#include "Products/Zv/Av/CpsComposite.h"
#include "Products/Zv/Av/CpsTexture.h"

using HComposite = HHandle;

// Loads the composite data file 13290; a missing or corrupt file stops the client.
void CpsLoadData();
// Empties the texture and monster-class caches and forgets the local
// player's composite (shutdown, and when the pregame screens close).
void CpsCloseAll();
// Runs the queued work of every composite (once per frame; the argument is not read).
void CpsPoll(uint32_t unused);
// Takes a reference to the new local player's composite (or 0), then releases the old one.
void CpsSetPlayerComposite(HComposite composite);

// ---- Creation: each returns a new handle with one reference.
HComposite CpsCreatePlayer(uint32_t createFlags, uint32_t quality, uint32_t appearance,
                           const Vector3* position, HModel* outModel, float* outScale);
// 1 when some player composite can be made (data and rule tables loaded).
uint32_t CpsCanCreatePlayer(uint32_t createFlags);
HComposite CpsCreateAgentComposite(uint32_t agentId, uint32_t classId, const Vector3* position,
                                   HModel* outModel, float* outScale);
HComposite CpsCreateComposite(uint32_t modelFileId, uint32_t extraFileId, const Vector3* position,
                              HModel* outModel, float* outScale);

// ---- Dressing and querying (handle required unless "or 0").
// The composite's model, as a reference the caller closes.
HModel CpsGetModel(HComposite composite);
void CpsSetSlotItem(HComposite composite, uint32_t slot, uint32_t itemId, uint32_t colour);
uint32_t CpsGetSlotItem(HComposite composite, uint32_t slot);
HModel CpsGetSlotModel(HComposite composite, uint32_t slot);
uint32_t CpsGetSlotClassFlags(HComposite composite, uint32_t slot);
void CpsSetAgentGeometry(HComposite composite, uint32_t agentId);
// Player composites only: handle or 0.
void CpsEquipItem(HComposite composite, uint32_t compositeId, uint32_t colour, uint32_t dyeCount);
void CpsClearItems(HComposite composite);
uint32_t CpsSetAppearance(HComposite composite, uint32_t appearance, float* outScale);
// 0 with the info cleared when the composite is not a player composite or none is set.
uint32_t CpsGetCompositeInfo(HComposite composite, CpsCompositeInfo* out);
// Player composites only: handle required.
void CpsSetVisibility(HComposite composite, uint32_t showBase, uint32_t hideBase,
                      uint32_t showItems, uint32_t hideItems);
void CpsSetCapeColor(HComposite composite, uint32_t teamColor);
void CpsSetCapeEmblem(HComposite composite, const CpsCapeEmblem* emblem, uint32_t teamColor);
void CpsRemoveCape(HComposite composite);
// The geometry file of a composite item for the local player's composite.
uint32_t CpsGetItemGeometry(uint32_t compositeId);
// The stand-alone model of a composite item (flag bit 2) for the local player's composite.
HModel CpsCreateItemModel(uint32_t itemId, const Vector3* position);
// An item's data changed: every composite that holds it is refreshed.
void CpsItemChanged(uint32_t itemId);

// ---- UI icons of composites and items: never fail (the missing-texture pair
// or a white texture stand in).
HGrTexture LoadUiTexture(uint32_t id, uint32_t itemFlags, uint32_t colour, uint32_t dyeCount);
HGrTexture CpsLoadUiTextureById(uint32_t compositeId);
HGrTexture CpsLoadItemUiTexture(uint32_t itemId);
HGrTexture CpsLoadUiTextureFlags(uint32_t id, uint32_t itemFlags);
HGrTexture CpsLoadUiTextureColored(uint32_t id, uint32_t itemFlags, uint32_t colour,
                                   uint32_t dyeCount);

// ---- Capes outside a model.
HGrTexture CpsCreateCapeTexture(uint32_t quality);
void CpsPaintCapeTexture(HGrTexture texture, uint32_t quality, const CpsCapeEmblem* emblem,
                         uint32_t teamColor);

const uint16_t* CpsGetCompositeList(uint32_t list, uint32_t race, uint32_t profession,
                                    uint32_t* count);
// The composite's kind; 20 for id 0 or an id beyond the table.
uint32_t CpsGetKind(uint32_t id);
// 1 for an item composite (kind 14 or more); 0 for id 0 or beyond the table.
uint32_t CpsIsItem(uint32_t id);
// 1 when the composite's kind and profession equal the arguments.
uint32_t CpsMatches(uint32_t id, uint32_t profession, uint32_t kind);
// Appends the file ids of every composite, textures as their half-resolution files.
void CpsAddAllToManifest(Array<uint32_t>* manifest);
// Appends the file ids of each listed composite in full form; ids beyond the
// table are skipped (logged).
void CpsAddItemsToManifest(uint32_t count, const uint32_t* ids, Array<uint32_t>* manifest);
