// Groundcover on the real platform: a map with one zone of level-0 sprites
// (a cluster model whose texture is half red, half green) is loaded with its
// zones, a frame is drawn on the Direct3D 9 device under the test display (Wine
// over Mesa) and read back. The same camera then draws the zone's polygon
// and, as small ground squares, the items this test computes itself from
// the population's rules (cell seeds, MINSTD draws, candidate points): the
// sprite pixels must lie inside the polygon, and inside the zone's interior
// on those squares.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Random.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/PostProc.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "MapArchiveFile_win.h"
#include "MapTestFixture.h"

namespace {

constexpr uint32_t kSize = 128;
// The zone of the writer's population chunk (pop.zn): an axis-aligned box,
// seed 77, one level-0 entry of radius 3, pattern 0, density 0.6.
constexpr float kBox[4] = {-1000.0f, -700.0f, 1300.0f, 900.0f};
constexpr uint32_t kSeed = 77;
constexpr float kRadius = 3.0f, kDensity = 0.6f;

// The items of a level-0 cell whose 192-unit coverage cell lies wholly in
// the box, by the population's rules: the generator seeded with
// ((((cx << 4) ^ cy) << 8 ^ 0) << 12) ^ seed; per candidate point the
// pattern draw v, the chance q (kept when q <= v x density), the jitter
// x and y (span 0.4 x 96 - 2r, plus r), the variant and the angle.
void pExpectedItems(int32_t cx, int32_t cy, std::vector<std::pair<float, float>>* out) {
    static const float kPoints[5][2] = {
        {0.6f, 0.8f}, {0.8f, 0.2f}, {0.4f, 0.4f}, {0.0f, 0.6f}, {0.2f, 0.0f}};
    const uint32_t x = static_cast<uint32_t>(cx), y = static_cast<uint32_t>(cy);
    RandomGen g;
    RandomGenSeed(&g, ((((x << 4) ^ y) << 8) << 12) ^ kSeed);
    const float span = 0.4f * 96.0f - 2.0f * kRadius;
    for (const auto& p : kPoints) {
        const float v = static_cast<float>(RandomGenFloatB(&g));
        const float q = static_cast<float>(RandomGenFloatB(&g));
        if (q > v * kDensity) continue;
        const float jx = static_cast<float>(RandomGenFloatB(&g)) * span + kRadius;
        const float jy = static_cast<float>(RandomGenFloatB(&g)) * span + kRadius;
        RandomGenFloatB(&g);
        RandomGenFloatB(&g);
        out->emplace_back(cx * 96.0f + 96.0f * p[0] + jx, cy * 96.0f + 96.0f * p[1] + jy);
    }
}

// The map's flat terrain (a map without terrain data gets one) stands at
// -100: the items grow on it.
constexpr float kGround = -100.0f;

// Ground squares (both windings) on the ground in one white model.
HGrModel pSquares(const std::vector<std::array<float, 4>>& rects, HGrGeoset* geoset,
                  HGrMaterial* material) {
    std::vector<float> v;
    std::vector<uint16_t> ix;
    for (const auto& r : rects) {
        const uint16_t b = static_cast<uint16_t>(v.size() / 3);
        const float c[4][3] = {{r[0], r[1], kGround},
                               {r[2], r[1], kGround},
                               {r[0], r[3], kGround},
                               {r[2], r[3], kGround}};
        for (const auto& p : c) v.insert(v.end(), p, p + 3);
        for (uint16_t k : {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1}) ix.push_back(uint16_t(b + k));
    }
    *geoset = GrGeosetCreate(static_cast<uint32_t>(v.size() / 3), 0x1, v.data(),
                             static_cast<uint32_t>(ix.size()), ix.data(), 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    *material = GrMatCreateSolidColor(white, 0x2E0, 0);
    HGrModel m = GrModelCreate(1, geoset, material, nullptr, nullptr);
    GrDx9TestModelPlace(m, {0, 0, 0});
    return m;
}

TEST(ZnDrawWineTest, GroundcoverSpritesDrawInsideTheirZone) {
    const std::u16string path = MapTempPath(u"zv_zone_draw.dat");
    HArchive archive = nullptr;
    ASSERT_NO_FATAL_FAILURE(MapArchiveFileOpen(path, &archive));

    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    MapMuteSoundInit();

    // The map (stream 1), its sprite's cluster model (expanded, stream 2) and
    // the model's texture (stream 0).
    const struct {
        const char* fixture;
        FileId id;
        uint32_t stream;
    } files[] = {
        {"zones-sprite.map", 0x3600, 1}, {"sprite.mdl", 0x3601, 2}, {"sprite.dds", 0x3602, 0}};
    for (const auto& f : files)
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(f.id, f.stream, MapZoneFixture(f.fixture)))
            << f.fixture;
    char16_t name[4];
    FileMakeName(0x3600, name);
    ASSERT_EQ(MapLoad(name, 0, nullptr, 0), 1u);
    // The plain water: a reflecting one would mirror the sprites outside
    // their zone and vary the background the count below is taken against.
    MapSetPref(MAP_PREF_REFLECTION, 0);
    Map* map = MapGetCurrent();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->zones, nullptr);

