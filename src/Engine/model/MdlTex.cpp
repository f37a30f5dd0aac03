/*
 * Loads the textures a model's stages name, builds sets of materials from them and shares those
 * sets between instances. State hangs off one module object: a record per geometry holds its
 * loaded textures and its sets, and a module-wide idle list holds the sets with no user. Slot
 * defaults must be loaded before a set is acquired, because building a set reads the textures
 * already stored. A released set moves to the idle list, where a later request can take it back
 * until the clock, a flush or the clearing of its record destroys it.
 */
#include "Engine/model/MdlTex.h"

#include "Engine/model/MdlDebug.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/Img/ImgMem.h"
#include "Engine/model/MdlDebug.h"
#include "Engine/model/MdlMat.h"
#include "Engine/model/MdlTexMode.h"

namespace {

constexpr uint32_t kMaxStages = kMdlMaxStages;

// What the module keeps per geometry record.
struct RecordState {
    // The list links through geomLink and the idle list through idleLink, so one set can be on
    // both at once. A set stays on this list from creation to destruction.
    List<MdlTexSet> sets{static_cast<uint32_t>(offsetof(MdlTexSet, geomLink))};
    Array<HGrTexture> textures;  // one per texture name, 0 until loaded
    HGrTexture slotDefaults[kMdlTexSlots] = {};
    HGrTexture slotSecondary[kMdlTexSlots] = {};
};

struct MdlTexState {
    int32_t clock = 0;
    List<MdlTexSet> idle{static_cast<uint32_t>(offsetof(MdlTexSet, idleLink))};
    uint32_t textureModeFlag = 0;
    int32_t syncLoadDepth = 0;
    bool defaultsReady = false;
    MdlTexBuiltins b{};
    std::unordered_map<const CMdlGeomData*, RecordState*> records;
};

// A function-local static is constructed on the first call, so the state does not depend on the
// order in which other static objects are set up.
MdlTexState& pState() {
    static MdlTexState s;
    return s;
}

RecordState* pFindRecord(const CMdlGeomData* geom) {
    auto& m = pState().records;
    auto it = m.find(geom);
    return it == m.end() ? nullptr : it->second;
}

// Finds or creates the record. The map stores pointers to heap objects, so the returned reference
// stays good when the map rehashes. The pure lookups use pFindRecord instead, which never creates
// a record.
RecordState& pRecord(const CMdlGeomData* geom) {
    RecordState*& r = pState().records[geom];
    if (!r) r = new RecordState;
    // A record filled after its first request has more names by now.
    if (r->textures.Count() < geom->textureNames.count)
        r->textures.GrowCount(geom->textureNames.count - r->textures.Count(), true);
    return *r;
}

HGrTexture pSolid(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    const uint8_t color[4] = {b, g, r, a};
    return GrTextureCreateSolidColorDefault(color);
}

HGrMaterial pOneStage(HGrTexture texture, uint32_t op, const uint32_t* argA, uint32_t flags) {
    return pMdlTexCreateMaterial(1, &texture, &op, argA, nullptr, nullptr, flags, 0);
}

// Textures come first because the materials are made from their handles. MdlTexAcquireSet calls
// this when defaultsReady is false, so nothing is created until a set is first wanted.
void pCreateDefaults() {
    MdlTexBuiltins& b = pState().b;
    b.texClear = pSolid(0, 0, 0, 0);
    b.texMissing = pSolid(0, 0, 48, 255);
    b.texRed = pSolid(0, 0, 255, 255);
    b.texGreen = pSolid(0, 255, 0, 255);
    b.texWhite = pSolid(255, 255, 255, 255);
    b.texRedA = pSolid(0, 0, 255, 96);
    b.texGreenA = pSolid(0, 255, 0, 96);
    b.texBlueA = pSolid(255, 0, 0, 96);
    const uint32_t white2 = 0x400000, fallback = 0x400062, flat = 26;
    b.matRed = pOneStage(b.texRed, 0, nullptr, 0x80);
    b.matGreen = pOneStage(b.texGreen, 0, nullptr, 0x80);
    b.matWhite = pOneStage(b.texWhite, 0, nullptr, 0x80);
    b.matWhite2 = pOneStage(b.texWhite, 0, &white2, 0x80);
    b.matFallback = pOneStage(b.texWhite, 0, &fallback, 0x80);
    b.matRedA = pOneStage(b.texRedA, 7, nullptr, 0x80);
    b.matGreenA = pOneStage(b.texGreenA, 7, nullptr, 0x80);
    b.matBlueA = pOneStage(b.texBlueA, 7, nullptr, 0x80);
    b.matFlat = pOneStage(b.texWhite, 7, &flat, 0);
    b.progBlend = pMdlTexCreateBlendProgram();
    pState().defaultsReady = true;
}

void pDestroyDefaults() {
    MdlTexBuiltins& b = pState().b;
    for (HHandle h : {b.texClear, b.texMissing, b.texRed, b.texGreen, b.texWhite, b.texRedA,
                      b.texGreenA, b.texBlueA, b.matRed, b.matGreen, b.matWhite, b.matWhite2,
                      b.matFallback, b.matRedA, b.matGreenA, b.matBlueA, b.matFlat, b.progBlend})
        HandleCloseSafe(h);
    // Clearing the handles and the flag together lets a later set request build the defaults
    // afresh instead of using closed handles.
    b = MdlTexBuiltins{};
    pState().defaultsReady = false;
}

// Reduces the instance flags to the bits that tell sets apart. Bit 0x2 is present only when
// neither the instance nor the module asks for sync loading. For example, instance flags 0xC0
// outside sync loading give 0x1000 + 0x100 + 0x2 = 0x1102.
uint32_t pKeyFlags(uint32_t instanceFlags) {
    uint32_t k = 0;
    if (!(instanceFlags & MDL_INST_SYNC_LOAD) && pState().syncLoadDepth == 0) k |= 0x2;
    if (instanceFlags & MDL_INST_KEYFLAG_1000) k |= 0x1000;
    if (instanceFlags & MDL_INST_TEXFLAG_128) k |= 0x100;
    if (instanceFlags & MDL_INST_KEYFLAG_800) k |= 0x800;
    return k;
}

// Drops "." components and folds ".." into the component before it, in
// place: the joined name of a texture beside its model, made full.
void pCollapseDots(char16_t* path) {
    auto sep = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // starts[d] is the output offset where kept component d began, so ".." can rewind to it. In
    // "c:\a\b\..\t.x" the root ends at 3, "a" starts at 3 and "b" at 5; ".." sets out back to 5
    // and the result is "c:\a\t.x". The work can be done in place because out never gets ahead of
    // in.
    uint32_t starts[FILE_PATH_CHARS];
    uint32_t depth = 0, in = 0, out = 0;
    // Keep a drive ("c:") and a leading separator as they are.
    if (path[0] && path[1] == u':') in = out = 2;
    if (sep(path[in])) in = out = in + 1;
    const uint32_t root = out;
    while (path[in]) {
        uint32_t end = in;
        while (path[end] && !sep(path[end])) ++end;
        const uint32_t len = end - in;
        const bool dot = len == 1 && path[in] == u'.';
        const bool dotdot = len == 2 && path[in] == u'.' && path[in + 1] == u'.';
        if (dotdot && depth > 0) {
            out = starts[--depth];
        } else if (!dot && len > 0) {
            starts[depth++] = out;
            for (uint32_t i = in; i < end; ++i) path[out++] = path[i];
            // The separator is copied along with its component, so rewinding to the start of a
            // component removes both.
            if (path[end]) path[out++] = path[end];
        }
        in = path[end] ? end + 1 : end;
    }
    if (out < root) out = root;
    path[out] = 0;
}

MdlTexSet* pNewSet(const CMdlGeomData* g, RecordState& rs, uint32_t key, const HGrTexture* t,
                   uint32_t keyFlags, uint32_t coordIndex) {
    MdlTexSet* set = new MdlTexSet;
    set->key = key;
    std::memcpy(set->textures, t, sizeof(set->textures));
    set->keyFlags = keyFlags;
    set->count = g->materialCount + g->namedCount;
    set->useCount = 1;
    // At least one element is allocated, so the set has a block even for a geometry without
    // materials.
    const uint32_t n = set->count ? set->count : 1;
    // One zeroed block holds four arrays of n: materials, entries, rangeStart, rangeEnd. The
    // pointer-sized arrays come first so that they stay aligned. materials is the start of the
    // block, and MdlTexSetDestroy frees all four through it.
    auto* block = static_cast<uint8_t*>(
        ALLOCZERO(uint64_t(n) * (sizeof(HGrMaterial) + sizeof(void*) + 2 * sizeof(uint32_t))));
    set->materials = reinterpret_cast<HGrMaterial*>(block);
    set->entries = reinterpret_cast<const void**>(block + n * sizeof(HGrMaterial));
    set->rangeStart =
        reinterpret_cast<uint32_t*>(block + n * (sizeof(HGrMaterial) + sizeof(void*)));
    set->rangeEnd = set->rangeStart + n;
    // Passes on the per-name textures as they are now, so MdlTexLoadSlotDefaults must already have
    // run for this geometry.
    pMdlTexBuildSet(g, rs.textures.Data(), coordIndex, set);
    rs.sets.InsertTail(set);
    return set;
}

// Puts a set whose use is already counted into an instance's slot. The flags the old set
// contributed are removed before the new set's are added, so a bit that both sets have ends up
// set.
void pPlace(CMdlGeomData* geom, MdlTexSet** slot, MdlTexSet* set, uint32_t* flags) {
    if (*slot) {
        *flags &= ~(*slot)->outFlags;
        MdlTexReleaseSet(geom, *slot);
    }
    *slot = set;
    *flags |= set->outFlags;
}

bool pOnList(const RecordState& rs, const MdlTexSet* set) {
    for (MdlTexSet* s = rs.sets.Head(); s; s = rs.sets.Next(s))
        if (s == set) return true;
    return false;
}

HGrTexture pLoadNamed(const CMdlGeomData* g, uint32_t n, uint32_t cube, uint32_t flags) {
    return pMdlTexLoadTexture(g->name, g->textureNames.names[n], cube, flags);
}

// One stage's texture needs of MdlTexLoadSlotDefaults.
void pLoadStage(const CMdlGeomData* g, RecordState& rs, uint32_t textureWord, uint32_t slotWord,
                uint32_t base, uint32_t textureFlag, HGrTexture* t, uint32_t instanceFlags) {
    // The low seven bits are the name index and bit 7 asks for a cube texture: 0x83 is name 3 as a
    // cube.
    const uint32_t n = textureWord & 127, cube = textureWord & 128;
    // A name index past the table loads nothing; pMdlTexStageTexture gives such a stage
    // texMissing.
    if (n >= g->textureNames.count) return;
    const uint32_t k = slotWord & 31;
    if (k < kMdlTexSlots) {
        // A texture the instance already has in this slot wins, and the record's default is not
        // loaded for it.
        if (t[k]) return;
        // Instance flag bit 0 prevents loading a default here, but one that an earlier request
        // loaded is still handed out below. The load flags of the first request stay in force,
        // since the default is loaded once per record.
        if (!rs.slotDefaults[k] && !(instanceFlags & 1)) {
            rs.slotDefaults[k] = pLoadNamed(
                g, n, cube, base | (cube ? 0u : uint32_t(GR_TEX_LOCKABLE)) | textureFlag);
            // Bit 5 of the slot word asks for a second texture, which is taken from the next name
            // in the table.
            if ((slotWord & 32) && !rs.slotSecondary[k] && n + 1 < g->textureNames.count)
                rs.slotSecondary[k] = pLoadNamed(g, n + 1, cube, 0);
        }
        // The instance gets its own duplicate, so closing its slot leaves the record's default
        // open.
        t[k] = rs.slotDefaults[k] ? GrTextureDuplicate(rs.slotDefaults[k]) : nullptr;
    } else if (!rs.textures[n]) {
        // Stages whose slot number is 6 or more share one texture per name, loaded by the first
        // stage that needs it.
        rs.textures[n] = pLoadNamed(g, n, cube, base);
    }
}

}  // namespace

