// Converters that read or write the block formats: block-row copies, block
// decodes (to ARGB 8888 and directly to a few packed formats), block encodes,
// transcodes between block formats, alpha-only and colour-only writes, and
// the blends into block images; and the registration of each triple.

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgAlpha.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgPixel.h"

namespace {

// Bytes per 4x4 block. DXT1 and DXTA consist of a single 8-byte half; the 16-byte formats hold the
// alpha half in bytes 0 to 7 and the colour half in bytes 8 to 15, which is why the transcodes
// below read colours at s + 8.
constexpr uint32_t pBlockBytes(ImgFormat f) {
    return f == IMG_FORMAT_DXT1 || f == IMG_FORMAT_DXTA ? 8 : 16;
}

// Blocks needed to cover a side, rounded up: 4 pixels take 1 block, 5 take 2, and 0 takes none, so
// the loops over an empty rectangle never run.
inline uint32_t pBlocks(uint32_t side) { return (side + 3) / 4; }

// One block of a format decoded to ARGB 8888 by the converter rules (DXTA
// white, DXTN with red restored from its alpha block).
void pDecodeFormat(uint32_t px[16], const uint8_t* block, ImgFormat format) {
    ImgDxtModes m = ImgDxtFormatModes(format);
    ImgDxtDecodeBlock(px, block, m.kind, m.mode);
    if (format == IMG_FORMAT_DXTA) {
        // The OR sets colour to white whatever the block decoder left there, and keeps the decoded
        // alpha.
        for (uint32_t i = 0; i < 16; ++i) px[i] |= 0x00FFFFFFu;
    } else if (format == IMG_FORMAT_DXTN) {
        // Undoes the channel move made by CDxtEncode for DXTN: the alpha byte returns to red,
        // green and blue stay, and alpha becomes 255. For example 0x80803456 gives 0xFF803456.
        for (uint32_t i = 0; i < 16; ++i)
            px[i] = 0xFF000000u | (px[i] >> 24) << 16 | (px[i] & 0xFFFF);
    }
}

// Encodes 16 pixels with a format's modes and stores the words; returns the count.
uint32_t pEncodeStore(uint8_t* dst, uint32_t px[16], uint32_t kind, uint32_t mode) {
    // The encoder reports two or four words, so the buffer has room for four. The caller's px is
    // used as scratch and must not be read again after this call.
    uint32_t words[4], n = 0;
    ImgDxtEncodeBlock(words, &n, px, kind, mode);
    for (uint32_t i = 0; i < n; ++i) ImgDxtStore32(dst + 4 * i, words[i]);
    return n;
}

// Gathers the 16 source pixels of block (bx, by), unpacked by P; pixels outside
// the rectangle repeat the last one gathered.
template <class P>
void pGather(uint32_t px[16], const uint8_t* src, uint32_t srcPitch, uint32_t bx, uint32_t by,
             const ImgSize* size) {
    // Pixel 0 of a block lies inside the rectangle as long as bx and by stay below the block
    // counts, so this zero is replaced before it is stored.
    uint32_t last = 0;
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 4; ++c) {
            uint32_t x = 4 * bx + c, y = 4 * by + r;
            // Scanning is row by row, so the filler is the last inside pixel met, not the nearest
            // one. In an image 6 wide and 1 high, block 1 gathers x = 4, 5, 5, 5 and then three
            // rows of x = 5. The source is not read beyond its rectangle.
            if (x < size->width && y < size->height)
                last =
                    P::Unpack(P::Read(src + size_t(y) * srcPitch + size_t(x) * P::Bytes), nullptr);
            px[4 * r + c] = last;
        }
}

// Tells whether pixel i of a block belongs to the image; blocks at the right and bottom edges may
// stick out. With width 5, block 1 has only column 0 inside.
inline bool pInside(uint32_t bx, uint32_t by, uint32_t i, const ImgSize* size) {
    return 4 * bx + (i & 3) < size->width && 4 * by + (i >> 2) < size->height;
}

// Address of pixel i (row i / 4, column i % 4) of block (bx, by) in a packed image.
template <class T>
inline T* pBlockPixel(T* base, uint32_t pitch, uint32_t bx, uint32_t by, uint32_t i,
                      uint32_t bytes) {
    // Widening to size_t before multiplying keeps large offsets from wrapping at 32 bits. The
    // pitch here counts bytes per pixel row, unlike the pitch of a block image, which counts bytes
    // per row of blocks.
    return base + size_t(4 * by + (i >> 2)) * pitch + size_t(4 * bx + (i & 3)) * bytes;
}

using Argb = ImgPixel<IMG_FORMAT_ARGB8888>;

