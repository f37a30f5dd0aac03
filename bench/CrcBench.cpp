// CRC-32 throughput of CrcCompute (and of its portable path) against zlib's
// crc32 at 4 KiB and 1 MiB.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "Base/rtl/Crc.h"

namespace {

// Supplies one shared 1 MiB pseudo-random buffer, built on first use, to three CRC routines. Each
// benchmark wraps its routine in a lambda and hands it to Run, which does the timing and checks
// the result. The block sizes registered at the end must not exceed the buffer's 1 MiB.
const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> b(1 << 20);
        uint32_t s = 1;
        for (uint8_t& x : b) {
            s = s * 1664525u + 1013904223u;
            // The top byte of the state is used: the first step from 1 gives 1015568748, hence
            // byte 60.
            x = static_cast<uint8_t>(s >> 24);
        }
        return b;
    }();
    return data;
}

template <class F>
void Run(benchmark::State& state, F crc) {
    const std::vector<uint8_t>& in = Input();
    uint32_t n = static_cast<uint32_t>(state.range(0));
    // The expected value is computed before the loop, so it costs no measured time.
    uint32_t want = static_cast<uint32_t>(::crc32(0, in.data(), n));
    uint32_t got = 0;
    for (auto _ : state) {
        got = crc(in.data(), n);
        benchmark::DoNotOptimize(got);
    }
    if (got != want) state.SkipWithError("CRC differs from zlib");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void BM_CrcCompute(benchmark::State& state) {
    Run(state, [](const uint8_t* p, uint32_t n) { return CrcCompute(0, p, n); });
}

void BM_CrcPortable(benchmark::State& state) {
    Run(state, [](const uint8_t* p, uint32_t n) { return CrcComputePortable(0, p, n); });
}

void BM_ZlibCrc32(benchmark::State& state) {
    Run(state,
        [](const uint8_t* p, uint32_t n) { return static_cast<uint32_t>(::crc32(0, p, n)); });
}

}  // namespace

BENCHMARK(BM_CrcCompute)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_CrcPortable)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(4096)->Arg(1 << 20);