// ---- Texture loading ------------------------------------------------------------

const char16_t* pMdlTexResolveName(const char16_t* modelName, const char16_t* textureName,
                                   char16_t* buffer, uint32_t size) {
    ASSERTMSG(buffer != nullptr, "MdlTex: no name buffer");
    ASSERTMSG(size != 0, "MdlTex: no name buffer");
    // The result may be textureName itself with buffer left untouched, so callers must use the
    // returned pointer and not buffer.
    if (!modelName || FileNameToId(modelName) != 0) return textureName;
    char16_t dir[FILE_PATH_CHARS];
    PathGetDir(dir, modelName, FILE_PATH_CHARS);
    if (dir[0] == 0 || !PathIsRelative(textureName)) return textureName;
    char16_t joined[FILE_PATH_CHARS];
    PathCombine(joined, dir, textureName, FILE_PATH_CHARS);
    pCollapseDots(joined);
    StrCopyW(buffer, joined, size);
    StrLowerW(buffer, size);
    return buffer;
}

HGrTexture pMdlTexLoadTexture(const char16_t* modelName, const char16_t* textureName, uint32_t cube,
                              uint32_t textureFlags) {
    char16_t buffer[FILE_PATH_CHARS];
    const char16_t* name = pMdlTexResolveName(modelName, textureName, buffer, FILE_PATH_CHARS);
    return cube ? GrTextureCubeCreateFromFile(name, textureFlags)
                : GrTextureCreateFromFile(name, textureFlags);
}