// Copies rows of blocks of Bytes bytes.
template <uint32_t Bytes>
class CDxtCopy final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Copies the encoded bytes untouched, so nothing is lost by recompression. Edge blocks are
    // copied whole, and both pitches are bytes per row of blocks.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        size_t row = size_t(pBlocks(size->width)) * Bytes;
        uint32_t rows = pBlocks(size->height);
        // With no padding on either side the rows are contiguous and one copy does. A DXT1 image
        // 10 pixels wide has 3 blocks, so this needs both pitches to be 24. Otherwise the row loop
        // leaves the padding bytes of the destination alone.
        if (dstPitch == row && srcPitch == row) {
            std::memcpy(dst, src, row * rows);
            return;
        }
        for (uint32_t y = 0; y < rows; ++y, dst += dstPitch, src += srcPitch)
            std::memcpy(dst, src, row);
    }
};

// Block format S decoded into packed format D; only pixels inside the rectangle are written.
template <ImgFormat D, ImgFormat S>
class CDxtDecode final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // The source pointer advances by one row of blocks at a time, while dst stays at the image
    // origin and pBlockPixel computes each pixel address from it.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t* dstLookup, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        using PD = ImgPixel<D>;
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, src += srcPitch) {
            const uint8_t* s = src;
            for (uint32_t bx = 0; bx < bw; ++bx, s += pBlockBytes(S)) {
                uint32_t px[16];
                pDecodeFormat(px, s, S);
                // All 16 pixels are decoded, but those beyond the edge are dropped; writing them
                // would run into the row padding or past the last row.
                for (uint32_t i = 0; i < 16; ++i)
                    if (pInside(bx, by, i, size))
                        PD::Write(pBlockPixel(dst, dstPitch, bx, by, i, PD::Bytes),
                                  PD::Pack(px[i], dstLookup));
            }
        }
    }
};

// Packed format S (ARGB 8888 or ARGB 4444) encoded into block format D.
template <ImgFormat D, ImgFormat S>
class CDxtEncode final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Mirror image of the decoder: here dst advances by rows of blocks and src stays at the origin
    // for pGather. Edge blocks are filled up with repeated pixels, since a block is always written
    // whole.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        const ImgDxtModes m = ImgDxtFormatModes(D);
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, dst += dstPitch) {
            uint8_t* d = dst;
            for (uint32_t bx = 0; bx < bw; ++bx) {
                uint32_t px[16];
                pGather<ImgPixel<S>>(px, src, srcPitch, bx, by, size);
                // DXTN stores red in the alpha block, where it gets its own endpoints. The red
                // left in the colour block is a constant that pDecodeFormat overwrites. For
                // example 0xFF123456 becomes 0x12803456; the source alpha is lost.
                if (D == IMG_FORMAT_DXTN)
                    for (uint32_t& p : px) p = (p & 0xFF0000u) << 8 | 0x800000u | (p & 0xFFFF);
                // The word count returned by the encoder sets the step: two words move d by 8
                // bytes, four by 16.
                d += 4 * pEncodeStore(d, px, m.kind, m.mode);
            }
        }
    }
};

// Whole blocks of S rewritten into whole blocks of D by a per-block function.
template <ImgFormat D, ImgFormat S, void (*Fn)(uint8_t*, const uint8_t*)>
class CDxtPerBlock final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Works on whole blocks with no clipping, so Fn also rewrites the pixels of an edge block that
    // lie outside the rectangle. The two sides step by their own block sizes, which lets an 8-byte
    // format feed a 16-byte one.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, dst += dstPitch, src += srcPitch)
            for (uint32_t bx = 0; bx < bw; ++bx)
                Fn(dst + bx * pBlockBytes(D), src + bx * pBlockBytes(S));
    }
};

// ---- Transcodes and block-to-block writes ----

bool pAllIndex3(const uint8_t* colour) { return ImgDxtLoad32(colour + 4) == 0xFFFFFFFFu; }
// First endpoint of a colour block, as the stored 16-bit number. Its order against the second one
// selects the DXT1 layout: c0 > c1 means four opaque colours, otherwise three colours with index 3
// transparent.
uint32_t pC0(const uint8_t* colour) { return colour[0] | colour[1] << 8; }
uint32_t pC1(const uint8_t* colour) { return colour[2] | colour[3] << 8; }

void pDxt3FromDxt1(uint8_t* d, const uint8_t* s) {
    // A four-colour block has no transparent entry, so index 3 is an ordinary colour there and
    // every 4-bit alpha becomes 15.
    if (pC0(s) > pC1(s)) {
        ImgDxtStore32(d, 0xFFFFFFFFu);
        ImgDxtStore32(d + 4, 0xFFFFFFFFu);
    } else {
        // Each pixel gets 4 bits of alpha, eight pixels to a word: 0 for index 3, else 15. Pixel 9
        // with index 1, for instance, sets bits 4 to 7 of w[1].
        uint32_t idx = ImgDxtLoad32(s + 4), w[2] = {0, 0};
        for (uint32_t i = 0; i < 16; ++i)
            if (((idx >> (2 * i)) & 3) != 3) w[i / 8] |= 15u << (4 * (i % 8));
        ImgDxtStore32(d, w[0]);
        ImgDxtStore32(d + 4, w[1]);
    }
    std::memcpy(d + 8, s, 8);
}

