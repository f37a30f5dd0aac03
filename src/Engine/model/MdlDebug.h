#pragma once
// Debug displays of a model instance: mode 0 draws its own materials, mode
// 1 draws them over copies of its DXT textures whose mip levels 1, 2 and 3
// on are red, green and blue, mode 2 draws every part with the flat material
// in a colour that goes from white over green and yellow to red as the
// model's part count grows.
//
//   ModelSetDebugDisplay(h, 1);   // mip levels
//   ModelSetDebugDisplay(h, 2);   // flat, coloured by part count
//   ModelSetDebugDisplay(h, 0);   // its own materials again

#include <cstdint>

#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlTex.h"

using GrColor = uint32_t;

// 1 for modes 0, 1 and 2, 0 (nothing done) for any other mode.
uint32_t ModelSetDebugDisplay(HModel model, uint32_t mode);
uint32_t MdlTexSetDebugDisplay(ModelInstance* instance, uint32_t mode);

// The part-count colour (count capped at 15).
GrColor pMdlTexPartCountColor(uint32_t partCount);
// The flat set: every material a duplicate of the flat material.
void pMdlTexBuildFlatSet(const CMdlGeomData* geom, MdlTexSet* set);
// The mip-level set over the record's mip-level textures.
void pMdlTexBuildMipSet(const CMdlGeomData* geom, MdlTexSet* set);
// Recolours the DXT1, DXT3 or DXT5 image's levels from 1 on, as far as the
// image holds levels (present) and the halved size stays non-zero; the
// level count the texture takes (levels walked + 1).
uint32_t pMdlTexColorMipLevels(uint8_t* image, uint32_t format, const uint32_t size[2],
                               uint32_t present);
// Drops the mip-level textures of a record (null: of every record).
void pMdlTexForgetMipTextures(const CMdlGeomData* geom);
