/*
 * Resamples a 32-bit ARGB image by mixing sixteen source pixels into each destination pixel.
 * ImgScaleImage picks the path: an exact halving to power-of-two sides uses fixed weights and
 * index masks, while other sizes have position and weights worked out per row and column. Both
 * paths end in pPixel, which does the sums, alpha handling and rounding. dst is filled while src
 * is still being read, so the buffers must not overlap.
 */
#include "Engine/graphics/Img/ImgScale.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"

namespace {

// Nearest integer, ties to even, of a value already clamped to 0..255.
inline uint32_t pRoundU(float v) { return static_cast<uint32_t>(std::nearbyint(v)); }

inline float pClamp255(float v) { return v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v); }

inline bool pIsPow2(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// One destination pixel from 4 x 4 taps: rows[j] and cols[i] address the
// source pixels, wr and wc their weights.
uint32_t pPixel(const uint32_t* const rows[4], const uint32_t cols[4], const float wr[4],
                const float wc[4]) {
    // Outer weights can be negative, so a sum may leave 0..255 and is clamped before rounding.
    double sa = 0, sb = 0, sg = 0, sr = 0, wb = 0, wg = 0, wrd = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            float w = wr[j] * wc[i];
            uint32_t c = rows[j][cols[i]];
            double a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
            sa += w * a;
            sr += w * r;
            sg += w * g;
            sb += w * b;
            wrd += w * r * a;
            wg += w * g * a;
            wb += w * b * a;
        }
    }
    float A = pClamp255(static_cast<float>(sa));
    uint32_t alpha = pRoundU(A);
    uint32_t r, g, b;
    // Dividing by A undoes the alpha weighting, so clear pixels don't darken an edge: an even mix
    // of opaque red 255 and clear black has A = 127.5 and red 0.5 * 255 * 255 / 127.5 = 255. At
    // alpha 0 the plain sums avoid a division by almost nothing.
    if (alpha == 0 || alpha == 255) {
        r = pRoundU(pClamp255(static_cast<float>(sr)));
        g = pRoundU(pClamp255(static_cast<float>(sg)));
        b = pRoundU(pClamp255(static_cast<float>(sb)));
    } else {
        r = pRoundU(pClamp255(static_cast<float>(wrd / A)));
        g = pRoundU(pClamp255(static_cast<float>(wg / A)));
        b = pRoundU(pClamp255(static_cast<float>(wb / A)));
    }
    return alpha << 24 | r << 16 | g << 8 | b;
}

struct Kernel {
    float p, c1, c2, c3, c4;  // p, 2 - p, p - 3, 3 - 2p, p - 2

    explicit Kernel(float pp)
        : p(pp), c1(2.0f - pp), c2(pp - 3.0f), c3(3.0f - 2.0f * pp), c4(pp - 2.0f) {}

    // t in 0..1 is the distance past tap 1. The weights add up to 1 for any p, so flat areas keep
    // their value; t = 0.5 with p = 1 gives -0.125, 0.625, 0.625, -0.125.
    void Weights(float t, float w[4]) const {
        w[0] = (2.0f - t) * t * t * p - t * p;
        w[1] = (c1 * t + c2) * t * t + 1.0f;
        w[2] = ((c4 * t + c3) * t + p) * t;
        w[3] = t * t * t * p - t * t * p;
    }
};

// % keeps the dividend's sign: -1 % 4 is -1, and adding n gives 3.
inline uint32_t pWrap(int64_t i, uint32_t n) {
    int64_t m = i % int64_t(n);
    return static_cast<uint32_t>(m < 0 ? m + n : m);
}

}  // namespace

void pImgScaleCubic(uint32_t* dst, const ImgSize* dstSize, const uint32_t* src,
                    const ImgSize* srcSize, float p) {
    if (dstSize->height == 0) return;
    ASSERTMSG(srcSize->width != 0 && srcSize->height != 0, "ImgScale: empty source");
    const Kernel k(p);
    const float invW = 1.0f / float(dstSize->width);
    const float invH = 1.0f / float(dstSize->height);
    const float srcW = float(srcSize->width), srcH = float(srcSize->height);
    for (uint32_t y = 0; y < dstSize->height; ++y) {
        // Pixel centres are matched: enlarging 2 rows to 4, row 0 maps to 0.5 * 2 / 4 - 0.5 =
        // -0.25, so the floor is -1 and t is 0.75.
        float sy = (float(y) + 0.5f) * srcH * invH - 0.5f;
        float fy = std::floor(sy);
        int64_t iy = int64_t(fy);
        float wr[4];
        k.Weights(sy - fy, wr);
        const uint32_t* rows[4];
        for (int j = 0; j < 4; ++j)
            rows[j] = src + size_t(pWrap(iy - 1 + j, srcSize->height)) * srcSize->width;
        for (uint32_t x = 0; x < dstSize->width; ++x) {
            float sx = (float(x) + 0.5f) * srcW * invW - 0.5f;
            float fx = std::floor(sx);
            int64_t ix = int64_t(fx);
            float wc[4];
            k.Weights(sx - fx, wc);
            uint32_t cols[4];
            for (int i = 0; i < 4; ++i) cols[i] = pWrap(ix - 1 + i, srcSize->width);
            *dst++ = pPixel(rows, cols, wr, wc);
        }
    }
}

// Each destination centre falls midway between two source pixels, so t is 0.5 throughout and two
// weights serve four taps. The masks replace pWrap and need power-of-two source sides; at sy = 0
// the unsigned sy - 1 wraps and masks to the last row.
void pImgScaleHalveCubic(uint32_t* dst, const uint32_t* src, const ImgSize* srcSize, float p) {
    const float o = p * 0.375f - p * 0.5f;
    const float in = (2.0f - p) * 0.125f + (p - 3.0f) * 0.25f + 1.0f;
    ASSERTMSG(in == (3.0f - 2.0f * p) * 0.25f + (p - 2.0f) * 0.125f + p * 0.5f,
              "ImgScale: inner weight");
    ASSERTMSG(o == p * 0.125f - p * 0.25f, "ImgScale: outer weight");
    const float w[4] = {o, in, in, o};
    const uint32_t W = srcSize->width, H = srcSize->height;
    const uint32_t mw = W - 1, mh = H - 1;
    for (uint32_t sy = 0; sy < H; sy += 2) {
        const uint32_t* rows[4];
        for (uint32_t j = 0; j < 4; ++j) rows[j] = src + size_t((sy - 1 + j) & mh) * W;
        for (uint32_t sx = 0; sx < W; sx += 2) {
            const uint32_t cols[4] = {(sx - 1) & mw, sx, (sx + 1) & mw, (sx + 2) & mw};
            *dst++ = pPixel(rows, cols, w, w);
        }
    }
}

void ImgScaleImage(uint32_t* dst, const ImgSize* dstSize, const uint32_t* src,
                   const ImgSize* srcSize, float p) {
    if (pIsPow2(dstSize->width) && pIsPow2(dstSize->height) &&
        uint64_t(srcSize->width) == 2ull * dstSize->width &&
        uint64_t(srcSize->height) == 2ull * dstSize->height) {
        pImgScaleHalveCubic(dst, src, srcSize, p);
        return;
    }
    pImgScaleCubic(dst, dstSize, src, srcSize, p);
}
