/*
 * Checks the Huffman coder from both ends: the codes built from symbol counts, the table as
 * written to a bit stream, and the decoder that reads it back. The round trip goes through a
 * StreamWriter, which writes the table and then coded symbols, and a CmpIoReader over the finished
 * bytes. A decoding table must be initialised, filled by CmpHuffRead and only then asked for
 * symbols with CmpHuffGet, which go on from the bit where the table ended. Streams that break the
 * rules are covered too: over-full codes, incomplete codes and random bytes.
 */
#include "Base/compress/CmpHuff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CmpTestUtil.h"
#include "FuzzSeed.h"

using namespace cmptest;

namespace {

// GoogleTest makes a new fixture for each test, so no table carries over between tests, and
// TearDown frees it even when an ASSERT leaves the test early. Within a test the same table is
// read into again and again without a new init, so CmpHuffRead has to replace what an earlier read
// left, a refused table included.
struct DecFixture : testing::Test {
    CmpHuffDecTable table;
    void SetUp() override { CmpHuffDecInit(&table); }
    void TearDown() override { CmpHuffDecFree(&table); }
};

// The result has one entry per count, so symbols with count 0 can be looked up as well; they come
// back with length 0.
std::vector<CmpHuffCode> Build(const std::vector<uint32_t>& counts) {
    std::vector<CmpHuffCode> codes(counts.size());
    CmpHuffBuild(codes.data(), static_cast<uint32_t>(counts.size()), counts.data(), nullptr);
    return codes;
}

}  // namespace

