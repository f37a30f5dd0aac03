// Array<T>::Append against std::vector::push_back (the growth rule
// against the standard library's geometric growth).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Base/rtl/Array.h"

namespace {

// Appends the integers 0 to n - 1 to a container and reports items per second, with n taken from
// the range argument. One pair of benchmarks builds a new container in each iteration, so growth
// and release of storage are timed; the other keeps one container and clears it first. The Array
// and vector halves of a pair run the same loop, so a change to one belongs in the other too.
void BM_ArrayAppend(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        Array<uint32_t> a;
        for (uint32_t i = 0; i < n; ++i) a.Append(i);
        benchmark::DoNotOptimize(a.Data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPushBack(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < n; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Reused storage: the steady state of a cleared container.
void BM_ArrayAppendReused(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    Array<uint32_t> a;
    for (auto _ : state) {
        a.Clear();
        for (uint32_t i = 0; i < n; ++i) a.Append(i);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorPushBackReused(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    std::vector<uint32_t> v;
    for (auto _ : state) {
        // clear() leaves the vector's capacity as it is, so only the first iteration pays for
        // growth.
        v.clear();
        for (uint32_t i = 0; i < n; ++i) v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// The sizes are 16, 256, 4096, 65536 and 1048576.
BENCHMARK(BM_ArrayAppend)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK(BM_VectorPushBack)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK(BM_ArrayAppendReused)->RangeMultiplier(16)->Range(16, 1 << 20);
BENCHMARK(BM_VectorPushBackReused)->RangeMultiplier(16)->Range(16, 1 << 20);
