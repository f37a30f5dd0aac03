// A map with water, shore and sky drawn on the real Direct3D 9 device under
// the test display (Wine over Mesa): the map and its textures (a blue sky, a
// red water base, a white surf) lie in an archive on disk; MapUpdate,
// MapDrawReflection and MapDraw run one frame and the pixels are read back:
// the sky above the horizon, the water below it and the surf strip on the
// shore square. A reflection level of 0 leaves the water without a target.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapShore.h"
#include "Engine/Map/MapSky.h"
#include "Engine/Map/MapWater.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "../graphics/DxCommon/GrDxAssemble.h"
#include "MapArchiveFile_win.h"
#include "MapTestFixture.h"

namespace {

#include "Engine/Map/MapWaterPrograms.inc"

// The programmable surfaces' shaders as Wine's assembler writes their listings.
TEST(MapWaterWineTest, ProgramsMatchTheAssembler) {
    const struct {
        const uint32_t* tokens;
        size_t count;
        const char* text;
    } kPrograms[] = {
        {kWaterVsReflect, std::size(kWaterVsReflect), kWaterVsReflectText},
        {kWaterPsReflect, std::size(kWaterPsReflect), kWaterPsReflectText},
        {kWaterVsSpot, std::size(kWaterVsSpot), kWaterVsSpotText},
        {kWaterPsSpot, std::size(kWaterPsSpot), kWaterPsSpotText},
    };
    for (const auto& p : kPrograms) {
        const std::vector<uint32_t> want(p.tokens, p.tokens + p.count);
        EXPECT_EQ(RecAssembleNoComments(p.text), want) << p.text;
    }
}

constexpr uint32_t kSize = 64;
// The writer's archive ids (tools/mapbuild/mapbuild.py).
constexpr FileId kMapId = 0x3600, kSkyId = 0x3601, kWaterId = 0x3602, kSurfId = 0x3603;

// A coarse picture of the frame for failure messages: one letter per 4 x 4
// block (by the strongest channel), '.' for black.
std::string pPicture(const std::vector<uint32_t>& px) {
    std::string s = "\n";
    for (uint32_t y = 0; y < kSize; y += 4) {
        for (uint32_t x = 0; x < kSize; x += 4) {
            const uint32_t p = px[y * kSize + x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            char c = '.';
            if (r + g + b > 600)
                c = 'W';
            else if (r > g && r > b && r > 24)
                c = 'R';
            else if (b > r && b > g && b > 24)
                c = 'B';
            else if (g > 24)
                c = 'G';
            s += c;
        }
        s += '\n';
    }
    return s;
}

// Draws one frame of the current map into the back buffer and reads it.
// Extra models go to the reflection and, under the plain camera, the scene.
// afterUpdate, when given, runs between the map's update and its draws.
std::vector<uint32_t> pFrame(HGrDevice dev, const Vector3& eye, const Vector3& target,
                             uint32_t* flag, uint32_t extraCount = 0,
                             const HHandle* extra = nullptr,
                             const std::function<void()>& afterUpdate = {}) {
    const Vector3 up{0, 0, -1};
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    if (afterUpdate) afterUpdate();
    const GrColor clear = 0xFF00FF00u;  // green: what nothing covers
    std::vector<uint32_t> pixels = GrDx9TestClearDrawRead(dev, clear, kSize, kSize, [&] {
        MapDrawReflection(extraCount, extra, 0.02f);
        Array<HHandle> scene;
        if (extraCount) GrModelListSetCamera(extraCount, extra);
        for (uint32_t i = 0; i < extraCount; ++i) scene.Append(extra[i]);
        uint8_t colour[4] = {};
        MapDraw(&scene, nullptr, 0.02f, flag, colour);
        PostProcRender(&scene, nullptr, 0, nullptr);
    });
    GrTransPop(GR_STACK_VIEW, 1);
    return pixels;
}

TEST(MapWaterWineTest, SkyWaterAndShoreAreDrawnWhereTheyLie) {
    const std::u16string path = MapTempPath(u"zv_map_water.dat");
    HArchive archive = nullptr;
    ASSERT_NO_FATAL_FAILURE(MapArchiveFileOpen(path, &archive));
    GrDx9TestFileStore(kMapId, 1, MapFixture("water-draw.map"));
    GrDx9TestFileStore(kSkyId, 0, MapFixture("sky-blue.bmp"));
    GrDx9TestFileStore(kWaterId, 0, MapFixture("water-red.bmp"));
    GrDx9TestFileStore(kSurfId, 0, MapFixture("surf-white.bmp"));

    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    MapMuteSoundInit();
    // A view 90 degrees wide reaching past the sky dome.
    const float rect[4] = {-100000, -100000, 100000, 100000};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100000.0f);

    char16_t name[4];
    FileMakeName(kMapId, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    // The map's flat terrain stands 100 above the water: here its ground
    // lies 200000 below the surface, past the far plane (100000), so the
    // picture is the sky, the water and the shore alone.
    ASSERT_NO_FATAL_FAILURE(MapTestSetGround(map, 200000.0f));
    ASSERT_NE(map->water, nullptr);
    ASSERT_NE(map->shore, nullptr);
    WaterState* water = static_cast<WaterState*>(map->water);

    // The eye 400 units up, 1500 units south of the shore square's edge,
    // looking north and level: the top half is sky, the bottom half water;
    // the square's near edge (y = -600) lies below the middle.
    const Vector3 eye{0, -2100, -400}, target{0, 0, -400};
    uint32_t flag = 0;
    std::vector<uint32_t> px;
    for (int frame = 0; frame < 3; ++frame) px = pFrame(dev, eye, target, &flag);
    EXPECT_EQ(flag, 1u);  // water in sight
    EXPECT_NE(water->model, nullptr);
    // The programmable surface where the device takes its programs, else
    // the bump-mapped one (the specular technique 4 is not wanted: w7 = 0).
    EXPECT_GE(water->technique, 2u);
    EXPECT_LE(water->technique, 3u);
    if (water->technique >= 1) {
        EXPECT_NE(water->reflectionTarget, nullptr);
        // Detail 1 on a 64 x 64 screen: 2^6 = 64 a side, or 2^(6 - 1) = 32
        // below 64 MB of video memory.
        const uint32_t side = GrDevGetSetting(dev, GR_SET_VIDEO_MEMORY) >= 0x4000000u ? 64 : 32;
        EXPECT_EQ(water->targetWidth, side);
        EXPECT_EQ(water->targetHeight, side);
    }
    auto at = [&](uint32_t x, uint32_t y) { return px[y * kSize + x]; };
    auto red = [](uint32_t p) { return (p >> 16) & 0xFF; };
    auto green = [](uint32_t p) { return (p >> 8) & 0xFF; };
    auto blue = [](uint32_t p) { return p & 0xFF; };
    const std::string picture = pPicture(px);
    // Sky: blue, above the horizon.
    const uint32_t sky = at(32, 8);
    EXPECT_GT(blue(sky), red(sky)) << std::hex << sky << picture;
    EXPECT_GT(blue(sky), green(sky)) << std::hex << sky << picture;
    // Water: red base, far below the horizon and away from the square.
    const uint32_t wet = at(4, 60);
    EXPECT_GT(red(wet), blue(wet)) << std::hex << wet << picture;
    EXPECT_GT(red(wet), green(wet)) << std::hex << wet << picture;
    // Surf: the white strip along the square's near edge lightens the water.
    uint32_t brightest = 0;
    for (uint32_t y = 33; y < kSize; ++y) {
        const uint32_t p = at(32, y);
        const uint32_t sum = red(p) + green(p) + blue(p);
        if (sum > brightest) brightest = sum;
    }
    EXPECT_GT(brightest, red(wet) + green(wet) + blue(wet) + 60) << picture;

    // The reflection target after a frame with a yellow box above the water
    // to the right (level 3 reflects the extra models): x 200..500, y
    // -1100..-1000, z -300..-100, 100 to 300 units above the surface at z 0,
    // which the waves move by at most 2 * 1 * 1.5 = 3. The target is seen from
    // the eye mirrored at the surface, (0, -2100, 400), looking level north
    // with the same up, so what lies above the water shows in its upper
    // half. 90 degrees wide on 64 pixels: column = 32 + 32 * x / d and row =
    // 32 + 32 * (z - 400) / d with d = y + 2100 (1000..1100): the box covers
    // columns 38.4..48 and rows 9.6..17.5 at most, and at least columns
    // 40..46 and rows 12..16 (the near face, d = 1000, spans 38.4..48 and
    // 9.6..16; the far one 37.8..46.5 and 11.6..17.5). The sky dome fills
    // the rest of the upper half (its rim at z 0 lies at row 32 - 32 * 400 /
    // 33941 = 31.6). The unmirrored camera would show the box in the lower
    // half (rows 35..42), a mirror that also turns the up vector at rows
    // 46..54, columns 16..26.
    if (water->technique >= 1 && water->reflectionTarget) {
        MapSetPref(MAP_PREF_REFLECTION, 3);
        const Vector3 lo{200, -1100, -300}, hi{500, -1000, -100};
        HHandle box = GrBuildBoxGeoset(&lo, &hi);
        ASSERT_NE(box, nullptr);
        const uint8_t yellow[4] = {0, 255, 255, 255};  // B, G, R, A
        HHandle mat = GrMatCreateSolidColorPlain(yellow);
        HHandle model = GrModelCreate(1, &box, &mat, nullptr, nullptr);
        HandleClose(box);
        HandleClose(mat);
        ASSERT_NE(model, nullptr);
        GrTransPush(GR_STACK_WORLD);
        GrTransIdentity(GR_STACK_WORLD);
        GrModelSetTransform(model, 0);
        GrTransPop(GR_STACK_WORLD, 1);
        for (int frame = 0; frame < 2; ++frame) px = pFrame(dev, eye, target, &flag, 1, &model);
        // The box itself on the screen (rows 35..42, columns 38..48).
        EXPECT_GT(red(at(43, 38)) + green(at(43, 38)), 400u) << pPicture(px);
        const uint32_t side = water->targetWidth, shot[2] = {side, side};
        ASSERT_EQ(water->targetHeight, side);
        std::vector<uint32_t> reflected(side * side, 0x12345678u);
        GrDevSetRenderTarget(dev, water->reflectionTarget, 1);
        GrDevReadPixels(dev, IMG_FORMAT_ARGB8888, shot, reflected.data());
        GrDevSetRenderTarget(dev, nullptr, 1);
        GrDevEndFrame(dev);
        // A point of the 64-pixel frame in the target's pixels.
        auto texel = [&](uint32_t x, uint32_t y) {
            return reflected[(y * side / kSize) * side + x * side / kSize];
        };
        std::string picture = "\n";
        for (uint32_t y = 0; y < kSize; y += 4) {
            for (uint32_t x = 0; x < kSize; x += 4) {
                const uint32_t p = texel(x, y);
                picture += red(p) > 150 && green(p) > 150 && blue(p) < 100 ? 'Y'
                           : blue(p) > red(p) && blue(p) > green(p)        ? 'B'
                                                                           : '.';
            }
            picture += '\n';
        }
        for (uint32_t y : {13u, 15u})
            for (uint32_t x : {41u, 45u}) {
                const uint32_t p = texel(x, y);
                EXPECT_GT(red(p), 150u) << x << "," << y << " " << std::hex << p << picture;
                EXPECT_GT(green(p), 150u) << x << "," << y << " " << std::hex << p << picture;
                EXPECT_LT(blue(p), 100u) << x << "," << y << " " << std::hex << p << picture;
            }
        // Sky beside and above the box, and on the left where the other
        // mirror would put the box.
        const uint32_t skyPoints[3][2] = {{20, 14}, {43, 4}, {56, 24}};
        for (const auto& xy : skyPoints) {
            const uint32_t p = texel(xy[0], xy[1]);
            EXPECT_GT(blue(p), red(p) + 40)
                << xy[0] << "," << xy[1] << " " << std::hex << p << picture;
        }
        // The surface shows the target: a surface point at row r, column c
        // of the frame reads the target at the same column and row 64 - r
        // (the mirrored eye sees the box's image at rows 64 - 17.5 .. 64 -
        // 9.6 = 46.5..54.4, columns 38.4..48, the same as the eye sees the
        // box's mirror image below the surface: 32 + 32 * (z' + 400) / d
        // with z' = 100..300). The bump pattern moves a lookup by at most
        // 0.04 * 112 / 127 of the target (2.3 pixels). The frame's water is
        // 0.75 base pattern and 0.25 tinted reflection (colour 2's alpha
        // 0xc0, colour 1's 0xff; the programmable surface also weighs the
        // reflection by the ramp's alpha, at least 1 / 1.01^8 = 0.92 for its
        // coordinates of at most the fresnel term 0.01): yellow tinted by
        // colour 1 (R 0x80, G 0xb0, B 0xd0) gives green where the box is
        // mirrored (about 0x80, 0x2b, 0), the blue sky blue
        // beside it (its mirror at columns 20 and 56, rows 14 → 50).
        auto surface = [&](const char* what) {
            for (int frame = 0; frame < 2; ++frame) px = pFrame(dev, eye, target, &flag, 1, &model);
            const std::string shown = pPicture(px);
            for (uint32_t y : {50u, 51u})
                for (uint32_t x : {42u, 44u}) {
                    const uint32_t p = at(x, y);
                    EXPECT_GT(green(p), blue(p) + 20)
                        << what << " " << x << "," << y << " " << std::hex << p << shown;
                }
            for (uint32_t x : {20u, 56u}) {
                const uint32_t p = at(x, 50);
                EXPECT_GT(blue(p), green(p) + 20)
                    << what << " " << x << ",50 " << std::hex << p << shown;
            }
        };
        if (water->technique == 3) {
            surface("programmable");
            // The bump-mapped water where the programmable one is refused.
            water->allowed[3] = 0;
            WaterSetBumpTexture(water, nullptr);
            px = pFrame(dev, eye, target, &flag, 1, &model);
            EXPECT_EQ(water->technique, 2u);
        }
        surface("bump-mapped");
        // The framed water (technique 1) where the bump-mapped one is refused.
        water->allowed[2] = 0;
        WaterSetBumpTexture(water, nullptr);
        px = pFrame(dev, eye, target, &flag, 1, &model);
        EXPECT_EQ(water->technique, 1u);
        surface("framed");

        // The specular surface (technique 4) with the test's own settings
        // after the map's: w7 = 1 and a white sun give the spot its full
        // brightness, w8 = 0.3 its size. The sun seen from the eye at the
        // disc's radius R = 33941 in the direction n = (-0.4, 1, -0.45) / |.|
        // (|.| = 1.1467), mirrored at the surface (z 0): P' - eye = R n with
        // its z turned, (-0.349 R, 0.872 R, 800 + 0.392 R) = (-11839, 29599,
        // 14120), at column 32 + 32 (-11839 / 29599) = 19.2 and row 32 + 32
        // (14120 / 29599) = 47.3. The spot's core (texels above half
        // brightness within 0.05 of the centre, 0.5 s (x - X) with s = 1 /
        // 0.6) spans 0.06 of the view's half extent: a pixel; the bump moves
        // it by at most 0.035 / (0.5 s) = 0.04 (0.7 pixel).
        const Vector3 sun{0.4f / 1.1467f, -1.0f / 1.1467f, 0.45f / 1.1467f};
        const uint8_t white[3] = {255, 255, 255};
        WaterParams params{};
        params.radius = 33941.0f;
        const float settings[9] = {1, 1, 1, 1, 1, 1, 0.01f, 1, 0.3f};
        std::memcpy(params.w, settings, sizeof settings);
        params.windX = 1.0f;
        const uint8_t c1[4] = {0xd0, 0xb0, 0x80, 0xff}, c2[4] = {0x80, 0x80, 0x80, 0xc0};
        std::memcpy(params.colour1, c1, 4);
        std::memcpy(params.colour2, c2, 4);
        auto specular = [&]() {
            uint32_t reflect = 0;
            WaterUpdate(water, &eye, 0.0f, &sun, white, &params, &reflect);
        };
        for (int frame = 0; frame < 3; ++frame)
            px = pFrame(dev, eye, target, &flag, 0, nullptr, specular);
        EXPECT_EQ(water->technique, 4u);
        if (water->technique == 4) {
            auto sum = [&](uint32_t x, uint32_t y) {
                const uint32_t q = at(x, y);
                return red(q) + green(q) + blue(q);
            };
            uint32_t brightest = 0;
            for (uint32_t y = 46; y <= 49; ++y)
                for (uint32_t x = 18; x <= 21; ++x) brightest = std::max(brightest, sum(x, y));
            // Against the same rows on the other side of the view.
            EXPECT_GT(brightest, sum(45, 47) + 200) << pPicture(px);
            EXPECT_GT(brightest, sum(19, 56) + 200) << pPicture(px);
        }

        HandleClose(model);
        MapSetPref(MAP_PREF_REFLECTION, 2);
    }

    // Reflection level 0: no target, the plain surface.
    MapSetPref(MAP_PREF_REFLECTION, 0);
    px = pFrame(dev, eye, target, &flag);
    EXPECT_EQ(water->reflectionTarget, nullptr);
    EXPECT_EQ(water->technique, 0u);
    EXPECT_EQ(EnvGetWaterVisible(static_cast<EnvState*>(map->environment)), 0u);
    MapSetPref(MAP_PREF_REFLECTION, 2);

    MapUnload();
    MapShutdown();
    WaterShutdown();
    MapMuteSoundShutdown();
    GrDx9TestShutdown(dev);
    MapArchiveFileClose(archive, path);
}

// The same map on the Direct3D 8 device: the sky above the horizon, the
// water's red base below it and the surf on the shore square's edge; the
// surface takes a technique the device can draw.
TEST(MapWaterWineTest, OnDirect3D8TheSkyWaterAndShoreAreDrawnToo) {
    const std::u16string path = MapTempPath(u"zv_map_water8.dat");
    HArchive archive = nullptr;
    ASSERT_NO_FATAL_FAILURE(MapArchiveFileOpen(path, &archive));
    GrDx9TestFileStore(kMapId, 1, MapFixture("water-draw.map"));
    GrDx9TestFileStore(kSkyId, 0, MapFixture("sky-blue.bmp"));
    GrDx9TestFileStore(kWaterId, 0, MapFixture("water-red.bmp"));
    GrDx9TestFileStore(kSurfId, 0, MapFixture("surf-white.bmp"));
    static const GrBackEnds kDx8 = {DxDdiExecute, nullptr};
    GrDxTestInit(&kDx8);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    ASSERT_EQ(GrDevGetBackEnd(dev), 2u);
    MapMuteSoundInit();
    const float rect[4] = {-100000, -100000, 100000, 100000};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100000.0f);
    char16_t name[4];
    FileMakeName(kMapId, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    // The map's flat terrain stands 100 above the water: here its ground
    // lies 200000 below the surface, past the far plane (100000), so the
    // picture is the sky, the water and the shore alone.
    ASSERT_NO_FATAL_FAILURE(MapTestSetGround(map, 200000.0f));
    ASSERT_NE(map->water, nullptr);
    WaterState* water = static_cast<WaterState*>(map->water);

    const Vector3 eye{0, -2100, -400}, target{0, 0, -400};
    uint32_t flag = 0;
    std::vector<uint32_t> px;
    for (int frame = 0; frame < 3; ++frame) px = pFrame(dev, eye, target, &flag);
    EXPECT_EQ(flag, 1u);
    EXPECT_NE(water->model, nullptr);
    auto at = [&](uint32_t x, uint32_t y) { return px[y * kSize + x]; };
    auto red = [](uint32_t p) { return (p >> 16) & 0xFF; };
    auto green = [](uint32_t p) { return (p >> 8) & 0xFF; };
    auto blue = [](uint32_t p) { return p & 0xFF; };
    const std::string picture = pPicture(px);
    const uint32_t sky = at(32, 8);
    EXPECT_GT(blue(sky), red(sky)) << std::hex << sky << picture;
    EXPECT_GT(blue(sky), green(sky)) << std::hex << sky << picture;
    const uint32_t wet = at(4, 60);
    EXPECT_GT(red(wet), blue(wet)) << std::hex << wet << picture;
    EXPECT_GT(red(wet), green(wet)) << std::hex << wet << picture;
    uint32_t brightest = 0;
    for (uint32_t y = 33; y < kSize; ++y) {
        const uint32_t p = at(32, y);
        brightest = std::max(brightest, red(p) + green(p) + blue(p));
    }
    EXPECT_GT(brightest, red(wet) + green(wet) + blue(wet) + 60) << picture;

    MapUnload();
    MapShutdown();
    WaterShutdown();
    MapMuteSoundShutdown();
    GrDx9TestShutdown(dev);
    MapArchiveFileClose(archive, path);
}

}  // namespace
