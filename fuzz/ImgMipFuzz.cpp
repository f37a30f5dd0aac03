// Mip-map generation for every format that has a filter: a level 0 of
// arbitrary pixels and power-of-two sides, each level in its own exactly
// sized block (packed rows, or rows padded to a pitch for packed formats).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/Img/ImgMip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 0x20000) return 0;
    const ImgFormat format = data[0] % IMG_FORMAT_COUNT;
    if (ImgFormatGetFlags(format) & IMG_FMT_PALETTE) return 0;
    if (ImgMipFind(format) == nullptr) return 0;
    const ImgSize imgSize{1u << (data[1] % 8), 1u << (data[2] % 8)};
    const bool block = (ImgFormatGetFlags(format) & IMG_FMT_BLOCK) != 0;
    const uint32_t pad = block ? 0 : data[3] % 8;
    const uint32_t count = ImgCalcMipCount(&imgSize);
    data += 4;
    size -= 4;

    std::vector<std::vector<uint8_t>> blocks(count);
    std::vector<uint8_t*> levels(count);
    std::vector<uint32_t> pitches(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t bytes = ImgCalcLevelBytes(format, &imgSize, i);
        if (pad) {
            const uint32_t w = ImgCalcLevelSide(imgSize.width, i),
                           h = ImgCalcLevelSide(imgSize.height, i);
            pitches[i] = (w * ImgFormatGetBits(format) + 7) / 8 + pad;
            bytes = uint64_t(pitches[i]) * h;
        }
        blocks[i].assign(bytes, 0xA5);
        levels[i] = blocks[i].data();
    }
    // Level 0 from the input, repeated to fill it.
    std::vector<uint8_t>& top = blocks[0];
    for (size_t i = 0; i < top.size() && size; ++i) top[i] = data[i % size];
    ImgMipGenerate(levels.data(), format, &imgSize, pad ? pitches.data() : nullptr, 1, count);
    return 0;
}
