// Window decoding over long outputs: the hand-off between the unchecked
// and the checked decoding near the buffer ends, and long codes in between.

#include <gtest/gtest.h>

#include <vector>

#include "Base/compress/CmpDict.h"
#include "CmpTestUtil.h"

using namespace cmptest;

namespace {

// A method-0 stream (L0 = 2) of random literals and window matches that
// produces exactly n bytes, which go to *want, built by forward byte copies.
// Matches are mostly short and near, some long or from far back.
Bytes RandomWindowStream(uint32_t n, uint32_t seed, Bytes* want) {
    struct Op {
        uint32_t literal;  // byte, or 256 for a match
        uint32_t length;
        uint32_t d;
    };
    std::vector<Op> ops;
    want->clear();
    std::vector<uint32_t> lit(CMP_DICT_LITLEN_SYMBOLS, 0);
    std::vector<uint32_t> dist(CMP_DICT_DIST_SYMBOLS, 0);
    while (want->size() < n) {
        uint32_t have = static_cast<uint32_t>(want->size());
        uint32_t left = n - have;
        if (have == 0 || left < 3 || NextRandom(&seed) % 3 == 0) {
            uint8_t b = static_cast<uint8_t>('a' + NextRandom(&seed) % 8);
            ops.push_back({b, 0, 0});
            lit[b]++;
            want->push_back(b);
            continue;
        }
        uint32_t maxLength = left < 258 ? left : 258;
        uint32_t length = NextRandom(&seed) % 8 == 0 ? 3 + NextRandom(&seed) % (maxLength - 2)
                                                     : 3 + NextRandom(&seed) % 6;
        if (length > maxLength) length = maxLength;
        uint32_t reach = have < 32768 ? have : 32768;
        uint32_t d = NextRandom(&seed) % 4 == 0 ? NextRandom(&seed) % (reach < 8 ? reach : 8)
                                                : NextRandom(&seed) % reach;
        ops.push_back({256, length, d});
        lit[256 + CmpDictLengthCode(length - 3)]++;
        dist[CmpDictClass(d)]++;
        size_t from = have - d - 1;
        for (uint32_t i = 0; i < length; ++i) want->push_back((*want)[from + i]);
    }
    StreamWriter sw(1024);
    sw.Put(0, 4);  // method
    sw.Put(2, 4);  // L0
    std::vector<CmpHuffCode> litCodes, distCodes;
    sw.CountsTable(&litCodes, lit);
    sw.CountsTable(&distCodes, dist);
    sw.Put(0, 4);  // one group of 4096 symbols at most
    for (const Op& op : ops) {
        if (op.literal < 256) {
            sw.Code(litCodes, op.literal);
            continue;
        }
        uint32_t v = op.length - 3;
        uint32_t c = CmpDictLengthCode(v);
        sw.Code(litCodes, 256 + c);
        sw.Put(v - CmpDictLengthBase(c), CmpDictLengthExtra(c));
        uint32_t dc = CmpDictClass(op.d);
        sw.Code(distCodes, dc);
        sw.Put(op.d - CmpDictClassBase(dc), CmpDictClassExtra(dc));
    }
    return sw.Finish();
}

}  // namespace

// Every output length across the points where decoding leaves its unchecked
// stretch for the checked one, near the end of the stream and (with unused
// words after the stream) near the end of the output; output and stream each
// sit in a buffer of their exact size.
TEST(CmpWindowDecode, OutputsEndingNearTheBuffersEndsDecode) {
    // The unchecked stretch needs 512 bytes of output room: from size 513 on,
    // its end moves across every symbol of the stream's last part.
    for (uint32_t seed = 1; seed <= 2; ++seed) {
        for (uint32_t size = 1; size <= 640; size = size == 16 ? 500 : size + 1) {
            Bytes want;
            Bytes built = RandomWindowStream(size, seed * 1000 + size, &want);
            ASSERT_EQ(want.size(), size);
            ASSERT_LT(built.size(), 4096u);
            for (uint32_t padding : {0u, 64u}) {
                Bytes stream(built.begin(), built.end());
                stream.resize(built.size() + padding, 0);
                stream.shrink_to_fit();
                Bytes back(size, 0);
                ASSERT_EQ(DecodeDirect(&back, stream), 1u) << size << " " << padding;
                ASSERT_EQ(back, want) << size << " " << padding;
            }
        }
    }
}

// Codes longer than the one-lookup root in the middle of a long output: long
// literal and length codes, long distance codes with extra bits, and short
// ones around them, against the output built here by forward byte copies.
TEST(CmpWindowDecode, LongCodesInsideALongOutputDecode) {
    // Halving counts give a deep code: the last symbols get the longest codes.
    std::vector<uint32_t> lit(CMP_DICT_LITLEN_SYMBOLS, 0);
    const uint32_t litOrder[] = {'A', 'B', 256, 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                                 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'Z', 257};
    uint32_t count = 1u << 24;
    for (uint32_t s : litOrder) {
        lit[s] = count;
        count = count > 1 ? count / 2 : 1;
    }
    std::vector<uint32_t> dist(CMP_DICT_DIST_SYMBOLS, 0);
    const uint32_t distOrder[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5, 20};
    count = 1u << 24;
    for (uint32_t s : distOrder) {
        dist[s] = count;
        count = count > 1 ? count / 2 : 1;
    }
    StreamWriter sw;
    sw.Put(0, 4);  // method
    sw.Put(2, 4);  // L0 = 2: length code c gives c + 3 bytes (c < 8)
    std::vector<CmpHuffCode> litCodes, distCodes;
    sw.CountsTable(&litCodes, lit);
    sw.CountsTable(&distCodes, dist);
    ASSERT_GT(litCodes['Z'].length, CMP_HUFF_ROOT_BITS);
    ASSERT_GT(litCodes[257].length, CMP_HUFF_ROOT_BITS);
    ASSERT_GT(distCodes[5].length, CMP_HUFF_ROOT_BITS);
    ASSERT_GT(distCodes[20].length, CMP_HUFF_ROOT_BITS);
    sw.Put(0, 4);  // one group of 4096 symbols at most

    Bytes want;
    uint32_t seed = 11;
    auto literal = [&](uint8_t b) {
        sw.Code(litCodes, b);
        want.push_back(b);
    };
    // Length c + 3 (c = 0 or 1), distance class dc with extra bits x: D =
    // base + x, copying from D + 1 bytes back.
    auto match = [&](uint32_t c, uint32_t dc, uint32_t x) {
        sw.Code(litCodes, 256 + c);
        sw.Code(distCodes, dc);
        sw.Put(x, CmpDictClassExtra(dc));
        size_t from = want.size() - (CmpDictClassBase(dc) + x + 1);
        for (uint32_t i = 0; i < c + 3; ++i) want.push_back(want[from + i]);
    };
    for (uint32_t i = 0; i < 1100; ++i)
        literal(static_cast<uint8_t>("ABCDEFGHIJ"[NextRandom(&seed) % 10]));
    for (uint32_t i = 0; i < 400; ++i) {
        switch (i % 5) {
            case 0:
                literal('Z');
                break;
            case 1:
                match(1, 20, NextRandom(&seed) % 60);
                break;  // D 1024 to 1083
            case 2:
                match(0, 5, i & 1);
                break;  // D 6 or 7
            case 3:
                match(1, 0, 0);
                break;  // D 0
            default:
                match(0, 2, 0);
                literal('B');
                break;
        }
    }
    Bytes stream = sw.Finish();
    Bytes back(want.size(), 0);
    ASSERT_EQ(DecodeDirect(&back, stream), 1u);
    EXPECT_EQ(back, want);
}