    // Looking down at 45 degrees on the zone's middle from the south.
    const Vector3 eye{150.0f, -600.0f, -700.0f}, target{150.0f, 100.0f, 0.0f}, up{0, 0, -1};
    // The view window at the far distance 4000 (near 4000 / 1024).
    const float window[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, 4000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    ZoneMap& zm = map->zones->map;
    if (zm.visibleClusters[0].Empty()) {
        // The visibility sweep over flat ground at the camera's height may
        // see nothing; every cell in sight then.
        MapVisSetAllVisible();
        const Vector3 nudged{target.x, target.y + 1.0f, target.z};
        ZnSetCamera(map->zones, &eye, &nudged);
    }
    ASSERT_FALSE(zm.visibleClusters[0].Empty());
    for (ZoneCluster& c : zm.clusters)
        if (c.model) GrModelSetCamera(c.model);

    const GrColor clear = 0xFF203040u;
    auto frame = [&](Array<HHandle>* list) {
        const std::vector<uint32_t> pixels = GrDx9TestClearDrawRead(
            dev, clear, kSize, kSize, [&] { PostProcRender(list, nullptr, 0, nullptr); });
        std::vector<uint8_t> mask(kSize * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            mask[i] = (pixels[i] & 0xFFFFFFu) != (clear & 0xFFFFFFu);
        return mask;
    };
    // The sprite texture reads in the background and is then copied into
    // the atlas: frames until the sprites show colour (at most 40).
    Array<HHandle> scene;
    uint32_t flag = 0;
    uint8_t colour[4] = {};
    std::vector<uint32_t> pixels;
    auto coloured = [](uint32_t p, uint32_t* red, uint32_t* green) {
        const int32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Red or green with little blue; between the halves both (filtering).
        const bool ok = 2 * b < std::max(r, g) && std::max(r, g) > 100;
        if (ok && r > g + 60) ++*red;
        if (ok && g > r + 60) ++*green;
        return ok;
    };
    for (int f = 0; f < 40; ++f) {
        scene.Clear();
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        pixels = GrDx9TestClearDrawRead(dev, clear, kSize, kSize, [&] {
            MapDraw(&scene, nullptr, 0.02f, &flag, colour);
            PostProcRender(&scene, nullptr, 0, nullptr);
        });
        uint32_t red = 0, green = 0;
        for (uint32_t p : pixels) coloured(p, &red, &green);
        if (f >= 1 && red > 0 && green > 0) break;
        Sleep(20);
    }
    EXPECT_GT(scene.Count(), 0u);
    // The map's environment may paint the background over the clear colour:
    // the background is the frame's most common colour.
    std::map<uint32_t, uint32_t> histogram;
    for (uint32_t p : pixels) ++histogram[p & 0xFFFFFFu];
    uint32_t background = 0, most = 0;
    for (const auto& [colour, count] : histogram)
        if (count > most) most = count, background = colour;
    // The map's flat ground fills the view up to the far plane, the clear
    // colour beyond it: both are background.
    std::vector<uint8_t> sprites(kSize * kSize);
    for (size_t i = 0; i < pixels.size(); ++i)
        sprites[i] =
            (pixels[i] & 0xFFFFFFu) != background && (pixels[i] & 0xFFFFFFu) != (clear & 0xFFFFFFu);

    // The polygon, its interior 300 units in, and the computed items.
    std::vector<std::pair<float, float>> items;
    for (int32_t cy = -8; cy < 10; ++cy)
        for (int32_t cx = -11; cx < 14; ++cx) {
            const float kx = std::floor(cx / 2.0f) * 192.0f, ky = std::floor(cy / 2.0f) * 192.0f;
            if (kx >= kBox[0] && kx + 192.0f <= kBox[2] && ky >= kBox[1] && ky + 192.0f <= kBox[3])
                pExpectedItems(cx, cy, &items);
        }
    ASSERT_GT(items.size(), 100u);
    std::vector<std::array<float, 4>> squares;
    for (const auto& p : items)
        squares.push_back({p.first - 40.0f, p.second - 40.0f, p.first + 40.0f, p.second + 64.0f});
    HGrGeoset g[4];
    HGrMaterial m[4];
    // A sprite reaches 16 units to its sides and, 32 units tall, seen from
    // the south at 45 degrees, 32 units beyond its foot on the ground.
    HGrModel polygon = pSquares(
        {{kBox[0] - 20.0f, kBox[1] - 20.0f, kBox[2] + 20.0f, kBox[3] + 52.0f}}, &g[0], &m[0]);
    HGrModel interior = pSquares(
        {{kBox[0] + 300.0f, kBox[1] + 300.0f, kBox[2] - 300.0f, kBox[3] - 300.0f}}, &g[1], &m[1]);
    HGrModel onItems = pSquares(squares, &g[2], &m[2]);
    Array<HHandle> list;
    list.Append(polygon);
    const std::vector<uint8_t> inPolygon = frame(&list);
    list.Clear();
    list.Append(interior);
    const std::vector<uint8_t> inInterior = frame(&list);
    list.Clear();
    list.Append(onItems);
    const std::vector<uint8_t> nearItems = frame(&list);
    // The ground ends at the far plane, where the environment's colour
    // shows: the sprites are looked for on the ground's pixels.
    HGrModel ground =
        pSquares({{map->rect.minX, map->rect.minY, map->rect.maxX, map->rect.maxY}}, &g[3], &m[3]);
    list.Clear();
    list.Append(ground);
    const std::vector<uint8_t> onGround = frame(&list);

    // Sprite pixels: many; none outside the polygon as a sprite can reach
    // beyond it (a pixel of slack for the rasterisation); in the interior on
    // the computed items' squares.
    auto dilated = [&](const std::vector<uint8_t>& mask, int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < int32_t(kSize) && v < int32_t(kSize) &&
                    mask[v * kSize + u])
                    return true;
            }
        return false;
    };
    uint32_t lit = 0, outside = 0, interiorLit = 0, interiorOff = 0;
    uint32_t interiorColoured = 0, red = 0, green = 0;
    for (int32_t y = 0; y < int32_t(kSize); ++y)
        for (int32_t x = 0; x < int32_t(kSize); ++x) {
            if (!sprites[y * kSize + x] || !onGround[y * kSize + x]) continue;
            ++lit;
            if (!dilated(inPolygon, x, y)) ++outside;
            if (inInterior[y * kSize + x]) {
                ++interiorLit;
                if (!nearItems[y * kSize + x]) ++interiorOff;
                if (coloured(pixels[y * kSize + x], &red, &green)) ++interiorColoured;
            }
        }
    EXPECT_GT(lit, 200u);
    EXPECT_EQ(outside, 0u);
    EXPECT_GT(interiorLit, 100u);
    EXPECT_LE(interiorOff * 20, interiorLit);  // at least 95 % on the items
    // Unfaded sprites carry the texture's colours, not the white placeholder:
    // nearly every interior sprite pixel is red, green or their mix, and both
    // halves of the texture show.
    EXPECT_GE(interiorColoured * 10, interiorLit * 9);
    EXPECT_GT(red * 10, interiorLit);
    EXPECT_GT(green * 10, interiorLit);

    MapSetPref(MAP_PREF_REFLECTION, 2);
    MapUnload();
    MapShutdown();
    TrnShutdown();
    for (int i = 0; i < 4; ++i) {
        HandleClose(g[i]);
        HandleClose(m[i]);
    }
    HandleClose(polygon);
    HandleClose(interior);
    HandleClose(onItems);
    HandleClose(ground);
    MapMuteSoundShutdown();
    ModelShutdown();  // the sprite's model data holds its geometry
    GrDx9TestShutdown(dev);
    MapArchiveFileClose(archive, path);
}

}  // namespace
