// Model instances: creation, release, links, opacity and the getters and
// setters of the model handle.

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"
#include "Engine/sound/SndMain.h"

namespace {

// State shared by all instances. pNewInstance raises liveCount and the destructor lowers it;
// keepCache stops the destructor of the last instance from purging the data records; clientMode is
// only stored and handed back here.
struct MdlInstState {
    uint32_t liveCount = 0;
    uint32_t keepCache = 0;
    uint32_t clientMode = 0;
};

// The state is a function-local static, so it is constructed on first use and does not depend on
// the order in which globals are initialised.
MdlInstState& pState() {
    static MdlInstState s;
    return s;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kFocusLinkId = 0x64B0B3FA;

// Common start of both creation paths. The instance takes its own reference on each record, which
// the destructor gives back, and has no graphics objects until pModelBuild runs.
ModelInstance* pNewInstance(CMdlGeomData* geom, CMdlAnimData* anim, const Vector3* position,
                            uint32_t flags) {
    auto* inst = new ModelInstance();
    inst->position = *position;
    // Only the low nine bits of the caller's flags survive, so a state bit such as MDL_FLAG_READY
    // (0x1000000) cannot be smuggled in at creation.
    inst->flags = (flags & MDL_CREATION_FLAGS) | MDL_FLAG_DIRTY | MDL_FLAG_ORIENTED;
    inst->spawnDepth = pModelSpawnDepth();
    ++pState().liveCount;
    pMdlDataAddRef(geom);
    pMdlDataAddRef(anim);
    inst->geomData = geom;
    inst->animData = anim;
    // One slot per link location, in the record's order. The infinite position marks a slot that
    // no pose has filled yet; the child array stays null until something is linked there.
    for (uint32_t i = 0; i < anim->linkCount; ++i) {
        inst->linkSlots.Append(ModelLinkSlot{
            {kInfinity, kInfinity, kInfinity}, {0, 1, 0}, 1, anim->links[i].id, nullptr});
    }
    // Play starts on the first sequence at its own start tick, which need not be 0. Without
    // sequences current.sequence stays null, and pModelLink tests for that.
    if (anim->sequenceCount) {
        const ModelSequence* row = &anim->sequences[0];
        inst->current = ModelPlayState{0, static_cast<int32_t>(row->startTick), row};
    }
    inst->impostorDistSq = kInfinity;
    // An impostor needs both the caller's consent and the file's flag. The creation can still
    // answer 0; then the flag stays clear and the distance stays infinite. The limit is kept
    // squared: a file distance of 60 is stored as 3600.
    if (!(flags & MDL_FLAG_NO_IMPOSTOR) && (anim->flags & MDL_ANIM_IMPOSTOR)) {
        inst->impostor = MdlImpostorCreate(geom, anim, &inst->position, inst->forward, &inst->up, 8,
                                           flags & MDL_FLAG_IMPOSTOR_40);
        if (inst->impostor) {
            inst->flags |= MDL_FLAG_IMPOSTOR;
            inst->impostorDistSq = anim->impostorDistance * anim->impostorDistance;
        }
    }
    return inst;
}

// The array may be null, but otherwise must have kMdlTexSlots entries; null entries leave their
// slot empty. The instance keeps duplicates, closed by its destructor, so the caller still owns
// the handles it passed.
void pCopySlotTextures(ModelInstance* inst, const HGrTexture* slotTextures) {
    if (!slotTextures) return;
    for (uint32_t i = 0; i < kMdlTexSlots; ++i)
        if (slotTextures[i]) inst->textures[i] = HandleDuplicate(slotTextures[i]);
}

// Drops the parent's reference on each child. A child with another holder, such as an open handle,
// lives on, and with the linked flag cleared it can be linked again. The flag is cleared first
// because Release may delete the child.
void pFreeLinkSlot(ModelLinkSlot& slot) {
    if (!slot.children) return;
    for (ModelInstance* child : *slot.children) {
        child->flags &= ~uint32_t(MDL_FLAG_LINKED);
        child->Release();
    }
    delete slot.children;
    slot.children = nullptr;
}

// The first link location with the id, or -1.
int32_t pFindLink(const ModelInstance* inst, uint32_t linkId) {
    for (uint32_t i = 0; i < inst->linkSlots.Count(); ++i)
        if (inst->linkSlots[i].linkId == linkId) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

// Runs when the last reference goes. The order matters: the material sets are released through
// geomData, so they must go before the record itself is released near the end.
ModelInstance::~ModelInstance() {
    if (materials) MdlTexReleaseSet(geomData, materials);
    if (materialsAlpha) MdlTexReleaseSet(geomData, materialsAlpha);
    materials = materialsAlpha = nullptr;
    for (HGrTexture& t : textures) {
        HandleCloseSafe(t);
        t = nullptr;
    }
    for (ModelSound& s : sounds) HandleCloseSafe(s.sound);
    sounds.Free();
    for (ModelLinkSlot& slot : linkSlots) pFreeLinkSlot(slot);
    linkSlots.Free();
    // Clouds, cloths, lights, lightning, streaks and the attached sounds.
    ModelEffectObjects fx;
    // The effect arrays are moved into one bundle, which leaves the members empty, so
    // pModelReleaseEffects becomes the single place that disposes of them. Of the loop sounds only
    // the handles go in; their positions are dropped.
    fx.clouds = std::move(clouds);
    fx.cloths = std::move(cloths);
    fx.lights = std::move(lights);
    fx.lightnings = std::move(lightnings);
    fx.streaks = std::move(streaks);
    fx.streakState = std::move(streakState);
    for (const ModelSound& s : loopSounds) fx.loopSounds.Append(s.sound);
    loopSounds.Free();
    pModelReleaseEffects(&fx);
    HandleCloseSafe(grModel);
    HandleCloseSafe(grOverlay);
    grModel = grOverlay = nullptr;
    MdlImpostorDestroy(impostor);
    impostor = 0;
    // A composite's own geometry record (no name, in no cache) ends with it.
    pMdlDataRelease(geomData, (geomData->name && geomData->name[0]) ? 0 : 1);
    pMdlDataRelease(animData, 0);
    // Children released above may have run this destructor already, but this instance was still
    // counted then. The count therefore reaches 0 only after the last instance has let go of its
    // records, and the purge cannot run while one is still in use.
    MdlInstState& st = pState();
    ASSERT(st.liveCount > 0);
    if (--st.liveCount == 0 && !st.keepCache) pMdlDataPurgeAll();
}

// The cast relies on the key: pModelHandleCreate uses HANDLE_KEY_MODEL for ModelInstance objects.
// A null handle skips the lookup and fails the same assertion as a handle that does not resolve.
ModelInstance* pModelResolve(HModel model, const char* file, uint32_t line) {
    CRefObject* object = model ? HandleGet(model, HANDLE_KEY_MODEL) : nullptr;
    ASSERT_AT(object != nullptr, "model handle does not resolve", file, line);
    return static_cast<ModelInstance*>(object);
}

ModelInstance* pModelNewInstance(CMdlGeomData* geom, CMdlAnimData* anim, const Vector3* position,
                                 uint32_t flags) {
    return pNewInstance(geom, anim, position, flags);
}

HModel pModelHandleCreate(ModelInstance* instance) {
    return HandleCreate(instance, kModelHandleType, HANDLE_KEY_MODEL, nullptr, nullptr);
}

// Returns the caller's buffer so that the call can stand directly among the arguments of a log
// line. Two names in one line need two buffers, as in pModelLink. A null name is treated as an
// empty one.
const char* pModelNameForLog(const char16_t* name, char* buffer, uint32_t size) {
    const char16_t* n = name ? name : u"";
    if (FileId id = FileNameToId(n))
        StrPrintfA(buffer, size, "%#08x", id);
    else
        StrUtf16ToUtf8(buffer, n, size);
    return buffer;
}

uint32_t ModelGetInstanceCount() { return pState().liveCount; }

// ---- Creation ----------------------------------------------------------------------

HModel ModelCreate(const char16_t* name, const Vector3* position, uint32_t flags,
                   const HGrTexture* slotTextures) {
    ASSERTMSG(name != nullptr, "ModelCreate: no file name");
    CMdlGeomData* geom = nullptr;
    CMdlAnimData* anim = nullptr;
    HFile file = nullptr;
    ModelFileLoad(name, &geom, &anim, &file);
    ModelInstance* inst = pNewInstance(geom, anim, position, flags);
    // The slot textures must be in place before pModelBuild, so that the build already finds them
    // on the instance.
    pCopySlotTextures(inst, slotTextures);
    pModelBuild(inst);
    HandleCloseSafe(file);
    return pModelHandleCreate(inst);
}

HModel ModelCreateSimple(const char16_t* name, const Vector3* position) {
    return ModelCreate(name, position, 0, nullptr);
}

// Loads only the animation record and works on a clone of it, so changes to this instance's record
// do not reach other instances of the same file. The geometry is a fresh record of its own, and an
// impostor is always refused.
HModel ModelCreateComposite(const char16_t* name, const Vector3* position, uint32_t flags,
                            const HGrTexture* slotTextures) {
    ASSERTMSG(name != nullptr, "ModelCreateComposite: no file name");
    CMdlAnimData* anim = nullptr;
    HFile file = nullptr;
    ModelFileLoad(name, nullptr, &anim, &file);
    CMdlAnimData* clone = pCMdlAnimDataClone(anim);
    CMdlGeomData* geom = pCMdlGeomDataCreate(u"");
    ModelInstance* inst = pNewInstance(geom, clone, position, flags | MDL_FLAG_NO_IMPOSTOR);
    pCopySlotTextures(inst, slotTextures);
    pModelBuild(inst);
    HandleCloseSafe(file);
    return pModelHandleCreate(inst);
}

// ---- Links -------------------------------------------------------------------------

void pModelLink(ModelInstance* parent, uint32_t linkId, ModelInstance* child, uint32_t linkFlags) {
    if (child->flags & MDL_FLAG_LINKED) {
        LogPrintfA(kLogError, "ModelLink(): Trying to link model that is already linked");
        return;
    }
    const int32_t index = pFindLink(parent, linkId);
    if (index < 0) {
        // A UTF-16 unit takes at most three bytes in UTF-8, hence three times the path length plus
        // the terminator.
        char a[3 * FILE_PATH_CHARS + 1], b[3 * FILE_PATH_CHARS + 1];
        LogOnceA(kLogPerf, __FILE__, __LINE__, "Model %s missing link location %#x for model %s",
                 pModelNameForLog(parent->animData->name, a, sizeof(a)), linkId,
                 pModelNameForLog(child->animData->name, b, sizeof(b)));
        return;
    }
    uint32_t playFlags = 2;
    if (linkFlags & MDL_LINK_ONE_SHOT) {
        // A one-shot child must be ready (spawn events link children that may
        // not be): refused with the line.
        if (!(child->flags & MDL_FLAG_READY)) {
            char n[3 * FILE_PATH_CHARS + 1];
            LogPrintfA(kLogError, "Model %s: invalid model file cannot be linked",
                       pModelNameForLog(child->animData->name, n, sizeof(n)));
            return;
        }
    }
    ModelLinkSlot& slot = parent->linkSlots[static_cast<uint32_t>(index)];
    if (!slot.children) slot.children = new Array<ModelInstance*>(ArrayStep{64});
    slot.children->Append(child);
    child->flags |= MDL_FLAG_LINKED;
    if (linkFlags & MDL_LINK_ONE_SHOT) {
        child->flags |= MDL_FLAG_ONE_SHOT;
        playFlags = 6;
    }
    ++parent->childCount;
    child->AddRef();
    if (linkFlags & MDL_LINK_DRAW_SWITCHED_OFF) child->flags |= MDL_FLAG_DRAW_SWITCHED_OFF;
    // Unless told otherwise the child takes the parent's target opacity now and follows later
    // changes through pModelSetAlpha. That call ignores a child that is not ready, yet the follow
    // flag stays set.
    if (!(linkFlags & MDL_LINK_OWN_ALPHA)) {
        child->flags |= MDL_FLAG_FOLLOW_ALPHA;
        pModelSetAlpha(child, parent->targetAlpha, true);
    }
    // The child has its own sequence table, so the parent's sequence is matched by animation id
    // and not by row. A child without that id keeps what it is playing but still gets the follow
    // flag.
    if (!(linkFlags & MDL_LINK_OWN_SEQUENCE)) {
        child->flags |= MDL_FLAG_FOLLOW_SEQUENCE;
        if (parent->current.sequence) {
            if (const ModelSequence* row =
                    pModelFindSequenceById(child, parent->current.sequence->animationId))
                pModelPlaySequence(child, row, playFlags);
        }
    }
    if (linkFlags & MDL_LINK_WORLD) child->flags |= MDL_FLAG_WORLD_LINK;
    pModelBindSurfaceClouds(parent, child, 1);
    parent->flags |= MDL_FLAG_DIRTY;
    if (parent->flags & MDL_FLAG_FULL_DETAIL) child->flags |= MDL_FLAG_FULL_DETAIL;
}

// Does nothing when the child is not linked, the id is unknown or the child hangs elsewhere. It
// searches the same first location with the id that pModelLink used.
void pModelUnlink(ModelInstance* parent, uint32_t linkId, ModelInstance* child) {
    if (!(child->flags & MDL_FLAG_LINKED)) return;
    const int32_t index = pFindLink(parent, linkId);
    if (index < 0) return;
    Array<ModelInstance*>* children = parent->linkSlots[static_cast<uint32_t>(index)].children;
    if (!children) return;
    for (uint32_t i = 0; i < children->Count(); ++i) {
        if ((*children)[i] != child) continue;
        // The surface clouds are unbound while the child is still attached. The last child then
        // fills the gap, so the order is not kept: removing A from A, B, C leaves C, B.
        pModelBindSurfaceClouds(parent, child, 0);
        (*children)[i] = (*children)[children->Count() - 1];
        children->SetCount(children->Count() - 1);
        child->flags &= ~uint32_t(MDL_FLAG_LINKED | MDL_FLAG_ONE_SHOT | MDL_FLAG_WORLD_LINK |
                                  MDL_FLAG_FOLLOW_SEQUENCE | MDL_FLAG_FOLLOW_ALPHA);
        child->flags |= MDL_FLAG_DIRTY;
        --parent->childCount;
        // Released last, since this may delete the child; nothing may touch it afterwards.
        child->Release();
        return;
    }
}

void ModelLink(HModel parent, uint32_t linkId, HModel child, uint32_t linkFlags) {
    pModelLink(MDL_RESOLVE(parent), linkId, MDL_RESOLVE(child), linkFlags);
}

void ModelUnlink(HModel parent, uint32_t linkId, HModel child) {
    pModelUnlink(MDL_RESOLVE(parent), linkId, MDL_RESOLVE(child));
}

// ---- Opacity -----------------------------------------------------------------------

void pModelApplyMaterials(ModelInstance* inst) {
    if (!inst->grModel) return;
    const bool translucent = !(inst->flags & MDL_FLAG_TINT) && inst->alpha < 255;
    const MdlTexSet* set = translucent ? inst->materialsAlpha : inst->materials;
    if (!set) return;
    const CMdlGeomData* g = inst->geomData;
    auto apply = [&](uint32_t part, uint32_t material) {
        // The build checked every index against the set.
        ASSERTMSG(material < set->count && set->materials[material], "MdlApi: missing material");
        GrModelSetPartMaterial(inst->grModel, part, set->materials[material]);
    };
    for (uint32_t i = 0; i < g->meshCount; ++i) apply(i, g->meshes[i].material);
    // Parts are numbered meshes first, then clouds, then cloths. With 3 meshes and 2 clouds the
    // first cloth is part 5. Cloud parts are left alone here.
    const uint32_t first = g->meshCount + inst->clouds.Count();
    for (uint32_t i = 0; i < g->cloths.Count() && i < inst->cloths.Count(); ++i)
        apply(first + i, g->cloths[i].material);
}

// An instance that is not ready ignores the value, and its children are not reached either. The
// recursion goes down only through children with the follow flag.
void pModelSetAlpha(ModelInstance* inst, uint32_t value, bool target) {
    if (!(inst->flags & MDL_FLAG_READY)) return;
    value &= 255;
    if (target) {
        // An unchanged target ends the walk here, so followers are not visited. The current form
        // below has no such exit and always passes the value on.
        if (inst->targetAlpha == value) return;
        inst->targetAlpha = value;
    } else {
        const uint32_t was = inst->alpha;
        inst->alpha = value;
        // The material set changes only when the opacity leaves or reaches 255: 255 to 254 swaps
        // it, 254 to 100 does not.
        if (was != value && (was == 255 || value == 255)) pModelApplyMaterials(inst);
    }
    inst->flags |= MDL_FLAG_DIRTY | MDL_FLAG_COLORS;
    for (ModelLinkSlot& slot : inst->linkSlots) {
        if (!slot.children) continue;
        for (ModelInstance* child : *slot.children)
            if (child->flags & MDL_FLAG_FOLLOW_ALPHA) pModelSetAlpha(child, value, target);
    }
}

// ---- Getters and setters -----------------------------------------------------------

uint32_t ModelIsReady(HModel model) { return (MDL_RESOLVE(model)->flags & MDL_FLAG_READY) ? 1 : 0; }

uint32_t ModelIsPosed(HModel model) { return (MDL_RESOLVE(model)->flags & MDL_FLAG_POSED) ? 1 : 0; }

void ModelGetFileName(HModel model, uint32_t n, char16_t* buffer) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(buffer != nullptr);
    StrCopyW(buffer, inst->animData->name, n);
}

void ModelGetLinkIds(HModel model, Array<uint32_t>* ids) {
    ModelInstance* inst = MDL_RESOLVE(model);
    const CMdlAnimData* a = inst->animData;
    for (uint32_t i = 0; i < a->linkCount; ++i) ids->Append(a->links[i].id);
}

// Appends one entry for every location with the id, without clearing the arrays. Before the first
// pose the slots still hold infinity, so the instance's own position and forward stand in. The
// directions array may be null.
void ModelGetLinkLocations(HModel model, uint32_t linkId, Array<Vector3>* positions,
                           Array<Vector3>* directions) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (!(inst->flags & MDL_FLAG_READY)) return;
    const bool posed = (inst->flags & MDL_FLAG_POSED) != 0;
    for (const ModelLinkSlot& slot : inst->linkSlots) {
        if (slot.linkId != linkId) continue;
        positions->Append(posed ? slot.position : inst->position);
        if (directions) directions->Append(posed ? slot.direction : inst->forward);
    }
}

uint32_t ModelGetLinkId(HModel model) { return MDL_RESOLVE(model)->animData->wordC; }

uint32_t ModelGetFocusPoint(HModel model, uint32_t kind, Vector3* point, uint32_t* value) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (kind != 2) return 0;
    int32_t found = -1;
    for (uint32_t i = 0; i < inst->linkSlots.Count(); ++i) {
        if (inst->linkSlots[i].linkId != kFocusLinkId) continue;
        // The focus location must be unique: a second one with the id makes the answer 0, and the
        // outputs stay untouched.
        if (found >= 0) return 0;
        found = static_cast<int32_t>(i);
    }
    if (found < 0) return 0;
    *point = inst->linkSlots[static_cast<uint32_t>(found)].position;
    float radius = inst->animData->bounds[2].radius;
    // The radius is passed as the bits of a float, not converted: 1.0 arrives as 0x3F800000.
    // ModelGetExtents hands out its three values the same way.
    std::memcpy(value, &radius, 4);
    return 1;
}

