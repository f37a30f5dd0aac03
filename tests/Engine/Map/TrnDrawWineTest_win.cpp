// The terrain drawn on the real Direct3D 9 device: a test map whose
// "Terrain" chunk is loaded through the terrain's own table calls (as the
// program installs them) is turned into a ramp rising eastward; a camera
// west of it looks east along the chunk-row border. The terrain update
// builds and draws it (white, the map names no texture), and the pixels read back show the far
// edge (the horizon) and the chunk borders where this test's own
// projection of the height grid puts them, with ground all along the
// borders (no gap between chunks). The map's default environment draws its
// sky dome and its water after the ground: the ground hides both, and the
// water shows beside the map, where the view comes down past its edges. A
// red ground overlay, laid on the ramp through the terrain's decal call,
// shows where the projection puts it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "MapTestFixture.h"
#include "TrnTestBits.h"

using namespace trntest;

#ifndef ZV_PROP_FIXTURES
#error "ZV_PROP_FIXTURES names the folder of the props fixtures (red.tga)"
#endif

namespace {

constexpr int32_t kSize = 128;
// Heights of the ramp: 20 units up (toward -z) per sample eastward.
constexpr float kRise = 20.0f;

struct Chunk {
    uint32_t id;
    std::vector<uint8_t> data;
};

// The test map (rectangle (-6144, -3072) .. (6144, 3072)) with a packed
// terrain of 128 x 64 cells before its mission chunk.
std::vector<uint8_t> pMapWithTerrain() {
    PackedTerrain p;
    p.widthCode = 3;
    p.heightCode = 1;
    const std::vector<uint8_t> terrain = p.Build();
    const std::vector<uint8_t> file = MapFixture("basic-packed.map");
    std::vector<Chunk> chunks;
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t id = ByteLoad32(file.data() + at), size = ByteLoad32(file.data() + at + 4);
        chunks.push_back({id, std::vector<uint8_t>(file.begin() + long(at + 8),
                                                   file.begin() + long(at + 8 + size))});
        at += 8 + size;
    }
    std::vector<uint8_t> deps;
    PutU32(deps, 0x29939830);
    PutU8(deps, 1);
    for (const char16_t* n : {u"grass.tex", u"rock.tex"}) {
        for (const char16_t* q = n; *q; ++q) PutU16(deps, *q);
        PutU16(deps, 0);
    }
    std::vector<uint8_t> out(file.begin(), file.begin() + 5);
    const auto put = [&](uint32_t id, const std::vector<uint8_t>& data) {
        PutU32(out, id);
        PutU32(out, uint32_t(data.size()));
        PutBytes(out, data);
    };
    for (const Chunk& c : chunks) {
        if ((c.id & 0xFFFFFF) == MAP_CHUNK_MISSION && (c.id & 0x1000000) == 0) {
            put(MapChunkKeyData(1, MAP_CHUNK_TERRAIN), terrain);
            put(MapChunkKeyDeps(1, MAP_CHUNK_TERRAIN), deps);
        }
        put(c.id, c.data);
    }
    return out;
}

// The camera: west of the terrain, 1500 units up, looking east along y = 0.
const Vector3 kEye{-7000, 0, -1500}, kTarget{6144, 0, -1500}, kUp{0, 0, -1};

// This test's projection (90 degrees across, square): a world point to
// pixel column and row (row 0 at the top).
void pProject(float x, float y, float z, float* column, float* row) {
    const float ahead = x - kEye.x, right = -(y - kEye.y), up = -(z - kEye.z);
    *column = (1.0f + right / ahead) * 0.5f * float(kSize);
    *row = (1.0f - up / ahead) * 0.5f * float(kSize);
}

// The ramp starts 50 units above the map's default water surface at z = 0,
// so the water drawn with every map does not cover its near edge.
float pRampZ(float x) { return -kRise * (x + 6144.0f) / 96.0f - 50.0f; }

// What one frame of the ramp showed.
struct RampFrame {
    std::vector<uint32_t> pixels;  // ARGB, row 0 at the top
    uint32_t models = 0;           // in the map's draw list
    uint32_t water = 0;            // the map's water-visible flag
    float altitude = 0.0f;         // the facade's answer at (0, 100)
    int32_t ambient[3] = {};       // the environment's ambient term, 0..255 red, green, blue
};

