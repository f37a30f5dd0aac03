// The blend images of blend-shader materials on the real platform: their
// pixel shaders are the tokens Wine's D3DX assembler ("d3dx9_43.dll")
// makes of the listings below (the passes take the engine's generated
// vertex shader), and each image holds one shader.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/graphics/DxCommon/GrDxAssemble.h"

namespace {

#include "Engine/model/MdlMatImages.inc"

// colour = t1 diffuse + t0 saturate(2 t1.a - 1); alpha = saturate(2 t1.a) c0.a
// (c0 = grConstColor); the three-texture form takes the colour times twice t2.
const char kBlend2Listing[] =
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "add_sat r0.a, t1_bias.a, t1_bias.a\n"
    "+mul r1.rgb, t1, v0\n"
    "add_sat t1.a, t1.a, t1.a\n"
    "+mad r0.rgb, t0, r0.a, r1\n"
    "mul r0.a, t1.a, c0.a\n";
const char kBlend3Listing[] =
    "ps_1_1\n"
    "tex t0\n"
    "tex t1\n"
    "tex t2\n"
    "add_sat r0.a, t1_bias.a, t1_bias.a\n"
    "+mul r1.rgb, t1, v0\n"
    "add_sat t1.a, t1.a, t1.a\n"
    "+mad r0.rgb, t0, r0.a, r1\n"
    "mul_x2_sat r0.rgb, r0, t2\n"
    "+mul r0.a, t1.a, c0.a\n";

uint32_t pWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The token lists of the image's shader records ('SHAD': token count at
// +8, a self-relative offset to the tokens at +12), in chunk order.
std::vector<std::vector<uint32_t>> pShaders(const uint8_t* image, size_t size) {
    std::vector<std::vector<uint32_t>> out;
    for (size_t at = 0; at + 16 <= size; ++at) {
        if (std::memcmp(image + at, "SHAD", 4) != 0) continue;
        const uint32_t count = pWord(image + at + 8);
        const size_t tokens = at + 12 + pWord(image + at + 12);
        std::vector<uint32_t> t;
        for (uint32_t i = 0; i < count && tokens + 4 * i + 4 <= size; ++i)
            t.push_back(pWord(image + tokens + 4 * i));
        out.push_back(t);
    }
    return out;
}

// Without comment blocks (the assembler may add one).
std::vector<uint32_t> pNoComments(const std::vector<uint32_t>& t) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i > 0 && (t[i] & 0xFFFF) == 0xFFFE) {
            i += t[i] >> 16;
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}

TEST(MdlMatImageWineTest, TheBlendShadersAreWhatTheAssemblerMakesOfTheirListings) {
    const struct {
        const char* what;
        const uint8_t* image;
        size_t size;
        const char* listing;
    } cases[] = {
        {"blend 2", kMatImageBlend2, sizeof kMatImageBlend2, kBlend2Listing},
        {"blend 2B", kMatImageBlend2B, sizeof kMatImageBlend2B, kBlend2Listing},
        {"blend 3", kMatImageBlend3, sizeof kMatImageBlend3, kBlend3Listing},
    };
    for (const auto& c : cases) {
        const auto shaders = pShaders(c.image, c.size);
        ASSERT_EQ(shaders.size(), 1u) << c.what;
        EXPECT_EQ(shaders[0], pNoComments(RecAssemble(c.listing))) << c.what;
    }
}

}  // namespace