void pDxt5FromDxt1(uint8_t* d, const uint8_t* s) {
    if (pC0(s) > pC1(s)) {
        // Eight bytes of 0xFF mean a0 = a1 = 255 with every code 7. As a0 is not above a1, code 7
        // stands for the fixed value 255, so the block is opaque; pInterpUniform recognises this
        // form as well.
        std::memset(d, 0xFF, 8);
    } else {
        uint32_t idx = ImgDxtLoad32(s + 4), px[16];
        // Only the alpha byte matters to the alpha encoder, so the colour bits stay 0.
        for (uint32_t i = 0; i < 16; ++i) px[i] = ((idx >> (2 * i)) & 3) == 3 ? 0 : 0xFF000000u;
        ImgDxtEncodeAlphaBlock(d, px);
    }
    std::memcpy(d + 8, s, 8);
}

// Explicit alpha half from an interpolated alpha block (DXTA, or DXT5's first half).
void pDxt3AlphaFromDxta(uint8_t* d, const uint8_t* s) {
    // Zeroed first because the alpha decoder fills in just the alpha bytes.
    uint32_t px[16] = {}, w[2] = {0, 0};
    ImgDxtDecodeAlphaBlock(px, s);
    // Rounds 8-bit alpha to the nearest of 16 steps: 128 gives (1920 + 128) / 255 = 8, 255 gives
    // 15, 8 gives 0 and 9 gives 1. The result never exceeds 15, so it cannot spill into the next
    // pixel's 4 bits.
    for (uint32_t i = 0; i < 16; ++i)
        w[i / 8] |= ((15 * (px[i] >> 24) + 128) / 255) << (4 * (i % 8));
    ImgDxtStore32(d, w[0]);
    ImgDxtStore32(d + 4, w[1]);
}

void pDxt3FromDxt5(uint8_t* d, const uint8_t* s) {
    // Writes the first 8 bytes of d alone, so the colour half can follow on its own.
    pDxt3AlphaFromDxta(d, s);
    std::memcpy(d + 8, s + 8, 8);
}

void pDxt5FromDxta(uint8_t* d, const uint8_t* s) {
    std::memcpy(d, s, 8);
    // Little-endian endpoints c0 = 0xFFFF and c1 = 0xFFFE with all indices 0: every pixel takes
    // c0, white, matching how DXTA decodes. Keeping c0 above c1 makes it a four-colour block.
    ImgDxtStore32(d + 8, 0xFFFEFFFFu);
    ImgDxtStore32(d + 12, 0);
}

void pStoreDxt1Words(uint8_t* d, uint32_t px[16], uint32_t kind, uint32_t mode) {
    uint32_t words[4], n = 0;
    ImgDxtEncodeBlock(words, &n, px, kind, mode);
    // Callers must pass a kind that yields a lone colour block. A four-word result would put the
    // alpha half first, and its words would land in the 8-byte DXT1 block as colour.
    ASSERTMSG(n == 2, "ImgBlt: block encoder gave a wrong word count");
    ImgDxtStore32(d, words[0]);
    ImgDxtStore32(d + 4, words[1]);
}

void pDxt1FromDxt3(uint8_t* d, const uint8_t* s) {
    uint32_t a0 = ImgDxtLoad32(s), a1 = ImgDxtLoad32(s + 4);
    // Uniform alpha is handled without decoding, so the stored colours are not compressed a second
    // time.
    if (a0 == 0xFFFFFFFFu && a1 == 0xFFFFFFFFu) {
        std::memcpy(d, s + 8, 8);
    } else if (a0 == 0 && a1 == 0) {
        uint32_t c0 = pC0(s + 8);
        // Equal endpoints select the three-colour layout, in which index 3 everywhere makes the
        // block fully transparent. With c0 above c1, index 3 would be an opaque colour.
        ImgDxtStore32(d, c0 | c0 << 16);
        ImgDxtStore32(d + 4, 0xFFFFFFFFu);
    } else {
        uint32_t px[16];
        ImgDxtDecodeBlock(px, s, IMG_DXT_KIND_EXPLICIT, IMG_DXT_MODE_PLAIN);
        pStoreDxt1Words(d, px, IMG_DXT_KIND_DXT1, IMG_DXT_MODE_PLAIN);
    }
}

