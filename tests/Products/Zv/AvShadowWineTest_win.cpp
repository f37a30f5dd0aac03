// A character's shadow and footprints on the real platform: a map with a
// flat terrain is loaded through the terrain's own table calls, a player
// made through the program's creator table stands on it, and each frame the
// presentation collects before the map draws its ground with the shadow
// overlay on the Direct3D 9 device under the test display (Wine over Mesa);
// the pixels are read back. The character's own pieces are not drawn, so
// the ground under it shows the shadow alone.

#include <windows.h>

#include <gtest/gtest.h>

#include "AvWineFixture.h"
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/Agent/Agent.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexCube.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "MapTestFixture.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvChar.h"
#include "Products/Zv/Av/AvFootprint.h"
#include "Products/Zv/Av/AvSeq.h"
#include "Products/Zv/Av/AvShadow.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"
#include "Products/Zv/ZvGame.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/PrApi.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstTable.h"

namespace {

using namespace av_wine;

constexpr uint32_t kAgent = 30, kPlayer = 9;
constexpr FileId kMap = 0x7302;
// The shadow blob's and the footprints' textures: the face picture stands in.
constexpr FileId kBlobTexture = 9087, kFootprintTexture = 87548;
// The ground lies 50 units above the map's water at z = 0 (z grows down).
constexpr float kGround = -50.0f;
// The view looks down from 20 units above the ground: 16 pixels a unit.
constexpr float kDepth = 20.0f, kPixelsPerUnit = 16.0f;

uint32_t pLuma(uint32_t argb) {
    return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF);
}

class AvShadowWineTest : public AvWineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AvWineTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadPlayerFiles());
        ASSERT_NO_FATAL_FAILURE(Store(kBlobTexture, 0, "face.dds"));
        ASSERT_NO_FATAL_FAILURE(Store(kFootprintTexture, 0, "face.dds"));

        // The map and its flat terrain, before the presentation starts (the
        // shadows read its light, the footprints its rectangle).
        m_sound = SndDevices{nullptr, nullptr, SndMuteDevice, nullptr, nullptr};
        SndSetDevices(&m_sound);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInit(1);
        GrDx9TestFileStore(kMap, 0, MapFixture("basic-packed.map"));
        char16_t name[4];
        FileMakeName(kMap, name);
        ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
        Terrain* t = MapGetCurrent()->terrain;
        ASSERT_NE(t, nullptr);
        for (uint32_t y = 0; y <= t->height; ++y)
            for (uint32_t x = 0; x <= t->width; ++x) *t->map.heights.Cell(x, y) = kGround;
        TrnMapUpdateAllTileRanges(&t->map);
        StartViews();
    }
    void StopWorld() override {
        MapUnload();
        TrnShutdown();
        MapShutdown();
        SndShutdown();
        SndSetDevice(SND_DEVICE_AUTO);
        SndSetDevices(nullptr);
    }
    // One frame with the presentation's camera `distance` units from the
    // agent (the view drawn is always the one from 20 units above it).
    std::vector<uint32_t> Frame(float elapsed, float distance) {
        const Vector3 eye{m_at.x - distance, m_at.y, m_at.z}, at = m_at;
        AvSetCamera(&eye, &at);
        const Vector3 view{m_at.x, m_at.y, m_at.z - kDepth}, up{0.0f, 1.0f, 0.0f};
        ModelAdvanceTime(elapsed);
        ModelViewChanged(view.x, view.y, view.z, 0.0f, 0.0f, 1.0f);
        AvFrame(elapsed);
        Array<HGrModel> list;
        uint32_t first = 0, count = 0;
        AvCollect(&list, &first, elapsed, &count);
        // The silhouettes changed the camera: the view's again.
        const float rect[4] = {-10, -10, 10, 10};
        GrTransIdentity(GR_STACK_PROJECTION);
        GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
        GrTransIdentity(GR_STACK_VIEW);
        GrTransLookAt(GR_STACK_VIEW, &view, &m_at, &up);
        // The map's update takes the presentation's eye, as the game view
        // passes its one camera to both: the sight window lies around it,
        // and the drawn view's frustum (over the agent) cuts its rows.
        Vector3 dir{};
        MapUpdate(&eye, &m_at, elapsed, &up, &dir);
        std::vector<uint32_t> pixels =
            GrDx9TestClearDrawRead(m_dev, 0xFF000000u, kSize, kSize, [&] {
                Array<HHandle> scene;
                MapDraw(&scene, nullptr, elapsed, nullptr, nullptr);
                PostProcRender(&scene, nullptr, 0, nullptr);
                m_sceneModels = scene.Count();
                // The footprints gathered ahead of the agent pieces.
                m_footprintModels = first;
                if (first) {
                    GrModelListSetCamera(first, list.Data());
                    GrDevDrawModels(m_dev, first, list.Data(), 0);
                }
            });
        for (HGrModel h : list) HandleClose(h);
        return pixels;
    }
    static float ScreenX(float x) { return float(kSize) / 2 + x * kPixelsPerUnit; }
    static float ScreenY(float y) { return float(kSize) / 2 - y * kPixelsPerUnit; }

    SndDevices m_sound{};
    Vector3 m_at{0.0f, 0.0f, kGround};
    uint32_t m_footprintModels = 0, m_sceneModels = 0;
};

