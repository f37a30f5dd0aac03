#include "Engine/model/MdlCombine.h"

uint32_t ModelCombine(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                      CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out) {
    // Not combined yet: no part is joined.
    (void)target;
    (void)parts;
    (void)base;
    (void)slotTextures;
    for (uint32_t i = 0; i < count; ++i) out[i] = 0;
    return 0;
}

uint32_t MdlCombineModels(CMdlGeomData* target, uint32_t count, CMdlGeomData* const* parts,
                          CMdlAnimData* base, const HGrTexture slotTextures[6], uint32_t* out) {
    return ModelCombine(target, count, parts, base, slotTextures, out);
}
