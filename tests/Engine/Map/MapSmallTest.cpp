// The small chunks: parameters, mission, visibility tiles, collision edges and
// locations.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/rtl/Hash.h"
#include "Engine/Map/MapSmall.h"
#include "MapTestFixture.h"

namespace {

// Feeds fixture payloads to the importers of the small map chunks and checks both the decoded
// values and which damaged or shortened payloads are refused. WithBytes reads the named file and
// hands its size and bytes to a callback, whose answer it passes on. The bytes are gone once it
// returns, so whatever the tests look at afterwards must not point into the payload. Importers
// that return a pointer answer null on refusal and are paired with their own free call; the others
// answer 1 or 0 and fill an object of the caller.
template <class F>
auto WithBytes(const std::string& file, F f) {
    const std::vector<uint8_t> b = MapFixture(file);
    return f(static_cast<uint32_t>(b.size()), b.data());
}

TEST(MapParams, VersionsSizesAndRectangles) {
    struct Case {
        const char* file;
        uint32_t result;
        uint32_t flags;
    };
    // The expected flags carry the version in their top byte: 0x03000020 is version 3 with bit 5
    // (0x20) set. Refused files list 0, which is not compared.
    const Case cases[] = {
        {"params.bin", 1, 0x02000000u},
        {"params-v0.bin", 1, 0x01000005u},  // version 0 becomes 1
        {"params-v3.bin", 1, 0x03000020u},  // version 3 sets bit 5
        {"params-16.bin", 0, 0},
        {"params-inverted.bin", 0, 0},
        {"params-nan.bin", 0, 0},
        {"params-inf.bin", 0, 0},
        {"params-empty.bin", 0, 0},
        {"params-off-grid.bin", 0, 0},
    };
    for (const Case& c : cases) {
        MapParams p{};
        EXPECT_EQ(
            WithBytes(c.file, [&](uint32_t n,
                                  const uint8_t* d) { return MapParamsImport(&p, u"m", n, d); }),
            c.result)
            << c.file;
        if (c.result) {
            EXPECT_EQ(p.paramFlags, c.flags) << c.file;
            // The loaded files share one rectangle with edges on whole 3072-unit tiles: -6144 is
            // two tiles below zero and 3072 one above.
            EXPECT_EQ(p.rect.minX, -6144.0f);
            EXPECT_EQ(p.rect.maxY, 3072.0f);
        }
    }
    // Only the width and height must be whole tiles: a rectangle one tile
    // wide and high whose corners lie half a tile off the grid loads.
    {
        MapParams p{};
        EXPECT_EQ(WithBytes("params-offset.bin",
                            [&](uint32_t n, const uint8_t* d) {
                                return MapParamsImport(&p, u"m", n, d);
                            }),
                  1u);
        // 1536 is half of 3072, and 4608 - 1536 = 3072 makes the width exactly one tile.
        EXPECT_EQ(p.rect.minX, 1536.0f);
        EXPECT_EQ(p.rect.minY, 0.0f);
        EXPECT_EQ(p.rect.maxX, 4608.0f);
        EXPECT_EQ(p.rect.maxY, 3072.0f);
    }
    // A payload of exactly 16 bytes is refused however long the rest would be.
    std::vector<uint8_t> b = MapFixture("params.bin");
    MapParams p{};
    // Only the stated size changes between these three calls, so the refusals come from the length
    // alone: 40 bytes are too few and 41 are enough. The last call must be the successful one,
    // because the guid check below reads what it left in p.
    EXPECT_EQ(MapParamsImport(&p, u"m", 16, b.data()), 0u);
    EXPECT_EQ(MapParamsImport(&p, u"m", 40, b.data()), 0u);
    EXPECT_EQ(MapParamsImport(&p, u"m", 41, b.data()), 1u);
    // The key of a one-character name: 2 x hash("") XOR hash("m").
    EXPECT_EQ(MapParamsNameKey(u"m"), (2u * StrHashIW(u"")) ^ StrHashIW(u"m"));
    // The first guid word comes out XORed with the key of the name given to the import, so the
    // same bytes under another key give another guid.
    EXPECT_EQ(p.guid[0], 0x11111111u ^ MapParamsNameKey(u"m"));
}

TEST(MapMission, ListCutShortKeepsWhatFits) {
    MapMission m;
    ASSERT_EQ(WithBytes("mission-cut.bin",
                        [&](uint32_t n, const uint8_t* d) { return MapMissionImport(&m, n, d); }),
              1u);
    // The lists are independent: the second is empty, yet the third is still read.
    EXPECT_EQ(m.lists[0].Count(), 1u);
    EXPECT_EQ(m.lists[1].Count(), 0u);
    ASSERT_EQ(m.lists[2].Count(), 1u);
    EXPECT_EQ(m.lists[2][0].x, 7.0f);
    EXPECT_EQ(m.lists[2][0].angle, 0.0f);
    // Here a full turn is 254 steps, so 10 steps give about 0.2474 radians. The location records
    // further down divide the turn by 256 instead.
    EXPECT_NEAR(m.lists[0][0].angle, 10 * 6.2831853f / 254, 1e-6f);
    MapMission short_;
    const std::vector<uint8_t> b = MapFixture("mission-cut.bin");
    EXPECT_EQ(MapMissionImport(&short_, 28, b.data()), 0u);
}

class MapVisTest : public ::testing::Test {
protected:
    static MapVisData* Import(const std::string& file) {
        // The tile counts come from this rectangle: 6144 / 3072 = 2 across and 3072 / 3072 = 1
        // down.
        const MapRect rect{0, 0, 6144, 3072};  // 2 x 1 tiles
        return WithBytes(
            file, [&](uint32_t n, const uint8_t* d) { return MapVisDataImport(&rect, n, d); });
    }
};

TEST_F(MapVisTest, RunsOfTheTileStream) {
    MapVisData* vis = Import("vis-runs.bin");
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(vis->tilesAcross, 2u);
    EXPECT_EQ(vis->tilesDown, 1u);
    MapVisCell cells[256];
    // 1000 lies above every height the tile yields, so a cell the stream skips can be told from
    // one it lowers.
    for (MapVisCell& c : cells) c = {1000.0f, 0};
    cells[3].height = 50.0f;  // lower than the tile's value: kept
    const uint32_t tile[2] = {0, 0};
    ASSERT_EQ(MapVisDataGetTile(vis, tile, cells), 1u);
    // base 100, scale -1: byte 3 -> 97 (cells 0-6), byte 0 leaves cells 7-13,
    // byte 9 -> 91 for the rest.
    for (uint32_t i = 0; i < 256; ++i) {
        float expect = i < 7 ? 97.0f : i < 14 ? 1000.0f : 91.0f;
        if (i == 3) expect = 50.0f;
        EXPECT_EQ(cells[i].height, expect) << i;
    }
    // Tile (1, 0) is inside the 2 x 1 grid but has nothing to give, while (2, 0) is past its last
    // column; both answer 0.
    const uint32_t empty[2] = {1, 0};
    const uint32_t outside[2] = {2, 0};
    EXPECT_EQ(MapVisDataGetTile(vis, empty, cells), 0u);
    EXPECT_EQ(MapVisDataGetTile(vis, outside, cells), 0u);
    MapVisDataFree(vis);
}

TEST_F(MapVisTest, DamagedTilesAreRefused) {
    for (const char* file : {"vis-overrun.bin", "vis-short.bin", "vis-bad-offset.bin"}) {
        // The import accepts these files; the damage shows only when the tile is decoded.
        MapVisData* vis = Import(file);
        ASSERT_NE(vis, nullptr) << file;
        MapVisCell cells[256] = {};
        const uint32_t tile[2] = {0, 0};
        EXPECT_EQ(MapVisDataGetTile(vis, tile, cells), 0u) << file;
        MapVisDataFree(vis);
    }
    const std::vector<uint8_t> b = MapFixture("vis-runs.bin");
    const MapRect rect{0, 0, 6144, 3072};
    // A payload one byte short already fails at import, so there is nothing to free.
    EXPECT_EQ(MapVisDataImport(&rect, static_cast<uint32_t>(b.size()) - 1, b.data()), nullptr);
}

TEST(MapColl, PathEdgesOfATriangle) {
    CollSet* set = WithBytes("coll-triangle.bin",
                             [](uint32_t n, const uint8_t* d) { return CollImport(n, d, 1); });
    ASSERT_NE(set, nullptr);
    Array<CollVertex> v;
    Array<Vector2> points;
    CollGetPathEdges(set, &v, &points);
    ASSERT_EQ(v.Count(), 3u);
    EXPECT_EQ(v[0].flags, 0u);
    EXPECT_EQ(v[1].flags, 12u);
    EXPECT_EQ(v[1].id, 32768u);
    EXPECT_EQ(v[2].flags, 2u);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[0].x, 10.0f);
    EXPECT_EQ(points[1].y, 10.0f);
    CollFree(set);