// The mean brightness of the view (0 to 765 a pixel).
double pMean(const std::vector<uint32_t>& px) {
    double sum = 0.0;
    for (uint32_t p : px) sum += pLuma(p);
    return sum / double(px.size());
}

TEST_F(AvShadowWineTest, ACharacterCastsItsShadowByDistanceAndLeavesFootprints) {
    // Bare ground first, with no agent.
    const std::vector<uint32_t> bare = Frame(0.25f, 500.0f);
    EXPECT_EQ(m_footprintModels, 0u);

    ASSERT_NO_FATAL_FAILURE(AddPlayer(kAgent, kPlayer, 0.0f, 0.0f));
    auto* v = dynamic_cast<CAvChar*>(AvGetCharView(kAgent));
    ASSERT_NE(v, nullptr);

    // The shadow comes with the view's first frame that has model pieces.
    bool pieces = false;
    for (int i = 0; i < 8 && !pieces; ++i) {
        Frame(0.25f, 500.0f);
        pieces = v->pieceCount != 0;
        if (pieces) {
            EXPECT_NE(AvShadowOfAgent(kAgent), nullptr) << "frame " << i;
        }
    }
    ASSERT_TRUE(pieces);

    // The darkness from the map's ambient light, its colour bytes blue,
    // green, red: 1 - luminance x intensity / 255, at most 0.75; a full
    // shadow keeps 1 - darkness of the ground, so the overlay, whose blend
    // takes its colour away, carries per channel of the white shadow colour
    // round(255 x darkness x factor).
    EnvLightGroup light{};
    EnvGetLight(static_cast<const EnvState*>(MapGetCurrent()->environment), 0, &light);
    const double luminance = 0.212671 * light.ambientColour[2] + 0.71516 * light.ambientColour[1] +
                             0.072169 * light.ambientColour[0];
    const double darkness = std::min(1.0 - luminance * light.ambientIntensity / 255.0, 0.75);
    const auto colour = [&](double factor) {
        const uint32_t c = uint32_t(std::lround(255.0 * darkness * factor));
        return 0xFF000000u | c << 16 | c << 8 | c;
    };

    // The blob look (its texture: the face picture) at quality 0.
    AvShadowSetQuality(0);
    const struct {
        float distance;
        double factor;  // 1 up to 1000, (1500 - d) x 0.002 beyond
    } cases[] = {{500.0f, 1.0}, {1250.0f, 0.5}};
    double shown[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
        std::vector<uint32_t> px;
        for (int i = 0; i < 3; ++i) px = Frame(0.25f, cases[k].distance);
        AvShadow* sh = AvShadowOfAgent(kAgent);
        ASSERT_NE(sh, nullptr) << k;
        ASSERT_NE(sh->overlay, nullptr) << k;
        EXPECT_NEAR(sh->visibility, cases[k].factor, 1e-4) << k;
        EXPECT_EQ(MapOverlayGetColor(sh->overlay), colour(cases[k].factor)) << k;
        EXPECT_FALSE(MapOverlayGetFlags(sh->overlay) & MAP_OVERLAY_HIDDEN) << k;
        shown[k] = pMean(px);
    }
    // The ground darkens under the shadow, at factor 0.5 by half as much.
    const double nearDrop = pMean(bare) - shown[0], farDrop = pMean(bare) - shown[1];
    EXPECT_GT(nearDrop, 30.0);
    EXPECT_NEAR(farDrop / nearDrop, 0.5, 0.08) << nearDrop << " " << farDrop;
    // From 1500 away the character has no shadow, and the ground is bare.
    std::vector<uint32_t> px;
    for (int i = 0; i < 2; ++i) px = Frame(0.25f, 1600.0f);
    EXPECT_EQ(AvShadowOfAgent(kAgent), nullptr);
    EXPECT_EQ(px, bare);

    // Footprints where its feet come down: 2.9 units from the last one
    // none, 3.0 a second; both drawn on the ground around the camera.
    const MapPoint at{0.0f, 0.0f, 0};
    const Vector2 dir{0.0f, 1.0f};
    const Vector3 feet[3] = {{0.0f, 0.0f, kGround}, {0.0f, 2.9f, kGround}, {0.0f, 3.0f, kGround}};
    const uint32_t laid[3] = {1, 0, 1};
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(AvFootprintAdd(&at, &feet[k], &dir, 0.1f, k & 1), laid[k]) << k;
    EXPECT_EQ(AvFootprintGetCellPrints(0, 0), 2u);
    px = Frame(0.25f, 1600.0f);
    EXPECT_EQ(m_footprintModels, 1u);
    EXPECT_NE(px, bare);
}

}  // namespace

