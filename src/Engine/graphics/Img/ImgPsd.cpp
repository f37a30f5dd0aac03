/*
 * Reads and writes PSD files by their flattened image data, 8 bits per channel; resources and
 * layers are stepped over. pLayout finds the sections from their stored lengths, and both
 * ImgPsdParseHeader and ImgPsdDecode start from it. The parser also proves that the image data
 * fits, which the two decode loops depend on, as they do not check the size again. The file stores
 * whole channels one after another, so decoding scatters each into every n-th byte of the pixels,
 * and ImgPsdWrite gathers them back.
 */
#include "Engine/graphics/Img/ImgPsd.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgFile.h"

namespace {

constexpr uint32_t kHeader = 26;
constexpr uint32_t kColourTable = 768;

uint32_t pBe16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t pBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
void pPutBe16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void pPutBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Byte of a pixel that channel c fills: red, green, blue, alpha to bytes 2, 1, 0, 3.
uint32_t pChannelByte(uint32_t c, uint32_t n) {
    static const uint8_t kBytes[4] = {2, 1, 0, 3};
    return n == 1 ? 0 : kBytes[c];
}

// Where the sections of a file lie; every length is checked against the data.
struct Layout {
    uint32_t channels, height, width, mode;
    uint32_t colourMode;   // length of the colour mode data
    uint64_t compression;  // offset of the compression word
    uint64_t image;        // offset of the image data
};

// Each section length is read only after its 4 bytes are known to lie in the data. On success the
// compression word is inside the data and image is at most size, so size - image cannot wrap.
bool pLayout(const uint8_t* d, uint32_t size, Layout* l) {
    if (size < kHeader + 4) return false;
    l->channels = pBe16(d + 12);
    l->height = pBe32(d + 14);
    l->width = pBe32(d + 18);
    l->mode = pBe16(d + 24);
    l->colourMode = pBe32(d + 26);
    // Offsets are 64-bit because a stored length can be close to 2^32 and would wrap a 32-bit sum
    // past the checks.
    uint64_t at = 30 + uint64_t(l->colourMode);
    for (int section = 0; section < 2; ++section) {  // image resources, layers and masks
        if (at + 4 > size) return false;
        at += 4 + uint64_t(pBe32(d + at));
    }
    if (at + 2 > size) return false;
    l->compression = at;
    l->image = at + 2;
    return true;
}

// PackBits rows of channel c: each row takes its byte count from the table and
// a packet that runs past the count is cut there; the channel's pixel walk
// runs on from row to row and stops at the image's end.
void pImgPsdDecodeRle(const uint8_t* d, const Layout& l, uint32_t n, uint8_t* image) {
    const uint64_t pixels = uint64_t(l.width) * l.height;
    const uint8_t* counts = d + l.image;
    // The count table covers every channel of the file, not just the n that are decoded: 5
    // channels of 2 rows take 20 bytes. Channels beyond n come last in the data, so they are
    // simply not reached.
    uint64_t at = l.image + 2 * uint64_t(l.channels) * l.height;
    for (uint32_t c = 0; c < n; ++c) {
        uint8_t* out = image + pChannelByte(c, n);
        uint64_t k = 0;
        auto put = [&](uint8_t v) {
            if (k < pixels) out[k++ * n] = v;
        };
        for (uint32_t row = 0; row < l.height; ++row) {
            // Not compared with the data size here; ImgPsdParseHeader has added up the row counts
            // and checked the sum.
            const uint64_t end = at + pBe16(counts + 2 * (uint64_t(c) * l.height + row));
            while (at < end) {
                const uint8_t h = d[at++];
                if (h < 128) {
                    // A header below 128 is followed by h + 1 literal bytes: 2 copies three.
                    for (uint32_t i = 0; i <= h && at < end; ++i) put(d[at++]);
                } else if (h > 128) {
                    if (at >= end) break;
                    const uint8_t v = d[at++];
                    // A header above 128 repeats one byte 257 - h times: 254 gives three copies.
                    // The value 128 itself does nothing. Every packet stops at end, so the next
                    // row starts exactly there.
                    for (uint32_t i = 0; i < 257u - h; ++i) put(v);
                }
            }
        }
    }
}

void pImgPsdDecodeRaw(const uint8_t* d, const Layout& l, uint32_t n, uint8_t* image) {
    const uint64_t pixels = uint64_t(l.width) * l.height;
    const uint8_t* plane = d + l.image;
    // Planes have no row padding and follow each other directly, each pixels bytes long.
    for (uint32_t c = 0; c < n; ++c, plane += pixels) {
        uint8_t* out = image + pChannelByte(c, n);
        for (uint64_t k = 0; k < pixels; ++k) out[k * n] = plane[k];
    }
}

// Inverse of pImgPsdDecodeRaw, sharing its channel order; it writes pixels * n bytes.
void pImgPsdWritePlanes(uint8_t* out, const uint8_t* image, uint64_t pixels, uint32_t n) {
    for (uint32_t c = 0; c < n; ++c) {
        const uint8_t* in = image + pChannelByte(c, n);
        for (uint64_t k = 0; k < pixels; ++k) *out++ = in[k * n];
    }
}

}  // namespace

