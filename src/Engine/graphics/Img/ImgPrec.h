#pragma once
// Precision tables: widen or narrow one colour channel between 4, 5, 6 and 8
// bits. Widening replicates the top bits; narrowing rounds so that a widened
// value narrows back to itself. The tables are built at compile time from
// their formulas, so they cannot drift from them.

#include <array>
#include <cstdint>

namespace IImgPrec {

template <uint32_t N, class F>
constexpr std::array<uint8_t, N> pBuild(F f) {
    std::array<uint8_t, N> t{};
    for (uint32_t x = 0; x < N; ++x) t[x] = static_cast<uint8_t>(f(x));
    return t;
}

}  // namespace IImgPrec

inline constexpr std::array<uint8_t, 16> ImgPrec4To5 =
    IImgPrec::pBuild<16>([](uint32_t x) { return 2 * x + (x >> 3); });
inline constexpr std::array<uint8_t, 16> ImgPrec4To6 =
    IImgPrec::pBuild<16>([](uint32_t x) { return 4 * x + (x >> 2); });
inline constexpr std::array<uint8_t, 16> ImgPrec4To8 =
    IImgPrec::pBuild<16>([](uint32_t x) { return 17 * x; });
inline constexpr std::array<uint8_t, 32> ImgPrec5To4 =
    IImgPrec::pBuild<32>([](uint32_t x) { return (x - (x >> 4) + 1) >> 1; });
inline constexpr std::array<uint8_t, 32> ImgPrec5To6 =
    IImgPrec::pBuild<32>([](uint32_t x) { return 2 * x + (x >> 4); });
inline constexpr std::array<uint8_t, 32> ImgPrec5To8 =
    IImgPrec::pBuild<32>([](uint32_t x) { return 8 * x + (x >> 2); });
inline constexpr std::array<uint8_t, 64> ImgPrec6To4 =
    IImgPrec::pBuild<64>([](uint32_t x) { return (x - (x >> 4) + 2) >> 2; });
inline constexpr std::array<uint8_t, 64> ImgPrec6To5 =
    IImgPrec::pBuild<64>([](uint32_t x) { return (x - (x >> 5) + 1) >> 1; });
inline constexpr std::array<uint8_t, 64> ImgPrec6To8 =
    IImgPrec::pBuild<64>([](uint32_t x) { return 4 * x + (x >> 4); });
inline constexpr std::array<uint8_t, 256> ImgPrec8To4 =
    IImgPrec::pBuild<256>([](uint32_t x) { return (x - (x >> 4) + 8) >> 4; });
inline constexpr std::array<uint8_t, 256> ImgPrec8To5 =
    IImgPrec::pBuild<256>([](uint32_t x) { return (x - (x >> 5) + 4) >> 3; });
inline constexpr std::array<uint8_t, 256> ImgPrec8To6 =
    IImgPrec::pBuild<256>([](uint32_t x) { return (x - (x >> 6) + 2) >> 2; });

// Widens a channel of 1, 4, 5, 6 or 8 bits to 8 bits; an absent channel (0 bits) reads as 255.
inline uint32_t ImgPrecWiden(uint32_t value, uint32_t bits) {
    switch (bits) {
        case 0:
            return 255;
        case 1:
            return value ? 255 : 0;
        case 4:
            return ImgPrec4To8[value & 15];
        case 5:
            return ImgPrec5To8[value & 31];
        case 6:
            return ImgPrec6To8[value & 63];
        default:
            return value & 255;
    }
}

// Narrows an 8-bit channel to 1, 4, 5, 6 or 8 bits; 0 bits gives 0.
inline uint32_t ImgPrecNarrow(uint32_t value, uint32_t bits) {
    switch (bits) {
        case 0:
            return 0;
        case 1:
            return (value >> 7) & 1;
        case 4:
            return ImgPrec8To4[value & 255];
        case 5:
            return ImgPrec8To5[value & 255];
        case 6:
            return ImgPrec8To6[value & 255];
        default:
            return value & 255;
    }
}