// Interpolated alpha block states: 1 everywhere 255, 2 everywhere 0, else 0.
uint32_t pInterpUniform(const uint8_t* a) {
    // The 16 codes of 3 bits each, split into two 24-bit groups of eight pixels.
    uint32_t lo = a[2] | a[3] << 8 | a[4] << 16, hi = a[5] | a[6] << 8 | a[7] << 16;
    // Fully 255 in two spellings: all codes 0 pointing at a0 = 255, or all codes 7 in the layout
    // with a0 <= a1, where code 7 is the constant 255.
    if ((a[0] >= 255 && lo == 0 && hi == 0) || (a[0] <= a[1] && lo == 0xFFFFFF && hi == 0xFFFFFF))
        return 1;
    // 0x249249 is code 1 eight times over, which picks a1. Fully 0 is thus all codes 1 with a1 =
    // 0, or all codes 0 with a0 = 0.
    if ((a[1] == 0 && lo == 0x249249 && hi == 0x249249) || (a[0] == 0 && lo == 0 && hi == 0))
        return 2;
    // Also returned for uniform blocks spelled another way, such as all codes 6 with a0 <= a1.
    // Callers then take their general path, so a miss costs time but is not mistaken for the
    // opposite state.
    return 0;
}

void pDxt1FromDxtl(uint8_t* d, const uint8_t* s) {
    // Alpha is brightness in DXTL: at 255 everywhere the colour half already holds the final
    // colours, and at 0 everywhere the result is black whatever the colours are.
    uint32_t state = pInterpUniform(s);
    if (state == 1) {
        std::memcpy(d, s + 8, 8);
    } else if (state == 2) {
        // Endpoints c0 = 1 and c1 = 0 with index 1 everywhere: each pixel takes c1, black. Because
        // c0 > c1 the block is opaque, and pSourceCoverage reports it so.
        ImgDxtStore32(d, 0x00000001u);
        ImgDxtStore32(d + 4, 0x55555555u);
    } else {
        // Colour with the brightness as alpha, multiplied out by the encoder.
        uint32_t px[16];
        ImgDxtDecodeBlock(px, s, IMG_DXT_KIND_INTERP, IMG_DXT_MODE_PLAIN);
        pStoreDxt1Words(d, px, IMG_DXT_KIND_COLOR, IMG_DXT_MODE_PREMUL);
    }
}

// Valid between formats whose first 8 bytes share one alpha layout: DXT3 to itself, DXT5 to
// itself, and DXTA into DXT5. The destination's colour half is left as it is.
void pAlphaHalfCopy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 8); }

void pDxt1AlphaFromDxt1(uint8_t* d, const uint8_t* s) {
    uint32_t sc0 = pC0(s), sc1 = pC1(s), sIdx = ImgDxtLoad32(s + 4);
    uint32_t dc0 = pC0(d), dc1 = pC1(d), dIdx = ImgDxtLoad32(d + 4);
    // Nothing to do when both blocks are fully transparent or both have the opaque four-colour
    // layout; leaving early keeps the destination's indices. The comparisons are strict, so equal
    // endpoints go on to the rewrite.
    if ((sc0 < sc1 && sIdx == 0xFFFFFFFFu && dc0 < dc1 && dIdx == 0xFFFFFFFFu) ||
        (sc0 > sc1 && dc0 > dc1))
        return;
    uint32_t idx = 0;
    for (uint32_t i = 0; i < 16; ++i)
        if (((sIdx >> (2 * i)) & 3) == 3) idx |= 3u << (2 * i);
    // The lower endpoint goes first because c0 <= c1 selects the three-colour layout, without
    // which index 3 would not be transparent. The remaining pixels have index 0 and show the lower
    // endpoint.
    uint32_t lo = dc0 < dc1 ? dc0 : dc1, hi = dc0 < dc1 ? dc1 : dc0;
    ImgDxtStore32(d, lo | hi << 16);
    ImgDxtStore32(d + 4, idx);
}

// ---- Partial writes from ARGB 8888 ----

// Alpha half of DXT3 or DXT5 from ARGB 8888; the colour half stays.
template <ImgFormat D>
class CDxtAlphaFromArgb final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        const ImgDxtModes m = ImgDxtFormatModes(D);
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, dst += dstPitch)
            for (uint32_t bx = 0; bx < bw; ++bx) {
                uint32_t px[16], words[4], n = 0;
                pGather<Argb>(px, src, srcPitch, bx, by, size);
                // The encoder works on whole blocks, so the colour words are produced too and then
                // dropped. Words 0 and 1 are the alpha half only when four words come back, which
                // the assertion checks.
                ImgDxtEncodeBlock(words, &n, px, m.kind, m.mode);
                ASSERTMSG(n == 4, "ImgBlt: block encoder gave a wrong word count");
                ImgDxtStore32(dst + 16 * bx, words[0]);
                ImgDxtStore32(dst + 16 * bx + 4, words[1]);
            }
    }
};