// Loads the test map through the terrain's own table calls, makes it the
// ramp, runs frames until the terrain's tasks are done and draws one.
void pDrawRamp(bool withDisc, RampFrame* out) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    // 90 degrees: the view rectangle as wide as it is far, far enough for
    // the whole terrain.
    const float rect[4] = {-50000, -50000, 50000, 50000};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 50000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &kEye, &kTarget, &kUp);

    MapMuteSoundInit();
    ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(0x7302, 0, pMapWithTerrain()));
    char16_t name[4];
    FileMakeName(0x7302, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    Terrain* t = map->terrain;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->width, 128u) << "the map's own terrain, not a default one";
    ASSERT_EQ(t->rect[0], -6144.0f);
    ASSERT_EQ(t->rect[3], 3072.0f);
    // The ramp, before the first frame reads it.
    for (uint32_t y = 0; y <= t->height; ++y)
        for (uint32_t x = 0; x <= t->width; ++x)
            *t->map.heights.Cell(x, y) = pRampZ(-6144.0f + 96.0f * float(x));
    TrnMapUpdateAllTileRanges(&t->map);
    // The ambient term of the light the map hands the terrain: colour bytes
    // blue, green, red times the intensity.
    EnvLightGroup light{};
    EnvGetLight(static_cast<const EnvState*>(map->environment), 0, &light);
    for (uint32_t i = 0; i < 3; ++i)
        out->ambient[i] = int32_t(float(light.ambientColour[2 - i]) * light.ambientIntensity);

    const MapPoint mid = {0, 100, 0};
    out->altitude = MapGetAltitude(&mid, 0);

    // On request, a red disc of radius 300 on the ramp at (-4000, 600).
    HMapOverlay disc = nullptr;
    if (withDisc) {
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(0x7303, 0, MapPropFixture("red.tga")));
        char16_t texName[4];
        FileMakeName(0x7303, texName);
        HGrTexture red = GrTextureCreateFromFile(texName, 0);
        ASSERT_NE(red, nullptr);
        disc = MapOverlayCreate(1, &red, 300.0f, nullptr);
        HandleClose(red);
        const PathPoint discAt{-4000, 600, 0, nullptr};
        const float facing[2] = {1, 0};
        MapOverlaySetPosition(disc, &discAt, facing);
    }

    // Frames until the terrain's tasks are done.
    Vector3 dir{};
    for (uint32_t frame = 0; frame < 100; ++frame) {
        MapUpdate(&kEye, &kTarget, 0.02f, &kUp, &dir);
        if (frame > 0 && t->tasks.total == 0) break;
    }
    EXPECT_EQ(t->tasks.total, 0u);
    Array<HHandle> scene;
    out->pixels = GrDx9TestClearDrawRead(dev, 0xFF000000u, kSize, kSize, [&] {
        MapDraw(&scene, nullptr, 0.02f, nullptr, nullptr);
        PostProcRender(&scene, nullptr, 0, nullptr);
        out->models = scene.Count();
        out->water = map->visFlags & MAP_VIS_WATER;
    });
    if (disc) HandleClose(disc);
    MapUnload();
    TrnShutdown();
    MapShutdown();
    MapMuteSoundShutdown();
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

