/*
 * Applies a 3 x 4 colour matrix to the pixels of an image, one mip level after another, in place.
 * Callers build the matrix in floats with the compose functions, which go through pConcat so that
 * the newest transform acts last. ImgAdjust turns it into 16.16 integers once, looks up the
 * adjuster of the format and runs it on each level. The adjusters unpack a pixel or block to 8-bit
 * blue, green and red, call pApply and pack the result again, leaving alpha bits as they were.
 * Luminance formats pass their value as a grey and take the luminance of the result.
 */
#include "Engine/graphics/Img/ImgAdjust.h"

#include <cmath>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgPrec.h"

namespace {

struct Bgr {
    uint32_t b, g, r;
};

// One row's sum in 64 bits, so that no matrix can wrap it, clamped to 0..0xFFFFFF.
inline uint32_t pRow(const int32_t* f, const Bgr& c) {
    // The weights f[0..2] and the offset f[3] are 16.16, so the sum is too and the shift leaves
    // the whole part. With a weight of 1.0 (65536) and a channel of 200 the sum is 13107200, which
    // gives 200 back. The clamp comes before the shift so that the result is in 0..255 and the
    // byte casts in the adjusters lose nothing.
    int64_t s = int64_t(f[0]) * c.b + int64_t(f[1]) * c.g + int64_t(f[2]) * c.r + f[3];
    if (s < 0) s = 0;
    if (s > 0xFFFFFF) s = 0xFFFFFF;
    return uint32_t(s >> 16);
}

// The rows of f are four entries apart and in the order blue, green, red. Each row reads the same
// unmodified input c, so callers may overwrite the pixel only once all three results exist.
inline Bgr pApply(const int32_t* f, const Bgr& c) {
    return {pRow(f, c), pRow(f + 4, c), pRow(f + 8, c)};
}

// The weights add up to 65793 (0x10101), so a grey comes back exactly: 255 * 65793 is 0xFFFFFF and
// shifts down to 255. The luminance formats rely on this to stay unchanged under the identity
// matrix.
inline uint32_t pLuminance(const Bgr& c) { return (14443 * c.r + 46649 * c.g + 4701 * c.b) >> 16; }

// Widened before the multiplication, so that a large level's count does not wrap at 32 bits.
inline uint64_t pPixels(const ImgSize* s) { return uint64_t(s->width) * s->height; }
// Sides are rounded up to whole 4 x 4 blocks: a 1 x 1 level still holds one block, and a 6 x 4
// level holds two.
inline uint64_t pBlocks(const ImgSize* s) {
    return uint64_t((s->width + 3) >> 2) * ((s->height + 3) >> 2);
}

// Four bytes per pixel with blue first; the fourth byte is skipped, which keeps alpha, or the
// filler of the format without alpha.
class C32BitAdjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pPixels(s); i > 0; --i, p += 4) {
            Bgr o = pApply(f, {p[0], p[1], p[2]});
            p[0] = uint8_t(o.b);
            p[1] = uint8_t(o.g);
            p[2] = uint8_t(o.r);
        }
    }
};

// Steps three bytes per pixel straight across row ends, so rows must carry no padding.
class CRgb888Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pPixels(s); i > 0; --i, p += 3) {
            Bgr o = pApply(f, {p[0], p[1], p[2]});
            p[0] = uint8_t(o.b);
            p[1] = uint8_t(o.g);
            p[2] = uint8_t(o.r);
        }
    }
};

// 16-bit pixels of three channels of B, G, R bits from bit 0 up; the bits
// above them are kept (or cleared with clearTop).
template <uint32_t BB, uint32_t GB, uint32_t RB, bool clearTop>
class CPacked16Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        constexpr uint32_t used = BB + GB + RB;
        // Mask of the bits above the colour channels: 0xF000 for 4-4-4, 0x8000 for 5-5-5 and 0 for
        // 5-6-5, where all 16 bits are in use.
        constexpr uint32_t keep = clearTop ? 0 : (0xFFFFu >> used) << used;
        for (uint64_t i = pPixels(s); i > 0; --i, p += 2) {
            const uint32_t v = ByteLoad16(p);
            // The channels are widened first because the matrix offsets are on the 0..255 scale;
            // narrowing afterwards puts each one back at its own bit position.
            Bgr o = pApply(f, {ImgPrecWiden(v & ((1u << BB) - 1), BB),
                               ImgPrecWiden((v >> BB) & ((1u << GB) - 1), GB),
                               ImgPrecWiden((v >> (BB + GB)) & ((1u << RB) - 1), RB)});
            ByteStore16(p, (v & keep) | ImgPrecNarrow(o.b, BB) | ImgPrecNarrow(o.g, GB) << BB |
                               ImgPrecNarrow(o.r, RB) << (BB + GB));
        }
    }
};

