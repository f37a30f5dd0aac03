// The water: the chunk's reflection detail and frame names, the disc, the
// waves, the reflection target sizes, the generated textures and the map's
// reflection preference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Env.h"
#include "Engine/Map/MapWater.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "MapTestFixture.h"

namespace {

class MapWaterTest : public MapTest {
protected:
    void TearDown() override {
        WaterDestroy(m_water);
        WaterShutdown();
        // The programmable surfaces register their named constants.
        GrMatConstShutdown();
        MapTest::TearDown();
    }
    // The first device 64 x 64 with the device flags, and a view whose
    // visible extent is x / z within +-2 and y / z within +-1 (400 x 200 at 100).
    void WideView(uint32_t deviceFlags) {
        HGrDevice dev = m_devices[0];
        GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_WIDTH, 64);
        GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, 64);
        GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_DEVICE_FLAGS, deviceFlags);
        GrDevSelectMode(dev, GR_MODE_WINDOWED);
        const float rect[4] = {-200, -100, 200, 100};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
    }
    // A view-space point and where the lookup must put it.
    struct Lookup {
        float q[3], u, v;
    };
    // The projective lookup t takes each point to its (u, v).
    static void ExpectLookups(const GrTransform& t, const std::vector<Lookup>& cases) {
        auto apply = [&](int row, const float q[3]) {
            return t.rows[row][0] * q[0] + t.rows[row][1] * q[1] + t.rows[row][2] * q[2] +
                   t.rows[row][3];
        };
        for (const Lookup& c : cases) {
            const float w = apply(2, c.q);
            ASSERT_NE(w, 0.0f);
            EXPECT_NEAR(apply(0, c.q) / w, c.u, 1e-5f) << c.q[0] << "," << c.q[1] << "," << c.q[2];
            EXPECT_NEAR(apply(1, c.q) / w, c.v, 1e-5f) << c.q[0] << "," << c.q[1] << "," << c.q[2];
        }
    }
    WaterState* m_water = nullptr;
};

// 32 names "f0.tex" .. "f31.tex" ended by an empty one.
std::u16string FrameNames(uint32_t count) {
    std::u16string s;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string n = "f" + std::to_string(i) + ".tex";
        s += std::u16string(n.begin(), n.end());
        s += u'\0';
    }
    s += u'\0';
    return s;
}

TEST_F(MapWaterTest, ChunkGivesTheReflectionDetailAndFrameNames) {
    struct Case {
        std::vector<uint8_t> payload;
        uint32_t detail;
    };
    const Case cases[] = {
        {{}, 1},                        // no payload: high detail
        {{1, 0, 0, 0, 0}, 0},           // version 1, low
        {{1, 0, 0, 0, 1}, 1},           // version 1, high
        {{2, 0, 0, 0, 1}, 0},           // another version is ignored
        {{1, 0, 0, 0}, 0},              // short payload is ignored
        {{1, 0, 0, 0, 7}, 0},           // an unknown detail falls back to low
        {{1, 0, 0, 0, 1, 9, 9, 9}, 1},  // trailing bytes are not read
    };
    const std::u16string names = FrameNames(32);
    for (const Case& c : cases) {
        WaterState* w = WaterImport(uint32_t(c.payload.size()),
                                    c.payload.empty() ? nullptr : c.payload.data(), names.c_str());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->reflectionDetail, c.detail) << c.payload.size();
        EXPECT_EQ(w->frameNames.Count(), names.size() - 1);  // the 32 names, no list end
        WaterDestroy(w);
    }
    // Fewer than 32 names: the plain frames, logged.
    const std::u16string few = FrameNames(31);
    m_water = WaterImport(0, nullptr, few.c_str());
    ASSERT_NE(m_water, nullptr);
    EXPECT_EQ(m_water->frameNames.Count(), 0u);
    EXPECT_EQ(MapLogCount("31 of 32 frame names"), 1);
}

