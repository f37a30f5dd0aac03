// The environment: the chunk's tables, zones, tags and polygons; rejected
// chunks; zone weights; the per-frame blend, EnvFade, the wind and the lights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Engine/Map/Env.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/Model.h"
#include "MapTestFixture.h"

namespace {

constexpr float kPi = 3.14159265f;
// The writer's name table (tools/mapbuild/mapbuild.py ENV_NAMES).
const char16_t kNames[] =
    u"cloud.tex\0sky1.tex\0sky2.tex\0sky3.tex\0sun.tex\0base.tex\0bump.tex\0extra.tex\0";
const MapRect kRect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};

class EnvTest : public MapTest {
protected:
    void TearDown() override {
        EnvDestroy(m_env);
        EnvShutdown();
        for (const char16_t* n : {u"cloud.tex", u"sky1.tex", u"sun.tex", u"base.tex", u"extra.tex"})
            EXPECT_EQ(EnvNameGetRefs(n), 0u) << "a name reference leaked";
        MapTest::TearDown();
    }
    EnvState* Import(const std::string& name) {
        const std::vector<uint8_t> b = MapFixture(name);
        return EnvImport(&kRect, uint32_t(b.size()), b.data(), kNames, nullptr);
    }
    EnvState* m_env = nullptr;
};

std::u16string Str(const char16_t* s) { return s ? std::u16string(s) : u"(none)"; }

