// Path queries on chunks written by tools/pathbuild: locate, find-path over
// an open field, a maze, corridors and unreachable pairs, the straight
// trace and the obstacle sweep. Each reports the p50 and p99 latency of one
// query and the heap allocations per query after warm-up; find-path is set
// beside a plain A* over the same trapezoid graph (centroids, std containers).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_PATH_BENCH_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Clang answers through __has_feature and GCC defines __SANITIZE_ADDRESS__. Where both hold, the
// macro is defined twice with the same (empty-argument) body 1, which the language allows.
#define ZV_PATH_BENCH_SANITIZED 1
#endif

namespace {
// Switched on by pMeasure just around a query, so the harness's own allocations stay out of
// gAllocs.
bool gCounting = false;
uint64_t gAllocs = 0;
}  // namespace

#ifndef ZV_PATH_BENCH_SANITIZED
extern "C" {
// The C library's own entry points; the replacements below forward to them, as calling malloc from
// inside malloc would recurse without end.
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
void* __libc_calloc(size_t, size_t);
void __libc_free(void*);
}

// Counts the heap's allocations while a query runs (the sanitizer's build
// keeps its own allocator and reports no count).
extern "C" void* malloc(size_t n) {
    if (gCounting) ++gAllocs;
    return __libc_malloc(n);
}
// Counts one per call, even when the block grows in place or p is null.
extern "C" void* realloc(void* p, size_t n) {
    if (gCounting) ++gAllocs;
    return __libc_realloc(p, n);
}
extern "C" void* calloc(size_t a, size_t b) {
    if (gCounting) ++gAllocs;
    return __libc_calloc(a, b);
}
extern "C" void free(void* p) { __libc_free(p); }
#endif