// Picks in a fixed order: the missing-texture marker for a bad name index, then the instance's
// slot texture, then the texture loaded per name. The handle is borrowed from its holder and not
// duplicated.
HGrTexture pMdlTexStageTexture(uint32_t textureWord, uint32_t slotWord, const HGrTexture* perName,
                               uint32_t nameCount, const HGrTexture* textures) {
    const uint32_t n = textureWord & 127, k = slotWord & 31;
    if (n >= nameCount) return pState().b.texMissing;
    if (k < kMdlTexSlots && textures[k]) return textures[k];
    ASSERTMSG(perName && perName[n], "MdlTex: texture not loaded");
    return perName[n];
}

void MdlTexLoadSlotDefaults(CMdlGeomData* g, uint32_t textureFlag, HGrTexture* t,
                            uint32_t instanceFlags) {
    RecordState& rs = pRecord(g);
    // s is the index of the current record's first stage, as stages of all records lie end to end.
    // Stage counts 2, 1 and 3 make the records start at 0, 2 and 3. The check against stageTotal
    // keeps a too large count inside the arrays.
    uint32_t s = 0;
    for (uint32_t r = 0; r < g->materialCount; ++r) {
        const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * r;
        const uint32_t n = rec[MDL_MAT_STAGE_COUNT];
        const uint32_t base = (rec[MDL_MAT_BLEND_AUX] & 8) ? 32u : 0u;
        for (uint32_t i = 0; i < n && s + i < g->stageTotal; ++i)
            pLoadStage(g, rs, g->stageArrays[MDL_STAGE_TEX_REFS][s + i],
                       g->stageArrays[MDL_STAGE_TYPES][s + i], base, textureFlag, t, instanceFlags);
        s += n;
    }
    // Named stages have no material record to take a blend word from, so their base flags are 0.
    for (uint32_t i = 0; i < g->namedStageCount; ++i)
        pLoadStage(g, rs, g->namedStages[i].texRef, g->namedStages[i].stageType, 0, textureFlag, t,
                   instanceFlags);
}

