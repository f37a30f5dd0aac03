#pragma once
// The tests' own reading of DXT blocks, by the published block layout (apart
// from the client's image code, so a fault in one cannot hide in the other).

#include <cstdint>

// Alpha of texel i (0..15) of a DXT5 block: two reference alphas, then 3-bit
// indices; a0 > a1 interpolates six steps, else four with 0 and 255.
inline uint32_t GrTestDxt5Alpha(const uint8_t* block, uint32_t i) {
    const uint32_t a0 = block[0], a1 = block[1];
    uint64_t bits = 0;
    for (uint32_t k = 0; k < 6; ++k) bits |= uint64_t(block[2 + k]) << (8 * k);
    const uint32_t code = uint32_t(bits >> (3 * i)) & 7;
    if (code == 0) return a0;
    if (code == 1) return a1;
    if (a0 > a1) return ((8 - code) * a0 + (code - 1) * a1) / 7;
    if (code == 6) return 0;
    if (code == 7) return 255;
    return ((6 - code) * a0 + (code - 1) * a1) / 5;
}
