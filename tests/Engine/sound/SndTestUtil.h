// Helpers of the sound tests: the MP3 fixtures that make_mp3.py writes with
// lame, their settings, and an MPEG audio frame walk written from the format
// (not from the decoder under test) that counts a file's frames.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "TestFile.h"

struct Mp3Fixture {
    const char* name;
    uint32_t rate;
    uint32_t channels;
    uint32_t samples;  // per channel, as encoded
};

// The settings make_mp3.py encodes with.
inline constexpr Mp3Fixture kFixtures[] = {
    {"s44", 44100, 2, 44100},  {"s22", 22050, 2, 22050},       {"m22", 22050, 1, 11025},
    {"loud", 44100, 1, 22050}, {"long", 44100, 2, 44100 * 18},
};

inline std::vector<uint8_t> LoadFixture(const char* name) {
    return TestReadFile(std::string(ZV_SND_FIXTURES) + "/" + name + ".mp3");
}

// Frames of an MPEG-1/2 Layer III file made only of frames: frame length is
// 144 (MPEG-1) or 72 (MPEG-2) x bitrate / rate + padding.
inline uint32_t CountFrames(const std::vector<uint8_t>& d) {
    static const uint32_t kBr1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    static const uint32_t kBr2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                      64, 80, 96, 112, 128, 144, 160, 0};
    static const uint32_t kRate[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    size_t i = 0;
    uint32_t n = 0;
    while (i + 4 <= d.size()) {
        uint32_t h =
            uint32_t(d[i]) << 24 | uint32_t(d[i + 1]) << 16 | uint32_t(d[i + 2]) << 8 | d[i + 3];
        if ((h >> 21) != 0x7FF) return 0;
        uint32_t ver = (h >> 19) & 3, bri = (h >> 12) & 15, sri = (h >> 10) & 3, pad = (h >> 9) & 1;
        bool mpeg1 = ver == 3;
        uint32_t rate = kRate[ver][sri];
        uint32_t br = (mpeg1 ? kBr1 : kBr2)[bri] * 1000;
        if (!rate || !br) return 0;
        i += (mpeg1 ? 144 : 72) * br / rate + pad;
        ++n;
    }
    return n;
}
