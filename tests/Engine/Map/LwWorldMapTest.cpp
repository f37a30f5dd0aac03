// The local world's two maps (tools/mapbuild/worldmaps.py) read back by the
// client: each packed map is expanded with the real terrain and zones
// installed, its packed prop models served from the archive, and loaded.
// The terrain's decoded heights and texture ids must match the builder's
// answers at a grid of samples (its own transform of the coefficients it
// wrote), and every chunk the map describes must arrive with its records.
#include <cmath>
#include <bit>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Engine/Map/Env.h"
#include "Engine/Map/MapOcc.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/MapSound.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/Map/Zn.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/Model.h"
#include "MapTestFixture.h"
#include "PathTestFixture.h"

namespace {

struct WorldExpect {
    std::map<std::string, int> counts;
    int route[4] = {};
    struct Sample {
        uint32_t x, y;
        int z, texture;
    };
    std::vector<Sample> samples;
    struct Shade {
        uint32_t x, y, shadowed;
    };
    std::vector<Shade> shades;
};

WorldExpect ReadExpect(const std::string& name) {
    WorldExpect e;
    std::ifstream in(std::string(ZV_WORLD_FIXTURES) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "sample") {
            WorldExpect::Sample p{};
            s >> p.x >> p.y >> p.z >> p.texture;
            e.samples.push_back(p);
        } else if (key == "shade") {
            WorldExpect::Shade p{};
            s >> p.x >> p.y >> p.shadowed;
            e.shades.push_back(p);
        } else if (key == "route") {
            s >> e.route[0] >> e.route[1] >> e.route[2] >> e.route[3];
        } else {
            s >> e.counts[key];
        }
    }
    return e;
}

std::vector<uint8_t> WorldFile(const std::string& name) {
    return MapFixtureFile(ZV_WORLD_FIXTURES, name);
}

class LwWorldMapTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        // The packed prop and zone models the expansion reads (file ids of
        // worldmaps.py's MODEL_IDS, in the order of its table).
        const char* models[] = {"pine",        "oak",   "rock-big", "rock-small", "ruin-wall",
                                "ruin-pillar", "house", "wall",     "tower",      "crate",
                                "lamp",        "tuft",  "bush",     "stone"};
        for (uint32_t i = 0; i < 14; ++i)
            Put(0x3A20 + i, WorldFile(std::string("prop-") + models[i] + "-packed.mdl"), 0);
        // The grass field's groundcover sprite, which the zones' import loads.
        Put(0x3A2E, WorldFile("sprite-grass-packed.mdl"), 0);
        const char* grounds[] = {"grass", "rock", "sand", "dirt", "paving"};
        for (uint32_t i = 0; i < 5; ++i)
            Put(0x3A10 + i, WorldFile(std::string("ground-") + grounds[i] + ".dds"), 0);
    }
    void TearDown() override {
        // The sprite's model record stays cached (idle) after the zones'
        // import; the model engine frees it before the graphics ids end.
        MapUnload();
        ModelShutdown();
        MapTest::TearDown();
        TrnShutdown();
        GrMatConstShutdown();  // the terrain's light constants of a drawn frame
    }

    // Expands and loads the packed map; checks what both maps share.
    Map* Expand(const char* file, const char16_t* name, const WorldExpect& e) {
        Array<uint8_t> out;
        EXPECT_EQ(Bloat(WorldFile(file), name, &out), 1u) << file;
        Map* map = Load(std::vector<uint8_t>(out.begin(), out.end()), name);
        EXPECT_NE(map, nullptr) << file;
        if (!map) return nullptr;
        EXPECT_EQ(MapLogCount("Creating default map"), 0);
        EXPECT_EQ(MapLogCount("failed to load"), 0) << "a ground picture the terrain refused";
        const uint32_t cells = uint32_t(e.counts.at("cells"));
        EXPECT_EQ(map->rect.maxX - map->rect.minX, float(96 * cells));
        Terrain* t = map->terrain;
        EXPECT_NE(t, nullptr);
        if (t) {
            EXPECT_EQ(t->width, cells);
            EXPECT_EQ(t->height, cells);
            EXPECT_EQ(t->tex.textureCount, uint32_t(e.counts.at("textures")));
            std::map<int, int> used;
            for (const WorldExpect::Sample& s : e.samples) {
                EXPECT_EQ(*t->map.heights.Cell(s.x, s.y), float(s.z)) << s.x << ", " << s.y;
                EXPECT_EQ(*t->map.textureIds.Cell(s.x, s.y), s.texture) << s.x << ", " << s.y;
                ++used[s.texture];
            }
            EXPECT_EQ(used.size(), size_t(e.counts.at("textures")))
                << "every ground texture shows somewhere";
            // The tile shadows: every tile's mask decodes (the light maps
            // decode them), its cells' shadow bits and its mask's samples are
            // the builder's (8 x 8 samples a cell inside a border of 8).
            const TileShadowSet& set = t->map.shadows;
            std::vector<std::vector<uint8_t>> masks(set.tilesAcross * set.tilesDown);
            uint32_t shadowed = 0;
            for (uint32_t i = 0; i < masks.size(); ++i) {
                masks[i].assign(kTrnShadowMaskBytes, 0);
                EXPECT_EQ(TileShadowSetDecodeTile(&set, i % set.tilesAcross, i / set.tilesAcross,
                                                  masks[i].data()),
                          1u)
                    << "tile " << i << "'s shadow mask";
                for (uint32_t b = 0; b < 128; ++b)
                    shadowed += uint32_t(std::popcount(set.blocks[set.records[i].block + b]));
            }
            EXPECT_EQ(shadowed, uint32_t(e.counts.at("shadowed")));
            for (const WorldExpect::Shade& c : e.shades) {
                const std::vector<uint8_t>& m = masks[(c.y / 32) * set.tilesAcross + c.x / 32];
                EXPECT_EQ(m[(8 + 8 * (c.y % 32)) * 34 + 1 + c.x % 32], c.shadowed ? 0xFF : 0)
                    << "the shadow of cell " << c.x << ", " << c.y;
            }
        }
        EXPECT_NE(map->props, nullptr);
        if (map->props) {
            EXPECT_EQ(PropsGetCount(map->props), uint32_t(e.counts.at("props")));
        }
        EXPECT_NE(map->sight, nullptr);
        EXPECT_NE(map->environment, nullptr);
        if (map->environment) {
            auto* env = static_cast<EnvState*>(map->environment);
            EXPECT_EQ(env->zones.Count(), uint32_t(e.counts.at("env_zones")));
        }
        EXPECT_NE(map->sound, nullptr);
        if (map->sound) {
            EXPECT_EQ(map->sound->emitters.Count(), uint32_t(e.counts.at("sounds")));
            EXPECT_NE(map->sound->defaults.nameA, nullptr) << "an ambience plays by default";
        }
        EXPECT_NE(map->light, nullptr);
        if (map->light) {
            EXPECT_EQ(map->light->lights.Count(), uint32_t(e.counts.at("lights")));
        }
        EXPECT_NE(map->occluders, nullptr);
        if (map->occluders) {
            EXPECT_EQ(map->occluders->occluders.Count(), uint32_t(e.counts.at("occluders")));
        }
        // The path map built from the collision chunk routes between the
        // builder's two points.
        EXPECT_NE(map->path, nullptr);
        if (map->path) {
            PathPoint route[64];
            uint32_t n = 0;
            const PathPoint from{float(e.route[0]), float(e.route[1]), 0, nullptr};
            PathFindPath(map->path, from, {float(e.route[2]), float(e.route[3]), 0, nullptr}, 1e7f,
                         64, &n, route);
            EXPECT_GE(n, 1u);
            if (n) {
                EXPECT_EQ(route[n - 1].x, float(e.route[2]));
                EXPECT_EQ(route[n - 1].y, float(e.route[3]));
            }
        }
        return map;
    }
};

