#pragma once
// Texture modes, tint and effect constants of a model instance. Adding or
// removing a mode rebuilds the instance's materials for the new key (see
// MdlTexMode.h); vector 0 is the tint colour the parts take while the set
// asks for it (MDL_FLAG_TINT), vector 3 the base part colour.
//
//   ModelAddTextureMode(h, 10);
//   const float red[4] = {1, 0, 0, 1};
//   ModelSetVector(h, 0, red);   // parts re-tinted at once
//   ModelRemoveTextureMode(h, 10);

#include <cstdint>

#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"

void ModelAddTextureMode(HModel model, uint32_t mode);
void ModelRemoveTextureMode(HModel model, uint32_t mode);
void ModelSetVector(HModel model, uint32_t index, const float value[4]);

// The bodies of the three. While the instance is not ready the modes and
// vectors are only stored: the build applies them (pMdlTexApplyModes).
void MdlTexAddMode(ModelInstance* instance, uint32_t mode);
void MdlTexRemoveMode(ModelInstance* instance, uint32_t mode);
void MdlTexSetVector(ModelInstance* instance, uint32_t index, const float value[4]);
// A ready instance with modes takes the materials of their key, its tint and
// texture transform (the build makes the materials of key 0).
void pMdlTexApplyModes(ModelInstance* instance);

// The shader constants that the set's binary entries give each part.
void pMdlTexApplyEffectConsts(ModelInstance* instance, const MdlTexSet* set);
// Main and cloth parts take the tint colour of vector 0.
void pMdlTexApplyTint(ModelInstance* instance);
// The effect texture transform: x to 0.5 x + 0.5, y to 0.5 - 0.5 y.
void pMdlTexApplyTexTransform(ModelInstance* instance);