namespace {

// The pixels that the shadow darkened (by more than 10 %), their mean
// screen x and the lowest ratio of shadowed to bare brightness.
struct Darkened {
    uint32_t count = 0;
    double meanX = 0.0, lowest = 1.0;
};

Darkened pDarkened(const std::vector<uint32_t>& bare, const std::vector<uint32_t>& shown) {
    Darkened d;
    for (uint32_t i = 0; i < bare.size(); ++i) {
        const double b = pLuma(bare[i]), s = pLuma(shown[i]);
        if (b < 30.0 || s > 0.9 * b) continue;
        ++d.count;
        d.meanX += double(i % kSize);
        d.lowest = std::min(d.lowest, s / b);
    }
    if (d.count) d.meanX /= double(d.count);
    return d;
}

}  // namespace

TEST_F(AvShadowWineTest, AtQualityThreeTheSilhouetteFallsAwayFromTheSun) {
    const std::vector<uint32_t> bare = Frame(0.25f, 500.0f);
    ASSERT_NO_FATAL_FAILURE(AddPlayer(kAgent, kPlayer, 0.0f, 0.0f));
    auto* env = static_cast<EnvState*>(MapGetCurrent()->environment);
    ASSERT_NE(env, nullptr);
    EnvLightGroup light{};
    EnvGetLight(env, 0, &light);
    // The darkness and overlay colour as in the blob case; under a white
    // texel the overlay's blend keeps 1 - colour / 255 of the ground, so
    // about 1 - darkness.
    const double luminance = 0.212671 * light.ambientColour[2] + 0.71516 * light.ambientColour[1] +
                             0.072169 * light.ambientColour[0];
    const double darkness = std::min(1.0 - luminance * light.ambientIntensity / 255.0, 0.75);
    ASSERT_GT(darkness, 0.1);
    const double kept = 1.0 - std::lround(255.0 * darkness) / 255.0;

    // The map's sun at 45 degrees, then at 84 (the shadows read it when
    // they start). The sun stands on the -x side of its camera: the
    // lower sun throws the silhouette further along +x, to the right.
    const float degrees[2] = {45.0f, 84.0f};
    Darkened seen[2];
    for (uint32_t k = 0; k < 2; ++k) {
        const float radians = degrees[k] * 3.14159265f / 180.0f;
        env->current.sunElevation = radians;
        env->defaultZone.settings.sunElevation = radians;
        AvShadowShutdown();
        AvShadowInit(nullptr, nullptr);
        AvShadowSetQuality(3);
        EXPECT_NEAR(AvShadowGetElevation(), radians, 1e-5f);
        std::vector<uint32_t> px;
        for (int i = 0; i < 6; ++i) px = Frame(0.25f, 500.0f);
        AvShadow* sh = AvShadowOfAgent(kAgent);
        ASSERT_NE(sh, nullptr) << degrees[k];
        ASSERT_NE(sh->texture, AV_SHADOW_NONE) << degrees[k];
        ASSERT_NE(sh->overlay, nullptr) << degrees[k];
        seen[k] = pDarkened(bare, px);
        // The silhouette's shape darkens, not the whole frame around it.
        EXPECT_GT(seen[k].count, 20u) << degrees[k];
        EXPECT_LT(seen[k].count, kSize * kSize / 2) << degrees[k];
        EXPECT_NEAR(seen[k].lowest, kept, 0.05) << degrees[k];
    }
    EXPECT_GT(seen[0].meanX, seen[1].meanX + 1.5) << seen[0].meanX << " " << seen[1].meanX;

    // Under a white ambient light at full intensity the darkness is 0: the
    // silhouette is still drawn, and the ground stays as it was.
    const AvShadowLight white{0xFFFFFF, 0.0f, 0xFFFFFF, 1.0f, 45.0f * 3.14159265f / 180.0f};
    AvShadowShutdown();
    AvShadowInit(&white, nullptr);
    AvShadowSetQuality(3);
    EXPECT_EQ(AvShadowGetDarkness(), 0.0f);
    std::vector<uint32_t> px;
    for (int i = 0; i < 6; ++i) px = Frame(0.25f, 500.0f);
    AvShadow* sh = AvShadowOfAgent(kAgent);
    ASSERT_NE(sh, nullptr);
    ASSERT_NE(sh->texture, AV_SHADOW_NONE);
    ASSERT_NE(sh->overlay, nullptr);
    EXPECT_EQ(MapOverlayGetColor(sh->overlay), 0xFF000000u);
    EXPECT_EQ(pDarkened(bare, px).count, 0u);
}
