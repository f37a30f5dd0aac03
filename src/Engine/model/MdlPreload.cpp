/*
 * Models asked for ahead of use each get a record that goes from a pending read to a finished
 * hidden instance; separately, groups of small models become geometry sets and textures.
 * ModelPreload makes or refreshes a record, pPreloadStep polls the pending ones and trims the
 * oldest, and both rely on pPreloadCreate to turn a finished read into an instance. One static
 * state holds the records in a hash, two lists and a count, which must stay in step.
 * ModelLoadClusters works apart from that state.
 */
#include "Engine/model/MdlPreload.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/Model.h"

namespace {

// A record stays in the hash and the recent list for its whole life, but in the pending list only
// until its read has been turned into a model.
struct PreloadRecord {
    FileId key;  // the model's file id
    HFile file = nullptr;
    HashNode<PreloadRecord> hashNode;
    ListLink<PreloadRecord> recentLink;
    HModel model = nullptr;
    ListLink<PreloadRecord> pendingLink;
};

struct PreloadState {
    Hash<PreloadRecord, FileId> records;
    List<PreloadRecord> recent{LIST_OFFSET(PreloadRecord, recentLink)};
    List<PreloadRecord> pending{LIST_OFFSET(PreloadRecord, pendingLink)};
    uint32_t count = 0;
};

PreloadState& pState() {
    static PreloadState s;
    // The hash must know where its node lies inside a record before its first use, so every access
    // to the state goes through this check.
    if (!s.records.IsInitialised()) s.records.Init(LIST_OFFSET(PreloadRecord, hashNode));
    return s;
}

// Creates the hidden instance once the background read has finished.
void pPreloadCreate(PreloadRecord* r) {
    // Does nothing while the read is running or once the model exists, so a record may be polled
    // any number of times.
    if (r->model || !r->file || !FileIsReady(r->file)) return;
    char16_t name[4];
    FileMakeName(r->key, name);
    const Vector3 origin = {0.0f, 0.0f, 0.0f};
    r->model = ModelCreateSimple(name, &origin);
    pState().pending.Unlink(r);
    HandleClose(r->file);
    // pPreloadRelease closes a non-null handle, so leaving the old value here would close it
    // twice.
    r->file = nullptr;
}

// Takes pending and finished records alike, closing whichever handle is set. The record is freed
// here, so a caller walking a list must fetch the next entry first.
void pPreloadRelease(PreloadRecord* r) {
    PreloadState& s = pState();
    if (r->file) HandleClose(r->file);
    if (r->model) HandleClose(r->model);
    --s.count;
    s.records.Remove(r);
    r->~PreloadRecord();  // the links unlink themselves
    MemFree(r);
}

// One entry of a cluster call's texture table.
struct ClusterTexture {
    // The strings are borrowed, so the model data they come from must outlive the table.
    const char16_t* base;
    uint32_t dirLength;
    const char16_t* textureName;
    uint32_t spare;
};

uint32_t pDirLength(const char16_t* path) {
    char16_t dir[FILE_PATH_CHARS];
    PathGetDir(dir, path, FILE_PATH_CHARS);
    return StrLenW(dir);
}

// The index of the texture in the table, appending it when new; *load is
// then the name to load (empty when it is known already).
uint32_t pAddClusterTexture(Array<ClusterTexture>& table, const char16_t* modelName,
                            const char16_t* textureName, char16_t* load) {
    load[0] = 0;
    const char16_t* base = PathIsRelative(textureName) ? modelName : textureName;
    const uint32_t d = pDirLength(base);
    for (uint32_t i = 0; i < table.Count(); ++i) {
        const ClusterTexture& e = table[i];
        // The same name in the same folder is the same texture: two models in one folder that both
        // name "leaf" share an entry, while models in different folders get one each. Comparing
        // lengths first keeps a folder from matching a longer one that begins with it.
        if (e.dirLength == d && StrCmpIW(e.textureName, textureName) == 0 &&
            (d == 0 || StrCmpIW(e.base, base, d) == 0))
            return i;
    }
    table.Append(ClusterTexture{base, d, textureName, 0xFFFFFFFF});
    if (d == 0) {
        StrCopyW(load, textureName, FILE_PATH_CHARS);
    } else {
        char16_t dir[FILE_PATH_CHARS];
        PathGetDir(dir, base, FILE_PATH_CHARS);
        PathCombine(load, dir, textureName, FILE_PATH_CHARS);
    }
    return table.Count() - 1;
}

uint32_t pDrawables(const CMdlGeomData* g) {
    return g->meshCount + g->boundCount + g->rec48Count + g->cloths.Count() + g->cloudCount;
}

}  // namespace

uint32_t ModelPreload(const char16_t* name) {
    const FileId id = FileNameToId(name);
    // A result of 1 ends the wait but does not promise a model: a bad name, a missing stream and a
    // failed open return it too.
    if (!id) return 1;
    PreloadState& s = pState();
    // This lookup comes before the cache test, which could otherwise return early and leave the
    // record's place in the recent list unrefreshed.
    if (PreloadRecord* r = s.records.Find(id)) {
        pPreloadCreate(r);
        s.recent.InsertTail(r);
        return r->model ? 1 : 0;
    }
    if (ModelFileIsCached(MDL_KIND_GEOM, name) || ModelFileIsCached(MDL_KIND_ANIM, name)) return 1;
    if (!FileStreamExists(nullptr, id, MDL_STREAM_BLOATED_MODEL)) return 1;
    uint32_t error = 0;
    HFile file = FileOpenStream(nullptr, id, MDL_STREAM_BLOATED_MODEL, FILE_FLAG_READ, &error);
    if (!file) return 1;
    auto* r = new (ALLOCZERO(sizeof(PreloadRecord))) PreloadRecord{};
    r->key = id;
    r->file = file;
    ++s.count;
    s.records.InsertKey(r, id);
    s.recent.InsertTail(r);
    s.pending.InsertTail(r);
    pPreloadCreate(r);
    return r->model ? 1 : 0;
}

