// The instance build: the graphics model, effect objects, material sets and
// attached sounds of an instance from its two records (or the placeholder
// prism); the composition of composite instances; the collision stream.

#include <cstring>
#include <limits>
#include <utility>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/MdlPreload.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlCombine.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/MdlTexModeInst.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"

namespace {

constexpr uint32_t kAttachedSoundFlags = 0x811;
// In a stage's flags: set, the stage's MDL_STAGE_ZERO word holds a texture animation index; clear,
// pPrepareRecord gives the stage a fixed transform slot behind the animations and sets the bit
// itself.
constexpr uint32_t kStageSlotMirrored = 0x800;
constexpr uint32_t kTexAnimMirrored = 0x20000000;
// Same value as kMdlSpawnForever. No event window reaches it, so pModelBuild spawns such a child
// directly as its last step.
constexpr uint32_t kLastEventTime = 0x7FFFFFFF;

// A record that breaks the build's rules: one line, and the caller shows
// the placeholder.
bool pRefuse(const ModelInstance* inst, const char* what, uint32_t index) {
    // Three bytes for each UTF-16 unit, the most UTF-8 needs, plus the terminator.
    char name[3 * FILE_PATH_CHARS + 1];
    LogPrintfA(kLogError, "MdlBuild: %s %u refused in '%s'", what, index,
               pModelNameForLog(inst->animData->name, name, sizeof(name)));
    // Always false, so a failing check can log and leave in one statement. Callers that skip just
    // one item, such as pStartAttachedSounds, ignore the result.
    return false;
}

// The position of the first texture animation with the id; 0 when none.
uint32_t pModelFindTexAnim(const CMdlAnimData* a, uint32_t id) {
    // With duplicate ids the lowest position wins.
    for (uint32_t i = 0; i < a->texAnimCount; ++i)
        if (ByteLoad32(a->texAnims[i].file + 16) == id) return i;
    // A miss looks like a hit on position 0, so callers cannot tell them apart. Only with an empty
    // table does 0 fail the test against texAnimCount that pPrepareRecord makes.
    return 0;
}

// The key-track table a material-animation record names by its flags bits
// 1 and 2: the Vector4, colour, scalar or byte tracks.
const MdlTable& pConstTrackTable(const CMdlAnimData* a, uint32_t flags) {
    // Bit 0 has no say here: flags 0x5 and 0x4 both give list3, while 0x6 and 0x7 give list5.
    switch (flags & 0x6) {
        case 0x0:
            return a->list6;
        case 0x4:
            return a->list3;
        case 0x2:
            return a->list4;
        default:
            return a->list5;
    }
}

// The layer rules the graphics engine holds its materials' stage flags to:
// a record whose stages break them is refused here, before any material is
// made of it (the engine treats a breach as its caller's fault).
bool pStageFlagsValid(const uint32_t* flags, uint32_t count) {
    // These two gather over all stages of one material, because the last rule is about stages in
    // combination. A material without stages passes.
    bool any20 = false, any34 = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t x = flags[i];
        if ((x & 0x200000) && !(x & 0x7)) return false;
        // The low three bits and bits 3 to 6 come together or not at all: 0x09 passes, 0x01 and
        // 0x08 are refused.
        if (((x & 0x7) != 0) != ((x & 0x78) != 0)) return false;
        // Bits 3 and 5 exclude each other, and so do bits 4 and 6: 0x29 is refused, 0x19 passes.
        if ((x & 0x28) == 0x28 || (x & 0x50) == 0x50) return false;
        if ((x & 0x100000) && (x & 0x7)) return false;
        any20 = any20 || (x & 0x100000);
        any34 = any34 || (x & 0x18);
    }
    // A 0x100000 stage may not share a material with a stage that has bit 3 or 4. Stages
    // {0x100000, 0x09} pass one by one but fail here; {0x100000, 0x21} are accepted.
    return !(any20 && any34);
}