void ModelGetExtents(HModel model, uint32_t kind, uint32_t* radius, uint32_t* top,
                     uint32_t* bottom) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(kind < 3);
    const MdlBounds& b = inst->animData->bounds[kind];
    std::memcpy(radius, &b.radius, 4);
    std::memcpy(top, &b.top, 4);
    std::memcpy(bottom, &b.bottom, 4);
}

uint32_t ModelGetAnimFlags(HModel model) { return MDL_RESOLVE(model)->animData->animFlagsWord; }

uint32_t ModelGetFileFlags(HModel model) { return MDL_RESOLVE(model)->geomData->fileFlags; }

// The word holds the bits of a float, and an all-zero word means a scale of 1: 0x3F000000 gives
// 0.5, 0 gives 1.0.
float ModelGetDataScale(HModel model) {
    const uint32_t word = MDL_RESOLVE(model)->animData->wordD;
    float scale;
    std::memcpy(&scale, &word, 4);
    return word == 0 ? 1.0f : scale;
}

// Either output may be null. What is returned is a duplicate that the caller must close, or null
// for an empty slot.
void ModelGetTexture(HModel model, uint32_t slot, HGrTexture* instanceTexture,
                     HGrTexture* fileTexture) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERTMSG(slot < kMdlTexSlots, "MdlApi: texture slot out of range");
    if (instanceTexture)
        *instanceTexture = inst->textures[slot] ? HandleDuplicate(inst->textures[slot]) : nullptr;
    if (fileTexture) {
        const HGrTexture* secondary = MdlTexRecordSlotSecondary(inst->geomData);
        HGrTexture t = secondary ? secondary[slot] : nullptr;
        *fileTexture = t ? HandleDuplicate(t) : nullptr;
    }
}

