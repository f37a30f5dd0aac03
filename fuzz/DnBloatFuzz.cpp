// The step-wise expansion of downloaded textures over arbitrary bytes that
// begin with the magic "HTEX", as the download front end hands them over.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/graphics/Img/DnBloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 0x10000 || std::memcmp(data, "HTEX", 4) != 0) return 0;
    Array<uint8_t> out;
    DnBloatState* state = nullptr;
    uint32_t steps = 0;
    do {
        DnBloat(uint32_t(size), data, &out, &state);
    } while (state && ++steps < 64);
    return 0;
}
