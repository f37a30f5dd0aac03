/*
 * Reads and writes TGA images held in memory. ImgTgaParseHeader decides whether the data is
 * acceptable and reports format and size; ImgTgaDecode relies on that verdict and must get the
 * same data, with a level buffer of the reported size. Decoding sends each file pixel through
 * Walk, which turns file order into top-down memory order, whether the pixels come raw or in
 * packets. ImgTgaWrite goes the other way: it tries run-length packets in the output buffer itself
 * and falls back to raw rows when they save nothing.
 */
#include "Engine/graphics/Img/ImgTga.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgFile.h"
#include "Engine/graphics/Img/ImgPal.h"

namespace {

constexpr uint32_t kHeader = 18;
// Two 32-bit offsets followed by the 18 signature bytes.
constexpr uint32_t kFooter = 26;
constexpr char kSignature[18] = "TRUEVISION-XFILE.";  // with its terminating zero

// Fields are widened to 32 bits, so sums such as mapFirst + mapLength can't wrap at 16 bits.
struct Header {
    uint32_t idLength, mapType, type, mapFirst, mapLength, mapBits, width, height, depth, desc;
};

// The 18-byte header; false when the data is shorter.
bool pRead(const uint8_t* d, uint32_t size, Header* h) {
    ByteReader r(d, size);
    h->idLength = r.U8();
    h->mapType = r.U8();
    h->type = r.U8();
    h->mapFirst = r.U16();
    h->mapLength = r.U16();
    h->mapBits = r.U8();
    r.Skip(4);  // the origin
    h->width = r.U16();
    h->height = r.U16();
    h->depth = r.U8();
    h->desc = r.U8();
    return r.Ok();
}

// The footer's extension and developer area offsets (the footer must exist).
void pReadFooter(const uint8_t* data, uint32_t size, uint32_t* ext, uint32_t* dev) {
    ByteReader r(data, size);
    r.Seek(size - kFooter);
    *ext = r.U32();
    *dev = r.U32();
}

// An entry takes whole bytes: 15 bits round up to 2, so 256 such entries take 512 bytes. Without a
// map the size is 0, whatever the other map fields say.
uint64_t pMapBytes(const Header& h) {
    return (h.mapType & 1) ? uint64_t((h.mapBits + 7) / 8) * h.mapLength : 0;
}

// Letters are compared without regard to case, and the terminating zero has to match too. The size
// test comes first, so pReadFooter can subtract kFooter once this returns true.
bool pHasFooter(const uint8_t* data, uint32_t size) {
    if (size <= kFooter) return false;
    const uint8_t* s = data + size - 18;
    for (uint32_t i = 0; i < 18; ++i) {
        uint8_t c = s[i];
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        if (c != uint8_t(kSignature[i])) return false;
    }
    return true;
}

// Palette from the colour map; entries outside the map are opaque black.
void pImgTgaReadColorMap(uint32_t* palette, ByteReader map, uint32_t first, uint32_t length,
                         uint32_t bits) {
    ASSERTMSG(bits == 15 || bits == 16 || bits == 24 || bits == 32,
              "ImgTga: colour map entry size");
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u;
    for (uint32_t k = 0; k < length && first + k < 256; ++k) {
        uint32_t c;
        if (bits <= 16) {
            uint32_t v = map.U16();
            // Repeating the top bits at the bottom spreads 0..31 over the full 0..255: 31 becomes
            // 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
            auto widen = [](uint32_t x) { return (x << 3) | (x >> 2); };
            uint32_t alpha = bits == 15 || (v & 0x8000) ? 0xFFu : 0u;
            c = alpha << 24 | widen((v >> 10) & 31) << 16 | widen((v >> 5) & 31) << 8 |
                widen(v & 31);
        } else if (bits == 24) {
            uint8_t e[3];
            map.Bytes(e, 3);
            c = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        } else {
            c = map.U32();
        }
        palette[first + k] = c;
    }
}

// One pixel's bytes from the source; bytes past its end read as 0.
void pPixel(ByteReader& src, uint8_t* out, uint32_t bpp) {
    for (uint32_t i = 0; i < bpp; ++i) out[i] = src.U8();
}

// Destination walk: file pixel k goes to its place in the top-down image.
struct Walk {
    uint8_t* base;
    uint32_t width, height, bpp;
    bool topFirst, rightToLeft;
    // k counts pixels in file order. In a 4 x 3 image with neither flag set, k = 0 gives row 2,
    // column 0, which is pixel 8 in memory; with rightToLeft it gives column 3, pixel 11.
    uint8_t* At(uint64_t k) const {
        uint32_t r = uint32_t(k / width), c = uint32_t(k % width);
        uint32_t row = topFirst ? r : height - 1 - r;
        uint32_t col = rightToLeft ? width - 1 - c : c;
        return base + (uint64_t(row) * width + col) * bpp;
    }
};

// Pixels k to the end once a run-length source is used up: they read as 0.
// A short file may declare a large image; the rest is filled at once, not
// read byte by byte.
void pZeroRest(const Walk& walk, uint64_t k, uint64_t n) {
    if (k == 0) {
        std::memset(walk.base, 0, size_t(n * walk.bpp));
        return;
    }
    // Once some pixels are placed, the remaining ones need not be one block after the last, as
    // rows may run upwards or columns backwards, so each is cleared at its own place.
    for (; k < n; ++k) std::memset(walk.At(k), 0, walk.bpp);
}

void pImgTgaCopyRaw(ByteReader& src, const Walk& walk) {
    const uint64_t n = uint64_t(walk.width) * walk.height;
    for (uint64_t k = 0; k < n; ++k) pPixel(src, walk.At(k), walk.bpp);
}

// Packets run on across row ends.
void pImgTgaDecodeRle(ByteReader& src, const Walk& walk) {
    const uint64_t n = uint64_t(walk.width) * walk.height;
    uint64_t k = 0;
    while (k < n) {
        if (src.Left() == 0) return pZeroRest(walk, k, n);
        uint32_t h = src.U8();
        // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats one
        // pixel 4 times, 0x03 is followed by 4 separate pixels. Each packet places at least one
        // pixel, so the loop ends, and k < n cuts off a packet that would run past the image.
        uint32_t count = (h & 127) + 1;
        if (h >= 128) {
            uint8_t pixel[4];
            pPixel(src, pixel, walk.bpp);
            for (uint32_t i = 0; i < count && k < n; ++i, ++k)
                std::memcpy(walk.At(k), pixel, walk.bpp);
        } else {
            for (uint32_t i = 0; i < count && k < n; ++i, ++k) pPixel(src, walk.At(k), walk.bpp);
        }
    }
}

// Pixel k of the bottom-up walk of a top-down image.
inline const uint8_t* pPixelUp(const uint8_t* image, uint32_t w, uint32_t h, uint32_t bpp,
                               uint64_t k) {
    uint64_t r = k / w, c = k % w;
    return image + ((h - 1 - r) * w + c) * bpp;
}

// Encodes bottom row first into out[0..space); returns the bytes written, or
// space + 1 when the encoding does not fit.
uint64_t pImgTgaEncodeRle(uint8_t* out, uint64_t space, const uint8_t* image, uint32_t w,
                          uint32_t h, uint32_t bpp) {
    const uint64_t n = uint64_t(w) * h;
    uint64_t pos = 0, k = 0;
    // While a raw packet is open its header byte is raised in place for each added pixel. A run
    // closes it, because later bytes would no longer follow its pixels.
    uint64_t rawHeader = ~uint64_t(0);  // position of the open raw packet's header
    while (k < n) {
        const uint8_t* p = pPixelUp(image, w, h, bpp, k);
        uint32_t followers = 0;
        while (followers < 127 && k + 1 + followers < n &&
               std::memcmp(pPixelUp(image, w, h, bpp, k + 1 + followers), p, bpp) == 0)
            ++followers;
        // Two equal pixels already make a run. With one byte per pixel, 5 5 7 8 becomes 129 5,
        // then 1 7 8. A header covers at most 128 pixels, so 200 equal ones give headers 255 and
        // 199.
        if (followers) {
            if (pos + 1 + bpp > space) return space + 1;
            out[pos] = uint8_t(128 + followers);
            std::memcpy(out + pos + 1, p, bpp);
            pos += 1 + bpp;
            rawHeader = ~uint64_t(0);
            k += 1 + followers;
            continue;
        }
        // 127 stands for 128 pixels, the most a raw packet can hold; the next single pixel then
        // opens a new one.
        if (rawHeader != ~uint64_t(0) && out[rawHeader] < 127) {
            if (pos + bpp > space) return space + 1;
            ++out[rawHeader];
        } else {
            if (pos + 1 + bpp > space) return space + 1;
            rawHeader = pos;
            out[pos++] = 0;
        }
        std::memcpy(out + pos, p, bpp);
        pos += bpp;
        ++k;
    }
    return pos;
}

void pImgTgaCopyRowsUp(uint8_t* out, const uint8_t* image, uint32_t w, uint32_t h, uint32_t bpp) {
    const uint64_t row = uint64_t(w) * bpp;
    for (uint32_t r = 0; r < h; ++r)
        std::memcpy(out + r * row, image + (uint64_t(h) - 1 - r) * row, size_t(row));
}

}  // namespace

