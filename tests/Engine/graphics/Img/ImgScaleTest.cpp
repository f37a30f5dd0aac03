/*
 * Checks the cubic image scaler against a slow double-precision reference and against cases whose
 * answer is known by hand. ExpectNearReference fills a source with seeded random pixels, scales it
 * with ImgScaleImage and compares each channel with what RefPixel computes for the same
 * destination pixel. The remaining tests cover same-size scaling, halving and the colour of
 * translucent results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Engine/graphics/Img/ImgScale.h"

namespace {

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<uint32_t> Random(uint32_t n, std::mt19937& rng, uint32_t minAlpha) {
    std::vector<uint32_t> v(n);
    // Alpha falls in minAlpha to 255: 255 gives opaque pixels only, since the remainder modulo 1
    // is 0, and 0 allows the full range.
    for (auto& p : v) p = (rng() & 0xFFFFFF) | (minAlpha + rng() % (256 - minAlpha)) << 24;
    return v;
}

// Cubic convolution in double precision, straight from the kernel's definition.
double Keys(double x, double p) {
    // With p 0 the weight is 0 from distance 1 on; with p 1 it turns negative there, for example
    // -0.125 at distance 1.5.
    double a = -p;
    x = std::fabs(x);
    if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2) return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

uint32_t RefPixel(const std::vector<uint32_t>& src, uint32_t sw, uint32_t sh, uint32_t dw,
                  uint32_t dh, uint32_t x, uint32_t y, double p) {
    // Maps pixel centres, not corners: going from 2 to 8 pixels, x 0 lands at 0.5 * 2 / 8 - 0.5 =
    // -0.375, so its base column is -1.
    double sx = (x + 0.5) * sw / dw - 0.5, sy = (y + 0.5) * sh / dh - 0.5;
    double fx = std::floor(sx), fy = std::floor(sy);
    double sum[4] = {0, 0, 0, 0}, wsum[3] = {0, 0, 0};
    for (int j = -1; j <= 2; ++j)
        for (int i = -1; i <= 2; ++i) {
            double w = Keys(sx - (fx + i), p) * Keys(sy - (fy + j), p);
            // Taps outside the image wrap to the opposite edge. The remainder of a negative number
            // is negative in C++, hence the added side: column -1 of 7 becomes 6.
            long cx = ((long(fx) + i) % long(sw) + sw) % sw,
                 cy = ((long(fy) + j) % long(sh) + sh) % sh;
            uint32_t c = src[cy * sw + cx];
            double a = c >> 24;
            sum[3] += w * a;
            for (int k = 0; k < 3; ++k) {
                double v = (c >> (8 * k)) & 255;
                sum[k] += w * v;
                wsum[k] += w * v * a;
            }
        }
    // Negative weights can push a sum below 0 or above 255.
    auto clamp = [](double v) { return v < 0 ? 0.0 : (v > 255 ? 255.0 : v); };
    double A = clamp(sum[3]);
    uint32_t alpha = uint32_t(std::nearbyint(A));
    uint32_t out = alpha << 24;
    for (int k = 0; k < 3; ++k) {
        // Translucent results use colour weighted by alpha and divided by the filtered alpha.
        // Alpha 0 must not divide.
        double v = (alpha == 0 || alpha == 255) ? sum[k] : wsum[k] / A;
        out |= uint32_t(std::nearbyint(clamp(v))) << (8 * k);
    }
    return out;
}

void ExpectNearReference(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, float p,
                         uint32_t minAlpha) {
    // The seed depends on the sizes alone, so a failure repeats and both values of p see the same
    // source.
    std::mt19937 rng(sw * 131 + dh);
    std::vector<uint32_t> src = Random(sw * sh, rng, minAlpha), dst(dw * dh);
    ImgSize ss{sw, sh}, ds{dw, dh};
    ImgScaleImage(dst.data(), &ds, src.data(), &ss, p);
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x) {
            uint32_t want = RefPixel(src, sw, sh, dw, dh, x, y, p), got = dst[y * dw + x];
            for (int k = 0; k < 32; k += 8)
                ASSERT_LE(std::abs(int((got >> k) & 255) - int((want >> k) & 255)), 1)
                    << sw << "x" << sh << "->" << dw << "x" << dh << " p " << p << " at " << x
                    << "," << y;
        }
}

TEST(ImgScale, MatchesDoublePrecisionReference) {
    for (float p : {0.0f, 1.0f}) {
        ExpectNearReference(7, 5, 16, 11, p, 255);  // general path, opaque
        ExpectNearReference(3, 5, 4, 4, p, 64);     // general path, translucent
        ExpectNearReference(16, 8, 8, 4, p, 64);    // halving path
        ExpectNearReference(13, 9, 5, 6, p, 255);   // downscale, general path
        ExpectNearReference(2, 2, 8, 8, p, 255);    // upscale whose first row wraps to the bottom
    }
}

TEST(ImgScale, SameSizeReproducesTheImage) {
    std::mt19937 rng(1);
    for (float p : {0.0f, 1.0f}) {
        std::vector<uint32_t> src = Random(5 * 3, rng, 0), dst(15);
        ImgSize s{5, 3};
        ImgScaleImage(dst.data(), &s, src.data(), &s, p);
        for (size_t i = 0; i < src.size(); ++i)
            if (src[i] >> 24) {
                EXPECT_EQ(dst[i], src[i]) << i;  // colour of alpha 0 carries no meaning
            }
    }
}

TEST(ImgScale, HalvingTwoByTwoAverages) {
    std::vector<uint32_t> src = {Argb(255, 10, 0, 4), Argb(255, 20, 0, 8), Argb(255, 30, 0, 12),
                                 Argb(255, 40, 0, 16)};
    for (float p : {0.0f, 1.0f}) {
        uint32_t dst = 0;
        ImgSize s{2, 2};
        pImgScaleHalveCubic(&dst, src.data(), &s, p);
        // Wrapping gives each source pixel a quarter of the weight whatever p is: (10 + 20 + 30 +
        // 40) / 4 = 25.
        EXPECT_EQ(dst, Argb(255, 25, 0, 10)) << p;
    }
}

TEST(ImgScale, TransparentPixelsLendNoColour) {
    std::vector<uint32_t> src = {Argb(0, 0, 0, 0), Argb(255, 255, 0, 0)}, dst(5);
    ImgSize s{2, 1}, d{5, 1};
    ImgScaleImage(dst.data(), &d, src.data(), &s, 0.0f);
    int translucent = 0;
    for (uint32_t c : dst) {
        uint32_t a = c >> 24;
        if (a != 0 && a != 255) {
            ++translucent;
            EXPECT_EQ(c & 0xFFFFFF, 0xFF0000u);
        }
    }
    // Without a translucent pixel the colour check above would never have run.
    EXPECT_GT(translucent, 0);
}

}  // namespace
