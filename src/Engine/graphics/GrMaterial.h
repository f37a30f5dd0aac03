#pragma once
// Materials as the models and the draw pass see them: the program data of a
// material (state key, program flags, texture set, state word, render
// bucket, transform slots, texture-coordinate sets) behind handles tagged
// 'grmt'. This is the interim material: it is created from that data
// directly; the material module replaces the creation and keeps these
// accessors.
//
//   GrMaterialDesc desc = {...};
//   HGrMaterial m = GrMaterialCreateFromDesc(&desc);
//   HGrModel model = GrModelCreate(1, &geoset, &m, nullptr, nullptr);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrMatIntern.h"

using HGrMaterial = HHandle;
class CIGrTextureRef;

struct GrMaterialDesc {
    uint32_t stateKey;      // the id of the material's program data
    uint32_t programFlags;  // 0x4000: auxiliary transforms; 0x4000000: not pickable
    GrTexSet* texSet;       // or null
    uint32_t stateWord;     // GrMatTranslateFlags
    uint32_t bucket;        // render bucket 0-16
    uint32_t slotCount;     // transform slots the program reads
    uint32_t texSetCount;   // texture-coordinate sets it uses
};

class GrMaterial final : public CRefObject {
public:
    ~GrMaterial() override;
    GrMaterialDesc desc{};
    uint32_t usable = 1;  // 0 while the material cannot be drawn yet
    // The texture references the material was made over: a sheet rectangle
    // stays allocated while a material draws from it.
    Array<CIGrTextureRef*> textureRefs;
};

HGrMaterial GrMaterialCreateFromDesc(const GrMaterialDesc* desc);
// A material over layers of textures: each op below 16, blend below 17;
// a layer after the first with op 0 starts the material anew at it. Every
// texture handle must resolve. The material samples the textures as one
// texture set with one coordinate set, its state word is
// GrMatTranslateFlags(flags, blend) and its bucket the sort order of the
// blend (opaque or translucent by the layers). The layer ops and flags are
// not kept otherwise: the material program that would read them is not
// built.
HGrMaterial GrMatCreate(uint32_t layerCount, const HHandle* textures, const uint32_t* layerOps,
                        const uint32_t* layerFlags, const uint32_t* layerUvSets,
                        const uint32_t* layerTransforms, uint32_t flags, uint32_t blend);
// The material behind a handle, or null (the caller asserts).
GrMaterial* GrMaterialResolve(HGrMaterial material);

// state key, program flags, texture set id (0xFFFFFFFF without), state word, bucket.
void GrMaterialGetProgramInfo(const GrMaterial* m, uint32_t* key, uint32_t* programFlags,
                              uint32_t* texSetId, uint32_t* stateWord, uint32_t* bucket);
uint32_t GrMaterialGetTexSetCount(const GrMaterial* m);
uint32_t GrMaterialGetSlotCount(const GrMaterial* m);
// 0 while not usable; 1 without state-word bit 0x2; else whether the texture set is ready.
uint32_t GrMaterialIsReady(GrMaterial* m);
// Marks the texture set's ids used on the device with the distance as priority.
void GrMaterialPrepareFrame(GrMaterial* m, uint32_t deviceId, uint32_t shaderQuality,
                            float distance);
