// Texture block kernels on hand-made DXT blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/TrnBlock.h"

namespace {

uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }

// DXT3 block: alpha nibble for every texel, then colour half {c0, c1, indices}.
void MakeDxt3(uint8_t out[16], uint8_t alpha, uint32_t c0, uint32_t c1, uint32_t indices) {
    std::memset(out, alpha * 0x11, 8);
    ByteStore16(out + 8, c0);
    ByteStore16(out + 10, c1);
    ByteStore32(out + 12, indices);
}

uint64_t AlphaField(const uint8_t* b) {
    uint64_t f = 0;
    for (uint32_t i = 0; i < 6; ++i) f |= uint64_t(b[2 + i]) << (8 * i);
    return f;
}

}  // namespace

TEST(TrnBlock, LightBlocksEncodeTheirRange) {
    struct Case {
        const char* name;
        uint8_t v[16];
        uint8_t alpha0, alpha1;
        uint8_t index[16];
    } cases[] = {
        {"all 90", {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90}, 165, 165, {}},
        {"0 and 255",
         {0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255},
         255,
         0,
         {0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1}},
        // lo 10, hi 80: r = 0x70000 / 70 = 6553; v = 20: (10 * 6553 + 32768) >> 16 = 1
        // -> index 2; v = 45: (35 * 6553 + 32768) >> 16 = 3 -> index 4;
        // v = 46: (36 * 6553 + 32768) >> 16 = 4 -> index 5.
        {"10 to 80",
         {10, 20, 45, 80, 46, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
         245,
         175,
         {0, 2, 4, 1, 5}},
    };
    for (const Case& c : cases) {
        uint8_t src[4 * 8];
        std::memset(src, 0, sizeof src);
        for (uint32_t i = 0; i < 16; ++i) src[(i / 4) * 8 + i % 4] = c.v[i];
        uint8_t half[8 * 2];
        std::memset(half, 0xEE, sizeof half);
        uint8_t out[16];
        TrnBlockEncodeLight(src, 8, 0x12345678, out, half);
        EXPECT_EQ(out[0], c.alpha0) << c.name;
        EXPECT_EQ(out[1], c.alpha1) << c.name;
        uint64_t f = AlphaField(out);
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ((f >> (3 * i)) & 7, c.index[i]) << c.name << " texel " << i;
        EXPECT_EQ(ByteLoad32(out + 8), 0x12345678u);
        EXPECT_EQ(ByteLoad32(out + 12), 0u);
        // 2 x 2 averages, floored.
        for (uint32_t hy = 0; hy < 2; ++hy)
            for (uint32_t hx = 0; hx < 2; ++hx) {
                uint32_t i = 8 * hy + 2 * hx;
                uint32_t sum = c.v[i] + c.v[i + 1] + c.v[i + 4] + c.v[i + 5];
                EXPECT_EQ(half[8 * hy + hx], sum / 4) << c.name;
            }
        EXPECT_EQ(half[2], 0xEE);
    }
    // The half-size output may overwrite the source rows.
    uint8_t src[16];
    for (uint32_t i = 0; i < 16; ++i) src[i] = uint8_t(4 * i);
    uint8_t out[16];
    TrnBlockEncodeLight(src, 4, 0, out, src);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 255 - 60);
    EXPECT_EQ(src[0], (0 + 4 + 16 + 20) / 4);
    EXPECT_EQ(src[5], (40 + 44 + 56 + 60) / 4);
}

