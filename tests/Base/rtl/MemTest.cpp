// Client heap and byte routines.
#include "Base/rtl/Mem.h"

#include <gtest/gtest.h>

#include <cstring>

// A size of 0 still yields a non-null pointer, and that pointer has to be freed like any other
// block.
TEST(MemTest, AllocOfZeroBytesIsAValidFreeableBlock) {
    void* p = MemAlloc(0, 0, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    MemFree(p);
}

TEST(MemTest, ZeroFlagZeroesTheBlock) {
    // The sizes cover less than one 4-byte word, exactly one word, words with a tail (17 = 4 * 4 +
    // 1) and a large block.
    for (uint32_t size : {1u, 3u, 4u, 17u, 4096u}) {
        auto* p = static_cast<uint8_t*>(MemAlloc(size, MEM_FLAG_ZERO, __FILE__, __LINE__));
        for (uint32_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0) << size << " " << i;
        // MemSize may report more than was asked for, so the check is a lower bound.
        EXPECT_GE(MemSize(p), size);
        MemFree(p);
    }
}

// A null block makes MemRealloc act as an allocation, and the zero flag then covers all 64 bytes.
TEST(MemTest, ReallocOfNullWithZeroFlagReturnsZeroedBlock) {
    auto* p = static_cast<uint8_t*>(MemRealloc(nullptr, 64, MEM_FLAG_ZERO, __FILE__, __LINE__));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    MemFree(p);
}

TEST(MemTest, MovingReallocKeepsContents) {
    auto* p = static_cast<uint8_t*>(ALLOC(16));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(i + 1);
    // The result replaces p because the block may move; the old address must not be used
    // afterwards. Shrinking to 8 below keeps just the first 8 bytes.
    p = static_cast<uint8_t*>(REALLOC(p, 100000));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], i + 1);
    p = static_cast<uint8_t*>(REALLOC(p, 8));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], i + 1);
    FREE(p);
}

TEST(MemTest, InPlaceReallocThatCannotGrowGivesNullAndKeepsTheBlock) {
    auto* p = static_cast<uint8_t*>(ALLOC(16));
    for (int i = 0; i < 16; ++i) p[i] = static_cast<uint8_t>(0xA0 + i);
    // Grow far past anything the block can reach in place.
    void* q = MemRealloc(p, 64u << 20, MEM_FLAG_INPLACE, __FILE__, __LINE__);
    // Both outcomes are accepted. On null the old block is untouched and still owned by p;
    // otherwise the block has grown where it was, so q equals p. Either way p is the pointer to
    // free, exactly once.
    if (q == nullptr) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0xA0 + i);
    } else {
        EXPECT_EQ(q, p);
        EXPECT_GE(MemSize(q), 64u << 20);
    }
    FREE(p);
}

TEST(MemTest, InPlaceReallocWithinTheBlockKeepsIt) {
    void* p = ALLOC(64);
    // MemSize(p) can exceed 64, and a request up to that size needs no growth, so the same address
    // must come back.
    EXPECT_EQ(MemRealloc(p, MemSize(p), MEM_FLAG_INPLACE, __FILE__, __LINE__), p);
    EXPECT_EQ(MemRealloc(p, 8, MEM_FLAG_INPLACE, __FILE__, __LINE__), p);
    FREE(p);
}

TEST(MemTest, FreeOfNullDoesNothing) {
    MemFree(nullptr);
    FREE(nullptr);
    EXPECT_EQ(MemSize(nullptr), 0u);
}

TEST(MemTest, DupCopiesTheBytes) {
    const char text[] = "ExeHeapCliRelease";
    // sizeof counts the terminator, 18 bytes here, and the string comparison needs that last byte
    // to have been copied.
    auto* p = static_cast<char*>(MEMDUP(text, sizeof(text)));
    EXPECT_STREQ(p, text);
    FREE(p);
}

TEST(MemTest, SuppressLeakReportSetsTheFlag) {
    MemAbandon();
    EXPECT_TRUE(MemIsLeakReportSuppressed());
}

