// Compression and decompression throughput of CmpCompress/CmpDecompress
// against zlib's deflate (level 6) and inflate on the same inputs.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "Base/compress/CmpApi.h"
#include "Base/compress/CmpBenchInputs.h"

namespace {

using cmpbench::Bytes;
using cmpbench::GameData;
using cmpbench::TextData;

// Holds the two 4 MiB inputs, built on first use and then shared, so every codec sees the same
// bytes. Each benchmark fetches its input before its timed loop, which keeps generation out of the
// figures. The compressors time packing alone; the decompressors pack once up front, time
// unpacking and then compare the result with the input. All of them finish in SetLabel, which
// needs the packed size.
const Bytes& Input(int64_t kind) {
    static const Bytes game = GameData(4 << 20);
    static const Bytes text = TextData(4 << 20);
    return kind == 0 ? game : text;
}

// Throughput counts unpacked bytes in both directions, so packing and unpacking rates are
// comparable. The packed size enters only the ratio: 1 MiB packed from 4 MiB prints 0.250.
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
        CmpCompress(out.data(), &length, in.data(), static_cast<uint32_t>(in.size()), nullptr, 0,
                    0);
        benchmark::DoNotOptimize(out.data());
    }
    SetLabel(state, length);
}

void BM_ZlibDeflate(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    Bytes out(length);
    for (auto _ : state) {
        // compress2 reads the capacity from length and writes the packed size back, so it is reset
        // each time; otherwise the next pass would be offered only the previous packed size.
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
    // The loop does not test the result code; this comparison, outside the timing, checks what the
    // iterations left in out.
    if (out != in) state.SkipWithError("round trip differs");
    SetLabel(state, length);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& in = Input(state.range(0));
    uLongf length = compressBound(static_cast<uLong>(in.size()));
    Bytes packed(length);
    // On return length has dropped from the worst-case bound to the real packed size, which
    // uncompress needs as its input length.
    compress2(packed.data(), &length, in.data(), static_cast<uLong>(in.size()), 6);
    Bytes out(in.size());
    for (auto _ : state) {
        uLongf outLength = static_cast<uLongf>(out.size());
        int rc = uncompress(out.data(), &outLength, packed.data(), length);
        benchmark::DoNotOptimize(rc);
    }
    if (out != in) state.SkipWithError("round trip differs");
    SetLabel(state, length);
}

}  // namespace

// Argument 0 selects the game data and 1 the text.
BENCHMARK(BM_CmpCompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmpDecompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