// Resolves the record's track and texture-animation indexes once. Every
// rule is checked before anything is written, so a refused record stays as
// it was loaded.
bool pPrepareRecord(ModelInstance* inst) {
    CMdlGeomData* g = inst->geomData;
    CMdlAnimData* a = inst->animData;
    const uint32_t n = g->stageTotal;
    // Fixed texture transforms take the slots right behind the texture animations: first the
    // MDL_GEOM_MODEL_8000 one if present, then the MDL_GEOM_MODEL_10000 one. This is 1 when the
    // first exists and shifts the second. pModelBuild must fill the slots in the same order.
    const uint32_t extra = (g->flags & MDL_GEOM_MODEL_8000) ? 1u : 0u;
    uint32_t* const* st = g->stageArrays;
    if (n && !st[MDL_STAGE_FLAGS]) return pRefuse(inst, "stage arrays", 0);
    for (uint32_t r = 0, first = 0; r < g->materialCount; ++r) {
        const uint32_t count = g->materialRecords[MDL_MAT_WORDS * r + MDL_MAT_STAGE_COUNT];
        // Compared by subtraction so that a huge count cannot wrap. first never passes n: with n =
        // 5 and first = 3, a count of 2 fits and 3 is refused.
        if (count > n - first) return pRefuse(inst, "material stages", r);
        if (!pStageFlagsValid(st[MDL_STAGE_FLAGS] + first, count))
            return pRefuse(inst, "material stage flags", r);
        first += count;
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Only stages with the top bit of the coordinate source set need a transform slot checked
        // or assigned.
        if (static_cast<int32_t>(st[MDL_STAGE_COORD_SOURCES][i]) >= 0) continue;
        const uint32_t animId = st[MDL_STAGE_TEX_ANIM_IDS][i];
        if (!(st[MDL_STAGE_FLAGS][i] & kStageSlotMirrored)) {
            // The write pass below overwrites MDL_STAGE_ZERO of such a stage with a fixed slot,
            // which would lose a resolved animation, so an id is not allowed here.
            if (animId != 0) return pRefuse(inst, "stage", i);
        } else {
            // Works out the index the write pass will end up with, by id or as stored, since that
            // pass writes through texAnims at this index.
            const uint32_t slot = animId ? pModelFindTexAnim(a, animId) : st[MDL_STAGE_ZERO][i];
            if (slot >= a->texAnimCount) return pRefuse(inst, "stage", i);
        }
    }
    for (uint32_t i = 0; i < g->refRecordCount; ++i) {
        const MdlRefRecord& r = g->refRecords[i];
        if (r.texAnimId) continue;
        // Bit 0 of a picks which fixed transform the record uses. It needs the matching model
        // flag, because pModelBuild sets that transform only when the flag is there.
        if (!(r.a & 1) && !(g->flags & MDL_GEOM_MODEL_8000))
            return pRefuse(inst, "texture transform", i);
        if ((r.a & 1) && !(g->flags & MDL_GEOM_MODEL_10000))
            return pRefuse(inst, "texture transform", i);
    }

    for (uint32_t r = 0; r < g->materialCount; ++r) {
        uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * r;
        // A zero word means no track, and the index field then stays as loaded.
        if (rec[MDL_MAT_WORD]) rec[MDL_MAT_ZERO] = pModelFindTrack(rec[MDL_MAT_WORD], a->list3);
    }
    for (uint32_t r = 0; r < g->namedCount; ++r) {
        MdlNamedMaterial& rec = g->named[r];
        if (rec.materialWord) rec.zero = pModelFindTrack(rec.materialWord, a->list3);
    }
    for (uint32_t i = 0; i < n; ++i) {
        // Ids are resolved first, because the mirrored branch below reads the index back from the
        // same word.
        if (uint32_t id = st[MDL_STAGE_TEX_ANIM_IDS][i])
            st[MDL_STAGE_ZERO][i] = pModelFindTexAnim(a, id);
        if (static_cast<int32_t>(st[MDL_STAGE_COORD_SOURCES][i]) >= 0) continue;
        if (!(st[MDL_STAGE_FLAGS][i] & kStageSlotMirrored)) {
            // With 3 texture animations this is slot 3, or slot 4 when MDL_GEOM_MODEL_8000 takes
            // slot 3.
            st[MDL_STAGE_ZERO][i] = a->texAnimCount + extra;
            st[MDL_STAGE_FLAGS][i] |= kStageSlotMirrored;
        } else {
            uint8_t* flags = a->texAnims[st[MDL_STAGE_ZERO][i]].file + 12;
            // The bit goes into the loaded animation record itself, so every user of that
            // animation sees it. Several stages sharing one animation do no harm, as the OR
            // repeats without effect.
            ByteStore32(flags, ByteLoad32(flags) | kTexAnimMirrored);
        }
    }
    for (uint32_t i = 0; i < g->constCount; ++i) {
        MdlConstRecord& c = g->constants[i];
        c.zero = pModelFindTrack(c.b, pConstTrackTable(a, c.a));
    }
    for (uint32_t i = 0; i < g->refRecordCount; ++i) {
        MdlRefRecord& r = g->refRecords[i];
        if (r.texAnimId)
            r.zero = pModelFindTexAnim(a, r.texAnimId);
        else
            r.zero = a->texAnimCount + ((r.a & 1) ? extra : 0u);
    }
    // The rewrite must run once per record. A stage that got a fixed slot now has
    // kStageSlotMirrored and an index at or past texAnimCount, so a second pass would refuse it.
    g->buildPrepared = 1;
    return true;
}