// DXT1 from ARGB 8888 keeping the destination's colour (AlphaOnly) or its alpha.
template <bool AlphaOnly>
class CDxt1PartFromArgb final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, dst += dstPitch)
            for (uint32_t bx = 0; bx < bw; ++bx) {
                uint8_t* d = dst + 8 * bx;
                uint32_t table[4], px[16], last = 0;
                // Table and indices are taken from the destination before it is overwritten. The
                // one-bit alpha form is asked for so that index 3 of a three-colour block reads as
                // alpha 0.
                ImgDxtColorTable(table, ImgDxtLoad32(d), true);
                uint32_t idx = ImgDxtLoad32(d + 4);
                for (uint32_t i = 0; i < 16; ++i) {
                    // Pixels outside the rectangle repeat the last merged value, so they bring no
                    // extra colours into the block. Pixel 0 is inside, so last is set before it is
                    // first used.
                    if (pInside(bx, by, i, size)) {
                        uint32_t dc = table[(idx >> (2 * i)) & 3];
                        uint32_t sc =
                            Argb::Read(pBlockPixel(src, srcPitch, bx, by, i, Argb::Bytes));
                        last = AlphaOnly ? (dc & 0x00FFFFFFu) | (sc & 0xFF000000u)
                                         : (sc & 0x00FFFFFFu) | (dc & 0xFF000000u);
                    }
                    px[i] = last;
                }
                // DXT1 keeps transparency in the same indices as colour, so neither part can be
                // replaced alone; the merged block is encoded anew, including the part that was
                // kept.
                pStoreDxt1Words(d, px, IMG_DXT_KIND_DXT1, IMG_DXT_MODE_PLAIN);
            }
    }
};

// ---- Blends ----

inline uint32_t pSat(uint32_t v) { return v > 255 ? 255 : v; }

// Blends one pixel: term is the source's colour contribution (already weighted),
// k the source weight; flags select which alpha is written.
inline uint32_t pBlendPixel(uint32_t term, uint32_t k, uint32_t s, uint32_t d, uint32_t flags) {
    // k must lie in 0 to 15: the destination takes weight 15 - k, and a larger k would wrap round
    // and index far outside the weight table.
    uint32_t sa = s >> 24, da = d >> 24, maxA = sa > da ? sa : da;
    // Flags 5 touch alpha alone: the destination colour stays and the larger alpha wins.
    if (flags == 5) return (d & 0x00FFFFFFu) | maxA << 24;
    uint32_t out = 0;
    // Clamping per channel matters because a premultiplied term need not fit its weight: 200 plus
    // a weighted 100 would carry into the next channel, and becomes 255 instead.
    for (uint32_t sh = 0; sh < 24; sh += 8)
        out |= pSat(((term >> sh) & 255) + ImgAlphaWeight[15 - k][(d >> sh) & 255]) << sh;
    // With flags 1 the result has the larger of the two alphas; with flags 3 the destination's
    // alpha survives.
    return out | (flags == 1 ? maxA : da) << 24;
}

// Scales the three colour channels by weight k. The alpha byte of the result is 0; pBlendPixel
// gets the source alpha separately through s.
inline uint32_t pWeighted(uint32_t k, uint32_t s) {
    return ImgAlphaWeight[k][(s >> 16) & 255] << 16 | ImgAlphaWeight[k][(s >> 8) & 255] << 8 |
           ImgAlphaWeight[k][s & 255];
}

// Blend of ARGB 8888 or ARGB 4444 pixels into block format D.
template <ImgFormat D, ImgFormat S, uint32_t F>
class CDxtBlendPixels final : public BlitterRegistration {
public:
    using BlitterRegistration::BlitterRegistration;
    // Read, modify, write on whole blocks: the destination is decoded, blended and encoded back
    // with the same kind and mode, so stored colours are converted both ways alike.
    void Convert(uint8_t* dst, const uint8_t*, const uint8_t*, uint32_t dstPitch,
                 const uint8_t* src, const uint8_t*, uint32_t srcPitch,
                 const ImgSize* size) const override {
        using PS = ImgPixel<S>;
        const ImgDxtModes m = ImgDxtFormatModes(D);
        const uint32_t bw = pBlocks(size->width), bh = pBlocks(size->height);
        for (uint32_t by = 0; by < bh; ++by, dst += dstPitch) {
            uint8_t* d = dst;
            for (uint32_t bx = 0; bx < bw; ++bx) {
                uint32_t px[16];
                ImgDxtDecodeBlock(px, d, m.kind, m.mode);
                for (uint32_t i = 0; i < 16; ++i) {
                    // Pixels past the edge keep their decoded destination value, so they are
                    // encoded again along with the blended ones, and the source is not read there.
                    if (!pInside(bx, by, i, size)) continue;
                    uint32_t s = PS::Unpack(
                        PS::Read(pBlockPixel(src, srcPitch, bx, by, i, PS::Bytes)), nullptr);
                    uint32_t k = ImgAlphaBlendWeight(s >> 24);
                    px[i] = pBlendPixel(pWeighted(k, s), k, s, px[i], F);
                }
                d += 4 * pEncodeStore(d, px, m.kind, m.mode);
            }
        }
    }
};

