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
#include "Engine/Map/MapSound.h"
#include "Engine/Map/MapTrnZn.h"
#include "Engine/Map/Path.h"
#include "Engine/graphics/Dx9/Dx9Ddi.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/sound/MuteDev.h"
#include "Engine/sound/SndDevices.h"
#include "Engine/sound/SndMain.h"
#include "MapTestFixture.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"

namespace {

std::u16string pTempPath(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr uint32_t kSize = 32;

// The stand-in terrain: one flat quad model, handed to the draw list.
HGrModel g_quad = nullptr;
int g_terrain = 0;
int g_terrains = 0;

void pWrite(FileId id, uint32_t stream, const std::vector<uint8_t>& bytes) {
    uint32_t error = 0;
    HFile out = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, &error);
    ASSERT_NE(out, nullptr) << error;
    ASSERT_EQ(FileWrite(out, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(out);
}

TEST(MapDrawWineTest, PackedMapExpandsLoadsAndDrawsItsTerrain) {
    const std::u16string path = pTempPath(u"zv_map_draw.dat");
    DeleteFileW(W(path));
    uint32_t error = 99;
    CArchiveFile* file = ExeFileArchiveOpen(path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
    ASSERT_NE(file, nullptr) << error;
    HArchive archive =
        FileArchiveAttach(FileProviderWrapArchive(file, FILE_FLAG_READ | FILE_FLAG_WRITE));
    FileArchiveSetDefault(archive);

    // The packed map as it arrives after its prop's model (the quad, file
    // 0x3401), expanded as the download front end does.
    pWrite(0x3401, 0, MapPropFixture("quad.mdl"));
    const FileId id = 0x3500;
    const std::vector<uint8_t> packed = MapFixture("world-packed.map");
    pWrite(id, 0, packed);
    ASSERT_EQ(
        MapBloat(id, static_cast<uint32_t>(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);
    uint32_t size = 0;
    HFile expanded = FileOpenStream(nullptr, id, 1, FILE_FLAG_READ, &error);
    ASSERT_NE(expanded, nullptr);
    const void* bytes = FileLockData(expanded, &size);
    EXPECT_NE(bytes, nullptr);
    EXPECT_GT(size, packed.size());
    if (bytes) FileUnlockData(expanded, bytes);
    HandleClose(expanded);

    // The device and the mute sound device.
    static const GrBackEnds kBackEnds = {nullptr, Dx9DdiEntry};
    GrSetBackEnds(&kBackEnds);
    GrDevInit();
    GrTransInit();
    GrMatInternInit();
    GrModelInit();
    HGrDevice dev = GrDevCreate(GR_BACKEND_CHOOSE, 0, nullptr);
    ASSERT_NE(dev, nullptr) << "Direct3D 9 is not available (is Mesa installed for Wine?)";
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_WIDTH, kSize);
    GrDevSetModeSetting(dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, kSize);
    GrDevSelectMode(dev, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(dev));
    SndDevices sound{nullptr, nullptr, SndMuteDevice};
    SndSetDevices(&sound);
    SndSetDevice(SND_DEVICE_MUTE);
    SndInit(1);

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
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{0, 0, 20};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(g_quad, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetCamera(g_quad);

    MapTrnZnCalls calls{};
    calls.trnCreate = [](const float*, uint32_t) {
        ++g_terrains;
        return reinterpret_cast<Terrain*>(&g_terrain);
    };
    calls.trnDestroy = [](Terrain*) { --g_terrains; };
    calls.trnDraw = [](Terrain*, uint32_t reflected, Array<HHandle>* models) {
        if (!reflected) models->Append(g_quad);
    };
    MapTrnZnSetCalls(&calls);

    // The map into slot 5 (its terrain created flat), a frame, and its pixels.
    char16_t name[4];
    FileMakeName(id, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(PropGet(PROP_SLOT_MAP), nullptr);
    EXPECT_EQ(MapGetCurrent()->rect.maxX, 3072.0f);
    EXPECT_EQ(g_terrains, 1);
    // The path maps built in the expansion know the collision wall from
    // (0, 4000) to (0, -2000): the route goes round its lower end.
    {
        PathPoint route[32];
        uint32_t n = 0;
        const PathPoint from{-1000, 2000, 0, nullptr};
        ASSERT_NE(MapGetCurrent()->path, nullptr);
        PathFindPath(MapGetCurrent()->path, from, {1000, 2000, 0, nullptr}, 1e7f, 32, &n, route);
        ASSERT_GE(n, 2u);
        double length = 0;
        float x = from.x, y = from.y;
        for (uint32_t i = 0; i < n; ++i) {
            length += std::hypot(route[i].x - x, route[i].y - y);
            x = route[i].x;
            y = route[i].y;
        }
        EXPECT_NEAR(length, 2 * std::hypot(1000.0, 4000.0), 1.0);
    }
    const Vector3 eye{0, -2000, -1000}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    // The listener: 360 units from the target toward the eye.
    const Vector3* listener = SndGetListenerPos();
    EXPECT_NEAR(listener->x, 0.0f, 1.0f);
    EXPECT_NEAR(listener->y, -322.0f, 2.0f);  // 360 x 2000 / sqrt(2000^2 + 1000^2)
    EXPECT_NEAR(listener->z, -161.0f, 2.0f);  // 360 x 1000 / sqrt(...)
    const GrColor black = 0xFF000000u;
    GrDevClear(dev, 3, &black);
    Array<HHandle> scene;
    uint32_t flag = 9;
    uint8_t color[4] = {};
    MapDraw(&scene, nullptr, 0.02f, &flag, color);
    // The default water lies at level 0 on the flat ground: water is in sight,
    // and the sky and the water join the terrain's quad in the scene.
    EXPECT_EQ(flag, 1u);
    uint32_t quads = 0;
    for (HHandle h : scene) quads += h == g_quad ? 1u : 0u;
    ASSERT_EQ(quads, 1u);
    const uint32_t shot[2] = {kSize, kSize};
    std::vector<uint32_t> pixels(kSize * kSize, 0x12345678u);
    GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, shot, pixels.data());
    auto px = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x] & 0xFFFFFFu; };
    for (auto [x, y] : {std::pair{16u, 16u}, {9u, 9u}, {22u, 22u}})
        EXPECT_EQ(px(x, y), 0xFFFFFFu) << x << "," << y;
    for (auto [x, y] : {std::pair{1u, 1u}, {30u, 30u}, {16u, 2u}})
        EXPECT_EQ(px(x, y), 0u) << x << "," << y;
    GrDevEndFrame(dev);

    // A map whose environment fogs red from 0 to 40 units: the quad at depth
    // 20 is half fog, (255, 255, 255) x 0.5 + (255, 0, 0) x 0.5.
    MapUnload();
    const std::vector<uint8_t> fogged = MapFixture("env-fog.map");
    pWrite(0x3502, 1, fogged);
    FileMakeName(0x3502, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent()->environment, nullptr);
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    GrDevClear(dev, 3, &black);
    scene.Clear();
    MapDraw(&scene, nullptr, 0.02f, &flag, color);
    GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, shot, pixels.data());
    const uint32_t mid = px(16, 16);
    EXPECT_EQ(mid >> 16, 0xFFu) << std::hex << mid;
    EXPECT_NEAR(double((mid >> 8) & 0xFF), 128.0, 8.0) << std::hex << mid;
    EXPECT_NEAR(double(mid & 0xFF), 128.0, 8.0) << std::hex << mid;
    EXPECT_EQ(px(1, 1), 0u);  // the clear colour is not fogged
    GrDevEndFrame(dev);

    // A map with sound emitters: their voices start on the mute device, and
    // unloading stops them all.
    const std::vector<uint8_t> withSound = MapFixture("basic.map");
    pWrite(0x3501, 1, withSound);
    FileMakeName(0x3501, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    EXPECT_EQ(g_terrains, 1);  // the first map's terrain went with it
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
    EXPECT_EQ(g_terrains, 0);
    for (HSound h : voices) {
        EXPECT_FALSE(SndIsPlaying(h));
        HandleClose(h);
    }
    EXPECT_EQ(SndGetStat(0), 0u);

    MapTrnZnSetCalls(nullptr);
    MapShutdown();
    SndShutdown();
    SndSetDevice(SND_DEVICE_AUTO);
    SndSetDevices(nullptr);
    HandleClose(g_quad);
    g_quad = nullptr;
    HandleClose(geoset);
    HandleClose(material);
    HandleClose(dev);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    GrModelShutdown();
    GrMatInternShutdown();
    GrTransShutdown();
    GrDevShutdown();
    GrPerfShutdown();
    GrIdShutdown();
    GrSetBackEnds(nullptr);
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
    DeleteFileW(W(path));
}

}  // namespace