// The luminance is byte 0 of the pair; byte 1, the alpha, is stepped over.
class CAl88Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pPixels(s); i > 0; --i, p += 2)
            p[0] = uint8_t(pLuminance(pApply(f, {p[0], p[0], p[0]})));
    }
};

// The low four bits are the luminance and the high four the alpha, which is masked back in
// unchanged.
class CAl44Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pPixels(s); i > 0; --i, ++p) {
            const uint32_t l = ImgPrecWiden(*p & 15, 4);
            *p = uint8_t((*p & 0xF0) | ImgPrecNarrow(pLuminance(pApply(f, {l, l, l})), 4));
        }
    }
};

// Serves AL8 as well as L8, since a pixel of either is handled as one luminance byte.
class CL8Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pPixels(s); i > 0; --i, ++p)
            *p = uint8_t(pLuminance(pApply(f, {*p, *p, *p})));
    }
};

// An RGB 565 endpoint widened, adjusted and narrowed back.
uint32_t pEndpoint(uint32_t c, const int32_t f[12]) {
    // The endpoint holds blue in bits 0-4, green in bits 5-10 and red in bits 11-15.
    Bgr o = pApply(
        f, {ImgPrecWiden(c & 31, 5), ImgPrecWiden((c >> 5) & 63, 6), ImgPrecWiden(c >> 11, 5)});
    return ImgPrecNarrow(o.b, 5) | ImgPrecNarrow(o.g, 6) << 5 | ImgPrecNarrow(o.r, 5) << 11;
}

// Adjusts the colour block at p (endpoints, then 16 two-bit indices).
void pAdjustColourBlock(uint8_t* p, const int32_t f[12], bool dxt1) {
    const uint32_t c0 = ByteLoad16(p), c1 = ByteLoad16(p + 2);
    // In DXT1 the order of the endpoints selects the mode: c0 > c1 means four colours, otherwise
    // three colours plus a transparent index 3. The mode is read before the adjustment because the
    // new endpoints may come out in the other order.
    const bool three = dxt1 && c0 <= c1;
    uint32_t e0 = pEndpoint(c0, f), e1 = pEndpoint(c1, f);
    bool swapped = false;
    // Restores the order that the block's mode needs. A four-colour block must not end with e0 <
    // e1, and a three-colour block must not end with e0 > e1, or its index 3 would change meaning.
    // DXT2 to DXT5 blocks are put in descending order too.
    if (dxt1 ? (e0 < e1) != three : e0 < e1) {
        const uint32_t t = e0;
        e0 = e1;
        e1 = t;
        swapped = true;
    }
    ByteStore16(p, e0);
    ByteStore16(p + 2, e1);
    uint32_t idx = ByteLoad32(p + 4);
    // Endpoints that collapse to one value would make a four-colour DXT1 block decode as
    // three-colour, where index 3 is transparent. Setting all indices to 0 picks the one remaining
    // colour for every pixel.
    if (e0 == e1 && !three) {
        idx = 0;
    } else if (swapped) {
        // Four colours: 0 and 1, 2 and 3 trade places; three colours: only 0 and 1.
        idx ^= three ? (~idx >> 1) & 0x55555555u : 0x55555555u;
    }
    ByteStore32(p + 4, idx);
}

class CDxt1Adjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pBlocks(s); i > 0; --i, p += 8) pAdjustColourBlock(p, f, true);
    }
};

// Each block is 16 bytes with the alpha in the first 8, so only the colour half at p + 8 is
// changed. The order of the endpoints selects no mode here, hence false for dxt1.
class CDxtColourAdjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        for (uint64_t i = pBlocks(s); i > 0; --i, p += 16) pAdjustColourBlock(p + 8, f, false);
    }
};

