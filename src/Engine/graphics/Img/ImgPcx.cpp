/*
 * Reads and writes PCX images with one byte per channel. ImgPcxParseHeader decides whether the
 * data is supported and reports format and size; ImgPcxDecode relies on those checks and fills a
 * buffer that the caller has sized from them. ImgPcxWrite produces a complete file in an array. In
 * the file each line holds its planes one after another, red first, while pixels in memory are
 * interleaved with blue first; both run-length routines convert between the two orders.
 */
#include "Engine/graphics/Img/ImgPcx.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgFile.h"

namespace {

constexpr uint32_t kHeader = 128;
constexpr uint32_t kPalette = 769;  // the marker 12 and 256 entries of red, green, blue
constexpr uint8_t kPaletteMarker = 12;

// The fields are widened to 32 bits, so that a width of 65535 - 0 + 1 = 65536 does not wrap.
struct Header {
    uint8_t maker, version, encoding, bits;
    uint32_t x0, y0, x1, y1;
    uint8_t reserved;
    uint32_t planes, lineBytes, paletteInfo;
    uint32_t width, height;
};

// The fields of the 128-byte header; false when the data is shorter.
bool pRead(const uint8_t* d, uint32_t size, Header* h) {
    ByteReader all(d, size);
    ByteReader r = all.Sub(kHeader);
    h->maker = r.U8();
    h->version = r.U8();
    h->encoding = r.U8();
    h->bits = r.U8();
    h->x0 = r.U16();
    h->y0 = r.U16();
    h->x1 = r.U16();
    h->y1 = r.U16();
    r.Skip(52);  // resolution and the 16-colour palette
    h->reserved = r.U8();
    h->planes = r.U8();
    h->lineBytes = r.U16();
    h->paletteInfo = r.U16();
    // Wraps when x1 lies below x0; ImgPcxParseHeader compares the corners before it uses the
    // sizes.
    h->width = h->x1 - h->x0 + 1;
    h->height = h->y1 - h->y0 + 1;
    return r.Ok();
}

// Scan lines, planes within a line; runs are cut at the end of a plane's line.
void pImgPcxDecodeRle(const uint8_t* data, uint64_t at, uint64_t end, uint8_t* image, uint32_t w,
                      uint32_t h, uint32_t planes) {
    // The packed bytes lie in [at, end); reads past them give 0.
    ByteReader packed(data, size_t(end));
    packed.Skip(at);
    auto next = [&]() -> uint8_t { return packed.U8(); };
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = image + uint64_t(y) * w * planes;
        for (uint32_t p = 0; p < planes; ++p) {
            // Plane 0 is red and lands in the last byte of the pixel: three planes go to offsets
            // 2, 1 and 0.
            uint8_t* out = row + (planes - 1 - p);
            uint32_t x = 0;
            while (x < w) {
                uint8_t b = next();
                uint32_t count = 1;
                // Two set top bits mark a run with its length in the low 6 bits: C3 20 gives three
                // pixels of 20. Length 0 takes two bytes and writes nothing. Past the end b is 0,
                // a single pixel, so the loop still finishes.
                if ((b & 0xC0) == 0xC0) {
                    count = b & 63;
                    b = next();
                }
                for (; count > 0 && x < w; --count, ++x) out[uint64_t(x) * planes] = b;
            }
        }
    }
}

// Returns the bytes written, at most two per sample, which is the bound ImgPcxWrite allocates for.
uint64_t pImgPcxEncodeRle(uint8_t* out, const uint8_t* image, uint32_t w, uint32_t h,
                          uint32_t bpp) {
    uint64_t pos = 0;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = image + uint64_t(y) * w * bpp;
        for (uint32_t p = 0; p < bpp; ++p) {
            const uint8_t* in = row + (bpp - 1 - p);
            uint32_t x = 0;
            while (x < w) {
                const uint8_t v = in[uint64_t(x) * bpp];
                uint32_t count = 1;
                while (count < 63 && x + count < w && in[uint64_t(x + count) * bpp] == v) ++count;
                // A lone value from C0 up would read as a run marker, so it gets a count of 1: C5
                // becomes C1 C5, while a lone 20 stays one byte.
                if (count > 1 || v >= 0xC0) out[pos++] = uint8_t(0xC0 + count);
                out[pos++] = v;
                x += count;
            }
        }
    }
    return pos;
}

}  // namespace

