/*
 * Reads and writes Windows bitmaps held wholly in memory. A caller runs ImgBmpParseHeader first,
 * which checks the header and reports format and size, and then ImgBmpDecode, which reads the
 * header again through pRead and relies on those checks. Pixels pass through CRle8 for run-length
 * data and through pImgBmpCopyRows for raw rows; both leave the image unpadded with its top row
 * first. The two writers share pImgBmpWrite, which lays out a raw file and uses the run-length
 * form only when asked to and when it is smaller.
 */
#include "Engine/graphics/Img/ImgBmp.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgFile.h"

namespace {

constexpr uint32_t kSignature = 0x4D42;  // "BM"

struct Header {
    uint32_t fileSize, reserved, dataOffset, infoSize, width, rawHeight, planes, bits;
    // These stay 0 when the info header is shorter than 40 bytes, which then reads as an
    // uncompressed file.
    uint32_t compression, imageSize, coloursUsed;
    uint32_t height;  // rows, whatever the sign of the stored height
    bool topDown;     // negative stored height: the first row is the top row
    uint64_t paletteAt;
};

// Reads the header fields of a file whose first 30 bytes and info header are present.
Header pRead(const uint8_t* d, uint32_t size) {
    Header h{};
    ByteReader r(d, size);
    r.Skip(2);  // the signature
    h.fileSize = r.U32();
    h.reserved = r.U32();
    h.dataOffset = r.U32();
    h.infoSize = r.U32();
    h.width = r.U32();
    h.rawHeight = r.U32();
    h.planes = r.U16();
    h.bits = r.U16();
    if (h.infoSize >= 40) {
        h.compression = r.U32();
        h.imageSize = r.U32();
        r.Skip(8);  // resolution
        h.coloursUsed = r.U32();
    }
    // A stored 0xFFFFFFFE is -2: two rows, top-down. The unsigned negation stays defined for
    // 0x80000000, which int32_t could not negate.
    const int32_t signedHeight = int32_t(h.rawHeight);
    h.topDown = signedHeight < 0;
    h.height = h.topDown ? 0u - h.rawHeight : h.rawHeight;
    // Colour entries start at 14 + 40 = 54, or at 66 when three separate 4-byte masks follow a
    // 40-byte info header.
    h.paletteAt = 14 + uint64_t(h.infoSize) + (h.infoSize == 40 && h.compression == 3 ? 12 : 0);
    return h;
}

// Bytes of a stored row, rounded up to a multiple of 4: 5 pixels of 24 bits take 15 bytes and
// occupy 16.
uint64_t pStride(uint32_t bits, uint32_t width) {
    return (uint64_t(bits) * width / 8 + 3) & ~uint64_t(3);
}

// Image row of the n-th row stored in the file.
inline uint32_t pRowOf(const Header& h, uint32_t n) { return h.topDown ? n : h.height - 1 - n; }

// The RLE8 reader: a cursor over the image, rows from the bottom up.
class CRle8 {
public:
    CRle8(uint8_t* image, uint32_t w, uint32_t h) : m_image(image), m_w(w), m_h(h) {}

