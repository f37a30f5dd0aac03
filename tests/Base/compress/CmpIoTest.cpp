/*
 * Checks the bit writer and the bit reader against each other and against hand-computed bytes.
 * Fields fill 32-bit words from the top bit down, and a finished word reaches the buffer only with
 * a later write or a flush, so the tests flush before they look at the last bytes. The edge cases
 * are a full buffer, reading past the end and fields that are too wide.
 */
#include "Base/compress/CmpIo.h"

#include <gtest/gtest.h>

#include "CmpTestUtil.h"

using namespace cmptest;

TEST(CmpIo, FieldsPackMostSignificantBitFirstIntoLittleEndianWords) {
    uint8_t buf[12] = {};
    CmpIoWriter w;
    CmpIoWriterInit(&w, buf, 3);
    CmpIoWrite(&w, 0xA, 4);         // bits 31..28 of word 0
    CmpIoWrite(&w, 0x1234567, 27);  // bits 27..1
    CmpIoWrite(&w, 0x5, 3);         // straddles: 1 bit ends word 0, 2 bits start word 1
    CmpIoWrite(&w, 0, 0);
    CmpIoFlush(&w);
    ASSERT_EQ(CmpIoWriterBytes(&w), 8u);
    uint32_t w0 = 0xAu << 28 | 0x1234567u << 1 | 1u;
    // 5 is binary 101: its top bit ends word 0 and the remaining 01 lands in bits 31..30 of word
    // 1.
    uint32_t w1 = 0x1u << 30;
    EXPECT_EQ(buf[0], static_cast<uint8_t>(w0));
    EXPECT_EQ(buf[3], static_cast<uint8_t>(w0 >> 24));
    EXPECT_EQ(buf[4] | buf[5] << 8 | buf[6] << 16 | static_cast<uint32_t>(buf[7]) << 24, w1);

    CmpIoReader r;
    CmpIoReaderInit(&r, buf, 8);
    EXPECT_EQ(CmpIoRead(&r, 4), 0xAu);
    EXPECT_EQ(CmpIoRead(&r, 27), 0x1234567u);
    EXPECT_EQ(CmpIoRead(&r, 3), 0x5u);
    EXPECT_EQ(CmpIoRead(&r, 0), 0u);
}

TEST(CmpIo, FullAccumulatorIsStoredByNextWriteOrFlush) {
    uint8_t buf[8] = {};
    CmpIoWriter w;
    CmpIoWriterInit(&w, buf, 2);
    CmpIoWrite(&w, 0x7FFFFFFF, 31);
    CmpIoWrite(&w, 1, 1);
    EXPECT_EQ(CmpIoWriterBytes(&w), 0u);  // word complete but not stored yet
    CmpIoWrite(&w, 1, 1);
    EXPECT_EQ(CmpIoWriterBytes(&w), 4u);
    EXPECT_EQ(buf[3], 0xFF);
    CmpIoFlush(&w);
    EXPECT_EQ(CmpIoWriterBytes(&w), 8u);
    EXPECT_EQ(buf[7], 0x80);
}

TEST(CmpIo, WordsBeyondTheEndAreDroppedAndFlagged) {
    uint8_t buf[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    CmpIoWriter w;
    CmpIoWriterInit(&w, buf, 1);
    for (int i = 0; i < 5; ++i) CmpIoWrite(&w, 0x7FFF, 15);
    CmpIoFlush(&w);
    EXPECT_EQ(CmpIoWriterBytes(&w), 4u);
    // 75 bits need three words and one fits, yet 1 is expected: dropped is a flag, not a count.
    EXPECT_EQ(w.dropped, 1u);
    EXPECT_EQ(buf[4], 0xEE);
}

TEST(CmpIo, ReaderYieldsZerosPastTheEndAndIgnoresTrailingBytes) {
    // Second word incomplete (3 bytes): never read.
    uint8_t buf[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CmpIoReader r;
    CmpIoReaderInit(&r, buf, 7);
    EXPECT_EQ(CmpIoRead(&r, 16), 0xFFFFu);
    EXPECT_EQ(CmpIoPeek32(&r), 0xFFFF0000u);
    // Sixteen ones are left, so a 20-bit read appends four zero bits: 0xFFFF0.
    EXPECT_EQ(CmpIoRead(&r, 20), 0xFFFF0u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(CmpIoRead(&r, 31), 0u);

    CmpIoReader empty;
    CmpIoReaderInit(&empty, nullptr, 0);
    EXPECT_EQ(CmpIoRead(&empty, 31), 0u);
}

TEST(CmpIoDeathTest, FieldWiderThan31BitsOrValueTooLargeIsFatal) {
    uint8_t buf[8];
    CmpIoWriter w;
    CmpIoWriterInit(&w, buf, 2);
    EXPECT_EXIT(CmpIoWrite(&w, 0, 32), testing::ExitedWithCode(1), "CmpIo");
    // 4 needs three bits.
    EXPECT_EXIT(CmpIoWrite(&w, 4, 2), testing::ExitedWithCode(1), "CmpIo");
}