// Copies the default picture into the instance's existing texture, so the handle and the materials
// that use it stay valid. An empty slot, or one without a default, is left alone.
void ModelResetTexture(HModel model, uint32_t slot) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERTMSG(slot < kMdlTexSlots, "MdlApi: texture slot out of range");
    if (!inst->textures[slot]) return;
    const HGrTexture* defaults = MdlTexRecordSlotDefaults(inst->geomData);
    if (defaults && defaults[slot]) {
        const uint32_t origin[2] = {0, 0};
        GrTextureCopy(inst->textures[slot], defaults[slot], origin, 0);
    }
}

void ModelSetTexture(HModel model, uint32_t slot, HGrTexture texture) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERTMSG(slot < kMdlTexSlots, "MdlApi: texture slot out of range");
    MdlTexSetSlotTexture(inst->geomData, inst->animData->texAnimCount, 0, inst->textures, slot,
                         texture, &inst->materials, &inst->materialsAlpha, &inst->flags);
    // The call above receives the addresses of both material sets and may replace them, so the
    // parts must be given their materials again.
    pModelApplyMaterials(inst);
}

// Despite the name this sets the target opacity, 0 to 255; higher bits are dropped, so 256 counts
// as 0.
void ModelSetLod(HModel model, uint32_t value) {
    pModelSetAlpha(MDL_RESOLVE(model), value & 255, true);
}

