#pragma once
// Debug displays of a model instance: mode 0 draws its own materials, mode
// 2 draws every part with the flat material in a colour that goes from
// white over green and yellow to red as the model's part count grows.
//
//   ModelSetDebugDisplay(h, 2);   // flat, coloured by part count
//   ModelSetDebugDisplay(h, 0);   // its own materials again

#include <cstdint>

#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlTex.h"

using GrColor = uint32_t;

// 1 for modes 0 and 2, 0 (nothing done) for any other mode.
uint32_t ModelSetDebugDisplay(HModel model, uint32_t mode);
uint32_t MdlTexSetDebugDisplay(ModelInstance* instance, uint32_t mode);

// The part-count colour (count capped at 15).
GrColor pMdlTexPartCountColor(uint32_t partCount);
// The flat set: every material a duplicate of the flat material.
void pMdlTexBuildFlatSet(const CMdlGeomData* geom, MdlTexSet* set);