// Closes what a build made (a failed build, a re-composition).
void pReleaseBuilt(ModelInstance* inst) {
    // The effect arrays move into one bundle so that a single call releases them. Works on a
    // half-finished build too: whatever was not made yet is empty or null.
    ModelEffectObjects fx;
    fx.clouds = std::move(inst->clouds);
    fx.cloths = std::move(inst->cloths);
    fx.lights = std::move(inst->lights);
    fx.lightnings = std::move(inst->lightnings);
    fx.streaks = std::move(inst->streaks);
    fx.streakState = std::move(inst->streakState);
    for (const ModelSound& s : inst->loopSounds) fx.loopSounds.Append(s.sound);
    inst->loopSounds.Free();
    pModelReleaseEffects(&fx);
    // Sets are released against the geometry record, so this has to come before that record is
    // cleared, as pModelSetComposition does.
    if (inst->materials) MdlTexReleaseSet(inst->geomData, inst->materials);
    if (inst->materialsAlpha) MdlTexReleaseSet(inst->geomData, inst->materialsAlpha);
    inst->materials = inst->materialsAlpha = nullptr;
    HandleCloseSafe(inst->grModel);
    // pModelBuild asserts on a null model, so a rebuild depends on this reset.
    inst->grModel = nullptr;
}

// A four-sided white prism of radius 36 from z = -72 to z = 0.
void pPlaceholder(ModelInstance* inst) {
    // A placeholder instance has a graphics model but is not ready; this flag is what tells the
    // two outcomes of pModelBuild apart.
    inst->flags &= ~uint32_t(MDL_FLAG_READY);
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    const float centre[2] = {0, 0};
    const float z[2] = {-72.0f, 0.0f};
    HGrMaterial material = GrMatCreateSolidColorPlain(kWhite);
    inst->grModel = GrBuildCylinderModel(centre, z, 36.0f, 4, material);
    HandleCloseSafe(material);
}

