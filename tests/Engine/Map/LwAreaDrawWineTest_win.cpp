// The local world's explorable area (tools/mapbuild/worldmaps.py) drawn on
// the real Direct3D 9 device under Wine: the packed map expanded and loaded
// with the real terrain and zones and its props' models, a frame from the
// start point looking over the valley toward the lake. The picture holds
// the sky above the horizon and, below it, ground of three colours (grass,
// rock, sand); the lake's water is in sight (the map's water flag), and the
// zones and props put at least ten models in the scene.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/Map/Zn.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/Model.h"
#include "MapTestFixture.h"

namespace {

constexpr uint32_t kSize = 64;

std::vector<uint8_t> pWorld(const std::string& name) {
    return MapFixtureFile(ZV_WORLD_FIXTURES, name);
}

// The colour class of a pixel: blue (sky above the horizon, water below
// it), grass (green over red and blue), sand (yellowish), rock (grey).
enum Kind { kOther, kBlue, kGrass, kSand, kRock };
Kind pKind(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (b > r + 20 && b + 10 >= g) return kBlue;
    if (g > r + 15 && g > b + 15) return kGrass;
    if (r > b + 25 && g > b + 15) return kSand;
    if (std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 40) return kRock;
    return kOther;
}

// The area's map loaded on a new device, with its files stored as the
// file servers send them.
void pOpenArea(HArchive* archive, HGrDevice* dev) {
    *archive = GrDx9TestArchiveAttach();
    GrDx9TestInit(true);
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(dev, kSize, kSize));
    MapMuteSoundInit();
    const char* models[] = {"pine",        "oak",   "rock-big", "rock-small", "ruin-wall",
                            "ruin-pillar", "house", "wall",     "tower",      "crate",
                            "lamp",        "tuft",  "bush",     "stone"};
    for (uint32_t i = 0; i < 14; ++i)
        GrDx9TestFileStore(0x3A20 + i, 0, pWorld(std::string("prop-") + models[i] + "-packed.mdl"));
    GrDx9TestFileStore(0x3A2E, 0, pWorld("sprite-grass-packed.mdl"));
    const char* grounds[] = {"grass", "rock", "sand", "dirt", "paving"};
    for (uint32_t i = 0; i < 5; ++i)
        GrDx9TestFileStore(0x3A10 + i, 0, pWorld(std::string("ground-") + grounds[i] + ".dds"));
    const char* pictures[] = {"bark", "stone", "masonry", "house", "wood", "blade", "grass"};
    for (uint32_t i = 0; i < 7; ++i)
        GrDx9TestFileStore(0x3A40 + i, 0, pWorld(std::string("pic-") + pictures[i] + ".tga"));
    const char* sky[] = {"sky", "cloud", "sun", "water", "surf"};
    for (uint32_t i = 0; i < 5; ++i)
        GrDx9TestFileStore(0x3A50 + i, 0, pWorld(std::string("pic-") + sky[i] + ".tga"));
    const std::vector<uint8_t> packed = pWorld("area-packed.map");
    GrDx9TestFileStore(0x3A01, 0, packed);
    ASSERT_EQ(MapBloat(0x3A01, uint32_t(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);
    char16_t name[4];
    FileMakeName(0x3A01, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent()->terrain, nullptr);
}

void pCloseArea(HArchive archive, HGrDevice dev) {
    MapUnload();
    MapShutdown();
    TrnShutdown();
    ModelShutdown();
    MapMuteSoundShutdown();
    GrDx9TestShutdown(dev, true);
    GrMatConstShutdown();
    GrDx9TestArchiveDetach(archive);
}

TEST(LwAreaDrawWineTest, TheAreaDrawsSkyGroundWaterAndItsPlants) {
    HArchive archive = nullptr;
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(pOpenArea(&archive, &dev));
    // From near the start, 730 units above the ground (its height there is
    // 170), toward the lake's middle (1800, 1400) at the water's level; a
    // 90 degree view.
    const Vector3 eye{-3000, 3500, -900}, target{1800, 1400, 0}, up{0, 0, -1};
    // The view's rectangle at the far distance, its top at +y: up is -z, as
    // the game view's frame perspective has it.
    const float rect[4] = {-30000.0f, -30000.0f, 30000.0f, 30000.0f};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 30000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    Vector3 dir{};
    Array<HHandle> scene;
    uint32_t flag = 0;
    uint8_t colour[4] = {};
    for (uint32_t frame = 0; frame < 300; ++frame) {
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        if (frame > 2 && MapGetCurrent()->terrain->tasks.total == 0) break;
    }
    const std::vector<uint32_t> pixels =
        GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
            scene.Clear();
            MapDraw(&scene, nullptr, 0.02f, &flag, colour);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
    EXPECT_EQ(flag, 1u) << "no water in sight";
    EXPECT_GE(scene.Count(), 10u) << "the zones and props drew fewer than ten models";

    // The top rows are sky (a near tree may stand in front of some of it),
    // the lower half ground of at least three kinds: grass, sand, rock.
    uint32_t skyTop = 0;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < kSize; ++x) skyTop += pKind(pixels[y * kSize + x]) == kBlue;
    EXPECT_GT(skyTop, kSize * 8 / 3) << "the top rows are not sky";
    uint32_t counts[5] = {};
    for (uint32_t y = kSize / 2; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) ++counts[pKind(pixels[y * kSize + x])];
    EXPECT_GE(counts[kGrass], 40u) << "little grass";
    EXPECT_GE(counts[kSand], 8u) << "no sand";
    EXPECT_GE(counts[kRock], 40u) << "no rock";

    // The map's view point is the camera it was drawn through; the loading
    // screen's picture from there shows the same scene (at full detail, so
    // a few pixels may differ), and the map keeps its own camera after it.
    Vector3 atEye{}, atTarget{};
    MapGetViewPoint(&atEye, &atTarget);
    EXPECT_TRUE(atEye.x == eye.x && atEye.y == eye.y && atEye.z == eye.z);
    EXPECT_TRUE(atTarget.x == target.x && atTarget.y == target.y && atTarget.z == target.z);
    const auto render = [&](const Vector3& from, const Vector3& to) {
        uint32_t drawn = 0;
        const std::vector<uint32_t> px = GrDx9TestClearDrawRead(
            dev, 0xFF000000u, kSize, kSize, [&] { MapRenderView(&from, &to, &drawn, 0); });
        EXPECT_EQ(drawn, 1u);
        return px;
    };
    const std::vector<uint32_t> same = render(eye, target);
    uint32_t alike = 0;
    for (uint32_t i = 0; i < kSize * kSize; ++i) alike += pKind(same[i]) == pKind(pixels[i]);
    EXPECT_GT(alike, kSize * kSize * 9 / 10) << "the picture is not the view";
    MapGetViewPoint(&atEye, &atTarget);
    EXPECT_TRUE(atEye.x == eye.x && atTarget.x == target.x) << "the map's camera was not restored";
    // From across the lake, looking back: the picture is that view (as the
    // map draws it from there itself), not the map's own camera.
    const Vector3 eye2{5000, -1500, -900}, target2{-1000, 3000, 0};
    const std::vector<uint32_t> back = render(eye2, target2);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye2, &target2, &up);
    for (uint32_t frame = 0; frame < 300; ++frame) {
        MapUpdate(&eye2, &target2, 0.02f, &up, &dir);
        if (frame > 2 && MapGetCurrent()->terrain->tasks.total == 0) break;
    }
    const std::vector<uint32_t> direct =
        GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
            scene.Clear();
            MapDraw(&scene, nullptr, 0.02f, &flag, colour);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
    uint32_t asDrawn = 0, asBefore = 0;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        asDrawn += pKind(back[i]) == pKind(direct[i]);
        asBefore += back[i] == pixels[i];
    }
    EXPECT_GT(asDrawn, kSize * kSize * 17 / 20) << "the picture is not the view asked for";
    EXPECT_LT(asBefore, kSize * kSize / 2);

    scene.Free();
    pCloseArea(archive, dev);
}

