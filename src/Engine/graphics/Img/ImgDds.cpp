/*
 * Parses, decodes and writes DDS files, and also writes bare pixels. The parser turns the header's
 * code or masks into a format and lowers the level count until the data can hold it; the decoders
 * rely on that result and only assert it. They find the pixels again from the stated header size
 * and copy level after level through one running offset. The writer fills a fixed 128-byte header
 * whose fields the parser reads back by the same rules.
 */
#include "Engine/graphics/Img/ImgDds.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgFile.h"

namespace {

constexpr uint32_t kMagic = 0x20534444u;  // "DDS "

// The prefix tells which header word a bit belongs to: DDSD_ the flags at byte 8, DDPF_ the pixel
// format flags at byte 80, DDSCAPS_ byte 108 and DDSCAPS2_ byte 112. Values repeat between the
// groups, 0x20000 being both DDSD_MIPMAPCOUNT and DDPF_LUMINANCE, so a bit must be tested against
// its own word.
enum : uint32_t {
    DDSD_HEIGHT = 0x2,
    DDSD_WIDTH = 0x4,
    DDSD_PITCH = 0x8,
    DDSD_PIXELFORMAT = 0x1000,
    DDSD_MIPMAPCOUNT = 0x20000,
    DDSD_LINEARSIZE = 0x80000,
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
    DDPF_BUMPDUDV = 0x80000,
    DDSCAPS_COMPLEX = 0x8,
    DDSCAPS_TEXTURE = 0x1000,
    DDSCAPS_MIPMAP = 0x400000,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_CUBE_FACES = 0xFC00,
    DDSCAPS2_VOLUME = 0x200000,
};

// The table follows the order of the format constants from IMG_FORMAT_DXT1 to IMG_FORMAT_DXTN, and
// a format outside that range would index past it. Only the four letters are loaded, not the
// closing zero.
uint32_t pFourCc(ImgFormat f) {
    static const char kCodes[8][5] = {"DXT1", "DXT2", "DXT3", "DXT4",
                                      "DXT5", "DXTA", "DXTL", "DXTN"};
    return ByteLoad32(kCodes[f - IMG_FORMAT_DXT1]);
}

// The format with these masks and this bit count among the luminance or the
// channel formats; masks alone would read a 24-bit file as XRGB 8888.
ImgFormat pFormatFromMasks(const uint32_t masks[4], uint32_t bits, bool luminance) {
    const uint32_t wanted = luminance ? IMG_FMT_LUMINANCE : IMG_FMT_CHANNELS;
    for (ImgFormat f = 0; f < IMG_FORMAT_COUNT; ++f) {
        if (!(ImgFormatGetFlags(f) & wanted) || ImgFormatGetBits(f) != bits) continue;
        uint32_t m[4];
        ImgFormatGetMasks(m, f);
        // All four masks must agree, in the order blue, green, red, alpha; the first format in
        // enum order that does wins.
        if (m[0] == masks[0] && m[1] == masks[1] && m[2] == masks[2] && m[3] == masks[3]) return f;
    }
    return IMG_FORMAT_NONE;
}

uint64_t pDataBytes(ImgFormat f, const ImgSize* size, uint32_t levels) {
    ImgSize block;
    ImgFormatGetBlockSize(&block, f);
    return pImgDdsCalcDataBytes(ImgFormatGetBits(f), &block, size, levels);
}

void pCopySurface(const uint8_t* data, uint32_t dataSize, uint64_t* at, ImgFormat format,
                  const ImgSize* size, uint32_t levels, uint8_t* const* table) {
    for (uint32_t i = 0; i < levels; ++i) {
        const uint64_t n = ImgCalcLevelBytes(format, size, i);
        // Testing *at first keeps dataSize - *at from wrapping.
        ASSERTMSG(*at <= dataSize && n <= dataSize - *at, "ImgDds: level past the end of the data");
        std::memcpy(table[i], data + *at, size_t(n));
        *at += n;
    }
}

// Where the surfaces start: after the magic and the header of its stated size.
uint64_t pDataStart(const uint8_t* data, uint32_t size) {
    // The sum is 64-bit so that a huge stated size cannot wrap: 124 puts the pixels at byte 128,
    // 120 at byte 124.
    ByteReader r(data, size);
    r.Skip(4);
    return 4 + uint64_t(r.U32());
}

}  // namespace

uint64_t pImgDdsCalcDataBytes(uint32_t bitsPerPixel, const ImgSize* blockSize, const ImgSize* size,
                              uint32_t levels) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        uint64_t n = pImgCalcLevelBytes(bitsPerPixel, blockSize, size, i);
        // An overflowing total becomes the largest value instead of wrapping, so the callers' size
        // comparisons refuse it.
        if (n > ~uint64_t(0) - total) return ~uint64_t(0);
        total += n;
    }
    return total;
}

