#pragma once
// The calls the composite characters make on model instances: their geometry
// by archive file ids, the scale their model file stores and keyed values
// that reach the instance and the models linked to it.
//
//   uint32_t partFlags[16];
//   ModelSetCompositeFiles(model, count, fileIds, partFlags);
//   float s = ModelGetFileScale(model);     // 1.0 when the file stores 0
//   ModelSetKeyedFlag(model, 0xD0997AE3u, 1);

#include <cstdint>

#include "Engine/model/MdlInst.h"

// Replaces a composite instance's geometry by the model files of count
// archive ids (count > 0); out (count words, or null) gets each part's file flags.
void ModelSetCompositeFiles(HModel model, uint32_t count, const uint32_t* fileIds, uint32_t* out);
// The scale stored in the model file; 1.0 when it stores 0.
float ModelGetFileScale(HModel model);
// Stores a keyed value on the instance and on every model linked to it, at
// any depth (the instance's sound values, which its sounds receive).
void ModelSetKeyedFlag(HModel model, uint32_t key, uint32_t value);
