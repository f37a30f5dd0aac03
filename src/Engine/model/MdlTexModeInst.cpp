// Texture modes, tint, texture transform and effect constants of a model
// instance.
#include "Engine/model/MdlTexModeInst.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlTexMode.h"

namespace {

// Calls f(part, material index) for the parts that draw with the set's
// materials: the main parts, then (after the cloud parts) the cloth parts.
template <class F>
void pEachPart(const ModelInstance* inst, F f) {
    const CMdlGeomData* g = inst->geomData;
    for (uint32_t i = 0; i < g->meshCount; ++i) f(i, uint32_t(g->meshes[i].material));
    // Part numbers run through main, cloud and cloth parts in turn. With 3 meshes and 2 clouds the
    // first cloth is part 5; cloud parts are passed over.
    const uint32_t first = g->meshCount + inst->clouds.Count();
    // Bounded by both counts, so a cloth that the instance does not have is not addressed.
    for (uint32_t i = 0; i < g->cloths.Count() && i < inst->cloths.Count(); ++i)
        f(first + i, g->cloths[i].material);
}

// The materials for the instance's key, then what the new set asks for.
void pRebuild(ModelInstance* inst, bool added) {
    // The call receives the addresses of the instance's materials and flags, so everything below
    // must come after it: the constants read the new set, and the tint and transform tests read
    // the new flags.
    MdlTexAcquireSet(inst->geomData, MdlTexModesKey(inst->textureModes), inst->textures,
                     inst->animData->texAnimCount, &inst->materials, &inst->flags);
    pMdlTexApplyEffectConsts(inst, inst->materials);
    if (added) {
        if (inst->flags & MDL_FLAG_TINT) pMdlTexApplyTint(inst);
        if (inst->flags & MDL_FLAG_TEX_TRANSFORM) pMdlTexApplyTexTransform(inst);
    }
    // Comes last, once the parts' constants and colours have been set for the new materials.
    pModelApplyMaterials(inst);
}

}  // namespace

void pMdlTexApplyEffectConsts(ModelInstance* inst, const MdlTexSet* set) {
    ASSERTMSG(set != nullptr, "MdlTex: no material set");
    if (!inst->grModel) return;
    pEachPart(inst, [&](uint32_t part, uint32_t material) {
        // A null entry means that no effect entry belongs to this material, so the part gets no
        // constants from here.
        if (material >= set->count || set->entries[material] == nullptr) return;
        // Looked up per part, as the entry is a bare pointer. If its table has been emptied, the
        // view is empty and the part is skipped.
        const CHmetView v = MdlTexEffectView(set->entries[material]);
        if (v.Data() == nullptr) return;
        const int64_t b = static_cast<const uint8_t*>(set->entries[material]) - v.Data();
        const uint32_t values = v.U32(b + MDL_HMET_AT_BIN_VALUE_COUNT);
        for (uint32_t i = 0; i < values; ++i) {
            // Values of other kinds are skipped, not treated as errors.
            if (v.Elem(b + MDL_HMET_AT_BIN_VALUE_KINDS, i) != MDL_HMET_VALUE_CONST) continue;
            char name[128];
            const uint32_t n = v.Elem(b + MDL_HMET_AT_BIN_VALUE_NAMES, i);
            // The constant is found by name; a name that cannot be read into the buffer skips this
            // value only.
            if (!v.Name8(v.ElemTarget(MDL_HMET_AT_CONST_NAMES, n), name, sizeof(name))) continue;
            // Each constant is four floats, 16 bytes, so value index 3 starts 48 bytes into the
            // value array. The product is formed in 64 bits so that a large index cannot wrap.
            const uint64_t at = uint64_t(v.Target(MDL_HMET_AT_CONST_VALUES)) +
                                16 * uint64_t(v.Elem(b + MDL_HMET_AT_BIN_VALUE_INDEXES, i));
            const float value[4] = {v.F32(at), v.F32(at + 4), v.F32(at + 8), v.F32(at + 12)};
            GrModelSetPartConstant(inst->grModel, part, GrMatConstGetId(name), value);
        }
    });
}

