// Post-processing on the real Direct3D 9 device (Wine over Mesa): the pass
// programs are built, the device qualifies for the pass path, and a scene of
// one solid-colour quad over the whole screen goes through the downsample,
// the four blurs and the plain, tint, saturation or screen composite; the
// back buffer read back holds the colours worked out by hand below. The zoom
// pass blends the previous frame's scene over the next by its weight. The
// distortion composite moves the edge of a half-white scene where the wave
// formula puts it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

constexpr uint32_t kSize = 64;

// The scene colour (128, 64, 32) / 255 = (0.50196, 0.25098, 0.12549), the
// same at every pixel, so that every filter tap reads it too.
//   L(scene) = 0.2125 r + 0.7154 g + 0.0721 b = 0.295266
//   glow = scene L = (0.148212, 0.074106, 0.037053); the blur weights sum
//   to 1, so the four blurs keep it
//   bloom 0.5: B = 0.5 x 0.98 + 0.008 = 0.498
// Plain composite: scene + 2 B glow = (0.64958, 0.32479, 0.16240)
//   x 255 = (165.6, 82.8, 41.4).
// Tint composite, colour T = (255, 128, 0) / 255, weight w = 0.5,
// saturation 0.5: S = 0.5 x 0.98 + 0.008 = 0.498
//   D = S scene + (1 - S) L = (101.54, 69.67, 53.73) / 255
//   q = L^2 = 0.087182; M = D T; N = 1 - (1 - D)(1 - T)
//   K = q N + (1 - q) M = (114.92, 46.11, 4.68) / 255
//   out = w K + (1 - w) D + 2 B glow = (145.9, 76.7, 38.6).
// Saturation composite (weight 0, saturation 0.5): D + 2 B glow
//   = (139.2, 88.5, 63.1).
// Screen composite (the screen-blend flag): 1 - (1 - 2 B glow)(1 - scene)
//   = (146.7, 78.1, 40.2).
// Each pass stores 8 bits per channel: 3 of 255 covers the rounding of the
// glow through six passes and of the composite.
constexpr int kTolerance = 3;

struct Rgb {
    int r, g, b;
};

void pExpectColour(uint32_t pixel, Rgb want, const char* what) {
    const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    EXPECT_LE(std::abs(r - want.r), kTolerance) << what << " red " << r;
    EXPECT_LE(std::abs(g - want.g), kTolerance) << what << " green " << g;
    EXPECT_LE(std::abs(b - want.b), kTolerance) << what << " blue " << b;
}

// The model's camera and transform set under an orthographic camera over
// (0, 0)-(1, 1); the transform stacks left as they were.
void pOrthoPlace(HGrModel model) {
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t stack : {GR_STACK_WORLD, GR_STACK_PROJECTION, GR_STACK_VIEW}) {
        GrTransPush(stack);
        GrTransIdentity(stack);
    }
    GrTransOrtho(GR_STACK_PROJECTION, rect, 1.0f);
    GrModelListSetCamera(1, &model);
    GrModelSetTransform(model, 0);
    for (uint32_t stack : {GR_STACK_VIEW, GR_STACK_PROJECTION, GR_STACK_WORLD})
        GrTransPop(stack, 1);
}

TEST(PostProcWineTest, BloomAndTintPassesColourTheScene) {
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    PostProcInit();
    EXPECT_EQ(PostProcIsInitialised(), 1u);
    ASSERT_EQ(PostProcProgramsPresent(), 1u);
    ASSERT_NE(PostProcGetTarget(3), nullptr) << "the device does not qualify for the passes";
    ASSERT_NE(PostProcGetTarget(1), nullptr);

    // The scene: a quad over the whole screen, seen through an orthographic
    // camera over (0, 0)-(1, 1).
    const uint8_t colour[4] = {32, 64, 128, 255};  // blue, green, red, alpha
    HHandle material = GrMatCreateSolidColor(colour, 0x3E0, 0);
    const float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    HGrModel quad = GrBuildRectModel(rect, 1, 0.0f, material);
    ASSERT_NE(quad, nullptr);
    pOrthoPlace(quad);

    struct Case {
        const char* what;
        uint32_t screenBlend;
        uint8_t tint[3];  // blue, green, red
        float weight, saturation;
        Rgb want;
    } cases[] = {
        {"plain", 0, {255, 255, 255}, 0.0f, 1.0f, {166, 83, 41}},
        {"tint", 0, {0, 128, 255}, 0.5f, 0.5f, {146, 77, 39}},
        {"saturation", 0, {255, 255, 255}, 0.0f, 0.5f, {139, 88, 63}},
        {"screen", 1, {255, 255, 255}, 0.0f, 1.0f, {147, 78, 40}},
    };
    for (const Case& c : cases) {
        PostProcSetBloomBase(c.screenBlend, 0.5f);
        PostProcSetDefaultTint(c.tint, c.weight, c.saturation);
        PostProcUpdate(0.02f);
        const uint32_t want = c.weight > 0.0f || c.saturation < 0.98f
                                  ? (POSTPROC_BLOOM | POSTPROC_TINT)
                                  : POSTPROC_BLOOM;
        EXPECT_EQ(PostProcGetOutputs()->passMask, want) << c.what;
        Array<HGrModel> scene;
        scene.Append(quad);
        const uint32_t black = 0xFF000000u;
        PostProcRender(&scene, nullptr, 1, &black);
        EXPECT_EQ(scene.Count(), 1u) << "the pass path adds no fallback quad";
        const std::vector<uint32_t> pixels = GrDx9TestReadEnd(dev, kSize, kSize);
        for (uint32_t at : {0u, kSize * kSize / 2 + kSize / 2, kSize * kSize - 1})
            pExpectColour(pixels[at], c.want, c.what);
    }

    // The zoom alone: target 3 still holds the last frame's scene (128, 64,
    // 32); a blue scene (0, 0, 255) is drawn and the old one blended over it
    // with weight 0.5 (scale 1 keeps it in place): 0.5 old + 0.5 new
    // = (64, 32, 143.5).
    const uint8_t blue[4] = {255, 0, 0, 255};
    HHandle blueMaterial = GrMatCreateSolidColor(blue, 0x3E0, 0);
    GrModelSetMaterial(quad, blueMaterial);
    const uint8_t white[3] = {255, 255, 255};
    PostProcSetBloomBase(0, 0.0f);
    PostProcSetDefaultTint(white, 0.0f, 1.0f);
    PostProcSetZoom(0.5f, 1.0f);
    PostProcFadeIn(0.0f);
    PostProcUpdate(0.02f);
    EXPECT_EQ(PostProcGetOutputs()->passMask, uint32_t(POSTPROC_ZOOM));
    {
        Array<HGrModel> scene;
        scene.Append(quad);
        const uint32_t black = 0xFF000000u;
        PostProcRender(&scene, nullptr, 1, &black);
        const std::vector<uint32_t> pixels = GrDx9TestReadEnd(dev, kSize, kSize);
        for (uint32_t at : {0u, kSize * kSize / 2 + kSize / 2, kSize * kSize - 1})
            pExpectColour(pixels[at], {64, 32, 144}, "zoom");
    }

    PostProcShutdown();
    EXPECT_EQ(PostProcIsInitialised(), 0u);
    HandleClose(blueMaterial);
    HandleClose(quad);
    HandleClose(material);
    GrDx9TestShutdown(dev);
}

