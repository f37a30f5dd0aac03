// The MP3 front over libmpg123 on lame-made fixtures: formats and frame
// sizes from the encoding settings, frame counts from an independent walk
// of the frame headers.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/sound/Mp3Api.h"
#include "FuzzSeed.h"
#include "SndTestUtil.h"

TEST(Mp3Api, FrameBytes) {
    EXPECT_EQ(Mp3FrameBytes(22050, 2, 2), 2304u);  // 576 x 2 x 2
    EXPECT_EQ(Mp3FrameBytes(44100, 2, 2), 4608u);  // 1152 x 2 x 2
    EXPECT_EQ(Mp3FrameBytes(44100, 1, 2), 2304u);
    EXPECT_EQ(Mp3FrameBytes(16000, 1, 2), 1152u);
    EXPECT_DEATH(Mp3FrameBytes(44100, 3, 2), "");
}

TEST(Mp3Api, DecodesEveryFrameOfTheFixtures) {
    Mp3Init();
    for (const Mp3Fixture& fx : kFixtures) {
        SCOPED_TRACE(fx.name);
        std::vector<uint8_t> data = LoadFixture(fx.name);
        ASSERT_FALSE(data.empty());
        if (data.size() < 0x10000) {
            // Starting corpus: the room byte, then the file; for the whole
            // decode the flag byte, a trim header and the file.
            std::vector<uint8_t> seed = {0x48};
            seed.insert(seed.end(), data.begin(), data.end());
            FuzzSeedWrite("Mp3DecodeFuzz", fx.name, seed.data(), seed.size());
            seed = {3, 'A', 'M', 'P', 0x40, 0, 0, 0, 0x40, 0, 0, 0};
            seed.insert(seed.end(), data.begin(), data.end());
            FuzzSeedWrite("SndDecodeFuzz", fx.name, seed.data(), seed.size());
        }
        Mp3State st{};
        SndWaveFormat fmt{};
        ASSERT_TRUE(Mp3Open(&st, data.data(), static_cast<uint32_t>(data.size()), &fmt));
        EXPECT_EQ(fmt.formatTag, 1);
        EXPECT_EQ(fmt.channels, fx.channels);
        EXPECT_EQ(fmt.samplesPerSec, fx.rate);
        EXPECT_EQ(fmt.bitsPerSample, 16);
        EXPECT_EQ(fmt.blockAlign, fx.channels * 2);
        EXPECT_EQ(fmt.avgBytesPerSec, fx.rate * fx.channels * 2);
        const uint32_t frameBytes = Mp3FrameBytes(fx.rate, fx.channels, 2);
        std::vector<uint8_t> out(frameBytes * 4);
        uint32_t frames = 0;
        uint64_t total = 0;
        for (;;) {
            uint8_t* p = out.data();
            uint32_t left = static_cast<uint32_t>(out.size());
            int32_t rc = Mp3Decode(&st, &p, &left);
            if (rc == 0) break;
            ASSERT_EQ(rc, 1);
            // One frame per call, of the size the rate and channels give.
            ASSERT_EQ(out.size() - left, frameBytes);
            ASSERT_EQ(p, out.data() + frameBytes);
            ++frames;
            total += frameBytes;
        }
        EXPECT_EQ(frames, CountFrames(data));
        // Gapless trimming is off: the encoder's 576-sample delay and its
        // padding stay, at most three frames' worth beyond the input.
        uint64_t perChannel = total / (2 * fx.channels);
        uint32_t spf = fx.rate < 32000 ? 576 : 1152;
        EXPECT_GE(perChannel, uint64_t(fx.samples) + 576);
        EXPECT_LE(perChannel, uint64_t(fx.samples) + 576 + 3 * spf);
        Mp3Close(&st);
    }
}

TEST(Mp3Api, OpensBehindATrimHeaderAndRejectsNoise) {
    Mp3Init();
    std::vector<uint8_t> data = LoadFixture("s22");
    std::vector<uint8_t> withHeader = {'A', 'M', 'P', 1, 0, 0, 0, 2, 0, 0, 0};
    withHeader.insert(withHeader.end(), data.begin(), data.end());
    Mp3State st{};
    SndWaveFormat fmt{};
    EXPECT_TRUE(Mp3Open(&st, withHeader.data(), static_cast<uint32_t>(withHeader.size()), &fmt));
    EXPECT_EQ(fmt.samplesPerSec, 22050u);
    std::vector<uint8_t> zeros(4096, 0);
    EXPECT_FALSE(Mp3Open(&st, zeros.data(), static_cast<uint32_t>(zeros.size()), &fmt));
    EXPECT_FALSE(Mp3Open(&st, data.data(), 3, &fmt));
    Mp3Close(&st);
}

TEST(Mp3Api, OutputSmallerThanAFrameLosesTheFrame) {
    Mp3Init();
    std::vector<uint8_t> data = LoadFixture("s44");
    Mp3State st{};
    ASSERT_TRUE(Mp3Open(&st, data.data(), static_cast<uint32_t>(data.size()), nullptr));
    std::vector<uint8_t> out(4608);
    uint8_t* p = out.data();
    uint32_t left = 100;
    EXPECT_EQ(Mp3Decode(&st, &p, &left), -2);
    EXPECT_EQ(left, 100u);
    EXPECT_EQ(p, out.data());
    // The next call decodes the following frame.
    uint32_t frames = 0;
    for (;;) {
        p = out.data();
        left = 4608;
        if (Mp3Decode(&st, &p, &left) != 1) break;
        ++frames;
    }
    EXPECT_EQ(frames + 1, CountFrames(data));
    Mp3Close(&st);
}
