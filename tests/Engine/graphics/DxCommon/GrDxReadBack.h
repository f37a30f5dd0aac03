#pragma once
// The read-back sink of the back ends' device tests: RecKeep<&sink> is a
// pixel-read callback that keeps the 32-bit pixels the back end hands it, row
// by row and trimmed to the size asked for. Each test file owns its sink.

#include <cstdint>
#include <vector>

struct RecReadBack {
    std::vector<uint32_t> pixels;  // the last read, cleared when no source came
    uint32_t srcFormat = 99;       // source format of the last read (99: none yet)
    uint32_t width = 0;            // row length of the last read
    uint32_t mask = 0xFFFFFFFFu;   // bits of each pixel kept
};

template <RecReadBack* Sink>
void RecKeep(void*, uint32_t, const uint32_t dstSize[2], const void* src, uint32_t srcFormat,
             const uint32_t srcSize[2], uint32_t pitch) {
    Sink->srcFormat = srcFormat;
    Sink->width = dstSize[0];
    Sink->pixels.clear();
    if (src == nullptr) return;
    for (uint32_t y = 0; y < dstSize[1] && y < srcSize[1]; ++y)
        for (uint32_t x = 0; x < dstSize[0] && x < srcSize[0]; ++x)
            Sink->pixels.push_back(static_cast<const uint32_t*>(src)[y * (pitch / 4) + x] &
                                   Sink->mask);
}
