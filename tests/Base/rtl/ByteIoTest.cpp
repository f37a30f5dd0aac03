#include <gtest/gtest.h>

#include "Base/rtl/ByteIo.h"

namespace {

const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFE, 0xFF};

TEST(ByteReaderTest, ReadsLittleEndianAndStaysFailedPastTheEnd) {
    ByteReader r(kBytes, sizeof(kBytes));
    EXPECT_EQ(r.U16(), 0x0201u);
    EXPECT_EQ(r.U32(), 0x06050403u);
    EXPECT_EQ(r.U8(), 0x07u);
    EXPECT_EQ(r.U8(), 0x08u);
    EXPECT_EQ(r.I16(), -2);  // 0xFFFE
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_FALSE(r.Ok());
    // A failed reader reads nothing more, even where bytes would exist.
    EXPECT_FALSE(r.Seek(0));
    EXPECT_EQ(r.U8(), 0u);
}

// A sub-reader covers exactly the next n bytes and moves the parent past them.
TEST(ByteReaderTest, SubReaderCoversTheSectionOnly) {
    struct Case {
        size_t skip;         // bytes read from the parent first
        size_t n;            // section length asked for
        bool ok;             // whether the section fits
        size_t parentAfter;  // parent position afterwards (when it fits)
    };
    const Case cases[] = {
        {0, 4, true, 4},    // leading section
        {6, 4, true, 10},   // section up to the very end
        {3, 0, true, 3},    // an empty section is valid
        {10, 0, true, 10},  // an empty section at the end too
        {7, 4, false, 0},   // one byte short
        {0, 11, false, 0},  // longer than the whole span
        {2, SIZE_MAX, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << " n " << c.n);
        ByteReader r(kBytes, sizeof(kBytes));
        ASSERT_TRUE(r.Skip(c.skip));
        ByteReader sub = r.Sub(c.n);
        EXPECT_EQ(r.Ok(), c.ok);
        EXPECT_EQ(sub.Ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(sub.Size(), 0u);
            EXPECT_EQ(sub.U8(), 0u);
            continue;
        }
        EXPECT_EQ(r.Pos(), c.parentAfter);
        EXPECT_EQ(sub.Size(), c.n);
        // The section's bytes are the parent's bytes at skip..skip+n.
        for (size_t i = 0; i < c.n; ++i) EXPECT_EQ(sub.U8(), kBytes[c.skip + i]) << i;
        EXPECT_TRUE(sub.Ok());
        // One more read fails the section, not the parent.
        sub.U8();
        EXPECT_FALSE(sub.Ok());
        EXPECT_TRUE(r.Ok());
    }
}

TEST(ByteReaderTest, SubReaderOfAFailedReaderIsFailed) {
    ByteReader r(kBytes, 2);
    r.U32();
    ASSERT_FALSE(r.Ok());
    ByteReader sub = r.Sub(0);
    EXPECT_FALSE(sub.Ok());
}

TEST(ByteReaderTest, SizesAbove32BitsAreNotCutShort) {
    // A count times a record size from a file: 4 GiB + 4 would be 4 in a
    // 32-bit size and fit the 8 bytes here.
    const uint64_t sizes[] = {0x100000004ull, 0x100000000ull, 0xFFFFFFFFFFFFFFFFull};
    for (uint64_t n : sizes) {
        ByteReader take(kBytes, 8), skip(kBytes, 8), sub(kBytes, 8);
        EXPECT_EQ(take.Take(n), nullptr) << n;
        EXPECT_FALSE(take.Ok()) << n;
        EXPECT_FALSE(skip.Skip(n)) << n;
        EXPECT_FALSE(sub.Sub(n).Ok()) << n;
        EXPECT_FALSE(sub.Ok()) << n;
    }
}

TEST(ByteWriterTest, FixedSpanRefusesAWriteThatDoesNotFit) {
    uint8_t out[6] = {};
    ByteWriter w(out, sizeof(out));
    w.U32(0x04030201u);
    w.U32(0xAABBCCDDu);  // 4 bytes into 2 left: nothing written
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(w.Pos(), 4u);
    const uint8_t expected[6] = {0x01, 0x02, 0x03, 0x04, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof(out)));
}

}  // namespace
