// Mip filters of the packed pixel formats: box filters over 2x2 (or 2x1,
// 1x2) groups, with colour weighted by alpha where the group's alphas differ
// (graded alpha), the opaque pixels deciding (one-bit alpha), or a plain
// average of every field (no alpha).

#include "Engine/graphics/Img/ImgDxt.h"
#include "Engine/graphics/Img/ImgMip.h"
#include "Engine/graphics/Img/ImgPixel.h"

namespace {

// A bit field inside a pixel value. The mask in pGet is built by shifting 1u, so width must stay
// below 32.
struct Field {
    uint32_t shift;
    uint32_t width;
};

inline uint32_t pGet(uint32_t v, Field f) { return (v >> f.shift) & ((1u << f.width) - 1); }

// Rounded box average of every field, n = 2 or 4 (log2n = 1 or 2).
template <uint32_t NFields>
inline uint32_t pBox(const uint32_t* p, uint32_t n, uint32_t log2n,
                     const Field (&fields)[NFields]) {
    // Adding n / 2 before the shift rounds halves up: 1, 2, 2, 2 sum to 7, and (7 + 2) >> 2 is 2.
    // Each field is summed by itself, so no carry reaches its neighbour.
    uint32_t out = 0;
    for (const Field& f : fields) {
        uint32_t sum = 0;
        for (uint32_t i = 0; i < n; ++i) sum += pGet(p[i], f);
        out |= ((sum + (n >> 1)) >> log2n) << f.shift;
    }
    return out;
}

// Graded alpha: colour fields and one alpha field.
template <uint32_t NColor>
struct Graded {
    // Held by reference, so the field table must outlive the object; the constexpr tables below
    // do.
    const Field (&colors)[NColor];
    Field alpha;

    uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) const {
        uint32_t a0 = pGet(p[0], alpha);
        bool equal = true;
        for (uint32_t i = 1; i < n; ++i) equal &= pGet(p[i], alpha) == a0;
        // Equal alphas weigh the same, so the rounded plain average is used and the alpha is kept
        // exactly. This branch also takes the group whose alphas are all 0, which would otherwise
        // divide by zero below.
        if (equal) return pBox(p, n, log2n, colors) | a0 << alpha.shift;
        uint32_t sA = 0;
        for (uint32_t i = 0; i < n; ++i) sA += pGet(p[i], alpha);
        // Alpha is cut, not rounded: 255, 0, 0, 0 gives 255 >> 2 = 63.
        uint32_t out = (sA >> log2n) << alpha.shift;
        // The weighted mean keeps invisible pixels from tinting the result. Colour 200 at alpha
        // 255 beside three pixels of colour 10 at alpha 0 gives 200 * 255 / 255 = 200. A mean
        // cannot exceed its largest input, so it fits the field.
        for (const Field& f : colors) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < n; ++i) sum += pGet(p[i], f) * pGet(p[i], alpha);
            out |= (sum / sA) << f.shift;
        }
        return out;
    }
};

// Fields are listed from the lowest bits up, blue first. In kBgr565 the value 0xF81F splits into
// 31, 0 and 31.
constexpr Field kBgr8[3] = {{0, 8}, {8, 8}, {16, 8}};
constexpr Field kBgr4[3] = {{0, 4}, {4, 4}, {8, 4}};
constexpr Field kBgr5[3] = {{0, 5}, {5, 5}, {10, 5}};
constexpr Field kBgr565[3] = {{0, 5}, {5, 6}, {11, 5}};
constexpr Field kLum8[1] = {{0, 8}};
constexpr Field kLum4[1] = {{0, 4}};