void pPreloadStep() {
    PreloadState& s = pState();
    for (PreloadRecord* r = s.pending.Head(); r;) {
        // pPreloadCreate can unlink r from this list, so its successor is read first.
        PreloadRecord* next = s.pending.Next(r);
        pPreloadCreate(r);
        r = next;
    }
    // Only finished records are dropped, oldest first.
    for (PreloadRecord* r = s.recent.Head(); r && s.count > kMdlPreloadKeep;) {
        PreloadRecord* next = s.recent.Next(r);
        // The count includes pending records, but those are passed over. With 35 records whose two
        // oldest are pending, the next three finished ones go and 32 remain.
        if (r->model) pPreloadRelease(r);
        r = next;
    }
}

void ModelPreloadShutdown() {
    // The recent list holds pending records as well, so emptying it releases them all.
    PreloadState& s = pState();
    while (PreloadRecord* r = s.recent.Head()) pPreloadRelease(r);
    s.records.Destroy();
}

uint32_t ModelPreloadGetCount() { return pState().count; }

bool pModelGetClusterInfo(const CMdlGeomData* g, const char16_t** modelName,
                          const char16_t** textureName) {
    ASSERT(modelName && textureName);
    *modelName = nullptr;
    *textureName = nullptr;
    bool ok =
        g->meshCount == 1 && g->materialCount + g->namedCount == 1 && g->textureNames.count != 0;
    // The stage counts are tested before element 0 of the stage arrays is read. A model whose one
    // material is a named one skips these checks.
    if (ok && g->materialCount == 1) {
        const uint32_t* m = g->materialRecords;
        // One stage whose operation is 7; only the culling flag and one
        // argument flag are allowed.
        ok = (m[MDL_MAT_BLEND_FLAGS] & ~0x80u) == 0 && m[MDL_MAT_STAGE_COUNT] != 0 &&
             g->stageTotal != 0 && (g->stageArrays[MDL_STAGE_FLAGS][0] & ~0x40000u) == 0 &&
             g->stageArrays[MDL_STAGE_TEX_OPS][0] == 7;
        if (ok && !(m[MDL_MAT_BLEND_FLAGS] & 0x80)) {
            char name[3 * FILE_PATH_CHARS + 1];
            LogPrintfA(kLogPerf, "ClusterModel '%s' doesn't use GR_MATERIAL_DISABLE_CULLING",
                       pModelNameForLog(g->name, name, sizeof(name)));
        }
    }
    if (!ok) {
        char name[3 * FILE_PATH_CHARS + 1];
        LogPrintfA(kLogError, "Model: GetClusterInfo failed on '%s' %s",
                   pModelNameForLog(g->name, name, sizeof(name)), "(undefined)");
        return false;
    }
    *modelName = g->name;
    *textureName = g->textureNames.names[0];
    return true;
}

void ModelLoadClusters(uint32_t count, const char16_t* const* names, HGrGeoset* geosets,
                       uint32_t* textureCount, uint32_t* textureIndex, HGrTexture* textures,
                       uint32_t* clusterFlags) {
    ASSERT(names && geosets && textureCount && textureIndex && textures && clusterFlags);
    Array<CMdlGeomData*> records;
    for (uint32_t i = 0; i < count; ++i) {
        CMdlGeomData* g = nullptr;
        // The open only tests that the file can be had; the load itself goes by name.
        if (HFile f = ModelFileOpenExpanded(names[i], FILE_FLAG_READ)) {
            HandleClose(f);
            ModelFileLoad(names[i], &g, nullptr, nullptr);
        }
        if (g) {
            // Each slot takes its own reference, so a name listed twice is also released twice.
            pMdlDataAddRef(g);
            if (pDrawables(g) == 0) {
                pMdlDataRelease(g, 1);
                g = nullptr;
            }
        }
        records.Append(g);
    }
    Array<ClusterTexture> table;
    for (uint32_t i = 0; i < count; ++i) {
        // These defaults remain for a skipped model. Texture index 0 is also a real index, so
        // callers must look at geosets[i] to tell the cases apart.
        geosets[i] = nullptr;
        textureIndex[i] = 0;
        clusterFlags[i] = 0;
        CMdlGeomData* g = records[i];
        const char16_t *modelName, *textureName;
        if (!g || !pModelGetClusterInfo(g, &modelName, &textureName)) continue;
        if (!pModelBuildGeosets(g)) continue;
        const HGrGeoset* sets = pModelGetGeosets(g);
        if (!sets || !sets[0]) continue;
        geosets[i] = HandleDuplicate(sets[0]);
        char16_t load[FILE_PATH_CHARS];
        textureIndex[i] = pAddClusterTexture(table, modelName, textureName, load);
        if (load[0]) textures[textureIndex[i]] = GrTextureCreateFromFile(load, 2);
        if (g->meshes[0].fvf & 0x300) clusterFlags[i] |= MDL_CLUSTER_TEXCOORDS;
        if (g->flags & MDL_GEOM_MODEL_1000) clusterFlags[i] |= MDL_CLUSTER_FLAG_1000;
    }
    *textureCount = table.Count();
    // Each model adds at most one table entry, so count slots are enough for textures.
    for (uint32_t i = table.Count(); i < count; ++i) textures[i] = nullptr;
    // The texture table points into these records, so they are released only after its last use.
    for (CMdlGeomData* g : records)
        if (g) pMdlDataRelease(g, 0);
}