void pMdlTexApplyTint(ModelInstance* inst) {
    if (!inst->grModel) return;
    const Vector4& t = inst->vectors[0];
    const float v[4] = {t.x, t.y, t.z, t.w};
    const uint32_t color = MdlTexTintColor(v);
    // The part's material does not matter here: all main and cloth parts get the same colour.
    pEachPart(inst,
              [&](uint32_t part, uint32_t) { GrModelSetPartColor(inst->grModel, part, &color); });
}

void pMdlTexApplyTexTransform(ModelInstance* inst) {
    const CMdlGeomData* g = inst->geomData;
    // The build set the same transform in the same slot already.
    if (!inst->grModel || (g->flags & MDL_GEOM_MODEL_10000)) return;
    // The slot follows those of the texture animations, and one more is skipped with
    // MDL_GEOM_MODEL_8000: 2 animations give slot 2, or 3 with the flag.
    const uint32_t slot = inst->animData->texAnimCount + ((g->flags & MDL_GEOM_MODEL_8000) ? 1 : 0);
    const Vector3 offset = {0.5f, 0.5f, 0.0f}, scale = {0.5f, -0.5f, 1.0f};
    // The stack may hold an earlier transform, so it is reset first. The translation precedes the
    // scale so that the offset itself is not scaled: -1..1 maps to 0..1 in x and to 1..0 in y.
    GrTransIdentity(GR_STACK_TEXTURE);
    GrTransTranslate(GR_STACK_TEXTURE, &offset);
    GrTransScale3(GR_STACK_TEXTURE, &scale);
    GrModelSetTexTransform(inst->grModel, slot);
}

// An instance that is not ready yet keeps the modes; its build applies them.
void MdlTexAddMode(ModelInstance* inst, uint32_t mode) {
    ASSERTMSG(mode <= 255, "MdlTex: texture mode out of range");
    // A mode that changes no byte leaves the key as it was, so the rebuild is skipped.
    if (!MdlTexModesAdd(inst->textureModes, mode)) return;
    if (inst->flags & MDL_FLAG_READY) pRebuild(inst, true);
}

void MdlTexRemoveMode(ModelInstance* inst, uint32_t mode) {
    ASSERTMSG(mode <= 255, "MdlTex: texture mode out of range");
    if (!MdlTexModesRemove(inst->textureModes, mode)) return;
    if (inst->flags & MDL_FLAG_READY) pRebuild(inst, false);
}

void pMdlTexApplyModes(ModelInstance* inst) {
    // Key 0 needs nothing, because the materials in place are already those of an instance without
    // modes.
    if (!(inst->flags & MDL_FLAG_READY) || MdlTexModesKey(inst->textureModes) == 0) return;
    pRebuild(inst, true);
}

void MdlTexSetVector(ModelInstance* inst, uint32_t index, const float* value) {
    ASSERTMSG(index <= 3, "MdlTex: vector index out of range");
    // Stored in any state, so a tint set before the instance is ready, or before a mode asks for
    // it, is there when pMdlTexApplyTint runs later.
    inst->vectors[index] = Vector4{value[0], value[1], value[2], value[3]};
    if (!(inst->flags & MDL_FLAG_READY)) return;
    // Without the flag the colour only waits in the vector. Vectors 1 and 2 have no further effect
    // here, and vector 3 only raises a flag.
    if (index == 0 && (inst->flags & MDL_FLAG_TINT)) pMdlTexApplyTint(inst);
    if (index == 3) inst->flags |= MDL_FLAG_COLORS;
}

void ModelAddTextureMode(HModel model, uint32_t mode) { MdlTexAddMode(MDL_RESOLVE(model), mode); }

void ModelRemoveTextureMode(HModel model, uint32_t mode) {
    MdlTexRemoveMode(MDL_RESOLVE(model), mode);
}

void ModelSetVector(HModel model, uint32_t index, const float value[4]) {
    MdlTexSetVector(MDL_RESOLVE(model), index, value);
}
