// Blits and mip generation of the image library against straightforward
// per-pixel loops, over images of 256x256 to 2048x2048; reports megapixels
// per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMip.h"

namespace {

// Produces the random pixels that the benchmarks convert, blend or reduce. Each library call has a
// counterpart that does the job with a plain loop on an equally sized image, and both report
// through SetRate, so their rates can be compared directly. The generator has a fixed seed, so the
// two sides of a pair start from the same pixels. All buffers are allocated before the timed
// loops.
std::vector<uint32_t> RandomArgb(uint32_t n) {
    std::mt19937 rng(42);
    std::vector<uint32_t> v(n);
    for (auto& p : v) p = rng();
    return v;
}

// Counts the pixels of all iterations in millions, which kIsRate then divides by the measured
// time. For 256x256 one iteration adds 0.065536.
void SetRate(benchmark::State& state, uint64_t pixels) {
    state.counters["MP/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// ARGB 8888 to RGB 565 through the front end.
void BM_BltPack565(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    std::vector<uint32_t> src = RandomArgb(side * side);
    std::vector<uint16_t> dst(side * side);
    // ImgBltLevels takes arrays of level pointers; with a single level, each array has one entry.
    uint8_t* sl[1] = {reinterpret_cast<uint8_t*>(src.data())};
    uint8_t* dl[1] = {reinterpret_cast<uint8_t*>(dst.data())};
    ImgSize size{side, side};
    for (auto _ : state) {
        ImgBltLevels(dl, nullptr, IMG_FORMAT_RGB565, nullptr, sl, nullptr, IMG_FORMAT_ARGB8888,
                     nullptr, &size, 1, 0, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// The same conversion one pixel at a time through the generic channel converter.
void BM_LoopPack565(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    std::vector<uint32_t> src = RandomArgb(side * side);
    std::vector<uint16_t> dst(side * side);
    for (auto _ : state) {
        for (size_t i = 0; i < src.size(); ++i)
            dst[i] =
                uint16_t(ImgFormatConvertPixel(IMG_FORMAT_RGB565, IMG_FORMAT_ARGB8888, src[i]));
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// RGB 565 to ARGB 8888 through the front end.
void BM_BltUnpack565(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    // Each 32-bit word supplies two 16-bit pixels, so half as many words are enough: side 256
    // needs 32768 words for 65536 pixels.
    std::vector<uint32_t> tmp = RandomArgb(side * side / 2);
    std::vector<uint16_t> src(reinterpret_cast<uint16_t*>(tmp.data()),
                              reinterpret_cast<uint16_t*>(tmp.data()) + side * side);
    std::vector<uint32_t> dst(side * side);
    uint8_t* sl[1] = {reinterpret_cast<uint8_t*>(src.data())};
    uint8_t* dl[1] = {reinterpret_cast<uint8_t*>(dst.data())};
    ImgSize size{side, side};
    for (auto _ : state) {
        ImgBltLevels(dl, nullptr, IMG_FORMAT_ARGB8888, nullptr, sl, nullptr, IMG_FORMAT_RGB565,
                     nullptr, &size, 1, 0, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

void BM_LoopUnpack565(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    std::vector<uint32_t> tmp = RandomArgb(side * side / 2);
    const uint16_t* src = reinterpret_cast<const uint16_t*>(tmp.data());
    std::vector<uint32_t> dst(side * side);
    for (auto _ : state) {
        // The bound comes from dst because src is a bare pointer into tmp, which has only half as
        // many elements.
        for (size_t i = 0; i < dst.size(); ++i)
            dst[i] = ImgFormatConvertPixel(IMG_FORMAT_ARGB8888, IMG_FORMAT_RGB565, src[i]);
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// ARGB 8888 blended over ARGB 8888.
void BM_BltBlend8888(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    // Both calls use the same seed, so source and destination start out equal.
    std::vector<uint32_t> src = RandomArgb(side * side), dst = RandomArgb(side * side);
    uint8_t* sl[1] = {reinterpret_cast<uint8_t*>(src.data())};
    uint8_t* dl[1] = {reinterpret_cast<uint8_t*>(dst.data())};
    ImgSize size{side, side};
    for (auto _ : state) {
        // The destination is also an input: each iteration blends over the result of the one
        // before, as the plain loop also does.
        ImgBltLevels(dl, nullptr, IMG_FORMAT_ARGB8888, nullptr, sl, nullptr, IMG_FORMAT_ARGB8888,
                     nullptr, &size, 1, IMG_BLT_BLEND, nullptr);
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// A straightforward blend: per channel (s * k + d * (15 - k)) / 15 with the same 4-bit weight.
void BM_LoopBlend8888(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    std::vector<uint32_t> src = RandomArgb(side * side), dst = RandomArgb(side * side);
    for (auto _ : state) {
        for (size_t i = 0; i < dst.size(); ++i) {
            uint32_t s = src[i], d = dst[i];
            // Scales alpha 0..255 to a weight 0..15 with rounding: 255 gives 3953 / 255 = 15, 128
            // gives 2048 / 255 = 8 and 0 gives 0.
            uint32_t sa = s >> 24, da = d >> 24, k = (15 * sa + 128) / 255;
            // The result keeps the larger of the two alphas; the weight applies to the colour
            // channels only.
            uint32_t out = (sa > da ? sa : da) << 24;
            // Blends the three colour bytes at shifts 0, 8 and 16. Adding 7 before dividing by 15
            // rounds to nearest: s = 200, d = 100, k = 8 gives 2307 / 15 = 153. The largest sum,
            // 255 * 15 + 7, still yields 255, so no channel spills into the next.
            for (int sh = 0; sh < 24; sh += 8)
                out |= ((((s >> sh) & 255) * k + ((d >> sh) & 255) * (15 - k) + 7) / 15) << sh;
            dst[i] = out;
        }
        benchmark::DoNotOptimize(dst.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// Full mip chain of an ARGB 8888 image (megapixels of level 0 per second).
void BM_MipArgb8888(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    // A full chain needs about 4/3 of the pixels of level 0. For side 256 the nine levels hold
    // 87381 pixels, and the buffer has 87385.
    std::vector<uint32_t> buf = RandomArgb(side * side * 4 / 3 + 4);
    for (size_t i = 0; i < size_t(side) * side; ++i)
        buf[i] |= 0xFF000000u;  // equal alphas: the common case
    std::vector<uint8_t*> levels;
    size_t off = 0;
    // Levels lie back to back, each half the side of the one before, down to 1x1. For side 256
    // they start at pixels 0, 65536, 81920 and so on.
    for (uint32_t s = side; s; s >>= 1) {
        levels.push_back(reinterpret_cast<uint8_t*>(buf.data() + off));
        off += size_t(s) * s;
    }
    ImgSize size{side, side};
    for (auto _ : state) {
        ImgMipGenerate(levels.data(), IMG_FORMAT_ARGB8888, &size, nullptr, 1,
                       uint32_t(levels.size()));
        benchmark::DoNotOptimize(buf.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// The same chain with a per-pixel, per-channel box filter.
void BM_LoopMipArgb8888(benchmark::State& state) {
    uint32_t side = uint32_t(state.range(0));
    // Same size and layout as in the library benchmark, so both touch the same amount of memory.
    std::vector<uint32_t> buf = RandomArgb(side * side * 4 / 3 + 4);
    for (size_t i = 0; i < size_t(side) * side; ++i) buf[i] |= 0xFF000000u;
    for (auto _ : state) {
        uint32_t* src = buf.data();
        // Stops at s = 1, which has nothing smaller to produce, so side 256 takes eight
        // reductions.
        for (uint32_t s = side; s > 1; s >>= 1) {
            // The next level starts right after the s * s pixels of this one.
            uint32_t* dst = src + size_t(s) * s;
            uint32_t n = s / 2;
            for (uint32_t y = 0; y < n; ++y)
                for (uint32_t x = 0; x < n; ++x) {
                    // The 2x2 source block for one output pixel. The registered sides are powers
                    // of two, so s is even here and the + 1 neighbours stay inside the level.
                    const uint32_t p[4] = {src[2 * y * s + 2 * x], src[2 * y * s + 2 * x + 1],
                                           src[(2 * y + 1) * s + 2 * x],
                                           src[(2 * y + 1) * s + 2 * x + 1]};
                    uint32_t out = 0;
                    for (int sh = 0; sh < 32; sh += 8) {
                        // Starting at 2 rounds the average of four to nearest: 10, 11, 11, 11 sum
                        // to 45 and give 11. The maximum, 1022 >> 2, is 255, so the result fits
                        // its byte.
                        uint32_t sum = 2;
                        for (uint32_t v : p) sum += (v >> sh) & 255;
                        out |= (sum >> 2) << sh;
                    }
                    dst[y * n + x] = out;
                }
            // Each level is made from the one just written, so the levels must be processed from
            // large to small. Level 0 is never written, so every iteration repeats the same work.
            src = dst;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    SetRate(state, uint64_t(side) * side);
}

// Begins with an arrow because it is pasted directly after a BENCHMARK(...) registration, giving
// all of them the same sides. These must stay powers of two for the halving in the mip benchmarks.
#define IMG_SIZES ->Arg(256)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)

BENCHMARK(BM_BltPack565) IMG_SIZES;
BENCHMARK(BM_LoopPack565) IMG_SIZES;
BENCHMARK(BM_BltUnpack565) IMG_SIZES;
BENCHMARK(BM_LoopUnpack565) IMG_SIZES;
BENCHMARK(BM_BltBlend8888) IMG_SIZES;
BENCHMARK(BM_LoopBlend8888) IMG_SIZES;
BENCHMARK(BM_MipArgb8888) IMG_SIZES;
BENCHMARK(BM_LoopMipArgb8888) IMG_SIZES;

}  // namespace