// Gives the same results as the graded rule, with shortcuts for groups of equal alpha that sum the
// fields without shifting each one down.
struct RuleArgb8888 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        // Or-ing the differences of neighbouring pixels leaves the top byte zero only if all four
        // alphas are equal.
        if (n == 4 && !(((p[3] ^ p[2]) | (p[2] ^ p[1]) | (p[1] ^ p[0])) & 0xFF000000u)) {
            // Equal alphas: all three colour fields summed in place in one word.
            uint32_t r = ((p[0] & 0xFF0000) + (p[1] & 0xFF0000) + (p[2] & 0xFF0000) +
                          (p[3] & 0xFF0000) + 0x20000) &
                         0x3FC0000;
            // The added 0x200 is the rounding 2 moved to green's position. The masks leave red in
            // bits 18 to 25 and green in bits 10 to 17, while blue's sum of at most 1022 stays in
            // bits 0 to 9. The parts therefore do not overlap, and one shift by 2 finishes all
            // three.
            uint32_t g =
                ((p[0] & 0xFF00) + (p[1] & 0xFF00) + (p[2] & 0xFF00) + (p[3] & 0xFF00) + 0x200) &
                0x3FC00;
            uint32_t b = (p[0] & 0xFF) + (p[1] & 0xFF) + (p[2] & 0xFF) + (p[3] & 0xFF) + 2;
            return ((r | g | b) >> 2) | (p[0] & 0xFF000000u);
        }
        if (n == 2 && !((p[1] ^ p[0]) & 0xFF000000u)) {
            // The same scheme with one bit of headroom: rounding adds 1 per field, and the sums
            // are halved by a single shift.
            uint32_t r = ((p[0] & 0xFF0000) + (p[1] & 0xFF0000) + 0x10000) & 0x1FE0000;
            uint32_t g = ((p[0] & 0xFF00) + (p[1] & 0xFF00) + 0x100) & 0x1FE00;
            uint32_t b = (p[0] & 0xFF) + (p[1] & 0xFF) + 1;
            return ((r | g | b) >> 1) | (p[0] & 0xFF000000u);
        }
        return Graded<3>{kBgr8, {24, 8}}.Combine(p, n, log2n);
    }
};

struct RuleArgb4444 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return Graded<3>{kBgr4, {12, 4}}.Combine(p, n, log2n);
    }
};

struct RuleAl88 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return Graded<1>{kLum8, {8, 8}}.Combine(p, n, log2n);
    }
};

// One byte holds both fields, the weighted one in the low four bits and alpha in the high four.
struct RuleAl44 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return Graded<1>{kLum4, {4, 4}}.Combine(p, n, log2n);
    }
};

struct RuleArgb1555 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        // bits notes which alpha values occur: 1 for all transparent, 2 for all opaque, 3 for a
        // mixture. k counts the opaque pixels.
        uint32_t bits = 0, k = 0;
        for (uint32_t i = 0; i < n; ++i) {
            bits |= 1u << ((p[i] >> 15) & 1);
            k += (p[i] >> 15) & 1;
        }
        if (bits != 3) return pBox(p, n, log2n, kBgr5) | (p[0] & 0x8000);
        // In a mixed pair the opaque pixel is taken whole, with its alpha bit.
        if (n == 2) return (p[0] & 0x8000) ? p[0] : p[1];
        // A mixed group of four turns opaque from two opaque pixels on. With just one it becomes
        // transparent but still carries that pixel's colour.
        uint32_t out = k >= 2 ? 0x8000 : 0;
        for (const Field& f : kBgr5) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < n; ++i)
                if (p[i] & 0x8000) sum += pGet(p[i], f);
            // Only a mixed group gets here, so k is 1 to 3 and never zero. The mean is cut: 10, 11
            // and 11 give 32 / 3 = 10.
            out |= (sum / k) << f.shift;
        }
        return out;
    }
};

struct RuleRgb888 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return pBox(p, n, log2n, kBgr8);
    }
};

struct RuleRgb565 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return pBox(p, n, log2n, kBgr565);
    }
};

struct RuleRgb555 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return pBox(p, n, log2n, kBgr5);
    }
};

// Averages the byte as a single field, whatever it stands for, so three formats can share the
// rule.
struct Rule8 {
    static uint32_t Combine(const uint32_t* p, uint32_t n, uint32_t log2n) {
        return pBox(p, n, log2n, kLum8);
    }
};

// Rule combines the pixels of a group; the format's pixel rules read and write them.
template <class Rule, ImgFormat F>
class CMipFilter final : public MipFilterRegistration {
public:
    using MipFilterRegistration::MipFilterRegistration;
    using A = ImgPixel<F>;
    // Every pixel step and packed row length below is derived from this size.
    static constexpr uint32_t B = A::Bytes;

