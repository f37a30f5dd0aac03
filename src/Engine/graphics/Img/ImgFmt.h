#pragma once
// Pixel formats of the image library: ids, flags, channel widths, masks and
// the single-pixel converter between packed formats.

#include <cstdint>

using ImgFormat = uint32_t;

// Format ids; they are stored in files and shared with the graphics engine.
enum : uint32_t {
    IMG_FORMAT_ARGB8888 = 0,
    IMG_FORMAT_XRGB8888 = 1,
    IMG_FORMAT_ARGB4444 = 2,
    IMG_FORMAT_ARGB1555 = 3,
    IMG_FORMAT_RGB888 = 4,
    IMG_FORMAT_RGB565 = 5,
    IMG_FORMAT_RGB555 = 6,
    IMG_FORMAT_R32F = 7,
    IMG_FORMAT_AL88 = 8,
    IMG_FORMAT_AL44 = 9,
    IMG_FORMAT_AL8 = 10,
    IMG_FORMAT_L8 = 11,
    IMG_FORMAT_A8 = 12,
    IMG_FORMAT_P8 = 13,
    IMG_FORMAT_VU88 = 14,
    IMG_FORMAT_DXT1 = 15,
    IMG_FORMAT_DXT2 = 16,
    IMG_FORMAT_DXT3 = 17,
    IMG_FORMAT_DXT4 = 18,
    IMG_FORMAT_DXT5 = 19,
    IMG_FORMAT_DXTA = 20,
    IMG_FORMAT_DXTL = 21,
    IMG_FORMAT_DXTN = 22,
    IMG_FORMAT_COUNT = 23,
    IMG_FORMAT_NONE = 23,  // "no format": what every failed lookup answers
};

// Flag bits of a format.
enum : uint32_t {
    IMG_FMT_BLOCK = 0x001,
    IMG_FMT_CHANNELS = 0x002,
    IMG_FMT_LUMINANCE = 0x004,
    IMG_FMT_PALETTE = 0x008,
    IMG_FMT_COLOR = 0x010,
    IMG_FMT_ALPHA = 0x020,
    IMG_FMT_ALPHA_1BIT = 0x040,
    IMG_FMT_ALPHA_GRADED = 0x080,
    IMG_FMT_SINGLE_CHANNEL = 0x100,
    IMG_FMT_NORMAL = 0x200,
    IMG_FMT_SIGNED = 0x400,
};

struct ImgSize {
    uint32_t width;
    uint32_t height;
};

// Channel widths in bits, in packing order from bit 0 upwards.
struct ImgChannelBits {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;
};

uint32_t ImgFormatGetFlags(ImgFormat format);
uint32_t ImgFormatGetBits(ImgFormat format);
uint32_t ImgFormatGetAlphaBits(ImgFormat format);
const ImgChannelBits& ImgFormatGetChannelBits(ImgFormat format);
ImgSize* ImgFormatGetBlockSize(ImgSize* out, ImgFormat format);
void ImgFormatGetMasks(uint32_t masks[4], ImgFormat format);
const char16_t* ImgFormatGetName(ImgFormat format);
ImgFormat ImgFormatFromMasks(const uint32_t masks[4], uint32_t luminance);
uint32_t ImgFormatConvertPixel(ImgFormat dst, ImgFormat src, uint32_t pixel);