uint32_t ImgDdsParseHeader(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                           uint32_t* levels, uint32_t* cubeKind) {
    // The magic and the 124-byte header with its 32-byte pixel format.
    ByteReader r(data, size);
    const uint32_t magic = r.U32();
    const uint32_t headerSize = r.U32();
    const uint32_t flags = r.U32();
    const uint32_t height = r.U32();
    const uint32_t width = r.U32();
    r.Skip(8);  // pitch, depth
    const uint32_t mipCount = r.U32();
    r.Skip(44);  // reserved
    const uint32_t pfSize = r.U32();
    const uint32_t pfFlags = r.U32(), code = r.U32(), bits = r.U32();
    const uint32_t red = r.U32(), green = r.U32(), blue = r.U32(), alpha = r.U32();
    r.Skip(4);  // caps
    const uint32_t caps2 = r.U32();
    r.Skip(12);  // caps 3 and 4, reserved
    // One check serves all the reads above, so a file shorter than 128 bytes is refused here, even
    // one that states a 120-byte header.
    if (!r.Ok() || magic != kMagic) return 0;
    if (headerSize < 124 && headerSize != 120) return 0;
    const uint32_t need = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    if ((flags & need) != need) return 0;
    if ((flags & DDSD_MIPMAPCOUNT) && mipCount == 0) return 0;
    if (pfSize != 32) return 0;
    // The flag and a nonzero code must come together; a file with just one of them is refused.
    if (((pfFlags & DDPF_FOURCC) != 0) != (code != 0)) return 0;
    uint32_t kind = IMG_DDS_PLAIN;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_CUBE_FACES) != DDSCAPS2_CUBE_FACES) return 0;
        kind = IMG_DDS_CUBE;
    } else if (caps2 & DDSCAPS2_VOLUME) {
        kind = IMG_DDS_VOLUME;
    }

    ImgFormat f = IMG_FORMAT_NONE;
    if (pfFlags & DDPF_FOURCC) {
        for (ImgFormat b = IMG_FORMAT_DXT1; b <= IMG_FORMAT_DXTN; ++b)
            if (code == pFourCc(b)) f = b;
    } else if (pfFlags & DDPF_BUMPDUDV) {
        if (bits == 16 && red == 0xFF && green == 0xFF00) f = IMG_FORMAT_VU88;
    } else {
        uint32_t masks[4];  // blue, green, red, alpha
        // Masks that the flags do not announce are set to 0, so stray values in those fields
        // cannot spoil the exact comparison. A luminance file keeps its mask in the red field, an
        // alpha-only file uses just the alpha mask.
        if (pfFlags & (DDPF_ALPHA | DDPF_LUMINANCE)) {
            masks[0] = masks[1] = 0;
            masks[2] = (pfFlags & DDPF_ALPHA) ? 0 : red;
        } else {
            masks[0] = blue;
            masks[1] = green;
            masks[2] = red;
        }
        masks[3] = (pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) ? alpha : 0;
        f = pFormatFromMasks(masks, bits, (pfFlags & DDPF_LUMINANCE) != 0);
    }
    if (f == IMG_FORMAT_NONE) return 0;

    const ImgSize s{width, height};
    if (s.width == 0 || s.height == 0 || s.width > IMG_FILE_MAX_SIDE ||
        s.height > IMG_FILE_MAX_SIDE)
        return 0;
    uint32_t n = (flags & DDSD_MIPMAPCOUNT) ? mipCount : 1;
    const uint32_t chain = ImgCalcMipCount(&s);
    if (n > chain) n = chain;
    // A cube map must hold six faces of the levels it reports.
    const uint64_t surfaces = kind == IMG_DDS_CUBE ? 6 : 1;
    // The loop below drops the smallest levels while the data is too short. A plain 4x4 surface of
    // 32 bits with three levels takes 64 + 16 + 4 = 84 bytes; with 82 bytes after the header it is
    // reported with two.
    const uint64_t start = 4 + uint64_t(headerSize);
    while (n > 0 && (start > size || pDataBytes(f, &s, n) * surfaces > size - start)) --n;
    if (n == 0) return 0;
    *format = f;
    *imgSize = s;
    *levels = n;
    *cubeKind = kind;
    return 1;
}

// Cubes and volumes pass too, and the caller cannot tell them from plain files; ImgDdsDecode then
// gives the first surface.
uint32_t ImgDdsProbe(const uint8_t* data, uint32_t size, ImgFormat* format, ImgSize* imgSize,
                     uint32_t* levels) {
    uint32_t kind;
    return ImgDdsParseHeader(data, size, format, imgSize, levels, &kind);
}

void ImgDdsDecode(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                  uint32_t levels, uint8_t** levelTable, uint32_t* palette) {
    ASSERTMSG(!palette, "ImgDds: DDS files have no palette");
    uint64_t at = pDataStart(data, size);
    pCopySurface(data, size, &at, format, imgSize, levels, levelTable);
}

void ImgDdsDecodeCube(const uint8_t* data, uint32_t size, ImgFormat format, const ImgSize* imgSize,
                      uint32_t levels, uint8_t** const faceTables[6]) {
    // One offset runs through all six calls, each face beginning where the copy of the one before
    // it ended.
    uint64_t at = pDataStart(data, size);
    for (uint32_t face = 0; face < 6; ++face)
        pCopySurface(data, size, &at, format, imgSize, levels, faceTables[face]);
}