    bool Done() const { return m_y >= m_h; }
    // Writes one pixel and moves on, to the row above at a row's end.
    void Put(uint8_t v) {
        // The one bounds check of the decoder: all pixel writes go through Put, so no length in
        // the file can lead outside the image.
        if (Done()) return;
        m_image[(uint64_t(m_h) - 1 - m_y) * m_w + m_x] = v;
        if (++m_x == m_w) {
            m_x = 0;
            ++m_y;
            m_wrapped = true;
        }
    }
    // Once a write completes a row, m_wrapped holds back further runs and literals until EndOfLine
    // clears it. In a row of 4 pixels a run of 6 writes 4 and drops 2.
    void Run(uint32_t n, uint8_t v) {
        for (uint32_t i = 0; i < n && !m_wrapped && !Done(); ++i) Put(v);
    }
    // Fills the rest of a started (or of an empty) row with index 255.
    void EndOfLine() {
        if (Done()) return;
        // An untouched row and a just completed one both have m_x at 0. After a completed row m_y
        // has moved past m_opened, so nothing is filled; with m_y still at m_opened the row is
        // empty and gets 255 throughout.
        if (m_x != 0 || m_y == m_opened) {
            const uint32_t n = m_w - m_x;
            for (uint32_t i = 0; i < n; ++i) Put(255);
        }
        m_opened = m_y;
        m_wrapped = false;
    }
    void EndOfBitmap() {
        while (!Done()) Put(255);
    }
    // Moves by writing index 0 over the skipped pixels: in rows of 10, dx 3 and dy 2 give 23
    // zeros, ending two rows up and three columns on. The flag is restored because crossing a
    // row's end here would otherwise suppress the runs that follow.
    void Delta(uint32_t dx, uint32_t dy) {
        uint64_t n = uint64_t(dy) * m_w + dx;
        bool wrapped = m_wrapped;
        for (uint64_t i = 0; i < n && !Done(); ++i) Put(0);
        m_wrapped = wrapped;
    }
    void Absolute(const uint8_t* bytes, uint32_t n) {
        for (uint32_t i = 0; i < n && !m_wrapped && !Done(); ++i) Put(bytes[i]);
    }

private:
    uint8_t* m_image;
    uint32_t m_w, m_h;
    uint32_t m_x = 0, m_y = 0;
    // Row at which the last EndOfLine left the cursor.
    uint32_t m_opened = 0;
    bool m_wrapped = false;  // the cursor's row was completed by writing
};

// Stops when the image is full, not when the data ends. Data that runs out reads as zero pairs,
// which are line ends, so the rest fills with 255 and the loop still terminates.
void pImgBmpDecodeRle8(const uint8_t* data, uint64_t at, uint64_t end, uint8_t* image, uint32_t w,
                       uint32_t h) {
    // The packed bytes lie in [at, end); reads past them give 0.
    ByteReader packed(data, size_t(end));
    packed.Skip(at);
    auto next = [&]() -> uint8_t { return packed.U8(); };
    CRle8 rle(image, w, h);
    while (!rle.Done()) {
        uint8_t a = next(), b = next();
        if (a) {
            rle.Run(a, b);
        } else if (b == 0) {
            rle.EndOfLine();
        } else if (b == 1) {
            rle.EndOfBitmap();
        } else if (b == 2) {
            uint8_t dx = next(), dy = next();
            rle.Delta(dx, dy);
        } else {
            uint8_t bytes[255];
            // The literals and their padding byte are consumed even when the row is already full,
            // so the next pair is read from the right place. Three literals occupy 4 bytes.
            for (uint32_t i = 0; i < b; ++i) bytes[i] = next();
            if (b & 1) next();
            rle.Absolute(bytes, b);
        }
    }
}

// A stored pixel may be wider than an image pixel: a 32-bit file without masks becomes RGB 888, so
// the fourth byte is stepped over. The reverse would pick up bytes of the next pixel;
// ImgBmpParseHeader refuses such formats.
void pImgBmpCopyRows(const uint8_t* data, uint64_t at, uint64_t end, const Header& h,
                     uint8_t* image, uint32_t srcBpp, uint32_t dstBpp) {
    const uint64_t stride = pStride(srcBpp * 8, h.width);
    const uint64_t dstRow = uint64_t(h.width) * dstBpp;
    for (uint32_t n = 0; n < h.height; ++n) {
        uint8_t* dst = image + pRowOf(h, n) * dstRow;
        uint64_t src = at + n * stride;
        for (uint32_t x = 0; x < h.width; ++x, src += srcBpp)
            for (uint32_t i = 0; i < dstBpp; ++i) {
                // A file shorter than its rows (image size 0) reads as 0 past its end.
                uint64_t p = src + i;
                *dst++ = p < end ? data[p] : 0;
            }
    }
}

// RLE8 of a top-down P 8 image, bottom row first, into out[0..space); the
// bytes written, or space + 1 when the encoding does not fit.
uint64_t pImgBmpEncodeRle8(uint8_t* out, uint64_t space, const uint8_t* image, uint32_t w,
                           uint32_t h) {
    uint64_t pos = 0;
    bool full = false;
    auto put = [&](uint8_t v) {
        if (pos >= space)
            full = true;
        else
            out[pos++] = v;
    };
    uint8_t batch[254];
    uint32_t count = 0;
    auto flush = [&]() {
        // After a 0 byte, the values 0, 1 and 2 mean line end, bitmap end and jump, so a literal
        // block needs at least 3 pixels. One or two go out as runs of length 1.
        if (count >= 3) {
            put(0);
            put(uint8_t(count));
            for (uint32_t i = 0; i < count; ++i) put(batch[i]);
            if (count & 1) put(0);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                put(1);
                put(batch[i]);
            }
        }
        count = 0;
    };
    for (uint32_t r = 0; r < h && !full; ++r) {
        const uint8_t* row = image + uint64_t(h - 1 - r) * w;
        uint32_t x = 0;
        while (x < w) {
            uint32_t run = 1;
            while (run < 255 && x + run < w && row[x + run] == row[x]) ++run;
            // Shorter repeats join the batch; a pending batch is flushed first to keep the pixel
            // order. The row 5 5 5 5 7 8 becomes 4,5 then 1,7 then 1,8, followed by its end code.
            if (run >= 4) {
                if (count) flush();
                put(uint8_t(run));
                put(row[x]);
                x += run;
                continue;
            }
            batch[count++] = row[x];
            ++x;
            if (count == 254 || x == w) flush();
        }
        put(0);
        put(r + 1 == h ? 1 : 0);
    }
    return full ? space + 1 : pos;
}

