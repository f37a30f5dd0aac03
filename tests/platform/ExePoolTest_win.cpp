// The worker pool's wake-ups: whatever is added or posted is noticed without
// waiting for an unrelated event. Every poll procedure must run soon after it
// is added and every request must complete within a bound, also while other
// threads add and remove poll procedures, post requests (from poll passes
// too) and stop and start the pool again in random interleavings. A lost
// wake-up shows as a time-out: both workers would sleep without a limit.

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ExeApi.h"

namespace {

// Far above any honest delay of a wake-up, even on a loaded machine.
constexpr DWORD kBoundMs = 5000;

std::u16string pTempPath(const std::u16string& name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}

std::atomic<uint32_t> g_completions{0};

void pCount(ExeIoFile*, uint32_t, ExeFileInfo*, uintptr_t*) { g_completions++; }

// A scratch file whose requests are markers: they only complete in order.
struct CScratch {
    explicit CScratch(const char16_t* name) : path(pTempPath(name)) {
        uint32_t status = 0;
        file = ExeFileOpen(path.c_str(), pCount, &status, EXE_OPEN_CREATE, 0, nullptr, nullptr);
    }
    // Posts nothing (the pool may be stopped meanwhile): requests still
    // pending run before the file goes.
    ~CScratch() {
        if (file) ExeFileClose(file, 0xFFFFFFFFu, 0xFFFFFFFFu);
        DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
    }
    std::u16string path;
    ExeIoFile* file = nullptr;
};

// Waits up to kBoundMs for a condition, polling it.
template <typename F>
bool pWithin(F done) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < kBoundMs; Sleep(1))
        if (done()) return true;
    return done();
}

// Poll procedures that count their calls and need no further pass
// (0xFFFFFFFF): between wake-ups the pool is idle, as it is when nothing is
// due, so that only a real wake-up gets a new procedure run.
constexpr int kProcs = 6;
std::atomic<uint32_t> g_calls[kProcs];

template <int N>
uint32_t pProc(uint32_t, uint32_t worker) {
    if (worker != 1 && worker != 2) std::fprintf(stderr, "poll on worker %u\n", worker);
    g_calls[N]++;
    return 0xFFFFFFFFu;
}

template <int... N>
constexpr std::array<ExePollProc, sizeof...(N)> pProcTable(std::integer_sequence<int, N...>) {
    return {pProc<N>...};
}
const std::array<ExePollProc, kProcs> kProcTable =
    pProcTable(std::make_integer_sequence<int, kProcs>());

uint32_t pInnerProc(uint32_t, uint32_t);

// A poll procedure that, when asked to, posts a request from inside the pass
// and waits (bounded) for it, as the game's event context waits for a read of
// the archive: the other worker must run it.
struct IInner {
    SRWLOCK use = SRWLOCK_INIT;  // held while a pass uses the file
    ExeIoFile* file = nullptr;
    std::atomic<uint32_t> wanted{0};
    std::atomic<uint32_t> done{0};
    std::atomic<uint32_t> lost{0};
    SRWLOCK* gate = nullptr;  // held exclusively around the post (see the stress test)
};
IInner g_inner;

// Unregisters the procedure before the files it uses close, also when a
// test ends early.
struct CInnerGuard {
    ~CInnerGuard() {
        ExePollRemove(pInnerProc);
        AcquireSRWLockExclusive(&g_inner.use);
        g_inner.file = nullptr;
        ReleaseSRWLockExclusive(&g_inner.use);
    }
};

uint32_t pInnerProc(uint32_t, uint32_t) {
    AcquireSRWLockExclusive(&g_inner.use);
    ExeIoFile* file = g_inner.file;
    if (file && g_inner.wanted.load() != 0) {
        g_inner.wanted--;
        if (g_inner.gate == nullptr || TryAcquireSRWLockExclusive(g_inner.gate)) {
            uint32_t id = ExeFilePostMarker(file, 1, 0);
            if (g_inner.gate) ReleaseSRWLockExclusive(g_inner.gate);
            if (ExeFileWait(file, id, kBoundMs) == 1)
                g_inner.done++;
            else
                g_inner.lost++;
        }
    }
    ReleaseSRWLockExclusive(&g_inner.use);
    return 0xFFFFFFFFu;
}

