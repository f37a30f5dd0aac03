// The environment light on the real platform: a test-built map whose
// environment carries a light group is loaded, and a lit stand-in terrain
// quad drawn by MapDraw on the Direct3D 9 device (Wine over Mesa) reads back
// in the colour the map's sun and ambient term give it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapStandInFixture.h"

namespace {

constexpr uint32_t kSize = 32;

HGrModel g_drawn = nullptr;

// A white, lit quad (±1) at z = 20, facing the camera at the origin, with
// every vertex's normal n.
HGrModel pLitQuad(const float n[3], HGrMaterial material, HGrGeoset* geoset) {
    float v[4][8];
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        const float row[8] = {corners[i][0], corners[i][1], 0, n[0], n[1], n[2], 0, 0};
        for (int k = 0; k < 8; ++k) v[i][k] = row[k];
    }
    const uint16_t ix[6] = {0, 2, 1, 1, 2, 3};
    *geoset = GrGeosetCreate(4, 0x105, v, 6, ix, 0);
    HGrModel model = GrModelCreate(1, geoset, &material, nullptr, nullptr);
    GrDx9TestModelPlace(model, {0, 0, 20});
    return model;
}

// The map "env-fog.map" (tools/mapbuild/mapbuild.py): its default light
// group is light entry 0: ambient bytes (blue 255, green 200, red 200) at
// 179/256, sun (blue 128, green 255, red 255) at 205/256, sun elevation byte
// 32, that is pi/4, so the sun direction (cos e, 0, sin e) = (0.7071, 0,
// 0.7071). A directional light adds max(0, n . -direction) x its colour to
// the ambient term; the quad's material leaves the fog out (flag 0x100).
//   ambient = (200, 200, 255) x 0.69922 = (139.8, 139.8, 178.3) red, green, blue
//   sun     = (255, 255, 128) x 0.80078 = (204.2, 204.2, 102.5)
// n = (0, 1, 0): n . -d = 0, the ambient term alone: (139.8, 139.8, 178.3).
// n = (-0.17678, 0.96825, -0.17678): n . -d = 0.7071 x 0.35355 = 0.25:
//   (139.8 + 51.05, 139.8 + 51.05, 178.3 + 25.6) = (190.9, 190.9, 203.9).
struct LightCase {
    float normal[3];
    int rgb[3];
};
const LightCase kCases[] = {
    {{0.0f, 1.0f, 0.0f}, {140, 140, 178}},
    {{-0.17678f, 0.96825f, -0.17678f}, {191, 191, 204}},
};
constexpr int kTolerance = 3;

TEST(EnvLightWineTest, AMapsSunAndAmbientLightALitModel) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    // A white texture in a lit stage (layer flags 0x22), no fog (0x100).
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrTexture texture = GrTextureCreateSolidColorDefault(white);
    const uint32_t op = 0, layerFlags = 0x22, uvSet = 0;
    HGrMaterial material = GrMatCreate(1, &texture, &op, &layerFlags, &uvSet, nullptr, 0x100, 0);
    ASSERT_NE(material, nullptr);
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);

    // The recording terrain draws the test's quad.
    MapStandInGet().draw = [](uint32_t reflected, Array<HHandle>* models) {
        if (!reflected && g_drawn) models->Append(g_drawn);
    };

    const std::vector<uint8_t> map = MapFixture("env-fog.map");
    uint32_t error = 0;
    HFile out = FileOpenStream(nullptr, 0x3510, 1, FILE_FLAG_WRITE, &error);
    ASSERT_NE(out, nullptr) << error;
    ASSERT_EQ(FileWrite(out, map.data(), static_cast<uint32_t>(map.size())), 1u);
    HandleClose(out);
    char16_t name[4];
    FileMakeName(0x3510, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent()->environment, nullptr);

    const Vector3 eye{0, -2000, -1000}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    for (const LightCase& c : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "normal " << c.normal[0] << ", " << c.normal[1] << ", " << c.normal[2]);
        HGrGeoset geoset = nullptr;
        g_drawn = pLitQuad(c.normal, material, &geoset);
        ASSERT_NE(g_drawn, nullptr);
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        Array<HHandle> scene;
        uint32_t flag = 0;
        uint8_t colour[4] = {};
        const std::vector<uint32_t> pixels =
            GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
                MapDraw(&scene, nullptr, 0.02f, &flag, colour);
                PostProcRender(&scene, nullptr, 0, nullptr);
            });
        const uint32_t p = pixels[16 * kSize + 16];
        const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(std::abs(got[k] - c.rgb[k]), kTolerance)
                << "channel " << k << std::hex << " pixel " << p;
        EXPECT_EQ(pixels[1 * kSize + 1] & 0xFFFFFFu, 0u) << "outside the quad";
        HandleClose(g_drawn);
        g_drawn = nullptr;
        HandleClose(geoset);
    }

    MapUnload();
    size_t terrains = 0, zones = 0;
    MapStandInReset(&terrains, &zones);
    MapShutdown();
    HandleClose(material);
    HandleClose(texture);
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

}  // namespace
