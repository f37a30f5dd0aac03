// The programmable sky on the real Direct3D 9 and 8 devices (Wine over
// Mesa): the domes' shaders and explicit programs against Wine's assembler,
// and the sky drawn from sky textures with alpha (one colour each, so every
// dome pixel is the same), read back against the blend the test computes
// from the texture colours.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/MapSky.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "../graphics/DxCommon/GrDxAssemble.h"
#include "MapTestFixture.h"

namespace {

#define SKY_PROGRAM_LISTINGS
#include "Engine/Map/MapSkyPrograms.inc"

TEST(MapSkyWineTest, ProgramsMatchTheAssembler) {
    const struct {
        const uint32_t* tokens;
        size_t count;
        const char* text;
    } kPrograms[] = {
        {kSkyVsMain, std::size(kSkyVsMain), kSkyVsMainText},
        {kSkyVsSecond, std::size(kSkyVsSecond), kSkyVsSecondText},
        {kSkyPsMain1, std::size(kSkyPsMain1), kSkyPsMain1Text},
        {kSkyPsMain2, std::size(kSkyPsMain2), kSkyPsMain2Text},
        {kSkyPsSecond1, std::size(kSkyPsSecond1), kSkyPsSecond1Text},
        {kSkyPsSecond2, std::size(kSkyPsSecond2), kSkyPsSecond2Text},
        {kSkyProgVsMain, std::size(kSkyProgVsMain), kSkyProgVsMainText},
        {kSkyProgVsSecond, std::size(kSkyProgVsSecond), kSkyProgVsSecondText},
        {kSkyProgPsMain1, std::size(kSkyProgPsMain1), kSkyProgPsMain1Text},
        {kSkyProgPsMain2, std::size(kSkyProgPsMain2), kSkyProgPsMain2Text},
        {kSkyProgPsSecond1, std::size(kSkyProgPsSecond1), kSkyProgPsSecond1Text},
        {kSkyProgPsSecond2, std::size(kSkyProgPsSecond2), kSkyProgPsSecond2Text},
    };
    for (const auto& p : kPrograms) {
        const std::vector<uint32_t> want(p.tokens, p.tokens + p.count);
        EXPECT_EQ(RecAssembleNoComments(p.text), want) << p.text;
    }
}

constexpr uint32_t kSize = 64;
const char16_t kNames[] =
    u"cloud.tex\0sky1.tex\0sky2.tex\0sky3.tex\0sun.tex\0base.tex\0bump.tex\0extra.tex\0";
const MapRect kRect{-3072.0f, -3072.0f, 3072.0f, 3072.0f};

// The writer's colours (tools/mapbuild/mapbuild.py SKY_TEXTURES): red,
// green, blue, alpha as fractions; file ids 0x3621.. in that order.
struct Rgba {
    double r, g, b, a;
};
const Rgba kColours[6] = {
    {20 / 255.0, 60 / 255.0, 200 / 255.0, 1.0},         // sky-base
    {1.0, 1.0, 1.0, 128 / 255.0},                       // sky-cloud
    {1.0, 0.0, 0.0, 64 / 255.0},                        // sky-top
    {0.0, 160 / 255.0, 0.0, 1.0},                       // sky-base2
    {40 / 255.0, 40 / 255.0, 40 / 255.0, 192 / 255.0},  // sky-cloud2
    {0.0, 0.0, 1.0, 160 / 255.0},                       // sky-top2
};
const char* const kFiles[6] = {"sky-base.tga",  "sky-cloud.tga",  "sky-top.tga",
                               "sky-base2.tga", "sky-cloud2.tga", "sky-top2.tga"};
constexpr FileId kFirstId = 0x3621;
constexpr int kNone = -1;

Rgba pScale(const Rgba& c, double k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
Rgba pAdd(const Rgba& x, const Rgba& y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
Rgba pLerp(double w, const Rgba& x, const Rgba& y) { return pAdd(pScale(x, w), pScale(y, 1 - w)); }
// A texture as the shaders see it: none is the default texture, colour 0.
Rgba pTex(int i) { return i == kNone ? Rgba{0, 0, 0, 0} : kColours[i]; }
Rgba pPremultiplied(const Rgba& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// What the drawn sky should be. Layers: texture indices 1, 2, 3. w is the
// weight of layer 1 with two layers; haze h is the fog factor and the
// second dome's vertex alpha, fog the haze colour.
Rgba pExpected(const int layers[][3], int count, double w, double h, const Rgba& fog) {
    Rgba main;
    if (count == 1) {
        const Rgba s = pPremultiplied(pTex(layers[0][0])), c = pTex(layers[0][1]);
        main = pAdd(pScale(c, c.a), pScale(s, 1 - c.a));
    } else {
        const Rgba sky =
            pLerp(w, pPremultiplied(pTex(layers[0][0])), pPremultiplied(pTex(layers[1][0])));
        Rgba c1 = pTex(layers[0][1]), c2 = pTex(layers[1][1]);
        c1 = {c1.r * c1.a, c1.g * c1.a, c1.b * c1.a, c1.a};
        c2 = {c2.r * c2.a, c2.g * c2.a, c2.b * c2.a, c2.a};
        const Rgba clouds = pLerp(w, c1, c2);
        main = pAdd(pScale(sky, 1 - clouds.a), clouds);
    }
    // Device fog on the main dome: h main + (1 - h) fog.
    main = pLerp(h, main, fog);
    bool top = false;
    for (int l = 0; l < count; ++l) top = top || layers[l][2] != kNone;
    if (!top) return main;
    Rgba t;
    if (count == 1) {
        const Rgba x = pTex(layers[0][2]);
        t = pScale(pLerp(h, x, fog), x.a);
        t.a = x.a;
    } else {
        const Rgba x =
            pLerp(w, pPremultiplied(pTex(layers[0][2])), pPremultiplied(pTex(layers[1][2])));
        t = pLerp(h, x, pScale(fog, x.a));
        t.a = x.a;
    }
    // Drawn as colour + (1 - alpha) x the main dome.
    return pAdd(t, pScale(main, 1 - t.a));
}

void pSetTextures(EnvSettings* s, const int t[3], const char16_t names[6][4]) {
    for (int k = 0; k < 3; ++k) {
        EnvNameRelease(s->skyTexture[k]);
        s->skyTexture[k] = t[k] == kNone ? nullptr : EnvNameAddRef(names[t[k]]);
    }
}

struct SkyCase {
    const char* what;
    int count;
    int layers[2][3];
    double weight;  // of layer 1 (the default environment) with two layers
    float skyB, skyC;
    double haze;  // the fog factor the sky values give (1 / c^2 tiny)
};

// Sky values c = 0 give a haze scale of 1e8: factor >= 1e8 / 255 - b, no
// haze. b = -0.5 with c = 10^4: factor 0.5 + g 1e-8 = 0.5.
const SkyCase kCases[] = {
    {"one layer, no clouds", 1, {{0, kNone, kNone}}, 1, 0, 0, 1},
    {"one layer, clouds", 1, {{0, 1, kNone}}, 1, 0, 0, 1},
    {"one layer, clouds and top", 1, {{0, 1, 2}}, 1, 0, 0, 1},
    {"one layer, hazed", 1, {{0, 1, 2}}, 1, -0.5f, 10000.0f, 0.5},
    {"two layers", 2, {{0, 1, 2}, {3, 4, 5}}, 0.75, 0, 0, 1},
    {"two layers, second without top", 2, {{0, 1, kNone}, {3, 4, kNone}}, 0.75, 0, 0, 1},
    {"two layers, hazed", 2, {{0, 1, 2}, {3, 4, 5}}, 0.75, -0.5f, 10000.0f, 0.5},
};

// A back end and the sky form its device takes.
struct SkyDevice {
    const char* name;
    GrBackEnds backEnds;
    uint32_t form;
};
const SkyDevice kDevices[] = {
    {"Direct3D 9", {nullptr, Dx9DdiEntry}, ENV_SKY_PROGRAMS},
    {"Direct3D 8", {DxDdiExecute, nullptr}, ENV_SKY_EXPLICIT},
};

class MapSkyDeviceWineTest : public testing::TestWithParam<SkyDevice> {};

INSTANTIATE_TEST_SUITE_P(Devices, MapSkyDeviceWineTest, testing::ValuesIn(kDevices),
                         [](const testing::TestParamInfo<SkyDevice>& i) {
                             return i.index == 0 ? std::string("Dx9") : std::string("Dx8");
                         });

TEST_P(MapSkyDeviceWineTest, ProgrammableSkyBlendsItsTextures) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDxTestInit(&GetParam().backEnds);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    ASSERT_EQ(EnvSkyGetForm(GrDevGetSetting(dev, GR_SET_DEVICE_FLAGS)), GetParam().form);
    char16_t names[6][4];
    for (int i = 0; i < 6; ++i) {
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(kFirstId + i, 0, MapFixture(kFiles[i])));
        FileMakeName(kFirstId + i, names[i]);
    }
    // Zone 0 of the basic environment overrides the sky: layer 2.
    const std::vector<uint8_t> bytes = MapFixture("env-basic.bin");
    EnvState* env = EnvImport(&kRect, uint32_t(bytes.size()), bytes.data(), kNames, nullptr);
    ASSERT_NE(env, nullptr);
    ASSERT_GE(env->zones.Count(), 1u);
    EnvSky* sky = env->sky;
    ASSERT_NE(sky, nullptr);

    // 90 degrees wide, reaching past the dome; the eye 400 units up, level,
    // looking north: row 8 lies well above the horizon.
    const float rect[4] = {-100000, -100000, 100000, 100000};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100000.0f);
    const Vector3 eye{0, 0, -400}, target{0, 1000, -400}, up{0, 0, -1};
    // A green haze colour, on for the device's fog.
    const GrColor fogColour = 0xFF00FF00u;
    const Rgba fog{0, 1, 0, 1};
    GrDevSetFog(dev, &fogColour, 100.0f, 200000.0f);

    for (const SkyCase& c : kCases) {
        SCOPED_TRACE(c.what);
        pSetTextures(&env->defaultZone.settings, c.layers[0], names);
        pSetTextures(&env->zones[0]->settings, c.layers[1], names);
        EnvSettings settings = env->defaultZone.settings;
        settings.skyB = c.skyB;
        settings.skyC = c.skyC;
        uint32_t p = 0;
        for (int frame = 0; frame < 4; ++frame) {
            sky->weights.Clear();
            if (c.count == 2) sky->weights.Append(EnvLayerWeight{0, float(1 - c.weight)});
            sky->weights.Append(EnvLayerWeight{-1, float(c.count == 2 ? c.weight : 1.0)});
            if (frame == 0) EnvSkyInvalidate(sky);
            EnvSkyUpdate(sky, 0.0f, env, &settings);
            Array<HHandle> list;
            EnvSkyRender(sky, &settings, &list);
            ASSERT_GE(list.Count(), 1u);
            pMapSetCamera(MAP_CAMERA_LEVEL, &eye, &target, &up, 0.0f);
            GrModelListSetCamera(list.Count(), list.Data());
            GrTransPop(GR_STACK_VIEW, 1);
            p = GrDx9TestDrawRead(dev, list.Count(), list.Data(), kSize, kSize)[8 * kSize + 32];
        }
        EXPECT_EQ(sky->mainProgram, 1u);
        ASSERT_EQ(sky->layerCount, uint32_t(c.count));
        const Rgba want = pExpected(c.layers, c.count, c.weight, c.haze, fog);
        const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        const double exp[3] = {want.r * 255, want.g * 255, want.b * 255};
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::fabs(got[k] - exp[k]), 4.0)
                << "channel " << k << " want " << exp[k] << std::hex << " pixel " << p;
    }
    EnvDestroy(env);
    EnvShutdown();
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

}  // namespace