TEST(TrnDrawWineTest, RampChunksMeetWithoutGaps) {
    RampFrame frame;
    pDrawRamp(false, &frame);
    // The facade answers from the terrain: the highest ground within the
    // query's disc of radius 1, on this ramp one unit east of the point.
    EXPECT_NEAR(frame.altitude, pRampZ(1.0f), 0.01f);
    // 4 x 2 chunks, then the sky dome and the water disc: the lines of sight
    // that reach the map's edges still going down see the water beyond them.
    EXPECT_EQ(frame.models, 10u);
    EXPECT_EQ(frame.water, uint32_t(MAP_VIS_WATER));
    const std::vector<uint32_t>& pixels = frame.pixels;
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    const auto at = [&](int32_t c, int32_t r) { return pixels[r * kSize + c] & 0xFFFFFFu; };
    // The map names no terrain texture: white ground under the
    // environment's light (shadowed its ambient term, lit more), so no
    // channel darker than that term. The sky is black and the water darker
    // (its black base towards the fog colour).
    const auto ground = [&](int32_t c, int32_t r) {
        const uint32_t p = at(c, r);
        for (uint32_t i = 0; i < 3; ++i)
            if (int32_t((p >> (16 - 8 * i)) & 0xFF) < frame.ambient[i] - 2) return false;
        return true;
    };
    ASSERT_GT(frame.ambient[0] + frame.ambient[1] + frame.ambient[2], 2 * 3);
    EXPECT_TRUE(ground(kSize / 2, kSize - 8)) << std::hex << at(kSize / 2, kSize - 8);
    // The horizon: the far edge, sample column 128 at x = 6144.
    float c = 0, horizon = 0;
    pProject(6144, 0, pRampZ(6144), &c, &horizon);
    for (int32_t col : {kSize / 2 - 6, kSize / 2, kSize / 2 + 5}) {
        EXPECT_FALSE(ground(col, int32_t(horizon) - 3)) << "above the horizon, column " << col;
        EXPECT_TRUE(ground(col, int32_t(horizon) + 3)) << "below the horizon, column " << col;
    }
    // The chunk-column borders (sample columns 32, 64, 96) are rows across
    // the picture: ground all along them within the terrain's width; at the
    // nearest one, water and no ground beyond its sides.
    for (int32_t k = 1; k <= 3; ++k) {
        const float x = -6144.0f + 3072.0f * float(k);
        float row = 0, left = 0, right = 0, unused = 0;
        pProject(x, 0, pRampZ(x), &c, &row);
        pProject(x, 3072, pRampZ(x), &left, &unused);
        pProject(x, -3072, pRampZ(x), &right, &unused);
        const int32_t r = int32_t(std::lround(row));
        for (int32_t col = int32_t(left) + 2; col <= int32_t(right) - 2; ++col)
            EXPECT_TRUE(ground(col, r)) << "border " << k << " at column " << col << ", row " << r;
        if (k == 1) {
            for (int32_t col : {int32_t(left) - 3, int32_t(right) + 3}) {
                EXPECT_FALSE(ground(col, r)) << "beside the terrain, column " << col;
                EXPECT_NE(at(col, r), 0u) << "no water beside the terrain, column " << col;
            }
        }
    }
    // The chunk-row border (y = 0) is the middle column, from the horizon down.
    for (int32_t r = int32_t(horizon) + 2; r < kSize; ++r)
        for (int32_t col : {kSize / 2 - 1, kSize / 2})
            EXPECT_TRUE(ground(col, r)) << "row border at column " << col << ", row " << r;
}

// A ground overlay on the real terrain: the map's decal call builds the disc
// from the ramp's triangles, and it shows where the ramp lies.
TEST(TrnDrawWineTest, GroundOverlayLiesOnTheRamp) {
    RampFrame frame;
    pDrawRamp(true, &frame);
    EXPECT_EQ(frame.models, 11u);  // and the overlay
    const std::vector<uint32_t>& pixels = frame.pixels;
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    const auto at = [&](int32_t c, int32_t r) { return pixels[r * kSize + c] & 0xFFFFFFu; };
    // The disc: red at its centre (ahead 3000, 600 to the left, 1003 below
    // the eye: column (1 - 600 / 3000) * 64 = 51.2, row (1 + 1003.3 / 3000)
    // * 64 = 85.4), and no red at the mirror point 600 to the right.
    float discColumn = 0, discRow = 0, plainColumn = 0, plainRow = 0;
    pProject(-4000, 600, pRampZ(-4000), &discColumn, &discRow);
    pProject(-4000, -600, pRampZ(-4000), &plainColumn, &plainRow);
    EXPECT_NEAR(discColumn, 51.2f, 0.1f);
    EXPECT_NEAR(discRow, 85.4f, 0.1f);
    const uint32_t inside = at(int32_t(discColumn), int32_t(discRow));
    const uint32_t outside = at(int32_t(plainColumn), int32_t(plainRow));
    const int32_t inR = int32_t(inside >> 16), inG = int32_t((inside >> 8) & 0xFF);
    const int32_t inB = int32_t(inside & 0xFF);
    EXPECT_GT(inR, 100) << std::hex << inside;
    EXPECT_LT(inG, inR / 4) << std::hex << inside;
    EXPECT_LT(inB, inR / 4) << std::hex << inside;
    // Beside the disc the plain ground: no channel below the ambient term.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_GE(int32_t((outside >> (16 - 8 * i)) & 0xFF), frame.ambient[i] - 2)
            << "ground beside the disc " << std::hex << outside;
}

}  // namespace
