// Bit store, Huffman decoder, height stream and shadow mask codec, over
// streams written by the tests' own bit writer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/TrnBitStore.h"
#include "Engine/Map/TrnCodecHeight.h"
#include "Engine/Map/TrnCodecShadow.h"
#include "Engine/Map/TrnHuffman.h"
#include "FuzzSeed.h"
#include "TrnTestBits.h"

using namespace trntest;

namespace {

float HeightAt(const Array<uint8_t>& out, uint32_t tile, uint32_t x, uint32_t y) {
    uint32_t bits = ByteLoad32(out.Data() + 4096 * tile + 4 * (32 * y + x));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

TEST(TrnBitStore, ReadsAcrossWordsAndCountsWhatIsLeft) {
    // 6 bytes: 0xA5 0x0F 0xF0 0x3C 0x81 0x7E.
    const uint8_t data[] = {0xA5, 0x0F, 0xF0, 0x3C, 0x81, 0x7E};
    TrnBitStore r;
    TrnBitStoreStart(&r, data, sizeof data);
    EXPECT_EQ(r.valid, 32u);
    EXPECT_EQ(TrnBitStoreRead(&r, 4), 0xAu);
    EXPECT_EQ(TrnBitStoreRead(&r, 12), 0x50Fu);
    EXPECT_EQ(TrnBitStoreConsumed(&r), 2u);
    EXPECT_EQ(TrnBitStoreRead(&r, 3), 0x7u);  // 0xF0 = 111 10000
    TrnBitStoreAlign(&r);                     // to byte 3
    EXPECT_EQ(TrnBitStoreConsumed(&r), 3u);
    EXPECT_EQ(TrnBitStoreRead(&r, 24), 0x3C817Eu);
    EXPECT_EQ(r.valid, 0u);
    EXPECT_EQ(TrnBitStoreConsumed(&r), 6u);
    // Past the end: zeros, nothing valid.
    EXPECT_EQ(TrnBitStoreRead(&r, 8), 0u);
    EXPECT_EQ(r.valid, 0u);

    // Fewer than 4 bytes: packed from the top.
    const uint8_t two[] = {0x80, 0x01};
    TrnBitStoreStart(&r, two, 2);
    EXPECT_EQ(r.valid, 16u);
    EXPECT_EQ(TrnBitStorePeek(&r, 16), 0x8001u);
    TrnBitStoreSkip(&r, 15);
    EXPECT_EQ(r.valid, 1u);
    EXPECT_EQ(TrnBitStoreRead(&r, 1), 1u);
    TrnBitStoreStart(&r, nullptr, 0);
    EXPECT_EQ(r.valid, 0u);
}

TEST(TrnBitStore, WriterStoresBigEndianAndNeverPastItsEnd) {
    uint8_t buf[6];
    std::memset(buf, 0xEE, sizeof buf);
    TrnBitStoreWriter w;
    TrnBitStoreWriterStart(&w, buf, buf + 5);
    TrnBitStoreWrite(&w, 0x5, 3);          // 101
    TrnBitStoreWrite(&w, 0x1FFFFFFF, 29);  // fills the first word
    TrnBitStoreWrite(&w, 0x3, 2);
    TrnBitStoreWrite(&w, 0x7FFF, 15);  // 17 bits of word 2, of which 8 fit
    TrnBitStoreFlush(&w);
    EXPECT_EQ(buf[0], 0xBF);
    EXPECT_EQ(buf[1], 0xFF);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(buf[3], 0xFF);
    EXPECT_EQ(buf[4], 0xFF);
    EXPECT_EQ(buf[5], 0xEE);
}

TEST(TrnHuffman, DecodesShortAndLongCodesAndCorruptOnes) {
    // Lengths: 7 -> 1 bit (0), 300 -> 2 bits (10), then 10-bit codes for 5 and 6
    // (1100000000, 1100000001). A 1 after the single-bit-table case is tested below.
    Code c = MakeCode({{7, 1}, {300, 2}, {5, 10}, {6, 10}});
    Bits b;
    b.Put(4, 8);  // count width 5
    for (uint32_t len = 1; len <= 18; ++len) b.Put(len == 1 || len == 2 ? 1 : len == 10 ? 2 : 0, 5);
    for (uint32_t s : c.order) b.Put(s, 10);
    for (uint32_t s : {7u, 300u, 6u, 5u, 7u}) PutSymbol(b, c, s);
    b.Put(0xFF, 8);  // 11111111 then 11: no code
    b.Put(0x3, 2);
    b.Put(0, 24);
    TrnBitStore r;
    TrnBitStoreStart(&r, b.bytes.data(), uint32_t(b.bytes.size()));
    TrnHuffmanTable table;
    TrnHuffmanInit(&table, 1024, 18);
    uint32_t k = TrnBitStoreRead(&r, 8);
    ASSERT_EQ(TrnHuffmanRead(&table, &r, k + 1), 1u);
    TrnHuffman dec;
    TrnHuffmanBuild(&dec, &table);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 7u);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 300u);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 6u);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 5u);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 7u);
    EXPECT_EQ(TrnHuffmanDecode(&dec, &r), 0xFFu);  // corrupt: its first 8 bits
    TrnHuffmanFree(&dec);
    TrnHuffmanTableFree(&table);
}

