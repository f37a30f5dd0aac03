// The map's query facade over a loaded map: altitudes and their clamping,
// path lengths, straight moves and routes over the map's own path data,
// rays against the terrain, and the map's values.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/MapQuery.h"
#include "Engine/Map/Trn.h"
#include "../PathTestFixture.h"
#include "MapStandInFixture.h"

namespace {

// What the terrain's altitude query was asked, and its answer: z = -(x + 2y) / 100.
struct AltitudeProbe {
    float query[3];
    uint32_t calls;
    uint32_t fail;
    float failAltitude;
};
AltitudeProbe g_probe;

uint32_t pProbeAltitude(const float q[3], float* altitude, Vector3* normal) {
    g_probe.query[0] = q[0], g_probe.query[1] = q[1], g_probe.query[2] = q[2];
    ++g_probe.calls;
    if (g_probe.fail) {
        *altitude = g_probe.failAltitude;
        return 0;
    }
    *altitude = -(q[0] + 2.0f * q[1]) / 100.0f;
    if (normal) *normal = Vector3{0.6f, 0.0f, -0.8f};
    return 1;
}

// A terrain wall: every ray meets it 30 units from its origin.
uint32_t pWallAt30(const Vector3*, const Vector3*, float* distance) {
    if (*distance <= 30.0f) return 0;
    *distance = 30.0f;
    return 1;
}

class MapQueryTest : public MapStandInTest {
protected:
    // The path writer's "bands" field (1800 x 900 with two holes) on a
    // 3072 x 3072 map, with the recording terrain.
    void LoadBands() {
        StandIn().altitude = pProbeAltitude;
        g_probe = {};
        const std::u16string name = Put(0x7001, PathFixtureBytes("bands.map"), 1);
        ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
        ASSERT_EQ(MapLogCount("failed to load"), 0);
        MapLogLines().clear();
    }
};

TEST_F(MapQueryTest, AltitudeClampsPointsOffTheMapAndKeepsTheTerrainOnPropPlanes) {
    LoadBands();
    struct Case {
        const char* name;
        float x, y;
        uint32_t plane;
        float queryX, queryY;  // where the terrain is asked
        int logged;
        uint32_t result;
    } cases[] = {
        {"inside", 100, 200, 0, 100, 200, 0, 1},
        {"on the right edge", 3072, 200, 0, 3072, 200, 0, 1},
        {"half a unit right", 3072.5f, 200, 0, 3071, 200, 1, 1},
        {"below the bottom", 10, -40, 0, 10, 1, 1, 1},
        {"in the top corner", 3100, 3100, 0, 3071, 3071, 1, 1},
        // The props answer no plane altitude: the terrain's stays and the result is 0.
        {"prop plane", 100, 200, 1, 100, 200, 0, 0},
    };
    for (const Case& c : cases) {
        MapLogLines().clear();
        const MapPoint p = {c.x, c.y, c.plane};
        float altitude = 5.0f;
        Vector3 normal = {};
        EXPECT_EQ(MapQueryAltitude(&p, &altitude, -300.0f, &normal), c.result) << c.name;
        EXPECT_EQ(g_probe.query[0], c.queryX) << c.name;
        EXPECT_EQ(g_probe.query[1], c.queryY) << c.name;
        EXPECT_EQ(g_probe.query[2], -300.0f) << c.name;
        EXPECT_FLOAT_EQ(altitude, -(c.queryX + 2 * c.queryY) / 100) << c.name;
        const float nx = c.plane ? 0.0f : 0.6f, nz = c.plane ? -1.0f : -0.8f;
        EXPECT_EQ(normal.x, nx) << c.name;
        EXPECT_EQ(normal.z, nz) << c.name;
        EXPECT_EQ(MapLogCount("MapQueryAltitude() invalid params point="), c.logged) << c.name;
    }
    // The line names the point and the rectangle.
    MapLogLines().clear();
    const MapPoint off = {3072.5f, 200, 0};
    MapGetAltitude(&off, 0.0f);
    EXPECT_EQ(MapLogCount("point=(3072.500000,200.000000,0) "
                          "mapRect=(0.000000,0.000000,3072.000000,3072.000000)"),
              1);
    // A failed terrain query gives altitude 0 and no result.
    g_probe.fail = 1;
    g_probe.failAltitude = -70.0f;
    const MapPoint p = {100, 200, 0};
    float altitude = 3.0f;
    EXPECT_EQ(MapQueryAltitude(&p, &altitude, 0.0f, nullptr), 0u);
    EXPECT_EQ(altitude, 0.0f);
    EXPECT_EQ(MapGetAltitude(&p, -500.0f), 0.0f);
}

TEST_F(MapQueryTest, OverFlatGroundAtZero) {
    // The recorder's flat ground at 0.
    const std::u16string name = Put(0x7002, PathFixtureBytes("bands.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    const MapPoint p = {100, 200, 0};
    float altitude = -42.0f;
    Vector3 normal = {1, 1, 1};
    EXPECT_EQ(MapQueryAltitude(&p, &altitude, 0.0f, &normal), 1u);
    EXPECT_EQ(altitude, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);
    MapGetSurfaceNormal(&p, &normal, 0.0f);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.z, -1.0f);
    // A ray from 100 above the ground to 100 below meets it half way.
    const Vector3 from = {10, 10, -100}, to = {10, 10, 100};
    float fraction = 1.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, MAP_TRACE_TERRAIN, &fraction, 0.0f), 1u);
    EXPECT_FLOAT_EQ(fraction, 0.5f);
    // Without the terrain bit, or from a point to itself, nothing is traced.
    EXPECT_EQ(MapTraceRay(&from, &to, 8, &fraction, 0.0f), 0u);
    EXPECT_EQ(MapTraceRay(&from, &from, MAP_TRACE_TERRAIN, &fraction, 0.0f), 0u);
    // A ray above the ground never meets it.
    const Vector3 high = {500, 10, -100};
    EXPECT_EQ(MapTraceRay(&from, &high, MAP_TRACE_TERRAIN, &fraction, 0.0f), 0u);
}