class ExePoolTest : public testing::Test {
protected:
    void SetUp() override {
        ExeIoStartThreads();
        // Let the workers settle into their wait without a time limit.
        Sleep(50);
    }
    void TearDown() override {
        for (ExePollProc p : kProcTable) ExePollRemove(p);
        ExePollRemove(pInnerProc);
        EXPECT_EQ(ExePollCount(), 0u);
        g_inner.gate = nullptr;
        g_inner.wanted = 0;
    }
};

// A procedure added to an idle pool runs at once, and so does one added
// while both workers sleep after a pass that asked for no further pass.
TEST_F(ExePoolTest, AProcedureAddedToAnIdlePoolRuns) {
    for (int i = 0; i < 3; ++i) {
        uint32_t before = g_calls[i].load();
        ExePollAdd(kProcTable[i]);
        EXPECT_TRUE(pWithin([&] { return g_calls[i].load() > before; })) << "procedure " << i;
        Sleep(20);
    }
}

// A pass that waits for a request it posted is served by the other worker,
// also when a request was already pending as the pass began.
TEST_F(ExePoolTest, ARequestPostedInsideAPassIsRunByTheOtherWorker) {
    CScratch own(u"zv_exepool_inner.bin"), other(u"zv_exepool_other.bin");
    ASSERT_NE(own.file, nullptr);
    ASSERT_NE(other.file, nullptr);
    CInnerGuard guard;
    g_inner.file = own.file;
    g_inner.done = 0;
    g_inner.lost = 0;
    ExePollAdd(pInnerProc);
    for (uint32_t round = 1; round <= 20; ++round) {
        g_inner.wanted = 1;
        // This request wakes a worker, which takes the poll role first.
        uint32_t id = ExeFilePostMarker(other.file, 1, 0);
        ASSERT_EQ(ExeFileWait(other.file, id, kBoundMs), 1u) << round;
        ASSERT_TRUE(pWithin([&] { return g_inner.done.load() + g_inner.lost.load() >= round; }))
            << round;
        ASSERT_EQ(g_inner.lost.load(), 0u) << round;
        Sleep(5);
    }
}

// The main wait asks for a poll pass, and a pass asked for while another
// worker's pass runs is not lost: that pass may have begun before there was
// something to do (as the scheduler's pass may begin before start-up queues
// the first context), and the worker woken for the new pass cannot take the
// poll role while the other holds it.
std::atomic<uint32_t> g_ready{0}, g_readyRuns{0}, g_blockNext{0};
HANDLE g_inPass, g_go;
uint32_t pReadyProc(uint32_t, uint32_t) {
    if (g_ready.load()) {
        g_readyRuns++;
    } else if (g_blockNext.exchange(0)) {
        SetEvent(g_inPass);
        WaitForSingleObject(g_go, kBoundMs);
    }
    return 0xFFFFFFFFu;
}

TEST_F(ExePoolTest, APassAskedForDuringAnotherPassRuns) {
    CScratch s(u"zv_exepool_ready.bin");
    ASSERT_NE(s.file, nullptr);
    g_inPass = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ExePollAdd(pReadyProc);
    Sleep(50);  // its first pass found nothing to do
    g_blockNext = 1;
    // A request wakes a worker, whose pass stops in the procedure, which
    // has still nothing to do.
    uint32_t id = ExeFilePostMarker(s.file, 1, 0);
    EXPECT_EQ(WaitForSingleObject(g_inPass, kBoundMs), WAIT_OBJECT_0);
    // Now it has, and the main wait begins; the request completes meanwhile.
    g_ready = 1;
    std::thread main([] { ExeMainWait(); });
    EXPECT_EQ(ExeFileWait(s.file, id, kBoundMs), 1u);
    Sleep(50);
    SetEvent(g_go);
    EXPECT_TRUE(pWithin([] { return g_readyRuns.load() > 0; }));
    ExeExit();
    main.join();
    ExePollRemove(pReadyProc);
    g_ready = 0;
    g_blockNext = 0;
    CloseHandle(g_inPass);
    CloseHandle(g_go);
}