// The grass field's level-0 sprites draw as groundcover clusters in the
// swaying shader form, and the map's draw moves their phase by the elapsed
// time x the environment's wind factor (wind speed x 0.00125): a frame 10 s
// later shows the blades moved; put back at phase 0 the picture is the first
// one again (nothing but the sway changed), and a frame drawn at no elapsed
// time is the same picture.
TEST(LwAreaDrawWineTest, TheGrassFieldSwaysInTheWind) {
    HArchive archive = nullptr;
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(pOpenArea(&archive, &dev));
    Map* map = MapGetCurrent();
    // From 50 units above the grass field west of the meadow, down at the
    // ground 200 units ahead.
    float ground = 0.0f;
    const float at[3] = {-4000.0f, 2200.0f, 0.0f};
    ASSERT_TRUE(TrnQueryAltitude(map->terrain, at, &ground, nullptr));
    const Vector3 eye{-4200, 2200, ground - 50}, target{-4000, 2200, ground}, up{0, 0, -1};
    const float rect[4] = {-20000.0f, -20000.0f, 20000.0f, 20000.0f};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 20000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    Vector3 dir{};
    for (uint32_t frame = 0; frame < 300; ++frame) {
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        if (frame > 2 && map->terrain->tasks.total == 0) break;
    }
    Array<HHandle> scene;
    const auto draw = [&](float elapsed) {
        return GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
            scene.Clear();
            MapDraw(&scene, nullptr, elapsed, nullptr, nullptr);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
    };
    const std::vector<uint32_t> first = draw(0.0f);
    uint32_t swaying = 0;
    for (const ZoneCluster& c : map->zones->map.clusters) swaying += c.model && c.flags == 3u;
    EXPECT_GT(swaying, 0u) << "no cluster of the field draws in the swaying shader form";
    const std::vector<uint32_t> again = draw(0.0f);
    const float wind = EnvGetWindFactor(static_cast<const EnvState*>(map->environment));
    ASSERT_GT(wind, 0.01f) << "the area has no wind";
    const std::vector<uint32_t> later = draw(10.0f);
    EXPECT_NEAR(map->zones->map.phase, std::fmod(10.0f * wind, 6.2831855f), 1e-3);
    map->zones->map.phase = 0.0f;
    const std::vector<uint32_t> back = draw(0.0f);
    uint32_t same = 0, moved = 0, restored = 0;
    for (uint32_t i = 0; i < kSize * kSize; ++i) {
        same += again[i] == first[i];
        moved += later[i] != first[i];
        restored += back[i] == first[i];
    }
    EXPECT_EQ(same, kSize * kSize) << "the picture changed without time passing";
    EXPECT_GT(moved, kSize * kSize / 20) << "the grass did not move with the wind";
    EXPECT_EQ(restored, kSize * kSize) << "more than the grass's sway changed";
    scene.Free();
    pCloseArea(archive, dev);
}

}  // namespace