// This format is not adjusted through its endpoints: each block is decoded to 16 ARGB pixels,
// adjusted and encoded again with the same kind and mode.
class CDxtlAdjuster final : public AdjusterRegistration {
public:
    using AdjusterRegistration::AdjusterRegistration;
    void Adjust(uint8_t* p, const ImgSize* s, const int32_t f[12]) const override {
        const ImgDxtModes modes = ImgDxtFormatModes(IMG_FORMAT_DXTL);
        for (uint64_t i = pBlocks(s); i > 0; --i) {
            uint32_t px[16];
            ImgDxtDecodeBlock(px, p, modes.kind, modes.mode);
            for (uint32_t& c : px) {
                Bgr o = pApply(f, {c & 255, (c >> 8) & 255, (c >> 16) & 255});
                c = (c & 0xFF000000u) | o.r << 16 | o.g << 8 | o.b;
            }
            // The encoder reports in n how many words it produced, and that count is also the step
            // to the next block. The block was fully decoded before, so writing over it is fine.
            uint32_t words[4], n = 0;
            ImgDxtEncodeBlock(words, &n, px, modes.kind, modes.mode);
            for (uint32_t k = 0; k < n; ++k) ByteStore32(p + 4 * k, words[k]);
            p += 4 * n;
        }
    }
};

// Sets m to a applied after m. The result is built in r because every output row needs all the old
// rows of m. Column 3 also takes a's own offset: if m adds 10 and a doubles, the new offset is 2 *
// 10 + 0 = 20.
void pConcat(ImgAdjMatrix* m, const double a[3][4]) {
    ImgAdjMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 4; ++c) {
            double v = a[i][0] * m->m[0][c] + a[i][1] * m->m[1][c] + a[i][2] * m->m[2][c];
            if (c == 3) v += a[i][3];
            r.m[i][c] = float(v);
        }
    }
    *m = r;
}

}  // namespace

AdjusterRegistry& ImgAdjRegisterAll() {
    // The static initialiser runs once, on the first call, even with several threads. Registry and
    // adjusters are static as well, so pointers returned by ImgAdjFind stay valid.
    static AdjusterRegistry* s_registry = [] {
        static AdjusterRegistry registry;
        static C32BitAdjuster argb8888(IMG_FORMAT_ARGB8888), xrgb8888(IMG_FORMAT_XRGB8888);
        static CPacked16Adjuster<4, 4, 4, false> argb4444(IMG_FORMAT_ARGB4444);
        static CPacked16Adjuster<5, 5, 5, false> argb1555(IMG_FORMAT_ARGB1555);
        static CRgb888Adjuster rgb888(IMG_FORMAT_RGB888);
        static CPacked16Adjuster<5, 6, 5, false> rgb565(IMG_FORMAT_RGB565);
        // The only format here with clearTop set: its unused top bit is written as 0, while ARGB
        // 1555 keeps that bit as alpha.
        static CPacked16Adjuster<5, 5, 5, true> rgb555(IMG_FORMAT_RGB555);
        static CAl88Adjuster al88(IMG_FORMAT_AL88);
        static CAl44Adjuster al44(IMG_FORMAT_AL44);
        static CL8Adjuster al8(IMG_FORMAT_AL8), l8(IMG_FORMAT_L8);
        static CDxt1Adjuster dxt1(IMG_FORMAT_DXT1);
        static CDxtColourAdjuster dxt2(IMG_FORMAT_DXT2), dxt3(IMG_FORMAT_DXT3),
            dxt4(IMG_FORMAT_DXT4), dxt5(IMG_FORMAT_DXT5);
        static CDxtlAdjuster dxtl(IMG_FORMAT_DXTL);
        AdjusterRegistration* all[] = {&argb8888, &xrgb8888, &argb4444, &argb1555, &rgb888, &rgb565,
                                       &rgb555,   &al88,     &al44,     &al8,      &l8,     &dxt1,
                                       &dxt2,     &dxt3,     &dxt4,     &dxt5,     &dxtl};
        for (AdjusterRegistration* r : all) registry.Add(r);
        return &registry;
    }();
    return *s_registry;
}

const AdjusterRegistration* ImgAdjFind(ImgFormat format) {
    return ImgAdjRegisterAll().Find(format);
}

void ImgAdjMatrixIdentity(ImgAdjMatrix* m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
}

void ImgAdjMatrixConcat(const ImgAdjMatrix* a, ImgAdjMatrix* m) {
    // a is copied out before m changes, so both may be the same matrix.
    double d[3][4];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) d[r][c] = a->m[r][c];
    pConcat(m, d);
}

void ImgAdjMatrixBrightnessContrast(ImgAdjMatrix* m, float brightness, float contrast) {
    ImgAdjMatrixChannelBrightness(m, brightness, brightness, brightness, contrast);
}