TEST_F(MapWaterTest, DiscHasItsRingsAndTriangles) {
    std::vector<float> v(WATER_DISC_VERTICES * 6);
    std::vector<uint16_t> ix(WATER_DISC_INDICES);
    WaterBuildDisc(1000.0f, v.data(), ix.data());
    EXPECT_EQ(WATER_DISC_VERTICES, 385u);
    EXPECT_EQ(WATER_DISC_INDICES, 2142u);
    auto at = [&](uint32_t i) { return std::hypot(v[i * 6], v[i * 6 + 1]); };
    EXPECT_EQ(at(0), 0.0f);
    // Ring r at (r / 15)^2 x radius: ring 15 is the rim, ring 5 at 1000 / 9.
    EXPECT_NEAR(at(1 + 24 * 15), 1000.0f, 0.01f);
    EXPECT_NEAR(at(1 + 24 * 5 + 7), 111.111f, 0.01f);
    // The last vertex of a ring repeats the first; normals point up (-z).
    EXPECT_FLOAT_EQ(v[(1 + 23) * 6], v[1 * 6]);
    EXPECT_FLOAT_EQ(v[(1 + 23) * 6 + 1], v[1 * 6 + 1]);
    EXPECT_EQ(v[100 * 6 + 5], -1.0f);
    // The fan, its closing triangle and the first ring quad.
    EXPECT_EQ((std::vector<uint16_t>(ix.begin(), ix.begin() + 3)),
              (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ((std::vector<uint16_t>(ix.begin() + 69, ix.begin() + 78)),
              (std::vector<uint16_t>{0, 1, 24, 1, 2, 26, 1, 26, 25}));
    for (uint16_t i : ix) EXPECT_LT(i, WATER_DISC_VERTICES);
}

TEST_F(MapWaterTest, WavesFollowTheirPeriods) {
    // After t seconds each phase is 2 pi t / period (mod 2 pi); the sum weighs
    // the 2.7, 6.73 and 21.96 s waves by 0.25, 0.5 and 0.75 and the 1.37 s one by 0.
    const double periods[4] = {1.37, 2.7, 6.73, 21.96}, kPi = 3.14159265358979;
    double t = 0.0;
    for (int step = 0; step < 50; ++step) {
        WaterAdvanceWaves(0.25f);
        t += 0.25;
        double phase[4];
        for (int i = 0; i < 4; ++i) phase[i] = std::fmod(2 * kPi * t / periods[i], 2 * kPi);
        const double s =
            0.25 * std::sin(phase[1]) + 0.5 * std::sin(phase[2]) + 0.75 * std::sin(phase[3]);
        EXPECT_NEAR(WaterGetWaveSum(), s, 2e-4) << t;
        EXPECT_LE(std::fabs(WaterGetWaveSum()), 1.5f);
    }
    // The shutdown resets the phases.
    WaterShutdown();
    EXPECT_EQ(WaterGetWaveSum(), 0.0f);
}

TEST_F(MapWaterTest, ReflectionTargetSizes) {
    struct Case {
        uint32_t detail, width, height, memory;
        uint32_t w, h;
    };
    const uint32_t big = 0x4000000u;
    const Case cases[] = {
        {1, 1920, 1080, big, 1024, 512},     // 2^10 capped at 1024 x 512
        {0, 1920, 1080, big, 512, 256},      // half of the high bits, capped
        {1, 1920, 1080, big - 1, 512, 256},  // less than 64 MB: low detail
        {1, 800, 600, big, 512, 512},        // 2^9 x 2^9
        {0, 800, 600, big, 256, 256},
        {1, 32, 32, big, 32, 32},
        {1, 1024, 64, big, 512, 64},  // the width at most 8 x the height
        {1, 64, 1024, big, 64, 64},   // the height at most the width
        {0, 3, 3, big, 1, 1},         // 2^(1 - 1)
        {1, 1, 600, big, 0, 0},       // below 2: no target
        {0, 800, 0, big, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t out[2] = {9, 9};
        WaterCalcReflectionSize(c.detail, c.width, c.height, c.memory, out);
        EXPECT_EQ(out[0], c.w) << c.width << "x" << c.height << " detail " << c.detail;
        EXPECT_EQ(out[1], c.h) << c.width << "x" << c.height << " detail " << c.detail;
    }
}

TEST_F(MapWaterTest, GeneratedTexels) {
    // Ramp: floor(255 / (1 + x / W)^8): x = 0 full, x = W / 2 gives 255 / 1.5^8 = 9.95.
    EXPECT_EQ(WaterRampTexel(0, 256), 255);
    EXPECT_EQ(WaterRampTexel(128, 256), 9);
    EXPECT_EQ(WaterRampTexel(32, 256), 99);  // 255 / 1.125^8 = 99.4
    // Spot: floor(255 (1 - 1.6666666 r)^8): centre 255, r = 0.3 gives 255 / 2^8 = 0.996.
    EXPECT_EQ(WaterSpotTexel(128, 128, 256, 256), 255);
    EXPECT_EQ(WaterSpotTexel(64, 128, 256, 256), 3);    // r = 0.25: 255 x 0.58333^8 = 3.4
    EXPECT_EQ(WaterSpotTexel(160, 128, 256, 256), 39);  // r = 0.125: 255 x 0.79167^8 = 39.0
    EXPECT_EQ(WaterSpotTexel(0, 0, 256, 256), 0);       // the corner, r = 0.707
    // Bump at the centre (u = v = 0): every angle 0, du = 24 + 32 + 24 + 32 = 112, dv = 0;
    // on level 1 (k = 0.75) du = 84.
    int8_t t[2];
    WaterBumpTexel(128, 128, 256, 256, 1.0f, t);
    EXPECT_EQ(t[0], 112);
    EXPECT_EQ(t[1], 0);
    WaterBumpTexel(64, 64, 128, 128, 0.75f, t);
    EXPECT_EQ(t[0], 84);
    EXPECT_EQ(t[1], 0);
    // Texel (10, 200) of 256 x 256, computed apart in Python: du 44.45, dv -13.02.
    WaterBumpTexel(10, 200, 256, 256, 1.0f, t);
    EXPECT_EQ(t[0], 44);
    EXPECT_EQ(t[1], -13);
}

TEST_F(MapWaterTest, ReflectionPreferenceReachesTheWater) {
    // The map's default water takes the map's reflection level at each update;
    // level 0 draws no reflection target and keeps the plain technique.
    ASSERT_EQ(MapLoad(u"(null)", 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map->water, nullptr);
    WaterState* w = static_cast<WaterState*>(map->water);
    const Vector3 eye{0, -500, -300}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    for (uint32_t level : {0u, 3u, 1u, 0u}) {
        MapSetPref(MAP_PREF_REFLECTION, level);
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        EXPECT_EQ(w->reflectionLevel, level);
        if (level == 0) {
            EXPECT_EQ(w->reflectionTarget, nullptr);
            EXPECT_EQ(w->technique, 0u);
            EXPECT_EQ(EnvGetWaterVisible(static_cast<EnvState*>(map->environment)), 0u);
        }
        EXPECT_NE(w->model, nullptr);
    }
    // The surface follows the environment's level (up positive, z down):
    // z = 2 w0 S - level with the default w0 = 1 and level 0.
    EXPECT_NEAR(WaterGetSurfaceZ(w), 2.0f * WaterGetWaveSum(), 1e-5f);
    MapSetPref(MAP_PREF_REFLECTION, 2);
    MapUnload();
}

TEST_F(MapWaterTest, TechniqueFollowsTheSettingsAndTheDevice) {
    m_water = WaterCreateDefault();
    WaterParams p{};
    p.radius = 33941.0f;
    p.windX = 1.0f;
    for (float& v : p.w) v = 1.0f;
    p.w[6] = 0.0f;  // no fresnel: at most technique 2
    const uint8_t c1[4] = {0xd0, 0xb0, 0x80, 0xc0}, c2[4] = {0x80, 0x80, 0x80, 0x60};
    std::memcpy(p.colour1, c1, 4);
    std::memcpy(p.colour2, c2, 4);
    const Vector3 focus{0, 0, 0}, sun{0, 0, 1};
    const uint8_t sunColour[3] = {255, 255, 255};
    uint32_t reflect = 9;
    WaterUpdate(m_water, &focus, 0.1f, &sun, sunColour, &p, &reflect);
    ASSERT_NE(m_water->model, nullptr);
    EXPECT_LE(m_water->technique, 2u);
    EXPECT_EQ(m_water->radius, 33941.0f);
    EXPECT_EQ(reflect, m_water->technique >= 1 ? 1u : 0u);
    Array<HHandle> list;
    WaterAddToDrawList(m_water, &list);
    EXPECT_EQ(list.Count(), 1u);
    // Both colour alphas 0: not drawn, no reflection, still a model.
    p.colour1[3] = p.colour2[3] = 0;
    WaterUpdate(m_water, &focus, 0.1f, &sun, sunColour, &p, &reflect);
    EXPECT_EQ(reflect, 0u);
    EXPECT_EQ(m_water->drawn, 0u);
    list.Clear();
    WaterAddToDrawList(m_water, &list);
    EXPECT_EQ(list.Count(), 0u);
    // The surface rises and falls by at most 2 w0 1.5 around the level.
    p.level = 100.0f;
    p.w[0] = 4.0f;
    for (int i = 0; i < 40; ++i) {
        WaterUpdate(m_water, &focus, 0.37f, &sun, sunColour, &p, &reflect);
        EXPECT_LE(std::fabs(WaterGetSurfaceZ(m_water) + 100.0f), 12.0f);
    }
}

// The reflection lookup (texture slot 1) maps a view-space point to the
// target square projectively, v upward as the mirrored image runs; the bump
// matrix (aux slot 2) is a scale by w2 0.04.
TEST_F(MapWaterTest, ReflectionLookupAndBumpMatrixFollowTheViewAndSettings) {
    WideView(0x10000);
    m_water = WaterCreateDefault();
    WaterParams p{};
    p.radius = 33941.0f;
    p.windX = 1.0f;
    for (float& v : p.w) v = 1.0f;
    p.w[2] = 0.5f;  // bump strength: technique 2
    p.w[6] = 0.0f;
    const uint8_t c1[4] = {0xd0, 0xb0, 0x80, 0xc0}, c2[4] = {0x80, 0x80, 0x80, 0x60};
    std::memcpy(p.colour1, c1, 4);
    std::memcpy(p.colour2, c2, 4);
    const Vector3 focus{0, 0, 0}, sun{0, 0, 1};
    const uint8_t sunColour[3] = {255, 255, 255};
    uint32_t reflect = 0;
    WaterUpdate(m_water, &focus, 0.1f, &sun, sunColour, &p, &reflect);
    ASSERT_NE(m_water->model, nullptr);
    ASSERT_EQ(m_water->technique, 2u);
    GrModel* model = GrModelResolve(m_water->model);
    ASSERT_GE(model->texTransforms.Count(), 3u);
    ASSERT_GE(model->auxTransforms.Count(), 3u);
    // (10, -2.5, 10): x / (2 z) = 0.5, y / z = -0.25, so u = 0.5 + 0.5 0.5 =
    // 0.75 and v = 0.5 - 0.5 0.25 = 0.375; the centre of view (0, 0, 7)
    // lands at (0.5, 0.5); the corner (-14, 7, 7) at (0, 1).
    ASSERT_NO_FATAL_FAILURE(ExpectLookups(
        model->texTransforms[1],
        {{{10, -2.5f, 10}, 0.75f, 0.375f}, {{0, 0, 7}, 0.5f, 0.5f}, {{-14, 7, 7}, 0, 1}}));
    const GrTransform& bump = model->auxTransforms[2];
    EXPECT_NEAR(bump.rows[0][0], 0.02f, 1e-7f);
    EXPECT_NEAR(bump.rows[1][1], 0.02f, 1e-7f);
    EXPECT_EQ(bump.rows[0][1], 0.0f);
    EXPECT_EQ(bump.rows[1][0], 0.0f);
}

// The spot lookup (texture slot 3) centres the spot texture on where the sun,
// seen from the focus at the disc's radius and mirrored at the surface,
// appears; the spot spans 2 w8 of the view's extent.
TEST_F(MapWaterTest, SpotLookupCentresOnTheMirroredSun) {
    WideView(0x111000);
    m_water = WaterCreateDefault();
    WaterParams p{};
    p.radius = 100.0f;
    p.windX = 1.0f;
    for (float& v : p.w) v = 1.0f;
    p.w[0] = 0.0f;  // a flat surface at z 0
    p.w[8] = 0.25f;
    const uint8_t c1[4] = {0xd0, 0xb0, 0x80, 0xc0}, c2[4] = {0x80, 0x80, 0x80, 0x60};
    std::memcpy(p.colour1, c1, 4);
    std::memcpy(p.colour2, c2, 4);
    const Vector3 focus{0, 0, 0}, sun{0.6f, 0, 0.8f};
    const uint8_t sunColour[3] = {255, 255, 255};
    uint32_t reflect = 0;
    WaterUpdate(m_water, &focus, 0.1f, &sun, sunColour, &p, &reflect);
    ASSERT_NE(m_water->model, nullptr);
    ASSERT_EQ(m_water->technique, 4u);
    EXPECT_NE(m_water->spotTexture, nullptr);
    GrModel* model = GrModelResolve(m_water->model);
    ASSERT_GE(model->texTransforms.Count(), 4u);
    // The sun point: focus - 100 (0.6, 0, 0.8) = (-60, 0, -80), mirrored at
    // z 0: (-60, 0, 80), in view at X = -60 / (2 80) = -0.375, Y = 0.
    // s = 1 / (2 0.25) = 2: u = 0.5 + 0.5 2 (x / (2 z) + 0.375), v = 0.5 +
    // 0.5 2 (y / z).
    ASSERT_NO_FATAL_FAILURE(
        ExpectLookups(model->texTransforms[3], {{{-7.5f, 0, 10}, 0.5f, 0.5f},
                                                {{0, 5, 10}, 0.875f, 1.0f},
                                                {{-15, -2, 4}, 0.5f - 1.5f, 0.5f - 0.5f}}));
}

}  // namespace
