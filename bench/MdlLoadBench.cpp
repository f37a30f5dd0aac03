// Loading a model of about 20,000 triangles with its skeleton (the model
// writer's benchmark model) from stream 2 of an in-memory archive, against
// copying the same bytes into a new heap block. Each load goes through the
// cache: the records are released at the end of the iteration, so the next
// one reads the file again.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/model/MdlLoad.h"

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

const std::vector<uint8_t>& ModelBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZV_MDL_BENCH_MODEL, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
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
        triangles = 0;
        for (uint32_t i = 0; i < g->meshCount; ++i) triangles += g->meshes[i].indexCount / 3;
        if (a->boneCount == 0) triangles = 0;
        benchmark::DoNotOptimize(triangles);
        pMdlDataRelease(g, 1);
        pMdlDataRelease(a, 1);
    }
    if (triangles < 19000) state.SkipWithError("the benchmark model did not load");
    state.counters["triangles"] = triangles;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * ModelBytes().size());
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
BENCHMARK(BM_MdlCopy);
BENCHMARK(BM_MdlCopyWarm);