void pStartAttachedSounds(ModelInstance* inst) {
    const CMdlAnimData* a = inst->animData;
    const uint32_t n = a->soundCount;
    // The sound table starts with n words, followed by n records of 18 bytes. Attached sounds are
    // the trailing entries whose word is no valid sequence index, counted from the back until one
    // is valid. With 4 sequences and words {0, 2, 4, 4}, k is 2 and records 2 and 3 are started.
    uint32_t k = 0;
    while (k < n && ByteLoad32(a->sounds + 4 * (n - 1 - k)) >= a->sequenceCount) ++k;
    if (k == 0) return;
    // A name without a file id is a path on disk; relative sound names are then taken from the
    // model's own directory.
    const bool diskModel = FileNameToId(a->name) == 0;
    char16_t dir[FILE_PATH_CHARS];
    dir[0] = 0;
    if (diskModel) PathGetDir(dir, a->name, FILE_PATH_CHARS);
    const uint8_t* records = a->sounds + 4 * n;
    for (uint32_t j = n - k; j < n; ++j) {
        const uint8_t* r = records + 18 * j;
        const uint32_t nameIndex = ByteLoad32(r + 4);
        if (nameIndex >= a->names4006.count) {
            pRefuse(inst, "sound name", j);
            continue;
        }
        const char16_t* name = a->names4006.names[nameIndex];
        char16_t joined[FILE_PATH_CHARS];
        // Names that are file ids or absolute paths are used unchanged.
        if (dir[0] && FileNameToId(name) == 0 && PathIsRelative(name)) {
            PathCombine(joined, dir, name, FILE_PATH_CHARS);
            name = joined;
        }
        float distance;
        // The float lies unaligned in the record, so its bits are loaded as an integer and copied
        // over.
        uint32_t bits = ByteLoad32(r + 8);
        std::memcpy(&distance, &bits, 4);
        // Coordinates are signed 16-bit whole numbers; without the int16_t cast 0xFFFF would
        // become 65535 and not -1.
        const Vector3 local = {static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 12))),
                               static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 14))),
                               static_cast<float>(static_cast<int16_t>(ByteLoad16(r + 16)))};
        const Vector3 world = pModelPlacePoint(inst, local);
        HSound sound = SndPlay3d(name, kAttachedSoundFlags, &world, distance);
        if (!sound) continue;
        // Values set before this sound existed are handed over now; ModelSetSoundParam reaches
        // only sounds already playing.
        for (const ModelSoundParam& p : inst->soundParams) SndSetSoundParam(sound, p.id, p.value);
        // The model-space point is kept, not the world one, so the position can be worked out
        // again when the instance moves.
        inst->loopSounds.Append(ModelSound{sound, local});
    }
    inst->flags |= MDL_FLAG_SOUND_POSITIONS;
}

