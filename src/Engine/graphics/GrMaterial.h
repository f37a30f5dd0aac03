#pragma once
// Materials: how the parts of a model are coloured. A material holds a
// texture set (id type 0), a shared material description (id type 8; the
// only part the back ends read), the caller's flag word and a sort bucket.
// Game code creates materials from texture layers (GrMatCreate), from
// explicit passes (GrMatCreateMultiPass), from material programs
// (GrMatCreateFromPrograms) or from material images in memory or in files
// (GrMatCreateShader, GrMatCreateFromFile) and gets handles tagged 'grmt'.
// Equal texture sets, descriptions and materials are shared.
//
// A material over a file is resolved (checked against its 'GRMT' chunk)
// before anything needs it; a file that contradicts the material makes it
// invalid, and an invalid material is never drawn.
//
//   HGrMaterial m = GrMatCreate(1, &texture, ops, nullptr, nullptr, nullptr, 0x3E0, 0);
//   HGrModel model = GrModelCreate(1, &geoset, &m, nullptr, nullptr);
//   HandleClose(m);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMatIntern.h"

using HGrMaterial = HHandle;

class GrMatDesc;

class CIGrTextureRef;

class GrMaterial final : public CRefObject {
public:
    ~GrMaterial() override;
    GrTexSet* textureSet = nullptr;  // referenced
    uint32_t flags = 0;
    uint32_t resolved = 1;
    GrMatDesc* description = nullptr;  // referenced
    uint32_t sortOrder = 0;
    uint32_t valid = 1;
    uint32_t hash = 0;
    // The texture references the material was made over, held while it lives.
    Array<CIGrTextureRef*> textureRefs;
};

// Layers over textures: ops below 16, blend below 17; a layer after the first
// with op 0 starts the material anew there. Missing arrays read as zeros.
HGrMaterial GrMatCreate(uint32_t layerCount, const HHandle* textures, const uint32_t* layerOps,
                        const uint32_t* layerFlags, const uint32_t* layerUvSets,
                        const uint32_t* layerTransforms, uint32_t flags, uint32_t blend);
// The same without a handle: the material with one reference for the caller.
GrMaterial* GrMatCreateInternal(uint32_t layerCount, const HHandle* textures,
                                const uint32_t* layerOps, const uint32_t* layerFlags,
                                const uint32_t* layerUvSets, const uint32_t* layerTransforms,
                                uint32_t flags, uint32_t blend);
// A material over a material image held in memory (copied, header not
// checked), resolved at once.
HGrMaterial GrMatCreateShader(uint32_t byteSize, const void* image, uint32_t textureCount,
                              const HHandle* textures, uint32_t transformCount,
                              const uint32_t* transformMap, uint32_t flags);
// A material over the named material file, read in the background.
HGrMaterial GrMatCreateFromFile(const char16_t* fileName, uint32_t textureCount,
                                const HHandle* textures, uint32_t transformCount,
                                const uint32_t* transformMap, uint32_t flags);
// Explicit passes of stages; a stage texture that does not resolve gives the
// stage no texture.
HGrMaterial GrMatCreateMultiPass(uint32_t passCount, const uint32_t* passBlend,
                                 const uint32_t* passStageCounts, uint32_t stageCount,
                                 const uint32_t* stageArgs, const HHandle* stageTextures,
                                 const uint32_t* stageColorOps, const uint32_t* stageAlphaOps,
                                 const uint32_t* stageFlags, const uint32_t* stageUvSets,
                                 const uint32_t* stageTransforms, uint32_t flags, uint32_t blend);
// One pixel program (and optionally a vertex program) per pass over the
// textures of each pass.
HGrMaterial GrMatCreateFromPrograms(uint32_t passCount, const HGrMaterialProgram* pixelPrograms,
                                    const HGrMaterialProgram* vertexPrograms,
                                    const uint32_t* texturesPerPass, const HHandle* textures,
                                    const uint32_t* stageFlags, const uint32_t* stageUvSets,
                                    const uint32_t* stageTransforms, const uint32_t* passBlend,
                                    uint32_t flags, uint32_t blend);

// The description flag bits of a file material's flags.
uint32_t GrMatDescFlags(uint32_t materialFlags);

// The material behind a handle, or null (the caller asserts).
GrMaterial* GrMaterialResolve(HGrMaterial material);
// Takes what a file-based material needs from its data (waiting for it).
void GrMatResolveFile(GrMaterial* m);

// Queries for models, each resolving a file-based material first.
// The render key: description id, description flags, texture set id, material
// flags, sort order.
void GrMaterialGetProgramInfo(GrMaterial* m, uint32_t* descriptionId, uint32_t* descriptionFlags,
                              uint32_t* texSetId, uint32_t* materialFlags, uint32_t* sortOrder);
uint32_t GrMaterialGetTexSetCount(GrMaterial* m);  // texture coordinate sets read
uint32_t GrMaterialGetSlotCount(GrMaterial* m);    // texture transform slots read
uint32_t GrMaterialIsValid(GrMaterial* m);
// 0 when invalid; 1 without flag bit 1; else 0 while unresolved, else whether
// every texture of the set has its image.
uint32_t GrMaterialIsReady(GrMaterial* m);
uint32_t GrMatIsReady(HGrMaterial material);
// Marks the set's textures used at a detail level on the device, with the
// distance as priority.
void GrMatMarkTexturesUsed(GrMaterial* m, uint32_t deviceId, uint32_t level, float distance);

// Fills the material slots of the callback table (23, 24-29).
void GrMatCallbacksInit();
// Number of live materials (tests and shutdown).
uint32_t GrMatCount();
// Drops the material, description, file and constant tables.
void GrMatShutdown();