// Returns 1 only for data the decoder can handle, and writes the outputs only then. The low three
// bits of the type choose mapped, true-colour or grey, and bit 3 marks run-length packets.
uint32_t ImgTgaParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels) {
    Header h;
    if (!pRead(data, size, &h)) return 0;
    const uint32_t kind = h.type & 7;
    if (kind == 1) {
        if (!(h.mapType & 1) || h.depth != 8) return 0;
    } else if (kind == 2) {
        if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
            return 0;
    } else if (kind == 3) {
        if (h.depth != 8) return 0;
    } else {
        return 0;
    }
    if (h.mapType & 1) {
        // The palette has 256 entries, so the map must end within it; first 16 with length 240
        // just fits.
        if (h.mapLength == 0 || h.mapFirst + h.mapLength > 256) return 0;
        if (h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32) return 0;
    }
    // A run-length file of a few bytes could otherwise demand a huge image.
    if (h.width == 0 || h.height == 0 || h.width > IMG_FILE_MAX_SIDE ||
        h.height > IMG_FILE_MAX_SIDE)
        return 0;
    // The size of packed pixels isn't known before decoding, so they count as 0 here. A raw 2 x 2
    // image at 24 bits without ID or map needs 18 + 12 = 30 bytes, or 56 with a footer.
    const uint64_t pixels = (h.type & 8) ? 0 : uint64_t((h.depth + 7) / 8) * h.width * h.height;
    const uint64_t need = kHeader + h.idLength + pMapBytes(h) + pixels;
    if (need > size) return 0;
    if (pHasFooter(data, size)) {
        if (need + kFooter > size) return 0;
        uint32_t ext, dev;
        pReadFooter(data, size, &ext, &dev);
        if (ext > size || dev > size) return 0;
        // Offset 0 means the area is absent. Any other offset must lie behind the bytes already
        // accounted for, since ImgTgaDecode ends the pixel data at the nearer area.
        if ((ext != 0 && ext < need) || (dev != 0 && dev < need)) return 0;
    }
    ImgFormat f;
    if (kind == 1) {
        f = IMG_FORMAT_P8;
    } else if (h.depth == 32) {
        f = IMG_FORMAT_ARGB8888;
    } else if (h.depth == 24) {
        f = IMG_FORMAT_RGB888;
    } else if (h.depth == 16) {
        f = h.desc ? IMG_FORMAT_ARGB1555 : IMG_FORMAT_RGB555;
    } else if (h.depth == 15) {
        f = IMG_FORMAT_RGB555;
    } else {
        // The low four bits of desc give the number of alpha bits, which is what tells an alpha
        // image from a grey one at the same depth.
        f = (h.desc & 15) == 8 ? IMG_FORMAT_A8 : IMG_FORMAT_L8;
    }
    *format = f;
    imgSize->width = h.width;
    imgSize->height = h.height;
    *levels = 1;
    return 1;
}

void ImgTgaDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ASSERTMSG(levels == 1, "ImgTga: a TGA file holds one level");
    Header h;
    pRead(data, size, &h);  // the header was checked when the file was probed
    const uint64_t mapAt = kHeader + h.idLength;
    const uint64_t start = mapAt + pMapBytes(h);
    // A palette may be asked for only when the file states a valid map entry size, as the map
    // reader asserts it.
    if (palette) {
        ByteReader r(data, size);
        r.Skip(mapAt);
        pImgTgaReadColorMap(palette, r.Sub(pMapBytes(h)), h.mapFirst, h.mapLength, h.mapBits);
    }
    // The pixel data stops at the footer or at the earlier of the two areas before it, so a short
    // run-length stream ends there and doesn't take their bytes for packets.
    uint64_t end = size;
    if (pHasFooter(data, size)) {
        end = size - kFooter;
        uint32_t ext, dev;
        pReadFooter(data, size, &ext, &dev);
        if (ext && ext < end) end = ext;
        if (dev && dev < end) end = dev;
    }
    // The pixel bytes lie in [start, end).
    ByteReader src(data, size_t(end));
    src.Skip(start);
    Walk walk{levelTable[0],        imgSize->width,
              imgSize->height,      ImgFormatGetBits(format) / 8,
              (h.desc & 0x20) != 0, (h.desc & 0x10) != 0};
    if (h.type & 8)
        pImgTgaDecodeRle(src, walk);
    else
        pImgTgaCopyRaw(src, walk);
}