// The fallible part of the build: graphics objects, materials, the model.
bool pBuildObjects(ModelInstance* inst) {
    CMdlGeomData* g = inst->geomData;
    CMdlAnimData* a = inst->animData;
    // The preparation is stored in the geometry record, so a later build on the same record skips
    // it.
    if (!g->buildPrepared && !pPrepareRecord(inst)) return false;

    const HGrGeoset* sets = g->meshGeosets;
    // Geosets are made on the first build that needs them. With no meshes sets may stay null, as
    // the loop below then never reads it.
    if (!sets && g->meshCount) {
        if (!pModelBuildGeosets(g)) return false;
        sets = pModelGetGeosets(g);
        if (!sets) return pRefuse(inst, "geometry", 0);
    }
    ASSERTMSG(inst->cloths.Count() == 0, "MdlBuild: the instance has cloths already");
    // A failure here leaves the objects made so far in the instance; pModelBuild releases them
    // through pReleaseBuilt.
    if (!pModelBuildClouds(g, a, &inst->clouds) || !pModelBuildCloths(g, &inst->cloths) ||
        !pModelBuildLightnings(g, a->list3, &inst->lightnings) ||
        !pModelBuildStreaks(g, a->list3, &inst->streaks, &inst->streakState))
        return false;

    // parts and indexes run in parallel: every append to one needs an append to the other, or the
    // parts after it get the wrong material.
    Array<HGrGeoset> parts{ArrayStep{64}};
    Array<uint32_t> indexes;
    for (uint32_t i = 0; i < g->meshCount; ++i) {
        parts.Append(sets[i]);
        indexes.Append(g->meshes[i].material);
    }
    for (uint32_t i = 0; i < inst->clouds.Count(); ++i) {
        parts.Append(inst->clouds[i].cloud);
        // Cloud records are 88 bytes with the material index at byte 8. The lightning and streak
        // records below, of 48 and 16 bytes, have it at byte 4.
        indexes.Append(ByteLoad32(g->clouds + 88 * i + 8));
    }
    for (uint32_t i = 0; i < inst->cloths.Count(); ++i) {
        parts.Append(inst->cloths[i]);
        indexes.Append(g->cloths[i].material);
    }
    for (uint32_t i = 0; i < inst->lightnings.Count(); ++i) {
        parts.Append(inst->lightnings[i]);
        indexes.Append(ByteLoad32(g->rec48 + 48 * i + 4));
    }
    for (uint32_t i = 0; i < inst->streaks.Count(); ++i) {
        parts.Append(inst->streaks[i]);
        indexes.Append(ByteLoad32(g->bounds + 16 * i + 4));
    }

    MdlTexLoadSlotDefaults(g, (inst->flags & MDL_FLAG_TEX_80) ? 128u : 0u, inst->textures,
                           inst->flags);
    MdlTexAcquireSet(g, 0, inst->textures, a->texAnimCount, &inst->materials, &inst->flags);
    // The second acquire gets a copy of the flags, so what it writes there is dropped and
    // inst->flags reflects the main set only.
    uint32_t scratch = inst->flags;
    MdlTexAcquireSet(g, MDL_TEX_KEY_TRANSLUCENT, inst->textures, a->texAnimCount,
                     &inst->materialsAlpha, &scratch);
    const MdlTexSet* set = inst->materials;
    // Only the main set is required; the translucent one is not tested here.
    if (!set) return pRefuse(inst, "material set", 0);
    Array<HGrMaterial> materials;
    const uint32_t total = g->materialCount + g->namedCount;
    for (uint32_t i = 0; i < indexes.Count(); ++i) {
        const uint32_t m = indexes[i];
        // An index covers the material records first and the named materials after them. It must
        // also lie in the acquired set and have a material there.
        if (m >= total || m >= set->count || !set->materials[m])
            return pRefuse(inst, "part material", i);
        materials.Append(set->materials[m]);
    }

    const Vector4& c = inst->vectors[3];
    // Packs x, y and z into bits 16, 8 and 0, with alpha on top. (1, 0.5, 0) with alpha 255 gives
    // 0xFFFF7F00, as 127.5 is cut to 127. Components must lie in 0..1; a larger one spills into
    // the next byte.
    const uint32_t color = static_cast<uint32_t>(c.z * 255.0f) |
                           (static_cast<uint32_t>(c.y * 255.0f) << 8) |
                           (static_cast<uint32_t>(c.x * 255.0f) << 16) | (inst->targetAlpha << 24);
    Array<uint32_t> colors;
    for (uint32_t i = 0; i < parts.Count(); ++i) colors.Append(color);
    inst->grModel =
        GrModelCreate(parts.Count(), parts.Data(), materials.Data(), nullptr, colors.Data());
    if (!inst->grModel) return pRefuse(inst, "model", parts.Count());
    // Lights are no parts of the model and come last; if they fail, the finished model is released
    // as well.
    if (!pModelBuildLights(g, &inst->lights)) return false;
    return true;
}

}  // namespace