const HGrTexture* MdlTexRecordTextures(const CMdlGeomData* geom) {
    const RecordState* rs = pFindRecord(geom);
    return rs ? rs->textures.Data() : nullptr;
}

const HGrTexture* MdlTexRecordSlotDefaults(const CMdlGeomData* geom) {
    const RecordState* rs = pFindRecord(geom);
    return rs ? rs->slotDefaults : nullptr;
}

const HGrTexture* MdlTexRecordSlotSecondary(const CMdlGeomData* geom) {
    const RecordState* rs = pFindRecord(geom);
    return rs ? rs->slotSecondary : nullptr;
}

void MdlTexSetSlotTexture(CMdlGeomData* geom, uint32_t coordIndex, uint32_t modeKey,
                          HGrTexture* textures, uint32_t slot, HGrTexture texture,
                          MdlTexSet** materials, MdlTexSet** materialsAlpha,
                          uint32_t* instanceFlags) {
    ASSERTMSG(slot < kMdlTexSlots, "MdlTex: slot out of range");
    // Sets released here only become idle if this was their last use, so a change back to the
    // earlier textures may find them again.
    if (*materials) MdlTexReleaseSet(geom, *materials);
    if (*materialsAlpha) MdlTexReleaseSet(geom, *materialsAlpha);
    *materials = *materialsAlpha = nullptr;
    HandleCloseSafe(textures[slot]);
    // A null texture leaves the slot empty, and the load that follows fills empty slots with the
    // default. That load must come before the acquires, which compare and build from all six
    // handles.
    textures[slot] = texture ? HandleDuplicate(texture) : nullptr;
    MdlTexLoadSlotDefaults(geom, (*instanceFlags & MDL_INST_TEXFLAG_128) ? 128u : 0u, textures,
                           *instanceFlags);
    MdlTexAcquireSet(geom, modeKey, textures, coordIndex, materials, instanceFlags);
    // The translucent set reports its flags into scratch, which keeps them out of the instance's
    // flags. Its key flags come from scratch too, so they are 0x2, or 0 during sync loading.
    uint32_t scratch = 0;
    MdlTexAcquireSet(geom, MDL_TEX_KEY_TRANSLUCENT, textures, coordIndex, materialsAlpha, &scratch);
}