TEST(TrnHuffman, RefusesTablesThatDoNotMakeACode) {
    struct Case {
        const char* name;
        uint32_t countWidth;
        std::vector<uint32_t> counts;  // lengths 1..18
        std::vector<uint32_t> symbols;
        uint32_t ok;
    } cases[] = {
        {"complete", 4, {1, 1, 2}, {1, 2, 3, 4}, 1},
        {"count width 32", 32, {}, {}, 0},
        {"oversubscribed at 2", 4, {1, 3}, {1, 2, 3, 4}, 0},
        {"three of one bit", 4, {3}, {1, 2, 3}, 0},
        {"repeated symbol", 4, {1, 1}, {9, 9}, 0},
        {"more symbols than the alphabet", 12, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1025}, {}, 0},
    };
    for (const Case& t : cases) {
        Bits b;
        uint32_t width = t.countWidth < 32 ? t.countWidth : 8;
        for (uint32_t len = 1; len <= 18; ++len)
            b.Put(len <= t.counts.size() ? t.counts[len - 1] : 0, width);
        for (uint32_t s : t.symbols) b.Put(s, 10);
        b.Put(0, 32);
        TrnBitStore r;
        TrnBitStoreStart(&r, b.bytes.data(), uint32_t(b.bytes.size()));
        TrnHuffmanTable table;
        TrnHuffmanInit(&table, 1024, 18);
        EXPECT_EQ(TrnHuffmanRead(&table, &r, t.countWidth), t.ok) << t.name;
        TrnHuffmanTableFree(&table);
    }
    // Counts that run out of data.
    Bits b;
    b.Put(1, 4);
    TrnBitStore r;
    TrnBitStoreStart(&r, b.bytes.data(), uint32_t(b.bytes.size()));
    TrnHuffmanTable table;
    TrnHuffmanInit(&table, 1024, 18);
    EXPECT_EQ(TrnHuffmanRead(&table, &r, 4), 0u);
    TrnHuffmanTableFree(&table);
}

TEST(TrnCodecHeight, FlatBlocksDecodeToTheirDcValue) {
    // All 15 AC symbols 512 (value 0): every sample of a block is its DC.
    TileSpec t;
    t.dcBase = -32768;
    t.dcBits = 15;  // DC values of 16 bits
    int32_t heights[64];
    for (int32_t i = 0; i < 64; ++i) heights[i] = -32768 + 1000 * i;  // -32768 + raw 0 .. 63000
    Bits b;
    PutFlatTile(b, t, heights);
    size_t streamBytes = b.bytes.size();
    b.bytes.push_back(0xAB);             // the byte after the stream
    std::vector<uint8_t> seed = {0x00};  // one tile
    seed.insert(seed.end(), b.bytes.begin(), b.bytes.begin() + long(streamBytes));
    FuzzSeedWrite("TrnHeightFuzz", "flat-tile", seed.data(), seed.size());
    const uint8_t* pos = b.bytes.data();
    Array<uint8_t> out;
    out.Append(uint8_t(7));
    ASSERT_EQ(TrnCodecHeightDecode(32, 32, &pos, b.bytes.data() + b.bytes.size(), out), 1u);
    EXPECT_EQ(size_t(pos - b.bytes.data()), streamBytes);
    ASSERT_EQ(out.Count(), 1u + 4096u);
    Array<uint8_t> tile;
    tile.Append(out.Data() + 1, 4096);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            ASSERT_EQ(HeightAt(tile, 0, x, y), float(heights[(y / 4) * 8 + x / 4]))
                << x << "," << y;
}

