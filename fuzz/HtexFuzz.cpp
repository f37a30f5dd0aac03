// Probe and decoder of HTEX/HTTX textures over arbitrary bytes: every file the
// probe accepts must decode into an image allocated for what it reported.
#include <cstddef>
#include <cstdint>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgHtex.h"
#include "Engine/graphics/Img/ImgMem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    ImgFormat format;
    ImgSize imgSize;
    uint32_t levels;
    if (!ImgHtexProbe(data, uint32_t(size), &format, &imgSize, &levels)) return 0;
    ImgImage* image = ImgImageAlloc(format, &imgSize, levels, nullptr);
    if (!image) return 0;
    ImgHtexDecode(data, uint32_t(size), format, &imgSize, levels, image, nullptr);
    MemFree(image);
    return 0;
}
