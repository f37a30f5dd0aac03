#pragma once
// Image files: the three functions every file format offers, the order in
// which a loader tries the formats and the writer chosen by a file name.
//
// A probe recognises a file held in memory and reports its format, size and
// stored level count; the caller allocates an image for exactly that and
// hands it to the probe's decoder, which trusts the probe's checks. A writer
// encodes an image into a byte array and sets its count to the file length,
// or returns 0 for a format or level count it does not write.
//
//   ImgFormat format; ImgSize size; uint32_t levels;
//   ImgCodecDecoder decode = ImgFileSniff(data, bytes, &format, &size, &levels);
//   if (!decode) return false;                       // not an image we read
//   uint8_t* palette;
//   ImgImage* image = ImgImageAlloc(format, &size, levels, &palette);
//   decode(data, bytes, format, &size, levels, image, (uint32_t*)palette);
//
// Files come from outside: every probe refuses sides of 0 or above
// IMG_FILE_MAX_SIDE and reports at most the full chain of its size.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

// Largest side a probe accepts: the full chain of 4096 has 13 levels, the most
// the blitter converts in one call.
constexpr uint32_t IMG_FILE_MAX_SIDE = 4096;

using ImgCodecProbe = uint32_t (*)(const uint8_t* data, uint32_t dataSize, ImgFormat* format,
                                   ImgSize* size, uint32_t* levels);
using ImgCodecDecoder = void (*)(const uint8_t* data, uint32_t dataSize, ImgFormat format,
                                 const ImgSize* size, uint32_t levels, uint8_t** levelTable,
                                 uint32_t* palette);
using ImgCodecWriter = uint32_t (*)(uint8_t* const* levelTable, const uint32_t* palette,
                                    ImgFormat format, const ImgSize* size, uint32_t levels,
                                    Array<uint8_t>* out);

struct ImgCodec {
    const char* name;
    ImgCodecProbe probe;
    ImgCodecDecoder decode;
};

// The readers in the order a loader offers a file to them: HTEX/HTTX, DDS,
// BMP, DCX, PCX, PSD, TGA (last, since its header has no signature).
constexpr uint32_t IMG_SNIFF_COUNT = 7;
extern const ImgCodec ImgSniffOrder[IMG_SNIFF_COUNT];

// The decoder of the first probe that accepts the data, or null.
ImgCodecDecoder ImgFileSniff(const uint8_t* data, uint32_t dataSize, ImgFormat* format,
                             ImgSize* size, uint32_t* levels);

// Extension of a file name: the text after the last '.' of its last path
// part, or the whole name when it has none.
const char16_t* ImgFileGetExtension(const char16_t* name);

// The writer for a name's extension (A-Z case ignored), or null.
ImgCodecWriter ImgFileFindWriter(const char16_t* name);

// Encodes an image into out for the writer the name chooses: out's count
// starts at 0 with a growth step of 65536; a level count of 0 or above the
// full chain means the full chain. 0 when no writer takes the name or the
// writer refuses.
uint32_t ImgFileEncode(const char16_t* name, uint8_t* const* levelTable, const uint32_t* palette,
                       ImgFormat format, const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