    // Reads a source area of twice the destination's width and height; dstSize counts destination
    // pixels, and the caller ensures that the source is that large.
    void ReduceBoth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                    uint32_t srcPitch) const override {
        const uint32_t W = dstSize->width;
        if (!dstPitch) dstPitch = W * B;
        // A packed source row is twice as long as a destination row: for a width of 4 at 4 bytes
        // per pixel, 32 against 16 bytes.
        if (!srcPitch) srcPitch = 2 * W * B;
        for (uint32_t y = 0; y < dstSize->height; ++y) {
            // Widening to size_t before the multiplication keeps the row offset from being cut to
            // 32 bits on 64-bit builds.
            const uint8_t* s0 = src + size_t(2 * y) * srcPitch;
            const uint8_t* s1 = s0 + srcPitch;
            uint8_t* d = dst + size_t(y) * dstPitch;
            for (uint32_t x = 0; x < W; ++x, d += B, s0 += 2 * B, s1 += 2 * B) {
                const uint32_t p[4] = {A::Read(s0), A::Read(s0 + B), A::Read(s1), A::Read(s1 + B)};
                A::Write(d, Rule::Combine(p, 4, 2));
            }
        }
    }

    // Source and destination have the same number of rows, so only neighbours within a row are
    // combined.
    void ReduceWidth(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                     uint32_t srcPitch) const override {
        const uint32_t W = dstSize->width;
        if (!dstPitch) dstPitch = W * B;
        if (!srcPitch) srcPitch = 2 * W * B;
        for (uint32_t y = 0; y < dstSize->height; ++y) {
            const uint8_t* s = src + size_t(y) * srcPitch;
            uint8_t* d = dst + size_t(y) * dstPitch;
            for (uint32_t x = 0; x < W; ++x, d += B, s += 2 * B) {
                const uint32_t p[2] = {A::Read(s), A::Read(s + B)};
                A::Write(d, Rule::Combine(p, 2, 1));
            }
        }
    }

    // Source and destination rows have the same width, so a packed source pitch is W * B without
    // the factor 2 used by the other two reductions.
    void ReduceHeight(uint8_t* dst, uint32_t dstPitch, const ImgSize* dstSize, const uint8_t* src,
                      uint32_t srcPitch) const override {
        const uint32_t W = dstSize->width;
        if (!dstPitch) dstPitch = W * B;
        if (!srcPitch) srcPitch = W * B;
        for (uint32_t y = 0; y < dstSize->height; ++y) {
            const uint8_t* s0 = src + size_t(2 * y) * srcPitch;
            const uint8_t* s1 = s0 + srcPitch;
            uint8_t* d = dst + size_t(y) * dstPitch;
            for (uint32_t x = 0; x < W; ++x, d += B, s0 += B, s1 += B) {
                const uint32_t p[2] = {A::Read(s0), A::Read(s1)};
                A::Write(d, Rule::Combine(p, 2, 1));
            }
        }
    }
};

template <class Rule, ImgFormat F>
void pAdd(MipFilterRegistry& registry) {
    // Each combination of rule and format has its own static object. The registry is handed its
    // address, so the object has to last as long as the program.
    static CMipFilter<Rule, F> s_filter(F);
    registry.Add(&s_filter);
}

}  // namespace

// Meant to run once per registry, which ImgMipRegisterAll ensures. A format registered neither
// here nor by the DXT call at the end has no filter, and ImgMipGenerate asserts on it.
void ImgMipFiltersRegisterAll(MipFilterRegistry& r) {
    pAdd<RuleArgb8888, IMG_FORMAT_ARGB8888>(r);
    pAdd<RuleArgb8888, IMG_FORMAT_XRGB8888>(r);
    pAdd<RuleArgb4444, IMG_FORMAT_ARGB4444>(r);
    pAdd<RuleArgb1555, IMG_FORMAT_ARGB1555>(r);
    pAdd<RuleRgb888, IMG_FORMAT_RGB888>(r);
    pAdd<RuleRgb565, IMG_FORMAT_RGB565>(r);
    pAdd<RuleRgb555, IMG_FORMAT_RGB555>(r);
    pAdd<RuleAl88, IMG_FORMAT_AL88>(r);
    pAdd<RuleAl44, IMG_FORMAT_AL44>(r);
    pAdd<Rule8, IMG_FORMAT_AL8>(r);
    pAdd<Rule8, IMG_FORMAT_L8>(r);
    pAdd<Rule8, IMG_FORMAT_A8>(r);
    // Puts the DXT filters into the same registry, so ImgMipFind serves packed and block formats
    // alike.
    ImgDxtMipRegisterAll(r);
}
