// A map loaded through the terrain's own table calls (as the program
// installs them) with two terrain textures in its dependency list and a
// shadow mask in its "Terrain" chunk: the terrain update textures and lights
// the chunks under the camera on the real Direct3D 9 device, and one chunk
// drawn from straight above, one pixel a cell, reads back the layers and
// light computed here from the terrain's data and the environment's light.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnGeom.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "MapTestFixture.h"
#include "TrnTestBits.h"

namespace {

using namespace trntest;

constexpr uint32_t kSize = 32;

// The shadowed sample of chunk (1, 0): cell (10, 12), its sample (4, 4).
constexpr uint32_t kShadowX = 8 * 10 + 4, kShadowY = 8 * 12 + 4;

// Every tile's mask: clear rows (254 + 18 zero bits), and in the row of the
// shadowed sample zeros up to it, one set bit, zeros to the end (mask
// coordinates are the chunk's samples plus 8).
std::vector<uint8_t> pShadowMask() {
    std::vector<uint8_t> m;
    for (uint32_t r = 0; r < 272; ++r) {
        if (r == kShadowY + 8) {
            const uint32_t x = kShadowX + 8;
            m.push_back(uint8_t(x));
            m.push_back(1);
            m.push_back(uint8_t(272 - x - 1));
        } else {
            m.push_back(255);
            m.push_back(18);
        }
    }
    return m;
}

// The basic test map (rectangle (-6144, -3072) .. (6144, 3072)) with a
// packed terrain of 128 x 64 cells and its texture names.
std::vector<uint8_t> pMap(const std::u16string& first, const std::u16string& second) {
    PackedTerrain p;
    p.widthCode = 3;
    p.heightCode = 1;
    p.textureId = 0;
    p.priorities = {0, 1};
    p.shadowMask = pShadowMask();
    p.cellFlags = 0;
    const std::vector<uint8_t> terrain = p.Build();
    const std::vector<uint8_t> file = MapFixture("basic-packed.map");
    std::vector<uint8_t> deps;
    PutU32(deps, 0x29939830);
    PutU8(deps, 1);
    for (const std::u16string& n : {first, second}) {
        for (char16_t ch : n) PutU16(deps, ch);
        PutU16(deps, 0);
    }
    std::vector<uint8_t> out(file.begin(), file.begin() + 5);
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t id = ByteLoad32(file.data() + at), size = ByteLoad32(file.data() + at + 4);
        if ((id & 0xFFFFFF) == MAP_CHUNK_MISSION && (id & 0x1000000) == 0) {
            PutU32(out, MapChunkKeyData(1, MAP_CHUNK_TERRAIN));
            PutU32(out, uint32_t(terrain.size()));
            PutBytes(out, terrain);
            PutU32(out, MapChunkKeyDeps(1, MAP_CHUNK_TERRAIN));
            PutU32(out, uint32_t(deps.size()));
            PutBytes(out, deps);
        }
        out.insert(out.end(), file.begin() + long(at), file.begin() + long(at + 8 + size));
        at += 8 + size;
    }
    return out;
}