// Returns nothing: a refused or empty model ends as the placeholder, and only success sets
// MDL_FLAG_READY. The instance must have no graphics model on entry.
void pModelBuild(ModelInstance* inst) {
    ASSERTMSG(!inst->grModel, "MdlBuild: the instance is built already");
    CMdlGeomData* g = inst->geomData;
    CMdlAnimData* a = inst->animData;
    // Summed in 64 bits so that large counts cannot wrap round to 0 and pass for an empty model.
    const uint64_t drawables =
        uint64_t(g->meshCount) + g->boundCount + g->rec48Count + g->cloths.Count() + g->cloudCount;
    if (drawables == 0 || a->sequenceCount == 0) {
        pPlaceholder(inst);
        return;
    }
    if (!pBuildObjects(inst)) {
        // Must come before the placeholder, which overwrites grModel and would otherwise leak a
        // model already made.
        pReleaseBuilt(inst);
        pPlaceholder(inst);
        return;
    }
    inst->flags |= MDL_FLAG_READY;
    // Any one source of change is enough to mark the instance animated. The flags are only added
    // here, never removed.
    if ((a->flags & MDL_ANIM_ANIMATED) || (g->flags & MDL_GEOM_EFFECTS) || g->rec28Count ||
        g->animRecords.count || g->cloths.Count() || g->boundTargetCount || a->texAnimCount)
        inst->flags |= MDL_FLAG_ANIMATED;
    if (a->list3.count) inst->flags |= MDL_FLAG_COLOR_ANIM | MDL_FLAG_ANIMATED;
    if (g->namedCount) inst->flags |= MDL_FLAG_MATERIAL_ANIM | MDL_FLAG_ANIMATED;
    if (inst->targetAlpha != 255) pModelApplyMaterials(inst);
    // Modes added before the instance was ready.
    pMdlTexApplyModes(inst);

    inst->renderState |= 1;
    if (inst->flags & MDL_FLAG_TEX_TESTED) inst->renderState |= MDL_RS_TEXTURES_READY;
    // The file id is combined with a top nibble that tells whether the geometry record has a name:
    // id 0x1234 gives 0xF0001234 with one and 0xE0001234 without.
    const uint32_t tag =
        FileNameToId(a->name) | ((g->name && g->name[0]) ? 0xF0000000u : 0xE0000000u);
    GrModelSetTag(inst->grModel, tag);

    // Has to match the slots pPrepareRecord wrote into the stages and ref records. The increment
    // happens only if the first transform exists, so the second one moves down when it does not.
    uint32_t slot = a->texAnimCount;
    if (g->flags & MDL_GEOM_MODEL_8000) {
        // The transform is taken from the top of the stack; push and pop keep the caller's entry
        // intact.
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        GrModelSetTexTransform(inst->grModel, slot++);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    if (g->flags & MDL_GEOM_MODEL_10000) {
        const Vector3 offset = {0.5f, 0.5f, 0.0f};
        const Vector3 scale = {0.5f, -0.5f, 1.0f};
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        GrTransTranslate(GR_STACK_TEXTURE, &offset);
        GrTransScale3(GR_STACK_TEXTURE, &scale);
        GrModelSetTexTransform(inst->grModel, slot);
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    if (g->flags & MDL_GEOM_NO_BONE) {
        // Effects without a bone sit on bone 0, the record's default bone.
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(inst->grModel, 0);
        GrTransPop(GR_STACK_WORLD, 1);
    }
    // Reached only by a successful build, so a placeholder starts no attached sounds.
    if (!(inst->flags & MDL_FLAG_NO_SOUND_EVENTS)) pStartAttachedSounds(inst);
    MdlTexRebuildOverlay(inst);
    for (ModelLinkSlot& s : inst->linkSlots) {
        // Children may have been linked before this build made the instance's clouds, so they are
        // bound now.
        if (!s.children) continue;
        for (ModelInstance* child : *s.children) pModelBindSurfaceClouds(inst, child, 1);
    }
    // Only the last spawn event is tested for the special time.
    if (a->pairCount && a->pairWords[a->pairCount - 1] == kLastEventTime)
        pModelSpawnChild(inst, a->pairCount - 1);
}

// ---- Composition -------------------------------------------------------------------

namespace {

uint32_t pDrawables(const CMdlGeomData* g) {
    return g->meshCount + g->boundCount + g->rec48Count + g->cloths.Count() + g->cloudCount;
}

void pModelLoadComposition(ModelInstance* inst, uint32_t count, const char16_t* const* names,
                           uint32_t* out) {
    CMdlAnimData* a = inst->animData;
    Array<CMdlGeomData*> parts;
    // All or nothing: one part without drawables, or a child animation missing or without
    // sequences, and nothing is combined and out is not written. The geometry record then stays as
    // the caller cleared it.
    bool ok = a->sequenceCount != 0;
    for (uint32_t i = 0; i < count; ++i) {
        CMdlGeomData* part = nullptr;
        ModelFileLoad(names[i], &part, nullptr, nullptr);
        // The reference holds the part through the loading of the others and the combine. The loop
        // at the end drops it whether or not the parts were combined.
        pMdlDataAddRef(part);
        parts.Append(part);
        if (pDrawables(part) == 0) ok = false;
    }
    for (uint32_t i = 0; i < a->childCount; ++i)
        if (!a->children[i] || a->children[i]->sequenceCount == 0) ok = false;
    if (ok) MdlCombineModels(inst->geomData, count, parts.Data(), a, inst->textures, out);
    for (CMdlGeomData* part : parts) pMdlDataRelease(part, 0);
}

void pModelSetComposition(ModelInstance* inst, uint32_t count, const char16_t* const* names,
                          uint32_t* out) {
    CMdlAnimData* a = inst->animData;
    CMdlGeomData* g = inst->geomData;
    ASSERTMSG(a->source, "ModelSetComposition: the instance is no composite");
    // Tested before anything is released, so a refused call leaves the instance as it was. An
    // animation record without sequences is let through.
    if (!(a->flags & MDL_ANIM_FLAG4) && a->sequenceCount != 0) {
        pRefuse(inst, "composition", a->sequenceCount);
        return;
    }
    // Everything the previous build made goes, not only the cloths.
    pReleaseBuilt(inst);
    // pReleaseBuilt does not touch the overlay; pModelBuild makes a new one through
    // MdlTexRebuildOverlay.
    HandleCloseSafe(inst->grOverlay);
    inst->grOverlay = nullptr;

    // Links and layers are set aside before the records are reset, because the slots are rebuilt
    // from the new link table below.
    Array<uint32_t> oldIds;
    for (const ModelLinkSlot& s : inst->linkSlots) oldIds.Append(s.linkId);
    Array<ModelLinkSlot> oldSlots = std::move(inst->linkSlots);
    Array<ModelPlayLayer> layers = std::move(inst->layers);
    inst->layers = Array<ModelPlayLayer>(ArrayStep{12});

    pCMdlAnimDataRefresh(a);
    pCMdlGeomDataClear(g);

    if (inst->renderState & MDL_RS_FADING_IN) inst->flags &= ~uint32_t(MDL_FLAG_TEX_TESTED);
    // Clears bits 1, 2, 28, 29 and 30 and sets bit 0. The fading test above has to read the old
    // value first.
    inst->renderState = (inst->renderState & 0x8FFFFFF9u) | 1;
    // Set after the clear and before the parts load, so that combine and build find it.
    if (inst->flags & MDL_FLAG_TEX_1) g->flags |= 0x10;

    pModelLoadComposition(inst, count, names, out);
    pModelBuild(inst);
    if (inst->grModel) GrModelSetLayer(inst->grModel, 1);
    if (inst->grOverlay) GrModelSetLayer(inst->grOverlay, 1);

    inst->linkSlots = Array<ModelLinkSlot>();
    Array<bool> taken;
    for (uint32_t i = 0; i < a->linkCount; ++i) {
        inst->linkSlots.Append(ModelLinkSlot{
            {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
             std::numeric_limits<float>::infinity()},
            {0, 1, 0},
            1,
            a->links[i].id,
            nullptr});
        taken.Append(false);
    }
    // Matches old slots to new by link id, in order. Old ids {7, 7, 0} against new {7, 9}: the
    // first 7 takes new slot 0, the second finds it taken, and id 0 is never matched, so the
    // children of both lose their link.
    for (uint32_t k = 0; k < oldSlots.Count(); ++k) {
        ModelLinkSlot& old = oldSlots[k];
        bool moved = false;
        if (oldIds[k] != 0) {
            for (uint32_t i = 0; i < inst->linkSlots.Count() && !moved; ++i) {
                if (taken[i] || inst->linkSlots[i].linkId != oldIds[k]) continue;
                ModelLinkSlot& slot = inst->linkSlots[i];
                slot.position = old.position;
                slot.direction = old.direction;
                slot.children = old.children;
                slot.visible = 1;
                // The list now belongs to the new slot; without the null it would be deleted
                // below.
                old.children = nullptr;
                taken[i] = true;
                moved = true;
            }
        }
        if (moved || !old.children) continue;
        // The children of a slot that is gone lose their link.
        for (ModelInstance* child : *old.children) {
            child->flags &= ~uint32_t(MDL_FLAG_LINKED);
            // The slot's share of each child is undone in full: flag, count and reference. The
            // list is a raw pointer and is deleted after the loop.
            --inst->childCount;
            child->Release();
        }
        delete old.children;
        old.children = nullptr;
    }
    // Layers are added anew, not restored: only sequence, weight and play flags carry over.
    for (const ModelPlayLayer& l : layers)
        pModelAddLayer(inst, l.state.sequence, 0, l.weight, l.state.playFlags);
    inst->visibleMask = 0xFFFFFFFF;
    inst->flags |= MDL_FLAG_DIRTY;
    if (inst->targetAlpha != 255) inst->flags |= MDL_FLAG_COLORS;
}

}  // namespace

void ModelSetComposition(HModel model, uint32_t count, const char16_t* const* names,
                         uint32_t* out) {
    ASSERTMSG(count != 0 && names != nullptr, "ModelSetComposition: no parts");
    ModelInstance* inst = MDL_RESOLVE(model);
    Array<uint32_t> scratch;
    // out may be null; the call then writes to a local array with one entry per part.
    if (!out) {
        scratch.GrowCount(count, true);
        out = scratch.Data();
    }
    pModelSetComposition(inst, count, names, out);
}

void ModelSetCompositionIds(HModel model, uint32_t count, const FileId* ids, uint32_t* out) {
    Array<char16_t> buffer;
    // Sized once, before any pointer into it is taken: growing it inside the loop could move the
    // storage and leave the earlier names dangling. Each name gets four units.
    buffer.GrowCount(4 * count, true);
    Array<const char16_t*> names;
    for (uint32_t i = 0; i < count; ++i) {
        FileMakeName(ids[i], buffer.Data() + 4 * i);
        names.Append(buffer.Data() + 4 * i);
    }
    ModelSetComposition(model, count, names.Data(), out);
}

// ---- Collision stream --------------------------------------------------------------

HFile ModelOpenCollisionStream(const char16_t* name, uint32_t value) {
    uint32_t error = 0;
    HFile file = nullptr;
    if (FileId id = FileNameToId(name)) {
        file = FileOpenStream(nullptr, id, MDL_STREAM_COLLISION, FILE_FLAG_READ, &error);
        if (!file) {
            // The collision stream may not exist yet. The packed model is then unpacked by
            // MdlBloat and the same stream is opened a second time; if that fails too, file stays
            // null and is logged below.
            if (HFile packed =
                    FileOpenStream(nullptr, id, MDL_STREAM_PACKED_MODEL, FILE_FLAG_READ, &error)) {
                uint32_t size = 0;
                const void* data = FileLockData(packed, &size);
                if (data && size) MdlBloat(id, size, data, nullptr);
                if (data) FileUnlockData(packed, data);
                HandleClose(packed);
                file = FileOpenStream(nullptr, id, MDL_STREAM_COLLISION, FILE_FLAG_READ, &error);
            }
        }
    } else {
        file = FileOpen(name, FILE_FLAG_READ, &error);
    }
    if (!file) {
        char text[3 * FILE_PATH_CHARS + 1];
        LogPrintfA(kLogError, "Model: collision data for model file '%s' could not be opened (%u)",
                   pModelNameForLog(name, text, sizeof(text)), value);
    }
    // Null on failure; otherwise the caller has to close the handle.
    return file;
}

void ModelShutdown() {
    // The preloads' hidden instances first: their records then go idle.
    ModelPreloadShutdown();
    MdlSeqShutdown();
    MdlCollideShutdown();
    MdlImpostorFreeRecords();
    pMdlDataPurgeAll();
    pModelUpdateShutdown();
}
