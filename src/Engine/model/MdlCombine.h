#pragma once
// Combining of model parts: several model files that share one skeleton
// (body pieces and worn items of a composite character) become one drawable
// geometry record. Every distinct material of the parts appears once, with
// all geometry that uses it merged into one vertex buffer and one index list
// per level of detail (made into graphics geosets); vertices that several
// parts share along a seam are welded; texture and material names are
// pooled; the visibility table and the link locations are rebuilt; and the
// base's skeleton keeps only the bones that the result uses.
//
//   HGrTexture slots[6] = {};  // the instance's own textures, 0 where none
//   uint32_t masks[2];
//   CMdlGeomData* parts[2] = {head, body};
//   MdlCombineModels(target, 2, parts, base, slots, masks);
//
// One combine runs at a time, on the thread that builds model instances;
// the geosets are made on the graphics device, so the caller runs it where
// graphics calls are allowed.

#include <cstdint>

#include "Engine/graphics/GrTex.h"
#include "Engine/model/MdlData.h"

// Fills target (whose meshes, geosets and cloth must be empty) from the
// parts that share base's skeleton and visibility ids. out[i] receives part
// i's mask, or 0 when part i was left out. The base's bone, link-location,
// bone-list and stage-record tables (and those of its animation sub-parts)
// are replaced by compacted ones; the tables they replace are left to their
// owner (the loaded file data that the base shares), not freed. The target
// receives ready geosets: meshGeosets holds meshCount each of levels 0, 1
// and 2, and meshes[i] only the material number of mesh i. Returns 1 on
// success; 0 when the part data is inconsistent, in which case neither the
// target nor the base has changed.
uint32_t ModelCombine(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                      CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out);

// The model API's entry point for composite models and instance
// composition: the same as ModelCombine.
uint32_t MdlCombineModels(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                          CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out);