// Shine strength (0 = plain ground), the shine height, the terrain detail
// (3 and above: the shine through a normal texture, here the flat default).
void pRun(float shineStrength, float shineHeight, uint32_t detail) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    MapMuteSoundInit();

    GrDx9TestFileStore(0x4301, 0, MapTrnTexFixture("red.dds"));
    GrDx9TestFileStore(0x4302, 0, MapTrnTexFixture("blue.dds"));
    char16_t red[4], blue[4], name[4];
    FileMakeName(0x4301, red);
    FileMakeName(0x4302, blue);
    GrDx9TestFileStore(0x7303, 0, pMap(red, blue));
    FileMakeName(0x7303, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    Terrain* t = MapGetCurrent()->terrain;
    ASSERT_NE(t, nullptr);
    // The environment's light, handed to the terrain by the map's update:
    // ambient bytes (blue 0, green 0, red 255) x 0.4, sun bytes (255, 0,
    // 255) x 0.5 at elevation 30 degrees (sun z = 0.5).
    EnvState* env = static_cast<EnvState*>(MapGetCurrent()->environment);
    ASSERT_NE(env, nullptr);
    EnvSettings& light = env->defaultZone.settings;
    const uint8_t ambientBgr[3] = {0, 0, 255}, sunBgr[3] = {255, 0, 255};
    std::memcpy(light.ambientColour, ambientBgr, 3);
    light.ambientIntensity = 0.4f;
    std::memcpy(light.sunColour, sunBgr, 3);
    light.sunIntensity = 0.5f;
    light.sunElevation = 3.14159265f / 6.0f;
    ASSERT_EQ(t->tex.textures.Count(), 2u);
    // Wet ground: with the map's cube samples dropped the nearest cube is the
    // solid grey (128) one, so the reflection adds 128 x the shine colour to
    // each channel whatever its direction.
    CubeMapSet* cubes = MapGetCurrent()->cubeMaps;
    ASSERT_NE(cubes, nullptr);
    for (CubeMapSample& c : cubes->samples) HandleCloseSafe(c.texture);
    cubes->samples.Clear();
    TrnTexSetShiny(&t->tex, nullptr, shineStrength, 0.0f, 1.0f, shineHeight);
    TrnTexSetDetailLevel(&t->tex, detail);
    // Texture 1 (blue over red) at sample (20, 20) of chunk (1, 0) and over
    // its whole cell (25, 25).
    const uint32_t x0 = 32;
    *t->map.textureIds.Cell(x0 + 20, 20) = 1;
    for (uint32_t y = 25; y <= 26; ++y)
        for (uint32_t x = 25; x <= 26; ++x) *t->map.textureIds.Cell(x0 + x, y) = 1;

    // The camera over chunk (1, 0): world x -3072 .. 0, y 3072 .. 0.
    const float cx = -1536.0f, cy = 1536.0f, ground = *t->map.heights.Cell(x0 + 16, 16);
    const Vector3 eye{cx, cy, ground - 4000.0f}, target{cx, cy, ground}, up{0, 1, 0};
    Vector3 dir{};
    for (uint32_t frame = 0; frame < 200; ++frame) {
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        if (frame > 0 && t->tasks.total == 0) break;
    }
    ASSERT_EQ(t->tasks.total, 0u);
    // The ground is flat at z = ground: wet when -ground is not above the
    // shine height.
    const bool wet = shineStrength != 0.0f && !(-ground > shineHeight);
    TrnChunk* chunk = t->chunks.grid[1];
    ASSERT_NE(chunk, nullptr);
    EXPECT_NE(chunk->stateFlags & kTrnChunkFullDetail, 0u) << "the chunk under the camera";
    // The material's textures: atlas x 3 and light, then the cube, and before
    // it the normal texture from detail 3 on.
    GrMaterial* material = GrMaterialResolve(chunk->handles[kTrnSlotCurrentMaterial]);
    ASSERT_NE(material, nullptr);
    const uint32_t textures = !wet ? 4u : detail >= 3 ? 6u : 5u;
    EXPECT_EQ(material->textureRefs.Count(), textures);
    HGrModel model = chunk->handles[kTrnSlotModel];
    ASSERT_NE(model, nullptr);

    // Straight down, 96 units (a cell) a pixel, pixel centres on cell centres.
    GrTransIdentity(GR_STACK_PROJECTION);
    const float h = 48.0f, view[4] = {-1536.0f + h, -1536.0f - h, 1536.0f + h, 1536.0f - h};
    GrTransOrtho(GR_STACK_PROJECTION, view, 8000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    GrModelSetCamera(model);
    const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, model, kSize, kSize);

    // The light at a cell's centre: the mean of its four middle light
    // texels; with the cell's four corner intensities equal (flat ground) a
    // texel is intensity x (16 - w) / 16, w the 1-2-1 weighted count of
    // shadowed samples around it.
    const uint32_t lit = *t->map.intensity.Cell(x0 + 5, 5);
    const auto texel = [&](uint32_t w) { return double((lit * (16 - w)) >> 4); };
    const double shadowed = (texel(4) + texel(2) + texel(2) + texel(1)) / 4;
    // Lit colour per channel (red, green, blue): min(1, sun x 0.5 x 0.5 +
    // ambient) = (0.25 + 0.4, 0, 0.25); shadowed: the ambient (0.4, 0, 0).
    const double litColour[3] = {0.65, 0.0, 0.25}, ambient[3] = {0.4, 0.0, 0.0};
    const double kRed[3] = {255, 0, 0}, kBlue[3] = {0, 0, 255},
                 kMixed[3] = {255 * 7 / 15.0, 0, 255 * 8 / 15.0};
    struct Case {
        const char* what;
        uint32_t x, y;
        const double* ground;
        double light;
    } cases[] = {
        {"red", 5, 5, kRed, double(lit)},
        {"red far", 28, 3, kRed, double(lit)},
        {"shadowed", 10, 12, kRed, shadowed},
        {"blue corner", 20, 20, kMixed, double(lit)},
        {"blue corner 3", 19, 19, kMixed, double(lit)},
        {"blue cell", 25, 25, kBlue, double(lit)},
    };
    // The shine colour: strength x (1 - smoothstep(s)), s = clamp((z x
    // -1 / (2 x height) - 0.472) / 0.056, 0, 1) at the ground's z.
    double shine = 0;
    if (wet) {
        const double x =
            std::clamp((ground * (-1.0 / (2.0 * shineHeight)) - 0.472) / 0.056, 0.0, 1.0);
        shine = 128.0 * shineStrength * (1.0 - x * x * (3.0 - 2.0 * x));
    }
    for (const Case& c : cases) {
        const double a = (255.0 - c.light) / 255.0;
        const uint32_t p = pixels[c.y * kSize + c.x];
        const double got[3] = {double(p >> 16 & 255), double(p >> 8 & 255), double(p & 255)};
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(
                got[i],
                std::min(255.0,
                         c.ground[i] * (litColour[i] + (ambient[i] - litColour[i]) * a) + shine),
                5.0)
                << c.what << " channel " << i << " pixel " << std::hex << p;
    }

    MapUnload();
    TrnShutdown();
    MapShutdown();
    MapMuteSoundShutdown();
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

}  // namespace

TEST(TrnMapTexWineTest, LoadedMapShowsItsTexturesAndShadow) { pRun(0.0f, 0.0f, 2); }

// Ground below the shine height reflects the environment cube on top of
// the lit layers.
TEST(TrnMapTexWineTest, WetGroundAddsTheReflectedCube) {
    pRun(0.5f, 100.0f, 2);
    pRun(0.5f, 100.0f, 3);
    // Ground above the shine height stays dry.
    pRun(0.5f, -100.0f, 2);
}
