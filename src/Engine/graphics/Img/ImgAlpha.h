#pragma once
// Alpha tables shared by the blending converters: the 16 x 256 weight table W
// (W[a][x] + W[15 - a][x] == x) and the 4-bit alpha placed in an ARGB 8888
// alpha byte. Built at compile time from their formulas.

#include <array>
#include <cstdint>

namespace IImgAlpha {

constexpr std::array<std::array<uint32_t, 256>, 16> pBuildWeights() {
    std::array<std::array<uint32_t, 256>, 16> w{};
    for (uint32_t a = 0; a < 8; ++a)
        for (uint32_t x = 0; x < 256; ++x) w[a][x] = (a * x + 8) / 15;
    for (uint32_t b = 8; b < 16; ++b)
        for (uint32_t x = 0; x < 256; ++x) w[b][x] = x - w[15 - b][x];
    return w;
}

constexpr std::array<uint32_t, 16> pBuildAlpha4() {
    std::array<uint32_t, 16> t{};
    for (uint32_t k = 0; k < 16; ++k) t[k] = k * 0x11000000u;
    return t;
}

}  // namespace IImgAlpha

inline constexpr std::array<std::array<uint32_t, 256>, 16> ImgAlphaWeight =
    IImgAlpha::pBuildWeights();
inline constexpr std::array<uint32_t, 16> ImgAlpha4Bit = IImgAlpha::pBuildAlpha4();

// Blend weight (0..15) of an 8-bit source alpha.
inline uint32_t ImgAlphaBlendWeight(uint32_t alpha) { return (15 * alpha + 128) / 255; }