// 1 fully transparent, 2 fully opaque, 0 mixed.
uint32_t pSourceCoverage(const uint8_t* s, ImgFormat format) {
    switch (ImgDxtFormatModes(format).kind) {
        case IMG_DXT_KIND_DXT1:
            // Three-colour blocks without any index 3 are opaque too but come back as mixed, which
            // merely sends them through the full blend.
            if (pC0(s) > pC1(s)) return 2;
            return pAllIndex3(s) ? 1 : 0;
        case IMG_DXT_KIND_EXPLICIT: {
            uint32_t a0 = ImgDxtLoad32(s), a1 = ImgDxtLoad32(s + 4);
            if (a0 == 0 && a1 == 0) return 1;
            return a0 == 0xFFFFFFFFu && a1 == 0xFFFFFFFFu ? 2 : 0;
        }
        default: {
            uint32_t u = pInterpUniform(s);
            // The codes are swapped here: pInterpUniform uses 1 for all 255 and 2 for all 0, while
            // this function uses 1 for transparent and 2 for opaque.
            return u == 2 ? 1 : u == 1 ? 2 : 0;
        }
    }
}

// Block against block blend of S over D with flags F.
template <ImgFormat D, ImgFormat S, uint32_t F>
void pBlendBlock(uint8_t* d, const uint8_t* s) {
    uint32_t coverage = pSourceCoverage(s, S);
    // A fully transparent source leaves the block bit for bit as it was, avoiding the loss of
    // another encode.
    if (coverage == 1) return;
    // An opaque source has full weight, so many cases reduce to copying halves. The order of the
    // tests matters, as later ones rely on cases already handled.
    if (coverage == 2) {
        if (F == 1 && D == S) {
            std::memcpy(d, s, pBlockBytes(D));
            return;
        }
        // Flags 3 keep the destination's alpha, so just the colour half is replaced. DXT1 is
        // excluded because it has no separate alpha half: its transparency sits in the colour
        // indices.
        if (F == 3 && D == S && D != IMG_FORMAT_DXT1) {
            std::memcpy(d + 8, s + 8, 8);
            return;
        }
        // The larger alpha against 255 is 255, so the source's alpha half is already the answer.
        if (F == 5) {
            std::memcpy(d, s, 8);
            return;
        }
        // Premultiplying by full alpha changes nothing, so opaque DXT2 colours can serve as DXT3
        // colours. Flags 1 also set every alpha to 15; flags 3 leave the alpha half alone.
        if (D == IMG_FORMAT_DXT3 && S == IMG_FORMAT_DXT2) {
            if (F == 1) {
                ImgDxtStore32(d, 0xFFFFFFFFu);
                ImgDxtStore32(d + 4, 0xFFFFFFFFu);
            }
            std::memcpy(d + 8, s + 8, 8);
            return;
        }
        // DXT1 onto itself with flags 1 returned above, so S is a 16-byte format here and its
        // colour half starts at byte 8.
        if (D == IMG_FORMAT_DXT1 && F == 1) {
            std::memcpy(d, s + 8, 8);
            return;
        }
        // This pair is registered with flags 3, which keep the destination's transparency. A
        // destination with c0 > c1 has none to keep; a three-colour one goes through the decode
        // below.
        if (D == IMG_FORMAT_DXT1 && S == IMG_FORMAT_DXT5 && pC0(d) > pC1(d)) {
            std::memcpy(d, s + 8, 8);
            return;
        }
    }
    const ImgDxtModes sm = ImgDxtFormatModes(S), dm = ImgDxtFormatModes(D);
    const bool premulSource = sm.mode == IMG_DXT_MODE_PREMUL;
    uint32_t sp[16], dp[16];
    ImgDxtDecodeBlock(sp, s, sm.kind, IMG_DXT_MODE_PLAIN);  // premultiplied colours kept as stored
    ImgDxtDecodeBlock(dp, d, dm.kind, dm.mode);
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t sa = sp[i] >> 24;
        // Explicit alpha is a 4-bit value times 17, so the division recovers the exact weight: 136
        // / 17 = 8. Other kinds need the general mapping from 8 bits.
        uint32_t k = sm.kind == IMG_DXT_KIND_EXPLICIT ? sa / 17 : ImgAlphaBlendWeight(sa);
        // Premultiplied colours already contain their alpha; weighting them again would darken the
        // source.
        uint32_t term = premulSource ? (sp[i] & 0x00FFFFFFu) : pWeighted(k, sp[i]);
        dp[i] = pBlendPixel(term, k, sp[i], dp[i], F);
    }
    if (D == IMG_FORMAT_DXT1)
        pStoreDxt1Words(d, dp, dm.kind, dm.mode);
    else
        pEncodeStore(d, dp, dm.kind, dm.mode);
}

