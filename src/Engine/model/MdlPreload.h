#pragma once
// Two services beside the instances. Preloading fetches archive models
// ahead of use: it opens the model's expanded stream for a background read
// and, once the data is in, keeps a hidden instance alive so that the
// shared records stay cached until a real instance is made; at most 32
// finished models are kept, the least recently asked for going first.
// Cluster loading turns small single-part models (ground clutter) into bare
// geometry sets and a de-duplicated texture table, without instances.
//
//   if (!ModelPreload(name)) { /* still coming: ask again later */ }
//   ModelAdvanceTime(seconds);  // steps the preloads (pPreloadStep)
//   ModelPreloadShutdown();     // at exit, from ModelShutdown
//
//   ModelLoadClusters(n, names, geosets, &textureCount, textureIndex, textures, flags);

#include <cstdint>

#include "Base/rtl/Handle.h"
#include "Engine/model/MdlData.h"

using HGrGeoset = HHandle;
using HGrTexture = HHandle;

// Finished preloads kept beyond the pending ones.
constexpr uint32_t kMdlPreloadKeep = 32;

// 1 when the model needs no further waiting (not an archive name, already
// loaded, not in the archive, or its hidden instance exists), 0 while its
// data is still coming.
uint32_t ModelPreload(const char16_t* name);
// Releases every preload record, pending or not.
void ModelPreloadShutdown();
// The number of preload records (tests and diagnostics).
uint32_t ModelPreloadGetCount();

// Cluster flags.
enum : uint32_t {
    MDL_CLUSTER_FLAG_1000 = 0x1,  // the geometry record's flags have 0x20
    MDL_CLUSTER_TEXCOORDS = 0x2,  // the part's vertices carry 0x300 format bits
};

// For each name: geosets[i] the full-detail geometry set of a cluster model
// (a new handle) or 0, textureIndex[i] its texture's index in textures
// (0 for a missing model), clusterFlags[i]; textures[0..textureCount) the
// de-duplicated textures, the rest 0.
void ModelLoadClusters(uint32_t count, const char16_t* const* names, HGrGeoset* geosets,
                       uint32_t* textureCount, uint32_t* textureIndex, HGrTexture* textures,
                       uint32_t* clusterFlags);
// Whether a geometry record is a cluster model: one part and one material
// (without culling switched off it is logged and still qualifies); its
// model name and first texture name, or false (logged) with both null.
bool pModelGetClusterInfo(const CMdlGeomData* geom, const char16_t** modelName,
                          const char16_t** textureName);