TEST_F(EnvTest, ChunkDecodesTheDefaultZonesAndTags) {
    m_env = Import("env-basic.bin");
    ASSERT_NE(m_env, nullptr);
    const EnvSettings& d = m_env->defaultZone.settings;
    EXPECT_EQ(d.overrideMask, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(d.cloudA, 0.5f);                          // 128 / 256
    EXPECT_FLOAT_EQ(d.cloudTiling, 1.0f + 51 * 0.05859375f);  // 3.98828125
    EXPECT_FLOAT_EQ(d.ambientIntensity, 179.0f / 256.0f);
    EXPECT_FLOAT_EQ(d.sunElevation, kPi / 4.0f);  // byte 32
    EXPECT_FLOAT_EQ(d.scrollU, 0.0f);             // 32768 / 32768 - 1
    EXPECT_EQ(d.cloudTexture, nullptr);

    ASSERT_EQ(m_env->zones.Count(), 2u);
    const EnvZone& z = *m_env->zones[0];
    const EnvSettings& s = z.settings;
    EXPECT_EQ(z.index, 0);
    EXPECT_EQ(s.overrideMask, 0x1EFu);  // bits 0-3 and 5-8
    EXPECT_EQ(s.centreX, 1000.0f);
    EXPECT_EQ(s.inner, 10000.0f);   // 100 squared
    EXPECT_EQ(s.outer, 250000.0f);  // 500 squared
    EXPECT_FLOAT_EQ(s.cloudA, 0.25f);
    EXPECT_FLOAT_EQ(s.cloudB, 0.125f);
    EXPECT_FLOAT_EQ(s.cloudHeight, 2000.0f);
    EXPECT_EQ(Str(s.cloudTexture), u"cloud.tex");
    EXPECT_EQ(Str(s.extraTexture), u"extra.tex");
    EXPECT_EQ(Str(s.skyTexture[2]), u"sky3.tex");
    EXPECT_EQ(Str(s.sunTexture), u"sun.tex");
    EXPECT_FLOAT_EQ(s.postProc[0], 0.5f);
    EXPECT_EQ(s.tintColour[2], 255);  // red
    EXPECT_EQ(s.fogColour[2], 200);
    EXPECT_EQ(s.fogLow, 50.0f);
    EXPECT_EQ(s.fogHigh, -300.0f);
    EXPECT_FLOAT_EQ(s.skyA, 0.5f);
    EXPECT_FLOAT_EQ(s.skyC, 0.25f);
    EXPECT_FLOAT_EQ(s.scrollU, 0.5f);   // 49152 / 32768 - 1
    EXPECT_FLOAT_EQ(s.scrollV, -0.5f);  // 16384 / 32768 - 1
    EXPECT_FLOAT_EQ(s.sunSize, 0.125f);
    EXPECT_EQ(s.skyB, 0.0f);  // 15-byte sky entries
    EXPECT_EQ(s.waterKind, 3u);
    EXPECT_EQ(s.waterFlags, 7u);  // 0xFF keeps bits 0-2
    EXPECT_EQ(s.waterLevel, -25.5f);
    EXPECT_EQ(s.waterValues[8], 10.0f);
    EXPECT_EQ(s.waterColour2[3], 8);
    EXPECT_EQ(Str(s.waterTexture[1]), u"bump.tex");
    EXPECT_FLOAT_EQ(s.windAzimuth, kPi / 2.0f);                      // 64 x 2pi / 256
    EXPECT_FLOAT_EQ(s.windElevation, 65 * 2 * kPi / 256 - 2 * kPi);  // above pi/2: less 2pi
    EXPECT_FLOAT_EQ(s.gustStrength, 0.5f);
    EXPECT_FLOAT_EQ(s.windSpeed, 39.0625f);  // 10 x 3.90625
    EXPECT_EQ(s.sunElevation, d.sunElevation);

    // Zone 1: all indices 0, so nothing overridden, but the default's groups.
    EXPECT_EQ(m_env->zones[1]->settings.overrideMask, 0u);
    EXPECT_EQ(m_env->zones[1]->settings.outer, 40000.0f);

    ASSERT_EQ(m_env->tags.Count(), 3u);
    EXPECT_EQ(z.tag, m_env->tags[0]);
    EXPECT_EQ(m_env->zones[1]->tag->flags, ENV_TAG_HIDDEN);
    EXPECT_EQ(m_env->tags[2]->zone, -1);
    EXPECT_EQ(m_env->defaultZone.tag, m_env->tags[2]);
    EXPECT_EQ(EnvNameGetRefs(u"CLOUD.TEX"), 1u);  // one zone holds it; names ignore case
}

TEST_F(EnvTest, MinorVersionOneReadsSkyValueBAndPolygonsExtendTheirZone) {
    m_env = Import("env-poly.bin");
    ASSERT_NE(m_env, nullptr);
    const EnvZone& z = *m_env->zones[0];
    EXPECT_FLOAT_EQ(z.settings.skyB, 200.0f / 256.0f);
    ASSERT_EQ(z.polygon.Count(), 4u);  // two entries of two vertices
    EXPECT_EQ(z.settings.centreX, 50.0f);
    EXPECT_EQ(z.settings.centreY, 50.0f);
    EXPECT_EQ(z.settings.outer, 5000.0f);   // 50^2 + 50^2
    EXPECT_EQ(z.settings.inner, 10000.0f);  // the falloff width stays
}

TEST_F(EnvTest, DamagedChunksAreRejected) {
    for (const char* name :
         {"env-empty-table.bin", "env-default-index.bin", "env-bad-name.bin", "env-water-kind.bin",
          "env-tag-zone.bin", "env-poly-empty.bin", "env-poly-zone.bin", "env-no-end.bin",
          "env-bad-version.bin", "env-short.bin", "env-bad-section.bin"}) {
        MapLogLines().clear();
        EXPECT_EQ(Import(name), nullptr) << name;
        EXPECT_EQ(MapLogCount("Environment chunk rejected"), 1) << name;
    }
    // Every cut of a good chunk is rejected and leaves no name behind.
    const std::vector<uint8_t> b = MapFixture("env-poly.bin");
    for (uint32_t n = 0; n < b.size(); ++n)
        EXPECT_EQ(EnvImport(&kRect, n, b.data(), kNames, nullptr), nullptr) << n;
}

TEST_F(EnvTest, ZoneWeights) {
    EnvZone circle{};
    circle.settings.centreX = 0.0f;
    circle.settings.inner = 100.0f * 100.0f;
    circle.settings.outer = 500.0f * 500.0f;
    EnvZone ring{};
    ring.settings = circle.settings;
    ring.settings.inner = ring.settings.outer;  // equal radii
    EnvZone square{};
    for (Vector2 v : {Vector2{0, 0}, Vector2{100, 0}, Vector2{100, 100}, Vector2{0, 100}})
        square.polygon.Append(v);
    square.settings.inner = 10.0f * 10.0f;  // falloff 10
    EnvZone hard{};
    for (const Vector2& v : square.polygon) hard.polygon.Append(v);
    struct Case {
        const EnvZone* zone;
        float x, y;
        bool applies;
        float weight;
    } cases[] = {
        {&circle, 50, 0, true, 1.0f},
        {&circle, 300, 0, true, 160000.0f / 240000.0f},  // (500^2 - 300^2) / (500^2 - 100^2)
        {&circle, 500, 0, true, 0.0f},                   // on the outer radius
        {&circle, 501, 0, false, 0.0f},
        {&ring, 0, 500, true, 0.0f},    // 0/0 on the edge counts as 0
        {&square, 5, 50, true, 0.25f},  // 5^2 / 10^2
        {&square, 50, 50, true, 1.0f},
        {&square, 150, 50, false, 0.0f},
        {&hard, 1, 1, true, 1.0f},  // no falloff
    };
    for (const Case& c : cases) {
        float w = -1.0f;
        EXPECT_EQ(EnvZoneWeight(c.zone, c.x, c.y, &w), c.applies) << c.x << "," << c.y;
        if (c.applies) {
            EXPECT_FLOAT_EQ(w, c.weight) << c.x << "," << c.y;
        }
    }
}

TEST_F(EnvTest, BlendWeighsZonesAgainstTheDefault) {
    m_env = Import("env-basic.bin");
    ASSERT_NE(m_env, nullptr);
    const Vector3 view{0, 1, 0};
    // Zone 0 at weight 2/3 (300 from its centre), the default the rest.
    const Vector3 at{1300, 0, 0};
    EnvUpdate(m_env, 0.02f, &at, &view);
    const EnvSettings& c = m_env->current;
    EXPECT_NEAR(c.fogStart, 2.0f / 3 * 100 + 1.0f / 3 * 5000, 0.01f);
    EXPECT_NEAR(EnvGetFogEnd(m_env), 2.0f / 3 * 1100 + 1.0f / 3 * 15000, 0.01f);
    EXPECT_EQ(EnvGetFogColor(m_env)[2], 165);  // 2/3 x 200 + 1/3 x 96 = 165.33
    EXPECT_EQ(c.sunElevation, kPi / 4.0f);     // never blended
    // Taken whole from the dominant zone.
    EXPECT_EQ(Str(c.cloudTexture), u"cloud.tex");
    EXPECT_EQ(EnvGetWaterKind(m_env), 3u);
    EXPECT_EQ(EnvGetWaterLevel(m_env), -25.5f);
    EXPECT_EQ(c.skyTexture[0], nullptr);  // the sky textures stay the default's
    // The post-processing baseline: bloom base 2/3 x 0.5.
    EXPECT_NEAR(PostProcGetOutputs()->bloom, 1.0f / 3, 1e-5f);
    // The device fog follows the change (blue and green: 1/3 x 128 = 42.67).
    const GrFogState& fog = GrDevResolve(nullptr)->fogStack.Last();
    EXPECT_EQ(fog.color, 0xFF000000u | 165u << 16 | 43u << 8 | 43u);
    EXPECT_NEAR(fog.start, c.fogStart, 1e-3f);
    EXPECT_EQ(fog.heightLow, -c.fogLow);

    // The hidden zone never counts; far from all zones the default alone.
    for (Vector3 p : {Vector3{-1000, 0, 0}, Vector3{0, 2500, 0}}) {
        EnvUpdate(m_env, 0.02f, &p, &view);
        EXPECT_EQ(m_env->current.fogStart, 5000.0f);
        EXPECT_EQ(m_env->current.cloudTexture, nullptr);
        EXPECT_EQ(EnvGetWaterKind(m_env), 1u);
    }
}

TEST_F(EnvTest, WindFollowsTheGustFormula) {
    m_env = Import("env-basic.bin");
    ASSERT_NE(m_env, nullptr);
    const Vector3 view{0, 1, 0}, at{1000, 0, 0};
    EnvUpdate(m_env, 0.1f, &at, &view);
    // Computed apart: t = 0.1, g = unit(sin 0.2223, sin(0.3223 + 0.12431229), 0),
    // d from azimuth pi/2 and elevation 65 x 2pi/256 - 2pi, wind =
    // unit(d + (g - d) x 0.5) x 39.0625.
    const Vector3* w = pModelGetWind();
    EXPECT_NEAR(w->x, 12.6976f, 0.1f);
    EXPECT_NEAR(w->y, 24.1895f, 0.1f);
    EXPECT_NEAR(w->z, 27.9199f, 0.1f);
    EXPECT_NEAR(m_env->windDirection.z, 0.99970f, 1e-4f);
    EXPECT_NEAR(EnvGetWindFactor(m_env), 39.0625f * 0.00125f, 1e-6f);
    // No gust and no change: the model wind stays.
    const Vector3 held{1, 2, 3};
    ModelSetWind(&held);
    const Vector3 away{0, 2500, 0};
    EnvUpdate(m_env, 0.1f, &away, &view);  // the wind group changes back
    EXPECT_NE(pModelGetWind()->x, 1.0f);
    ModelSetWind(&held);
    EnvUpdate(m_env, 0.1f, &away, &view);
    EXPECT_EQ(pModelGetWind()->x, 1.0f);
}

TEST_F(EnvTest, FadeCopiesATaggedZone) {
    m_env = Import("env-basic.bin");
    ASSERT_NE(m_env, nullptr);
    // The default-bound tag 9 takes zone 0's groups; region and mask stay.
    EnvFade(m_env, 9, 7, 2.0f);
    const EnvSettings& d = m_env->defaultZone.settings;
    EXPECT_EQ(d.fogStart, 100.0f);
    EXPECT_EQ(d.overrideMask, 0xFFFFFFFFu);
    EXPECT_EQ(EnvNameGetRefs(u"cloud.tex"), 2u);
    EXPECT_EQ(m_env->rebuildSky, 1u);
    // The hidden zone's settings (the old default's) onto zone 0.
    EnvFade(m_env, 7, 8, 0.0f);
    EXPECT_EQ(m_env->zones[0]->settings.fogStart, 5000.0f);
    EXPECT_EQ(m_env->zones[0]->settings.centreX, 1000.0f);
    EXPECT_EQ(EnvNameGetRefs(u"cloud.tex"), 1u);
    // Missing and default-bound targets change nothing.
    MapLogLines().clear();
    m_env->rebuildSky = 0;
    EnvFade(m_env, 7, 44, 1.0f);
    EnvFade(m_env, 7, 9, 1.0f);
    EXPECT_EQ(MapLogCount("EnvFade() could not find tagged environment 44"), 1);
    EXPECT_EQ(MapLogCount("EnvFade() could not find tagged environment 9"), 1);
    EXPECT_EQ(m_env->rebuildSky, 0u);
    // The same tag twice only asks for the rebuild.
    EnvFade(m_env, 7, 7, 1.0f);
    EXPECT_EQ(m_env->rebuildSky, 1u);
    EXPECT_EQ(m_env->zones[0]->settings.fogStart, 5000.0f);
}

TEST_F(EnvTest, LightsFollowTheSunAndTheView) {
    Vector3 out;
    const Vector3 x{1, 0, 0}, z{0, 0, 1};
    EnvRotateAroundAxis(&out, &x, &z, kPi / 2);  // rows of the formula: (0, -1, 0)
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, -1.0f, 1e-6f);
    // View along +x: -v about (0, -1, 0) by pi/3 gives (-cos, 0, sin).
    out = EnvFillDirection(&x);
    // (the axis is scaled by the table reciprocal square root, within 0.5%)
    EXPECT_NEAR(out.x, -0.5f, 5e-3f);
    EXPECT_NEAR(out.z, 0.8660f, 5e-3f);
    // Straight down: no axis, -v scaled by cos(pi/3).
    const Vector3 down{0, 0, -1};
    out = EnvFillDirection(&down);
    EXPECT_NEAR(out.z, 0.5f, 1e-6f);
    EXPECT_EQ(out.x, 0.0f);

    m_env = EnvCreateDefault(&kRect);
    ASSERT_NE(m_env, nullptr);
    const Vector3 sun = EnvGetSunDirection(m_env);
    EXPECT_NEAR(sun.x, 0.70711f, 1e-5f);
    EXPECT_NEAR(sun.z, 0.70711f, 1e-5f);
    EnvLightGroup g;
    EnvGetLight(m_env, 1, &g);
    EXPECT_EQ(g.sunColour[0], 128);
    EXPECT_FLOAT_EQ(g.sunIntensity, 0.8f);
    EnvSelectLightZone(m_env, 1);
    CRefObject* one = GrLightGetCurrentZone();
    EnvSelectLightZone(m_env, 2);
    EXPECT_NE(GrLightGetCurrentZone(), one);
    EnvSelectLightZone(m_env, 0);
    EXPECT_NE(GrLightGetCurrentZone(), one);
}

