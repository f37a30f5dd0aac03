// Damaged streams: truncated, bit-flipped and random inputs must fail or
// succeed cleanly, never overrun (the sanitizers watch) or hang.

#include <gtest/gtest.h>

#include "Base/compress/CmpApi.h"
#include "CmpTestUtil.h"

using namespace cmptest;

namespace {

// An empty dict means the sample is compressed and decoded without a dictionary; Samples() fills
// stream last.
struct Sample {
    const char* name;
    Bytes plain;
    Bytes dict;
    Bytes stream;
};

std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    Bytes game = GameBytes(12000, 21);
    Bytes text = TextBytes(9000, 22);
    samples.push_back({"window, game", game, {}, {}});
    samples.push_back({"window, runs", RunBytes(10000, 23), {}, {}});
    samples.push_back({"dictionary, game", Mutate(game, 24), game, {}});
    samples.push_back({"dictionary, text", Mutate(text, 25), text, {}});
    for (Sample& s : samples) {
        s.stream.resize(s.plain.size());
        uint32_t length = 0;
        CmpCompress(s.stream.data(), &length, s.plain.data(), static_cast<uint32_t>(s.plain.size()),
                    s.dict.empty() ? nullptr : s.dict.data(), static_cast<uint32_t>(s.dict.size()),
                    0);
        // CmpCompress reports the real size through length; the rest of the buffer is cut off so
        // that the tests damage stream bytes only.
        s.stream.resize(length);
    }
    return samples;
}

// Decompresses into a buffer with guard bytes on both sides.
uint32_t Decode(const Sample& s, const Bytes& stream) {
    // The output sits between two 32-byte guards, so a write just outside it changes an 0xA5 even
    // in a build without sanitizers.
    Bytes out(s.plain.size() + 64, 0xA5);
    uint32_t ok = CmpDecompress(out.data() + 32, static_cast<uint32_t>(s.plain.size()),
                                stream.data(), static_cast<uint32_t>(stream.size()),
                                s.dict.empty() ? nullptr : s.dict.data(),
                                static_cast<uint32_t>(s.dict.size()));
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(out[i], 0xA5);
        EXPECT_EQ(out[out.size() - 1 - i], 0xA5);
    }
    return ok;
}

}  // namespace

TEST(CmpRobust, TruncatedStreamsFailOrFillWithoutOverrun) {
    for (const Sample& s : Samples()) {
        ASSERT_LT(s.stream.size(), s.plain.size()) << s.name;
        ASSERT_EQ(Decode(s, s.stream), 1u) << s.name;
        // Every length below 64 is tried, then about 97 more spread over the rest. A stream of
        // 5000 bytes gives a step of 52; the + 1 keeps the step above zero for streams under 97
        // bytes.
        uint32_t step = static_cast<uint32_t>(s.stream.size()) / 97 + 1;
        for (uint32_t len = 0; len < s.stream.size(); len += (len < 64 ? 1 : step)) {
            Bytes cut(s.stream.begin(), s.stream.begin() + len);
            // The result is ignored because a cut stream may still decode; the guards inside
            // Decode are the check.
            Decode(s, cut);
        }
    }
}

TEST(CmpRobust, BitFlippedStreamsFailOrSucceedWithoutOverrun) {
    uint32_t seed = 5;
    for (const Sample& s : Samples()) {
        uint32_t bits = static_cast<uint32_t>(s.stream.size()) * 8;
        uint32_t failed = 0;
        for (uint32_t i = 0; i < 400; ++i) {
            Bytes bad = s.stream;
            // The first bytes hold the tables: flip there more often.
            uint32_t bit =
                i < 200 ? NextRandom(&seed) % std::min(bits, 1024u) : NextRandom(&seed) % bits;
            // Bit 77, for example, is byte 9 with mask 0x20.
            bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
            if (i % 4 == 0) {
                // The second flip may hit the same bit and undo the first, which is harmless since
                // the test asks for just one failure per sample.
                uint32_t bit2 = NextRandom(&seed) % bits;
                bad[bit2 / 8] ^= static_cast<uint8_t>(1u << (bit2 % 8));
            }
            failed += Decode(s, bad) == 0;
        }
        EXPECT_GT(failed, 0u) << s.name;  // damage is noticed at least sometimes
    }
}

TEST(CmpRobust, RandomStreamsOfBothMethodsNeverOverrun) {
    Bytes dict = GameBytes(3000, 2);
    // Only the size of plain matters here: it sets the output room to 4000 bytes.
    Sample withDict{"random", Bytes(4000), dict, {}};
    Sample noDict{"random", Bytes(4000), {}, {}};
    uint32_t seed = 77;
    for (uint32_t i = 0; i < 300; ++i) {
        Bytes junk = RandomBytes(8 + NextRandom(&seed) % 600, NextRandom(&seed));
        // Byte 3 is the top byte of the first little-endian word, so its high four bits are the
        // first field read, the method. Odd rounds get method 1 and are decoded with the
        // dictionary, even rounds method 0 without. The minimum length of 8 keeps this index
        // valid.
        junk[3] = static_cast<uint8_t>((junk[3] & 0x0F) | (i % 2) << 4);
        if (i % 3 == 0) {
            junk[2] = 0;  // small first table
            junk[3] &= 0xF0;
        }
        Decode(i % 2 ? withDict : noDict, junk);
    }
}
