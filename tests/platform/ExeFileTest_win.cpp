#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "platform/ExeApi.h"
#include "platform/ExeThread.h"

namespace {

std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    std::u16string p(reinterpret_cast<const char16_t*>(full));
    return p + name;
}

struct Completion {
    std::atomic<uint32_t> calls{0};
    // Completion callbacks of one file may overlap on the two workers, so the
    // highest user value seen is kept apart from the last record written.
    std::atomic<uint32_t> maxUser{0};
    uint32_t op = 0;
    ExeFileInfo info{};
};

void pDone(ExeIoFile*, uint32_t op, ExeFileInfo* info, uintptr_t* userData) {
    auto* c = reinterpret_cast<Completion*>(*userData);
    c->op = op;
    c->info = *info;
    uint32_t user = static_cast<uint32_t>(info->user);
    uint32_t seen = c->maxUser.load();
    while (user > seen && !c->maxUser.compare_exchange_weak(seen, user)) {
    }
    c->calls++;
}

class ExeFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_path = pTempPath(u"zv_exefile_test.bin");
        DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str()));
    }
    void TearDown() override { DeleteFileW(reinterpret_cast<const wchar_t*>(m_path.c_str())); }
    std::u16string m_path;
    Completion m_done;
};

TEST_F(ExeFileTest, WriteReadInOrderAndZeroFillAtTheEnd) {
    uint32_t status = 99;
    uint64_t size = 1;
    ExeIoFile* f = ExeFileOpen(m_path.c_str(), pDone, &status, EXE_OPEN_CREATE,
                               reinterpret_cast<uintptr_t>(&m_done), &size, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(size, 0u);
    char data[10] = "abcdefghi";
    uint32_t w = ExeFileWrite(f, data, 0, 0, 10, 0, 0);
    EXPECT_NE(w, 0u);
    char back[16];
    std::memset(back, 'x', sizeof(back));
    uint32_t r = ExeFileRead(f, back, 4, 0, 16, EXE_IO_NOTIFY, 77);
    EXPECT_EQ(r, w + 1);
    EXPECT_EQ(ExeFileWait(f, r, 5000), 1u);
    EXPECT_EQ(m_done.calls.load(), 1u);
    EXPECT_EQ(m_done.op, EXE_FILE_OP_READ);
    EXPECT_EQ(m_done.info.id, r);
    EXPECT_EQ(m_done.info.user, 77u);
    EXPECT_EQ(m_done.info.status, 0u);
    EXPECT_EQ(m_done.info.transferred, 6u);
    EXPECT_EQ(std::memcmp(back, "efghi\0", 6), 0);
    for (int i = 6; i < 16; ++i) EXPECT_EQ(back[i], 0) << i;  // past the end: zeros
    // a completed id is reported complete at once, even with timeout 0
    EXPECT_EQ(ExeFileWait(f, r, 0), 1u);
    uint32_t fl = ExeFileFlush(f, 1, 3, 0, 5);
    EXPECT_EQ(ExeFileWait(f, fl, 5000), 1u);
    EXPECT_EQ(m_done.op, EXE_FILE_OP_FLUSH);
    EXPECT_EQ(m_done.info.offsetLow, 0u);
    uint32_t m = ExeFilePostMarker(f, 1, 9);
    EXPECT_EQ(ExeFileWait(f, m, 5000), 1u);
    EXPECT_EQ(m_done.op, EXE_FILE_OP_MARKER);
    EXPECT_EQ(m_done.info.user, 9u);
    ExeFileClose(f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // the flush truncated the file to 3 bytes
    WIN32_FILE_ATTRIBUTE_DATA attr;
    ASSERT_TRUE(GetFileAttributesExW(reinterpret_cast<const wchar_t*>(m_path.c_str()),
                                     GetFileExInfoStandard, &attr));
    EXPECT_EQ(attr.nFileSizeLow, 3u);
}

TEST_F(ExeFileTest, ReadOnlyOpenAndMissingFile) {
    uint32_t status = 0;
    EXPECT_EQ(ExeFileOpen(m_path.c_str(), pDone, &status, EXE_OPEN_READ_ONLY, 0, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(status, FILE_ERR_NOT_FOUND);
    ExeIoFile* f =
        ExeFileOpen(m_path.c_str(), pDone, &status, EXE_OPEN_CREATE, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    ExeFileClose(f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    ExeIoFile* ro = ExeFileOpen(m_path.c_str(), pDone, &status, EXE_OPEN_READ_ONLY,
                                reinterpret_cast<uintptr_t>(&m_done), nullptr, nullptr);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(status, FILE_ERR_SHARING);
    // a write to a read-only file is reported, not lost
    char data[4] = {1, 2, 3, 4};
    uint32_t id = ExeFileWrite(ro, data, 0, 0, 4, EXE_IO_NOTIFY, 0);
    EXPECT_EQ(ExeFileWait(ro, id, 5000), 1u);
    EXPECT_EQ(m_done.op, EXE_FILE_OP_WRITE);
    EXPECT_NE(m_done.info.status, 0u);
    EXPECT_EQ(m_done.info.transferred, 0u);
    ExeFileClose(ro, 0xFFFFFFFFu, 0xFFFFFFFFu);
}

TEST_F(ExeFileTest, CloseWithPendingRequestsStillCompletesThem) {
    uint32_t status = 0;
    ExeIoFile* f = ExeFileOpen(m_path.c_str(), pDone, &status, EXE_OPEN_CREATE,
                               reinterpret_cast<uintptr_t>(&m_done), nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    static char block[4096];
    for (uint32_t i = 0; i < 20; ++i) ExeFileWrite(f, block, i * 4096, 0, 4096, EXE_IO_NOTIFY, i);
    ExeFileClose(f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (int i = 0; i < 500 && m_done.calls.load() < 20; ++i) Sleep(10);
    EXPECT_EQ(m_done.calls.load(), 20u);
    EXPECT_EQ(m_done.maxUser.load(), 19u);  // every request up to the last completed
}

TEST(ExeFileDeathTest, OpenNeedsAFullNormalisedPath) {
    uint32_t status;
    EXPECT_EXIT(ExeFileOpen(u"relative.bin", pDone, &status, 0, 0, nullptr, nullptr),
                testing::ExitedWithCode(1), "A file path must be full");
    EXPECT_EXIT(ExeFileOpen(u"C:\\windows\\\\win.ini", pDone, &status, 0, 0, nullptr, nullptr),
                testing::ExitedWithCode(1), "A file path must be full and normalised");
}

std::atomic<uint32_t> g_pollCalls;
uint32_t pPoll(uint32_t, uint32_t worker) {
    EXPECT_TRUE(worker == 1 || worker == 2);
    g_pollCalls++;
    return 5;
}

TEST(ExeThread, PollCallbacksRunAndThreadsAreListed) {
    ExePollAdd(pPoll);
    // a worker idle without callbacks waits for work: a task wakes it
    uint32_t status = 0;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    std::u16string path =
        std::u16string(reinterpret_cast<const char16_t*>(tmp)) + u"zv_exepoll.bin";
    ExeIoFile* f = ExeFileOpen(path.c_str(), pDone, &status, EXE_OPEN_CREATE, 0, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    ExeFileWait(f, ExeFilePostMarker(f, 0, 0), 5000);
    ExeFileClose(f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (int i = 0; i < 200 && g_pollCalls.load() < 3; ++i) Sleep(10);
    EXPECT_GE(g_pollCalls.load(), 3u);
    ExePollRemove(pPoll);
    ExePollRemove(pPoll);  // absent: nothing happens
    EXPECT_EQ(ExePollCount(), 0u);
    {
        CCritSectLock lock(ExeThreadListLock());
        uint32_t workers = 0;
        for (ExeThreadRec* r : ExeThreadList())
            if (std::u16string(r->name) == u"W9xWorker") ++workers;
        EXPECT_EQ(workers, 2u);
    }
    uint32_t before = ExeGetCounter(EXE_COUNTER_THREADS_STARTED);
    uintptr_t h = ExeThreadCreate([](ExeThreadRec* r) -> uint32_t { return r->arg + 1; }, 41,
                                  u"AVeryLongThreadNameIndeed");
    ASSERT_NE(h, 0u);
    WaitForSingleObject(reinterpret_cast<HANDLE>(h), 5000);
    DWORD code = 0;
    GetExitCodeThread(reinterpret_cast<HANDLE>(h), &code);
    CloseHandle(reinterpret_cast<HANDLE>(h));
    EXPECT_EQ(code, 42u);
    EXPECT_GE(ExeGetCounter(EXE_COUNTER_THREADS_STARTED), before + 1);
    DeleteFileW(reinterpret_cast<const wchar_t*>(path.c_str()));
}

}  // namespace