namespace {

// Keeps the file's bytes for as long as the context made from them: the destructor's body destroys
// the context first, and bytes is released after it.
struct Loaded {
    std::vector<uint8_t> bytes;
    PathContext* ctx = nullptr;
    ~Loaded() {
        if (ctx) PathDestroy(ctx);
    }
};

// Imports a fixture on first use and returns the cached one afterwards. The reference stays good
// while the cache grows, because the vector moves the unique_ptrs and not the Loaded objects.
Loaded& pFixture(const std::string& name) {
    static std::vector<std::pair<std::string, std::unique_ptr<Loaded>>> cache;
    for (auto& [n, l] : cache)
        if (n == name) return *l;
    auto l = std::make_unique<Loaded>();
    std::ifstream in(std::string(ZV_PATH_BENCH_FIXTURES) + "/" + name + ".path", std::ios::binary);
    l->bytes.assign(std::istreambuf_iterator<char>(in), {});
    static const uint32_t guid[4] = {1, 2, 3, 4};
    l->ctx = PathImport(guid, uint32_t(l->bytes.size()), l->bytes.data());
    if (l->ctx == nullptr) std::abort();
    cache.push_back({name, std::move(l)});
    return *cache.back().second;
}

// Points inside the ground's trapezoids, drawn with a fixed seed.
std::vector<MapPoint> pPoints(const PathContext* ctx, uint32_t n, uint32_t seed) {
    // The same map, count and seed give the same points, which is how pBenchFind and pBenchPlain
    // end up with identical pairs.
    std::mt19937 rng(seed);
    const PathMap& g = ctx->data->maps[0];
    std::vector<MapPoint> out;
    while (out.size() < n) {
        // The draw is per trapezoid, not per area, so a small one is as likely as a large one. At
        // least one trapezoid must pass both size tests, or the loop doesn't end.
        const Trapezoid& t = g.trapezoids[rng() % g.trapezoidCount];
        if (t.topY - t.bottomY < 2) continue;
        float f = std::uniform_real_distribution<float>(0.05f, 0.95f)(rng);
        // f is the fraction of the way down, and the side edges are interpolated with it: with
        // topY 100, bottomY 0, topLeftX 0 and bottomLeftX 40, f = 0.25 gives y = 75 and lx = 10.
        float y = t.topY - f * (t.topY - t.bottomY);
        float lx = t.topLeftX + f * (t.bottomLeftX - t.topLeftX);
        float rx = t.topRightX + f * (t.bottomRightX - t.topRightX);
        if (rx - lx < 2) continue;
        // Stays one unit clear of both sides; the width test above keeps this range from being
        // inverted.
        float x = std::uniform_real_distribution<float>(lx + 1, rx - 1)(rng);
        out.push_back({x, y, 0});
    }
    return out;
}

// Runs one query per iteration and reports p50, p99 and allocations.
template <class F>
void pMeasure(benchmark::State& state, uint32_t queries, F&& query) {
    for (uint32_t i = 0; i < queries; ++i) query(i);  // warm-up: pools and arrays grow
    std::vector<double> ns;
    ns.reserve(1 << 16);
    uint64_t allocs = 0, count = 0;
    uint32_t i = 0;
    for (auto _ : state) {
        // The flag is set before the first clock reading and cleared after the second, so t1 - t0
        // holds little besides the query. The library's own time per iteration also includes this
        // bookkeeping.
        gAllocs = 0;
        gCounting = true;
        auto t0 = std::chrono::steady_clock::now();
        query(i);
        auto t1 = std::chrono::steady_clock::now();
        gCounting = false;
        allocs += gAllocs;
        ++count;
        // Samples stop at the reserved capacity, so push_back doesn't reallocate; allocs and count
        // go on over the whole run.
        if (ns.size() < ns.capacity())
            ns.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        // Wraps through the prepared inputs; queries must not be zero, which is why callers return
        // early on an empty list.
        i = (i + 1) % queries;
    }
    std::sort(ns.begin(), ns.end());
    if (!ns.empty()) {
        state.counters["p50_ns"] = ns[ns.size() / 2];
        // With 1000 samples, p50 is element 500 and p99 is element 990 of the sorted times.
        state.counters["p99_ns"] = ns[std::min(ns.size() - 1, ns.size() * 99 / 100)];
    }
#ifndef ZV_PATH_BENCH_SANITIZED
    state.counters["allocs_per_query"] = count ? double(allocs) / double(count) : 0.0;
#else
    (void)allocs;
#endif
}

void pBenchLocate(benchmark::State& state, const char* name) {
    Loaded& f = pFixture(name);
    std::vector<MapPoint> pts = pPoints(f.ctx, 1024, 1);
    pMeasure(state, 1024,
             [&](uint32_t i) { benchmark::DoNotOptimize(FindTrapezoid(f.ctx, pts[i])); });
}

// Pairs of points; unreachable: the goal in a part the start cannot reach.
std::vector<std::pair<MapPoint, MapPoint>> pPairs(PathContext* ctx, bool reachable, uint32_t n) {
    // 4 * n points make 2 * n candidate pairs, of which at most n are kept: for n = 256, 512
    // candidates. Fewer, or none, may come back.
    std::vector<MapPoint> pts = pPoints(ctx, 4 * n, 2);
    std::vector<std::pair<MapPoint, MapPoint>> pairs;
    PathPoint out[256];
    for (uint32_t i = 0; i + 1 < pts.size() && pairs.size() < n; i += 2) {
        uint32_t c = 0;
        PathFindSearch(ctx, {pts[i].x, pts[i].y, 0, nullptr},
                       {pts[i + 1].x, pts[i + 1].y, 0, nullptr}, 1e7f, 256, &c, out);
        // The compare is exact: only a path whose last point has the goal's very coordinates
        // counts as reached. An empty result or one ending elsewhere counts as unreachable.
        bool reached = c > 0 && out[c - 1].x == pts[i + 1].x && out[c - 1].y == pts[i + 1].y;
        if (reached == reachable) pairs.push_back({pts[i], pts[i + 1]});
    }
    return pairs;
}

void pBenchFind(benchmark::State& state, const char* name, bool reachable) {
    Loaded& f = pFixture(name);
    auto pairs = pPairs(f.ctx, reachable, 256);
    if (pairs.empty()) {
        state.SkipWithError("no pairs");
        return;
    }
    PathPoint out[256];
    // Uses the number of pairs found, which can be below 256.
    pMeasure(state, uint32_t(pairs.size()), [&](uint32_t i) {
        uint32_t n = 0;
        const auto& [a, b] = pairs[i];
        PathFindSearch(f.ctx, {a.x, a.y, 0, nullptr}, {b.x, b.y, 0, nullptr}, 1e7f, 256, &n, out);
        benchmark::DoNotOptimize(n);
    });
}

// A plain A* over the same trapezoids: nodes at centroids, edges to the
// top and bottom neighbours, std::priority_queue and std::vector per call.
double pPlainAStar(const PathMap& g, const Trapezoid* from, const Trapezoid* to) {
    auto centre = [](const Trapezoid* t) {
        return std::pair<float, float>{
            (t->topLeftX + t->topRightX + t->bottomLeftX + t->bottomRightX) / 4,
            (t->topY + t->bottomY) / 2};
    };
    // Straight-line distance never exceeds a route made of centre-to-centre edges, so the goal's
    // first removal from the queue carries its shortest length, up to rounding.
    auto h = [&](const Trapezoid* t) {
        auto [x, y] = centre(t);
        auto [gx, gy] = centre(to);
        return std::hypot(x - gx, y - gy);
    };
    std::vector<double> dist(g.trapezoidCount, INFINITY);
    using Item = std::pair<double, uint32_t>;
    // std::greater puts the smallest estimate on top.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Indices come from pointer differences, so both trapezoids must lie in g.trapezoids.
    uint32_t s = uint32_t(from - g.trapezoids), e = uint32_t(to - g.trapezoids);
    dist[s] = 0;
    open.push({h(from), s});
    while (!open.empty()) {
        auto [f, k] = open.top();
        open.pop();
        if (k == e) return dist[k];
        const Trapezoid* t = &g.trapezoids[k];
        // Improved nodes are pushed again, not updated. An entry pushed at distance 10 is skipped
        // once dist[k] is 8; the tolerance absorbs the rounding of adding and subtracting h.
        if (f - h(t) > dist[k] + 1e-9) continue;
        const Trapezoid* nb[4] = {t->upper1, t->upper2, t->lower1, t->lower2};
        for (const Trapezoid* u : nb) {
            if (!u) continue;
            uint32_t j = uint32_t(u - g.trapezoids);
            auto [ax, ay] = centre(t);
            auto [bx, by] = centre(u);
            double d = dist[k] + std::hypot(ax - bx, ay - by);
            if (d < dist[j]) {
                dist[j] = d;
                open.push({d + h(u), j});
            }
        }
    }
    // The queue ran dry: everything connected to the start was expanded without meeting the goal.
    return INFINITY;
}

void pBenchPlain(benchmark::State& state, const char* name, bool reachable) {
    Loaded& f = pFixture(name);
    auto pairs = pPairs(f.ctx, reachable, 256);
    if (pairs.empty()) {
        state.SkipWithError("no pairs");
        return;
    }
    std::vector<std::pair<const Trapezoid*, const Trapezoid*>> traps;
    // The end trapezoids are located before timing, so the plain search's figures leave that work
    // out.
    for (auto& [a, b] : pairs) traps.push_back({FindTrapezoid(f.ctx, a), FindTrapezoid(f.ctx, b)});
    const PathMap& g = f.ctx->data->maps[0];
    pMeasure(state, uint32_t(traps.size()), [&](uint32_t i) {
        benchmark::DoNotOptimize(pPlainAStar(g, traps[i].first, traps[i].second));
    });
}

void pBenchTrace(benchmark::State& state, const char* name, uint32_t mode) {
    Loaded& f = pFixture(name);
    std::vector<MapPoint> pts = pPoints(f.ctx, 1024, 3);
    PathPoint out[64];
    pMeasure(state, 1024, [&](uint32_t i) {
        // Each index turns the heading by a further 2.3999632 radians, about 137.5 degrees, so
        // successive queries point far apart yet repeat exactly when i wraps.
        float a = 0.37f + 2.3999632f * float(i);
        const float dir[2] = {std::cos(a), std::sin(a)};
        uint32_t n = 0;
        PathDirTrace(f.ctx, {pts[i].x, pts[i].y, 0, nullptr}, dir, 800, mode, 64, &n, out);
        benchmark::DoNotOptimize(n);
    });
}

void pBenchSweep(benchmark::State& state) {
    Loaded& f = pFixture("obstacles");
    const float rect[4] = {0, 0, 3072, 2048};
    std::mt19937 rng(4);
    std::vector<float> in;
    // Three numbers per query, drawn ahead so that the generator isn't timed: 0.5, 0.25, 0.5
    // become origin (1536, 512) and a heading of half a turn.
    for (int i = 0; i < 1024 * 3; ++i)
        in.push_back(std::uniform_real_distribution<float>(0, 1)(rng));
    pMeasure(state, 1024, [&](uint32_t i) {
        const float origin[2] = {in[3 * i] * 3072, in[3 * i + 1] * 2048};
        float a = in[3 * i + 2] * 6.2831853f;
        const float dir[2] = {std::cos(a), std::sin(a)};
        float centre[2], hit;
        benchmark::DoNotOptimize(
            PathObstacleSweep(&f.ctx->data->obstacles, rect, origin, dir, 20, rect, centre, &hit));
    });
}

BENCHMARK_CAPTURE(pBenchLocate, open, "open");
BENCHMARK_CAPTURE(pBenchLocate, maze, "bench-maze");
BENCHMARK_CAPTURE(pBenchFind, open, "open", true);
BENCHMARK_CAPTURE(pBenchFind, maze, "bench-maze", true);
BENCHMARK_CAPTURE(pBenchFind, corridors, "bench-corridors", true);
BENCHMARK_CAPTURE(pBenchFind, maze_unreachable, "bench-maze", false);
// Same fixtures and reachability flags as the pBenchFind rows, so the two searches can be read
// side by side.
BENCHMARK_CAPTURE(pBenchPlain, maze, "bench-maze", true);
BENCHMARK_CAPTURE(pBenchPlain, corridors, "bench-corridors", true);
BENCHMARK_CAPTURE(pBenchPlain, maze_unreachable, "bench-maze", false);
BENCHMARK_CAPTURE(pBenchTrace, slide_maze, "bench-maze", 0u);
BENCHMARK_CAPTURE(pBenchTrace, stop_maze, "bench-maze", 1u);
BENCHMARK(pBenchSweep);

}  // namespace
