// Loading a model of about 20,000 triangles with its skeleton (the model
// writer's benchmark model) from stream 2 of an in-memory archive, against
// copying the same bytes into a new heap block. Each load goes through the
// cache: the records are released at the end of the iteration, so the next
// one reads the file again. The steps around the load are measured on their
// own, so the table shows where a model's time goes: the expansion of the
// packed model (stream 0, as the file servers send it) into stream 2, the
// vertex building of the loaded geometry (the graphics engine's geometry
// sets of every mesh and level, over the tests' recording back end) and the
// instance set-up over loaded, built records (materials, graphics model).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrCloth.h"
#include "Engine/graphics/GrCloud.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Engine/model/MdlDecomp.h"
#include "Engine/model/MdlFx.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/Model.h"

namespace {

// The C library gives the freed top of its heap back to the system past a
// trim threshold and serves big blocks from fresh mappings, moving both
// limits as blocks are freed: after the copy's free every load faulted its
// pages in again (about 1.1 ms against 80 us, depending on the order the
// benchmarks ran in). Fixed limits keep both sides measuring their own work.
const bool s_heapLimits = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

std::vector<uint8_t> FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::vector<uint8_t>& ModelBytes() {
    static const std::vector<uint8_t> bytes = FileBytes(ZV_MDL_BENCH_MODEL);
    return bytes;
}

const std::vector<uint8_t>& PackedBytes() {
    static const std::vector<uint8_t> bytes = FileBytes(ZV_MDL_BENCH_PACKED);
    return bytes;
}

// The graphics engine over the recording back end, once, for the vertex
// building and the instance set-up.
void GraphicsSetUp() {
    static bool once = [] {
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        GrCloudInit();
        GrClothInit();
        GrDevCreate(3, 0, nullptr);
        return true;
    }();
    (void)once;
}

// Drops what the recording back end kept (its records and trace lines) but
// not the device's callbacks, which a full reset would clear.
void RecTrim() {
    Rec().records.clear();
    Rec().trace.clear();
}

// The records' triangle count, 0 when the skeleton is missing.
uint32_t Triangles(const CMdlGeomData* g, const CMdlAnimData* a) {
    uint32_t triangles = 0;
    for (uint32_t i = 0; i < g->meshCount; ++i) triangles += g->meshes[i].indexCount / 3;
    return a->boneCount ? triangles : 0;
}

// The model as stream 2 of file id 0x1001 in the default archive; its name.
const char16_t* ModelName() {
    static char16_t name[4];
    static bool once = [] {
        FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate()));
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, 0x1001, 2, FILE_FLAG_WRITE, &error);
        FileWrite(f, ModelBytes().data(), static_cast<uint32_t>(ModelBytes().size()));
        HandleClose(f);
        FileMakeName(0x1001, name);
        return true;
    }();
    (void)once;
    return name;
}

void BM_MdlLoad(benchmark::State& state) {
    const char16_t* name = ModelName();
    uint32_t triangles = 0;
    for (auto _ : state) {
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        ModelFileLoad(name, &g, &a, nullptr);
        pMdlDataAddRef(g);
        pMdlDataAddRef(a);
        triangles = Triangles(g, a);
        benchmark::DoNotOptimize(triangles);
        pMdlDataRelease(g, 1);
        pMdlDataRelease(a, 1);
    }
    if (triangles < 19000) state.SkipWithError("the benchmark model did not load");
    state.counters["triangles"] = triangles;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ModelBytes().size());
}

// The expansion of the packed model into stream 2 of another file id, as the
// download front end runs it before the first load.
void BM_MdlExpand(benchmark::State& state) {
    ModelName();
    const std::vector<uint8_t>& packed = PackedBytes();
    uint32_t result = 1;
    for (auto _ : state) {
        result = MdlBloat(0x1002, static_cast<uint32_t>(packed.size()), packed.data(), nullptr);
        benchmark::DoNotOptimize(result);
    }
    // What the expansion wrote loads as the benchmark model does.
    char16_t name[4];
    FileMakeName(0x1002, name);
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    ModelFileLoad(name, &g, &a, nullptr);
    pMdlDataAddRef(g);
    pMdlDataAddRef(a);
    const uint32_t triangles = Triangles(g, a);
    pMdlDataRelease(g, 1);
    pMdlDataRelease(a, 1);
    if (result == 0 || triangles < 19000) state.SkipWithError("the packed model did not expand");
    state.counters["triangles"] = triangles;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * packed.size());
}

// The vertex building of freshly loaded records: every mesh's three levels
// handed to the graphics engine. The load and the release are not timed.
void BM_MdlVertices(benchmark::State& state) {
    const char16_t* name = ModelName();
    GraphicsSetUp();
    bool built = true;
    uint32_t sets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CMdlGeomData* g = nullptr;
        CMdlAnimData* a = nullptr;
        ModelFileLoad(name, &g, &a, nullptr);
        pMdlDataAddRef(g);
        pMdlDataAddRef(a);
        state.ResumeTiming();
        built = pModelBuildGeosets(g) && built;
        benchmark::DoNotOptimize(pModelGetGeosets(g));
        state.PauseTiming();
        sets = pModelGetGeosets(g) ? 3 * g->meshCount : 0;
        pMdlDataRelease(g, 1);
        pMdlDataRelease(a, 1);
        RecTrim();
        state.ResumeTiming();
    }
    if (!built || sets == 0) state.SkipWithError("the geometry sets were not built");
    state.counters["sets"] = sets;
}

// The instance set-up over records that stay loaded and built: a new
// instance of the model, ready to draw, and its release.
void BM_MdlInstance(benchmark::State& state) {
    const char16_t* name = ModelName();
    GraphicsSetUp();
    CMdlGeomData* g = nullptr;
    CMdlAnimData* a = nullptr;
    ModelFileLoad(name, &g, &a, nullptr);
    pMdlDataAddRef(g);
    pMdlDataAddRef(a);
    const Vector3 at = {0, 0, 0};
    uint32_t ready = 1;
    uint32_t count = 0;
    for (auto _ : state) {
        HModel h = ModelCreate(name, &at, 0, nullptr);
        ready &= ModelIsReady(h);
        HandleClose(h);
        if (++count % 256 == 0) {
            state.PauseTiming();
            RecTrim();
            state.ResumeTiming();
        }
    }
    pMdlDataRelease(g, 1);
    pMdlDataRelease(a, 1);
    if (!ready) state.SkipWithError("the instance was not ready");
}

// The copy that the load is measured against: the model's bytes into a new
// block of the heap, as any loader that keeps the file's contents must.
void BM_MdlCopy(benchmark::State& state) {
    const std::vector<uint8_t>& in = ModelBytes();
    for (auto _ : state) {
        void* out = ALLOC(in.size());
        std::memcpy(out, in.data(), in.size());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        MemFree(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

// The same bytes into one buffer kept warm in the cache (shown, not compared).
void BM_MdlCopyWarm(benchmark::State& state) {
    const std::vector<uint8_t>& in = ModelBytes();
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * in.size());
}

}  // namespace

BENCHMARK(BM_MdlLoad);
BENCHMARK(BM_MdlExpand);
BENCHMARK(BM_MdlVertices);
BENCHMARK(BM_MdlInstance);
BENCHMARK(BM_MdlCopy);
BENCHMARK(BM_MdlCopyWarm);