void ModelSetImpostorDistance(HModel model, float distance) {
    ModelInstance* inst = MDL_RESOLVE(model);
    if (!(inst->flags & MDL_FLAG_READY) || !(inst->animData->flags & MDL_ANIM_IMPOSTOR)) return;
    // Zero asks for the file's own distance. The square below keeps the sign: 50 gives 2500, -50
    // gives -2500.
    if (distance == 0.0f) distance = inst->animData->impostorDistance;
    inst->impostorDistSq = std::fabs(distance) * distance;
    // Infinity turns the impostor off but keeps its slot, so a later finite distance can turn it
    // on again without creating a new one.
    if (distance == kInfinity) {
        inst->flags &= ~uint32_t(MDL_FLAG_IMPOSTOR);
        inst->flags |= MDL_FLAG_DIRTY;
    } else if (inst->impostor) {
        inst->flags |= MDL_FLAG_IMPOSTOR;
    }
}

// The layer is not stored on the instance; it reaches only the graphics objects that exist at the
// time of the call.
void ModelSetRenderLayer(HModel model, uint32_t layer) {
    ModelInstance* inst = MDL_RESOLVE(model);
    ASSERT(layer < 32);
    if (inst->grModel) GrModelSetLayer(inst->grModel, layer);
    if (inst->grOverlay) GrModelSetLayer(inst->grOverlay, layer);
}

