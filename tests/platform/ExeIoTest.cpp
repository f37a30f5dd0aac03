/*
 * Checks the error mapping, the task queue and the argument checks of the platform wrappers
 * without touching a real file. Requests are plain numbers cast to pointers, so the order in which
 * a recorder stores them shows the order in which the queue ran them. Tasks are posted first and
 * then drained by calling RunNext until it returns false, on two threads or on the test's own.
 * Cases that must end the process run as death tests, so their stopped queue or installed table
 * does not reach the other tests.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ExeApi.h"
#include "platform/ExeTask.h"

namespace {

// Several Win32 codes share one result: access denied (5), file exists (80) and already exists
// (183) all give 4, while a sharing violation (32) gives 5.
TEST(ExeMapWin32Error, Table) {
    const uint32_t cases[][2] = {{0, 0},   {2, 2},    {3, 3},    {53, 3},   {67, 3},
                                 {123, 3}, {1231, 3}, {1232, 3}, {1351, 3}, {5, 4},
                                 {80, 4},  {183, 4},  {32, 5},   {87, 3}};
    for (const auto& c : cases) EXPECT_EQ(ExeMapWin32Error(c[0]), c[1]) << c[0];
}

// Id 0 is never handed out: after 0xFFFFFFFF a plain increment would give 0, so the sequence goes
// on with 1.
TEST(ExeTaskIds, FirstIsOneAndWrapsToOne) {
    EXPECT_EQ(ExeTaskNextId(0), 1u);
    EXPECT_EQ(ExeTaskNextId(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(ExeTaskNextId(0xFFFFFFFFu), 1u);
}

// A task object that records the order its requests ran in and checks that
// no two of its requests overlap.
class CRecorder : public ExeTaskObject {
public:
    // Entered with the pool lock held. The object's own lock is taken before the pool lock is
    // left; the other way round, a second worker could fetch the next request and get into m_lock
    // first, which would swap the two.
    void Execute(void* request, CCritSect* poolLock, uint32_t) override {
        m_lock.Enter();
        poolLock->Leave();
        EXPECT_EQ(m_inside++, 0);
        // Gives the other worker a chance to run while m_inside is 1, so that an overlap would be
        // noticed.
        std::this_thread::yield();
        order.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(request)));
        --m_inside;
        m_lock.Leave();
    }
    void ReleaseRequest(void*) override {}
    std::vector<uint32_t> order;

private:
    CCritSect m_lock;
    int m_inside = 0;
};

TEST(ExeTaskQueue, RequestsOfOneObjectRunInOrderWithTwoWorkers) {
    ExeTaskQueue q;
    auto* a = new CRecorder;
    auto* b = new CRecorder;
    uint32_t first = 0;
    for (uint32_t i = 1; i <= 200; ++i) {
        uint32_t id = q.Post(i % 2 ? a : b, reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        if (i == 1) first = id;
    }
    EXPECT_EQ(first, 1u);
    {
        // Find and Idle are called with the queue's lock held.
        CCritSectLock lock(q.Lock());
        EXPECT_NE(q.Find(200), nullptr);
        EXPECT_EQ(q.Find(201), nullptr);
    }
    auto worker = [&q] {
        while (q.RunNext()) {
        }
    };
    std::thread w1(worker), w2(worker);
    w1.join();
    w2.join();
    ASSERT_EQ(a->order.size(), 100u);
    ASSERT_EQ(b->order.size(), 100u);
    // Odd numbers went to a and even ones to b: i = 0 expects 1 and 2, i = 99 expects 199 and 200.
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(a->order[i], 2 * i + 1);
        EXPECT_EQ(b->order[i], 2 * i + 2);
    }
    {
        CCritSectLock lock(q.Lock());
        EXPECT_TRUE(q.Idle());
        EXPECT_EQ(q.Find(200), nullptr);
    }
    q.Release(a);
    q.Release(b);
}

// Only a post to an empty pending list asks for a worker: the tasks behind
// it are taken by the worker that runs until none is pending.
TEST(ExeTaskQueue, OnlyThePostToAnEmptyQueueWakes) {
    ExeTaskQueue q;
    auto* a = new CRecorder;
    bool wake[4] = {};
    q.Post(a, reinterpret_cast<void*>(1), &wake[0]);
    q.Post(a, reinterpret_cast<void*>(2), &wake[1]);
    EXPECT_TRUE(wake[0]);
    EXPECT_FALSE(wake[1]);
    EXPECT_TRUE(q.HasPending());
    EXPECT_TRUE(q.RunNext());
    // One task still pending: a post behind it needs no worker of its own.
    q.Post(a, reinterpret_cast<void*>(3), &wake[2]);
    EXPECT_FALSE(wake[2]);
    while (q.RunNext()) {
    }
    EXPECT_FALSE(q.HasPending());
    // The list has been drained, so this post finds it empty and must ask for a worker again.
    q.Post(a, reinterpret_cast<void*>(4), &wake[3]);
    EXPECT_TRUE(wake[3]);
    while (q.RunNext()) {
    }
    EXPECT_EQ(a->order, (std::vector<uint32_t>{1, 2, 3, 4}));
    q.Release(a);
}

TEST(ExeTaskQueueDeathTest, PostAfterStopIsFatal) {
    EXPECT_EXIT(
        {
            ExeTaskQueue q;
            q.Stop();
            CRecorder r;
            q.Post(&r, nullptr);
        },
        testing::ExitedWithCode(1), "pool stopped");
}

// A table of stand-ins so that the wrappers' own checks can be seen.
uint32_t g_reads;
// Returns its running call count, so a first read that yields 1 proves that the wrapper reached
// the table.
uint32_t pFakeRead(ExeIoFile*, void*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return ++g_reads;
}

TEST(ExeIoDeathTest, WrappersCheckTheirArguments) {
    auto* file = reinterpret_cast<ExeIoFile*>(uintptr_t{16});
    char buffer[4];
    auto install = [] {
        ExeApi api{};
        api.startThreads = [] {};
        api.fileRead = pFakeRead;
        api.fileWrite = [](ExeIoFile*, const void*, uint32_t, uint32_t, uint32_t, uint32_t,
                           uint32_t) -> uint32_t { return 0; };
        ExeApiInstall(api);
    };
    EXPECT_EXIT(
        {
            // (the Windows build has its own table installed already)
            if (ExeApiGet().startThreads == nullptr) {
                install();
                EXPECT_EQ(ExeFileRead(file, buffer, 0, 0, 4, 0, 0), 1u);
            }
            ExeFileRead(file, buffer, 0, 0, 0, 0, 0);
        },
        testing::ExitedWithCode(1), "size != 0");
    EXPECT_EXIT(
        {
            if (ExeApiGet().startThreads == nullptr) install();
            ExeFileWrite(file, nullptr, 0, 0, 4, 0, 0);
        },
        testing::ExitedWithCode(1), "buffer != nullptr");
    EXPECT_EXIT(
        {
            install();
            install();
        },
        testing::ExitedWithCode(1), "The platform table is installed twice");
    EXPECT_EXIT(ExeGetCounter(17), testing::ExitedWithCode(1), "No such platform counter");
}

}  // namespace