TEST(TrnBlock, LayerBlendChoosesItsWorkByAlpha) {
    const uint32_t red = Rgb565(31, 0, 0), green = Rgb565(0, 63, 0), blue = Rgb565(0, 0, 31);
    uint8_t l0[16], l1[16], l2[16], out[8];
    // Layer 2 opaque: its colour half whatever lies below.
    std::memset(l0, 0x5A, 16);
    std::memset(l1, 0xA5, 16);
    MakeDxt3(l2, 15, blue, red, 0x1B1B1B1B);
    const uint8_t* layers[3] = {l0, l1, l2};
    TrnBlockBlendLayers(layers, out);
    EXPECT_EQ(std::memcmp(out, l2 + 8, 8), 0);
    // Layer 2 clear, layer 1 clear: layer 0's colours.
    MakeDxt3(l0, 0, green, green, 0);
    MakeDxt3(l1, 0, red, red, 0);
    MakeDxt3(l2, 0, blue, blue, 0);
    TrnBlockBlendLayers(layers, out);
    EXPECT_EQ(std::memcmp(out, l0 + 8, 8), 0);
    // Layer 2 clear, layer 1 opaque: layer 1's colours.
    MakeDxt3(l1, 15, red, red, 0);
    TrnBlockBlendLayers(layers, out);
    EXPECT_EQ(std::memcmp(out, l1 + 8, 8), 0);
    // Layer 1 at alpha 8 over green: w = 136; red = (31 * 136 * 258) >> 16 = 16,
    // green = (63 * 119 * 258) >> 16 = 29; all texels equal: colour0 = colour1, indices 0.
    MakeDxt3(l1, 8, red, red, 0);
    TrnBlockBlendLayers(layers, out);
    EXPECT_EQ(ByteLoad16(out), Rgb565(16, 29, 0));
    EXPECT_EQ(ByteLoad16(out + 2), Rgb565(16, 29, 0));
    EXPECT_EQ(ByteLoad32(out + 4), 0u);
    // Weight 255 gives the layer's value back for every channel (layer 2 at
    // alpha 15 in texel 0 only, so the blend runs: texel 0 = blue).
    MakeDxt3(l1, 0, red, red, 0);
    MakeDxt3(l2, 0, blue, blue, 0);
    l2[0] = 0x0F;
    TrnBlockBlendLayers(layers, out);
    // Endpoints: blue (key 31) lowest at texel 0, green (key 315) highest at
    // texel 15; colour0 = green (0x07E0 > 0x001F), so green texels index 0 and
    // blue index 1.
    EXPECT_EQ(ByteLoad16(out), green);
    EXPECT_EQ(ByteLoad16(out + 2), blue);
    EXPECT_EQ(ByteLoad32(out + 4), 1u);
}

TEST(TrnBlock, DownsampleAveragesEachQuarter) {
    // Four one-colour blocks: grey levels 0, 8, 16, 24 (r = b = level, g = 2 level).
    uint8_t blocks[4][8];
    for (uint32_t q = 0; q < 4; ++q) {
        uint32_t v = 8 * q;
        ByteStore16(blocks[q], Rgb565(v, 2 * v, v));
        ByteStore16(blocks[q] + 2, Rgb565(v, 2 * v, v));
        ByteStore32(blocks[q] + 4, 0);
    }
    const uint8_t* in[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
    uint8_t out[8];
    TrnBlockDownsample(in, out);
    // Keys 3v + 10v + v = 14v: L = block 0 (texel 0), H = block 3 (texel 15);
    // colour0 = H (larger 565 value); d = 336: A = 585, B = 56; t per quarter:
    // ((14v + 56) * 585) >> 16 = 0, 1, 2, 3 -> indices 1, 3, 2, 0.
    EXPECT_EQ(ByteLoad16(out), Rgb565(24, 48, 24));
    EXPECT_EQ(ByteLoad16(out + 2), Rgb565(0, 0, 0));
    const uint32_t idx[4] = {1, 3, 2, 0};
    uint32_t indices = ByteLoad32(out + 4);
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t q = (i / 4 >= 2 ? 2 : 0) + (i % 4 >= 2 ? 1 : 0);
        EXPECT_EQ((indices >> (2 * i)) & 3, idx[q]) << i;
    }
    // A block of one colour stays that colour with indices 0.
    const uint8_t* same[4] = {blocks[2], blocks[2], blocks[2], blocks[2]};
    TrnBlockDownsample(same, out);
    EXPECT_EQ(ByteLoad16(out), Rgb565(16, 32, 16));
    EXPECT_EQ(ByteLoad16(out + 2), Rgb565(16, 32, 16));
    EXPECT_EQ(ByteLoad32(out + 4), 0u);
}
