// The local world's packed test map end to end on the real platform: it
// arrives as stream 0 of an archive file on disk, MapBloat expands it into
// stream 1, MapLoad puts it in slot 5, and MapUpdate and MapDraw run on the
// Direct3D 9 device under the test display (Wine over Mesa) with a stand-in
// terrain whose draw step adds a flat quad to the map's draw list; the pixels
// are read back. The sound listener follows the camera, and unloading a map
// with emitters stops their sounds.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/Path.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "../MapArchiveFile_win.h"
#include "MapStandInFixture.h"

namespace {

constexpr uint32_t kSize = 32;

// The recording terrain's model: one flat quad, handed to the draw list.
HGrModel g_quad = nullptr;

TEST(MapDrawWineTest, PackedMapExpandsLoadsAndDrawsItsTerrain) {
    const std::u16string path = MapTempPath(u"zv_map_draw.dat");
    HArchive archive = nullptr;
    ASSERT_NO_FATAL_FAILURE(MapArchiveFileOpen(path, &archive));

    // The packed map as it arrives after its prop's model (the quad, file
    // 0x3401), expanded as the download front end does.
    GrDx9TestFileStore(0x3401, 0, MapPropFixture("quad.mdl"));
    const FileId id = 0x3500;
    const std::vector<uint8_t> packed = MapFixture("world-packed.map");
    GrDx9TestFileStore(id, 0, packed);
    ASSERT_EQ(
        MapBloat(id, static_cast<uint32_t>(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);
    uint32_t size = 0, error = 0;
    HFile expanded = FileOpenStream(nullptr, id, 1, FILE_FLAG_READ, &error);
    ASSERT_NE(expanded, nullptr);
    const void* bytes = FileLockData(expanded, &size);
    EXPECT_NE(bytes, nullptr);
    EXPECT_GT(size, packed.size());
    if (bytes) FileUnlockData(expanded, bytes);
    HandleClose(expanded);

    // The device and the mute sound device.
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    MapMuteSoundInit();

    // A flat white quad (±1) 20 units in front of a camera at the origin
    // looking along +z, the view ±10 wide at depth 100: the middle half.
    const float v[4][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, 0x1, v, 6, ix, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Flag 0x100 (no fog) left out: the quad takes the device fog.
    HGrMaterial material = GrMatCreateSolidColor(white, 0x2E0, 0);
    g_quad = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    ASSERT_NE(g_quad, nullptr);
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrDx9TestModelPlace(g_quad, {0, 0, 20});

    MapStandInGet().quad = g_quad;

    // The map into slot 5 (its terrain created flat), a frame, and its pixels.
    char16_t name[4];
    FileMakeName(id, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(PropGet(PROP_SLOT_MAP), nullptr);
    EXPECT_EQ(MapGetCurrent()->rect.maxX, 3072.0f);
    EXPECT_EQ(MapStandInGet().terrains.size(), 1u);
    // The path maps built in the expansion know the collision wall.
    ASSERT_NO_FATAL_FAILURE(MapExpectWorldWallRoute(MapGetCurrent()->path));
    const Vector3 eye{0, -2000, -1000}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    // The listener: 360 units from the target toward the eye.
    const Vector3* listener = SndGetListenerPos();
    EXPECT_NEAR(listener->x, 0.0f, 1.0f);
    EXPECT_NEAR(listener->y, -322.0f, 2.0f);  // 360 x 2000 / sqrt(2000^2 + 1000^2)
    EXPECT_NEAR(listener->z, -161.0f, 2.0f);  // 360 x 1000 / sqrt(...)
    const GrColor black = 0xFF000000u;
    Array<HHandle> scene;
    uint32_t flag = 9;
    uint8_t color[4] = {};
    std::vector<uint32_t> pixels = GrDx9TestClearDrawRead(dev, black, kSize, kSize, [&] {
        MapDraw(&scene, nullptr, 0.02f, &flag, color);
        PostProcRender(&scene, nullptr, 0, nullptr);
    });
    // The default water lies at level 0 on the flat ground: water is in sight,
    // and the sky and the water join the terrain's quad in the scene.
    EXPECT_EQ(flag, 1u);
    uint32_t quads = 0;
    for (HHandle h : scene) quads += h == g_quad ? 1u : 0u;
    ASSERT_EQ(quads, 1u);
    auto px = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x] & 0xFFFFFFu; };
    for (auto [x, y] : {std::pair{16u, 16u}, {9u, 9u}, {22u, 22u}})
        EXPECT_EQ(px(x, y), 0xFFFFFFu) << x << "," << y;
    for (auto [x, y] : {std::pair{1u, 1u}, {30u, 30u}, {16u, 2u}})
        EXPECT_EQ(px(x, y), 0u) << x << "," << y;

    // A map whose environment fogs red from 0 to 40 units: the quad at depth
    // 20 is half fog, (255, 255, 255) x 0.5 + (255, 0, 0) x 0.5.
    MapUnload();
    const std::vector<uint8_t> fogged = MapFixture("env-fog.map");
    GrDx9TestFileStore(0x3502, 1, fogged);
    FileMakeName(0x3502, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent()->environment, nullptr);
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    pixels = GrDx9TestClearDrawRead(dev, black, kSize, kSize, [&] {
        scene.Clear();
        MapDraw(&scene, nullptr, 0.02f, &flag, color);
        PostProcRender(&scene, nullptr, 0, nullptr);
    });
    const uint32_t mid = px(16, 16);
    EXPECT_EQ(mid >> 16, 0xFFu) << std::hex << mid;
    EXPECT_NEAR(double((mid >> 8) & 0xFF), 128.0, 8.0) << std::hex << mid;
    EXPECT_NEAR(double(mid & 0xFF), 128.0, 8.0) << std::hex << mid;
    EXPECT_EQ(px(1, 1), 0u);  // the clear colour is not fogged

    // A map with sound emitters: their voices start on the mute device, and
    // unloading stops them all.
    const std::vector<uint8_t> withSound = MapFixture("basic.map");
    GrDx9TestFileStore(0x3501, 1, withSound);
    FileMakeName(0x3501, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    EXPECT_EQ(MapStandInGet().terrains.size(), 1u);  // the first map's terrain went with it
    const Vector3 closeEye{1000, 0, -100}, onEmitter{1000, 0, 0};
    MapUpdate(&closeEye, &onEmitter, 0.02f, &up, &dir);
    MapSound* s = MapGetCurrent()->sound;
    ASSERT_NE(s, nullptr);
    std::vector<HSound> voices;
    for (const MapSoundVoice& voice : s->listA.voices)
        if (voice.sound) voices.push_back(HandleDuplicate(voice.sound));
    for (const MapSoundVoice& voice : s->listB.voices)
        if (voice.sound) voices.push_back(HandleDuplicate(voice.sound));
    EXPECT_EQ(voices.size(), 2u);  // ambience A of the emitter and its B sound
    MapUnload();
    EXPECT_EQ(PropGet(PROP_SLOT_MAP), nullptr);
    EXPECT_TRUE(MapStandInGet().terrains.empty());
    for (HSound h : voices) {
        EXPECT_FALSE(SndIsPlaying(h));
        HandleClose(h);
    }
    EXPECT_EQ(SndGetStat(0), 0u);

    size_t terrains = 0, zones = 0;
    MapStandInReset(&terrains, &zones);
    MapShutdown();
    MapMuteSoundShutdown();
    HandleClose(g_quad);
    g_quad = nullptr;
    HandleClose(geoset);
    HandleClose(material);
    GrDx9TestShutdown(dev);
    MapArchiveFileClose(archive, path);
}

}  // namespace