// Returns 0, with out untouched, for anything but one level, for formats with alpha or with
// neither colour channels nor a palette, and for sides that are 0 or exceed the signed height
// field.
uint32_t pImgBmpWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                      const ImgSize* size, uint32_t levels, bool rle, Array<uint8_t>* out) {
    if (levels != 1 || format >= IMG_FORMAT_COUNT) return 0;
    const uint32_t flags = ImgFormatGetFlags(format);
    if (!(flags & (IMG_FMT_CHANNELS | IMG_FMT_PALETTE))) return 0;
    if ((flags & IMG_FMT_CHANNELS) && (flags & IMG_FMT_ALPHA)) return 0;
    const uint32_t w = size->width, h = size->height;
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
    const bool p8 = format == IMG_FORMAT_P8;
    ASSERTMSG(!p8 || palette, "ImgBmp: P 8 needs its palette");
    const uint32_t bits = ImgFormatGetBits(format), bpp = bits / 8;
    rle = rle && bits == 8;
    // Masks are needed where the parser would assume another format: without them it takes 16 bits
    // as RGB 555 and 32 bits as RGB 888.
    const bool bitFields =
        (flags & IMG_FMT_CHANNELS) && format != IMG_FORMAT_RGB888 && format != IMG_FORMAT_RGB555;
    // This gives 54, 66 or 1078. Raw rows start at the next multiple of 4 (56, 68 or 1080),
    // run-length data directly at header.
    const uint32_t header = 54 + (bitFields ? 12 : 0) + (p8 ? 1024 : 0);
    const uint32_t aligned = (header + 3) & ~3u;
    const uint64_t stride = pStride(bits, w);
    // Even two sides of 0x7FFFFFFF at 4 bytes per pixel stay below 2^64, so the limit is compared
    // with the true size.
    const uint64_t layout = aligned + stride * h;
    if (layout >= MEM_SIZE_LIMIT) return 0;
    out->Clear();
    out->GrowCount(uint32_t(layout), true);
    uint8_t* d = out->Data();
    ByteStore16(d, kSignature);
    ByteStore32(d + 14, 40);
    ByteStore32(d + 18, w);
    ByteStore32(d + 22, h);
    ByteStore16(d + 26, 1);
    ByteStore16(d + 28, bits);
    if (p8) {
        ByteStore32(d + 46, 256);
        ByteStore32(d + 50, 256);
        uint8_t* p = d + 54;
        for (uint32_t i = 0; i < 256; ++i, p += 4) {
            p[0] = uint8_t(palette[i]);
            p[1] = uint8_t(palette[i] >> 8);
            p[2] = uint8_t(palette[i] >> 16);
            p[3] = 0;
        }
    }
    uint32_t compression = 0;
    if (bitFields) {
        uint32_t masks[4];
        ImgFormatGetMasks(masks, format);  // blue, green, red, alpha
        ByteStore32(d + 54, masks[2]);
        ByteStore32(d + 58, masks[1]);
        ByteStore32(d + 62, masks[0]);
        compression = 3;
    }
    uint64_t total = layout;
    uint32_t dataOffset = aligned;
    bool done = false;
    if (rle) {
        const uint64_t space = layout - header;
        const uint64_t n = pImgBmpEncodeRle8(d + header, space, levelTable[0], w, h);
        // An encoding that did not fit returns space + 1 and fails this test too.
        if (header + n < layout) {
            total = header + n;
            dataOffset = header;
            compression = 1;
            done = true;
        } else {
            // Wipes the abandoned encoding, which would otherwise show up in the gap before the
            // rows and in their padding.
            std::memset(d + header, 0, size_t(space));
        }
    }
    if (!done) {
        const uint64_t row = uint64_t(w) * bpp;
        for (uint32_t r = 0; r < h; ++r)
            std::memcpy(d + aligned + r * stride, levelTable[0] + (uint64_t(h) - 1 - r) * row,
                        size_t(row));
    }
    // The fields below are stored last because the encoder's result decides them.
    out->SetCount(uint32_t(total));
    d = out->Data();
    ByteStore32(d + 2, uint32_t(total));
    ByteStore32(d + 10, dataOffset);
    ByteStore32(d + 30, compression);
    ByteStore32(d + 34, uint32_t(total - dataOffset));
    return 1;
}

}  // namespace

