// A map's props on the real platform: a packed map with one prop (the model
// writer's quad) arrives in an archive file on disk, MapBloat expands it
// into stream 1, MapLoad puts it in slot 5, and MapUpdate and MapDraw run
// on the Direct3D 9 device under the test display (Wine over Mesa). The
// prop's pixels are read back at its placement, frame by frame while it
// stands between the eye and the focus and fades; the map's line of sight
// is blocked by the prop's collision piece; a ground overlay shows on the
// stand-in terrain.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrLight.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlLoad.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "../MapArchiveFile_win.h"
#include "MapStandInFixture.h"

#ifndef ZV_PROP_FIXTURES
#error "ZV_PROP_FIXTURES names the folder of the props fixtures"
#endif

namespace {

constexpr uint32_t kSize = 32;

char16_t g_whiteName[4] = {};

uint32_t pLuma(uint32_t argb) { return ((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255); }

TEST(MapPropWineTest, PackedMapsPropIsDrawnFadesAndBlocksSight) {
    const std::u16string path = MapTempPath(u"zv_map_props.dat");
    HArchive archive = nullptr;
    ASSERT_NO_FATAL_FAILURE(MapArchiveFileOpen(path, &archive));

    // The prop's model: the quad (stream 2), present as delivered (stream 0),
    // with the hut's box piece as its collision stream (stream 11).
    const FileId model = 0x5600;
    const std::vector<uint8_t> quad = MapPropFixture("quad.mdl");
    GrDx9TestFileStore(model, 0, quad);
    GrDx9TestFileStore(model, 2, quad);
    GrDx9TestFileStore(model, 11, MapPropFixture("hut.col"));
    GrDx9TestFileStore(0x5602, 0, MapPropFixture("white.tga"));
    FileMakeName(0x5602, g_whiteName);
    // The packed map as it arrives, expanded as the download front end does.
    const FileId id = 0x5601;
    const std::vector<uint8_t> packed = MapPropFixture("props-quad.map");
    GrDx9TestFileStore(id, 0, packed);
    ASSERT_EQ(
        MapBloat(id, static_cast<uint32_t>(packed.size()), packed.data(), nullptr, nullptr, 0), 1u);

    GrDx9TestInit(true);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    MapMuteSoundInit();

    // A camera at the origin looking along +z, the view ±10 wide at depth
    // 100: the quad (±1.0039) at depth 20 covers the middle half.
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    ModelViewChanged(0, 0, 0, 0, 0, 1);
    // No fog, and white ambient light in the default zone, so that the lit
    // quad shows its own colour.
    const GrColor none = 0;
    GrDevSetFog(dev, &none, 0, 0);
    GrDevSetFogHeight(dev, 0, 0);
    const uint8_t white[3] = {255, 255, 255}, dark[3] = {0, 0, 0};
    HGrLight light = GrLightCreate(GR_LIGHT_DIRECTIONAL, dark, 0.0f);
    GrLightSetAmbient(light, white, 1.0f);
    GrLightEnable(light);

    // The recording terrain's decals are one square, x in [-2.5, -1.5] and
    // y in [-1, 1] at depth 30: left of the prop on the screen.
    MapStandInGet().decal = [](const float*, uint32_t, bool, HHandle* geometry, uint32_t* hash,
                               uint32_t* changed) {
        *changed = *hash != 1;
        if (!*changed) return;
        *hash = 1;
        const float v[4][3] = {{-2.5f, -1, 30}, {-1.5f, -1, 30}, {-2.5f, 1, 30}, {-1.5f, 1, 30}};
        const uint16_t ix[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
        *geometry = GrGeosetCreate(4, 0x1, v, 12, ix, 0);
    };

    char16_t name[4];
    FileMakeName(id, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    // A white ring on the ground, from the first frame on.
    HGrTexture ringTexture = GrTextureCreateFromFile(g_whiteName, 0);
    HMapOverlay ring = MapOverlayCreate(1, &ringTexture, 2.0f, nullptr);
    HandleClose(ringTexture);
    const PathPoint at{0, 0, 0, nullptr};
    const float facing[2] = {1, 0};
    MapOverlaySetPosition(ring, &at, facing);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->props, nullptr);
    ASSERT_EQ(PropsGetCount(map->props), 1u);

    // Frames of 0.25 s with the eye before the quad and the focus behind
    // it (the line from (0, -30, 0) to (0, 30, 40) passes (0, 0, 20)): it
    // occludes. Opacity 1 while its 1.5 s delay runs down (6
    // frames), then 0.5, then 0.2 (2 a second, no lower than 0.2).
    const float want[16] = {1,    1,    1,    1,    1,    1,    0.5f, 0.2f,
                            0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f};
    const Vector3 eye{0, -30, 0}, target{0, 30, 40}, up{0, -1, 0};
    const GrColor black = 0xFF000000u;
    std::vector<uint32_t> lumas;
    uint32_t ringLuma = 0;
    for (uint32_t frame = 0; frame < 16; ++frame) {
        Vector3 dir{};
        ModelAdvanceTime(0.25f);
        MapUpdate(&eye, &target, 0.25f, &up, &dir);
        Array<HHandle> scene;
        uint32_t flag = 9;
        uint8_t color[4] = {};
        const std::vector<uint32_t> pixels = GrDx9TestClearDrawRead(dev, black, kSize, kSize, [&] {
            MapDraw(&scene, nullptr, 0.25f, &flag, color);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
        EXPECT_GE(scene.Count(), 1u) << "the prop's models join the draw list";
        EXPECT_NEAR(PropsGetOpacity(map->props, 0), want[frame], 1e-5f) << "frame " << frame;

        const uint32_t centre = pLuma(pixels[16 * kSize + 16]);
        EXPECT_EQ(pLuma(pixels[1 * kSize + 1]), 0u) << "outside the quad, frame " << frame;
        ringLuma = pLuma(pixels[16 * kSize + 5]);
        lumas.push_back(centre);
    }
    // Read back: full white while the opacity is 1 (the frame's level goes
    // to the model after it was drawn, so the picture follows a frame
    // later), then darker, then steady at the 0.2 level, well below half.
    ASSERT_EQ(lumas.size(), 16u);
    for (uint32_t f = 0; f < 7; ++f) EXPECT_EQ(lumas[f], 3u * 255u) << "frame " << f;
    EXPECT_LT(lumas[7], 3u * 255u);
    EXPECT_GT(lumas[7], lumas[8]);
    for (uint32_t f = 9; f < 16; ++f) EXPECT_EQ(lumas[f], lumas[8]) << "frame " << f;
    EXPECT_GT(lumas[15], 0u) << "faded, not gone";
    EXPECT_LT(lumas[15], 3u * 255u / 2);

    // The collision piece (the hut's box, x and y in ±10, z in [-20, 0]
    // before the scale and the placement at z = 20) blocks a line through
    // it: it enters at y = -10.0390625 of -100 -> 100, (100 - 10.039) / 200.
    const Vector3 from{0, -100, 10}, to{0, 100, 10};
    float fraction = 2.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, 8, &fraction, 0.0f), 1u);
    EXPECT_NEAR(fraction, 0.44980469f, 1e-4f);

    // The ring showed on the stand-in ground, left of the prop.
    EXPECT_EQ(ringLuma, 3u * 255u);
    HandleClose(ring);
    MapUnload();
    size_t terrains = 0, zones = 0;
    MapStandInReset(&terrains, &zones);
    MapShutdown();
    GrLightDisable(light);
    HandleClose(light);
    MapMuteSoundShutdown();
    ModelShutdown();
    ModelFileCacheShutdown();
    MdlTexShutdown();
    GrDx9TestShutdown(dev, true);
    MapArchiveFileClose(archive, path);
}

}  // namespace
