// DXT block decode and encode throughput, in megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Engine/graphics/Img/ImgBlt.h"

namespace {

// Converts one 256x256 image between ARGB 8888 and a DXT format given by the benchmark argument.
// Encoding and decoding share pRun, which repeats the conversion and reports the rate; decoding
// first encodes the image once, untimed, to get its blocks.
constexpr uint32_t kSide = 256;

// Gradients in alpha, red and green, with noise of 0 to 63 in blue. The alpha sum wraps at 256: x
// = 255, y = 1 gives alpha 0.
std::vector<uint32_t> pImage() {
    std::vector<uint32_t> img(kSide * kSide);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            img[y * kSide + x] =
                (x + y) << 24 | (x & 255) << 16 | (y & 255) << 8 | ((seed >> 24) & 63);
        }
    return img;
}

void pRun(benchmark::State& state, ImgFormat dstFormat, ImgFormat srcFormat, uint8_t* dst,
          uint8_t* src) {
    uint8_t* d[1] = {dst};
    uint8_t* s[1] = {src};
    ImgSize size{kSide, kSide};
    for (auto _ : state) {
        ImgBltLevels(d, nullptr, dstFormat, nullptr, s, nullptr, srcFormat, nullptr, &size, 1, 0,
                     nullptr);
        benchmark::DoNotOptimize(dst[0]);
    }
    state.counters["MPix/s"] = benchmark::Counter(double(kSide) * kSide * state.iterations() / 1e6,
                                                  benchmark::Counter::kIsRate);
}

void BM_DxtEncode(benchmark::State& state) {
    ImgFormat f = ImgFormat(state.range(0));
    std::vector<uint32_t> img = pImage();
    // One byte per pixel: 4096 blocks of 16 bytes fill the 65536 bytes for DXT3 and DXT5, while
    // DXT1 with 8-byte blocks uses half.
    std::vector<uint8_t> blocks(kSide * kSide);
    pRun(state, f, IMG_FORMAT_ARGB8888, blocks.data(), reinterpret_cast<uint8_t*>(img.data()));
}

void BM_DxtDecode(benchmark::State& state) {
    ImgFormat f = ImgFormat(state.range(0));
    std::vector<uint32_t> img = pImage(), out(kSide * kSide);
    std::vector<uint8_t> blocks(kSide * kSide);
    uint8_t* d[1] = {blocks.data()};
    uint8_t* s[1] = {reinterpret_cast<uint8_t*>(img.data())};
    ImgSize size{kSide, kSide};
    ImgBltLevels(d, nullptr, f, nullptr, s, nullptr, IMG_FORMAT_ARGB8888, nullptr, &size, 1, 0,
                 nullptr);
    pRun(state, IMG_FORMAT_ARGB8888, f, reinterpret_cast<uint8_t*>(out.data()), blocks.data());
}

}  // namespace

// The format travels as an integer argument and is cast back to ImgFormat in the benchmark.
BENCHMARK(BM_DxtEncode)->Arg(IMG_FORMAT_DXT1)->Arg(IMG_FORMAT_DXT3)->Arg(IMG_FORMAT_DXT5);
BENCHMARK(BM_DxtDecode)->Arg(IMG_FORMAT_DXT1)->Arg(IMG_FORMAT_DXT3)->Arg(IMG_FORMAT_DXT5);