uint32_t ImgDdsWrite(uint8_t* const* levelTable, const uint32_t*, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (format >= IMG_FORMAT_COUNT || format == IMG_FORMAT_P8) return 0;
    if (imgSize->width == 0 || imgSize->height == 0 || levels == 0 ||
        levels > ImgCalcMipCount(imgSize))
        return 0;
    const uint64_t bytes = pDataBytes(format, imgSize, levels);
    // The limit is lowered instead of adding 128 to bytes, because a saturated total from
    // pDataBytes would wrap to a small number.
    if (bytes >= MEM_SIZE_LIMIT - 128) return 0;
    out->Clear();
    // Header fields that are not stored below, such as the reserved words, keep what GrowCount
    // leaves in them.
    out->GrowCount(uint32_t(128 + bytes), true);
    uint8_t* d = out->Data();
    const uint32_t fmtFlags = ImgFormatGetFlags(format);
    const uint32_t bits = ImgFormatGetBits(format);
    const bool block = (fmtFlags & IMG_FMT_BLOCK) != 0;
    uint32_t flags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | 0x1;
    uint32_t caps = DDSCAPS_TEXTURE;
    ByteStore32(d, kMagic);
    ByteStore32(d + 4, 124);
    ByteStore32(d + 12, imgSize->height);
    ByteStore32(d + 16, imgSize->width);
    // Byte 20 holds the size of all of level 0 for block formats and the length of one row
    // otherwise, without padding: 5 pixels of 24 bits give 15. The parser skips this field.
    if (block) {
        flags |= DDSD_LINEARSIZE;
        ByteStore32(d + 20, uint32_t(ImgCalcLevelBytes(format, imgSize, 0)));
    } else {
        flags |= DDSD_PITCH;
        ByteStore32(d + 20, uint32_t(uint64_t(imgSize->width) * bits / 8));
    }
    // A single level leaves both the count and its flag unset, which the parser reads as one
    // level; the flag with a count of 0 would be refused.
    if (levels > 1) {
        ByteStore32(d + 28, levels);
        flags |= DDSD_MIPMAPCOUNT;
        caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    ByteStore32(d + 8, flags);
    ByteStore32(d + 76, 32);
    if (block) {
        ByteStore32(d + 80, DDPF_FOURCC);
        ByteStore32(d + 84, pFourCc(format));
    } else {
        uint32_t pf;
        if (fmtFlags & IMG_FMT_SIGNED)
            pf = DDPF_BUMPDUDV;
        else if ((fmtFlags & IMG_FMT_ALPHA) &&
                 !(fmtFlags & (IMG_FMT_COLOR | IMG_FMT_SINGLE_CHANNEL)))
            pf = DDPF_ALPHA;
        else
            pf = ((fmtFlags & IMG_FMT_COLOR) ? DDPF_RGB : 0u) |
                 ((fmtFlags & IMG_FMT_SINGLE_CHANNEL) ? DDPF_LUMINANCE : 0u) |
                 ((fmtFlags & IMG_FMT_ALPHA) ? DDPF_ALPHAPIXELS : 0u);
        uint32_t masks[4];  // blue, green, red, alpha
        ImgFormatGetMasks(masks, format);
        ByteStore32(d + 80, pf);
        ByteStore32(d + 88, bits);
        // The file wants red, green, blue, alpha while the array starts with blue, hence the
        // reversed indices.
        ByteStore32(d + 92, masks[2]);
        ByteStore32(d + 96, masks[1]);
        ByteStore32(d + 100, masks[0]);
        ByteStore32(d + 104, masks[3]);
    }
    ByteStore32(d + 108, caps);
    // The buffer was sized by pDataBytes, so ImgCalcLevelBytes has to give the same size for each
    // level or the copy would run past the end.
    uint64_t at = 128;
    for (uint32_t i = 0; i < levels; ++i) {
        const uint64_t n = ImgCalcLevelBytes(format, imgSize, i);
        std::memcpy(d + at, levelTable[i], size_t(n));
        at += n;
    }
    return 1;
}

uint32_t ImgRawWrite(uint8_t* const* levelTable, const uint32_t*, ImgFormat format,
                     const ImgSize* imgSize, uint32_t levels, Array<uint8_t>* out) {
    if (format >= IMG_FORMAT_COUNT || format == IMG_FORMAT_P8 || levels != 1) return 0;
    const uint64_t bytes =
        uint64_t(imgSize->width) * imgSize->height * ImgFormatGetBits(format) / 8;
    if (bytes >= MEM_SIZE_LIMIT) return 0;
    out->Clear();
    out->GrowCount(uint32_t(bytes));
    // An empty image succeeds with an empty array, and levelTable is then not read.
    if (bytes) std::memcpy(out->Data(), levelTable[0], size_t(bytes));
    return 1;
}