// ---- Material sets -----------------------------------------------------------------

void MdlTexAcquireSet(CMdlGeomData* geom, uint32_t key, const HGrTexture* textures,
                      uint32_t coordIndex, MdlTexSet** slot, uint32_t* instanceFlags) {
    ASSERTMSG(textures != nullptr, "MdlTex: no slot textures");
    MdlTexState& st = pState();
    if (!st.defaultsReady) pCreateDefaults();
    const uint32_t keyFlags = pKeyFlags(*instanceFlags);
    RecordState& rs = pRecord(geom);
    for (MdlTexSet* s = rs.sets.Head(); s; s = rs.sets.Next(s)) {
        if (s->key != key || s->keyFlags != keyFlags ||
            std::memcmp(s->textures, textures, sizeof(s->textures)) != 0)
            continue;
        // A set taken back must leave the idle list, or MdlTexAdvanceTime would destroy it while
        // in use.
        if (s->useCount == 0) st.idle.Unlink(s);
        // Counting before pPlace releases the old set matters when the slot already holds this
        // same set: the count goes 1, 2, 1 and it never becomes idle.
        ++s->useCount;
        pPlace(geom, slot, s, instanceFlags);
        return;
    }
    pPlace(geom, slot, pNewSet(geom, rs, key, textures, keyFlags, coordIndex), instanceFlags);
}

void MdlTexReleaseSet(CMdlGeomData* geom, MdlTexSet* set) {
    ASSERTMSG(set->useCount != 0, "MdlTex: set released too often");
    RecordState* rs = pFindRecord(geom);
    ASSERTMSG(rs && pOnList(*rs, set), "MdlTex: set is not the record's");
    --set->useCount;
    // Moving the set to the head lets the linear search in MdlTexAcquireSet meet recently released
    // sets first.
    rs->sets.Unlink(set);
    rs->sets.InsertHead(set);
    if (set->useCount == 0) {
        set->lastRelease = pState().clock;
        // Appending at the tail keeps the idle list ordered from oldest release to newest, which
        // MdlTexAdvanceTime relies on to stop early.
        pState().idle.InsertTail(set);
    }
}

