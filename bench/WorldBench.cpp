// The local world's explorable area (tools/mapbuild/worldmaps.py: 128 x 128
// cells of terrain with its ground pictures, zones of plants and rocks,
// props, a lake, the sky) in the client's own frame: the map's update and
// draw for a camera walking a fixed loop around the lake, with the real
// terrain and zones over the tests' recording back end (no rasterizer is
// measured). Against one pass over the terrain's height samples. And the
// map's load (expansion of the packed file, then loading the client form),
// the download excluded, against reading the packed file's bytes from the
// archive.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Engine/sound/SndDevice.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"

namespace {

constexpr FileId kArea = 0x3A01;

std::vector<uint8_t> pFile(const std::string& name) {
    std::ifstream in(std::string(ZV_WORLD_BENCH) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void pPut(FileId id, uint32_t stream, const std::vector<uint8_t>& bytes) {
    uint32_t error = 0;
    HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
    FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size()));
    HandleClose(f);
}

const std::vector<uint8_t>& pPacked() {
    static const std::vector<uint8_t> bytes = pFile("area-packed.map");
    return bytes;
}

// The engine over the recording back end, the mute sound device, the real
// terrain and zones, and the area's files in an in-memory archive.
const char16_t* pSetUp() {
    static char16_t name[4];
    static bool once = [] {
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        GrDevCreate(3, 0, nullptr);
        static SndDevices devices{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&devices);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
        FileArchiveSetDefault(FileArchiveAttach(FileMemArchiveCreate()));
        const char* models[] = {"pine",        "oak",   "rock-big", "rock-small", "ruin-wall",
                                "ruin-pillar", "house", "wall",     "tower",      "crate",
                                "lamp",        "tuft",  "bush",     "stone"};
        for (uint32_t i = 0; i < 14; ++i)
            pPut(0x3A20 + i, 0, pFile(std::string("prop-") + models[i] + "-packed.mdl"));
        pPut(0x3A2E, 0, pFile("sprite-grass-packed.mdl"));
        const char* grounds[] = {"grass", "rock", "sand", "dirt", "paving"};
        for (uint32_t i = 0; i < 5; ++i)
            pPut(0x3A10 + i, 0, pFile(std::string("ground-") + grounds[i] + ".dds"));
        const char* pictures[] = {"bark", "stone", "masonry", "house", "wood", "blade", "grass"};
        for (uint32_t i = 0; i < 7; ++i)
            pPut(0x3A40 + i, 0, pFile(std::string("pic-") + pictures[i] + ".tga"));
        const char* sky[] = {"sky", "cloud", "sun", "water", "surf"};
        for (uint32_t i = 0; i < 5; ++i)
            pPut(0x3A50 + i, 0, pFile(std::string("pic-") + sky[i] + ".tga"));
        pPut(kArea, 0, pPacked());
        FileMakeName(kArea, name);
        return true;
    }();
    (void)once;
    return name;
}

// Expands the packed area (stream 0, as it arrived) into stream 1, as the
// download front end does, and loads it.
bool pLoad() {
    const char16_t* name = pSetUp();
    const std::vector<uint8_t>& packed = pPacked();
    if (!MapBloat(kArea, static_cast<uint32_t>(packed.size()), packed.data(), nullptr, nullptr, 0))
        return false;
    return MapLoad(name, 0, nullptr, 0) && MapGetCurrent() && MapGetCurrent()->terrain;
}

void BM_WorldFrame(benchmark::State& state) {
    if (!pLoad()) {
        state.SkipWithError("the area did not load");
        return;
    }
    // A loop 2,600 units around the lake's middle (1800, 1400) at walking
    // speed, 4.8 units a frame at 60 frames a second; the camera 600 units
    // behind the walker and 500 above the lake (up is -z).
    const float cx = 1800, cy = 1400, r = 2600, step = 4.8f / r;
    float a = 0;
    const Vector3 up{0, 0, -1};
    const float window[4] = {-48000, -36000, 48000, 36000};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, 48000.0f);
    Array<HHandle> scene, second;
    uint32_t drawn = 0;
    // The first frames bring the terrain's area in with its own budget.
    for (int i = 0; i < 400; ++i) {
        const Vector3 eye{cx + (r + 600) * std::cos(a), cy + (r + 600) * std::sin(a), -500};
        const Vector3 target{cx + r * std::cos(a), cy + r * std::sin(a), -100};
        Vector3 dir{};
        MapUpdate(&eye, &target, 1.0f / 60, &up, &dir);
    }
    for (auto _ : state) {
        a += step;
        const float tx = cx + r * std::cos(a), ty = cy + r * std::sin(a);
        const Vector3 target{tx, ty, -100};
        const Vector3 eye{tx + 600 * std::cos(a - 0.5f), ty + 600 * std::sin(a - 0.5f), -500};
        Vector3 dir{};
        // The game view's camera: the sight rows are cut to its frustum.
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
        MapUpdate(&eye, &target, 1.0f / 60, &up, &dir);
        scene.SetCount(0);
        second.SetCount(0);
        uint32_t water = 0;
        uint8_t fog[4] = {};
        MapDraw(&scene, &second, 1.0f / 60, &water, fog);
        // The map gathers the lists; the game view's render draws them.
        PostProcRender(&scene, &second, water, nullptr);
        drawn = scene.Count();
        benchmark::DoNotOptimize(scene.Data());
        benchmark::ClobberMemory();
        if (Rec().records.size() > 100000) {
            state.PauseTiming();
            RecReset();
            state.ResumeTiming();
        }
    }
    if (drawn == 0) state.SkipWithError("nothing was drawn");
    state.counters["models"] = drawn;
    scene.Free();
    second.Free();
    MapUnload();
}

// The reference: one pass over the area's height samples.
void BM_WorldHeightPass(benchmark::State& state) {
    if (!pLoad()) {
        state.SkipWithError("the area did not load");
        return;
    }
    const MapCellGrid& g = MapGetCurrent()->terrain->map.heights;
    const uint32_t w = g.width, h = g.height;
    for (auto _ : state) {
        float sum = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) sum += *g.Cell(x, y);
        benchmark::DoNotOptimize(sum);
    }
    MapUnload();
}

void BM_WorldLoad(benchmark::State& state) {
    pSetUp();
    bool ok = true;
    for (auto _ : state) {
        ok = pLoad() && ok;
        MapUnload();
    }
    if (!ok) state.SkipWithError("the area did not load");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pPacked().size());
}

// The read the load is measured against: the packed file's bytes from the
// archive into a new block of the heap.
void BM_WorldRead(benchmark::State& state) {
    pSetUp();
    for (auto _ : state) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, kArea, 0, FILE_FLAG_READ, &error);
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pPacked().size());
}

}  // namespace

BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldHeightPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldRead)->Unit(benchmark::kMicrosecond);