TEST(TrnCodecHeight, AcCoefficientsAndEscapesSpreadAsTheButterfliesSay) {
    // Block 0: DC a = 100, c[1] = v = 7 (direct), c[2] = e = 2000 (escaped,
    // acBase 1000 + raw 1000). By hand: a lone C[0][1] = v gives every row
    // (a - v, a - v, a + v, a + v); a lone C[0][2] = e gives (a - e, a + e, a, a);
    // together every row is (a - v - e, a - v + e, a + v, a + v).
    TileSpec t;
    t.acBase = 1000;
    t.acBits = 10;
    Code c = MakeCode({{512, 1}, {519, 2}, {1023, 2}});
    Bits b;
    PutTable(b, t, c);
    for (uint32_t i = 0; i < 64; ++i) {
        int32_t coef[16] = {i == 0 ? 100 : 5};
        if (i == 0) coef[1] = 7, coef[2] = 2000;
        PutBlock(b, t, c, coef);
    }
    b.Align();
    // A second tile of a 64 x 32 terrain: flat 3.
    int32_t h3[64];
    for (int32_t& h : h3) h = 3;
    PutFlatTile(b, TileSpec(), h3);
    std::vector<uint8_t> seed = {0x01};  // two tiles across
    seed.insert(seed.end(), b.bytes.begin(), b.bytes.end());
    FuzzSeedWrite("TrnHeightFuzz", "ac-escape-two-tiles", seed.data(), seed.size());
    const uint8_t* pos = b.bytes.data();
    Array<uint8_t> out;
    ASSERT_EQ(TrnCodecHeightDecode(64, 32, &pos, b.bytes.data() + b.bytes.size(), out), 1u);
    EXPECT_EQ(pos, b.bytes.data() + b.bytes.size());
    const float row[4] = {100 - 7 - 2000, 100 - 7 + 2000, 107, 107};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(HeightAt(out, 0, x, y), row[x]);
    EXPECT_EQ(HeightAt(out, 0, 4, 0), 5.0f);
    EXPECT_EQ(HeightAt(out, 1, 31, 31), 3.0f);
}

TEST(TrnCodecHeight, StreamsCutShortOrWithBadTablesFail) {
    int32_t heights[64] = {};
    Bits b;
    PutFlatTile(b, TileSpec(), heights);
    std::vector<uint8_t> whole = b.bytes;
    for (size_t cut : {size_t(0), size_t(3), size_t(8), whole.size() / 2, whole.size() - 1}) {
        const uint8_t* pos = whole.data();
        Array<uint8_t> out;
        out.Append(uint8_t(1));
        EXPECT_EQ(TrnCodecHeightDecode(32, 32, &pos, whole.data() + cut, out), 0u) << cut;
        EXPECT_EQ(pos, whole.data());
        EXPECT_EQ(out.Count(), 1u);
    }
    // Count width byte 31: k + 1 = 32 bits per count.
    std::vector<uint8_t> bad = whole;
    bad[5] = 31;
    const uint8_t* pos = bad.data();
    Array<uint8_t> out;
    EXPECT_EQ(TrnCodecHeightDecode(32, 32, &pos, bad.data() + bad.size(), out), 0u);
}

