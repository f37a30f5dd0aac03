// Debug displays of a model instance: its own materials or the flat set
// coloured by the model's part count.
#include "Engine/model/MdlDebug.h"

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlTexMode.h"

GrColor pMdlTexPartCountColor(uint32_t c) {
    if (c > 15) c = 15;
    uint32_t b, g, r;
    if (c <= 5) {
        b = r = 255 - 51 * c;
        g = 255;
    } else if (c <= 10) {
        b = 0;
        g = 255;
        r = 51 * (c - 5);
    } else {
        b = 0;
        g = 255 - 51 * (c - 10);
        r = 255;
    }
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void pMdlTexBuildFlatSet(const CMdlGeomData* geom, MdlTexSet* set) {
    const HGrMaterial flat = pMdlTexGetBuiltins().matFlat;
    const uint32_t n = geom->materialCount + geom->namedCount;
    for (uint32_t i = 0; i < n && i < set->count; ++i) {
        set->materials[i] = HandleDuplicate(flat);
        set->entries[i] = nullptr;
        set->rangeStart[i] = set->rangeEnd[i] = 0;
    }
}

uint32_t MdlTexSetDebugDisplay(ModelInstance* inst, uint32_t mode) {
    if (mode != 0 && mode != 2) return 0;
    CMdlGeomData* g = inst->geomData;
    if (!(inst->flags & MDL_FLAG_READY)) {
        inst->debugDisplay = mode;
        return 1;
    }
    const uint32_t key = mode == 0 ? MdlTexModesKey(inst->textureModes) : MDL_TEX_KEY_FLAT_DISPLAY;
    MdlTexAcquireSet(g, key, inst->textures, inst->animData->texAnimCount, &inst->materials,
                     &inst->flags);
    if (mode == 2 && inst->grModel) {
        GrModel* m = GrModelResolve(inst->grModel);
        const GrColor colour = pMdlTexPartCountColor(m->parts.Count());
        for (uint32_t i = 0; i < g->meshCount; ++i) GrModelSetPartColor(inst->grModel, i, &colour);
        const uint32_t first = g->meshCount + inst->clouds.Count();
        for (uint32_t i = 0; i < inst->cloths.Count(); ++i)
            GrModelSetPartColor(inst->grModel, first + i, &colour);
        inst->flags |= MDL_FLAG_TINT;
    }
    inst->debugDisplay = mode;
    pModelApplyMaterials(inst);
    return 1;
}

uint32_t ModelSetDebugDisplay(HModel model, uint32_t mode) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (mode == 2) inst->flags &= ~uint32_t(MDL_FLAG_TINT);
    const uint32_t done = MdlTexSetDebugDisplay(inst, mode);
    if (inst->debugDisplay == 2) inst->flags |= MDL_FLAG_TINT;
    return done;
}
