#include "Net/Msg/MsgUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// First keystream bytes after the key mixing. Computed in Python straight
// from the described steps: m0..m4 = the zero-padded key as little-endian
// words; (a..e) = SHA-1's H0..H4; R(v,w,x,y,z,i): z += f(w,x,y) + m_i + k +
// rotl(v,5), w = rotl(w,30); R(a,b,c,d,e,0) R(e,a,b,c,d,1) R(d,e,a,b,c,2)
// with f = (x&y)|(~x&z), k = 0x5A827999; R(a,b,c,d,e,3) R(e,a,b,c,d,4) with
// f = x^y^z, k = 0x6ED9EBA1; m0+=a .. m4+=e; then textbook RC4 over the 20
// mixed bytes (mixed key of 01..14: 3154771a bde003a7 47088a1a b95dd186 f1c73986).
TEST(MsgRc4Test, KeystreamMatchesReference) {
    struct Case {
        std::vector<uint8_t> key;
        uint8_t stream[8];
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
         {0x0D, 0x69, 0xCF, 0x3F, 0x14, 0xC0, 0xBE, 0x8C}},
        {{'a', 'b', 'c'}, {0x92, 0xA0, 0x70, 0x39, 0x34, 0x1B, 0x5B, 0x61}},
        {{}, {0x4D, 0x68, 0x09, 0xA7, 0x07, 0xF1, 0x4F, 0x10}},
    };
    for (const Case& c : cases) {
        MsgRc4 cipher;
        MsgRc4Init(&cipher, c.key.data(), uint32_t(c.key.size()));
        uint8_t out[8] = {};
        MsgRc4Crypt(&cipher, 4, out, out);  // state carries over between calls
        MsgRc4Crypt(&cipher, 4, out + 4, out + 4);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(c.stream, c.stream + 8));
    }
}

TEST(MsgRc4DeathTest, KeyMaterialLengths) {
    uint8_t key[21] = {};
    MsgRc4 cipher;
    EXPECT_EXIT(MsgRc4Init(&cipher, key, 21), testing::ExitedWithCode(1), "init");
    uint8_t out[20];
    EXPECT_EXIT(MsgKeyXor(out, 20, key, 19, key, 20), testing::ExitedWithCode(1),
                "key material must be 20 bytes");
}

TEST(MsgByteReaderTest, ValueSplitAcrossChunksResumes) {
    MsgByteReader r{};
    const uint8_t a[1] = {0x34};
    const uint8_t b[3] = {0x12, 0xAA, 0xBB};
    uint8_t out[4] = {9, 9, 9, 9};
    MsgByteReaderSet(&r, a, 1);
    EXPECT_EQ(MsgByteReaderRead(&r, 16, 0xFFFF, out, 4), 0u);
    EXPECT_FALSE(MsgByteReaderIsEmpty(&r));
    MsgByteReaderSet(&r, b, 3);
    ASSERT_EQ(MsgByteReaderRead(&r, 16, 0xFFFF, out, 4), 1u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x34, 0x12, 0, 0}));
    ASSERT_EQ(MsgByteReaderRead(&r, 8, 0xFF, out, 1), 1u);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(MsgByteReaderRead(&r, 32, 0xFFFFFFFF, out, 4), 0u);
}

TEST(MsgPacingTest, WindowHoldsBackAndExpires) {
    MsgPacing p;
    MsgPacingInit(&p);
    MsgPacingRecord(&p, 100);
    EXPECT_EQ(MsgPacingIsFull(&p, 100), 0u);  // period 0: never full
    EXPECT_EQ(p.times.Count(), 0u);

    MsgPacingSet(&p, 3000, 2);
    MsgPacingRecord(&p, 1000);
    EXPECT_EQ(MsgPacingIsFull(&p, 1000), 0u);
    MsgPacingRecord(&p, 2000);
    EXPECT_EQ(MsgPacingIsFull(&p, 3999), 1u);
    EXPECT_EQ(MsgPacingIsFull(&p, 4000), 0u);  // the flush at 1000 left the window
    MsgPacingFree(&p);
}

// Far-off times keep these cases apart from traffic of other tests.
TEST(MsgPerfTest, RateOverTheLastFourSeconds) {
    const uint32_t t0 = 0x40000000;
    MsgPerfAddAt(MSG_PERF_SENT, 100, t0);
    MsgPerfAddAt(MSG_PERF_SENT, 1000, t0 + 512);
    MsgPerfAddAt(MSG_PERF_SENT, 1000, t0 + 1024);
    // 2000 bytes since the bucket of t0, 1024 ms ago.
    EXPECT_EQ(MsgPerfGetRateAt(MSG_PERF_SENT, t0 + 1024), 2000u * 1000 / 1024);
    // 4096 ms after the oldest bucket it still counts; later it does not.
    EXPECT_EQ(MsgPerfGetRateAt(MSG_PERF_SENT, t0 + 4096), 2000u * 1000 / 4096);
    EXPECT_EQ(MsgPerfGetRateAt(MSG_PERF_SENT, t0 + 4608), 1000u * 1000 / 4096);
    // Nothing for more than four seconds: 0.
    EXPECT_EQ(MsgPerfGetRateAt(MSG_PERF_SENT, t0 + 20000), 0u);
}

TEST(MsgPerfDeathTest, DirectionMustBeKnown) {
    EXPECT_EXIT(MsgPerfGetRateAt(2, 0), testing::ExitedWithCode(1), "MsgPerf: unknown direction");
}

}  // namespace
