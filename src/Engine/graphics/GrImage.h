#pragma once
// The engine's door to the image files: decoding a file held in memory by
// its signature, and writing an image by the file name's extension. The
// codecs themselves live in the image library and serve by default: its
// readers in probe order (HTEX and HTTX, DDS, BMP, DCX, PCX, PSD, then TGA,
// which has no signature) and its writers by extension ("htex", "httx",
// "bmp", "dcx", "dds", "jpg", "pcx", "psd", "raw", "rle", "tga"). Tests may
// install tables of their own (GrImageSetCodecs).
//
//   uint8_t* image; uint32_t format, size[2], levels;
//   if (GrImageDecode(n, bytes, &image, nullptr, &format, size, &levels)) ...
//   GrImageSaveFile(u"shot.jpg", image, nullptr, format, size, levels);
//   MemFree(image);

#include <cstdint>

#include "Base/rtl/Array.h"

// One decoder. probe reads the header: format (< 23), size and level count,
// or false. decode fills a block laid out by ImgImageAlloc for what probe
// reported (palette: 1024 bytes, given for format 13 only).
struct GrImageDecoder {
    const char* name;
    bool (*probe)(const void* data, uint32_t dataSize, uint32_t* format, uint32_t size[2],
                  uint32_t* levels);
    bool (*decode)(const void* data, uint32_t dataSize, uint32_t format, const uint32_t size[2],
                   uint32_t levels, uint8_t* image, uint8_t* palette);
};

// One writer: encodes the image block (palette given for format 13) by
// appending to out; false when it cannot.
struct GrImageWriter {
    const char* extension;  // lower case, without the dot
    bool (*write)(const uint8_t* image, const uint8_t* palette, uint32_t format,
                  const uint32_t size[2], uint32_t levels, Array<uint8_t>* out);
};

// Installs the tables (kept by address); a null table restores the image
// library's own.
void GrImageSetCodecs(const GrImageDecoder* decoders, uint32_t decoderCount,
                      const GrImageWriter* writers, uint32_t writerCount);

// Decodes a whole file held in memory. Every output may be null, but a
// palette without the image is refused. A palettized file whose palette is
// not asked for comes out as ARGB 8888 when a palette entry is not opaque,
// else RGB 888. The image (MemFree) and the palette live in one block.
bool GrImageDecode(uint32_t dataSize, const void* data, uint8_t** image, uint8_t** palette,
                   uint32_t* format, uint32_t size[2], uint32_t* levels);
// Encodes by the extension of fileName into buffer (emptied first, growth
// step 65536). False for an unknown extension or a failed encoder.
bool GrImageSaveMemory(Array<uint8_t>* buffer, const char16_t* fileName, const void* image,
                       const uint8_t* palette, uint32_t format, const uint32_t size[2],
                       uint32_t levels);
// The same, then creates the file and writes the bytes.
bool GrImageSaveFile(const char16_t* fileName, const void* image, const uint8_t* palette,
                     uint32_t format, const uint32_t size[2], uint32_t levels);
