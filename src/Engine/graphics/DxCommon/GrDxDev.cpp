/*
 * Computes frame timing, viewport, gamma, fog and height-band values from plain arguments, with no
 * state kept between calls. GrDxFogRange and GrDxHeightBand divide by the difference of their two
 * bounds, so those must differ; GrDxFogIsOn is the matching test for fog.
 */
#include "Engine/graphics/DxCommon/GrDxDev.h"

#include <cmath>
#include <cstring>

uint32_t GrDxFrameInterval(uint32_t fps) { return fps ? 1000 / fps : 0; }

// With a cap of 60 the interval is 1000 / 60 = 16, so 10 ms elapsed leaves 6 to sleep. Testing
// first keeps the unsigned subtraction from wrapping.
uint32_t GrDxFrameSleep(uint32_t interval, uint64_t elapsedMs) {
    return elapsedMs < interval ? static_cast<uint32_t>(interval - elapsedMs) : 0;
}

void GrDxViewportRect(const float f[4], uint32_t width, uint32_t height, uint32_t out[4]) {
    // f = {left, bottom, right, top}, y measured upward from the bottom edge.
    auto round = [](float v) { return static_cast<int32_t>(std::lround(v)); };
    // Edges are rounded, not sizes, so neighbours meet without a gap: at width 101, the halves
    // give 0 to 51 and 51 to 101.
    int32_t x0 = round(width * f[0]);
    int32_t x1 = round(width * f[2]);
    int32_t y0 = round(height * (1.0f - f[3]));
    int32_t y1 = round(height * (1.0f - f[1]));
    out[0] = static_cast<uint32_t>(x0);
    out[1] = static_cast<uint32_t>(y0);
    out[2] = static_cast<uint32_t>(x1 - x0);
    out[3] = static_cast<uint32_t>(y1 - y0);
}

void GrDxGammaRamp(float g, const uint16_t current[3][256], uint16_t out[3][256]) {
    double inv = 1.0 / g;
    for (uint32_t i = 0; i < 256; ++i) {
        auto v = static_cast<uint16_t>(std::floor(std::pow(i / 255.0, inv) * 65535.0));
        out[0][i] = v;
        out[1][i] = v;
        out[2][i] = v;
    }
    // For g = 1, entry 255 is 65535 and becomes 65534 on a repeat.
    if (std::memcmp(out, current, sizeof(uint16_t) * 3 * 256) == 0) {
        out[0][255] ^= 1;
        out[1][255] ^= 1;
        out[2][255] ^= 1;
    }
}

bool GrDxFogIsOn(float start, float end) {
    // Fog with end equal to start would divide by zero: on only when end > start.
    return end != 0.0f && end > start;
}

void GrDxFogColor(uint32_t c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

void GrDxFogRange(float start, float end, float out[4]) {
    out[0] = start;
    out[1] = end;
    out[2] = 1.0f / (end - start);
    out[3] = end / (end - start);
}

void GrDxHeightBand(float low, float high, float out[4]) {
    out[0] = low;
    out[1] = 1.0f / (2.0f * (high - low));
    out[2] = 1.0f / (high - low);
    out[3] = high / (high - low);
}
