// Loading the map writer's benchmark map (64 chunks, thousands of records)
// with MapLoad from stream 1 of an in-memory archive, against reading the
// same stream's bytes into a new heap block. Each iteration loads the map
// into slot 5 and unloads it again.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapSmall.h"

namespace {

const std::vector<uint8_t>& MapBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(ZV_MAP_BENCH_MAP, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// The map as stream 1 of file id 0x2001 in the default archive; its name.
const char16_t* MapName() {
    static char16_t name[4];
    static bool once = [] {
        FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate()));
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, 0x2001, 1, FILE_FLAG_WRITE, &error);
        FileWrite(f, MapBytes().data(), static_cast<uint32_t>(MapBytes().size()));
        HandleClose(f);
        FileMakeName(0x2001, name);
        return true;
    }();
    (void)once;
    return name;
}

void BM_MapLoad(benchmark::State& state) {
    const char16_t* name = MapName();
    uint32_t records = 0;
    for (auto _ : state) {
        MapLoad(name, 0, nullptr, 0);
        const Map* map = MapGetCurrent();
        records = map && map->locations ? map->locations->lists[0].Count() : 0;
        benchmark::DoNotOptimize(records);
        MapUnload();
    }
    if (records != 2000) state.SkipWithError("the benchmark map did not load");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MapBytes().size());
}

// The read that the load is measured against: the stream's bytes from the
// archive into a new block of the heap.
void BM_MapRead(benchmark::State& state) {
    const char16_t* name = MapName();
    for (auto _ : state) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, FileNameToId(name), 1, FILE_FLAG_READ, &error);
        uint32_t size = 0;
        const void* data = FileLockData(f, &size);
        void* out = ALLOC(size);
        std::memcpy(out, data, size);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        MemFree(out);
        FileUnlockData(f, data);
        HandleClose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * MapBytes().size());
}

}  // namespace

BENCHMARK(BM_MapLoad);
BENCHMARK(BM_MapRead);