// Returns 0 for data it does not support and then leaves format, size and levels untouched.
uint32_t ImgPcxParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels) {
    Header h;
    if (!data || !pRead(data, size, &h)) return 0;
    if (h.maker != 10 || h.version < 5 || h.encoding != 1 || h.bits != 8) return 0;
    if (h.x0 > h.x1 || h.y0 > h.y1) return 0;
    if (h.reserved != 0 || (h.planes != 1 && h.planes != 3)) return 0;
    // The decoder has no step that skips padding, so a line must be exactly as long as the width.
    if (h.lineBytes != h.width || (h.paletteInfo != 1 && h.paletteInfo != 2)) return 0;
    const bool p8 = h.planes == 1 && h.paletteInfo == 1;
    // The size test has to come first, because size - kPalette would wrap for shorter data.
    if (p8 && (size < kHeader + kPalette || data[size - kPalette] != kPaletteMarker)) return 0;
    if (h.width > IMG_FILE_MAX_SIDE || h.height > IMG_FILE_MAX_SIDE) return 0;
    // At least one byte per plane and line.
    if (uint64_t(h.planes) * h.height + kHeader + (p8 ? kPalette : 0) > size) return 0;
    *format = h.planes == 3 ? IMG_FORMAT_RGB888 : p8 ? IMG_FORMAT_P8 : IMG_FORMAT_L8;
    imgSize->width = h.width;
    imgSize->height = h.height;
    *levels = 1;
    return 1;
}

void ImgPcxDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ASSERTMSG(levels == 1, "ImgPcx: a PCX file holds one level");
    Header h;
    const bool read = pRead(data, size, &h);
    ASSERTMSG(read, "ImgPcx: header not checked");
    const bool p8 = format == IMG_FORMAT_P8;
    // Ending before the trailing palette keeps short or damaged pixel data from reading it as
    // pixels.
    const uint64_t end = p8 ? size - kPalette : size;
    pImgPcxDecodeRle(data, kHeader, end, levelTable[0], imgSize->width, imgSize->height, h.planes);
    if (p8 && palette) {
        const uint8_t* pal = data + size - kPalette;
        ASSERTMSG(pal[0] == kPaletteMarker, "ImgPcx: palette marker missing");
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | uint32_t(pal[1 + 3 * i]) << 16 |
                         uint32_t(pal[2 + 3 * i]) << 8 | pal[3 + 3 * i];
    }
}

uint32_t ImgPcxWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (levels != 1) return 0;
    if (format != IMG_FORMAT_RGB888 && format != IMG_FORMAT_L8 && format != IMG_FORMAT_P8) return 0;
    const uint32_t w = imgSize->width, h = imgSize->height;
    // xmax, ymax and the bytes per line are 16-bit fields.
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0x10000) return 0;
    const uint32_t bpp = ImgFormatGetBits(format) / 8;
    const bool eightBit = bpp == 1;
    ASSERTMSG(format != IMG_FORMAT_P8 || palette, "ImgPcx: P 8 needs its palette");
    const uint64_t worst = kHeader + uint64_t(w) * h * bpp * 2 + (eightBit ? kPalette : 0);
    if (worst >= MEM_SIZE_LIMIT) return 0;
    out->Clear();
    // Header bytes not stored below, such as byte 64, which ImgPcxParseHeader requires to be 0,
    // keep what GrowCount puts there.
    out->GrowCount(uint32_t(worst), true);
    uint8_t* d = out->Data();
    d[0] = 10;
    d[1] = 5;
    d[2] = 1;
    d[3] = 8;
    ByteStore16(d + 8, w - 1);
    ByteStore16(d + 10, h - 1);
    ByteStore16(d + 12, 72);
    ByteStore16(d + 14, 72);
    d[65] = uint8_t(bpp);
    // Stores w itself and not w - 1, hence the limit of 65535 for the width but 65536 for the
    // height.
    ByteStore16(d + 66, w);
    ByteStore16(d + 68, format == IMG_FORMAT_L8 ? 2 : 1);
    uint64_t at = kHeader + pImgPcxEncodeRle(d + kHeader, levelTable[0], w, h, bpp);
    if (eightBit) {
        uint8_t* pal = d + at;
        pal[0] = kPaletteMarker;
        for (uint32_t i = 0; i < 256; ++i) {
            // L 8 gets a grey ramp, entry 5 being 05 05 05; the parser tells it from P 8 by the
            // value 2 stored at offset 68.
            const uint32_t c = format == IMG_FORMAT_P8 ? palette[i] : i * 0x010101u;
            pal[1 + 3 * i] = uint8_t(c >> 16);
            pal[2 + 3 * i] = uint8_t(c >> 8);
            pal[3 + 3 * i] = uint8_t(c);
        }
        // The header's 16-colour palette repeats the last 16 entries, 240 to 255.
        std::memcpy(d + 16, pal + 1 + 3 * 240, 48);
        at += kPalette;
    }
    // Cuts the worst-case size down to the bytes used, which also makes the palette the end of the
    // file, where the parser looks for it.
    out->SetCount(uint32_t(at));
    return 1;
}