// ---- Registration ----

template <class C, uint32_t D, uint32_t S, uint32_t F>
void pAdd(BlitterRegistry& registry) {
    // Static, so the pointer given to the registry outlives this call. Each combination of class
    // and triple is its own instantiation and thus has its own converter object.
    static C s_converter(D, S, F);
    registry.Add(&s_converter);
}

template <ImgFormat D, ImgFormat S>
void pAddDecode(BlitterRegistry& r) {
    pAdd<CDxtDecode<D, S>, D, S, 0>(r);
}
template <ImgFormat D, ImgFormat S = IMG_FORMAT_ARGB8888>
void pAddEncode(BlitterRegistry& r) {
    pAdd<CDxtEncode<D, S>, D, S, 0>(r);
}
template <ImgFormat D, ImgFormat S, uint32_t F, void (*Fn)(uint8_t*, const uint8_t*)>
void pAddBlock(BlitterRegistry& r) {
    pAdd<CDxtPerBlock<D, S, Fn>, D, S, F>(r);
}
// F is used twice, to choose the blend compiled into the block function and as the flags of the
// registered triple, so the two cannot drift apart.
template <ImgFormat D, ImgFormat S, uint32_t F>
void pAddBlendBlock(BlitterRegistry& r) {
    pAddBlock<D, S, F, &pBlendBlock<D, S, F>>(r);
}
// F stands before S here, unlike in the other helpers, so that S can default to ARGB 8888.
template <ImgFormat D, uint32_t F, ImgFormat S = IMG_FORMAT_ARGB8888>
void pAddBlendPixels(BlitterRegistry& r) {
    pAdd<CDxtBlendPixels<D, S, F>, D, S, F>(r);
}

}  // namespace

