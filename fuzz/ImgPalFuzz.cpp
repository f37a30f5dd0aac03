// Palette matching over arbitrary palettes (little-endian ARGB words, the
// rest zero): the inverse table, read through, and the alpha question.
#include <cstddef>
#include <cstdint>

#include "Engine/graphics/Img/ImgPal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    uint32_t palette[256] = {};
    for (size_t i = 0; i + 3 < size; i += 4)
        palette[i / 4] = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 |
                         uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24;
    ImgPalHasAlpha(palette);
    ImgPalInverse* inverse = ImgPalCreateInverse(palette);
    if (inverse == nullptr) __builtin_trap();
    volatile uint32_t sum = 0;
    for (uint32_t i = 0; i < IMG_PAL_INVERSE_BYTES; ++i) sum = sum + inverse[i];
    ImgPalFreeInverse(inverse);
    return 0;
}
