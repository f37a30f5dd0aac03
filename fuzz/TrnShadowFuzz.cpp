// The terrain's shadow mask code over outside bytes: a code that decodes
// into a 272 x 272 mask codes back into bytes that decode to the same mask,
// and the encoder never writes past the end it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Map/TrnCodecShadow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<uint8_t> mask(9248, 0x5A);
    if (!TrnCodecShadowDecode(uint32_t(size), data, mask.data(), 272, 34, 272)) return 0;
    // Every row alternates at most once a bit: 272 rows of at most 273 bytes.
    std::vector<uint8_t> code(272 * 273 + 16, 0xEE);
    uint32_t written = 0;
    if (!TrnCodecShadowEncode(mask.data(), 272, 34, 272, code.data(), code.data() + 272 * 273,
                              &written))
        __builtin_trap();
    for (size_t i = 272 * 273; i < code.size(); ++i)
        if (code[i] != 0xEE) __builtin_trap();
    std::vector<uint8_t> back(9248, 0xA5);
    if (!TrnCodecShadowDecode(written, code.data(), back.data(), 272, 34, 272)) __builtin_trap();
    if (std::memcmp(back.data(), mask.data(), mask.size()) != 0) __builtin_trap();
    return 0;
}