// Several threads at once, each in its own random order: adders add a poll
// procedure and require it to run, then remove it; posters post markers and
// require each to complete; restarters stop the pool and start it again;
// and poll passes post and wait for requests of their own. Posting into a
// stopped pool is fatal by design, so a post takes the gate exclusively and
// a restarter holds it shared from its stop to its start: restarters still
// interleave freely among themselves and with everything else.
TEST_F(ExePoolTest, StressOfAddsPostsAndRestartsFromSeveralThreads) {
    SRWLOCK gate = SRWLOCK_INIT;
    CScratch inner(u"zv_exepool_stress_inner.bin");
    ASSERT_NE(inner.file, nullptr);
    CInnerGuard guard;
    g_inner.gate = &gate;
    g_inner.file = inner.file;
    g_inner.done = 0;
    g_inner.lost = 0;
    ExePollAdd(pInnerProc);
    std::atomic<uint32_t> failures{0}, restarts{0}, posts{0}, adds{0};
    std::atomic<bool> stop{false};
    const DWORD runMs = 6000;
    const DWORD start = GetTickCount();
    auto running = [&] { return !stop.load() && GetTickCount() - start < runMs; };

    auto adder = [&](int first, uint32_t seed) {
        std::mt19937 rng(seed);
        while (running()) {
            int n = first + int(rng() % 2);
            uint32_t before = g_calls[n].load();
            ExePollAdd(kProcTable[n]);
            adds++;
            if (!pWithin([&] { return g_calls[n].load() > before; })) {
                std::fprintf(stderr, "poll procedure %d did not run\n", n);
                failures++;
                stop = true;
            }
            if (rng() % 2) Sleep(rng() % 3);
            ExePollRemove(kProcTable[n]);
            if (rng() % 3 == 0) Sleep(rng() % 4);
        }
    };
    auto poster = [&](const char16_t* name, uint32_t seed) {
        std::mt19937 rng(seed);
        CScratch s(name);
        if (!s.file) {
            failures++;
            return;
        }
        while (running()) {
            uint32_t count = 1 + rng() % 4, last = 0;
            if (rng() % 4 == 0) g_inner.wanted++;
            AcquireSRWLockExclusive(&gate);
            for (uint32_t i = 0; i < count; ++i) last = ExeFilePostMarker(s.file, 1, 0);
            ReleaseSRWLockExclusive(&gate);
            posts += count;
            if (ExeFileWait(s.file, last, kBoundMs) != 1) {
                std::fprintf(stderr, "a request did not complete\n");
                failures++;
                stop = true;
            }
            if (rng() % 2) Sleep(rng() % 4);
        }
    };
    auto restarter = [&](uint32_t seed) {
        std::mt19937 rng(seed);
        while (running()) {
            Sleep(5 + rng() % 20);
            AcquireSRWLockShared(&gate);
            ExeApiGet().stopThreads(kBoundMs);
            if (rng() % 2) Sleep(rng() % 3);
            ExeIoStartThreads();
            ReleaseSRWLockShared(&gate);
            restarts++;
        }
    };
    std::random_device seeds;
    const uint32_t seed = seeds();
    RecordProperty("seed", std::to_string(seed));
    std::vector<std::thread> threads;
    threads.emplace_back(adder, 0, seed + 1);
    threads.emplace_back(adder, 2, seed + 2);
    threads.emplace_back(adder, 4, seed + 3);
    threads.emplace_back(poster, u"zv_exepool_stress_a.bin", seed + 4);
    threads.emplace_back(poster, u"zv_exepool_stress_b.bin", seed + 5);
    threads.emplace_back(restarter, seed + 6);
    threads.emplace_back(restarter, seed + 7);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0u) << "seed " << seed;
    EXPECT_EQ(g_inner.lost.load(), 0u) << "seed " << seed;
    // Each kind of work really happened.
    EXPECT_GT(adds.load(), 0u);
    EXPECT_GT(posts.load(), 0u);
    EXPECT_GT(restarts.load(), 0u);
    std::printf("stress: %u adds, %u posts, %u restarts, %u inner requests\n", adds.load(),
                posts.load(), restarts.load(), g_inner.done.load());
}

}  // namespace