uint32_t ImgBmpParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels) {
    ByteReader r(data, size);
    const uint32_t signature = r.U16();
    r.Skip(12);
    const uint32_t infoSize = r.U32();
    r.Skip(12);  // the rest of the smallest header (30 bytes)
    if (!r.Ok()) return 0;
    // The info header must lie inside the data before any of it is read.
    if (infoSize < 16 || uint64_t(infoSize) + 14 > size) return 0;
    if (signature != kSignature) return 0;
    const Header h = pRead(data, size);
    // The stored size must match exactly, so a file with extra bytes at its end is refused.
    if (h.fileSize != size || h.reserved != 0) return 0;
    if (h.dataOffset < uint64_t(h.infoSize) + 14 || h.planes != 1) return 0;
    if (h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32) return 0;
    if (h.infoSize >= 40) {
        if (h.compression != 0 && h.compression != 3 && !(h.compression == 1 && h.bits == 8))
            return 0;
    }
    // A top-down file cannot be run-length encoded.
    if (h.topDown && h.compression == 1) return 0;
    if (h.width == 0 || h.height == 0 || h.width > IMG_FILE_MAX_SIDE ||
        h.height > IMG_FILE_MAX_SIDE)
        return 0;

    ImgFormat f;
    // Bit fields: red, green and blue masks after the 40-byte info header
    // (alpha too when the info header holds it).
    ByteReader fields(data, size);
    // Offset 54 holds the masks both after a 40-byte info header and inside a longer one. Alpha
    // ends at byte 70 = 14 + 56, hence the test for 56.
    fields.Seek(54);
    const uint32_t red = fields.U32(), green = fields.U32(), blue = fields.U32();
    const bool haveFields = fields.Ok();
    const uint32_t alpha = h.infoSize >= 56 ? fields.U32() : 0;
    if (h.infoSize >= 40 && h.compression == 3 && haveFields) {
        const uint32_t masks[4] = {blue, green, red, alpha};
        if (h.bits == 8 && h.coloursUsed != 0 && !(masks[0] | masks[1] | masks[2] | masks[3])) {
            f = IMG_FORMAT_P8;
        } else {
            f = ImgFormatFromMasks(masks, 0);
            if (f == IMG_FORMAT_NONE || ImgFormatGetBits(f) > h.bits) return 0;
        }
    } else {
        f = h.bits == 8 ? IMG_FORMAT_P8 : h.bits == 16 ? IMG_FORMAT_RGB555 : IMG_FORMAT_RGB888;
    }
    if (f == IMG_FORMAT_P8) {
        if (h.infoSize < 40 || h.dataOffset < h.paletteAt) return 0;
        // A count of 256 needs 1024 bytes before the pixels. A count of 0 passes, as the decoder
        // works from the gap, not the count.
        if (h.dataOffset - h.paletteAt < 4 * uint64_t(h.coloursUsed)) return 0;
    }
    // Also keeps the data offset within the file when the image size is 0.
    if (uint64_t(h.imageSize) + h.dataOffset > h.fileSize) return 0;
    if (h.compression != 1 && h.imageSize != 0 &&
        uint64_t(h.height) * pStride(h.bits, h.width) > h.imageSize)
        return 0;
    *format = f;
    imgSize->width = h.width;
    imgSize->height = h.height;
    *levels = 1;
    return 1;
}

// Needs data that ImgBmpParseHeader accepted and room in levelTable[0] for the whole image.
// Dimensions come from the header, not from the size argument.
void ImgBmpDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize*,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ASSERTMSG(levels == 1, "ImgBmp: a BMP file holds one level");
    const Header h = pRead(data, size);
    if (palette) {
        // With pixels at 1080 and the palette at 54 the gap gives 1026 / 4 = 256 entries. Missing
        // entries become opaque black, and the stored fourth byte is replaced by alpha 255.
        const uint64_t room = h.dataOffset > h.paletteAt ? (h.dataOffset - h.paletteAt) / 4 : 0;
        const uint32_t n = room < 256 ? uint32_t(room) : 256;
        ByteReader entries(data, size);
        if (n != 0) entries.Seek(size_t(h.paletteAt));  // below the data offset, a u32
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = 0xFF000000u | (i < n ? entries.U32() & 0xFFFFFFu : 0);
    }
    const uint32_t srcBpp = h.bits / 8, dstBpp = ImgFormatGetBits(format) / 8;
    if (h.infoSize >= 40 && h.compression == 1) {
        ASSERTMSG(srcBpp == 1 && dstBpp == 1, "ImgBmp: RLE8 is 8-bit");
        pImgBmpDecodeRle8(data, h.dataOffset, size, levelTable[0], h.width, h.height);
        return;
    }
    pImgBmpCopyRows(data, h.dataOffset, size, h, levelTable[0], srcBpp, dstBpp);
}

uint32_t ImgBmpWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                     const ImgSize* size, uint32_t levels, Array<uint8_t>* out) {
    return pImgBmpWrite(levelTable, palette, format, size, levels, false, out);
}

uint32_t ImgBmpWriteRle(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                        const ImgSize* size, uint32_t levels, Array<uint8_t>* out) {
    return pImgBmpWrite(levelTable, palette, format, size, levels, true, out);
}