// Template arguments name the destination first and the source second throughout. A new triple
// needs a converter whose block sizes and flags match the ones it is registered under.
void ImgDxtConvRegisterAll(BlitterRegistry& r) {
    constexpr ImgFormat A = IMG_FORMAT_ARGB8888, DXT1 = IMG_FORMAT_DXT1, DXT2 = IMG_FORMAT_DXT2,
                        DXT3 = IMG_FORMAT_DXT3, DXT4 = IMG_FORMAT_DXT4, DXT5 = IMG_FORMAT_DXT5,
                        DXTA = IMG_FORMAT_DXTA, DXTL = IMG_FORMAT_DXTL, DXTN = IMG_FORMAT_DXTN;

    // Each block format to itself, plain, and the alpha-half copies.
    pAdd<CDxtCopy<8>, DXT1, DXT1, 0>(r);
    pAdd<CDxtCopy<16>, DXT2, DXT2, 0>(r);
    pAdd<CDxtCopy<16>, DXT3, DXT3, 0>(r);
    pAddBlock<DXT3, DXT3, IMG_BLT_ALPHA_ONLY, &pAlphaHalfCopy>(r);
    pAdd<CDxtCopy<16>, DXT4, DXT4, 0>(r);
    pAdd<CDxtCopy<16>, DXT5, DXT5, 0>(r);
    pAddBlock<DXT5, DXT5, IMG_BLT_ALPHA_ONLY, &pAlphaHalfCopy>(r);
    pAdd<CDxtCopy<8>, DXTA, DXTA, 0>(r);
    pAdd<CDxtCopy<16>, DXTL, DXTL, 0>(r);
    pAdd<CDxtCopy<16>, DXTN, DXTN, 0>(r);

    // Decodes into ARGB 8888.
    pAddDecode<A, DXT1>(r);
    pAddDecode<A, DXT2>(r);
    pAddDecode<A, DXT3>(r);
    pAddDecode<A, DXT4>(r);
    pAddDecode<A, DXT5>(r);
    pAddDecode<A, DXTA>(r);
    pAddDecode<A, DXTL>(r);
    pAddDecode<A, DXTN>(r);

    // Encodes from ARGB 8888 and the partial writes.
    pAddEncode<DXT1>(r);
    pAddEncode<DXT2>(r);
    pAddEncode<DXT3>(r);
    pAddEncode<DXT4>(r);
    pAddEncode<DXT5>(r);
    pAddEncode<DXTA>(r);
    pAddEncode<DXTL>(r);
    pAdd<CDxtAlphaFromArgb<DXT3>, DXT3, A, IMG_BLT_ALPHA_ONLY>(r);
    pAdd<CDxtAlphaFromArgb<DXT5>, DXT5, A, IMG_BLT_ALPHA_ONLY>(r);
    pAddEncode<DXTN>(r);
    pAdd<CDxt1PartFromArgb<true>, DXT1, A, IMG_BLT_ALPHA_ONLY>(r);
    pAdd<CDxt1PartFromArgb<false>, DXT1, A, IMG_BLT_COLOR_ONLY>(r);

    // Direct decodes, transcodes and the other pairs.
    pAddDecode<IMG_FORMAT_ARGB1555, DXT1>(r);
    pAddDecode<IMG_FORMAT_L8, DXT1>(r);
    pAddEncode<DXT5, IMG_FORMAT_ARGB4444>(r);
    pAddBlock<DXT1, DXT3, 0, &pDxt1FromDxt3>(r);
    pAddBlock<DXT3, DXT5, 0, &pDxt3FromDxt5>(r);
    pAddBlock<DXT1, DXT1, IMG_BLT_ALPHA_ONLY, &pDxt1AlphaFromDxt1>(r);
    pAddBlock<DXT3, DXTA, IMG_BLT_ALPHA_ONLY, &pDxt3AlphaFromDxta>(r);
    pAddBlock<DXT5, DXTA, IMG_BLT_ALPHA_ONLY, &pAlphaHalfCopy>(r);
    pAddBlock<DXT1, DXTL, 0, &pDxt1FromDxtl>(r);
    pAddDecode<IMG_FORMAT_RGB565, DXT1>(r);
    pAddDecode<IMG_FORMAT_A8, DXT1>(r);
    pAddBlock<DXT3, DXT1, 0, &pDxt3FromDxt1>(r);
    pAddDecode<IMG_FORMAT_ARGB4444, DXT2>(r);
    pAddDecode<IMG_FORMAT_ARGB4444, DXT3>(r);
    pAddDecode<IMG_FORMAT_ARGB4444, DXT4>(r);
    pAddDecode<IMG_FORMAT_ARGB4444, DXT5>(r);
    pAddBlock<DXT5, DXT1, 0, &pDxt5FromDxt1>(r);
    // Differs from the alpha-only entry for the same pair above: this one also writes a white
    // colour half, while the other keeps the destination's colours.
    pAddBlock<DXT5, DXTA, 0, &pDxt5FromDxta>(r);
    pAddDecode<IMG_FORMAT_RGB565, DXTL>(r);
    pAddDecode<IMG_FORMAT_ARGB4444, DXTA>(r);

    // Blends over themselves (flags 1, 3 and 5).
    pAddBlendBlock<DXT1, DXT1, 1>(r);
    pAddBlendBlock<DXT1, DXT1, 3>(r);
    pAddBlendBlock<DXT2, DXT2, 1>(r);
    pAddBlendBlock<DXT2, DXT2, 3>(r);
    pAddBlendBlock<DXT3, DXT3, 1>(r);
    pAddBlendBlock<DXT3, DXT3, 3>(r);
    pAddBlendBlock<DXT4, DXT4, 1>(r);
    pAddBlendBlock<DXT4, DXT4, 3>(r);
    pAddBlendBlock<DXT5, DXT5, 1>(r);
    pAddBlendBlock<DXT5, DXT5, 3>(r);
    pAddBlendBlock<DXT5, DXT5, 5>(r);
    // For DXTA and DXTL onto themselves a blend is a plain copy: the source blocks replace the
    // destination without any weighting.
    pAdd<CDxtCopy<8>, DXTA, DXTA, IMG_BLT_BLEND>(r);
    pAdd<CDxtCopy<16>, DXTL, DXTL, IMG_BLT_BLEND>(r);

    // Blends from ARGB 8888 (flags 1 and 3).
    pAddBlendPixels<DXT1, 1>(r);
    pAddBlendPixels<DXT2, 1>(r);
    pAddBlendPixels<DXT3, 1>(r);
    pAddBlendPixels<DXT4, 1>(r);
    pAddBlendPixels<DXT5, 1>(r);
    pAddBlendPixels<DXTA, 1>(r);
    pAddBlendPixels<DXTL, 1>(r);
    pAddBlendPixels<DXT1, 3>(r);
    pAddBlendPixels<DXT2, 3>(r);
    pAddBlendPixels<DXT3, 3>(r);
    pAddBlendPixels<DXT4, 3>(r);
    pAddBlendPixels<DXT5, 3>(r);
    pAddBlendPixels<DXTA, 3>(r);
    pAddBlendPixels<DXTL, 3>(r);

    // Blends between other pairs.
    pAddBlendBlock<DXT3, DXT2, 1>(r);
    pAddBlendBlock<DXT3, DXT2, 3>(r);
    pAddBlendBlock<DXT1, DXT2, 1>(r);
    pAddBlendBlock<DXT1, DXT3, 1>(r);
    pAddBlendBlock<DXT1, DXT5, 3>(r);
    // The one blend from ARGB 4444; the source format comes last because of the helper's parameter
    // order.
    pAddBlendPixels<DXT5, 1, IMG_FORMAT_ARGB4444>(r);
}