// Each refusal comes before out is cleared, so a return of 0 leaves the caller's array as it was.
uint32_t ImgTgaWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (levels != 1) return 0;
    if (format != IMG_FORMAT_ARGB8888 && format != IMG_FORMAT_ARGB1555 &&
        format != IMG_FORMAT_RGB888 && format != IMG_FORMAT_RGB555 && format != IMG_FORMAT_L8 &&
        format != IMG_FORMAT_A8 && format != IMG_FORMAT_P8)
        return 0;
    const uint32_t w = imgSize->width, h = imgSize->height;
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF) return 0;  // sides are 16-bit fields
    const uint32_t bits = ImgFormatGetBits(format), bpp = bits / 8;
    const uint64_t pixelBytes = uint64_t(w) * h * bpp;
    const bool p8 = format == IMG_FORMAT_P8;
    ASSERTMSG(!p8 || palette, "ImgTga: P 8 needs its palette");
    const uint32_t mapBits = p8 ? (ImgPalHasAlpha(palette) ? 32 : 24) : 0;
    const uint32_t mapBytes = p8 ? 256 * mapBits / 8 : 0;
    // Room for the raw form, the largest that is kept, summed in 64 bits so the limit test sees
    // the true size. A 2 x 2 P 8 image with an opaque palette takes 18 + 768 + 4 + 26 = 816 bytes.
    const uint64_t total = kHeader + mapBytes + pixelBytes + kFooter;
    if (total >= MEM_SIZE_LIMIT) return 0;
    out->Clear();
    out->GrowCount(uint32_t(total), true);
    uint8_t* d = out->Data();
    ByteStore16(d + 12, w);
    ByteStore16(d + 14, h);
    d[16] = uint8_t(bits);
    uint8_t type;
    if (p8) {
        d[1] = 1;
        type = 1;
        ByteStore16(d + 5, 256);
        d[7] = uint8_t(mapBits);
        d[17] = 8;
        uint8_t* m = d + kHeader;
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = palette[i];
            *m++ = uint8_t(c);
            *m++ = uint8_t(c >> 8);
            *m++ = uint8_t(c >> 16);
            if (mapBits == 32) *m++ = uint8_t(c >> 24);
        }
    } else {
        type = bits > 8 ? 2 : 3;
        d[17] = uint8_t(ImgFormatGetAlphaBits(format));
    }
    uint8_t* pix = d + kHeader + mapBytes;
    // The encoder may spill into the footer's room, as the footer is written afterwards. A result
    // of pixelBytes or more, including the space + 1 of a failed attempt, is overwritten by the
    // raw rows.
    const uint64_t space = pixelBytes + kFooter;
    uint64_t encoded = pImgTgaEncodeRle(pix, space, levelTable[0], w, h, bpp);
    uint64_t dataBytes;
    if (encoded < pixelBytes) {
        type |= 8;
        dataBytes = encoded;
    } else {
        pImgTgaCopyRowsUp(pix, levelTable[0], w, h, bpp);
        dataBytes = pixelBytes;
    }
    d[2] = type;
    uint8_t* footer = pix + dataBytes;
    // Two zero offsets: no extension and no developer area.
    std::memset(footer, 0, 8);
    std::memcpy(footer + 8, kSignature, 18);
    // The array was sized for raw pixels; this drops the bytes that packing saved.
    out->SetCount(uint32_t(kHeader + mapBytes + dataBytes + kFooter));
    return 1;
}
