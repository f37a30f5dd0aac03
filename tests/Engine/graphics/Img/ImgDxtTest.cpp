/*
 * Checks the DXT block encoder and decoder, first one block at a time and then on whole images.
 * Encoders deliver 32-bit words while the decoder reads bytes, so pBlockBytes stands between them
 * in the round trips. The kind argument selects the layout, 1 for DXT1, 2 for DXT3 and 3 for DXT5,
 * and the last argument selects plain, premultiplied or brightness storage. Two later tests go
 * through ImgBltLevels instead: one compares decoded fixtures with another decoder's pixels, and
 * one measures encoder loss on a generated picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgDxt.h"

namespace {

// Reads n words, so pass 2 for an 8-byte block and 4 for a 16-byte one.
std::vector<uint8_t> pBlockBytes(const uint32_t* words, uint32_t n) {
    std::vector<uint8_t> b(4 * n);
    for (uint32_t i = 0; i < n; ++i) ImgDxtStore32(&b[4 * i], words[i]);
    return b;
}

// In these pixels shift 0 is blue, 8 green, 16 red and 24 alpha.
uint32_t pChannel(uint32_t c, uint32_t sh) { return (c >> sh) & 255; }

// The last argument permits three-colour mode. Without it c0 must stay above c1 even for a single
// colour, so black becomes the pair 1, 0 with index 1, and white the pair 0xFFFF, 0xFFFE.
TEST(ImgDxtTest, SolidBlockExamples) {
    uint32_t block[2];
    ImgDxtEncodeSolidBlock(block, 0xFF000000u, 1);
    EXPECT_EQ(block[0], 0u);           // c0 = c1 = 0
    EXPECT_EQ(block[1], 0xAAAAAAAAu);  // index 2 everywhere
    ImgDxtEncodeSolidBlock(block, 0xFF000000u, 0);
    EXPECT_EQ(block[0], 1u);  // c0 = 1, c1 = 0
    EXPECT_EQ(block[1], 0x55555555u);
    ImgDxtEncodeSolidBlock(block, 0xFFFFFFFFu, 0);
    EXPECT_EQ(block[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(block[0] >> 16, 0xFFFEu);
}

// Every grey and every pure channel value, with and without three-colour mode,
// renders within a few levels and in the mode the flag allows.
TEST(ImgDxtTest, SolidBlockRendersItsColour) {
    for (uint32_t three = 0; three < 2; ++three)
        for (uint32_t v = 0; v < 256; ++v)
            for (uint32_t sh : {0u, 8u, 16u, 99u}) {
                uint32_t colour = 0xFF000000u | (sh == 99 ? v * 0x010101u : v << sh);
                uint32_t block[2], px[16];
                ImgDxtEncodeSolidBlock(block, colour, three);
                std::vector<uint8_t> b = pBlockBytes(block, 2);
                ImgDxtDecodeBlock(px, b.data(), 1, 0);
                uint32_t c0 = block[0] & 0xFFFF, c1 = block[0] >> 16;
                if (!three) {
                    // A block that may not use three-colour mode must have c0 strictly greater;
                    // equal endpoints would already switch the mode and make index 3 transparent.
                    EXPECT_GT(c0, c1) << std::hex << colour;
                }
                for (uint32_t i = 0; i < 16; ++i) {
                    EXPECT_EQ(px[i], px[0]);
                    EXPECT_EQ(px[i] >> 24, 255u);
                    for (uint32_t s = 0; s < 24; s += 8)
                        EXPECT_LE(std::abs(int(pChannel(px[i], s)) - int(pChannel(colour, s))), 3)
                            << std::hex << colour;
                }
            }
}

TEST(ImgDxtTest, SolidAlphaBlock) {
    uint32_t block[2];
    ImgDxtSolidAlphaBlock(block, 0x7F);
    // Both endpoints are 0x7F, so code 0 gives the exact value for all 16 pixels.
    EXPECT_EQ(block[0], 0x7F7Fu);
    EXPECT_EQ(block[1], 0u);
}

// An alpha endpoint is one byte, so 300 must end the process and not be truncated to 44.
TEST(ImgDxtDeathTest, SolidAlphaAbove255) {
    uint32_t block[2];
    EXPECT_EXIT(ImgDxtSolidAlphaBlock(block, 300), testing::ExitedWithCode(1), "ImgDxt");
}

TEST(ImgDxtDeathTest, DecodeKindZero) {
    uint32_t px[16];
    uint8_t b[16] = {};
    EXPECT_EXIT(ImgDxtDecodeBlock(px, b, 0, 0), testing::ExitedWithCode(1), "ImgDxt");
}

// The order of the endpoints chooses the table. If the first is larger, six values are
// interpolated in sevenths; otherwise four in fifths, and the last two entries are fixed at 0 and
// 255. Adding 3 or 2 before the division rounds to nearest: entry 2 is 1213 / 7 = 173 in the first
// table and 242 / 5 = 48 in the second.
TEST(ImgDxtTest, AlphaTables) {
    uint32_t t[8];
    ImgDxtAlphaTable(t, 200, 10);
    const uint32_t eight[8] = {200,
                               10,
                               (6 * 200 + 10 + 3) / 7,
                               (5 * 200 + 20 + 3) / 7,
                               (4 * 200 + 30 + 3) / 7,
                               (3 * 200 + 40 + 3) / 7,
                               (2 * 200 + 50 + 3) / 7,
                               (200 + 60 + 3) / 7};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(t[i], eight[i]) << i;
    ImgDxtAlphaTable(t, 10, 200);
    const uint32_t six[8] = {
        10, 200, (40 + 200 + 2) / 5, (30 + 400 + 2) / 5, (20 + 600 + 2) / 5, (10 + 800 + 2) / 5,
        0,  255};
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(t[i], six[i]) << i;
}

// Extracts the 3-bit code of pixel i. Bytes 2 to 7 are joined into one 48-bit number first because
// codes cross byte borders: pixel 5 uses bits 15 to 17.
uint32_t pCode(const uint8_t* b, uint32_t i) {
    uint64_t codes = 0;
    for (uint32_t k = 0; k < 6; ++k) codes |= uint64_t(b[2 + k]) << (8 * k);
    return (codes >> (3 * i)) & 7;
}

TEST(ImgDxtTest, AlphaEncoderModes) {
    uint32_t px[16];
    // 0 and 255 present with inner values: six-value mode, 0 -> code 6, 255 -> code 7.
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = (i == 0 ? 0u : i == 1 ? 255u : i % 2 ? 100u : 120u) << 24;
    uint8_t b[8];
    ImgDxtEncodeAlphaBlock(b, px);
    EXPECT_LE(b[0], b[1]);
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(b[1], 120);
    EXPECT_EQ(pCode(b, 0), 6u);
    EXPECT_EQ(pCode(b, 1), 7u);
    EXPECT_EQ(pCode(b, 3), 0u);
    EXPECT_EQ(pCode(b, 2), 1u);
    // 10..250 without the extremes: eight-value mode, a0 the largest, a1 the smallest.
    for (uint32_t i = 0; i < 16; ++i) px[i] = (10 + i * 16) << 24;
    ImgDxtEncodeAlphaBlock(b, px);
    EXPECT_EQ(b[0], 250);
    EXPECT_EQ(b[1], 10);
    EXPECT_EQ(pCode(b, 0), 1u);
    EXPECT_EQ(pCode(b, 15), 0u);
    // Decoding stays within one eighth of the range.
    uint32_t out[16] = {};
    ImgDxtDecodeAlphaBlock(out, b);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_LE(std::abs(int(out[i] >> 24) - int(px[i] >> 24)), 240 / 14 + 1);
}

TEST(ImgDxtTest, TransparentDxt1Blocks) {
    uint32_t px[16], words[4], n;
    for (uint32_t& p : px) p = 0x00102030u;
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    ASSERT_EQ(n, 2u);
    // The colour packs to 2 << 11 | 8 << 5 | 6 = 0x1106. Storing 0x1105 as c0 and 0x1106 as c1
    // keeps c0 below c1, which index 3 needs to mean transparent.
    uint32_t c = (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3);
    EXPECT_EQ(words[0], (c - 1) | c << 16);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
    // Alpha 0x7F still counts as transparent. The packed colour is 0 here, so one less would wrap
    // around; the encoder uses the pair 0, 1 instead.
    for (uint32_t& p : px) p = 0x7F000000u;
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    EXPECT_EQ(words[0], 0x00010000u);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
}

TEST(ImgDxtTest, MixedDxt1BlockIsThreeColour) {
    uint32_t px[16], words[4], n;
    for (uint32_t i = 0; i < 16; ++i)
        px[i] = i % 5 == 0 ? 0x00FF0000u : 0xFF000000u | (i * 15) << 8 | 0x40;
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    EXPECT_LE(words[0] & 0xFFFF, words[0] >> 16);
    uint32_t out[16];
    std::vector<uint8_t> b = pBlockBytes(words, 2);
    ImgDxtDecodeBlock(out, b.data(), 1, 0);
    for (uint32_t i = 0; i < 16; ++i) {
        // Index 3 must appear at exactly the transparent pixels. An opaque pixel with index 3
        // would turn into a hole.
        EXPECT_EQ(((words[1] >> (2 * i)) & 3) == 3, i % 5 == 0) << i;
        EXPECT_EQ(out[i] >> 24, i % 5 == 0 ? 0u : 255u);
    }
    // All opaque: four-colour mode, or c0 == c1 with every index 0; never transparent.
    for (uint32_t i = 0; i < 16; ++i) px[i] = 0xFF000000u | (i * 15) << 16 | 0x80;
    ImgDxtEncodeBlock(words, &n, px, 1, 0);
    uint32_t c0 = words[0] & 0xFFFF, c1 = words[0] >> 16;
    EXPECT_TRUE(c0 > c1 || (c0 == c1 && words[1] == 0));
}

TEST(ImgDxtTest, OpaqueSolidBlockRoundTrip) {
    for (uint32_t colour :
         {0xFF123456u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u}) {
        uint32_t px[16], words[4], n, out[16];
        for (uint32_t& p : px) p = colour;
        ImgDxtEncodeBlock(words, &n, px, 1, 0);
        std::vector<uint8_t> b = pBlockBytes(words, 2);
        ImgDxtDecodeBlock(out, b.data(), 1, 0);
        for (uint32_t i = 0; i < 16; ++i) {
            EXPECT_EQ(out[i] >> 24, 255u);
            for (uint32_t s = 0; s < 24; s += 8)
                EXPECT_LE(std::abs(int(pChannel(out[i], s)) - int(pChannel(colour, s))),
                          s == 8 ? 4 : 8)
                    << std::hex << colour;
        }
    }
}

// Mode 2 moves the brightness into the alpha half and scales the colour up to full range. Red 0x40
// is thus stored as alpha 0x40 and red 255, and decoding in the same mode multiplies them back to
// 0x40 with alpha 255.
TEST(ImgDxtTest, BrightnessModeRoundTrip) {
    uint32_t px[16], words[4], n, out[16];
    for (uint32_t& p : px) p = 0xFF400000u;
    ImgDxtEncodeBlock(words, &n, px, 3, 2);
    ASSERT_EQ(n, 4u);
    std::vector<uint8_t> b = pBlockBytes(words, 4);
    ImgDxtDecodeBlock(out, b.data(), 3, 0);  // raw: brightness in alpha, colour scaled up
    EXPECT_EQ(out[0] >> 24, 0x40u);
    EXPECT_EQ(pChannel(out[0], 16), 255u);
    ImgDxtDecodeBlock(out, b.data(), 3, 2);
    EXPECT_EQ(out[0], 0xFF400000u);
}

// Mode 1 stores colour times alpha: red 0xFF at alpha 0x80 is kept as about 0x80, and decoding in
// mode 1 divides it out again. That division roughly doubles the stored error, which is why the
// limit grows from 4 to 8.
TEST(ImgDxtTest, PremultipliedModeRoundTrip) {
    uint32_t px[16], words[4], n, out[16];
    for (uint32_t& p : px) p = 0x80FF8000u;
    ImgDxtEncodeBlock(words, &n, px, 3, 1);
    std::vector<uint8_t> b = pBlockBytes(words, 4);
    ImgDxtDecodeBlock(out, b.data(), 3, 0);
    EXPECT_EQ(out[0] >> 24, 0x80u);
    EXPECT_NEAR(int(pChannel(out[0], 16)), 0x80, 4);  // stored premultiplied
    ImgDxtDecodeBlock(out, b.data(), 3, 1);
    EXPECT_NEAR(int(pChannel(out[0], 16)), 0xFF, 8);
    EXPECT_NEAR(int(pChannel(out[0], 8)), 0x80, 8);
}

TEST(ImgDxtTest, ExplicitAlphaQuantisation) {
    uint32_t px[16], words[4], n, out[16];
    // Multiples of 17 are the bytes 0x00, 0x11 up to 0xFF, which 4 bits represent without loss.
    // Pixel i therefore stores nibble i, lowest nibble first, and decodes to exactly i * 17.
    for (uint32_t i = 0; i < 16; ++i) px[i] = (i * 17) << 24 | 0x00FFFFFF;
    ImgDxtEncodeBlock(words, &n, px, 2, 0);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(words[0], 0x76543210u);
    EXPECT_EQ(words[1], 0xFEDCBA98u);
    std::vector<uint8_t> b = pBlockBytes(words, 4);
    ImgDxtDecodeBlock(out, b.data(), 2, 0);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(out[i] >> 24, i * 17);
}

TEST(ImgDxtTest, SampleAlphaUsesRoundedUpBlockRows) {
    // A 6x8 DXT5 level: two blocks across, two rows of blocks; each block has its own alpha.
    ImgSize size{6, 8};
    std::vector<uint8_t> level(4 * 16);
    for (uint32_t b = 0; b < 4; ++b) {
        uint32_t blk[2];
        // The blocks carry alpha 10, 60, 110 and 160, so the sampled value tells which block was
        // read.
        ImgDxtSolidAlphaBlock(blk, 10 + 50 * b);
        ImgDxtStore32(&level[16 * b], blk[0]);
        ImgDxtStore32(&level[16 * b + 4], blk[1]);
    }
    // Listed in block order, with u before v. Coordinate 1 is valid and falls on the last pixel.
    // If the 6-pixel width were rounded down to one block per row, v = 1 would land in the wrong
    // block.
    const float uvs[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (uint32_t b = 0; b < 4; ++b)
        EXPECT_EQ(ImgSampleAlpha(level.data(), IMG_FORMAT_DXT5, &size, uvs[b]), 10 + 50 * b);
}

// The sampler ends the process for a coordinate above 1 and for DXT1, where valid coordinates show
// that the format alone is the cause.
TEST(ImgDxtDeathTest, SampleAlphaPreconditions) {
    ImgSize size{4, 4};
    uint8_t b[16] = {};
    const float bad[2] = {1.5f, 0};
    const float ok[2] = {0, 0};
    EXPECT_EXIT(ImgSampleAlpha(b, IMG_FORMAT_DXT5, &size, bad), testing::ExitedWithCode(1),
                "ImgSample");
    EXPECT_EXIT(ImgSampleAlpha(b, IMG_FORMAT_DXT1, &size, ok), testing::ExitedWithCode(1),
                "ImgSample");
}

// ---- Against an independent decoder (fixtures made once with Pillow) ----

std::vector<uint8_t> pReadFile(const std::string& name) {
    std::string path = std::string(ZV_TEST_DATA_DIR) + "/data/" + name;
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

// The name is the stem of the two fixture files, .blocks for the input and .rgba for the expected
// pixels, and also labels failures.
struct FixtureCase {
    const char* name;
    ImgFormat format;
};

class ImgDxtFixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(ImgDxtFixtureTest, DecodesLikeReferenceDecoder) {
    const FixtureCase& fc = GetParam();
    std::vector<uint8_t> blocks = pReadFile(std::string(fc.name) + ".blocks");
    std::vector<uint8_t> rgba = pReadFile(std::string(fc.name) + ".rgba");
    ASSERT_FALSE(blocks.empty()) << fc.name;
    const uint32_t W = 16, H = 16;
    ASSERT_EQ(rgba.size(), W * H * 4);
    std::vector<uint8_t> argb(W * H * 4);
    uint8_t* dst[1] = {argb.data()};
    uint8_t* src[1] = {blocks.data()};
    ImgSize size{W, H};
    ImgBltLevels(dst, nullptr, IMG_FORMAT_ARGB8888, nullptr, src, nullptr, fc.format, nullptr,
                 &size, 1, 0, nullptr);
    for (uint32_t i = 0; i < W * H; ++i) {
        // Reference bytes are R, G, B, A; ours B, G, R, A.
        const uint8_t* r = &rgba[4 * i];
        const uint8_t* o = &argb[4 * i];
        // Interpolated values may differ by the rounding of the two decoders.
        EXPECT_LE(std::abs(int(o[3]) - int(r[3])), 1) << fc.name << " pixel " << i;
        // The check above would also accept an alpha of 1, but a fully transparent pixel must stay
        // at exactly 0.
        if (r[3] == 0) {
            EXPECT_EQ(o[3], 0) << fc.name << " pixel " << i;
            continue;  // transparent DXT1 texels: only the alpha is defined
        }
        EXPECT_LE(std::abs(int(o[2]) - int(r[0])), 1) << fc.name << " pixel " << i;
        EXPECT_LE(std::abs(int(o[1]) - int(r[1])), 1) << fc.name << " pixel " << i;
        EXPECT_LE(std::abs(int(o[0]) - int(r[2])), 1) << fc.name << " pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Pillow, ImgDxtFixtureTest,
                         testing::Values(FixtureCase{"dxt1", IMG_FORMAT_DXT1},
                                         FixtureCase{"dxt3", IMG_FORMAT_DXT3},
                                         FixtureCase{"dxt5", IMG_FORMAT_DXT5}));

// ---- Encoder quality ----

double pPsnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool alpha) {
    double se = 0;
    uint32_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (uint32_t s = 0; s < (alpha ? 32u : 24u); s += 8, ++n) {
            double d = double(pChannel(a[i], s)) - double(pChannel(b[i], s));
            se += d * d;
        }
    return 10 * std::log10(255.0 * 255.0 / (se / n));
}

// Gradients with a little noise, the same on each run because the seed is fixed. Masking with 255
// makes red and blue wrap, which adds hard edges to the smooth ramps. W and H must be above 1,
// since the ramps divide by W - 1 and H - 1.
std::vector<uint32_t> pTestImage(uint32_t W, uint32_t H) {
    std::vector<uint32_t> img(W * H);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            seed = seed * 1664525u + 1013904223u;
            uint32_t noise = (seed >> 24) & 15;
            uint32_t r = (x * 255 / (W - 1) + noise) & 255, g = (y * 255 / (H - 1)) & 255;
            uint32_t b = ((x + y) * 4 + noise) & 255,
                     a = (128 + 127 * std::sin(x * 0.2) * std::cos(y * 0.15));
            img[y * W + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return img;
}

TEST(ImgDxtTest, EncoderQualityFloor) {
    const uint32_t W = 64, H = 64;
    std::vector<uint32_t> img = pTestImage(W, H), back(W * H), opaque = img;
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    struct Case {
        ImgFormat format;
        bool alpha;
        double floor;
    } cases[] = {{IMG_FORMAT_DXT1, false, 31.5},
                 {IMG_FORMAT_DXT3, true, 31.5},
                 {IMG_FORMAT_DXT5, true, 32.5}};
    ImgSize size{W, H};
    for (const Case& c : cases) {
        // DXT1 gets the opaque copy because pixels with low alpha would turn transparent and lose
        // their colour, which would spoil the colour comparison.
        const std::vector<uint32_t>& in = c.format == IMG_FORMAT_DXT1 ? opaque : img;
        // One byte per pixel is the exact size for DXT3 and DXT5, 16 bytes for 16 pixels, and
        // twice what DXT1 needs.
        std::vector<uint8_t> blocks(W * H);
        uint8_t* b[1] = {blocks.data()};
        uint8_t* s[1] = {const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(in.data()))};
        uint8_t* d[1] = {reinterpret_cast<uint8_t*>(back.data())};
        ImgBltLevels(b, nullptr, c.format, nullptr, s, nullptr, IMG_FORMAT_ARGB8888, nullptr, &size,
                     1, 0, nullptr);
        ImgBltLevels(d, nullptr, IMG_FORMAT_ARGB8888, nullptr, b, nullptr, c.format, nullptr, &size,
                     1, 0, nullptr);
        double psnr = pPsnr(in, back, c.alpha);
        EXPECT_GE(psnr, c.floor) << "format " << c.format;
    }
}

}  // namespace
