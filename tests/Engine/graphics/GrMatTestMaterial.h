#pragma once
// A real one-pass material for the tests of the material's users (models,
// rays, the draw pass): one stage whose colour op is `key` (distinct keys
// give distinct descriptions), sorted into `sortOrder` (1-3 and 12-14 are
// opaque buckets, others make the material translucent), over one texture or
// none. descBits may ask for the description bits 0x80000 (the stage reads
// the diffuse colour: lit) and 0x4000000 (translucent); slots gives the
// number of texture transform slots the material reads.

#include <vector>

#include "Engine/graphics/GrMatDesc.h"
#include "Engine/graphics/GrMaterial.h"

inline HGrMaterial GrTestMaterial(uint32_t key, uint32_t sortOrder, uint32_t flags = 0,
                                  HHandle texture = nullptr, uint32_t descBits = 0,
                                  uint32_t slots = 0) {
    const bool opaqueBucket = sortOrder <= 3 || (sortOrder >= 12 && sortOrder <= 14);
    const bool translucent = (descBits & 0x4000000) || !opaqueBucket;
    const uint32_t blend = translucent ? 5 : 1, stages = 1;
    const uint32_t args = (descBits & 0x80000) ? 0x10 : 0;
    const uint32_t alphaOp = 16, stageFlags = slots ? 0x800 : 0, transform = slots ? slots - 1 : 0;
    return GrMatCreateMultiPass(1, &blend, &stages, 1, &args, &texture, &key, &alphaOp, &stageFlags,
                                nullptr, &transform, flags, sortOrder);
}

// The material record (25) that the draw pass writes for a material.
inline std::vector<uint32_t> GrTestMaterialRecord(HGrMaterial m) {
    GrMaterial* mat = GrMaterialResolve(m);
    return {25, mat->description->Id(), mat->description->flags};
}