    // An edge opened at a polygon's last point is closed by the next polygon's first.
    set =
        WithBytes("coll-two.bin", [](uint32_t n, const uint8_t* d) { return CollImport(n, d, 1); });
    ASSERT_NE(set, nullptr);
    // Emptied so that the counts below can come only from the second set.
    v.SetCount(0);
    points.SetCount(0);
    CollGetPathEdges(set, &v, &points);
    ASSERT_EQ(v.Count(), 5u);
    EXPECT_EQ(v[2].flags, 20u | 2u);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[1].x, 5.0f);
    CollFree(set);

    EXPECT_EQ(WithBytes("coll-over-total.bin",
                        [](uint32_t n, const uint8_t* d) { return CollImport(n, d, 1); }),
              nullptr);
    // With 0 as the last argument the same valid payload gives a set without polygons rather than
    // null, and it still has to be freed.
    CollSet* empty = WithBytes("coll-triangle.bin",
                               [](uint32_t n, const uint8_t* d) { return CollImport(n, d, 0); });
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->polygons.Count(), 0u);
    CollFree(empty);
}

TEST(MapLoc, PackedRecordsBecomeFloats) {
    // The writer's packed lists: (100, -200, angle 64, size 1000), (-300, 400,
    // 0, 65535) and (7, 8, 128, 2); their expansion converts the positions
    // to floats.
    Array<uint8_t> out;
    ASSERT_EQ(WithBytes("loc-packed.bin",
                        [&](uint32_t n, const uint8_t* d) { return LocBloat(n, d, &out); }),
              1u);
    // The expansion must match the writer's file byte for byte before it serves as input to the
    // import.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), MapFixture("loc-expanded.bin"));
    MapLocations* loc = LocImport(out.Count(), out.Data());
    ASSERT_NE(loc, nullptr);
    ASSERT_EQ(loc->lists[0].Count(), 2u);
    EXPECT_EQ(loc->lists[0][0].x, 100.0f);
    EXPECT_EQ(loc->lists[0][0].y, -200.0f);
    // Angle 64 of 256 steps is a quarter turn, about 1.5708 radians.
    EXPECT_NEAR(loc->lists[0][0].angle, 6.2831853f / 4, 1e-6f);
    // Sizes are scaled by 65535 / 65536, so 65535 becomes about 65534.00; the tolerance of 0.01
    // still tells that from an unscaled 65535.
    EXPECT_NEAR(loc->lists[0][1].size, 65535.0f * 65535.0f / 65536.0f, 0.01f);
    EXPECT_EQ(loc->lists[1][0].x, 7.0f);
    LocFree(loc);

    Array<uint8_t> bad;
    EXPECT_EQ(WithBytes("loc-packed-bad-tag.bin",
                        [&](uint32_t n, const uint8_t* d) { return LocBloat(n, d, &bad); }),
              0u);
    // A refused expansion leaves the output empty, with no partial records.
    EXPECT_EQ(bad.Count(), 0u);
    const std::vector<uint8_t> exp = MapFixture("loc-expanded.bin");
    // Unlike the mission lists, a location chunk that is cut short is refused whole.
    EXPECT_EQ(LocImport(static_cast<uint32_t>(exp.size()) - 3, exp.data()), nullptr);
}

}  // namespace
