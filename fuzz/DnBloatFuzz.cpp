// The step-wise expansion of downloaded textures over arbitrary bytes that
// begin with the magic "HTEX", as the download front end hands them over.
// Inputs stay small and images at most 256 x 256 pixels, so that a short run
// covers many inputs; the decoder's own limits are another target's.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/graphics/Img/DnBloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12 || size > 0x2000 || std::memcmp(data, "HTEX", 4) != 0) return 0;
    const uint32_t w = data[8] | data[9] << 8, h = data[10] | data[11] << 8;
    if (w > 256 || h > 256) return 0;
    Array<uint8_t> out;
    DnBloatState* state = nullptr;
    uint32_t steps = 0;
    do {
        DnBloat(uint32_t(size), data, &out, &state);
    } while (state && ++steps < 64);
    return 0;
}
