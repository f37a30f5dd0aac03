// DXT block codec. The colour encoder fits endpoints along the principal axis
// of the block in a luma/chroma space, then improves them by greedy one-level
// steps of single channel fields.

#include "Engine/graphics/Img/ImgDxt.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/Img/ImgPrec.h"

namespace {

inline uint32_t pR(uint32_t c) { return (c >> 16) & 255; }
inline uint32_t pG(uint32_t c) { return (c >> 8) & 255; }
inline uint32_t pB(uint32_t c) { return c & 255; }
// Nothing is masked here: a channel above 255 would spill into its neighbour, so callers clamp or
// scale first.
inline uint32_t pArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// The top byte of the result is 0, which lets callers add the alpha with an OR.
inline uint32_t pWiden565(uint32_t c) {
    return ImgPrec5To8[(c >> 11) & 31] << 16 | ImgPrec6To8[(c >> 5) & 63] << 8 |
           ImgPrec5To8[c & 31];
}

inline uint32_t pNarrow565(uint32_t argb) {
    return uint32_t(ImgPrec8To5[pR(argb)]) << 11 | uint32_t(ImgPrec8To6[pG(argb)]) << 5 |
           ImgPrec8To5[pB(argb)];
}

// Each component stays within 0 to 0xFFFFFF. The luma weights add up to 65793, and 65793 * 255 =
// 0xFFFFFF; in Cb and Cr the offset 8388480 equals the largest negative sum, 32896 * 255, so the
// conversion to unsigned never wraps.
struct Ycc {
    uint32_t c[3];  // Y, Cb, Cr; 255 maps to 0xFFFFFF
};

Ycc pDxtToYcc(uint32_t argb) {
    int64_t r = pR(argb), g = pG(argb), b = pB(argb);
    Ycc y;
    y.c[0] = uint32_t(13992 * r + 47053 * g + 4748 * b);
    y.c[1] = uint32_t(32897 * b - 7540 * r - 25356 * g + 8388480);
    y.c[2] = uint32_t(32897 * r - 29881 * g - 3015 * b + 8388480);
    return y;
}

inline uint32_t pClamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : uint32_t(v); }

uint32_t pDxtFromYcc(const Ycc& y) {
    int64_t Y = y.c[0], Cb = y.c[1], Cr = y.c[2];
    // The shift by 32 removes the scaling and can leave values just outside a byte: white has Y
    // 16777215 and Cr 8388735, which gives a red of 256, so the clamp below is needed.
    int64_t r = ((Y - 13209184) * 65536 + Cr * 103197) >> 32;
    int64_t g = ((Y + 5498944) * 65536 - Cb * 12272 - Cr * 30688) >> 32;
    int64_t b = ((Y - 15566416) * 65536 + Cb * 121613) >> 32;
    return pArgb(0, pClamp255(r), pClamp255(g), pClamp255(b));
}