uint32_t ImgPsdParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels) {
    if (!data || size < kHeader || std::memcmp(data, "8BPS", 4) != 0) return 0;
    if (pBe16(data + 4) != 1 || pBe16(data + 22) != 8) return 0;
    Layout l;
    if (!pLayout(data, size, &l)) return 0;
    ImgFormat f;
    if (l.mode == 1) {
        // Grey files with an alpha or spot channel would need a pixel of more than one byte.
        if (l.channels != 1) return 0;
        f = IMG_FORMAT_L8;
    } else if (l.mode == 2) {
        // The length must be exactly 768, because ImgPsdDecode reads the palette at fixed offsets.
        if (l.channels != 1 || l.colourMode != kColourTable) return 0;
        f = IMG_FORMAT_P8;
    } else if (l.mode == 3) {
        if (l.channels < 3) return 0;
        // The fourth channel becomes alpha; further ones are accepted and ignored.
        f = l.channels == 3 ? IMG_FORMAT_RGB888 : IMG_FORMAT_ARGB8888;
    } else {
        return 0;
    }
    if (l.width == 0 || l.height == 0 || l.width > IMG_FILE_MAX_SIDE ||
        l.height > IMG_FILE_MAX_SIDE)
        return 0;
    // Only the channels that get decoded have to fit in the data.
    const uint32_t n = l.channels < 4 ? l.channels : 4;
    const uint32_t compression = pBe16(data + l.compression);
    const uint64_t left = size - l.image;
    if (compression == 0) {
        if (uint64_t(n) * l.width * l.height > left) return 0;
    } else if (compression == 1) {
        const uint64_t table = 2 * uint64_t(l.channels) * l.height;
        // The table has to fit before the loop below may read its counts.
        if (table > left) return 0;
        uint64_t rows = 0;
        for (uint64_t i = 0; i < uint64_t(n) * l.height; ++i) rows += pBe16(data + l.image + 2 * i);
        if (rows > left - table) return 0;
    } else {
        return 0;
    }
    *format = f;
    // Outputs are stored after the last check, so a rejected file leaves them as they were.
    imgSize->width = l.width;
    imgSize->height = l.height;
    *levels = 1;
    return 1;
}

void ImgPsdDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize*,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ASSERTMSG(levels == 1, "ImgPsd: a PSD file holds one level");
    Layout l;
    ASSERTMSG(pLayout(data, size, &l), "ImgPsd: sections past the end of the data");
    if (format == IMG_FORMAT_P8 && palette) {
        // The palette is planar: 256 reds from offset 30, then the greens from 286 and the blues
        // from 542. The file holds no alpha for it, so entries become opaque.
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | uint32_t(data[30 + i]) << 16 | uint32_t(data[286 + i]) << 8 |
                         data[542 + i];
    }
    // Equals the channel count the parser settled on, provided format is the one it returned.
    const uint32_t n = ImgFormatGetBits(format) / 8;
    const uint32_t compression = pBe16(data + l.compression);
    ASSERTMSG(compression <= 1, "ImgPsd: unknown compression");
    if (compression == 0) {
        pImgPsdDecodeRaw(data, l, n, levelTable[0]);
    } else {
        // Rows that decode short leave their pixels 0 rather than stale memory.
        std::memset(levelTable[0], 0, size_t(uint64_t(l.width) * l.height * n));
        pImgPsdDecodeRle(data, l, n, levelTable[0]);
    }
}

uint32_t ImgPsdWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (levels != 1) return 0;
    if (format != IMG_FORMAT_ARGB8888 && format != IMG_FORMAT_RGB888 && format != IMG_FORMAT_L8 &&
        format != IMG_FORMAT_P8)
        return 0;
    const uint32_t n = ImgFormatGetBits(format) / 8;
    const bool p8 = format == IMG_FORMAT_P8;
    ASSERTMSG(!p8 || palette, "ImgPsd: P 8 needs its palette");
    const uint64_t pixels = uint64_t(imgSize->width) * imgSize->height;
    // 40 is the header of 26, three section lengths of 4 bytes and the compression word of 2. Raw
    // planes make the size exact, so nothing is trimmed at the end.
    const uint64_t total = 40 + (p8 ? kColourTable : 0) + pixels * n;
    if (pixels == 0 || total >= MEM_SIZE_LIMIT) return 0;
    out->Clear();
    out->GrowCount(uint32_t(total), true);
    uint8_t* d = out->Data();
    std::memcpy(d, "8BPS", 4);
    pPutBe16(d + 4, 1);
    pPutBe16(d + 12, n);
    pPutBe32(d + 14, imgSize->height);
    pPutBe32(d + 18, imgSize->width);
    pPutBe16(d + 22, 8);
    pPutBe16(d + 24, p8 ? 2 : format == IMG_FORMAT_L8 ? 1 : 3);
    uint64_t at = 26;
    pPutBe32(d + at, p8 ? kColourTable : 0);
    at += 4;
    if (p8) {
        // Stored planar to match the decoder; the alpha of the entries is lost.
        for (uint32_t i = 0; i < 256; ++i) {
            d[at + i] = uint8_t(palette[i] >> 16);
            d[at + 256 + i] = uint8_t(palette[i] >> 8);
            d[at + 512 + i] = uint8_t(palette[i]);
        }
        at += kColourTable;
    }
    // Nothing is stored in these ten bytes: they mean empty sections and compression 0 only as
    // long as GrowCount hands them over as zeros.
    at += 4 + 4 + 2;  // no resources, no layers, raw planes
    pImgPsdWritePlanes(d + at, levelTable[0], pixels, n);
    return 1;
}