void ModelGetSoundNames(HModel model, uint32_t soundKey, Array<const char16_t*>* names) {
    ModelInstance* inst = MDL_RESOLVE(model);
    const CMdlAnimData* a = inst->animData;
    // The sound block: one sequence index per sound, then the 18-byte records
    // {i32 time, u32 name index, f32 distance, i16 x, y, z}.
    const uint8_t* records = a->sounds + 4 * a->soundCount;
    // With 3 sounds the records start at byte 12, and the name index of sound 1 lies at 12 + 18 +
    // 4 = 34. Such offsets need not be aligned, hence the byte loads. A name index outside the
    // table is skipped; the appended pointers belong to the record and last no longer than it
    // does.
    for (uint32_t i = 0; i < a->soundCount; ++i) {
        if (ByteLoad32(a->sounds + 4 * i) != soundKey) continue;
        const uint32_t nameIndex = ByteLoad32(records + 18 * i + 4);
        if (nameIndex < a->names4006.count) names->Append(a->names4006.names[nameIndex]);
    }
}

// Clearing the flag purges nothing by itself; the purge waits until the next time the last
// instance is destroyed.
void ModelKeepCache(uint32_t flag) { pState().keepCache = flag; }

void ModelSetClientMode(uint32_t value) { pState().clientMode = value; }

uint32_t ModelGetClientMode() { return pState().clientMode; }
