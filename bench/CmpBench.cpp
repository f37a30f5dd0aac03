// Compression and decompression throughput of CmpCompress/CmpDecompress
// against zlib's deflate (level 6) and inflate on the same inputs.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "Base/compress/CmpApi.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t NextRandom(uint32_t* s) {
    *s = *s * 1664525u + 1013904223u;
    return *s >> 8;
}

// Game-like data: records of ids, counters, floats and asset names, with
// stretches of mesh-like vertex floats.
Bytes GameData(uint32_t n) {
    Bytes b;
    uint32_t seed = 42;
    uint32_t id = 1000;
    const char* names[] = {"Mesh_Tree_Oak", "Mesh_Rock_02", "Tex_Grass_Dry", "Snd_Step_Mud",
                           "Anim_Idle", "Fx_Fire_Small"};
    while (b.size() < n) {
        if (NextRandom(&seed) % 4 == 0) {
            for (int v = 0; v < 64; ++v) {
                float xyz[3] = {static_cast<float>(NextRandom(&seed) % 512) * 0.125f,
                                static_cast<float>(NextRandom(&seed) % 64) * 0.5f,
                                static_cast<float>(NextRandom(&seed) % 512) * 0.125f};
                uint8_t* p = reinterpret_cast<uint8_t*>(xyz);
                b.insert(b.end(), p, p + sizeof(xyz));
            }
        }
        id += 1 + NextRandom(&seed) % 4;
        uint8_t rec[40] = {};
        memcpy(rec, &id, 4);
        rec[4] = static_cast<uint8_t>(NextRandom(&seed) % 8);
        rec[6] = static_cast<uint8_t>(NextRandom(&seed) % 100);
        float f = static_cast<float>(NextRandom(&seed) % 64) * 0.25f;
        memcpy(rec + 8, &f, 4);
        const char* name = names[NextRandom(&seed) % 6];
        memcpy(rec + 12, name, strlen(name));
        b.insert(b.end(), rec, rec + sizeof(rec));
    }
    b.resize(n);
    return b;
}

Bytes TextData(uint32_t n) {
    static const char* const kWords[] = {"the ",   "sword ", "of ",       "northern ", "keep ",
                                         "guard ", "and ",   "quest ",    "reward: ",  "gold\n",
                                         "a ",     "town ",  "merchant ", "sells ",    "armor, "};
    Bytes b;
    uint32_t seed = 7;
    while (b.size() < n) {
        const char* w = kWords[NextRandom(&seed) % 15];
        b.insert(b.end(), w, w + strlen(w));
    }
    b.resize(n);
    return b;
}

const Bytes& Input(int64_t kind) {
    static const Bytes game = GameData(4 << 20);
    static const Bytes text = TextData(4 << 20);
    return kind == 0 ? game : text;
}

void SetLabel(benchmark::State& state, size_t packed) {
    const Bytes& in = Input(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(in.size()));
    char label[64];
    snprintf(label, sizeof(label), "%s ratio %.3f", state.range(0) == 0 ? "game" : "text",
             static_cast<double>(packed) / static_cast<double>(in.size()));
    state.SetLabel(label);
}

void BM_CmpCompress(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    Bytes out(in.size());
    uint32_t length = 0;
    for (auto _ : state) {
        CmpCompress(out.data(), &length, in.data(), static_cast<uint32_t>(in.size()), nullptr, 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    SetLabel(state, length);
}

void BM_ZlibDeflate(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    Bytes out(length);
    for (auto _ : state) {
        length = static_cast<uLongf>(out.size());
        compress2(out.data(), &length, in.data(), static_cast<uLong>(in.size()), 6);
        benchmark::DoNotOptimize(out.data());
    }
    SetLabel(state, length);
}

void BM_CmpDecompress(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    Bytes packed(in.size());
    uint32_t length = 0;
    CmpCompress(packed.data(), &length, in.data(), static_cast<uint32_t>(in.size()), nullptr, 0, 0);
    Bytes out(in.size());
    for (auto _ : state) {
        uint32_t ok = CmpDecompress(out.data(), static_cast<uint32_t>(out.size()), packed.data(),
                                    length, nullptr, 0);
        benchmark::DoNotOptimize(ok);
    }
    if (out != in)
        state.SkipWithError("round trip differs");
    SetLabel(state, length);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    Bytes packed(length);
    compress2(packed.data(), &length, in.data(), static_cast<uLong>(in.size()), 6);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf outLength = static_cast<uLongf>(out.size());
        int rc = uncompress(out.data(), &outLength, packed.data(), length);
        benchmark::DoNotOptimize(rc);
    }
    if (out != in)
        state.SkipWithError("round trip differs");
    SetLabel(state, length);
}

}  // namespace

BENCHMARK(BM_CmpCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmpDecompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
