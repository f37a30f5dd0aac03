/*
 * Checks the buffer pool through its public calls: Alloc reuses a returned buffer when one is
 * free, growing it if it is too small, and Free keeps buffers up to SPACE_KEEP_LIMIT. The tests
 * compare pointers to see which buffer came back and counts to see what the pool still holds.
 * Buffers must be freed before their pool is destroyed, since a leak is fatal.
 */
#include "Base/rtl/Space.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Base/rtl/Mem.h"

TEST(Space, ReturnedBufferServesSmallerRequest) {
    CSpacePool pool;
    void* a = pool.Alloc(1000, 0);
    EXPECT_GE(MemSize(a), 1000u);
    pool.Free(a);
    void* b = pool.Alloc(10, 0);
    EXPECT_EQ(b, a);
    EXPECT_EQ(pool.BufferCount(), 1u);
    pool.Free(b);
}

TEST(Space, LargestFreeBufferIsTaken) {
    CSpacePool pool;
    void* small = pool.Alloc(100, 0);
    void* large = pool.Alloc(5000, 0);
    pool.Free(small);
    pool.Free(large);
    EXPECT_EQ(pool.FreeCount(), 2u);
    void* got = pool.Alloc(200, 0);
    EXPECT_EQ(got, large);
    void* next = pool.Alloc(50, 0);
    EXPECT_EQ(next, small);
    // With no free buffer a new one is made.
    void* fresh = pool.Alloc(50, 0);
    EXPECT_NE(fresh, small);
    EXPECT_NE(fresh, large);
    EXPECT_EQ(pool.BufferCount(), 3u);
    pool.Free(got);
    pool.Free(next);
    pool.Free(fresh);
}

TEST(Space, SmallerFreeBufferIsResizedAndZeroedOnRequest) {
    CSpacePool pool;
    uint8_t* a = static_cast<uint8_t*>(pool.Alloc(100, 0));
    // The non-zero pattern makes leftovers visible: if the zeroing requested by the 1 below were
    // skipped, these bytes could show up again.
    std::memset(a, 0xAB, 100);
    pool.Free(a);
    uint8_t* b = static_cast<uint8_t*>(pool.Alloc(300, 1));
    EXPECT_GE(MemSize(b), 300u);
    EXPECT_EQ(pool.BufferCount(), 1u);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(b[i], 0) << i;
    std::memset(b, 0xCD, 300);
    pool.Free(b);
    // The grown record is known under its (possibly new) pointer.
    void* c = pool.Alloc(300, 0);
    EXPECT_EQ(c, b);
    pool.Free(c);
}

TEST(Space, OnlyBuffersUpToTheLimitAreKept) {
    CSpacePool pool;
    // One byte above the limit is enough for Free to drop the buffer instead of keeping it, so
    // both counts fall to 0.
    void* big = pool.Alloc(SPACE_KEEP_LIMIT + 1, 0);
    EXPECT_EQ(pool.BufferCount(), 1u);
    pool.Free(big);
    EXPECT_EQ(pool.BufferCount(), 0u);
    EXPECT_EQ(pool.FreeCount(), 0u);

    void* edge = pool.Alloc(SPACE_KEEP_LIMIT, 0);
    pool.Free(edge);
    EXPECT_EQ(pool.FreeCount(), 1u);
    // A request above the limit bypasses the free buffers.
    void* big2 = pool.Alloc(SPACE_KEEP_LIMIT + 1, 0);
    EXPECT_NE(big2, edge);
    EXPECT_EQ(pool.FreeCount(), 1u);
    pool.Free(big2);
}

TEST(Space, GlobalPoolFromSeveralThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                uint32_t size = 1 + static_cast<uint32_t>((i * 37 + t * 101) % 4000);
                uint8_t* p = static_cast<uint8_t*>(SpaceAlloc(size, 1));
                for (uint32_t k = 0; k < size; ++k) ASSERT_EQ(p[k], 0);
                // The fill is 1 to 4, never 0, so a buffer reused by another thread without
                // zeroing fails the check above.
                std::memset(p, t + 1, size);
                SpaceFree(p);
            }
        });
    }
    for (std::thread& th : threads) th.join();
}

TEST(SpaceDeathTest, MisuseIsFatal) {
    CSpacePool pool;
    int local = 0;
    EXPECT_EXIT(pool.Free(&local), testing::ExitedWithCode(1), "Space\\.cpp");
    EXPECT_EXIT(pool.Alloc(0, 0), testing::ExitedWithCode(1), "Space\\.cpp");
    void* a = pool.Alloc(64, 0);
    pool.Free(a);
    // A kept buffer is still known to the pool, so its second Free fails with a different message
    // than the oversized one below, which is forgotten on Free and then fails like the foreign
    // pointer above.
    EXPECT_EXIT(pool.Free(a), testing::ExitedWithCode(1), "PriQ");
    void* big = pool.Alloc(SPACE_KEEP_LIMIT + 1, 0);
    pool.Free(big);
    EXPECT_EXIT(pool.Free(big), testing::ExitedWithCode(1), "Space\\.cpp");
    // The leak is noticed when the block ends and the pool is destroyed with a buffer still out.
    EXPECT_EXIT(
        {
            CSpacePool leaking;
            leaking.Alloc(10, 0);
        },
        testing::ExitedWithCode(1), "Space\\.cpp");
}