TEST_F(MapQueryTest, RaysUseTheTerrainsIntersection) {
    LoadBands();
    StandIn().ray = pWallAt30;
    const Vector3 from = {0, 0, -50}, to = {0, 120, -50};
    float fraction = 1.0f;
    EXPECT_EQ(MapTraceRay(&from, &to, 28, &fraction, 0.0f), 1u);
    EXPECT_FLOAT_EQ(fraction, 0.25f);  // 30 of 120
    // A segment shorter than the wall's distance misses it.
    const Vector3 near = {0, 20, -50};
    EXPECT_EQ(MapTraceRay(&from, &near, 28, &fraction, 0.0f), 0u);
    float distance = 1000.0f;
    const Vector3 dir = {0, 1, 0};
    EXPECT_EQ(MapIntersectTerrain(&from, &dir, &distance), 1u);
    EXPECT_EQ(distance, 30.0f);
}

TEST_F(MapQueryTest, PathLengthIsStraightNearbyAndSearchedAroundHoles) {
    LoadBands();
    struct Case {
        const char* name;
        PathPoint a, b;
        float max;
        uint32_t straight;
        float expected, tolerance;
    } cases[] = {
        // Half a unit apart: the straight distance without a search, even
        // when the limit is smaller (the cap is max + 1 = 1.2).
        {"half a unit", {100, 100, 0, nullptr}, {100.5f, 100, 0, nullptr}, 50, 0, 0.5f, 0.003f},
        {"under the cap", {100, 100, 0, nullptr}, {100.5f, 100, 0, nullptr}, 0.2f, 0, 0.5f, 0.003f},
        {"capped straight", {750, 800, 0, nullptr}, {750, 400, 0, nullptr}, 100, 1, 101, 0},
        // Around the slanted hole, either way: |(150, 100)| + |(50, 200)| + |(100, 100)|
        // = 180.278 + 206.155 + 141.421 = 527.854 (the table square root is within 0.4%).
        {"around the hole",
         {750, 800, 0, nullptr},
         {750, 400, 0, nullptr},
         10000,
         0,
         527.854f,
         2.2f},
        {"either order", {750, 400, 0, nullptr}, {750, 800, 0, nullptr}, 10000, 0, 527.854f, 2.2f},
        {"limited", {750, 800, 0, nullptr}, {750, 400, 0, nullptr}, 300, 0, 301, 0},
        {"straight only", {750, 800, 0, nullptr}, {750, 400, 0, nullptr}, 10000, 1, 400, 1.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MapQueryPathLength(&c.a, &c.b, c.max, c.straight), c.expected, c.tolerance)
            << c.name;
}

TEST_F(MapQueryTest, TraceMoveAndFindPath) {
    LoadBands();
    PathPoint out[16];
    uint32_t n = 99;
    // A zero move returns exactly the start.
    const PathPoint start = {750, 800, 0, nullptr};
    const float still[2] = {0, 0};
    MapTraceMove(&start, still, 0, 16, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].x, 750.0f);
    EXPECT_EQ(out[0].y, 800.0f);
    EXPECT_EQ(out[0].trapezoid, nullptr);
    // Straight down toward the hole, stopping at its top edge (y 700).
    const float down[2] = {0, -500};
    MapTraceMove(&start, down, 1, 16, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_NEAR(out[0].y, 700.0f, 0.01f);
    // In plain sight the route is the target itself.
    const PathPoint from = {100, 800, 0, nullptr}, to = {1500, 750, 0, nullptr};
    MapFindPath(&from, &to, 10000, 16, &n, out);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(out[0].x, 1500.0f);
    EXPECT_EQ(out[0].y, 750.0f);
    // Behind the hole: a searched route around a corner, ending on the target.
    const PathPoint below = {750, 400, 0, nullptr};
    MapFindPath(&start, &below, 10000, 16, &n, out);
    ASSERT_GE(n, 2u);
    EXPECT_EQ(out[n - 1].x, 750.0f);
    EXPECT_EQ(out[n - 1].y, 400.0f);
    EXPECT_EQ(out[0].y, 700.0f);
    // Walkability and the path map.
    const MapPoint hole = {700, 600, 0}, field = {300, 600, 0};
    EXPECT_EQ(MapIsPointWalkable(&hole), 0u);
    EXPECT_EQ(MapIsPointWalkable(&field), 1u);
    EXPECT_EQ(MapIsPointOnPathMap(&hole), 0u);
    EXPECT_EQ(MapIsPointOnPathMap(&field), 1u);
    EXPECT_EQ(MapIsPathValid(), 1u);
}

TEST_F(MapQueryTest, MapValues) {
    // Without a map there is no environment texture.
    EXPECT_EQ(MapGetEnvironmentTexture(1), nullptr);
    EXPECT_EQ(MapGetCharacterCubeMap(1), nullptr);
    LoadBands();
    MapRect r = {};
    EXPECT_EQ(MapGetRect(&r), &r);
    EXPECT_EQ(r.minX, 0.0f);
    EXPECT_EQ(r.maxX, 3072.0f);
    EXPECT_EQ(r.maxY, 3072.0f);
    float size[2];
    MapGetTerrainCellSize(size, 0);
    EXPECT_EQ(size[0], 3072.0f);
    EXPECT_EQ(size[1], 3072.0f);
    MapGetTerrainCellSize(size, 1);
    EXPECT_EQ(size[0], 96.0f);
    // The map has no cube map samples: no character cube; the grey default.
    EXPECT_EQ(MapGetEnvironmentTexture(1), nullptr);
    const Vector3 at = {1, 2, 3};
    EXPECT_NE(MapGetCubeMap(&at), nullptr);
    // The terrain switches reach the terrain.
    StandIn().calls.clear();
    MapSetTerrainRange(2);
    MapSetTerrainFlag(0);
    EXPECT_EQ(StandIn().calls, (std::vector<std::string>{"trnSetRangeMode 2", "trnSetDisplay 0"}));
}

// The path map's walkable-area texture: a mask the size of the texture
// marks its nonzero cells in full red (RGB 565 bits 11-15); a smaller one is
// box-filtered into the next power of two of its larger side, each texel the
// area-weighted mean of the cells it covers scaled to 0..15 (values from an
// independent computation over exact fractions).
TEST_F(MapQueryTest, ThePathOverlaysPixelsMarkTheCellsOffTheGround) {
    uint32_t side = 0;
    Array<uint16_t> px;
    const uint8_t square[4] = {1, 0, 0, 1};
    const uint32_t two[2] = {2, 2};
    MapPathOverlayPixels(two, square, &side, &px);
    EXPECT_EQ(side, 2u);
    ASSERT_EQ(px.Count(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(px.Data(), px.Data() + 4),
              (std::vector<uint16_t>{0xF800, 0, 0, 0xF800}));
    const uint8_t mask[6] = {1, 0, 1, 0, 1, 1};
    const uint32_t wide[2] = {3, 2};
    MapPathOverlayPixels(wide, mask, &side, &px);
    EXPECT_EQ(side, 4u);
    const std::vector<uint16_t> expected = {0x7800, 0x2800, 0x2800, 0x7800, 0x7800, 0x2800,
                                            0x2800, 0x7800, 0x0000, 0x5000, 0x7800, 0x7800,
                                            0x0000, 0x5000, 0x7800, 0x7800};
    ASSERT_EQ(px.Count(), 16u);
    EXPECT_EQ(std::vector<uint16_t>(px.Data(), px.Data() + 16), expected);
}

// The debug switches over a loaded map: the path overlay is laid over the
// terrain and shown, then taken away; the terrain's display switch flips.
TEST_F(MapQueryTest, ThePathOverlayAndTheTerrainSwitchReachTheTerrain) {
    const std::u16string name = Put(0x7001, PathFixtureBytes("bands.map"), 1);
    ASSERT_EQ(MapLoad(name.c_str(), 0, nullptr, 0), 1u);
    StandIn().calls.clear();
    MapTogglePathOverlay();
    EXPECT_EQ(StandIn().calls,
              (std::vector<std::string>{"trnSetOverlayTexture", "trnShowOverlay 1"}));
    EXPECT_EQ(MapGetCurrent()->pathOverlayShown, 1u);
    StandIn().calls.clear();
    MapTogglePathOverlay();
    MapToggleTerrainFlag();
    EXPECT_EQ(StandIn().calls, (std::vector<std::string>{"trnShowOverlay 0", "trnToggleDisplay"}));
    EXPECT_EQ(MapGetCurrent()->pathOverlayShown, 0u);
}

// The environment's rows answer from the map's environment, and nothing
// (zeros) without a map.
TEST_F(MapQueryTest, TheEnvironmentRowsReadTheMapsEnvironment) {
    EnvLightGroup none{};
    none.ambientIntensity = 7.0f;
    MapGetLight(0, &none);
    EXPECT_EQ(none.ambientIntensity, 0.0f);
    EXPECT_EQ(MapGetWaterKind(), 0u);
    EXPECT_EQ(MapGetWaterLevel(), 0.0f);
    LoadBands();
    const auto* env = static_cast<const EnvState*>(MapGetCurrent()->environment);
    ASSERT_NE(env, nullptr);
    EnvLightGroup want{}, got{};
    for (uint32_t which : {0u, 1u}) {
        EnvGetLight(env, which, &want);
        MapGetLight(which, &got);
        EXPECT_EQ(std::memcmp(want.ambientColour, got.ambientColour, 3), 0) << which;
        EXPECT_EQ(want.ambientIntensity, got.ambientIntensity) << which;
        EXPECT_EQ(want.sunElevation, got.sunElevation) << which;
    }
    EXPECT_EQ(MapGetWaterKind(), EnvGetWaterKind(env));
    MapSelectLightZone(2);
    MapSelectLightZone(0);
}

}  // namespace
