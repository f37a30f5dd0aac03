// Expanded model files over arbitrary bytes, as the loader reads them: the
// bytes are stream 2 of a model in an in-memory archive, and both records
// are loaded through the cache and released again. Whatever the chunks
// hold, the records are filled within their tables or left empty, and an
// instance of the model builds (or shows the placeholder), updates and
// closes without a fault.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/Model.h"
#include "Engine/model/MdlLoad.h"

namespace {
void Quiet(uint32_t, const char16_t*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    static bool once =
        (LogAddSink(&Quiet), FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate())),
         GrDevInit(), GrTransInit(), GrModelInit(), GrCloudInit(), GrClothInit(), true);
    (void)once;
    const FileId id = 0x1001;
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, 2, FILE_FLAG_WRITE, &error);
    if (!f) __builtin_trap();
    FileWrite(f, data, static_cast<uint32_t>(size));
    HandleClose(f);
    char16_t name[4];
    FileMakeName(id, name);
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    ModelFileLoad(name, &g, &a, nullptr);
    if (!g || !a) __builtin_trap();
    pMdlDataAddRef(g);
    pMdlDataAddRef(a);
    // Every mesh index names a vertex; every sequence's tags lie in the table.
    for (uint32_t i = 0; i < g->meshCount; ++i) {
        const ModelMesh& m = g->meshes[i];
        for (uint32_t k = 0; k < m.lod2IndexCount; ++k)
            if (m.lod2Indices[k] >= m.vertexCount) __builtin_trap();
    }
    for (uint32_t i = 0; i < a->sequenceCount; ++i) {
        const ModelSequence& s = a->sequences[i];
        if (s.tagCount && (s.tags < a->tags || s.tags + s.tagCount > a->tags + a->tagCount))
            __builtin_trap();
    }
    // An instance of what the loader accepted: built or the placeholder, and
    // a graphics model either way; updated near and far, then closed.
    const Vector3 at = {0, 0, 0};
    HModel h = ModelCreate(name, &at, 0, nullptr);
    ModelInstance* inst = MDL_RESOLVE(h);
    if (!inst->grModel) __builtin_trap();
    if (ModelIsReady(h) &&
        (g->meshCount + g->boundCount + g->rec48Count + g->cloths.Count() + g->cloudCount == 0 ||
         a->sequenceCount == 0))
        __builtin_trap();
    Array<HGrModel> list;
    for (float distance : {0.0f, 1000.0f, 100000.0f}) {
        ModelViewChanged(distance, 0, 0, -1, 0, 0);
        ModelAdvanceTime(0.05f);
        ModelUpdate(h, &list, 0.05f, 0);
    }
    ModelFinish(h, 1);
    ModelUpdate(h, &list, 0.05f, 0);
    HandleClose(h);
    ModelShutdown();
    pMdlDataRelease(g, 1);
    pMdlDataRelease(a, 1);
    ModelFileCacheShutdown();
    GrMatConstShutdown();
    return 0;
}
