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

// ---- Blocks, conversion and processing ----------------------------------------
// An image travels as the address of its block (the level table of ImgMem);
// its format, size and level count travel beside it. Blit flags: bit 0
// blending, bit 1 preserve alpha, bit 2 preserve colour.

// New block for levels (0, or more than the chain, means the whole chain) of
// a format below 23; *outPalette (when given) receives the 1024-byte palette
// for the palettized format and null for any other. Null for a zero side.
uint8_t* GrImageAlloc(uint32_t format, const uint32_t size[2], uint32_t levels,
                      uint8_t** outPalette);

// Converts the first levels of src into dst, both of the given size. A
// palettized format needs its palette (asserted).
void GrImageBlt(void* dst, const uint8_t* dstPalette, uint32_t dstFormat, const void* src,
                const uint8_t* srcPalette, uint32_t srcFormat, const uint32_t size[2],
                uint32_t levels, uint32_t flags);

// Converts the rectangle srcRect {x, y, width, height} of src to dstPos of
// dst in min(levels, both chains) levels. Both sizes must be powers of two,
// and with a block-compressed destination every position and size a
// multiple of 4 (asserted).
void pGrImageBlt(void* dst, const uint8_t* dstPalette, uint32_t dstFormat, const uint32_t dstPos[2],
                 const uint32_t dstSize[2], const void* src, const uint8_t* srcPalette,
                 uint32_t srcFormat, const uint32_t srcRect[4], const uint32_t srcSize[2],
                 uint32_t levels, uint32_t flags);

// Opens the file (an archive name or a disk path, FileOpen), decodes its
// whole data with GrImageDecode and closes it.
bool GrImageLoadFile(const char16_t* fileName, uint8_t** image, uint32_t openFlags,
                     uint8_t** palette, uint32_t* format, uint32_t size[2], uint32_t* levels);

// A DDS file that declares a cube map: all six faces decoded into a new
// cube block (ImgCubeAlloc). False for any other data.
bool GrImageDecodeDdsCube(uint32_t dataSize, const void* data, uint8_t** image, uint32_t* format,
                          uint32_t size[2], uint32_t* levels);

// Data of at least 4 bytes that begins with the HTEX signature, decoded by
// the HTEX reader into a new block; false for any other data.
bool GrImageDecodeHtex(uint32_t dataSize, const void* data, uint8_t** image, uint32_t* format,
                       uint32_t size[2], uint32_t* levels);

// Resizes level 0 of src into level 0 of dst through ARGB 8888 with the
// cubic scaler; filter is its sharpness (1 for resizing, 0 for halving).
void GrImageScale(void* dst, uint8_t* dstPalette, uint32_t dstFormat, const uint32_t dstSize[2],
                  const void* src, const uint8_t* srcPalette, uint32_t srcFormat,
                  const uint32_t srcSize[2], uint32_t filter);

// Fills levels firstLevel (at least 1) to lastLevel - 1 of the image, each
// filtered down from the level above; lastLevel 0 or past the chain means
// the end of the chain. Returns lastLevel so resolved, or the chain length
// when there was nothing to do (firstLevel >= lastLevel).
uint32_t GrImageGenerateMips(void* image, uint8_t* palette, uint32_t format, uint32_t width,
                             uint32_t height, uint32_t firstLevel, uint32_t lastLevel,
                             uint32_t filter);
