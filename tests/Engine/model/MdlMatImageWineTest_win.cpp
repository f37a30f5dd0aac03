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
#include "MdlShaderImage.h"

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
        const auto shaders = MdlShaderImageShaders(c.image, c.size);
        ASSERT_EQ(shaders.size(), 1u) << c.what;
        EXPECT_EQ(shaders[0], MdlShaderImageNoComments(RecAssemble(c.listing))) << c.what;
    }
}

}  // namespace
