// The impostor picture's program on the real platform: its two shaders are
// the tokens Wine's D3DX assembler ("d3dx9_43.dll") makes of the listings
// below, and a quad drawn with it under fog reads back the texture colour
// with the haze colour blended in by the haze amount worked out by hand,
// times the texture alpha, over the black it was cleared to.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/DxCommon/GrDxAssemble.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MdlDx9Fixture_win.h"

namespace {

#include "Engine/model/MdlImpProgram.inc"
#include "MdlShaderImage.h"

// The program's listings; the constant registers are those its shader
// records bind (c0-c3 grWorldViewProj, c4-c5 grTexTrans0, c6-c8
// grWorldView, c9-c11 grWorld, c12 grHazeHeight, c13 grHazeParams; pixel
// c0 grHazeColor).
const char kVertexListing[] =
    "vs_1_1\n"
    "def c14, 1, 0, 0, 0\n"
    "dcl_position v0\n"
    "dcl_texcoord0 v1\n"
    "dp4 oPos.x, v0, c0\n"
    "dp4 oPos.y, v0, c1\n"
    "dp4 oPos.z, v0, c2\n"
    "dp4 oPos.w, v0, c3\n"
    "mov r0.xy, v1\n"
    "mov r0.z, c14.x\n"
    "dp3 oT0.x, r0, c4\n"
    "dp3 oT0.y, r0, c5\n"
    "dp4 r1.x, v0, c8\n"
    "dp4 r1.y, v0, c11\n"
    "mad r2.x, -r1.x, c13.z, c13.w\n"
    "mad r2.y, -r1.y, c12.z, c12.w\n"
    "min r2.x, r2.x, r2.y\n"
    "mad r2.z, -r1.x, c12.y, r0.z\n"
    "max r2.x, r2.x, r2.z\n"
    "add oD0, c14.x, -r2.x\n"
    "mov oFog, c14.x\n";
const char kPixelListing[] =
    "ps_1_1\n"
    "tex t0\n"
    "lrp r0.rgb, v0, c0, t0\n"
    "mul r0.rgb, r0, t0.a\n"
    "+mov r0.a, t0.a\n";

TEST(MdlImpProgramWineTest, ItsShadersAreWhatTheAssemblerMakesOfTheirListings) {
    const auto shaders = MdlShaderImageShaders(kMdlImpostorProgram, sizeof kMdlImpostorProgram);
    ASSERT_EQ(shaders.size(), 2u);
    EXPECT_EQ(shaders[0], MdlShaderImageNoComments(RecAssemble(kPixelListing)));
    EXPECT_EQ(shaders[1], MdlShaderImageNoComments(RecAssemble(kVertexListing)));
}

constexpr uint32_t kSize = 32;

struct Rgb {
    int r, g, b;
};

// Cases: fog start S and end E, height band L..H, the quad at world and
// view z = Z (identity world and view), so depth = worldZ = Z:
//   hp = (S, E, 1/(E-S), E/(E-S)); hh = (L, 1/(2(H-L)), 1/(H-L), H/(H-L))
//   f = max(1 - Z/(2(H-L)), min((H - Z)/(H-L), (E - Z)/(E-S))), haze = 1 - f
// The texture is red (255, 0, 0) at alpha 128, the haze colour blue
// (0, 0, 255): out = ((1 - haze) 255, 0, haze 255) x 128/255.
//   S 0, E 200, L 0, H 100, Z 100: f = max(0.5, min(0, 0.5)) = 0.5
//     -> (127.5, 0, 127.5) x 0.50196 = (64.0, 0, 64.0)
//   S 0, E 250, L 80, H 180, Z 100: f = max(0.5, min(0.8, 0.6)) = 0.6
//     -> (153, 0, 102) x 0.50196 = (76.8, 0, 51.2)
//   S 0, E 1000, L 80, H 180, Z 100: f = max(0.5, min(0.8, 0.9)) = 0.8
//     -> (204, 0, 51) x 0.50196 = (102.4, 0, 25.6)
//   S 0, E 400, L 0, H 400, Z 100: f = max(0.875, min(0.75, 0.75)) = 0.875
//     -> (223.1, 0, 31.9) x 0.50196 = (112.0, 0, 16.0)
struct HazeCase {
    float start, end, low, high;
    Rgb want;
};
const HazeCase kHazeCases[] = {
    {0, 200, 0, 100, {64, 0, 64}},
    {0, 250, 80, 180, {77, 0, 51}},
    {0, 1000, 80, 180, {102, 0, 26}},
    {0, 400, 0, 400, {112, 0, 16}},
};
constexpr float kZ = 100.0f;
constexpr int kTolerance = 3;

TEST(MdlImpProgramWineTest, APictureShowsItsHazeAndIsPremultipliedByItsAlpha) {
    GrDx9TestInit(false);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    GrDevSetDefault(dev);

    const uint8_t red[4] = {0, 0, 255, 128};  // blue, green, red, alpha
    HGrTexture texture = GrTextureCreateSolidColorDefault(red);
    ASSERT_NE(texture, nullptr);
    const uint32_t slot = 0;
    HGrMaterial material = GrMatCreateShader(sizeof kMdlImpostorProgram, kMdlImpostorProgram, 1,
                                             &texture, 1, &slot, 0x40);
    ASSERT_NE(material, nullptr);
    // A quad over the whole view at z = kZ, seen through an orthographic
    // camera over (0, 0)-(1, 1) with depth 1000.
    const float vertices[4][5] = {
        {0, 0, kZ, 0, 0}, {1, 0, kZ, 1, 0}, {0, 1, kZ, 0, 1}, {1, 1, kZ, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
    ASSERT_NE(geoset, nullptr);
    HGrModel quad = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    ASSERT_NE(quad, nullptr);
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t stack : {GR_STACK_WORLD, GR_STACK_PROJECTION, GR_STACK_VIEW, GR_STACK_TEXTURE}) {
        GrTransPush(stack);
        GrTransIdentity(stack);
    }
    GrTransOrtho(GR_STACK_PROJECTION, rect, 1000.0f);
    GrModelListSetCamera(1, &quad);
    GrModelSetTransform(quad, 0);
    GrModelSetTexTransform(quad, 0);
    for (uint32_t stack : {GR_STACK_TEXTURE, GR_STACK_VIEW, GR_STACK_PROJECTION, GR_STACK_WORLD})
        GrTransPop(stack, 1);

    const GrColor blue = 0xFF0000FFu;
    for (const HazeCase& c : kHazeCases) {
        SCOPED_TRACE(testing::Message() << "fog " << c.start << ".." << c.end << ", height "
                                        << c.low << ".." << c.high);
        GrDevSetFog(dev, &blue, c.start, c.end);
        GrDevSetFogHeight(dev, c.low, c.high);
        const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, quad, kSize, kSize);
        for (uint32_t at : {0u, kSize * kSize / 2 + kSize / 2, kSize * kSize - 1}) {
            const uint32_t p = pixels[at];
            EXPECT_LE(std::abs(int(p >> 16 & 0xFF) - c.want.r), kTolerance) << std::hex << p;
            EXPECT_LE(std::abs(int(p >> 8 & 0xFF) - c.want.g), kTolerance) << std::hex << p;
            EXPECT_LE(std::abs(int(p & 0xFF) - c.want.b), kTolerance) << std::hex << p;
        }
    }
    HandleClose(quad);
    HandleClose(geoset);
    HandleClose(material);
    HandleClose(texture);
    GrDx9TestShutdown(dev, false);
}

}  // namespace