TEST(TrnCodecShadow, RowsCodeAsTheirRuns) {
    struct Case {
        const char* name;
        std::vector<uint32_t> runs;  // alternating, starting with 0 bits
        std::vector<uint8_t> code;
    };
    std::vector<Case> cases = {
        {"272 zeros", {272}, {255, 18}},
        {"272 ones", {0, 272}, {0, 255, 18}},
        {"254 then 18", {254, 18}, {254, 18}},
        {"255 then 17", {255, 17}, {255, 1, 17}},
    };
    for (const Case& c : cases) {
        uint8_t mask[34] = {};
        uint32_t bit = 0, value = 0;
        for (uint32_t run : c.runs) {
            for (uint32_t i = 0; i < run; ++i, ++bit)
                if (value) mask[bit / 8] |= uint8_t(0x80 >> (bit % 8));
            value ^= 1;
        }
        ASSERT_EQ(bit, 272u) << c.name;
        uint8_t out[400];
        uint32_t written = 0;
        EXPECT_EQ(TrnCodecShadowEncode(mask, 272, 34, 1, out, out + sizeof out, &written), 1u);
        EXPECT_EQ(std::vector<uint8_t>(out, out + written), c.code) << c.name;
        uint8_t back[34];
        std::memset(back, 0x55, sizeof back);
        EXPECT_EQ(TrnCodecShadowDecode(written, out, back, 272, 34, 1), 1u) << c.name;
        EXPECT_EQ(std::memcmp(back, mask, 34), 0) << c.name;
    }
    // Alternating bits: 0, then 272 runs of 1.
    uint8_t alt[34];
    std::memset(alt, 0xAA, sizeof alt);
    uint8_t out[400];
    uint32_t written = 0;
    EXPECT_EQ(TrnCodecShadowEncode(alt, 272, 34, 1, out, out + sizeof out, &written), 1u);
    ASSERT_EQ(written, 273u);
    EXPECT_EQ(out[0], 0);
    for (uint32_t i = 1; i < 273; ++i) ASSERT_EQ(out[i], 1) << i;
    // Runs of 508 bits (two rows of 600 bits): 255, 254.
    uint8_t wide[75] = {};
    for (uint32_t i = 508; i < 600; ++i) wide[i / 8] |= uint8_t(0x80 >> (i % 8));
    EXPECT_EQ(TrnCodecShadowEncode(wide, 600, 75, 1, out, out + sizeof out, &written), 1u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + written), (std::vector<uint8_t>{255, 254, 92}));
    // No rows: nothing written.
    EXPECT_EQ(TrnCodecShadowEncode(alt, 272, 34, 0, out, out + sizeof out, &written), 1u);
    EXPECT_EQ(written, 0u);
    // Too small an output: what fits is stored, and the result says so.
    uint8_t small[1] = {0x77};
    EXPECT_EQ(TrnCodecShadowEncode(alt, 272, 34, 1, small, small + 1, &written), 0u);
    EXPECT_EQ(written, 1u);
}

TEST(TrnCodecShadow, DecodingChecksThatEachRowAddsUpExactly) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        uint32_t rows, ok;
    } cases[] = {
        {"255, 18: 272 zeros", {255, 18}, 1, 1},
        {"255, 17 ends at 271 bits", {255, 17}, 1, 0},
        {"255, 19 runs to 273 bits", {255, 19}, 1, 0},
        {"empty input", {}, 1, 0},
        {"each row starts with zeros", {0, 255, 18, 255, 18}, 2, 1},
        {"second row short", {255, 18, 200}, 2, 0},
    };
    for (const Case& c : cases) {
        uint8_t mask[68];
        std::memset(mask, 0x33, sizeof mask);
        EXPECT_EQ(
            TrnCodecShadowDecode(uint32_t(c.code.size()), c.code.data(), mask, 272, 34, c.rows),
            c.ok)
            << c.name;
        if (c.ok && c.rows == 2) {
            for (uint32_t i = 0; i < 34; ++i) EXPECT_EQ(mask[i], 0xFF) << i;
            for (uint32_t i = 34; i < 68; ++i) EXPECT_EQ(mask[i], 0x00) << i;
        }
        if (c.rows == 1 && c.code.size() == 2 && c.code[1] == 19) {
            // The run past the row's end writes nothing beyond the row.
            for (uint32_t i = 34; i < 68; ++i) EXPECT_EQ(mask[i], 0x33) << i;
        }
    }
}
