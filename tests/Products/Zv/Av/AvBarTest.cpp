// The health bar's geometry by fraction and emphasis, its change threshold
// and the marker's bobbing phase; the shared bar and marker materials.
#include <gtest/gtest.h>

#include <cmath>

#include "Base/rtl/Log.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Av/AvBar.h"

namespace {

uint32_t gErrorLines = 0;
void pCountErrors(uint32_t level, const char16_t*) {
    if (level == kLogError) ++gErrorLines;
}

// The shared resources on the recording back end's device: the bar and the
// marker materials are two layers whose first is opaque, and the material
// rules give such a material the opaque sort order; building them logs no
// error (an order for blended materials logged "Sort order 4 not valid for
// opaque material" twice on every entry into a map).
TEST(AvVitalBarShared, TheBarAndMarkerMaterialsAreBuiltWithoutAnError) {
    RecReset();
    static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    HGrDevice device = GrDevCreate(3, 0, nullptr);
    ASSERT_NE(device, nullptr);
    gErrorLines = 0;
    LogAddSink(pCountErrors);
    AvBarInit();
    LogRemoveSink(pCountErrors);
    AvBarShutdown();
    EXPECT_EQ(gErrorLines, 0u);
    GrTex2dShutdown();
    GrTexShutdown();
    HandleClose(device);
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
}

// Hand-worked: the bar is 27 wide (y = 27 s - 13.5) and 3 high; texture u
// is (u x 252 + 2) / 256 over width x 252 / 256; rows of 32 texels of a
// 128-texel texture, sampled from texel 2 over 28 (row r: (32 r + 2) / 128
// to (32 r + 30) / 128).
TEST(AvVitalBar, HalfABarsQuadsAndTexture) {
    ASSERT_EQ(GrFvfGetStride(769), sizeof(AvBarVertex));
    AvBarVertex v[16];
    AvBarBuildVertices(0.5f, 0, v);
    // cap = 1/63: quads over [0, 1/63], [1/63, 0.5 - 1/63], [0.5 - 1/63, 0.5], [0.5, 1].
    const struct {
        float y0, y1, u0, u1, top1, w0, w1;
    } quads[4] = {
        {-13.5f, -13.0714286f, 0.0078125f, 0.0234375f, 0.515625f, 0.0078125f, 0.0234375f},
        {-13.0714286f, -0.4285714f, 0.0234375f, 0.484375f, 0.515625f, 0.0234375f, 0.484375f},
        {-0.4285714f, 0.0f, 0.9765625f, 0.9921875f, 0.515625f, 0.484375f, 0.5f},
        {0.0f, 13.5f, 0.5f, 0.9921875f, 0.765625f, 0.5f, 0.9921875f},
    };
    for (uint32_t q = 0; q < 4; ++q) {
        const AvBarVertex* c = v + 4 * q;
        EXPECT_NEAR(c[0].y, quads[q].y0, 1e-4f) << q;
        EXPECT_NEAR(c[3].y, quads[q].y1, 1e-4f) << q;
        EXPECT_FLOAT_EQ(c[0].z, -1.5f);
        EXPECT_FLOAT_EQ(c[1].z, 1.5f);
        EXPECT_NEAR(c[0].u1, quads[q].u0, 1e-5f) << q;
        EXPECT_NEAR(c[2].u1, quads[q].u1, 1e-5f) << q;
        EXPECT_NEAR(c[0].v1, quads[q].top1, 1e-6f) << q;
        EXPECT_NEAR(c[1].v1, quads[q].top1 + 28.0f / 128.0f, 1e-6f) << q;
        EXPECT_NEAR(c[0].u2, quads[q].w0, 1e-5f) << q;
        EXPECT_NEAR(c[2].u2, quads[q].w1, 1e-5f) << q;
        EXPECT_NEAR(c[0].v2, 0.015625f, 1e-6f) << q;  // the normal overlay, row 0
    }
    // Emphasized: the overlay's row 1.
    AvBarBuildVertices(0.5f, 1, v);
    EXPECT_NEAR(v[0].v2, 0.265625f, 1e-6f);
    // Below 2/63 the cap is half the fraction: 0.02 gives 0.01 each side.
    AvBarBuildVertices(0.02f, 0, v);
    EXPECT_NEAR(v[3].y, 27.0f * 0.01f - 13.5f, 1e-4f);
    EXPECT_NEAR(v[7].y, 27.0f * 0.01f - 13.5f, 1e-4f);  // the middle quad is empty
    EXPECT_NEAR(v[11].y, 27.0f * 0.02f - 13.5f, 1e-4f);
}

TEST(AvVitalBar, SmallChangesAreNotShownButZeroIs) {
    AvVitalBar bar;  // without the shared resources: the fraction alone
    const struct {
        float set, shown;
    } steps[] = {{0.996f, 1.0f}, {0.99f, 0.99f}, {0.994f, 0.99f}, {0.003f, 0.003f},
                 {0.0f, 0.0f},   {2.0f, 1.0f},   {-1.0f, 0.0f}};
    for (const auto& s : steps) {
        bar.SetFraction(s.set);
        EXPECT_FLOAT_EQ(bar.fraction, s.shown) << s.set;
    }
}

TEST(AvVitalBar, TheMarkerBobsAtEightRadiansASecond) {
    const float start = AvMarkerGetPhase();
    AvMarkerAdvance(1.0f);
    EXPECT_NEAR(AvMarkerGetPhase(), std::fmod(start + 8.0f, 6.2831853f), 1e-4f);
    AvMarkerAdvance(0.25f);
    EXPECT_NEAR(AvMarkerGetPhase(), std::fmod(start + 10.0f, 6.2831853f), 1e-4f);
}

}  // namespace
