/*
 * Copies images and rectangles between pixel formats, for one or more mip levels. A converter pair
 * is looked up first: one direct converter, or two that meet in a scratch buffer. ImgBltLevels
 * converts whole levels. ImgBltRect copies the whole blocks of the rectangle on each level while
 * source and destination stay aligned, and rebuilds the rest from the destination's next larger
 * level. Levels must therefore be handled from 0 upward. The scratch buffer and the inverse
 * palette are made once per call and freed at its end.
 */
#include "Engine/graphics/Img/ImgBlt.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgMip.h"
#include "Engine/graphics/Img/ImgPal.h"

namespace {

// Sizes the local pitch arrays, so at most 12 levels are accepted, enough for a side of 2048 down
// to 1.
constexpr uint32_t kMaxLevels = 13;  // level counts must stay below this

// Either direct is set and the rest is unused, or first and second run one after the other through
// the scratch buffer.
struct Converters {
    const BlitterRegistration* direct;
    const BlitterRegistration* first;   // source to ARGB 8888 (two-step path)
    const BlitterRegistration* second;  // ARGB 8888 to destination (two-step path)
    // With viaFormat set, first writes the source in the destination's format
    // and second applies the flags within that format.
    uint32_t viaFormat = IMG_FORMAT_NONE;
};

// Searches without asserting, so the result may lack a converter; callers test for direct, or for
// both first and second.
Converters pFindConverters(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags,
                           bool palettesEqual) {
    Converters c{nullptr, nullptr, nullptr};
    BlitterRegistry& registry = ImgBltRegisterAll();
    // Between equal formats with different palettes a direct copy would carry over indices that
    // mean other colours, so that case goes through ARGB 8888. A blend is exempt from this.
    if (!(dstFormat == srcFormat && !(flags & IMG_BLT_BLEND) && !palettesEqual)) {
        c.direct = registry.Find({dstFormat, srcFormat, flags});
        if (c.direct) return c;
    }
    // The first step gets no flags: it fills scratch memory, and only the write into the
    // destination may blend or leave out channels.
    c.first = registry.Find({IMG_FORMAT_ARGB8888, srcFormat, 0});
    c.second = registry.Find({dstFormat, IMG_FORMAT_ARGB8888, flags});
    if (c.first && c.second) return c;
    // A write the destination's format serves only from itself (a blend of
    // the alpha alone into DXT5): the source is first converted into that
    // format, then written with the flags.
    const BlitterRegistration* into = registry.Find({dstFormat, srcFormat, 0});
    const BlitterRegistration* within = registry.Find({dstFormat, dstFormat, flags});
    // The scratch buffer has 4 bytes per pixel and no palette, so a destination format that is
    // palettized or wider than 32 bits cannot be the meeting point.
    if (flags != 0 && srcFormat != dstFormat && into && within &&
        !(ImgFormatGetFlags(dstFormat) & IMG_FMT_PALETTE) && ImgFormatGetBits(dstFormat) <= 32)
        return Converters{nullptr, into, within, dstFormat};
    return c;
}

Converters pImgBltFind(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags, bool palettesEqual) {
    const Converters c = pFindConverters(dstFormat, srcFormat, flags, palettesEqual);
    if (c.direct) return c;
    ASSERTMSG(c.first, "ImgBlt: no conversion from the source format");
    ASSERTMSG(c.second, "ImgBlt: no conversion into the destination format");
    return c;
}

// A pitch is the byte length of one row of blocks, not of one row of pixels. A DXT1 level 5 pixels
// wide takes two 4 x 4 blocks at 4 bits per pixel: 8 * 4 * 4 / 8 = 16 bytes.
void pImgBltCalcPitches(uint32_t* out, ImgFormat format, uint32_t width, uint32_t levels) {
    ImgSize block;
    ImgFormatGetBlockSize(&block, format);
    uint64_t bits = ImgFormatGetBits(format);
    uint32_t w = width;
    for (uint32_t i = 0; i < levels; ++i) {
        uint64_t pitch =
            (uint64_t(w) + block.width - 1) / block.width * block.width * block.height * bits / 8;
        ASSERTMSG(pitch < MEM_SIZE_LIMIT, "ImgBlt: row too large");
        out[i] = static_cast<uint32_t>(pitch);
        w = w > 1 ? w >> 1 : 1;
    }
}

// Sized for the largest rectangle of the call, so the smaller levels reuse it. A 5 x 2 rectangle
// gets 8 * 4 * 4 = 128 bytes, and an empty one still gets 4. The caller frees it.
uint8_t* pAllocScratch(uint32_t width, uint32_t height) {
    // Whole 4 x 4 blocks, for a path through a block format.
    uint64_t bytes = uint64_t((width + 3) & ~3u) * ((height + 3) & ~3u) * 4;
    ASSERTMSG(bytes < MEM_SIZE_LIMIT, "ImgBlt: rectangle too large");
    return static_cast<uint8_t*>(
        MemAlloc(static_cast<uint32_t>(bytes ? bytes : 4), 0, "ImgBlt", __LINE__));
}

// Runs the found converter(s) over one rectangle.
void pConvert(const Converters& c, uint8_t* scratch, uint8_t* dst, const uint8_t* dstPalette,
              const uint8_t* lookup, uint32_t dstPitch, const uint8_t* src,
              const uint8_t* srcPalette, uint32_t srcPitch, const ImgSize* size) {
    if (c.direct) {
        c.direct->Convert(dst, dstPalette, lookup, dstPitch, src, srcPalette, srcPitch, size);
        return;
    }
    if (c.viaFormat != IMG_FORMAT_NONE) {
        // The scratch rows are packed to the width of this rectangle, so both steps must use this
        // same pitch.
        uint32_t pitch = 0;
        pImgBltCalcPitches(&pitch, ImgFormat(c.viaFormat), size->width, 1);
        c.first->Convert(scratch, nullptr, nullptr, pitch, src, srcPalette, srcPitch, size);
        c.second->Convert(dst, dstPalette, lookup, dstPitch, scratch, nullptr, pitch, size);
        return;
    }
    // The source palette belongs to the first step, the destination palette and its lookup to the
    // second; the ARGB 8888 pixels in between need neither.
    c.first->Convert(scratch, nullptr, nullptr, size->width * 4, src, srcPalette, srcPitch, size);
    c.second->Convert(dst, dstPalette, lookup, dstPitch, scratch, nullptr, size->width * 4, size);
}

bool pIsPow2(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Rounds down; for power-of-two block sides it gives the exact shift.
uint32_t pLog2(uint32_t v) {
    uint32_t r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}

// A block coordinate with the fraction of a block lost by halving it.
struct Coord {
    // The exact position is v + num / den, with num < den. Starting from 5, halving gives 2 + 1/2,
    // then 1 + 1/4, then 0 + 5/8.
    uint32_t v;
    uint32_t num;
    uint32_t den;

    void Halve() {
        // An odd v loses half a block, which is added to the fraction; an even v only halves an
        // existing fraction. A whole position keeps den at 1.
        if (v & 1) {
            num += den;
            den *= 2;
        } else if (num) {
            den *= 2;
        }
        v >>= 1;
    }
    // The first block boundary at or after the position: 1 + 1/4 starts at 2.
    uint32_t Start() const { return v + (num ? 1 : 0); }
    // The distance from the position to Start in units of 1 / den: 3 for 1 + 1/4.
    uint32_t Gap() const { return num ? den - num : 0; }
};

// Rebuilds the rectangle {left, top, right, bottom} (in blocks of level k)
// of the destination's level k from its level k - 1.
void pImgBltMipRect(uint8_t** dstLevels, ImgFormat dstFormat, const ImgSize* dstSize,
                    const uint32_t* dstPitches, const ImgSize* block, uint32_t bytesPerBlock,
                    const uint32_t rect[4], uint32_t k) {
    ASSERTMSG(pIsPow2(dstSize->width), "ImgBlt: width not a power of two");
    ASSERTMSG(pIsPow2(dstSize->height), "ImgBlt: height not a power of two");
    ASSERTMSG(rect[2] > rect[0], "ImgBlt: empty rebuild rectangle");
    ASSERTMSG(rect[3] > rect[1], "ImgBlt: empty rebuild rectangle");
    ASSERTMSG(k != 0, "ImgBlt: no level above level 0");
    uint8_t* levels[2];
    // A block of level k covers twice its coordinates on the level above, so left 3 reads from
    // block 6 there.
    levels[0] = dstLevels[k - 1] +
                2 * (uint64_t(dstPitches[k - 1]) * rect[1] + uint64_t(rect[0]) * bytesPerBlock);
    levels[1] =
        dstLevels[k] + uint64_t(dstPitches[k]) * rect[1] + uint64_t(rect[0]) * bytesPerBlock;
    uint64_t w = uint64_t(rect[2] - rect[0]) * block->width;
    uint64_t h = uint64_t(rect[3] - rect[1]) * block->height;
    ImgSize upper;
    // In a block format a small level is narrower than its block, and twice the rectangle would
    // exceed the level above. For a destination 16 wide, k = 3 and one block of 4, (8 << 2) = 32
    // is more than 16, so the real side of level 2, which is 4, is used.
    upper.width = ((2 * w) << (k - 1)) > dstSize->width ? ImgCalcLevelSide(dstSize->width, k - 1)
                                                        : uint32_t(2 * w);
    upper.height = ((2 * h) << (k - 1)) > dstSize->height ? ImgCalcLevelSide(dstSize->height, k - 1)
                                                          : uint32_t(2 * h);
    ImgMipGenerate(levels, dstFormat, &upper, &dstPitches[k - 1], 1, 2);
}

}  // namespace

BlitterRegistry& ImgBltRegisterAll() {
    static BlitterRegistry* s_registry = [] {
        static BlitterRegistry registry;
        ImgConvRegisterAll(registry);
        ImgDxtConvRegisterAll(registry);
        return &registry;
    }();
    return *s_registry;
}

// Runs the same search as the copy functions, so true also covers both two-step paths, and a
// missing converter gives false where a copy would assert.
bool ImgBltCanConvert(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags, bool palettesEqual) {
    const Converters c = pFindConverters(dstFormat, srcFormat, flags, palettesEqual);
    return c.direct || (c.first && c.second);
}

// Looks up this exact key only; a conversion that needs two steps is not found here.
const BlitterRegistration* ImgBltFind(uint32_t dstFormat, uint32_t srcFormat, uint32_t flags) {
    return ImgBltRegisterAll().Find({dstFormat, srcFormat, flags});
}

void ImgBltLevels(uint8_t** dstLevels, const uint8_t* dstPalette, ImgFormat dstFormat,
                  const uint32_t* dstPitches, uint8_t** srcLevels, const uint8_t* srcPalette,
                  ImgFormat srcFormat, const uint32_t* srcPitches, const ImgSize* size,
                  uint32_t levels, uint32_t flags, uint32_t* outPath) {
    // Palette pointers given with formats that have none are dropped. The comparison of the two
    // pointers below then sees two nulls as equal, and a same-format copy keeps its direct
    // converter.
    if (!(ImgFormatGetFlags(dstFormat) & IMG_FMT_PALETTE))
        dstPalette = nullptr;
    else
        ASSERTMSG(dstPalette, "ImgBlt: destination palette missing");
    if (!(ImgFormatGetFlags(srcFormat) & IMG_FMT_PALETTE))
        srcPalette = nullptr;
    else
        ASSERTMSG(srcPalette, "ImgBlt: source palette missing");
    ASSERTMSG(levels < kMaxLevels, "ImgBlt: too many levels");

    uint32_t dstP[kMaxLevels], srcP[kMaxLevels];
    // Without given pitches the levels are taken as tightly packed from the width of level 0.
    if (!dstPitches) {
        pImgBltCalcPitches(dstP, dstFormat, size->width, levels);
        dstPitches = dstP;
    }
    if (!srcPitches) {
        pImgBltCalcPitches(srcP, srcFormat, size->width, levels);
        srcPitches = srcP;
    }

    Converters c = pImgBltFind(dstFormat, srcFormat, flags, dstPalette == srcPalette);
    uint8_t* scratch = c.direct ? nullptr : pAllocScratch(size->width, size->height);
    // Built once, because all levels share the destination palette.
    ImgPalInverse* lookup =
        dstPalette ? ImgPalCreateInverse(reinterpret_cast<const uint32_t*>(dstPalette)) : nullptr;

    ImgSize s = *size;
    for (uint32_t i = 0; i < levels; ++i) {
        ASSERTMSG(dstLevels[i], "ImgBlt: destination level missing");
        ASSERTMSG(srcLevels[i], "ImgBlt: source level missing");
        pConvert(c, scratch, dstLevels[i], dstPalette, lookup, dstPitches[i], srcLevels[i],
                 srcPalette, srcPitches[i], &s);
        s.width = s.width > 1 ? s.width >> 1 : 1;
        s.height = s.height > 1 ? s.height >> 1 : 1;
    }

    if (lookup) ImgPalFreeInverse(lookup);
    MemFree(scratch);
    // Reports 1 for a direct conversion and 2 for one through the scratch buffer.
    if (outPath) *outPath = c.direct ? 1 : 2;
}

void ImgBltRect(uint8_t** dstLevels, const uint8_t* dstPalette, ImgFormat dstFormat,
                const uint32_t dstPoint[2], const ImgSize* dstSize, const uint32_t* dstPitches,
                uint8_t** srcLevels, const uint8_t* srcPalette, ImgFormat srcFormat,
                const uint32_t srcRect[4], const ImgSize* srcSize, const uint32_t* srcPitches,
                uint32_t levels, uint32_t flags, uint32_t* outPath) {
    uint32_t dstFlags = ImgFormatGetFlags(dstFormat);
    uint32_t srcFlags = ImgFormatGetFlags(srcFormat);
    if (!(dstFlags & IMG_FMT_PALETTE))
        dstPalette = nullptr;
    else
        ASSERTMSG(dstPalette, "ImgBlt: destination palette missing");
    if (!(srcFlags & IMG_FMT_PALETTE))
        srcPalette = nullptr;
    else
        ASSERTMSG(srcPalette, "ImgBlt: source palette missing");
    // Powers of two make each level exactly half of the one above, which the halving of the
    // coordinates below depends on.
    ASSERTMSG(pIsPow2(srcSize->width) && pIsPow2(srcSize->height),
              "ImgBlt: source size not a power of two");
    ASSERTMSG(pIsPow2(dstSize->width) && pIsPow2(dstSize->height),
              "ImgBlt: destination size not a power of two");
    ASSERTMSG(dstPoint[0] < dstSize->width && dstPoint[1] < dstSize->height,
              "ImgBlt: point outside destination");
    ASSERTMSG(srcRect[0] < srcSize->width && srcRect[1] < srcSize->height,
              "ImgBlt: rectangle outside source");
    ASSERTMSG(srcRect[2] >= srcRect[0] && srcRect[3] >= srcRect[1], "ImgBlt: inverted rectangle");
    ASSERTMSG(!((flags & IMG_BLT_COLOR_ONLY) && (flags & IMG_BLT_ALPHA_ONLY)),
              "ImgBlt: contradictory flags");
    ASSERTMSG(!(flags & IMG_BLT_ALPHA_ONLY) || (dstFlags & IMG_FMT_COLOR),
              "ImgBlt: alpha only needs colour");
    ASSERTMSG(!(flags & IMG_BLT_COLOR_ONLY) || (dstFlags & IMG_FMT_ALPHA),
              "ImgBlt: colour only needs alpha");

    ImgSize db, sb;
    ImgFormatGetBlockSize(&db, dstFormat);
    ImgFormatGetBlockSize(&sb, srcFormat);
    ASSERTMSG(dstSize->width % db.width == 0 && dstSize->height % db.height == 0,
              "ImgBlt: size off the block grid");
    ASSERTMSG(srcSize->width % sb.width == 0 && srcSize->height % sb.height == 0,
              "ImgBlt: size off the block grid");
    ASSERTMSG(levels != 0, "ImgBlt: no levels");

    uint32_t x = dstPoint[0], y = dstPoint[1];
    uint32_t w = srcRect[2] - srcRect[0], h = srcRect[3] - srcRect[1];
    // Clips to the destination's right and bottom edges. The subtraction cannot wrap, as the point
    // was checked to lie inside. The block grid checks below apply to the clipped size.
    if (w > dstSize->width - x) w = dstSize->width - x;
    if (h > dstSize->height - y) h = dstSize->height - y;
    ASSERTMSG(x % db.width == 0 && (x + w) % db.width == 0, "ImgBlt: rectangle off the block grid");
    ASSERTMSG(y % db.height == 0 && (y + h) % db.height == 0,
              "ImgBlt: rectangle off the block grid");
    ASSERTMSG(srcRect[0] % sb.width == 0 && srcRect[2] % sb.width == 0,
              "ImgBlt: rectangle off the block grid");
    ASSERTMSG(srcRect[1] % sb.height == 0 && srcRect[3] % sb.height == 0,
              "ImgBlt: rectangle off the block grid");
    ASSERTMSG(levels < kMaxLevels, "ImgBlt: too many levels");

    Converters c = pImgBltFind(dstFormat, srcFormat, flags, dstPalette == srcPalette);
    uint8_t* scratch = c.direct ? nullptr : pAllocScratch(w, h);
    uint32_t dstP[kMaxLevels], srcP[kMaxLevels];
    if (!dstPitches) {
        pImgBltCalcPitches(dstP, dstFormat, dstSize->width, levels);
        dstPitches = dstP;
    }
    if (!srcPitches) {
        pImgBltCalcPitches(srcP, srcFormat, srcSize->width, levels);
        srcPitches = srcP;
    }
    ImgPalInverse* lookup =
        dstPalette ? ImgPalCreateInverse(reinterpret_cast<const uint32_t*>(dstPalette)) : nullptr;

    // Bytes per block, used to step sideways; the pitches step down one row of blocks.
    const uint32_t dB = ImgFormatGetBits(dstFormat) * db.width * db.height / 8;
    const uint32_t sB = ImgFormatGetBits(srcFormat) * sb.width * sb.height / 8;
    const uint32_t ldw = pLog2(db.width), ldh = pLog2(db.height);
    const uint32_t lsw = pLog2(sb.width), lsh = pLog2(sb.height);

    // From here on positions are counted in blocks, each side in blocks of its own format.
    Coord L{x / db.width, 0, 1}, T{y / db.height, 0, 1};
    Coord SL{srcRect[0] / sb.width, 0, 1}, ST{srcRect[1] / sb.height, 0, 1};
    // Two right edges are tracked: Rd is rounded down and bounds the blocks that can be copied
    // whole, Ru is rounded up and bounds all blocks the rectangle touches. Bd and Bu do the same
    // for the bottom.
    uint32_t Rd = (x + w) / db.width, Ru = Rd;
    uint32_t Bd = (y + h) / db.height, Bu = Bd;

    // The phases of a destination and a source coordinate agree.
    auto phaseOk = [](const Coord& d, const Coord& s, uint32_t ld, uint32_t ls, bool wide) {
        uint64_t mod = uint64_t(s.den) * d.den;
        // Compares the two fractions in pixels, modulo one pixel. With destination x 1 and source
        // x 3 in formats without blocks, level 1 has 1/2 on both sides and agrees, while level 2
        // has 1/4 against 3/4 and ends the copying.
        if (((uint64_t(d.num) << ld) * s.den) % mod != ((uint64_t(s.num) << ls) * d.den) % mod)
            return false;
        // With blocks wider than a pixel, whole pixels are not enough: the fractions must also
        // agree in units of the smaller block, or a block would have to be copied from between two
        // others.
        if (wide) {
            uint64_t a = uint64_t(s.den) * d.num << (ld > ls ? ld - ls : 0);
            uint64_t b = uint64_t(s.num) * d.den << (ls > ld ? ls - ld : 0);
            if (a % mod != b % mod) return false;
        }
        return true;
    };

    uint32_t k = 0;
    for (;;) {
        uint32_t dx = L.Start(), dy = T.Start(), sx = SL.Start(), sy = ST.Start();
        uint32_t gL = L.Gap(), gT = T.Gap(), gSL = SL.Gap(), gST = ST.Gap();
        // When the destination rounds up to its next block, a source with smaller blocks must skip
        // the same distance. With a 4 x 4 destination and a plain source both at pixel 4, level 1
        // starts at pixel 2: dx becomes block 1, and sx moves from 2 by (1 * 1 << 2) / 2 = 2 to
        // pixel 4.
        if (lsw < ldw) sx += ((gL * SL.den << (ldw - lsw)) - gSL * L.den) / (SL.den * L.den);
        if (ldw < lsw) dx += ((gSL * L.den << (lsw - ldw)) - gL * SL.den) / (SL.den * L.den);
        if (lsh < ldh) sy += ((gT * ST.den << (ldh - lsh)) - gST * T.den) / (ST.den * T.den);
        if (ldh < lsh) dy += ((gST * T.den << (lsh - ldh)) - gT * ST.den) / (ST.den * T.den);

        // No whole block is left to copy, so this and the smaller levels go to the rebuild loop at
        // the end.
        if (dx >= Rd || dy >= Bd) {
            ASSERTMSG(k != 0, "ImgBlt: nothing to copy");
            break;
        }
        ASSERTMSG(dstLevels[k], "ImgBlt: destination level missing");
        ASSERTMSG(srcLevels[k], "ImgBlt: source level missing");
        ImgSize part{(Rd - dx) * db.width, (Bd - dy) * db.height};
        pConvert(c, scratch, dstLevels[k] + uint64_t(dy) * dstPitches[k] + uint64_t(dx) * dB,
                 dstPalette, lookup, dstPitches[k],
                 srcLevels[k] + uint64_t(sy) * srcPitches[k] + uint64_t(sx) * sB, srcPalette,
                 srcPitches[k], &part);

        // Border strips the aligned part left out are rebuilt from the level above.
        if (T.v < dy) {
            // The top and bottom strips run the full width and the side strips only from dy to Bd,
            // so corners are not built twice. With x = 1 and w = 6 in a format without blocks,
            // level 1 copies columns 1 and 2 and rebuilds 0 and 3. Level 0 has no strips, as its
            // edges lie on the grid.
            const uint32_t r[4] = {L.v, T.v, Ru, dy};
            pImgBltMipRect(dstLevels, dstFormat, dstSize, dstPitches, &db, dB, r, k);
        }
        if (Bd < Bu) {
            const uint32_t r[4] = {L.v, Bd, Ru, Bu};
            pImgBltMipRect(dstLevels, dstFormat, dstSize, dstPitches, &db, dB, r, k);
        }
        if (L.v < dx && dy < Bd) {
            const uint32_t r[4] = {L.v, dy, dx, Bd};
            pImgBltMipRect(dstLevels, dstFormat, dstSize, dstPitches, &db, dB, r, k);
        }
        if (Rd < Ru && dy < Bd) {
            const uint32_t r[4] = {Rd, dy, Ru, Bd};
            pImgBltMipRect(dstLevels, dstFormat, dstSize, dstPitches, &db, dB, r, k);
        }

        if (k + 1 == levels) {
            // Marks every level as done, so the rebuild loop does not run.
            k = levels;
            break;
        }
        L.Halve();
        T.Halve();
        SL.Halve();
        ST.Halve();
        Ru = (Ru + 1) >> 1;
        Bu = (Bu + 1) >> 1;
        Rd >>= 1;
        Bd >>= 1;
        ++k;
        // k was already advanced, so leaving here or below makes it the first level to be rebuilt
        // whole.
        if (Rd <= L.v || Bd <= T.v) break;
        if (!phaseOk(L, SL, ldw, lsw, db.width > 1 || sb.width > 1)) break;
        if (!phaseOk(T, ST, ldh, lsh, db.height > 1 || sb.height > 1)) break;
    }

    // Levels the copy could not reach are rebuilt from the level above.
    uint32_t l = L.v, t = T.v;
    for (; k < levels; ++k) {
        const uint32_t r[4] = {l, t, Ru, Bu};
        pImgBltMipRect(dstLevels, dstFormat, dstSize, dstPitches, &db, dB, r, k);
        // The start rounds down and the end up, so the range cannot become empty: 0 to 1 stays 0
        // to 1. Each pass reads the level the previous one wrote.
        l >>= 1;
        t >>= 1;
        Ru = (Ru + 1) >> 1;
        Bu = (Bu + 1) >> 1;
    }

    if (lookup) ImgPalFreeInverse(lookup);
    MemFree(scratch);
    if (outPath) *outPath = c.direct ? 1 : 2;
}
