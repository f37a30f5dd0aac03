// The facade and the visibility step on the real platform: a test map with a
// ridge of terrain is loaded, its altitude, line of sight and visibility are
// asked through the facade, and on the Direct3D 9 device a stand-in terrain
// draws one quad per watched cell only where the visibility bits show the
// cell; the pixels read back show the cell before the ridge and not the one
// behind it.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapVis.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "../PathTestFixture.h"
#include "MapStandInFixture.h"

namespace {

constexpr uint32_t kSize = 32;

// The terrain: 33 x 33 samples, flat but for a ridge over sample columns 20-24.
MapCellGrid* g_grid = nullptr;
// Window cells watched (column, row) and their quads: before and behind the ridge.
const uint32_t kCells[2][2] = {{133, 136}, {143, 136}};
HGrModel g_quads[2] = {};

bool pCellVisible(uint32_t c, uint32_t r) {
    return (MapGetVisBits(0, 0)[r * 9 + c / 32] >> (c % 32)) & 1;
}

uint32_t pRidgeRay(const Vector3* origin, const Vector3* direction, float* distance) {
    // The ridge's face at x = 20 x 96, 5000 high.
    if (direction->x <= 0.0f) return 0;
    const float t = (20 * 96.0f - origin->x) / direction->x;
    if (!(t >= 0.0f && t < *distance) || origin->z + t * direction->z < -5000.0f) return 0;
    *distance = t;
    return 1;
}

TEST(MapVisDrawWineTest, HiddenCellsAreNotDrawn) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    // Two white quads (±0.5) 20 units ahead, at x = -1 and x = +1: with the
    // view ±2 wide there, pixels 4-12 and 20-28 of the 32 columns.
    const float v[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
    const uint16_t ix[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, 0x1, v, 6, ix, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial material = GrMatCreateSolidColor(white, 0x3E0, 0);
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    for (int i = 0; i < 2; ++i) {
        g_quads[i] = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        ASSERT_NE(g_quads[i], nullptr);
        GrDx9TestModelPlace(g_quads[i], {i == 0 ? -1.0f : 1.0f, 0, 20});
    }

    g_grid = new MapCellGrid;
    std::vector<float> pages;
    MapStandInFlatGrid(g_grid, &pages, 32, 32);
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x) *g_grid->Cell(x, y) = x >= 20 && x <= 24 ? -5000.0f : 0;
    MapStandIn& standIn = MapStandInGet();
    standIn.heights = g_grid;
    standIn.ray = pRidgeRay;
    standIn.altitude = [](const float q[3], float* altitude, Vector3* normal) {
        *altitude = q[0] >= 20 * 96 && q[0] <= 24 * 96 ? -5000.0f : 0.0f;
        if (normal) *normal = Vector3{0, 0, -1};
        return 1u;
    };
    // The terrain draws a watched cell's quad only where the cell is seen.
    standIn.draw = [](uint32_t reflected, Array<HHandle>* models) {
        if (reflected) return;
        for (int i = 0; i < 2; ++i)
            if (pCellVisible(kCells[i][0], kCells[i][1])) models->Append(g_quads[i]);
    };

    MapMuteSoundInit();
    uint32_t error = 0;
    const std::vector<uint8_t> bytes = PathFixtureBytes("bands.map");
    HFile f = FileOpenStream(nullptr, 0x7301, 1, FILE_FLAG_WRITE, &error);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
    HandleClose(f);
    char16_t name[4];
    FileMakeName(0x7301, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);

    // Altitude and line of sight through the facade.
    const MapPoint onRidge = {22 * 96, 1500, 0}, before = {10 * 96, 1500, 0};
    EXPECT_EQ(MapGetAltitude(&onRidge, 0), -5000.0f);
    EXPECT_EQ(MapGetAltitude(&before, 0), 0.0f);
    const Vector3 eye3{4 * 96 + 48, 3072 - 16 * 96 - 48, -100};
    const Vector3 behind{28 * 96, eye3.y, -50}, ahead{15 * 96, eye3.y, -50};
    float fraction = 1;
    EXPECT_EQ(MapTraceRay(&eye3, &behind, 28, &fraction, 0), 1u);
    EXPECT_EQ(MapTraceRay(&eye3, &ahead, 28, &fraction, 0), 0u);

    // A frame seen from the eye low over column 4: the ridge hides cell 143.
    const Vector3 target{eye3.x + 100, eye3.y, 0}, up{0, 0, -1};
    Vector3 dir{};
    // The map's sight rows are cut to the camera's frustum: the eye's camera
    // (a 90 degree view as deep as the map) for the update; the quads are
    // drawn through the test's own view.
    const float wide[4] = {-30000, -30000, 30000, 30000};
    GrTransPush(GR_STACK_PROJECTION);
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, wide, 30000.0f);
    GrTransPush(GR_STACK_VIEW);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye3, &target, &up);
    MapUpdate(&eye3, &target, 0.02f, &up, &dir);
    GrTransPop(GR_STACK_VIEW, 1);
    GrTransPop(GR_STACK_PROJECTION, 1);
    EXPECT_TRUE(pCellVisible(kCells[0][0], kCells[0][1]));
    EXPECT_FALSE(pCellVisible(kCells[1][0], kCells[1][1]));
    Array<HHandle> scene;
    const std::vector<uint32_t> pixels =
        GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
            MapDraw(&scene, nullptr, 0.02f, nullptr, nullptr);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
    // The terrain gave one quad (the sky and the water join the scene too).
    uint32_t quads = 0;
    for (HHandle h : scene) quads += (h == g_quads[0] || h == g_quads[1]) ? 1u : 0u;
    ASSERT_EQ(quads, 1u);
    EXPECT_EQ(pixels[16 * kSize + 8] & 0xFFFFFFu, 0xFFFFFFu);  // the cell before the ridge
    EXPECT_EQ(pixels[16 * kSize + 24] & 0xFFFFFFu, 0u);        // the cell behind it

    MapUnload();
    size_t terrains = 0, zones = 0;
    MapStandInReset(&terrains, &zones);
    MapShutdown();
    MapMuteSoundShutdown();
    delete g_grid;
    g_grid = nullptr;
    for (HGrModel& q : g_quads) {
        HandleClose(q);
        q = nullptr;
    }
    HandleClose(geoset);
    HandleClose(material);
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

}  // namespace