inline uint32_t pAbsDiff(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// Luma counts twice. The largest distance is 4 * 0xFFFFFF = 67108860, and sixteen of them still
// fit in 32 bits, which the error sum in pDxtMatchPalette relies on.
inline uint32_t pDistance(const Ycc& a, const Ycc& b) {
    return 2 * pAbsDiff(a.c[0], b.c[0]) + pAbsDiff(a.c[1], b.c[1]) + pAbsDiff(a.c[2], b.c[2]);
}

// Least-squares line q = intercept + slope * p over the counting pixels.
void pDxtFitLine(const Ycc* px, const bool* counts, uint32_t n, uint32_t p, uint32_t q,
                 double* slope, double* intercept) {
    // n must be the number of set entries in counts and not 0, since the means divide by it.
    double sumX = 0, sumY = 0;
    for (uint32_t i = 0; i < 16; ++i)
        if (counts[i]) {
            sumX += px[i].c[p];
            sumY += px[i].c[q];
        }
    double meanX = sumX / n;
    double sxx = 0, sxy = 0;
    for (uint32_t i = 0; i < 16; ++i)
        if (counts[i]) {
            double dx = px[i].c[p] - meanX;
            sxx += dx * dx;
            // The q value needs no mean taken off, because the dx values add up to zero.
            sxy += px[i].c[q] * dx;
        }
    // Without spread along p, or with a very steep slope, the line becomes the flat mean of q.
    // Testing sxx first avoids a division by zero.
    if (sxx >= 1.0 && std::fabs(sxy / sxx) <= 100.0) {
        *slope = sxy / sxx;
        *intercept = (sumY - *slope * sumX) / n;
    } else {
        *slope = 0;
        *intercept = sumY / n;
    }
}

inline uint32_t pClampU32(double v) {
    // Written as a negation so that NaN also ends up as 0; converting a value outside the range to
    // uint32_t would be undefined.
    if (!(v >= 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// Initial endpoints (c0 | c1 << 16) along the principal component.
uint32_t pDxtInitEndpoints(const Ycc* px, const bool* counts, uint32_t n) {
    uint32_t lo[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, hi[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 16; ++i)
        if (counts[i])
            for (uint32_t k = 0; k < 3; ++k) {
                if (px[i].c[k] < lo[k]) lo[k] = px[i].c[k];
                if (px[i].c[k] > hi[k]) hi[k] = px[i].c[k];
            }
    // Luma's range is doubled to match its weight in pDistance. The widest component becomes the
    // axis p, with ties going to the earlier one, and the other two are fitted as lines over it.
    uint64_t range[3] = {2 * uint64_t(hi[0] - lo[0]), hi[1] - lo[1], hi[2] - lo[2]};
    uint32_t p = 0;
    for (uint32_t k = 1; k < 3; ++k)
        if (range[k] > range[p]) p = k;
    Ycc a, b;
    a.c[p] = lo[p];
    b.c[p] = hi[p];
    for (uint32_t q = 0; q < 3; ++q) {
        if (q == p) continue;
        double slope, intercept;
        pDxtFitLine(px, counts, n, p, q, &slope, &intercept);
        a.c[q] = pClampU32(slope * lo[p] + intercept);
        b.c[q] = pClampU32(slope * hi[p] + intercept);
    }
    uint32_t ca8 = pDxtFromYcc(a), cb8 = pDxtFromYcc(b);
    // The first end is rounded down and the second up, so the pair tends to enclose the colours: a
    // channel of 100 in both ends gives the 5-bit fields 12 and 13.
    uint32_t cA = (pR(ca8) * 31 / 255) << 11 | (pG(ca8) * 63 / 255) << 5 | (pB(ca8) * 31 / 255);
    uint32_t cB = ((pR(cb8) * 31 + 254) / 255) << 11 | ((pG(cb8) * 63 + 254) / 255) << 5 |
                  ((pB(cb8) * 31 + 254) / 255);
    // Fields that convert exactly, as in solid black or white, leave both ends equal, and c0 > c1
    // could then not be reached. The blue field moves by one, downwards from 31 so that it never
    // carries into green.
    if (cA == cB) {
        if ((cB & 0x1F) == 31)
            cA -= 1;
        else
            cB += 1;
    }
    uint32_t c0 = cA, c1 = cB;
    // The order of the endpoints is the mode: c0 > c1 means four colours, c0 < c1 three colours
    // plus transparent. The latter is needed exactly when some pixel does not count.
    if ((c0 < c1) != (n < 16)) {
        c0 = cB;
        c1 = cA;
    }
    return c0 | c1 << 16;
}

// The outcome of one candidate: error is the summed pDistance, indices hold two bits per pixel
// with pixel 0 lowest, and sums add pixel minus palette entry, so their sign tells which way an
// endpoint channel should move.
struct Match {
    uint32_t error;
    uint32_t indices;
    int32_t sums[3];  // blue, green, red
};

// Builds the candidate's palette and matches the counting pixels to it.
Match pDxtMatchPalette(uint32_t endpoints, const uint32_t* pixels, const Ycc* px,
                       const bool* counts, uint32_t n) {
    uint32_t c0 = endpoints & 0xFFFF, c1 = endpoints >> 16;
    bool three = n < 16;
    ASSERTMSG(three ? c0 <= c1 : c0 >= c1, "ImgDxt: endpoint order contradicts the block mode");
    uint32_t pal[4];
    pal[0] = pWiden565(c0);
    pal[1] = pWiden565(c1);
    pal[2] = pal[3] = 0;
    // The same rounding as in ImgDxtColorTable, so that errors are measured against the colours
    // the decoder will produce; change both together. Ends of 255 and 0 give (510 + 1) / 3 = 170
    // and (255 + 1) / 3 = 85.
    for (uint32_t s = 0; s < 24; s += 8) {
        uint32_t a = (pal[0] >> s) & 255, b = (pal[1] >> s) & 255;
        if (three) {
            pal[2] |= ((a + b + 1) / 2) << s;
        } else {
            pal[2] |= ((2 * a + b + 1) / 3) << s;
            pal[3] |= ((a + 2 * b + 1) / 3) << s;
        }
    }
    if (three) pal[3] = pal[2];
    Ycc py[4];
    uint32_t entries = three ? 3 : 4;
    for (uint32_t e = 0; e < entries; ++e) py[e] = pDxtToYcc(pal[e]);
    Match m{0, 0, {0, 0, 0}};
    for (uint32_t i = 0; i < 16; ++i) {
        // A pixel that does not count keeps index 3, the transparent entry of a three-colour
        // block; the search below never picks 3 in that mode.
        uint32_t idx = 3;
        if (counts[i]) {
            uint32_t best = 0xFFFFFFFFu;
            for (uint32_t e = 0; e < entries; ++e) {
                uint32_t d = pDistance(px[i], py[e]);
                // The strict comparison lets the lowest index win ties. If a step has made c0
                // equal to c1 in four-colour mode, all entries are the same and index 0 is stored,
                // which stays opaque although the decoder then reads the block as three-colour.
                if (d < best) {
                    best = d;
                    idx = e;
                }
            }
            m.error += best;
            for (uint32_t k = 0; k < 3; ++k)
                m.sums[k] +=
                    int32_t((pixels[i] >> (8 * k)) & 255) - int32_t((pal[idx] >> (8 * k)) & 255);
        }
        m.indices |= idx << (2 * i);
    }
    return m;
}

// Colour block words {c0 | c1 << 16, indices} of the pixels whose alpha reaches the threshold.
void pDxtEncodeColor(uint32_t out[2], const uint32_t* pixels, uint32_t threshold) {
    bool counts[16];
    uint32_t n = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // Comparing whole words works because alpha is the top byte: a threshold of 128 tests
        // against 0x80000000, and 0 lets every pixel count.
        counts[i] = pixels[i] >= (threshold << 24);
        n += counts[i];
    }
    // A block without counting pixels gets c0 < c1 and index 3 everywhere, hence fully
    // transparent, with endpoints still near the first pixel's colour.
    if (n == 0) {
        uint32_t c = pNarrow565(pixels[0]);
        uint32_t c0 = c ? c - 1 : 0, c1 = c ? c : 1;
        out[0] = c0 | c1 << 16;
        out[1] = 0xFFFFFFFFu;
        return;
    }
    Ycc px[16];
    for (uint32_t i = 0; i < 16; ++i) px[i] = counts[i] ? pDxtToYcc(pixels[i]) : Ycc{{0, 0, 0}};
    uint32_t candidate = pDxtInitEndpoints(px, counts, n);
    uint32_t bestError = 0xFFFFFFFFu, bestEndpoints = candidate, bestIndices = 0;
    int32_t bestSums[3] = {0, 0, 0};
    // Steps 0 to 5 go through blue, green and red, each for c0 and then c1. A step advances when
    // its candidate is built, so a failure moves on to the next one, while an improvement takes it
    // back and repeats the same move. The error must fall strictly for a repeat, so the search
    // ends, at the latest after the second red step fails.
    uint32_t step = 0;
    static const uint32_t kFieldStep[3] = {1, 0x20, 0x800};
    static const uint32_t kFieldMask[3] = {0x1F, 0x7E0, 0xF800};
    for (;;) {
        Match m = pDxtMatchPalette(candidate, pixels, px, counts, n);
        if (m.error < bestError) {
            bestError = m.error;
            bestEndpoints = candidate;
            bestIndices = m.indices;
            for (uint32_t k = 0; k < 3; ++k) bestSums[k] = m.sums[k];
            // Good enough at an average error below 2^19 per pixel. One grey level costs 2 * 65793
            // + 2 = 131588, so this is just under four grey levels.
            if (m.error < (n << 19)) break;
            if (step != 0) --step;
        }
        uint32_t channel = step / 2;
        if (channel >= 3) break;
        uint32_t shift = (step % 2) * 16;
        uint32_t c = (bestEndpoints >> shift) & 0xFFFF;
        uint32_t mask = kFieldMask[channel];
        uint32_t moved = bestSums[channel] >= 1 ? c + kFieldStep[channel] : c - kFieldStep[channel];
        // The mask keeps the move inside its field: blue 31 + 1 becomes 0 instead of carrying into
        // green.
        c = (c & ~mask) | (moved & mask);
        uint32_t e[2] = {bestEndpoints & 0xFFFF, bestEndpoints >> 16};
        e[step % 2] = c;
        // A move can reverse the order of the endpoints and with it the mode, which would trip the
        // assertion in pDxtMatchPalette, so they are swapped back.
        if ((e[0] < e[1]) != (n < 16)) {
            uint32_t t = e[0];
            e[0] = e[1];
            e[1] = t;
        }
        candidate = e[0] | e[1] << 16;
        ++step;
    }
    out[0] = bestEndpoints;
    out[1] = bestIndices;
}

// Explicit 4-bit alphas, two words.
void pDxtEncodeAlpha4(uint32_t out[2], const uint32_t* pixels) {
    out[0] = out[1] = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        // Rounds to the nearest of 16 steps: 128 gives 2048 / 255 = 8, which decodes as 8 * 17 =
        // 136. Pixels 0 to 7 go into the first word, the rest into the second.
        uint32_t a = ((pixels[i] >> 24) * 15 + 128) / 255;
        out[i / 8] |= a << (4 * (i % 8));
    }
}

}  // namespace

// The order of the endpoints picks the mode whatever dxt1Alpha says. With dxt1Alpha the entries
// are opaque, except entry 3 of a three-colour block; without it alpha stays 0 for the separate
// alpha data to fill in.
void ImgDxtColorTable(uint32_t table[4], uint32_t endpoints, bool dxt1Alpha) {
    uint32_t c0 = endpoints & 0xFFFF, c1 = endpoints >> 16;
    table[0] = pWiden565(c0);
    table[1] = pWiden565(c1);
    table[2] = table[3] = 0;
    for (uint32_t s = 0; s < 24; s += 8) {
        uint32_t a = (table[0] >> s) & 255, b = (table[1] >> s) & 255;
        if (c0 > c1) {
            table[2] |= ((2 * a + b + 1) / 3) << s;
            table[3] |= ((a + 2 * b + 1) / 3) << s;
        } else {
            table[2] |= ((a + b + 1) / 2) << s;
        }
    }
    if (c0 <= c1) table[3] = table[2];
    if (dxt1Alpha) {
        for (uint32_t e = 0; e < 4; ++e) table[e] |= 0xFF000000u;
        if (c0 <= c1) table[3] &= 0x00FFFFFFu;
    }
}

// With a0 > a1 six values lie between the ends in sevenths; otherwise four lie in fifths and codes
// 6 and 7 are exactly 0 and 255. Ends of 255 and 0 make table[2] = (6 * 255 + 3) / 7 = 219.
void ImgDxtAlphaTable(uint32_t table[8], uint32_t a0, uint32_t a1) {
    table[0] = a0;
    table[1] = a1;
    if (a0 > a1) {
        for (uint32_t k = 2; k < 8; ++k) table[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    } else {
        for (uint32_t k = 2; k < 6; ++k) table[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
}

// Gives the block kind and then the mode as bare numbers, which must stay equal to the
// IMG_DXT_KIND_ and IMG_DXT_MODE_ constants that the block functions compare with. DXT5 and DXTN
// share a pair, so they are coded alike.
ImgDxtModes ImgDxtFormatModes(ImgFormat format) {
    switch (format) {
        case IMG_FORMAT_DXT1:
            return {1, 0};
        case IMG_FORMAT_DXT2:
            return {2, 1};
        case IMG_FORMAT_DXT3:
            return {2, 0};
        case IMG_FORMAT_DXT4:
            return {3, 1};
        case IMG_FORMAT_DXT5:
            return {3, 0};
        case IMG_FORMAT_DXTA:
            return {3, 3};
        case IMG_FORMAT_DXTL:
            return {3, 2};
        case IMG_FORMAT_DXTN:
            return {3, 0};
        default:
            ASSERTMSG(false, "ImgDxt: not a block format");
            return {0, 0};
    }
}

void ImgDxtEncodeAlphaBlock(uint8_t block[8], const uint32_t pixels[16]) {
    uint32_t lowAll = 255, highAll = 0, lowInner = 255, highInner = 0;
    bool any0 = false, any255 = false;
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t a = pixels[i] >> 24;
        any0 |= a == 0;
        any255 |= a == 255;
        if (a < lowAll) lowAll = a;
        if (a > highAll) highAll = a;
        if (a > 0 && a < lowInner) lowInner = a;
        if (a < 255 && a > highInner) highInner = a;
    }
    if (any0) lowAll = 0;
    if (any255) highAll = 255;
    uint64_t codes = 0;
    uint32_t a0, a1;
    // Compares step sizes, a seventh of the full range against a fifth of the range without 0 and
    // 255. Alphas of 0 and 100 to 110 give 110 * 5 > 10 * 7, so the six-value form wins and 0 is
    // stored exactly. The first test keeps highInner - lowInner from wrapping when no inner value
    // exists.
    if (highInner > lowInner && (highAll - lowAll) * 5 <= (highInner - lowInner) * 7) {
        static const uint32_t kCode8[8] = {1, 7, 6, 5, 4, 3, 2, 0};
        a0 = highAll;
        a1 = lowAll;
        uint32_t range = a0 - a1;
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t a = pixels[i] >> 24;
            // Rounds to the nearest seventh above a1, then maps it to its code. With ends 200 and
            // 10, alpha 100 gives (90 + 13) * 7 / 190 = 3, code 5, which decodes as 91.
            uint32_t t = ((a - a1) + range / 14) * 7 / range;
            ASSERTMSG(t < 8, "ImgDxt: alpha step out of range");
            codes |= uint64_t(kCode8[t]) << (3 * i);
        }
    } else {
        static const uint32_t kCode6[6] = {0, 2, 3, 4, 5, 1};
        // a1 is kept at least one above a0, so range is never 0 and the order a0 <= a1 selects the
        // six-value table. A block of only 0 and 255 gets the ends 254 and 255, which no pixel
        // uses.
        a0 = lowInner < 254 ? lowInner : 254;
        a1 = highInner > a0 + 1 ? highInner : a0 + 1;
        uint32_t range = a1 - a0;
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t a = pixels[i] >> 24;
            uint32_t code;
            if (a == 0) {
                code = 6;
            } else if (a == 255) {
                code = 7;
            } else {
                uint32_t t = ((a - a0) + range / 10) * 5 / range;
                ASSERTMSG(t <= 5, "ImgDxt: alpha step out of range");
                code = kCode6[t];
            }
            codes |= uint64_t(code) << (3 * i);
        }
    }
    block[0] = uint8_t(a0);
    block[1] = uint8_t(a1);
    for (uint32_t k = 0; k < 6; ++k) block[2 + k] = uint8_t(codes >> (8 * k));
}

// Only the top byte of each pixel is replaced, so the colours already in pixels survive.
void ImgDxtDecodeAlphaBlock(uint32_t pixels[16], const uint8_t block[8]) {
    uint32_t table[8];
    ImgDxtAlphaTable(table, block[0], block[1]);
    uint64_t codes = 0;
    for (uint32_t k = 0; k < 6; ++k) codes |= uint64_t(block[2 + k]) << (8 * k);
    for (uint32_t i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | table[(codes >> (3 * i)) & 7] << 24;
}

// Works in place: pixels come back changed in every mode but the plain and alpha-only ones, so a
// caller that still needs them must keep a copy. The alpha words come first in out, then the
// colour words, two of each.
void ImgDxtEncodeBlock(uint32_t* out, uint32_t* outWords, uint32_t pixels[16], uint32_t kind,
                       uint32_t mode) {
    *outWords = 0;
    if (mode == IMG_DXT_MODE_BRIGHTNESS)
        for (uint32_t i = 0; i < 16; ++i) {
            // The pixel's own alpha is discarded; its largest channel takes that place.
            uint32_t c = pixels[i];
            uint32_t m = pR(c) > pG(c) ? pR(c) : pG(c);
            if (pB(c) > m) m = pB(c);
            pixels[i] = (c & 0x00FFFFFFu) | m << 24;
        }
    uint8_t alphaBlock[8];
    if (kind == IMG_DXT_KIND_EXPLICIT) {
        pDxtEncodeAlpha4(out, pixels);
        *outWords = 2;
    } else if (kind == IMG_DXT_KIND_INTERP) {
        ImgDxtEncodeAlphaBlock(alphaBlock, pixels);
        out[0] = ImgDxtLoad32(alphaBlock);
        out[1] = ImgDxtLoad32(alphaBlock + 4);
        *outWords = 2;
    }
    if (mode == IMG_DXT_MODE_ALPHA_ONLY) return;
    if (mode != IMG_DXT_MODE_PLAIN) {
        // Work on the alpha the decoder will see.
        if (kind == IMG_DXT_KIND_EXPLICIT) {
            for (uint32_t i = 0; i < 16; ++i)
                pixels[i] = (pixels[i] & 0x00FFFFFFu) | (((out[i / 8] >> (4 * (i % 8))) & 15) * 17)
                                                            << 24;
        } else if (kind == IMG_DXT_KIND_INTERP) {
            ImgDxtDecodeAlphaBlock(pixels, alphaBlock);
        }
        if (mode == IMG_DXT_MODE_PREMUL) {
            for (uint32_t i = 0; i < 16; ++i) {
                uint32_t c = pixels[i], a = c >> 24;
                pixels[i] = pArgb(a, (pR(c) * a + 128) / 255, (pG(c) * a + 128) / 255,
                                  (pB(c) * a + 128) / 255);
            }
        } else if (mode == IMG_DXT_MODE_BRIGHTNESS) {
            for (uint32_t i = 0; i < 16; ++i) {
                uint32_t c = pixels[i], a = c >> 24;
                if (a == 0) {
                    pixels[i] = 0;
                    continue;
                }
                // Divides by the stored brightness so that the colour part uses the full range.
                // With a brightness of 40, (40, 20, 10) becomes (255, 128, 64), and the decoder's
                // product restores it. The stored value can be below the largest channel, hence
                // the limit of 255.
                uint32_t ch[3] = {pR(c), pG(c), pB(c)};
                for (uint32_t& v : ch) {
                    v = (v * 255 + a / 2) / a;
                    if (v > 255) v = 255;
                }
                pixels[i] = pArgb(a, ch[0], ch[1], ch[2]);
            }
        }
    }
    // Only DXT1 has transparent pixels in its colour block; a threshold of 0 makes the other kinds
    // use four colours.
    pDxtEncodeColor(out + *outWords, pixels, kind == IMG_DXT_KIND_DXT1 ? 128 : 0);
    *outWords += 2;
}

void ImgDxtDecodeBlock(uint32_t pixels[16], const uint8_t* block, uint32_t kind, uint32_t mode) {
    ASSERTMSG(kind >= 1 && kind <= 3, "ImgDxt: bad block kind");
    // In alpha-only mode these zeros remain, so all pixels decode as black with their alpha.
    uint32_t colours[4] = {0, 0, 0, 0};
    uint32_t indices = 0;
    if (mode != IMG_DXT_MODE_ALPHA_ONLY) {
        const uint8_t* c = kind == IMG_DXT_KIND_DXT1 ? block : block + 8;
        ImgDxtColorTable(colours, ImgDxtLoad32(c), kind == IMG_DXT_KIND_DXT1);
        indices = ImgDxtLoad32(c + 4);
    }
    for (uint32_t i = 0; i < 16; ++i) pixels[i] = colours[(indices >> (2 * i)) & 3];
    if (kind == IMG_DXT_KIND_EXPLICIT) {
        uint32_t w[2] = {ImgDxtLoad32(block), ImgDxtLoad32(block + 4)};
        for (uint32_t i = 0; i < 16; ++i)
            pixels[i] |= (((w[i / 8] >> (4 * (i % 8))) & 15) * 17) << 24;
    } else if (kind == IMG_DXT_KIND_INTERP) {
        ImgDxtDecodeAlphaBlock(pixels, block);
    }
    if (mode == IMG_DXT_MODE_PREMUL) {
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t c = pixels[i], a = c >> 24;
            // With alpha 0 there is nothing to divide by, and the colour stays as decoded.
            if (!a) continue;
            uint32_t ch[3] = {pR(c), pG(c), pB(c)};
            for (uint32_t& v : ch) {
                v = (v * 255 + a / 2) / a;
                if (v > 255) v = 255;
            }
            pixels[i] = pArgb(a, ch[0], ch[1], ch[2]);
        }
    } else if (mode == IMG_DXT_MODE_BRIGHTNESS) {
        for (uint32_t i = 0; i < 16; ++i) {
            uint32_t c = pixels[i], a = c >> 24;
            // Brightness is multiplied back into the colour and the pixel becomes opaque, since
            // the alpha was no opacity.
            pixels[i] = pArgb(255, (pR(c) * a + 128) / 255, (pG(c) * a + 128) / 255,
                              (pB(c) * a + 128) / 255);
        }
    }
}

void ImgDxtEncodeSolidBlock(uint32_t block[2], uint32_t colour, uint32_t threeColourAllowed) {
    // Channels in the order red, green, blue; their field widths and shifts in RGB 565.
    static const uint32_t kBits[3] = {5, 6, 5};
    static const uint32_t kShift[3] = {11, 5, 0};
    const int32_t v[3] = {int32_t(pR(colour)), int32_t(pG(colour)), int32_t(pB(colour))};
    uint32_t cA = 0, cB = 0;
    int32_t tSum = 0, n = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        int32_t lo, L, H;
        if (kBits[k] == 5) {
            // Finds the field value whose widened form L lies at or below the channel, and H for
            // the next one. Red 103 gives lo 12, L 99 and H 107.
            lo = (v[k] - (v[k] >> 5)) >> 3;
            L = 8 * lo + (lo >> 2);
            H = 8 * (lo + 1) + ((lo + 1) >> 2);
        } else {
            lo = (v[k] - (v[k] >> 6)) >> 2;
            L = 4 * lo + (lo >> 4);
            H = 4 * (lo + 1) + ((lo + 1) >> 4);
        }
        // The position between L and H in twelfths, so that thirds and the midpoint are whole
        // numbers; red 103 gives 4 * 12 / 8 = 6.
        int32_t f = (v[k] - L) * 12 / (H - L);
        int32_t e0, e1;
        if (f < 2) {
            e0 = lo, e1 = lo;
        } else if (f < 6) {
            e0 = lo, e1 = lo + 1;
        } else if (f < 10) {
            e0 = lo + 1, e1 = lo;
        } else {
            e0 = lo + 1, e1 = lo + 1;
        }
        // lo + 1 never overflows the field: it is only chosen when v lies above L.
        cA |= uint32_t(e0) << kShift[k];
        cB |= uint32_t(e1) << kShift[k];
        if (e0 != e1) {
            // Measured from e0 towards e1. The choice of ends above keeps this within 2 to 6 for
            // each channel, so one averaged position can serve them all.
            tSum += e0 == lo ? f : 12 - f;
            ++n;
        }
    }
    int32_t t = n > 0 ? (tSum + n / 2) / n : 0;
    bool three = threeColourAllowed && (t == 5 || t == 6 || n == 0);
    // Equal ends cannot express a four-colour block, so the end that is not displayed moves by
    // one, and t points at the untouched one. At 0xFFFF the other end moves down, as adding would
    // overflow 16 bits.
    if (n == 0 && !three) {
        if (cB != 0xFFFF) {
            cB += 1;
            t = 0;
        } else {
            cA -= 1;
            t = 12;
        }
    }
    // Swapping the ends to get the order the mode needs mirrors the position too: 4 twelfths from
    // one end are 8 from the other, so index 2 turns into 3.
    if ((cB >= cA) != three) {
        uint32_t s = cA;
        cA = cB;
        cB = s;
        t = 12 - t;
    }
    uint32_t index = three ? 2 : t < 2 ? 0 : t < 6 ? 2 : t < 10 ? 3 : 1;
    block[0] = cA | cB << 16;
    // The factor repeats the 2-bit index for all 16 pixels; index 3 gives 0xFFFFFFFF.
    block[1] = index * 0x55555555u;
}

void ImgDxtSolidAlphaBlock(uint32_t block[2], uint32_t alpha) {
    ASSERTMSG(alpha <= 255, "ImgDxt: alpha above 255");
    // Multiplying by 257 puts alpha into both end bytes, 128 becoming 0x8080, and leaves the code
    // bits 0, so every pixel takes the first end. An alpha above 255 would spill out of its byte.
    block[0] = alpha * 257;
    block[1] = 0;
}

uint32_t ImgSampleAlpha(const uint8_t* data, ImgFormat format, const ImgSize* size,
                        const float uv[2]) {
    ASSERTMSG(data, "ImgSample: no data");
    ASSERTMSG(format == IMG_FORMAT_DXT5, "ImgSample: not a DXT5 level");
    ASSERTMSG(size->width && size->height, "ImgSample: empty level");
    ASSERTMSG(uv[0] >= 0.0f && uv[0] <= 1.0f && uv[1] >= 0.0f && uv[1] <= 1.0f,
              "ImgSample: coordinate outside 0..1");
    // Takes a single texel without blending, rounding down: at width 5, u = 1 gives x = 4, the
    // last column, and u = 0.99 gives 3.
    uint32_t x = uint32_t(std::floor(float(size->width - 1) * uv[0]));
    uint32_t y = uint32_t(std::floor(float(size->height - 1) * uv[1]));
    // Rows of blocks hold the rounded-up number of blocks across.
    uint32_t blocksWide = (size->width + 3) / 4;
    // Blocks take 16 bytes and begin with their alpha half, so the block's address can go straight
    // to ImgDxtDecodeAlphaBlock.
    const uint8_t* block = data + 16 * (uint64_t(y >> 2) * blocksWide + (x >> 2));
    uint32_t px[16] = {};
    ImgDxtDecodeAlphaBlock(px, block);
    return px[(x & 3) + 4 * (y & 3)] >> 24;
}
