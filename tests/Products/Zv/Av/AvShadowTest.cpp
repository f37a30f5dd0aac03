// Agent shadows: the quality tiers, distance factor, light elevation and
// darkness rules, fades, and the ranking that hands the render targets of
// the recording back end's device to the closest shadows with 0.25 s fades.
#include <gtest/gtest.h>

#include <cmath>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Av/AvShadow.h"

namespace {

constexpr float kDegree = 0.017453292f;

TEST(AvShadowRules, QualityTiers) {
    const struct {
        uint32_t level, tiers, count;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 1, 9}};
    for (const auto& c : cases) {
        AvShadowTier t{};
        ASSERT_EQ(AvShadowGetTiers(c.level, &t), c.tiers) << c.level;
        if (!c.tiers) continue;
        EXPECT_EQ(t.count, c.count);
        EXPECT_EQ(t.width, 128u);
        EXPECT_EQ(t.height, 128u);
    }
}

TEST(AvShadowRules, DistanceFactor) {
    // 1 up to 1000, then (1500 - d) x 0.002, and none beyond 1500.
    const struct {
        float distance, factor;
    } cases[] = {{0.0f, 1.0f},    {1000.0f, 1.0f}, {1250.0f, 0.5f},
                 {1400.0f, 0.2f}, {1500.0f, 0.0f}, {1750.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(AvShadowDistanceFactor(c.distance), c.factor, 1e-5f) << c.distance;
}

TEST(AvShadowRules, ElevationAndDarkness) {
    EXPECT_NEAR(AvShadowClampElevation(30.0f * kDegree), 40.0f * kDegree, 1e-6f);
    EXPECT_NEAR(AvShadowClampElevation(90.0f * kDegree), 85.0f * kDegree, 1e-6f);
    EXPECT_NEAR(AvShadowClampElevation(60.0f * kDegree), 60.0f * kDegree, 1e-6f);
    const struct {
        uint32_t colour;
        float intensity, offset, darkness;
    } cases[] = {
        {0xFFFFFF, 1.0f, 0.0f, 0.0f},       // white at full: no shadow
        {0x000000, 1.0f, 0.0f, 0.75f},      // 1.0, at most 0.75
        {0x808080, 1.0f, 0.1f, 0.598039f},  // 1 - 128 / 255 + 0.1
        {0xFF0000, 1.0f, 0.0f, 0.75f},      // 1 - 0.212671 = 0.787: capped
        {0x00FF00, 1.0f, 0.0f, 0.28484f},   // 1 - 0.71516
        {0xFFFFFF, 0.5f, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        const AvShadowLight l{0xFFFFFF, c.offset, c.colour, c.intensity, 0.0f};
        EXPECT_NEAR(AvShadowDarkness(&l), c.darkness, 1e-4f) << std::hex << c.colour;
    }
    // The overlay takes away its colour from the ground: a full shadow keeps
    // 255 - c x darkness, so it carries round(c x darkness x visibility).
    EXPECT_EQ(AvShadowColour(0xFFFFFF, 0.5f, 1.0f), 0xFF808080u);   // 127.5 -> 128
    EXPECT_EQ(AvShadowColour(0xFFFFFF, 0.5f, 0.5f), 0xFF404040u);   // 63.75 -> 64
    EXPECT_EQ(AvShadowColour(0x102030, 0.0f, 1.0f), 0xFF000000u);   // darkness 0: nothing
    EXPECT_EQ(AvShadowColour(0xFFFFFF, 0.75f, 0.0f), 0xFF000000u);  // faded out
    EXPECT_EQ(AvShadowColour(0xFF0000, 0.75f, 1.0f), 0xFFBF0000u);  // 191.25 -> 191
    EXPECT_EQ(AvShadowColour(0x804020, 0.75f, 0.5f), 0xFF30180Cu);  // 48, 24, 12
}

class AvShadowTest : public testing::Test {
protected:
    void SetUp() override {
        RecReset();
        // The device draws into render targets (setting 18, bit 0x10000).
        RecCfg(3).caps = {{16, 0x11}, {17, 0x22}, {18, 0x191000}, {23, 64u << 20}};
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevGetSetting(nullptr, GR_SET_DEVICE_FLAGS) & 0x10000);
        const AvShadowLight ambient{0xFFFFFF, 0.0f, 0x808080, 1.0f, 0.0f};
        const AvShadowLight sun{0xFFFFFF, 0.0f, 0xFFFFFF, 1.0f, 30.0f * kDegree};
        AvShadowInit(&ambient, &sun);
    }
    void TearDown() override {
        AvShadowShutdown();
        AvShadowSetQuality(AV_SHADOW_QUALITY_DEFAULT);
        GrTex2dShutdown();
        GrTexShutdown();
        if (m_device) HandleClose(m_device);
        GrTransShutdown();
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    static float Step(AvShadow* s, float elapsed, float distance = 0.0f) {
        uint32_t drawn = 0;
        AvShadowUpdate(s, nullptr, &s->position, 0, elapsed, 1.0f, distance, &drawn);
        return s->visibility;
    }
    HGrDevice m_device = nullptr;
};

TEST_F(AvShadowTest, InitClampsTheSunAndTakesTheLightsDarkness) {
    EXPECT_NEAR(AvShadowGetElevation(), 40.0f * kDegree, 1e-5f);
    EXPECT_NEAR(AvShadowGetDarkness(), 1.0f - 128.0f / 255.0f, 1e-4f);
    // Quality 3 before any choice: nine render targets.
    EXPECT_EQ(AvShadowGetQuality(), 3u);
    EXPECT_EQ(AvShadowGetTextureCount(), 9u);
}

TEST_F(AvShadowTest, FadeOutStaysHiddenAndDistanceFades) {
    const Vector3 at{0.0f, 0.0f, 0.0f};
    AvShadow* s = AvShadowCreate(nullptr, &at, 0);
    EXPECT_NEAR(Step(s, 0.1f, 1250.0f), 0.5f, 1e-5f);
    EXPECT_EQ(Step(s, 0.1f, 1600.0f), 0.0f);
    AvShadowFadeOut(s, 1.0f);
    EXPECT_NEAR(Step(s, 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(Step(s, 0.25f, 1250.0f), 0.25f, 1e-5f);  // min(0.5, 0.25)
    EXPECT_EQ(Step(s, 0.5f), 0.0f);
    // Once faded out the shadow does not come back by itself.
    EXPECT_EQ(Step(s, 0.1f), 0.0f);
    EXPECT_EQ(Step(s, 0.1f), 0.0f);
    AvShadowFadeOut(s, 0.0f);
    EXPECT_EQ(Step(s, 0.1f), 1.0f);
    AvShadowDestroy(s);
}

TEST_F(AvShadowTest, ClosestTakesTheTextureWithQuarterSecondFades) {
    AvShadowSetQuality(2);
    ASSERT_EQ(AvShadowGetTextureCount(), 1u);
    // The first shadow takes the one texture at once, though farthest.
    const Vector3 far{900.0f, 0.0f, 0.0f}, mid{500.0f, 0.0f, 0.0f}, near{100.0f, 0.0f, 0.0f};
    AvShadow* a = AvShadowCreate(nullptr, &far, 0);
    AvShadow* b = AvShadowCreate(nullptr, &mid, 0);
    AvShadow* c = AvShadowCreate(nullptr, &near, 0);
    EXPECT_EQ(a->tier, 0u);
    EXPECT_EQ(b->tier, AV_SHADOW_NONE);
    EXPECT_EQ(c->tier, AV_SHADOW_NONE);
    // Ranked from the origin: c is closest; a and c fade out.
    AvShadowAssign(0);
    EXPECT_EQ(AvShadowGetSwapCount(), 2u);
    EXPECT_EQ(c->pendingTier, 0u);
    EXPECT_EQ(b->pendingSwap, 0u);
    // No new ranking while the switch runs; no swap before the fade ended.
    AvShadowAssign(0);
    EXPECT_EQ(AvShadowGetSwapCount(), 2u);
    EXPECT_NEAR(Step(a, 0.125f), 0.5f, 1e-5f);
    EXPECT_NEAR(Step(c, 0.125f), 0.5f, 1e-5f);
    AvShadowCompleteSwaps();
    EXPECT_EQ(a->tier, 0u);
    EXPECT_EQ(Step(a, 0.125f), 0.0f);
    EXPECT_EQ(Step(c, 0.125f), 0.0f);
    AvShadowCompleteSwaps();
    EXPECT_EQ(AvShadowGetSwapCount(), 0u);
    EXPECT_EQ(a->tier, AV_SHADOW_NONE);
    EXPECT_EQ(c->tier, 0u);
    // Both fade in over 0.25 s.
    EXPECT_NEAR(Step(a, 0.125f), 0.5f, 1e-5f);
    EXPECT_NEAR(Step(c, 0.125f), 0.5f, 1e-5f);
    EXPECT_EQ(Step(c, 0.125f), 1.0f);
    // A priority shadow takes the texture at once, without fades.
    const Vector3 farther{2000.0f, 0.0f, 0.0f};
    AvShadow* p = AvShadowCreate(nullptr, &farther, 1);
    EXPECT_EQ(p->tier, 0u);
    EXPECT_EQ(c->tier, AV_SHADOW_NONE);
    EXPECT_EQ(AvShadowGetSwapCount(), 0u);
    // Quality 0: every shadow a blob at once, no texture left.
    AvShadowSetQuality(0);
    EXPECT_EQ(AvShadowGetTextureCount(), 0u);
    EXPECT_EQ(p->tier, AV_SHADOW_NONE);
    for (AvShadow* s : {a, b, c, p}) AvShadowDestroy(s);
}

TEST_F(AvShadowTest, TooLargeOrUnknownQualityStaysOut) {
    // The preference refuses an unknown level; the current one stays.
    AvPrefSetShadowQuality(nullptr, 7);
    EXPECT_EQ(AvPrefGetShadowQuality(nullptr), 3u);
    AvPrefSetShadowQuality(nullptr, 1);
    EXPECT_EQ(AvPrefGetShadowQuality(nullptr), 1u);
    EXPECT_EQ(AvShadowGetTextureCount(), 0u);
}

}  // namespace