void MdlTexSetDestroy(MdlTexSet* set) {
    ASSERTMSG(set->useCount == 0, "MdlTex: destroying a set in use");
    // The material handles live in the block freed next, so they have to be closed first.
    for (uint32_t i = 0; i < set->count; ++i) HandleCloseSafe(set->materials[i]);
    MemFree(set->materials);
    set->indexList.Free();
    delete set;  // its links unlink themselves
}

uint32_t MdlTexAreMaterialsReady(const CMdlGeomData* geom, const MdlTexSet* materials) {
    // Under sync loading the answer is 1 without a look at the materials, so the set may even be
    // null then. Otherwise each mesh must have a material in the set, and a geometry without
    // meshes counts as ready.
    if (pState().syncLoadDepth > 0) return 1;
    for (uint32_t i = 0; i < geom->meshCount; ++i) {
        const uint32_t m = geom->meshes[i].material;
        ASSERTMSG(materials && m < materials->count && materials->materials[m],
                  "MdlTex: part without material");
        if (!GrMatIsReady(materials->materials[m])) return 0;
    }
    return 1;
}

uint32_t MdlTexRecordSetCount(const CMdlGeomData* geom) {
    const RecordState* rs = pFindRecord(geom);
    return rs ? rs->sets.Count() : 0;
}

// ---- Module-wide ---------------------------------------------------------------------

void MdlTexAdvanceTime(int32_t ticks) {
    MdlTexState& st = pState();
    // The sum is made unsigned because signed overflow is undefined. Past INT32_MAX it comes out
    // negative and the clock restarts at 0: 2147483000 + 1000 does so.
    const int32_t s =
        static_cast<int32_t>(static_cast<uint32_t>(st.clock) + static_cast<uint32_t>(ticks));
    st.clock = s < 0 ? 0 : s;
    while (MdlTexSet* set = st.idle.Head()) {
        // A set released at 500 goes once the clock reaches 1,000,500, and the first younger set
        // ends the loop. After a wrap all idle sets go, because their old stamps would make the
        // difference negative and keep them far too long.
        if (s >= 0 && st.clock - set->lastRelease < kMdlTexIdleTicks) break;
        MdlTexSetDestroy(set);
    }
}

int32_t MdlTexGetClock() { return pState().clock; }

// Destroying a set unlinks it, so the head changes each time and the loop ends. Sets in use are
// not on this list and stay.
void MdlTexFlushCache() {
    MdlTexState& st = pState();
    while (MdlTexSet* set = st.idle.Head()) MdlTexSetDestroy(set);
}

void MdlTexSetMode(uint32_t flag) {
    MdlTexState& st = pState();
    // Materials have the mode's stage rewrite built in, so idle sets made under the old mode are
    // dropped rather than handed out again.
    if (flag != st.textureModeFlag) MdlTexFlushCache();
    st.textureModeFlag = flag;
}

uint32_t MdlTexGetMode() { return pState().textureModeFlag; }

// A counter, so that calls can nest: each nonzero call needs a matching zero call. While it is
// above 0, new requests lose key flag 0x2 and MdlTexAreMaterialsReady returns 1.
void MdlTexSyncLoad(uint32_t flag) {
    if (flag)
        ++pState().syncLoadDepth;
    else
        --pState().syncLoadDepth;
}

// Destroys the built-ins and the idle sets. The per-geometry records and their textures remain
// until MdlTexForgetRecord is called for each.
void MdlTexShutdown() {
    pMdlTexForgetMipTextures(nullptr);
    pDestroyDefaults();
    MdlTexEffectsShutdown();
    MdlTexFlushCache();
}

const MdlTexBuiltins& pMdlTexGetBuiltins() { return pState().b; }

