// The shore: the chunk (tools/mapbuild/mapbuild.py SHORE_CHAINS), the strip
// geometry of open and closed chains, the waves, the light, the tile window
// and the strips the map draws with its water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Engine/Map/MapShore.h"
#include "Engine/Map/MapWater.h"
#include "MapTestFixture.h"

namespace {

const char16_t kTextures[] = u"surf.tex\0foam.tex\0";
const MapRect kRect{0.0f, 0.0f, 30720.0f, 30720.0f};  // 10 x 10 tiles

class MapShoreTest : public MapTest {
protected:
    void TearDown() override {
        ShoreDestroy(m_shore);
        WaterShutdown();
        MapTest::TearDown();
    }
    Shore* Import(const std::string& name) {
        const std::vector<uint8_t> b = MapFixture(name);
        return ShoreImport(&kRect, uint32_t(b.size()), b.data(), kTextures);
    }
    Shore* m_shore = nullptr;
};

ShrChain Chain(uint32_t flags, float depth, float opacity, std::vector<Vector2> points) {
    ShrChain c{};
    c.flags = flags;
    c.depth = depth;
    c.opacity = opacity;
    for (const Vector2& p : points) c.points.Append(p);
    return c;
}

std::u16string ChainTexture(const ShrChain* c) { return std::u16string(c->texture.Data()); }

TEST_F(MapShoreTest, ChunkGivesTheChains) {
    m_shore = Import("shore-basic.bin");
    ASSERT_NE(m_shore, nullptr);
    ASSERT_EQ(m_shore->chains.Count(), 2u);
    const ShrChain* open = m_shore->chains[0];
    EXPECT_EQ(open->flags, 0u);
    EXPECT_EQ(open->depth, 11.0f);
    EXPECT_EQ(open->opacity, 0.5f);
    EXPECT_EQ(open->frequency, 2.0f);
    EXPECT_EQ(open->points.Count(), 3u);
    EXPECT_EQ(ChainTexture(open), u"surf.tex");
    EXPECT_EQ(open->bounds.minX, 0.0f);
    EXPECT_EQ(open->bounds.maxX, 2000.0f);
    EXPECT_EQ(open->bounds.minY, 100.0f);
    const ShrChain* closed = m_shore->chains[1];
    EXPECT_EQ(closed->flags, 1u);
    EXPECT_EQ(ChainTexture(closed), u"foam.tex");
    EXPECT_EQ(closed->bounds.maxY, 400.0f);
    ShoreDestroy(m_shore);
    // A chain of one point and one whose texture index lies beyond the names
    // are dropped with a line each; the others stay.
    m_shore = Import("shore-skips.bin");
    ASSERT_NE(m_shore, nullptr);
    EXPECT_EQ(m_shore->chains.Count(), 2u);
    EXPECT_EQ(MapLogCount("Shore: chain"), 2);
}

TEST_F(MapShoreTest, MalformedChunksAreRefused) {
    for (const char* name :
         {"shore-v2.bin", "shore-magic.bin", "shore-no-end.bin", "shore-end-past.bin",
          "shore-opacity.bin", "shore-truncated.bin", "shore-count.bin", "shore-points.bin"}) {
        EXPECT_EQ(Import(name), nullptr) << name;
    }
    // No payload at all is refused as well (a chunk without data).
    EXPECT_EQ(ShoreImport(&kRect, 0, nullptr, kTextures), nullptr);
}

TEST_F(MapShoreTest, OpenChainStripFadesAtBothEnds) {
    // Two points inside one tile, texture 128 x 128: the strip is
    // W = 6/7 x 128 = 109.714 wide along the normal (0, 1) of (1000, 0), the
    // outer edge at z (11 - 1) / 2 = 5, the shore side at 10; u at the end is
    // 1000 x 7/6 / 128 = 9.11458. Both shore-side ends of an open chain are
    // transparent, so the one quad is fully transparent.
    const ShrChain c = Chain(0, 11.0f, 0.5f, {{0, 0}, {1000, 0}});
    const MapRect tile{-100, -100, 2900, 2900};
    const uint32_t tex[2] = {128, 128};
    Array<ShrVertex> v;
    Array<uint16_t> ix;
    ShoreBuildStrip(&c, &tile, tex, &v, &ix);
    ASSERT_EQ(v.Count(), 4u);
    ASSERT_EQ(ix.Count(), 6u);
    const uint16_t quad[6] = {0, 3, 1, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ix[i], quad[i]);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_NEAR(v[0].y, 109.714287f, 1e-3f);
    EXPECT_EQ(v[0].z, 5.0f);
    EXPECT_EQ(v[1].z, 10.0f);
    EXPECT_FLOAT_EQ(v[2].x, 1000.0f);
    EXPECT_NEAR(v[2].u, 9.1145828f, 1e-4f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    for (const ShrVertex& x : v) EXPECT_EQ(x.colour, 0x00FFFFFFu);
}

TEST_F(MapShoreTest, SegmentsBelongToTheTileTheyStartIn) {
    // (0, 100) - (1000, 100) - (2000, 100), opacity 0.5 (alpha 127): tile
    // [-100, 1500) holds segments 0 and 1 (three pairs, the last one where
    // the strip leaves the tile); the tile after it holds nothing, since no
    // segment starts there.
    const ShrChain c = Chain(0, 11.0f, 0.5f, {{0, 100}, {1000, 100}, {2000, 100}});
    const uint32_t tex[2] = {128, 128};
    const MapRect first{-100, 0, 1500, 3072}, next{1500, 0, 3000, 3072};
    Array<ShrVertex> v;
    Array<uint16_t> ix;
    ShoreBuildStrip(&c, &first, tex, &v, &ix);
    ASSERT_EQ(v.Count(), 6u);
    EXPECT_EQ(ix.Count(), 12u);
    EXPECT_EQ(v[1].colour >> 24, 0u);    // first point of an open chain
    EXPECT_EQ(v[3].colour >> 24, 127u);  // floor(0.5 x 255)
    EXPECT_EQ(v[5].colour >> 24, 0u);    // the last point
    EXPECT_FLOAT_EQ(v[4].x, 2000.0f);
    EXPECT_NEAR(v[4].u, 2 * 9.1145828f, 1e-3f);
    // The normal at the middle point sums both segments: still (0, 1).
    EXPECT_FLOAT_EQ(v[2].x, 1000.0f);
    EXPECT_NEAR(v[2].y, 100.0f + 109.714287f, 1e-3f);
    Array<ShrVertex> v2;
    Array<uint16_t> ix2;
    ShoreBuildStrip(&c, &next, tex, &v2, &ix2);
    EXPECT_EQ(v2.Count(), 0u);
}

TEST_F(MapShoreTest, ClosedChainHasNoTransparentEnds) {
    // A closed square of fewer than 8 points uses the two segments next to a
    // point: at (3200, 200) the perpendiculars (0, 200) and (200, 0) give the
    // normal (0.7071, 0.7071). Four segments give five pairs (the strip closes
    // back at the first point) and four quads, every shore side opaque.
    const ShrChain c = Chain(1, 3.0f, 1.0f, {{3200, 200}, {3400, 200}, {3400, 400}, {3200, 400}});
    const MapRect tile{3072, 0, 6144, 3072};
    const uint32_t tex[2] = {128, 128};
    Array<ShrVertex> v;
    Array<uint16_t> ix;
    ShoreBuildStrip(&c, &tile, tex, &v, &ix);
    ASSERT_EQ(v.Count(), 10u);
    EXPECT_EQ(ix.Count(), 24u);
    for (uint32_t i = 1; i < 10; i += 2) EXPECT_EQ(v[i].colour >> 24, 255u) << i;
    const float d = 109.714287f * 0.70710678f;
    EXPECT_NEAR(v[0].x, 3200.0f + d, 1e-2f);
    EXPECT_NEAR(v[0].y, 200.0f + d, 1e-2f);
    EXPECT_FLOAT_EQ(v[8].x, v[0].x);  // the closing pair repeats the first point
    EXPECT_NEAR(v[8].u, 4 * 200 * 1.1666666f / 128, 1e-3f);
    for (uint16_t i : ix) EXPECT_LT(i, v.Count());
}

TEST_F(MapShoreTest, WavesAndLight) {
    struct Case {
        float phase, v, a;
    };
    // Computed apart (Python): p < 0.5: v = 1.0625 sin(pi p) - 1, a = 0.4 (2p)^8 + 0.5;
    // else v = 1.0625 cos(pi/2 (p - 0.5)) - 1, a = 0.9 cos(pi (p - 0.5)).
    const Case cases[] = {{0.0f, -1.0f, 0.5f},
                          {0.25f, -0.2486990f, 0.5015625f},
                          {0.5f, 0.0625f, 0.9f},
                          {0.75f, -0.0183780f, 0.6363961f}};
    for (const Case& c : cases) {
        float v = 0, a = 0;
        ShoreWaveProfile(c.phase, &v, &a);
        EXPECT_NEAR(v, c.v, 1e-5f) << c.phase;
        EXPECT_NEAR(a, c.a, 1e-5f) << c.phase;
    }
    float p[2];
    ShoreWavePhases(1.3, 0.5f, p);  // fmod(2.6, 1) and fmod(3.1, 1)
    EXPECT_NEAR(p[0], 0.6f, 1e-5f);
    EXPECT_NEAR(p[1], 0.1f, 1e-5f);
    ShoreWavePhases(7.0, 0.0f, p);  // a frequency of 0 stands at mid phase
    EXPECT_EQ(p[0], 0.5f);
    EXPECT_EQ(p[1], 0.5f);
    // Light: floor((c2 k2 / 255 + c1 k1 / 255 x dir.z) x 255) per component, at most 255.
    m_shore = ShoreCreate(&kRect);
    const Vector3 half{0, 0, 0.5f}, full{0, 0, 1};
    const uint8_t c1[3] = {200, 100, 0}, c2[3] = {10, 20, 30}, white[3] = {255, 255, 255};
    ShoreSetLight(m_shore, &half, c1, 1.0f, c2, 0.5f);
    EXPECT_EQ(m_shore->map.colour[0], 105);  // 5 + 100
    EXPECT_EQ(m_shore->map.colour[1], 60);   // 10 + 50
    EXPECT_EQ(m_shore->map.colour[2], 15);   // 15 + 0
    ShoreSetLight(m_shore, &full, white, 2.0f, c2, 1.0f);
    EXPECT_EQ(m_shore->map.colour[0], 255);
}

TEST_F(MapShoreTest, WindowFollowsTheCamera) {
    m_shore = ShoreCreate(&kRect);
    EXPECT_EQ(m_shore->map.tilesX, 10);
    struct Case {
        Vector3 camera;
        int32_t window[4];
    };
    const Case cases[] = {
        {{15360, 15360, 0}, {0, 0, 10, 10}},  // tile 5: [0, 10) both ways
        {{100, 100, 0}, {0, 0, 5, 5}},        // the corner: shrinks at the edges
        {{-5000, 40000, 0}, {0, 5, 5, 10}},   // outside: on the edge (tile 0, 10)
        {{20000, 7000, 0}, {1, 0, 10, 7}},    // tile (6, 2)
    };
    for (const Case& c : cases) {
        ShoreUpdate(m_shore, &c.camera, 0.1f, 0.0f);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(m_shore->map.window[i], c.window[i]) << i;
    }
    EXPECT_NEAR(m_shore->map.clock, 0.4, 1e-6);
}

TEST_F(MapShoreTest, MapDrawsTheStripsWithItsWater) {
    // The test map (-6144..6144 x -3072..3072) has a closed shore square
    // around the origin: its first segment starts at (-600, -600), in tile
    // (1, 0), which builds one part (texture size unread: 128 x 128, logged), its
    // model and clone join the scene with the water.
    const std::vector<uint8_t> b = MapFixture("water.map");
    Map* map = Load(b, u"water");
    ASSERT_NE(map, nullptr);
    PropSet(PROP_SLOT_MAP, map);
    // The ground at the water's level, so the water shows.
    ASSERT_NO_FATAL_FAILURE(MapTestSetGround(map, 0.0f));
    ASSERT_NE(map->shore, nullptr);
    ASSERT_NE(map->water, nullptr);
    EXPECT_EQ(static_cast<WaterState*>(map->water)->frameNames.Count(), 32u * 11u);
    const Vector3 eye{0, -1000, -800}, target{0, 0, 0}, up{0, 0, -1};
    Vector3 dir{};
    MapUpdate(&eye, &target, 0.02f, &up, &dir);
    Shore* s = static_cast<Shore*>(map->shore);
    const ShrTile* t = &s->map.grid[(0 - s->map.origin[1]) * 11 + (1 - s->map.origin[0])];
    ASSERT_NE(t->model, nullptr);
    EXPECT_EQ(t->partCount, 1u);
    EXPECT_EQ(MapLogCount("Could not get texture dimensions for shore texture."), 1);
    Array<HHandle> scene;
    uint32_t flag = 0;
    uint8_t colour[4];
    MapDraw(&scene, nullptr, 0.02f, &flag, colour);
    EXPECT_EQ(flag, 1u);
    bool model = false, clone = false, water = false;
    for (HHandle h : scene) {
        model |= h == t->model;
        clone |= h == t->clone;
        water |= h == static_cast<WaterState*>(map->water)->model;
    }
    EXPECT_TRUE(model && clone && water);
    GrDevEndFrame(nullptr);
    MapUnload();
}

}  // namespace
