/*
 * Checks a bit writer and a bit reader that fill and drain bytes from the lowest bit up, carrying
 * a value on into the next byte. The writer appends to an attached Array as bytes fill and needs
 * Flush for the remaining bits; the reader works over attached bytes and records a read past their
 * end in a flag. The round trip feeds the output of one into the other, and the death test covers
 * calls that end the process.
 */
#include "Base/rtl/BitIo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<uint8_t> pBytes(const Array<uint8_t>& a) {
    return std::vector<uint8_t>(a.begin(), a.end());
}
}  // namespace

TEST(BitIo, WriterPacksLowestBitFirst) {
    Array<uint8_t> out;
    CBitWriter w;
    w.Attach(&out);
    // The 5 takes bits 0 to 2 and the 1 starts at bit 3, so the byte is 5 | 1 << 3 = 0x0D.
    w.Write(3, 5);
    w.Write(5, 1);
    w.Flush();
    EXPECT_EQ(pBytes(out), (std::vector<uint8_t>{0x0D}));

    out.Free();
    w.Attach(&out);
    w.Write(12, 0xABC);
    EXPECT_EQ(out.Count(), 1u);  // only complete bytes are appended
    w.Flush();
    EXPECT_EQ(pBytes(out), (std::vector<uint8_t>{0xBC, 0x0A}));
    w.Flush();  // nothing pending: no byte
    EXPECT_EQ(out.Count(), 2u);
}

TEST(BitIo, ReaderTakesBitsAcrossBytes) {
    const uint8_t data[] = {0xBC, 0x0A};
    CBitReader r;
    r.Attach(data, 2);
    EXPECT_EQ(r.Read(4), 0xCu);
    EXPECT_EQ(r.Read(8), 0xABu);
    // BytesRead counts bytes fetched into the bit buffer: 12 bits are consumed, but the second
    // byte is already taken whole.
    EXPECT_EQ(r.BytesRead(), 2u);
    EXPECT_EQ(r.AtEnd(), 0u);  // four bits still buffered
    EXPECT_EQ(r.Read(4), 0x0u);
    EXPECT_EQ(r.AtEnd(), 1u);
    EXPECT_EQ(r.Overrun(), 0u);
}

TEST(BitIo, ReadingPastTheEndSetsOverrunAndYieldsZeros) {
    CBitReader empty;
    empty.Attach(nullptr, 0);
    EXPECT_EQ(empty.Read(8), 0u);
    EXPECT_EQ(empty.Overrun(), 1u);
    EXPECT_EQ(empty.Read(0), 0u);

    CBitReader fresh;  // never attached
    EXPECT_EQ(fresh.AtEnd(), 1u);
    EXPECT_EQ(fresh.Read(32), 0u);
    EXPECT_EQ(fresh.Overrun(), 1u);

    const uint8_t one[] = {0xA5};
    CBitReader r;
    r.Attach(one, 1);
    // The eight real bits stay at the bottom and the four missing ones read as zeros above them:
    // 0x0A5.
    EXPECT_EQ(r.Read(12), 0xA5u);
    EXPECT_EQ(r.Overrun(), 1u);
    EXPECT_EQ(r.AtEnd(), 1u);
    EXPECT_EQ(r.Read(1), 0u);

    // Re-attaching clears the flag.
    r.Attach(one, 1);
    EXPECT_EQ(r.Overrun(), 0u);
    EXPECT_EQ(r.Read(8), 0xA5u);
    EXPECT_EQ(r.Overrun(), 0u);
}

TEST(BitIo, RoundTripOfMixedWidthsIncluding32) {
    struct Field {
        uint32_t bits;
        uint32_t value;
    };
    const Field fields[] = {
        {1, 1}, {32, 0xDEADBEEFu}, {7, 0x55}, {32, 0xFFFFFFFFu}, {0, 0}, {13, 0x1234},
        {3, 0}, {31, 0x7FFFFFFFu}, {5, 0x1F},
    };
    Array<uint8_t> out;
    CBitWriter w;
    w.Attach(&out);
    uint32_t totalBits = 0;
    for (const Field& f : fields) {
        w.Write(f.bits, f.value);
        totalBits += f.bits;
    }
    w.Flush();
    // The widths add up to 124 bits, so Flush pads the last four and the count is (124 + 7) / 8 =
    // 16.
    EXPECT_EQ(out.Count(), (totalBits + 7) / 8);

    CBitReader r;
    r.AttachArray(out);
    for (const Field& f : fields) EXPECT_EQ(r.Read(f.bits), f.value) << f.bits;
    EXPECT_EQ(r.Overrun(), 0u);
    EXPECT_EQ(r.BytesRead(), out.Count());
}

TEST(BitIoDeathTest, WriterPreconditionsAreFatal) {
    Array<uint8_t> out;
    CBitWriter w;
    EXPECT_EXIT(w.Write(4, 1), testing::ExitedWithCode(1), "BitIo\\.cpp");
    EXPECT_EXIT(w.Flush(), testing::ExitedWithCode(1), "BitIo\\.cpp");
    w.Attach(&out);
    // 16 needs five bits; a value wider than its field is refused, not cut.
    EXPECT_EXIT(w.Write(4, 16), testing::ExitedWithCode(1), "BitIo\\.cpp");
    EXPECT_EXIT(w.Write(33, 0), testing::ExitedWithCode(1), "BitIo\\.cpp");
    CBitReader r;
    EXPECT_EXIT(r.Read(33), testing::ExitedWithCode(1), "BitIo\\.cpp");
}