TEST_F(EnvTest, ReplacedEnvironmentLeavesTheFogOfItsSuccessor) {
    // A new map's environment is made before the old one goes: destroying
    // the old one keeps the new one's fog on the device (start 5000, end
    // 15000 by default); destroying the new one clears it.
    EnvState* old = EnvCreateDefault(&kRect);
    m_env = EnvCreateDefault(&kRect);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(m_env, nullptr);
    EnvDestroy(old);
    const GrFogState& kept = GrDevResolve(nullptr)->fogStack.Last();
    EXPECT_EQ(kept.start, 5000.0f);
    EXPECT_EQ(kept.end, 15000.0f);
    EnvDestroy(m_env);
    m_env = nullptr;
    const GrFogState& cleared = GrDevResolve(nullptr)->fogStack.Last();
    EXPECT_EQ(cleared.start, 0.0f);
    EXPECT_EQ(cleared.end, 0.0f);
}

TEST_F(EnvTest, MapsGetAnEnvironment) {
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    EnvState* env = static_cast<EnvState*>(MapGetCurrent()->environment);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->zones.Count(), 0u);
    const Vector3 eye{0, -500, -300}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    EXPECT_EQ(EnvGetFogEnd(env), 15000.0f);
    MapUnload();
}

}  // namespace
