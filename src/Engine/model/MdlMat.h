#pragma once
// Material construction for material sets: one material per material record
// and per binary material record of a geometry record, built for the set's
// key. Effect sets (texture-mode keys, 0 included) merge the key's effect
// into the record's stages; the translucent set (key 1) rewrites each record
// into a translucent form (multi-pass, two-stage or swapped operations);
// the second impostor pass (key 2) adds a clearing stage. Blend-shader
// records (shader kind 1 or 2) take the built-in blend images on a device
// with capability bit 0x1000 but not 0x80, the blend program of two
// textures with both bits, else multi-pass forms.
//
//   pMdlTexBuildSet(geom, perNameTextures, coordIndex, set);  // a new set

#include <cstdint>

#include "Engine/model/MdlData.h"
#include "Engine/model/MdlTex.h"

// Fills the materials, entries and material-animation ranges of a new set.
void pMdlTexBuildSet(const CMdlGeomData* geom, const HGrTexture* perName, uint32_t coordIndex,
                     MdlTexSet* set);

// A material file's material: the name resolved against the base (a model
// file name, or null for a name already complete), flag 0x4000 outside
// texture mode 1.
HGrMaterial pMdlTexCreateBinaryMaterial(const char16_t* base, const char16_t* file,
                                        uint32_t textureCount, const HGrTexture* textures,
                                        uint32_t slotCount, const uint32_t* slots,
                                        uint32_t materialFlags);

// The materials of one material record whose stages start at first.
HGrMaterial pMdlTexBuildEffectMaterial(const CMdlGeomData* geom, const HGrTexture* perName,
                                       uint32_t record, uint32_t first, uint32_t key,
                                       const HGrTexture textures[6], uint32_t coordIndex,
                                       uint32_t keyFlags, uint32_t* outFlags);
HGrMaterial pMdlTexBuildTranslucentMaterial(const CMdlGeomData* geom, const HGrTexture* perName,
                                            uint32_t record, uint32_t first,
                                            const HGrTexture textures[6], uint32_t coordIndex,
                                            uint32_t keyFlags, uint32_t* outFlags);
HGrMaterial pMdlTexBuildPass2Material(const CMdlGeomData* geom, const HGrTexture* perName,
                                      uint32_t first, const HGrTexture textures[6], uint32_t record,
                                      uint32_t keyFlags);

// Blend-shader forms; 0 when the stage list has no such form. entry is the
// merged effect entry or null.
HGrMaterial pMdlTexCreateBlendMaterial(const MdlStageList& stages, uint32_t materialFlags,
                                       uint32_t blendMode, const void* entry, uint32_t translucent);
HGrMaterial pMdlTexCreateBlendMultiPass(const MdlStageList& stages, uint32_t materialFlags,
                                        uint32_t blendMode, const void* entry,
                                        uint32_t translucent);

// Translucent forms; 0 when the stage list does not fit the form.
HGrMaterial pMdlTexTranslucentMultiPass(const MdlStageList& stages, uint32_t materialFlags,
                                        uint32_t recordBlend);
HGrMaterial pMdlTexTranslucentTwoStage(const MdlStageList& stages, uint32_t materialFlags,
                                       uint32_t recordBlend);
HGrMaterial pMdlTexTranslucentSwapOp(const MdlStageList& stages, uint32_t materialFlags,
                                     uint32_t recordBlend);
uint32_t pMdlTexTranslucentBlendMode(uint32_t recordBlend, uint32_t firstOp);

// The built-in blend program of two textures (ps_1_1): colour t1 x diffuse +
// t0 x saturate(2 t1.a - 1), alpha saturate(2 t1.a) x c0.a.
HHandle pMdlTexCreateBlendProgram();