// The distortion composite straight from the scene target: target 3 holds a
// scene black left of x = 0.3 and white right of it, the glow target is
// black, bloom 0, tint weight 0 and saturation 1 (S = 0.988: black stays 0,
// white stays 255). The wave with amplitude 0.1, frequency 1 (DistortAFT.y
// = pi) and phase 7 moves the grid; the edge (texture u = 0.3, 0.7 of the way
// between grid columns 11 and 12 of 39) lands on the screen where the
// displaced columns put it, worked out with the wave formula in Python:
//   def q(x, y):  # p -> p + offset e / 3
//       dx, dy = x - .5, y - .5; l = hypot(dx, dy); ux, uy = dx / l, dy / l
//       a = l*F + P; b = sqrt(2)*(dx + dy)*F + P; c = sqrt(2)*(dy - dx)*F + P
//       ox = A*(ux*sin(a) + sqrt(2)*sin(b) - sqrt(2)*sin(c))
//       oy = A*(uy*sin(a) + sqrt(2)*sin(b) + sqrt(2)*sin(c))
//       e = min(10*min(x, 1 - x), 1)*min(10*min(y, 1 - y), 1)
//       return x + ox*e/3, y + oy*e/3
//   edge of grid row j: q(11/39, j/39) + 0.7 (q(12/39, j/39) - q(11/39, j/39)), x 64
//   j 10 -> (13.49, 13.42); j 14 -> (12.81, 22.09); j 20 -> (13.78, 35.61)
// so on pixel rows 13, 22 and 35 the edge sits near x 13.5, 12.8 and 13.8
// (the rows change it by less than 0.2 pixel per pixel), where the
// undistorted edge is at 0.3 x 64 = 19.2. With amplitude 0 it stays there.
TEST(PostProcWineTest, TheDistortionMovesTheSceneOnItsWave) {
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    PostProcInit();
    ASSERT_EQ(PostProcProgramsPresent(), 1u);
    ASSERT_NE(PostProcGetTarget(3), nullptr) << "the device does not qualify for the passes";

    const uint8_t white[4] = {255, 255, 255, 255};
    HHandle material = GrMatCreateSolidColor(white, 0x3E0, 0);
    const float right[4] = {0.3f, 0.0f, 1.0f, 1.0f};
    HGrModel half = GrBuildRectModel(right, 1, 0.0f, material);
    ASSERT_NE(half, nullptr);
    pOrthoPlace(half);

    struct Row {
        uint32_t y;
        float edge;  // the edge's x on that row, in pixels
    };
    struct Case {
        float amplitude;
        Row rows[3];
    } cases[] = {
        {0.1f, {{13, 13.5f}, {22, 12.8f}, {35, 13.8f}}},
        {0.0f, {{13, 19.2f}, {22, 19.2f}, {35, 19.2f}}},
    };
    const float tint[3] = {1.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amplitude " << c.amplitude);
        PostProcClearTarget(3, 3, 0xFF000000u);
        PostProcDrawToTarget(3, 1, &half);
        PostProcClearTarget(1, 1, 0xFF000000u);
        PostProcCompositeDistortion(3, 1, 0, 0.0f, 0.0f, 1.0f, tint, c.amplitude, 1.0f, 7.0f);
        PostProcRestoreBackBuffer();
        const std::vector<uint32_t> pixels = GrDx9TestReadEnd(dev, kSize, kSize);
        // Three pixels clear of the edge on each side: black, then white.
        for (const Row& r : c.rows) {
            const uint32_t left = uint32_t(r.edge - 3.0f), right = uint32_t(r.edge + 3.0f);
            EXPECT_LT(pixels[r.y * kSize + left] & 0xFF, 0x40u) << "row " << r.y << " x " << left;
            EXPECT_GT(pixels[r.y * kSize + right] & 0xFF, 0xC0u) << "row " << r.y << " x " << right;
        }
    }

    PostProcShutdown();
    HandleClose(half);
    HandleClose(material);
    GrDx9TestShutdown(dev);
}

}  // namespace