TEST(MemDeathTest, RequestOfExactlyTheLimitIsFatalAtLine93) {
    // EXPECT_EXIT runs the call in a child process, so the test itself goes on. The message names
    // a fixed place, ExeHeapCliRelease(93), and not the "Caller" and 7 passed in.
    EXPECT_EXIT(MemAlloc(0x7fffffffu, 0, "Caller", 7), testing::ExitedWithCode(1),
                "ExeHeapCliRelease\\(93\\)");
}

TEST(MemDeathTest, ReallocOfTheLimitIsFatalAtLine121) {
    void* p = ALLOC(4);
    // Only the child process ends, so p is still a live block here and has to be freed below.
    EXPECT_EXIT(MemRealloc(p, 0xffffffffu, 0, "Caller", 7), testing::ExitedWithCode(1),
                "ExeHeapCliRelease\\(121\\)");
    FREE(p);
}

TEST(MemDeathTest, OutOfMemoryNamesTheCaller) {
    EXPECT_EXIT(MemOutOfMemory("../../../rtl/Array", 88), testing::ExitedWithCode(1),
                "Assertion: Out of memory\n\\.\\./\\.\\./\\.\\./rtl/Array\\(88\\)");
}

// ---- Byte routines -------------------------------------------------------------

TEST(MemBytesTest, CopyHandlesEveryTailLengthAndUnalignedAddresses) {
    uint8_t src[40], dst[40];
    for (int i = 0; i < 40; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
    // Four successive offsets reach each destination alignment modulo 4, and lengths 0 to 9 cover
    // up to two whole words plus every tail of 0 to 3 bytes.
    for (uint32_t offset : {0u, 1u, 2u, 3u}) {
        for (uint32_t n = 0; n <= 9; ++n) {
            std::memset(dst, 0xEE, sizeof(dst));
            EXPECT_EQ(MemCopy(dst + offset, src + 3, n), n);
            EXPECT_EQ(std::memcmp(dst + offset, src + 3, n), 0);
            // The byte after the copied range must keep its 0xEE filler. None of the source values
            // equals 0xEE, so one byte too many would show.
            EXPECT_EQ(dst[offset + n], 0xEE);
        }
    }
}

TEST(MemBytesTest, MoveHandlesOverlapBothWays) {
    uint8_t b[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The destination lies above the source, so a plain ascending byte copy would read bytes it
    // had already overwritten and give 0 1 0 1 0 1 0 1. The second move goes down and has the
    // opposite hazard.
    MemMove(b + 2, b, 6);
    const uint8_t up[10] = {0, 1, 0, 1, 2, 3, 4, 5, 8, 9};
    EXPECT_EQ(std::memcmp(b, up, 10), 0);
    MemMove(b, b + 2, 6);
    const uint8_t down[10] = {0, 1, 2, 3, 4, 5, 4, 5, 8, 9};
    EXPECT_EQ(std::memcmp(b, down, 10), 0);
}

TEST(MemBytesTest, FillUsesTheLowByteAndZeroZeroes) {
    uint8_t b[6] = {};
    // Of 0x12345678 only the low byte 0x78 is stored, five times; b[5] lies past the range and
    // stays 0.
    MemFill(b, 0x12345678, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], 0x78);
    EXPECT_EQ(b[5], 0);
    MemZero(b + 1, 3);
    EXPECT_EQ(b[0], 0x78);
    EXPECT_EQ(b[1] | b[2] | b[3], 0);
    EXPECT_EQ(b[4], 0x78);
}

TEST(MemBytesTest, CompareIsUnsignedUpToTheFirstDifference) {
    struct Case {
        const char* a;
        const char* b;
        uint32_t n;
        int expected;
    };
    // The result is exactly -1, 0 or 1. 0x80 against 0x7f gives 1 because bytes count as 128 and
    // 127, not as signed values. In the last row the first byte decides, although the second is
    // larger on the other side. A length of 0 compares equal.
    const Case cases[] = {
        {"abc", "abd", 3, -1}, {"abd", "abc", 3, 1},   {"abc", "abd", 2, 0},
        {"x", "y", 0, 0},      {"\x80", "\x7f", 1, 1}, {"\x01\xff", "\x02\x00", 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemCompare(c.a, c.b, c.n), c.expected) << c.a << " " << c.b;
}