// first must be the sum of the stage counts of the records before this one. The texture handles
// written to out are borrowed, as pMdlTexStageTexture returns them.
void pMdlTexStageList(const CMdlGeomData* g, const HGrTexture* perName, uint32_t record,
                      uint32_t first, const HGrTexture* textures, MdlStageList* out) {
    const uint32_t n = g->materialRecords[MDL_MAT_WORDS * record + MDL_MAT_STAGE_COUNT];
    ASSERTMSG(n < kMdlMaxStages, "MdlTex: too many stages");
    out->n = n;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = first + i;
        out->tex[i] = pMdlTexStageTexture(g->stageArrays[MDL_STAGE_TEX_REFS][s],
                                          g->stageArrays[MDL_STAGE_TYPES][s], perName,
                                          g->textureNames.count, textures);
        out->op[i] = g->stageArrays[MDL_STAGE_TEX_OPS][s];
        out->a[i] = g->stageArrays[MDL_STAGE_FLAGS][s];
        out->b[i] = g->stageArrays[MDL_STAGE_COORD_SOURCES][s];
        out->c[i] = g->stageArrays[MDL_STAGE_ZERO][s];
    }
}

// Must run before the geometry's memory is reused, since records are found by address and a new
// geometry there would inherit the old textures. Every set has to be released by then, as
// MdlTexSetDestroy asserts.
void MdlTexForgetRecord(CMdlGeomData* geom) {
    auto& m = pState().records;
    auto it = m.find(geom);
    if (it == m.end()) return;
    RecordState* rs = it->second;
    while (MdlTexSet* set = rs->sets.Head()) MdlTexSetDestroy(set);
    pMdlTexForgetMipTextures(geom);
    for (HGrTexture t : rs->textures) HandleCloseSafe(t);
    for (uint32_t k = 0; k < kMdlTexSlots; ++k) {
        HandleCloseSafe(rs->slotDefaults[k]);
        HandleCloseSafe(rs->slotSecondary[k]);
    }
    delete rs;
    m.erase(it);
}

HGrTexture MdlTexCreateWhiteTexture(uint32_t textureFlags) {
    // Every level one DXT1 block: both colours 0xFFFF, every index 2.
    static const uint8_t kBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    const ImgSize size = {4, 4};
    ImgImage* image = ImgImageAlloc(IMG_FORMAT_DXT1, &size, 3, nullptr);
    // The levels are 4x4, 2x2 and 1x1, and DXT1 stores each of them as one 8-byte block. With
    // equal end colours index 2 is their average, white, while index 3 would be transparent black.
    for (uint32_t i = 0; i < 3; ++i) std::memcpy(image[i], kBlock, sizeof(kBlock));
    const uint32_t dims[2] = {4, 4};
    HGrTexture t = GrTextureCreate(image, IMG_FORMAT_DXT1, dims, 3, textureFlags);
    // A block the texture did not take over is still ours.
    if (!(textureFlags & GR_TEX_ADOPT)) MemFree(image);
    return t;
}

HGrTexture ModelTexCreateFallback(uint32_t textureFlags) {
    return MdlTexCreateWhiteTexture(textureFlags);
}

HGrMaterial pMdlTexCreateMaterial(uint32_t stageCount, const HGrTexture* textures,
                                  const uint32_t* operations, const uint32_t* argA,
                                  const uint32_t* argB, const uint32_t* argC,
                                  uint32_t materialFlags, uint32_t blendMode) {
    // Declared outside the block below because argA may point to it until GrMatCreate is called.
    // The caller's array is left unchanged, and lists longer than 16 stages pass through without
    // the rewrite.
    uint32_t a[kMaxStages];
    if (argA && pState().textureModeFlag == 1 && stageCount <= kMaxStages) {
        // Lit stages (bits 1 and 5) take the texture mode's lighting (bit 2).
        bool rewritten = false;
        for (uint32_t i = 0; i < stageCount; ++i) {
            a[i] = argA[i];
            if ((a[i] & 0x22) == 0x22) {
                // For example, 0x400062 has both bits and becomes 0x400064, while 26 (0x1A) lacks
                // bit 5 and stays. Material flag 0x2000 is added only when at least one stage
                // changed.
                a[i] = (a[i] & ~2u) | 4u;
                rewritten = true;
            }
        }
        if (rewritten) {
            argA = a;
            materialFlags |= 0x2000;
        }
    }
    return GrMatCreate(stageCount, textures, operations, argA, argB, argC, materialFlags,
                       blendMode);
}