TEST_F(LwWorldMapTest, OutpostReadsBackWithItsWallsAndSquare) {
    const WorldExpect e = ReadExpect("outpost.expect");
    Map* map = Expand("outpost-packed.map", u"outpost", e);
    ASSERT_NE(map, nullptr);
    // The walls keep walkers inside: from the square's middle to a point
    // just outside the east wall the route leaves through the gate (y =
    // +1280, |x| < 256), so it is longer than the straight line.
    PathPoint route[64];
    uint32_t n = 0;
    const PathPoint from{0, 0, 0, nullptr};
    PathFindPath(map->path, from, {1500, 0, 0, nullptr}, 1e7f, 64, &n, route);
    ASSERT_GE(n, 2u);
    EXPECT_GT(PathTestRouteLength(from, route, n), 2 * 1280.0);
    MapFree(map);
}

TEST_F(LwWorldMapTest, AreaReadsBackWithLakeZonesAndSky) {
    const WorldExpect e = ReadExpect("area.expect");
    Map* map = Expand("area-packed.map", u"area", e);
    ASSERT_NE(map, nullptr);
    EXPECT_GE(PropsGetCount(map->props), 30u);
    EXPECT_NE(map->zones, nullptr);
    if (map->zones) {
        EXPECT_EQ(map->zones->set.zones.Count(), uint32_t(e.counts.at("zones")));
    }
    EXPECT_NE(map->water, nullptr);
    EXPECT_NE(map->shore, nullptr);
    auto* env = static_cast<EnvState*>(map->environment);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(EnvGetWaterLevel(env), 0.0f);
    // Hills rise to the north (up is -z) and the lake's floor lies under
    // the water: the heights span both sides of the surface.
    const Terrain* t = map->terrain;
    ASSERT_NE(t, nullptr);
    float lowest = 0, highest = 0;
    for (uint32_t y = 0; y < t->height; y += 4)
        for (uint32_t x = 0; x < t->width; x += 4) {
            lowest = std::max(lowest, *t->map.heights.Cell(x, y));
            highest = std::min(highest, *t->map.heights.Cell(x, y));
        }
    EXPECT_GT(lowest, 100.0f) << "a lake floor under the surface";
    EXPECT_LT(highest, -600.0f) << "hills";
    MapFree(map);
}

// The area as the game view draws it: loaded as the current map, a frame
// from its start point looking over the woods. Every model of the scene,
// the zones' plants and rocks among them, is drawn through the camera.
TEST_F(LwWorldMapTest, AreaDrawsItsZonesAndPropsThroughTheCamera) {
    Array<uint8_t> out;
    ASSERT_EQ(Bloat(WorldFile("area-packed.map"), u"area", &out), 1u);
    const std::u16string name = Put(0x3A01, std::vector<uint8_t>(out.begin(), out.end()), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    ASSERT_NE(MapGetCurrent(), nullptr);
    const Vector3 eye{-4300, 4300, -900}, target{-3300, 3300, -300}, up{0, 0, -1};
    // The game view's camera: the sight rows are cut to its frustum.
    const float rect[4] = {-30000.0f, -30000.0f, 30000.0f, 30000.0f};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 30000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    Vector3 dir{};
    Array<HHandle> scene;
    uint32_t flag = 0;
    uint8_t colour[4] = {};
    // A few frames: the terrain and zones bring their area in.
    for (int i = 0; i < 8; ++i) {
        MapUpdate(&eye, &target, 0.02f, &up, &dir);
        scene.SetCount(0);
        MapDraw(&scene, nullptr, 0.02f, &flag, colour);
    }
    Array<HHandle> zoned;
    ZnRender(MapGetCurrent()->zones, 0, 0.0f, 0.0f, MapGetCurrent()->frameCount, &zoned);
    EXPECT_GT(zoned.Count(), 10u) << "the zones put no plants or rocks in sight";
    // The chunks' light maps took their shadows from the stored masks.
    EXPECT_EQ(MapLogCount("Shadow decompression failure"), 0);
    zoned.Free();
    EXPECT_GT(scene.Count(), 10u);
    uint32_t without = 0;
    for (HHandle h : scene) without += GrModelResolve(h)->camera ? 0u : 1u;
    EXPECT_EQ(without, 0u) << "scene models without a camera";
    scene.Free();
}

}  // namespace