TEST(CmpHuffFixed, RunByteCodeMatchesItsTableAndIsComplete) {
    const uint8_t* len = CmpHuffFixedLengths();
    const uint8_t* code = CmpHuffFixedCodes();
    // Codes count down within a length, so 8, 9 and 10 get 7, 6 and 5. The 16-bit codes run from
    // 159 for value 18 down to 0 for 255, which is why a byte is enough to hold any of them.
    struct Case {
        uint32_t value, length, code;
    } cases[] = {{8, 3, 7},  {9, 3, 6},     {10, 3, 5},   {0, 4, 9},   {7, 4, 8},
                 {6, 5, 11}, {18, 16, 159}, {255, 16, 0}, {254, 16, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(len[c.value], c.length) << c.value;
        EXPECT_EQ(code[c.value], c.code) << c.value;
    }
    uint64_t kraft = 0;
    uint32_t of16 = 0;
    for (uint32_t b = 0; b < 256; ++b) {
        // A code of L bits covers 2^(16 - L) of the 65536 patterns of 16 bits, 8192 for a 3-bit
        // one. A sum of exactly 65536 means that the lengths fill the code space, with neither gap
        // nor excess.
        kraft += 1ull << (16 - len[b]);
        of16 += len[b] == 16;
    }
    EXPECT_EQ(kraft, 1ull << 16);
    EXPECT_EQ(of16, 160u);
}

TEST(CmpHuffBuild, SmallCanonicalExamples) {
    // Two used symbols 3 and 7: n = 8, code 1 for 3, code 0 for 7.
    std::vector<CmpHuffCode> c = Build({0, 0, 0, 5, 0, 0, 0, 9, 0, 0});
    EXPECT_EQ(c[3].length, 1u);
    EXPECT_EQ(c[3].code, 1u);
    EXPECT_EQ(c[7].length, 1u);
    EXPECT_EQ(c[7].code, 0u);
    EXPECT_EQ(c[0].length, 0u);

    // Lengths 1, 2, 2 give codes 1, 01, 00.
    c = Build({4, 2, 2});
    EXPECT_EQ(c[0].length, 1u);
    EXPECT_EQ(c[0].code, 1u);
    EXPECT_EQ(c[1].length, 2u);
    EXPECT_EQ(c[1].code, 1u);
    EXPECT_EQ(c[2].length, 2u);
    EXPECT_EQ(c[2].code, 0u);

    // Equal counts: the lower symbol never gets the longer code.
    c = Build({1, 1, 1, 1, 1});
    // Five equal counts give lengths 2, 2, 2, 3, 3: three quarters of the code space plus two
    // eighths.
    for (uint32_t s = 1; s < 5; ++s) EXPECT_LE(c[s - 1].length, c[s].length);
    EXPECT_EQ(c[0].length, 2u);
    EXPECT_EQ(c[4].length, 3u);
}

TEST(CmpHuffBuild, EmptyAndSingleSymbolTables) {
    StreamWriter sw;
    std::vector<CmpHuffCode> codes;
    sw.CountsTable(&codes, std::vector<uint32_t>(285, 0));
    EXPECT_EQ(sw.w.free, 16u);  // n = 0 only
    EXPECT_EQ(sw.w.acc, 0u);

    StreamWriter one;
    std::vector<uint32_t> counts(285, 0);
    counts[200] = 17;
    one.CountsTable(&codes, counts);
    // Taken after the table is written, so that the comparison below measures the symbol alone.
    uint32_t freeAfterTable = one.w.free;
    one.Code(codes, 200);  // no bits for the only symbol
    EXPECT_EQ(one.w.free, freeAfterTable);
    // A marker straight after the table: if decoding the lone symbol used up even one bit, the
    // 12-bit read at the end would be out of step.
    one.Put(0x5A5, 12);
    Bytes stream = one.Finish();
    CmpHuffDecTable t;
    CmpHuffDecInit(&t);
    CmpIoReader r;
    CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
    EXPECT_EQ(CmpIoPeek32(&r) >> 16, 201u);  // n = s + 1
    EXPECT_EQ(CmpHuffRead(&t, &r), 1u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CmpHuffGet(&t, &r), 200u);
    EXPECT_EQ(CmpIoRead(&r, 12), 0x5A5u);
    CmpHuffDecFree(&t);
}

TEST(CmpHuffBuild, LongRunsAreSplitIntoRunsOfEight) {
    // 16 symbols of equal count all get length 4: two runs of 8 (byte 7 << 5 | 4).
    StreamWriter sw;
    std::vector<CmpHuffCode> codes;
    sw.CountsTable(&codes, std::vector<uint32_t>(16, 3));
    Bytes got = sw.Finish();
    StreamWriter want;
    want.Put(16, 16);
    // The upper three bits hold the run length minus 1 and the lower five the code length, hence
    // the limits of 8 symbols per run and 31 bits per code. Here the byte is 7 * 32 + 4 = 228.
    const uint32_t r = 7 << 5 | 4;
    want.Put(CmpHuffFixedCodes()[r], CmpHuffFixedLengths()[r]);
    want.Put(CmpHuffFixedCodes()[r], CmpHuffFixedLengths()[r]);
    EXPECT_EQ(got, want.Finish());
}

TEST(CmpHuffBuild, TableSizeIsOneAboveHighestUsedSymbol) {
    std::vector<uint32_t> counts(314, 0);
    for (uint32_t s = 0; s < 256; ++s) counts[s] = 1 + s % 7;
    StreamWriter sw;
    std::vector<CmpHuffCode> codes;
    sw.CountsTable(&codes, counts);
    Bytes b = sw.Finish();
    // The 16-bit table size lies in bytes 2 and 3, low byte first. Symbols 256 to 313 have count 0
    // and are left out, so it is 256 and not 314.
    EXPECT_EQ(b[3] << 8 | b[2], 256);
}

TEST_F(DecFixture, RoundTripsIncludingCodesLongerThanTheRootAndThe31BitLimit) {
    // Fibonacci counts make a maximally deep tree: 40 symbols reach depth 39,
    // which the builder limits to 31 bits.
    struct Shape {
        uint32_t symbols;
        bool fibonacci;
    } shapes[] = {{2, false}, {20, true}, {40, true}, {285, false}, {314, false}};
    uint32_t seed = 7;
    for (const Shape& shape : shapes) {
        std::vector<uint32_t> counts(shape.symbols);
        uint32_t a = 1, b = 1;
        for (uint32_t s = 0; s < shape.symbols; ++s) {
            if (shape.fibonacci) {
                counts[s] = a;
                uint32_t next = a + b;
                a = b;
                b = next;
            } else {
                counts[s] = NextRandom(&seed) % 3 == 0 ? 0 : 1 + NextRandom(&seed) % 1000;
            }
        }
        // With the first and last symbol in use there are at least two codes, so none has 0 bits
        // as a lone symbol would, and the table size equals the number of symbols.
        counts[0] = counts[0] ? counts[0] : 1;
        counts[shape.symbols - 1] = counts[shape.symbols - 1] ? counts[shape.symbols - 1] : 1;
        StreamWriter sw(1 << 16);
        std::vector<CmpHuffCode> codes;
        sw.CountsTable(&codes, counts);
        uint64_t kraft = 0;
        uint32_t maxLen = 0;
        for (uint32_t s = 0; s < shape.symbols; ++s) {
            if (counts[s] == 0) continue;
            ASSERT_GE(codes[s].length, 1u);
            ASSERT_LE(codes[s].length, 31u);
            maxLen = std::max(maxLen, codes[s].length);
            // The same sum as for the fixed code, scaled to the longest length of 31 bits; it
            // needs 64 bits while it adds up.
            kraft += 1ull << (31 - codes[s].length);
        }
        EXPECT_EQ(kraft, 1ull << 31) << shape.symbols;  // complete code
        if (shape.symbols == 40) {
            EXPECT_EQ(maxLen, 31u);
        }
        std::vector<uint32_t> sent;
        for (uint32_t i = 0; i < 3000; ++i) {
            uint32_t s = NextRandom(&seed) % shape.symbols;
            // A symbol with count 0 has no code to send, so fewer than 3000 may go out; sent
            // records what the decoder must return.
            if (counts[s] == 0) continue;
            sent.push_back(s);
            sw.Code(codes, s);
        }
        Bytes stream = sw.Finish();
        if (shape.symbols == 40 || shape.symbols == 285) {
            std::string name = "symbols" + std::to_string(shape.symbols);
            FuzzSeedWrite("CmpHuffTableFuzz", name.c_str(), stream.data(), stream.size());
        }
        CmpIoReader r;
        CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
        ASSERT_EQ(CmpHuffRead(&table, &r), 1u);
        for (uint32_t s : sent) ASSERT_EQ(CmpHuffGet(&table, &r), s) << shape.symbols;
    }
}

TEST_F(DecFixture, RefusedTablesDecodeSymbolZeroWithoutReadingBits) {
    struct Case {
        const char* what;
        std::vector<uint32_t> lengths;
        uint32_t runByteOverride;  // 0: write the lengths as runs
    } cases[] = {
        {"three codes of 1 bit over-fill the code space", {1, 1, 1}, 0},
        {"1, 2, 2, 2 over-fills", {1, 2, 2, 2}, 0},
        {"a run of 8 in a table of 2 goes below symbol 0", {}, 7 << 5 | 1},
    };
    for (const Case& c : cases) {
        StreamWriter sw;
        if (c.runByteOverride) {
            sw.Put(2, 16);
            // This run byte stands for eight symbols of 1 bit, six more than the table of 2 has
            // room for.
            sw.Put(CmpHuffFixedCodes()[c.runByteOverride],
                   CmpHuffFixedLengths()[c.runByteOverride]);
        } else {
            sw.Table(c.lengths);
        }
        sw.Put(0x7FFFFFFF, 31);
        Bytes stream = sw.Finish();
        CmpIoReader r;
        CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
        EXPECT_EQ(CmpHuffRead(&table, &r), 0u) << c.what;
        // Where a refused read leaves the reader is not fixed here, so the test compares the bits
        // before and after instead of expecting a certain value.
        uint32_t before = CmpIoPeek32(&r);
        EXPECT_EQ(CmpHuffGet(&table, &r), 0u) << c.what;
        EXPECT_EQ(CmpIoPeek32(&r), before) << c.what;
    }
}

TEST_F(DecFixture, IncompleteCodeWithLongCodesReportsBitsBelowEveryCodeAsCorrupt) {
    // Symbol 0 has 1 bit (code 1), symbol 1 has 12 bits (code 011111111111).
    std::vector<uint32_t> lengths(2);
    // Counting down from all ones, the 1-bit code takes 1 and leaves prefix 0; the first 12-bit
    // code below it is 0x7FF. Together they cover 2049 of 4096 patterns, so the rest belong to no
    // symbol.
    lengths[0] = 1;
    lengths[1] = 12;
    struct Case {
        uint32_t bits, width, symbol;
    } cases[] = {
        {0x7FF, 12, 1},                 // the long code
        {0x1, 1, 0},                    // the short code
        {0x7F0, 12, CMP_HUFF_CORRUPT},  // under the long code's 8-bit prefix, below it
        {0x000, 12, 0},                 // a prefix no code reaches: symbol 0, no bits
    };
    for (const Case& c : cases) {
        StreamWriter sw;
        sw.Table(lengths);
        sw.Put(c.bits, c.width);
        Bytes stream = sw.Finish();
        CmpIoReader r;
        CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
        // Unlike an over-full code, an incomplete one is accepted; the gap shows only when a
        // symbol is decoded.
        ASSERT_EQ(CmpHuffRead(&table, &r), 1u);
        EXPECT_EQ(CmpHuffGet(&table, &r), c.symbol) << c.bits;
    }
}

TEST_F(DecFixture, RandomTableBytesNeverOverrun) {
    uint32_t seed = 99;
    for (int i = 0; i < 600; ++i) {
        Bytes junk = RandomBytes(4 + NextRandom(&seed) % 64, NextRandom(&seed));
        if (i % 3 == 0 && junk.size() >= 2) {
            junk[0] = 0;
            junk[1] = 0;  // keep n small so the runs end inside the bytes
        }
        CmpIoReader r;
        CmpIoReaderInit(&r, junk.data(), static_cast<uint32_t>(junk.size()));
        // The result is ignored on purpose: junk may be accepted or refused, and CmpHuffGet must
        // give a valid answer after either. Table sizes have 16 bits, so a real symbol is below
        // 65536.
        CmpHuffRead(&table, &r);
        for (int k = 0; k < 16; ++k) {
            uint32_t s = CmpHuffGet(&table, &r);
            ASSERT_TRUE(s == CMP_HUFF_CORRUPT || s < 65536u);
        }
    }
}

// The one-lookup tables of the decoder's fast loop against the canonical
// codes worked out here: values handed out downwards from all ones, shorter
// lengths first, within a length the lower symbol first. Every index that
// starts with the code of a symbol of 1 to bits bits (and below valueCount)
// holds values[symbol] + length; every other one holds the slow mark.
TEST_F(DecFixture, FilledLookupTablesFollowTheCanonicalCodes) {
    // Larger than any values[symbol] + length used below, so it can't be mistaken for a filled
    // entry.
    constexpr uint32_t kSlow = 0xABCD0000u;
    struct Case {
        const char* what;
        std::vector<uint32_t> lengths;
        bool refused;
    } cases[] = {
        {"complete, short codes", {2, 2, 2, 3, 3}, false},
        {"complete with codes up to 13 bits",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13},
         false},
        {"incomplete: bits below every code", {2, 0, 3, 3}, false},
        {"symbols from valueCount on", {3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 3}, false},
        {"a lone symbol of no bits", {0, 0, 0, 0}, false},
        {"refused: over-full", {1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        StreamWriter sw;
        sw.Table(c.lengths);
        Bytes stream = sw.Finish();
        CmpIoReader r;
        CmpIoReaderInit(&r, stream.data(), static_cast<uint32_t>(stream.size()));
        ASSERT_EQ(CmpHuffRead(&table, &r), c.refused ? 0u : 1u) << c.what;
        const uint32_t valueCount = 10;
        uint32_t values[valueCount];
        // The low byte is left free for the length, so an entry shows both parts: symbol 2 with 2
        // bits gives 0x300 + 2 = 0x302.
        for (uint32_t s = 0; s < valueCount; ++s) values[s] = (s + 1) << 8;
        uint32_t n = static_cast<uint32_t>(c.lengths.size());
        std::vector<uint32_t> code(n, 0);
        uint32_t value = 0;
        for (uint32_t len = 1; len <= 31; ++len) {
            // Moves to the next length by appending a 1 bit to the highest value still free. For
            // lengths 2, 2, 2, 3, 3 this gives 11, 10, 01, then 001 and 000. After a complete code
            // value wraps to all ones and stays there, which does no harm as no longer codes
            // follow.
            value = 2 * value + 1;
            for (uint32_t s = 0; s < n; ++s)
                if (c.lengths[s] == len) code[s] = value--;
        }
        for (uint32_t bits : {CMP_HUFF_ROOT_BITS, 10u, 8u, 3u}) {
            std::vector<uint32_t> want(1u << bits, kSlow);
            for (uint32_t s = 0; s < n && !c.refused; ++s) {
                uint32_t len = c.lengths[s];
                if (len == 0 || len > bits || s >= valueCount) continue;
                // Index bits after the code can be anything, so a code fills a block of entries:
                // code 01 in a 3-bit table covers indexes 2 and 3.
                uint32_t first = code[s] << (bits - len);
                for (uint32_t i = first; i < first + (1u << (bits - len)); ++i)
                    want[i] = values[s] + len;
            }
            // Zero is neither a filled entry nor the slow mark, so an index that CmpHuffFillLookup
            // leaves unwritten fails the comparison.
            std::vector<uint32_t> got(1u << bits, 0);
            CmpHuffFillLookup(&table, got.data(), bits, values, valueCount, kSlow);
            EXPECT_EQ(got, want) << c.what << ", " << bits << " bits";
        }
    }
}
