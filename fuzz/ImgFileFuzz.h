// Shared body of the image file fuzz targets: every file a probe accepts must
// decode, without reading or writing outside its buffers, into an image
// allocated for exactly what the probe reported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgMem.h"

inline void ImgFuzzDecode(ImgCodecDecoder decode, const uint8_t* data, uint32_t size,
                          ImgFormat format, const ImgSize& imgSize, uint32_t levels) {
    uint8_t* palette = nullptr;
    ImgImage* image =
        ImgImageAlloc(format, &imgSize, levels, format == IMG_FORMAT_P8 ? &palette : nullptr);
    if (!image) return;
    decode(data, size, format, &imgSize, levels, image, reinterpret_cast<uint32_t*>(palette));
    MemFree(image);
}

inline int ImgFuzzOne(ImgCodecProbe probe, ImgCodecDecoder decode, const uint8_t* data,
                      size_t size) {
    if (size > 0x100000) return 0;
    ImgFormat format;
    ImgSize imgSize;
    uint32_t levels;
    if (!probe(data, uint32_t(size), &format, &imgSize, &levels)) return 0;
    ImgFuzzDecode(decode, data, uint32_t(size), format, imgSize, levels);
    return 0;
}