void ImgAdjMatrixChannelBrightness(ImgAdjMatrix* m, float blue, float green, float red,
                                   float contrast) {
    const double c = contrast;
    // The offset is contrast * (x - 128) + 128 + 256 * brightness multiplied out. Contrast 2 with
    // brightness 0 gives -128, so 128 stays 128, 100 becomes 72, and 192 becomes 256, which pRow
    // later clamps to 255.
    const double a[3][4] = {{c, 0, 0, (2.0 * blue + 1.0 - c) * 128.0},
                            {0, c, 0, (2.0 * green + 1.0 - c) * 128.0},
                            {0, 0, c, (2.0 * red + 1.0 - c) * 128.0}};
    pConcat(m, a);
}

void ImgAdjMatrixChannelScale(ImgAdjMatrix* m, float blue, float green, float red) {
    const double a[3][4] = {{blue, 0, 0, 0}, {0, green, 0, 0}, {0, 0, red, 0}};
    pConcat(m, a);
}

// Works in three steps appended to m: into the rotated axes, turn and scale there, and back. With
// saturation 0 and value 1 only the grey part is left, so a pure red of 255 becomes about 85 in
// each channel.
void ImgAdjMatrixHsv(ImgAdjMatrix* m, float hue, float saturation, float value) {
    // A rotation of the colour cube that puts the grey axis last, in f32 as the constants are.
    const float k[3][3] = {{0.707107f, 0.0f, -0.707107f},
                           {-0.408248f, 0.816497f, -0.408248f},
                           {0.57735f, 0.57735f, 0.57735f}};
    const double toK[3][4] = {{k[0][0], k[0][1], k[0][2], 0},
                              {k[1][0], k[1][1], k[1][2], 0},
                              {k[2][0], k[2][1], k[2][2], 0}};
    pConcat(m, toK);
    const double s = saturation;
    const double cosH = std::cos(double(hue));
    // Only the sine is rounded to single precision; changing that can move the last bits of the
    // matrix.
    const double sinH = float(std::sin(double(hue)));
    const double turn[3][4] = {
        {s * cosH, s * sinH, 0, 0}, {-s * sinH, s * cosH, 0, 0}, {0, 0, value, 0}};
    pConcat(m, turn);
    // The rows of k are orthonormal, so the transpose serves as the inverse.
    const double fromK[3][4] = {{k[0][0], k[1][0], k[2][0], 0},
                                {k[0][1], k[1][1], k[2][1], 0},
                                {k[0][2], k[1][2], k[2][2], 0}};
    pConcat(m, fromK);
}

void ImgAdjMatrixToFixed(int32_t fixed[12], const ImgAdjMatrix* m) {
    // Conversion truncates toward zero: 1.5 becomes 98304, and 1.2 becomes 78643. The range is
    // tested before the cast because casting an out-of-range double to int32_t is undefined.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Out-of-range entries saturate instead of wrapping (and NaN counts as 0).
            const double v = double(m->m[r][c]) * 65536.0;
            int32_t x;
            if (!(v == v))
                x = 0;
            else if (v >= 2147483647.0)
                x = INT32_MAX;
            else if (v <= -2147483648.0)
                x = INT32_MIN;
            else
                x = int32_t(v);
            fixed[r * 4 + c] = x;
        }
    }
}

void ImgAdjust(uint8_t* const* levels, ImgFormat format, const ImgSize* size, uint32_t levelCount,
               const ImgAdjMatrix* m) {
    const uint32_t flags = ImgFormatGetFlags(format);
    ASSERTMSG(flags & (IMG_FMT_COLOR | IMG_FMT_SINGLE_CHANNEL), "ImgAdj: format without colour");
    // A palettized level holds indices, and a colour matrix has no meaning for those.
    ASSERTMSG(!(flags & IMG_FMT_PALETTE), "ImgAdj: palettized format");
    ASSERTMSG(levelCount != 0, "ImgAdj: no levels");
    ASSERTMSG(m, "ImgAdj: no matrix");
    const AdjusterRegistration* adjuster = ImgAdjFind(format);
    ASSERTMSG(adjuster, "ImgAdj: format has no adjuster");
    int32_t fixed[12];
    ImgAdjMatrixToFixed(fixed, m);
    // A local copy, so the caller's size stays that of level 0.
    ImgSize s = *size;
    for (uint32_t i = 0; i < levelCount; ++i) {
        adjuster->Adjust(levels[i], &s, fixed);
        // Each side halves and stops at 1, so 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        s.width = s.width > 1 ? s.width >> 1 : 1;
        s.height = s.height > 1 ? s.height >> 1 : 1;
    }
}
