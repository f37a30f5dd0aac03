#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "Base/rtl/Mem.h"
#include "platform/ExeApi.h"

namespace {

// Markers whose completion can be held: the completion of a request with
// user value 1 blocks until the test lets it go, so the request stays in
// progress as long as the test needs.
struct Held {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<uint32_t> completions{0};
    ~Held() { CloseHandle(release); }
};

void pHeldDone(ExeIoFile*, uint32_t, ExeFileInfo* info, uintptr_t* userData) {
    auto* held = reinterpret_cast<Held*>(*userData);
    if (info->user == 1) WaitForSingleObject(held->release, 10000);
    held->completions++;
}

double pSeconds() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

class ExeFileWaitTest : public testing::Test {
protected:
    void SetUp() override {
        wchar_t dir[MAX_PATH];
        wchar_t full[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        GetFullPathNameW(dir, MAX_PATH, full, nullptr);
        m_path = std::u16string(reinterpret_cast<const char16_t*>(full)) + u"zv_exewait_test.bin";
        uint32_t status = 0;
        m_file = ExeFileOpen(m_path.c_str(), pHeldDone, &status, EXE_OPEN_CREATE,
                             reinterpret_cast<uintptr_t>(&m_held), nullptr, nullptr);
        ASSERT_NE(m_file, nullptr);
    }
    void TearDown() override {
        SetEvent(m_held.release);
        if (m_file) {
            ExeFileWait(m_file, ExeFilePostMarker(m_file, 0, 0), 10000);
            ExeFileClose(m_file, 0xFFFFFFFFu, 0xFFFFFFFFu);
        }
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
    }
    std::u16string m_path;
    Held m_held;
    ExeIoFile* m_file = nullptr;
};

// Every wait of a long run on one thread returns only once its own request
// has completed: nothing of an earlier wait makes a later one end early.
TEST_F(ExeFileWaitTest, ManyWaitsInARowEachEndAtTheirCompletion) {
    for (uint32_t i = 1; i <= 2000; ++i) {
        uint32_t id = ExeFilePostMarker(m_file, 1, i == 1 ? 1 : 2);
        if (i == 1) {
            // held: a short wait times out, and is no longer signalled later
            double start = pSeconds();
            EXPECT_EQ(ExeFileWait(m_file, id, 50), 0u);
            EXPECT_GE(pSeconds() - start, 0.045);
            EXPECT_EQ(m_held.completions.load(), 0u);
            SetEvent(m_held.release);
        }
        ASSERT_EQ(ExeFileWait(m_file, id, 10000), 1u) << i;
        ASSERT_EQ(m_held.completions.load(), i) << i;
    }
}

// Several threads waiting at once on one request are all woken by its
// completion and none before it; one that times out meanwhile leaves the
// others waiting.
TEST_F(ExeFileWaitTest, WaitsFromSeveralThreads) {
    uint32_t held = ExeFilePostMarker(m_file, 1, 1);
    std::atomic<uint32_t> early{0};
    std::atomic<uint32_t> done{0};
    auto wait = [&] {
        uint32_t r = ExeFileWait(m_file, held, 10000);
        if (m_held.completions.load() == 0) early++;
        if (r == 1) done++;
    };
    std::thread a(wait), b(wait), c(wait);
    Sleep(100);
    EXPECT_EQ(done.load(), 0u);
    EXPECT_EQ(ExeFileWait(m_file, held, 20), 0u);
    SetEvent(m_held.release);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(early.load(), 0u);
    EXPECT_EQ(done.load(), 3u);
    EXPECT_EQ(m_held.completions.load(), 1u);
}

// After the pool was stopped and started again the workers take new tasks.
TEST_F(ExeFileWaitTest, PoolRunsTasksAfterARestart) {
    ExeFileClose(m_file, 0xFFFFFFFFu, 0xFFFFFFFFu);
    m_file = nullptr;
    ExeApiGet().stopThreads(10000);
    ExeIoStartThreads();
    SetUp();
    for (uint32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(ExeFileWait(m_file, ExeFilePostMarker(m_file, 1, 2), 10000), 1u);
        EXPECT_EQ(m_held.completions.load(), i);
    }
}

}  // namespace

// The heap's way out for a second thread that runs out of memory: the
// platform installs it, and it ends only the calling thread, with the code.
MemThreadExitProc s_exitProc;
std::atomic<bool> s_afterExit;

DWORD WINAPI pCallThreadExit(void*) {
    s_exitProc(1);
    s_afterExit = true;  // never reached
    return 0;
}

TEST(ExePlatformInitTest, HeapThreadExitEndsTheCallingThreadWithItsCode) {
    s_exitProc = MemSetThreadExitProc(nullptr);
    MemSetThreadExitProc(s_exitProc);
    ASSERT_NE(s_exitProc, nullptr);
    s_afterExit = false;
    HANDLE thread = CreateThread(nullptr, 0, pCallThreadExit, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, 1u);
    EXPECT_FALSE(s_afterExit);
}
