// Zones: definitions, model records, the chunk's import and bloat, the
// zones' inside tests and coverage, the item grids and the population.
// Chunks and expected answers come from the zone writer (tools/znbuild).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnChunk.h"
#include "Engine/Map/TrnMap.h"
#include "Engine/Map/ZnTypes.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "MapTestFixture.h"

#ifndef ZV_ZONE_FIXTURES
#error "ZV_ZONE_FIXTURES names the folder of the zone chunks"
#endif

namespace {

std::vector<std::string> ZnLines(const std::string& name) {
    std::ifstream in(std::string(ZV_ZONE_FIXTURES) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

// The map of the zone writer's chunks: (-6144, -3072) to (6144, 3072).
const MapRect kRect = {-6144.0f, -3072.0f, 6144.0f, 3072.0f};

// A list of model names as the map keeps it: names, then an empty one.
struct NameList {
    std::vector<char16_t> chars;
    explicit NameList(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            for (char16_t c : u"model" + std::u16string(1, char16_t(u'a' + i % 26)) +
                                  std::u16string(1, char16_t(u'0' + i / 26 % 10)) + u".mdl")
                chars.push_back(c);
            chars.push_back(0);
        }
        chars.push_back(0);
    }
};

Zones* Import(const std::vector<uint8_t>& bytes, uint32_t names = 8) {
    NameList list(names);
    const char16_t* cursor = list.chars.data();
    Zones* z = ZnImport(&kRect, MAP_FORM_CLIENT, static_cast<uint32_t>(bytes.size()),
                        bytes.empty() ? nullptr : bytes.data(), &cursor);
    return z;
}

class ZnTest : public ::testing::Test {
protected:
    void SetUp() override {
        MapLogLines().clear();
        LogAddSink(&MapLogSink);
    }
    void TearDown() override {
        LogRemoveSink(&MapLogSink);
        MapVisShutdown();
    }
};

}  // namespace

// ---- Definitions and model records ----------------------------------------------------

TEST_F(ZnTest, DefinitionLevelAndFadeStartFollowRadiusAndBand) {
    struct Case {
        float radius;
        uint32_t band;
        uint32_t level;
        float fadeStart;
    };
    // Levels: the smallest L with 9.6 x 2^L above the radius. fadeStart =
    // max(R_L / 2, R_L - band), R = 1920, 4416, 7296, 12288, 15360.
    const Case cases[] = {
        {0.0f, 1, 0, 960.0f},      // max(960, 920)
        {10.0f, 2, 1, 2416.0f},    // max(2208, 2416)
        {10.0f, 0, 1, 3916.0f},    // 4416 - 500
        {20.0f, 7, 2, 6296.0f},    // band 7 acts as 1: 7296 - 1000
        {50.0f, 1, 3, 11288.0f},   // 12288 - 1000
        {100.0f, 2, 4, 13360.0f},  // 15360 - 2000
    };
    for (const Case& c : cases) {
        const uint32_t level = ZnDefLevel(c.radius);
        EXPECT_EQ(level, c.level) << c.radius;
        EXPECT_EQ(ZnDefFadeStart(level, c.band), c.fadeStart) << c.radius << " " << c.band;
    }
}

TEST_F(ZnTest, DefinitionSetReusesFreedIdsLastFirstAndListsSpritesOnce) {
    ZnDefSet set;
    ZnDefSetConstruct(&set);
    const uint32_t band = 1, count = 1, flags = 1;
    const float radius = 4.0f, zero = 0.0f, one = 1.0f;
    const uint8_t pattern = 4;
    auto make = [&](uint32_t id, const char16_t* name) {
        const char16_t* names[1] = {name};
        return ZnDefCreate(&set, ZnDefFields{id, 1, 1, &band, &radius, &zero, &one, &zero, &pattern,
                                             &count, &one, &flags, names});
    };
    ASSERT_NE(make(1, u"Grass.mdl"), nullptr);
    ASSERT_NE(make(2, u"grass.MDL"), nullptr);
    EXPECT_EQ(make(2, u"other.mdl"), nullptr);  // the id is taken
    ZnDefAddRef(set.defs[1]);
    ZnDefAddRef(set.defs[2]);
    Array<const char16_t*> sprites;
    ZnDefSetListSprites(&set, 1, &sprites);
    ASSERT_EQ(sprites.Count(), 1u);
    EXPECT_EQ(std::u16string(sprites[0]), u"Grass.mdl");
    ZnDefRelease(set.defs[1]);
    ZnDefRelease(set.defs[2]);
    ZnDefSetPurge(&set);
    ZoneDef* a = make(0, u"a.mdl");
    ZoneDef* b = make(0, u"b.mdl");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 2u);
    EXPECT_EQ(b->id, 1u);
    EXPECT_EQ(make(0, u"c.mdl")->id, 3u);
    ZnDefSetDestroy(&set);
}

TEST_F(ZnTest, ModelRecordSizesFromShapes) {
    struct Case {
        std::vector<ZnShape> shapes;
        uint32_t flags;
        float radius, height, viewDistance;
        uint32_t exempt;
    };
    // viewDistance = max(2a, b) x 500 / 96 x cot(37.5 degrees) (6.78762),
    // within [3000, 16000].
    const Case cases[] = {
        {{}, 0, 0.0f, 0.0f, 3000.0f, 0},
        {{{0, 100.0f, 300.0f, 0.0f}}, 0, 0.0f, 300.0f, 3000.0f, 0},      // 2036
        {{{0, 1000.0f, 300.0f, 0.0f}}, 64, 0.0f, 300.0f, 13575.25f, 1},  // 2000 x 6.78762
        {{{0, 2000.0f, 300.0f, 0.0f}}, 0, 0.0f, 300.0f, 16000.0f, 0},    // 27150
        {{{0, 500.0f, 40.0f, 0.0f}, {0, 1000.0f, 90.0f, 0.0f}}, 0, 0.0f, 40.0f, 13575.25f, 0},
        {{{0, 500.0f, 40.0f, 0.0f}, {1, 12.0f, 70.0f, 0.0f}}, 0, 12.0f, 70.0f, 6787.62f, 0},
        {{{5, 9.0f, 9.0f, 9.0f}}, 0, 0.0f, 0.0f, 3000.0f, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        ZoneModel m;
        ZnModelApplyShapes(&m, c.shapes.data(), static_cast<uint32_t>(c.shapes.size()), c.flags);
        EXPECT_EQ(m.radius, c.radius) << i;
        EXPECT_EQ(m.height, c.height) << i;
        EXPECT_NEAR(m.viewDistance, c.viewDistance, 1.0f) << i;
        EXPECT_EQ(m.exempt, c.exempt) << i;
    }
}

TEST_F(ZnTest, SpriteRecordsKeepTheFirstOfARepeatedName) {
    ZnModelSet set;
    ZnModelSetConstruct(&set);
    const char16_t* names[3] = {u"A.spr", u"b.spr", u"a.SPR"};
    const uint32_t sizes[3][2] = {{8, 8}, {16, 8}, {64, 64}};
    ZnModelSetSetSprites(&set, 3, names, sizes);
    ZoneSprite* a = ZnModelSetFindSprite(&set, u"a.spr");
    ZoneSprite* b = ZnModelSetFindSprite(&set, u"B.SPR");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->slot, 1u);
    EXPECT_EQ(a->width, 8u);
    EXPECT_EQ(b->slot, 2u);
    EXPECT_EQ(ZnModelSetFindSprite(&set, u"c.spr"), nullptr);
    ZnModelSetDestroy(&set);
}

// ---- The chunk --------------------------------------------------------------------------

TEST_F(ZnTest, ImportKeepsAHundredPointsSkipsMoreAndRoundsAltitudesToEven) {
    const std::vector<uint8_t> bytes = MapZoneFixture("points.zn");
    Zones* z = Import(bytes);
    ASSERT_NE(z, nullptr);
    // 100 points kept, 101 skipped with a line, the zone after them read.
    ASSERT_EQ(z->set.zones.Count(), 2u);
    EXPECT_EQ(z->set.zones[0]->pointCount, 100u);
    EXPECT_EQ(z->set.zones[1]->pointCount, 4u);
    EXPECT_EQ(MapLogCount("Zone vertex count exceeded 100"), 1);
    // 2.5 and 3.5 go to the even neighbours.
    EXPECT_EQ(z->set.zones[0]->altitude, 2.0f);
    EXPECT_EQ(z->set.zones[1]->altitude, 4.0f);
    EXPECT_EQ(z->set.zones[1]->seed, 3u);
    EXPECT_EQ(z->set.zones[0]->def, z->defs.defs[1]);
    EXPECT_EQ(z->defs.defs[1]->refCount, 2u);
    ZnDestroy(z);
}

TEST_F(ZnTest, ZonesOfFewerThanThreePointsAreSkipped) {
    // Expanded: a two-point zone and an empty one before the triangle.
    Zones* z = Import(MapZoneFixture("short-zones.zn"));
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->set.zones.Count(), 1u);
    EXPECT_EQ(z->set.zones[0]->pointCount, 3u);
    EXPECT_EQ(z->set.zones[0]->seed, 1u);
    EXPECT_EQ(MapLogCount("fewer than 3"), 2);
    ZnDestroy(z);

    // Packed: the bloat keeps all three zones, the import of its output only
    // the triangle (seed 4), whose first point is the writer's (100, 100).
    const std::vector<uint8_t> packed = MapZoneFixture("short-zones-packed.zn");
    Array<uint8_t> out;
    ASSERT_EQ(
        ZnBloat(&kRect, MAP_FORM_CLIENT, static_cast<uint32_t>(packed.size()), packed.data(), &out),
        1u);
    ByteReader r(out.Data(), out.Count());
    r.Skip(8);
    for (uint32_t section = 1; section <= 2; ++section) {
        EXPECT_EQ(r.U8(), section);
        r.Skip(r.U32());
    }
    EXPECT_EQ(r.U8(), 3u);
    // count + two points (33 + 16) + none (33) + triangle (33 + 24).
    EXPECT_EQ(r.U32(), 4u + 49u + 33u + 57u);
    EXPECT_EQ(r.U32(), 3u);
    MapLogLines().clear();
    NameList list(1);
    const char16_t* cursor = list.chars.data();
    z = ZnImport(&kRect, MAP_FORM_CLIENT, out.Count(), out.Data(), &cursor);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->set.zones.Count(), 1u);
    const Zone* tri = z->set.zones[0];
    EXPECT_EQ(tri->seed, 4u);
    ASSERT_EQ(tri->pointCount, 3u);
    EXPECT_EQ(z->set.points[tri->firstPoint].x, 100.0f);
    EXPECT_EQ(z->set.points[tri->firstPoint].y, 100.0f);
    EXPECT_EQ(MapLogCount("fewer than 3"), 2);
    ZnDestroy(z);
}

TEST_F(ZnTest, ImportFailsOnEveryCutOfTheChunk) {
    const std::vector<uint8_t> bytes = MapZoneFixture("points.zn");
    EXPECT_EQ(Import({}), nullptr);  // size 0 fails at the header
    for (size_t n = 1; n < bytes.size(); n += (n < 64 ? 1 : 37)) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_EQ(Import(cut), nullptr) << n;
    }
    std::vector<uint8_t> version = bytes;
    version[4] = 11;
    EXPECT_EQ(Import(version), nullptr);
    std::vector<uint8_t> magic = bytes;
    magic[0] ^= 1;
    EXPECT_EQ(Import(magic), nullptr);
}

TEST_F(ZnTest, ImportRefusesDataThatWouldBreakTheZones) {
    for (const std::string& name : ZnLines("bad.txt")) {
        EXPECT_EQ(Import(MapZoneFixture("bad-" + name + ".zn"), 300), nullptr) << name;
    }
    // Too few names in the map's list for the variants.
    EXPECT_EQ(Import(MapZoneFixture("points.zn"), 0), nullptr);
    EXPECT_EQ(MapLogCount("Zones: the map lists too few model names"), 1);
}

TEST_F(ZnTest, SpriteSizeCodesTwoPerByte) {
    Zones* z = Import(MapZoneFixture("sprites3.zn"));
    ASSERT_NE(z, nullptr);
    // Code c: 8 << ((c + 1) / 2) by 8 << (c / 2).
    struct Case {
        const char16_t* name;
        uint32_t slot, width, height;
    };
    const Case cases[] = {
        {u"modela0.mdl", 1, 8, 8}, {u"modelb0.mdl", 2, 64, 32}, {u"modelc0.mdl", 3, 2048, 1024}};
    for (const Case& c : cases) {
        ZoneSprite* s = ZnModelSetFindSprite(&z->models, c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->slot, c.slot);
        EXPECT_EQ(s->width, c.width);
        EXPECT_EQ(s->height, c.height);
    }
    ZnDestroy(z);
    // Without the second size byte the section runs into the next one.
    EXPECT_EQ(Import(MapZoneFixture("sprites3-cut.zn")), nullptr);
}

TEST_F(ZnTest, BloatWritesTheExpandedZonesWithTheirCoverage) {
    const std::vector<uint8_t> packed = MapZoneFixture("triangle-packed.zn");
    Array<uint8_t> out;
    ASSERT_EQ(
        ZnBloat(&kRect, MAP_FORM_CLIENT, static_cast<uint32_t>(packed.size()), packed.data(), &out),
        1u);
    // Walk the expanded sections to the zones.
    ByteReader r(out.Data(), out.Count());
    EXPECT_EQ(r.U32(), ZN_MAGIC);
    EXPECT_EQ(r.U32(), ZN_VERSION);
    EXPECT_EQ(r.U8(), 1u);
    r.Skip(r.U32());
    EXPECT_EQ(r.U8(), 2u);
    r.Skip(r.U32());
    EXPECT_EQ(r.U8(), 3u);
    // count + triangle (33 + 8 x 3 = 57) + 101 points (33 + 808) + box (33 + 32).
    EXPECT_EQ(r.U32(), 4u + 57u + 841u + 65u);
    ASSERT_EQ(r.U32(), 3u);
    std::vector<float> altitudes;
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < 3; ++i) {
        starts.push_back(static_cast<uint32_t>(r.Pos()));
        r.U32();
        r.U8();
        altitudes.push_back(r.F32());
        r.Skip(8ull * r.U32() + 20);
    }
    EXPECT_EQ(starts[1] - starts[0], 57u);
    ASSERT_TRUE(r.Ok());
    // Altitude codes 0, 65535 and 32768: code x 50000 / 65536 - 25000.
    std::map<uint32_t, float> expect;
    for (const std::string& l : ZnLines("triangle-packed.txt"))
        if (l.rfind("altitude ", 0) == 0) {
            std::istringstream in(l.substr(9));
            uint32_t code;
            float value;
            in >> code >> value;
            expect[code] = value;
        }
    EXPECT_EQ(altitudes[0], expect[0]);
    EXPECT_EQ(altitudes[0], -25000.0f);
    EXPECT_FLOAT_EQ(altitudes[1], expect[65535]);
    EXPECT_EQ(altitudes[2], 0.0f);

    // The import of the expansion: the box's raster is the writer's.
    NameList list(4);
    const char16_t* cursor = list.chars.data();
    Zones* z = ZnImport(&kRect, MAP_FORM_CLIENT, out.Count(), out.Data(), &cursor);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->set.zones.Count(), 2u);
    EXPECT_EQ(z->set.zones[0]->altitude, -25000.0f);
    const Zone* box = z->set.zones[1];
    std::string rect, raster;
    for (const std::string& l : ZnLines("triangle-packed.txt")) {
        if (l.rfind("box_rect ", 0) == 0) rect = l.substr(9);
        if (l.rfind("box_raster ", 0) == 0) raster = l.substr(11);
    }
    std::ostringstream got;
    got << box->coverageRect[0] << ' ' << box->coverageRect[1] << ' ' << box->coverageRect[2] << ' '
        << box->coverageRect[3];
    EXPECT_EQ(got.str(), rect);
    std::string hex;
    const uint32_t bytes = static_cast<uint32_t>(raster.size() / 2);
    for (uint32_t i = 0; i < bytes; ++i) {
        char b[3];
        std::snprintf(b, sizeof(b), "%02x", z->set.coverage[box->coverageOffset + i]);
        hex += b;
    }
    EXPECT_EQ(hex, raster);
    ZnDestroy(z);

    // Every cut of the packed chunk is refused.
    for (size_t n = 0; n < packed.size(); n += (n < 80 ? 1 : 29)) {
        Array<uint8_t> o;
        EXPECT_EQ(ZnBloat(&kRect, MAP_FORM_CLIENT, static_cast<uint32_t>(n),
                          n ? packed.data() : nullptr, &o),
                  0u)
            << n;
    }
}

// ---- Zones ------------------------------------------------------------------------------

TEST_F(ZnTest, InsideTestsAgreeWithRayCasting) {
    Zones* z = Import(MapZoneFixture("lshape.zn"));
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->set.zones.Count(), 1u);
    const Zone* zone = z->set.zones[0];
    // The same polygon gives the same tree on every build.
    ZoneSet again;
    ZnZoneSetConstruct(&again, &kRect, 0);
    ZnZoneCreate(&again, 0, zone->pointCount, z->set.points.Data(), 0, 0.0f, ZN_NONE, nullptr);
    ASSERT_EQ(again.nodes.Count(), z->set.nodes.Count());
    for (uint32_t i = 0; i < again.nodes.Count(); ++i) {
        EXPECT_EQ(again.nodes[i].front, z->set.nodes[i].front) << i;
        EXPECT_EQ(again.nodes[i].back, z->set.nodes[i].back) << i;
    }
    ZnZoneSetDestroy(&again);
    int checked = 0;
    for (const std::string& l : ZnLines("lshape.txt")) {
        std::istringstream in(l);
        float p[2];
        int inside;
        in >> p[0] >> p[1] >> inside;
        EXPECT_EQ(ZnZoneContains(&z->set, zone, p), static_cast<uint32_t>(inside))
            << p[0] << "," << p[1];
        EXPECT_EQ(ZnZoneContainsCircle(&z->set, zone, p, 0.0f), static_cast<uint32_t>(inside))
            << p[0] << "," << p[1];
        ++checked;
    }
    EXPECT_GT(checked, 100);
    // Circles: inside the lower arm, across the notch's edge, outside.
    const float a[2] = {0.0f, -200.0f}, b[2] = {300.0f, 150.0f}, c[2] = {400.0f, 500.0f};
    EXPECT_EQ(ZnZoneContainsCircle(&z->set, zone, a, 250.0f), 1u);
    EXPECT_EQ(ZnZoneContainsCircle(&z->set, zone, a, 350.0f), 0u);  // reaches y = -500
    EXPECT_EQ(ZnZoneContainsCircle(&z->set, zone, b, 10.0f), 0u);
    EXPECT_EQ(ZnZoneContainsCircle(&z->set, zone, c, 10.0f), 0u);
    ZnDestroy(z);
}

TEST_F(ZnTest, CoverageRowsRoundUpToFourCells) {
    // A box of 5 x 1 cells of 192 (10 to 950 by 10 to 180) is stored 8 cells wide;
    // its edges lie inside the cells, so every cell is partly covered.
    ZoneSet set;
    ZnZoneSetConstruct(&set, &kRect, 0);
    const Vector2 box[4] = {{10, 10}, {10, 180}, {950, 180}, {950, 10}};
    Zone* zone = ZnZoneCreate(&set, 0, 4, box, 0, 0.0f, ZN_NONE, nullptr);
    EXPECT_EQ(zone->coverageRect[2] - zone->coverageRect[0], 8);
    EXPECT_EQ(set.coverage.Count(), 2u);
    EXPECT_EQ(set.coverage[0], 0x55u);  // 1, 1, 1, 1
    EXPECT_EQ(set.coverage[1], 0x40u);  // 1, 0, 0, 0
    // A zone inside one cell without touching its sides or holding its
    // corner: the cell is still partly covered (1), or nothing is placed.
    const Vector2 small[3] = {{20, 20}, {60, 90}, {100, 20}};
    Zone* tiny = ZnZoneCreate(&set, 0, 3, small, 0, 0.0f, ZN_NONE, nullptr);
    EXPECT_EQ(ZnZoneCoverageAt(&set, tiny, 0, 0), 1u);
    // Both windings enclose the same inside: the clockwise box above and
    // the same box counter-clockwise (y up) contain (500, 100), not (500, 300).
    const Vector2 ccw[4] = {{10, 10}, {950, 10}, {950, 180}, {10, 180}};
    Zone* reversed = ZnZoneCreate(&set, 0, 4, ccw, 0, 0.0f, ZN_NONE, nullptr);
    const float in[2] = {500, 100}, out[2] = {500, 300};
    for (const Zone* z : {zone, reversed}) {
        EXPECT_EQ(ZnZoneContains(&set, z, in), 1u);
        EXPECT_EQ(ZnZoneContains(&set, z, out), 0u);
    }
    EXPECT_EQ(ZnZoneCoverageAt(&set, reversed, 2, 0), 1u);
    // A zone wholly beside the map gets an empty raster.
    const uint32_t bytes = set.coverage.Count();
    const Vector2 beside[3] = {{1e30f, 0}, {2e30f, 100}, {3e30f, 0}};
    Zone* away = ZnZoneCreate(&set, 0, 3, beside, 0, 0.0f, ZN_NONE, nullptr);
    EXPECT_EQ(away->coverageRect[2], away->coverageRect[0]);
    EXPECT_EQ(set.coverage.Count(), bytes);
    ZnZoneSetDestroy(&set);
}

TEST_F(ZnTest, CellsBoundedByZoneEdgesOnTheGridAreCovered) {
    // An L on the 192-unit grid lines: the left column three cells high, the
    // bottom row three cells wide. Each of its five cells lies wholly inside
    // (3) although its sides lie on the zone's edges; the notch's cells lie
    // outside and are never wholly covered.
    ZoneSet set;
    ZnZoneSetConstruct(&set, &kRect, 0);
    const Vector2 cw[6] = {{0, 0}, {0, 576}, {192, 576}, {192, 192}, {576, 192}, {576, 0}};
    Vector2 ccw[6];
    for (int i = 0; i < 6; ++i) ccw[i] = cw[5 - i];
    for (const Vector2* points :
         {static_cast<const Vector2*>(cw), static_cast<const Vector2*>(ccw)}) {
        Zone* zone = ZnZoneCreate(&set, 0, 6, points, 0, 0.0f, ZN_NONE, nullptr);
        ASSERT_EQ(zone->coverageRect[0], 0);
        ASSERT_EQ(zone->coverageRect[1], 0);
        ASSERT_EQ(zone->coverageRect[3], 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const bool inside = x == 0 || y == 0;
                const uint32_t c = ZnZoneCoverageAt(&set, zone, x, y);
                if (inside)
                    EXPECT_EQ(c, 3u) << x << "," << y;
                else
                    EXPECT_NE(c, 3u) << x << "," << y;
            }
    }
    ZnZoneSetDestroy(&set);
}

// ---- Grids and population ---------------------------------------------------------------

TEST_F(ZnTest, CellSeedsFromCoordinatesLevelAndZoneSeed) {
    struct Case {
        int32_t cx, cy;
        uint32_t level, seed, expect;
    };
    // ((((cx << 4) ^ cy) << 8 ^ L) << 12) ^ seed in 32 bits, by hand.
    const Case cases[] = {
        {1, 2, 0, 77, 18874445u},    // 18 << 20 = 18874368, ^ 77
        {1, 2, 3, 77, 18886733u},    // (4608 ^ 3) << 12 = 18886656, ^ 77
        {-1, 0, 0, 0, 0xFF000000u},  // 0xFFFFFFF0 << 20
        {0, 0, 4, 255, 16639u},      // 4 << 12 = 16384, ^ 255
    };
    for (const Case& c : cases) EXPECT_EQ(ZnCellSeed(c.cx, c.cy, c.level, c.seed), c.expect);
}

TEST_F(ZnTest, FirstCameraCentresEveryLevelInsideTheMap) {
    Zones* z = ZnCreate(&kRect, MAP_FORM_CLIENT);
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    // Cell (1, 1): level L anchors at (1 >> L, 1 >> L), level 0 at (0, 0);
    // windows of 2 x size (24, 24, 20, 17, 11) cells clipped to the map
    // (-6144 to 6144 by -3072 to 3072 in cells of 96 x 2^L).
    const int32_t expect[ZN_LEVELS][4] = {
        {-24, -24, 24, 24}, {-24, -16, 24, 16}, {-16, -8, 16, 8}, {-8, -4, 8, 4}, {-4, -2, 4, 2}};
    for (uint32_t l = 0; l < ZN_LEVELS; ++l)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(z->map.levels[l].window[i], expect[l][i]) << l;
    Array<HHandle> out;
    ZnRender(z, 0, 0.1f, 1.0f, 1, &out);
    EXPECT_EQ(out.Count(), 0u);  // no zones, nothing drawn
    ZnDestroy(z);
}

TEST_F(ZnTest, PopulationPlacesTheWritersItemsAndRepeatsThem) {
    Zones* z = Import(MapZoneFixture("pop.zn"));
    ASSERT_NE(z, nullptr);
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    auto check = [&](const char* when) {
        int cells = 0;
        for (const std::string& l : ZnLines("pop.txt")) {
            std::istringstream in(l);
            std::string word;
            int32_t cell[2];
            uint32_t count;
            in >> word >> cell[0] >> cell[1] >> count;
            uint32_t n = 0, used = 0;
            ZoneItem* items = nullptr;
            ZnZoneMapGetCell(&z->map, 0, cell, &n, &items, &used);
            ASSERT_EQ(n, count) << when << " cell " << cell[0] << "," << cell[1];
            uint32_t expectUsed = 0;
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t point;
                float x, y, angle;
                in >> point >> x >> y >> angle;
                expectUsed |= 1u << point;
                EXPECT_NEAR(items[i].x, x, 2e-3f) << when << " " << l;
                EXPECT_NEAR(items[i].y, y, 2e-3f) << when << " " << l;
                EXPECT_NEAR(items[i].forward[0], std::cos(angle), 1e-4f) << l;
                EXPECT_NEAR(items[i].forward[1], std::sin(angle), 1e-4f) << l;
                EXPECT_EQ(items[i].up[2], -1.0f);
                EXPECT_EQ(items[i].slot, 1u);  // the one sprite
            }
            EXPECT_EQ(used, expectUsed) << l;
            ++cells;
        }
        EXPECT_GT(cells, 50) << when;
    };
    check("first");
    // Away (every window moves off the zone), then back: the same items.
    const Vector3 far{5500.0f, 2500.0f, -500.0f};
    ZnSetCamera(z, &far, &target);
    const int32_t cell[2] = {1, 1};
    uint32_t n = 0;
    ZoneItem* items = nullptr;
    EXPECT_EQ(ZnZoneMapGetCell(&z->map, 0, cell, &n, &items, nullptr), 0u);
    ZnSetCamera(z, &eye, &target);
    check("again");
    ZnDestroy(z);
}

TEST_F(ZnTest, CollectingLeavesTheGridsAsTheyWere) {
    Zones* z = Import(MapZoneFixture("pop.zn"));
    ASSERT_NE(z, nullptr);
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    const int32_t cell[2] = {2, 2};
    uint32_t before = 0, after = 0;
    ZoneItem* items = nullptr;
    ZnZoneMapGetCell(&z->map, 0, cell, &before, &items, nullptr);
    const float x = before ? items[0].x : 0.0f;
    int32_t window[4];
    for (int i = 0; i < 4; ++i) window[i] = z->map.levels[0].window[i];
    Array<ZnPlacement> out;
    ZnCollectPlacements(z, 0, 1, &out);
    // Sprites carry no model: nothing to collect, the grids refilled.
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_EQ(z->map.dirty, 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(z->map.levels[0].window[i], window[i]);
    ZnZoneMapGetCell(&z->map, 0, cell, &after, &items, nullptr);
    EXPECT_EQ(after, before);
    if (after) {
        EXPECT_EQ(items[0].x, x);
    }
    ZnDestroy(z);
}

TEST_F(ZnTest, CollectedObstaclesAreEveryCellsItemsOnce) {
    Zones* z = Import(MapZoneFixture("obstacles.zn"));
    ASSERT_NE(z, nullptr);
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    std::vector<std::pair<float, float>> expect;
    for (const std::string& l : ZnLines("obstacles.txt")) {
        std::istringstream in(l);
        float x, y;
        in >> x >> y;
        expect.emplace_back(x, y);
    }
    // The model has no collision data: radius 0, so skipping sizeless items
    // leaves nothing.
    Array<ZnPlacement> out;
    ZnCollectPlacements(z, 2, 1, &out);
    EXPECT_EQ(out.Count(), 0u);
    ZnCollectPlacements(z, 2, 0, &out);
    std::vector<std::pair<float, float>> got;
    for (const ZnPlacement& p : out) {
        got.emplace_back(p.x, p.y);
        EXPECT_EQ(std::u16string(p.name), u"modela0.mdl");
        EXPECT_EQ(p.radius, 0.0f);
        EXPECT_EQ(p.scale, 1.0f);
        EXPECT_EQ(p.up[2], -1.0f);
    }
    std::sort(expect.begin(), expect.end());
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expect[i].first, 1e-2f) << i;
        EXPECT_NEAR(got[i].second, expect[i].second, 1e-2f) << i;
    }
    ZnDestroy(z);
}

TEST_F(ZnTest, FinerItemsKeepClearOfCoarserOnes) {
    Zones* z = Import(MapZoneFixture("clearance.zn"));
    ASSERT_NE(z, nullptr);
    // Level 2 comes from the first entry (modela0.mdl), level 1 from the
    // second (modelb0.mdl).
    std::vector<std::pair<float, float>> expect[2], got[2];
    for (const std::string& l : ZnLines("clearance.txt")) {
        std::istringstream in(l);
        int level;
        float x, y;
        in >> level >> x >> y;
        expect[level - 1].emplace_back(x, y);
    }
    Array<ZnPlacement> out;
    ZnCollectPlacements(z, 1, 0, &out);
    for (const ZnPlacement& p : out)
        got[std::u16string(p.name) == u"modela0.mdl" ? 1 : 0].emplace_back(p.x, p.y);
    for (int level = 0; level < 2; ++level) {
        std::sort(expect[level].begin(), expect[level].end());
        std::sort(got[level].begin(), got[level].end());
        ASSERT_EQ(got[level].size(), expect[level].size()) << "level " << level + 1;
        for (size_t i = 0; i < got[level].size(); ++i) {
            EXPECT_NEAR(got[level][i].first, expect[level][i].first, 1e-2f) << i;
            EXPECT_NEAR(got[level][i].second, expect[level][i].second, 1e-2f) << i;
        }
    }
    ZnDestroy(z);
}

TEST_F(ZnTest, DrawnItemsFadeWithDistanceOnTheMainPassOnly) {
    Zones* z = Import(MapZoneFixture("obstacles.zn"));
    ASSERT_NE(z, nullptr);
    MapVisSetAllVisible();
    const Vector3 target{0.0f, 100.0f, 0.0f};
    // Level 2 with fade band 1: fadeStart 6296, drawing radius 7296; between
    // them alpha = (7296 - d) / 1000.
    auto alpha = [](float d) {
        if (d <= 6296.0f) return 1.0f;
        const float a = (7296.0f - d) / 1000.0f;
        return a < 0.0f ? 0.0f : a;
    };
    auto items = [&]() {
        std::vector<ZoneItem*> all;
        const ZoneLevelGrid& g = z->map.levels[2];
        for (int32_t y = g.window[1]; y < g.window[3]; ++y)
            for (int32_t x = g.window[0]; x < g.window[2]; ++x) {
                const int32_t cell[2] = {x, y};
                uint32_t n = 0;
                ZoneItem* first = nullptr;
                ZnZoneMapGetCell(&z->map, 2, cell, &n, &first, nullptr);
                for (uint32_t i = 0; i < n; ++i) all.push_back(first + i);
            }
        return all;
    };
    const Vector3 eye{6000.0f, 100.0f, -500.0f};
    ZnSetCamera(z, &eye, &target);
    ASSERT_FALSE(items().empty());
    // A step inside the same 96-unit cell places nothing anew and rebuilds the lists.
    const Vector3 step{6040.0f, 100.0f, -500.0f};
    const std::vector<ZoneItem*> before = items();
    ZnSetCamera(z, &step, &target);
    EXPECT_EQ(items(), before);
    Array<HHandle> out;
    ZnRender(z, 0, 0.05f, 1.0f, 7, &out);
    int faded = 0;
    for (ZoneItem* it : items()) {
        ASSERT_NE(it->model, nullptr);
        const float d = std::hypot(it->x - step.x, it->y - step.y);
        if (d >= 7296.0f) continue;  // not drawn on the main pass
        EXPECT_NEAR(it->alpha, alpha(d), 1e-4f) << d;
        EXPECT_EQ(it->stamp, 7u);
        if (it->alpha > 0.0f && it->alpha < 1.0f) ++faded;
    }
    EXPECT_GT(faded, 0);
    // The second pass updates every item, farther ones too, and keeps alpha.
    std::vector<float> kept;
    for (ZoneItem* it : items()) kept.push_back(it->alpha);
    const Vector3 back{6001.0f, 100.0f, -500.0f};
    ZnSetCamera(z, &back, &target);
    ZnRender(z, 1, 0.05f, 1.0f, 8, &out);
    size_t i = 0;
    for (ZoneItem* it : items()) {
        EXPECT_EQ(it->alpha, kept[i++]);
        EXPECT_EQ(it->stamp, 8u);
    }
    ZnDestroy(z);
}

TEST_F(ZnTest, AtlasPacksPowerOfTwoRectangles) {
    struct Case {
        std::vector<std::array<uint32_t, 2>> sizes;
        uint32_t atlas[2];
        std::vector<std::array<uint32_t, 2>> positions;
        uint32_t fits;
    };
    // Class k = log2(w h) - 6; two of a class make one of the next; the
    // atlas is the smallest class that still holds one node.
    const std::vector<std::array<uint32_t, 2>> many(17, {512, 512});
    const Case cases[] = {
        {{{64, 64}}, {64, 64}, {{0, 0}}, 1},
        // Sorted largest index first: texture 1 takes the first half.
        {{{32, 32}, {32, 32}}, {64, 32}, {{32, 0}, {0, 0}}, 1},
        // Packed as 8 x 8 (not a power of two; taller than wide); the atlas
        // shrinks no further than class 1 (16 x 8).
        {{{100, 100}}, {16, 8}, {{0, 0}}, 1},
        {{{16, 64}}, {16, 8}, {{0, 0}}, 1},
        // 64 x 32 (class 5) and two 32 x 32 (class 4): counts 2, 2, 1 for
        // classes 4 to 6, atlas 64 x 64. The root splits in y into (0, 0)
        // and (0, 32); the first takes both class-4 nodes (0, 0), (32, 0),
        // the second is the leaf of the largest key (texture 0); the class-4
        // leaves take textures 2 then 1.
        {{{64, 32}, {32, 32}, {32, 32}}, {64, 64}, {{0, 32}, {32, 0}, {0, 0}}, 1},
        // 17 of 512 x 512 need two 2048 x 2048 atlases.
        {many, {2048, 2048}, std::vector<std::array<uint32_t, 2>>(17, {0, 0}), 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        std::vector<std::array<uint32_t, 2>> pos(c.sizes.size());
        uint32_t atlas[2];
        EXPECT_EQ(ZnAtlasPack(static_cast<uint32_t>(c.sizes.size()),
                              reinterpret_cast<const uint32_t(*)[2]>(c.sizes.data()),
                              reinterpret_cast<uint32_t(*)[2]>(pos.data()), atlas),
                  c.fits)
            << i;
        EXPECT_EQ(atlas[0], c.atlas[0]) << i;
        EXPECT_EQ(atlas[1], c.atlas[1]) << i;
        EXPECT_EQ(pos, c.positions) << i;
    }
    EXPECT_EQ(MapLogCount("Maximum groundcover texture budget exceeded"), 1);
}

// Small items on fully lit ground: one chunk whose 64-texel light map (ring
// 2, read at level 0) is lit (alpha 0) but for its top-left block of 4 x 4
// texels (192 units a side) under full shadow (alpha 255).
TEST(ZnGroundTest, SmallItemsOnFullyLitGroundAreMarkedLit) {
    const float rect[4] = {0, 0, 3072, 3072};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> level((64 / 4) * (64 / 4) * 16, 0);
    level[0] = level[1] = 255;
    uint8_t* table[2] = {level.data(), nullptr};
    const uint32_t size[2] = {64, 64};
    HGrTexture light = GrTextureCreate(table, IMG_FORMAT_DXT5, size, 1, 0);
    TrnChunk* chunk = TrnChunkSetGet(&t->chunks, 0, 0);
    chunk->geometryWords[1] = 2;
    TrnChunkSetLightTexture(chunk, light);
    HandleClose(light);
    ZoneSet set;
    set.terrain = t;
    for (int i = 0; i < 4; ++i) set.rect[i] = rect[i];
    // Heights not tested (0x1), any ground texture accepted (0x200).
    const uint32_t flags = 0x201;
    const struct {
        float x, y, radius;
        uint32_t result;
    } cases[] = {
        {1500, 1500, 76.8f, 1}, {1500, 1500, 5, 1}, {1500, 1500, 77, 0},
        {100, 2980, 10, 0},     {300, 2980, 10, 1},
    };
    Vector3 normal{};
    for (const auto& c : cases) {
        const float p[2] = {c.x, c.y};
        EXPECT_EQ(ZnTestGround(&set, p, c.radius, 0.0f, flags, &normal), c.result)
            << c.x << ", " << c.y << " r " << c.radius;
    }
    set.terrain = nullptr;
    TrnDestroy(t);
}

// A terrain whose flag list (one texture) is shorter than its priority list
// (four textures), as the import accepts it: walking over samples of the
// textures past the flag list reads no flags (and nothing past the list).
TEST(ZnGroundTest, TexturesPastAShortFlagListHaveNoFlags) {
    const float rect[4] = {0, 0, 3072, 3072};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    const uint8_t priorities[4] = {0, 1, 2, 3};
    TrnMapSetTexturePriorities(&t->map, 4, priorities);
    const uint32_t flags[1] = {0x2};  // texture 0: no items on it
    TrnMapSetTextureFlags(&t->map, 1, flags);
    uint32_t count = 0;
    const uint32_t* all = TrnMapGetTextureFlags(t, &count);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(all[3], 0u);  // within the list
    // Texture 3 on the left half, texture 0 on the right.
    for (uint32_t y = 0; y <= t->height; ++y)
        for (uint32_t x = 0; x <= t->width; ++x)
            *t->map.textureIds.Cell(x, y) = x < t->width / 2 ? 3 : 0;
    ZoneSet set;
    set.terrain = t;
    for (int i = 0; i < 4; ++i) set.rect[i] = rect[i];
    Vector3 normal{};
    // Heights not tested (0x1); the ground texture is.
    for (float y = 100; y < 3000; y += 250) {
        const float left[2] = {200, y}, right[2] = {2800, y};
        EXPECT_NE(ZnTestGround(&set, left, 10, 0.0f, 0x1, &normal), 2u) << y;
        EXPECT_EQ(ZnTestGround(&set, right, 10, 0.0f, 0x1, &normal), 2u) << y;
    }
    set.terrain = nullptr;
    TrnDestroy(t);
}

class ZnClusterTest : public MapTest {};

TEST_F(ZnClusterTest, BlocksDrawAsOneModelFadedWithDistance) {
    Zones* z = Import(MapZoneFixture("pop.zn"));
    ASSERT_NE(z, nullptr);
    ASSERT_NE(z->map.atlas, nullptr);
    MapVisSetAllVisible();
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    // The block holding cell (0, 0): centre (192, 192), the mean z of its items.
    const ZoneLevelGrid& g = z->map.levels[0];
    auto cluster = [&](int32_t bx, int32_t by) -> ZoneCluster& {
        const uint32_t ix = (static_cast<uint32_t>(bx - g.originX) + g.offsetX) % g.width;
        const uint32_t iy = (static_cast<uint32_t>(by - g.originY) + g.offsetY) % g.height;
        return z->map.clusters[iy * g.width / 16 + ix / 4];
    };
    ZoneCluster& c = cluster(0, 0);
    ASSERT_NE(c.model, nullptr);
    EXPECT_EQ(c.centreX, 192.0f);
    EXPECT_EQ(c.centreY, 192.0f);
    EXPECT_EQ(c.alpha, 255u);
    // A block beside the zone has no model.
    EXPECT_EQ(cluster(-24, -24).model, nullptr);
    // Alpha: 1 within 1440 of the eye, 0 beyond 2208, linear between: at
    // 1632 a quarter of the way, 255 x 0.75 = 191.25 -> 191.
    struct Case {
        float distance;
        uint32_t alpha;
    };
    const Case cases[] = {{1000.0f, 255}, {1632.0f, 191}, {2208.0f, 0}, {2300.0f, 0}};
    for (const Case& k : cases) {
        z->map.eye = Vector3{c.centreX - k.distance, c.centreY, -500.0f};
        ZnClusterFade(&z->map, &c);
        EXPECT_EQ(c.alpha, k.alpha) << k.distance;
    }
    // Drawn: every visible block with sprites within the fade radius.
    ZnSetCamera(z, &eye, &target);
    Array<HHandle> out;
    ZnRender(z, 0, 0.1f, 1.0f, 3, &out);
    uint32_t expect = 0;
    for (ZoneCluster* v : z->map.visibleClusters[0])
        if (std::hypot(v->centreX - eye.x, v->centreY - eye.y) < 2208.0f) ++expect;
    EXPECT_GT(expect, 0u);
    EXPECT_EQ(out.Count(), expect);
    ZnDestroy(z);
}

// The cluster material by the device's abilities (setting 18) and the
// light texture: the material images on a device with pixel and vertex
// shaders (0x1000, 0x100000) but without the program form (0x80); on a
// device with it the programs, prepared once (record 32) and kept while
// that works, given up for good when it fails; otherwise, and without a
// light texture, the fixed-function material (no shader bit). Cluster flag
// bit 1 sways, bit 2 is the shader form.
TEST_F(ZnClusterTest, MaterialFollowsTheDevicesShadersAndTheLight) {
    const uint32_t texels[64] = {};
    const void* level[2] = {texels, nullptr};
    const uint32_t size[2] = {8, 8};
    const struct {
        uint32_t caps, precacheStatus;
        bool light, animated;
        uint32_t triedBefore, cluster, triedAfter, precaches;
    } cases[] = {
        {0x181000, 0, true, true, 1, 3, 1, 0},  {0x181000, 0, true, false, 1, 2, 1, 0},
        {0x181000, 0, false, true, 1, 0, 1, 0}, {0x081000, 0, true, true, 1, 0, 1, 0},
        {0x180000, 0, true, true, 1, 0, 1, 0},  {0x181080, 0, true, true, 1, 3, 2, 1},
        {0x181080, 0, true, false, 1, 2, 2, 1}, {0x181080, 7, true, true, 1, 0, 0, 1},
        {0x181080, 0, true, true, 0, 0, 0, 0},  {0x181080, 0, true, true, 2, 3, 2, 0},
        {0x181080, 0, false, true, 1, 0, 1, 0},
    };
    for (const auto& k : cases) {
        for (HGrDevice d : m_devices) HandleClose(d);
        m_devices.clear();
        Rec().config[1].caps = {{18, k.caps}};
        Rec().config[1].precacheStatus = k.precacheStatus;
        HGrDevice d = Create();
        ASSERT_NE(d, nullptr);
        GrDevSetDefault(d);
        GrDevSelectMode(d, GR_MODE_WINDOWED);
        ASSERT_EQ(GrDevGetSetting(nullptr, 18), k.caps);
        ZoneMap map;
        map.atlas = GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0);
        HGrTexture light =
            k.light ? GrTextureCreate(level, IMG_FORMAT_ARGB8888, size, 1, 0) : nullptr;
        map.materialFlags = k.triedBefore;
        const size_t before = Rec().records.size();
        uint8_t flags = 0;
        HHandle m = ZnClusterMaterial(&map, light, k.animated, &flags);
        EXPECT_NE(m, nullptr);
        uint32_t precaches = 0;
        for (size_t i = before; i < Rec().records.size(); ++i)
            if (Rec().records[i].opcode == 32) ++precaches;
        const auto where = testing::Message()
                           << std::hex << "caps 0x" << k.caps << " light " << k.light
                           << " animated " << k.animated << " tried " << k.triedBefore;
        EXPECT_EQ(flags, k.cluster) << where;
        EXPECT_EQ(map.materialFlags, k.triedAfter) << where;
        EXPECT_EQ(precaches, k.precaches) << where;
        if (k.precaches && k.cluster) {
            // The programs' series constants, published once they are prepared.
            uint32_t count = 0;
            const float(*values)[4] = nullptr;
            DdiDeviceGetConstants(Rec().records.back().deviceId, &count, &values);
            const uint32_t id = GrMatConstGetId("znConst2");
            ASSERT_LT(id, count);
            EXPECT_FLOAT_EQ(values[id][0], -2.5239851e-07f);
            EXPECT_FLOAT_EQ(values[id][3], 0.041666642f);
        }
        for (HHandle h : {m, light, map.atlas})
            if (h) HandleClose(h);
        map.atlas = nullptr;
    }
}

// A block takes the light texture of the terrain chunk under its centre:
// with one (chunk (2, 0) of the 4 x 2 chunks, rows from the map's top) its
// cluster is a shader cluster, whose light coordinates each frame moves;
// without one (the chunk beside it) it stays fixed-function.
TEST_F(ZnClusterTest, BlocksTakeTheirTerrainChunksLightTexture) {
    Zones* z = Import(MapZoneFixture("pop.zn"));
    ASSERT_NE(z, nullptr);
    const float rect[4] = {kRect.minX, kRect.minY, kRect.maxX, kRect.maxY};
    Terrain* t = TrnCreate(rect, 0);
    ASSERT_NE(t, nullptr);
    // An 8 x 8 DXT5 light map (the terrain's light maps are DXT5), lit.
    const uint8_t blocks[64] = {};
    const void* level[2] = {blocks, nullptr};
    const uint32_t size[2] = {8, 8};
    HGrTexture light = GrTextureCreate(level, IMG_FORMAT_DXT5, size, 1, 0);
    TrnChunkSetLightTexture(TrnChunkSetGet(&t->chunks, 2, 0), light);
    HandleClose(light);
    z->set.terrain = t;
    // The recording device's abilities: shaders, no program form.
    GrDevSetDefault(m_devices[0]);
    GrDevSelectMode(m_devices[0], GR_MODE_WINDOWED);
    ASSERT_EQ(GrDevGetSetting(nullptr, 18), 0x181000u);
    MapVisSetAllVisible();
    const Vector3 eye{150.0f, 100.0f, -500.0f}, target{150.0f, 300.0f, 0.0f};
    ZnSetCamera(z, &eye, &target);
    const ZoneLevelGrid& g = z->map.levels[0];
    auto cluster = [&](int32_t bx, int32_t by) -> ZoneCluster& {
        const uint32_t ix = (static_cast<uint32_t>(bx - g.originX) + g.offsetX) % g.width;
        const uint32_t iy = (static_cast<uint32_t>(by - g.originY) + g.offsetY) % g.height;
        return z->map.clusters[iy * g.width / 16 + ix / 4];
    };
    // Block (0, 0): centre (192, 192), in chunk (2, 0) whose left edge is
    // x 0 and lower edge y 0; block (-4, 0): centre (-192, 192), chunk (1, 0).
    ZnClusterBuild(&z->map, 0, 0);
    ZnClusterBuild(&z->map, -4, 0);
    ZoneCluster& lit = cluster(0, 0);
    ZoneCluster& plain = cluster(-4, 0);
    ASSERT_NE(lit.model, nullptr);
    ASSERT_NE(plain.model, nullptr);
    EXPECT_EQ(lit.flags, 2u);
    EXPECT_EQ(lit.offsetX, 0.0f);
    EXPECT_EQ(lit.offsetY, 0.0f);
    EXPECT_EQ(plain.flags, 0u);
    Array<HHandle> out;
    ZnRender(z, 0, 0.1f, 1.0f, 3, &out);  // moves the shader clusters' light coordinates
    EXPECT_GT(out.Count(), 0u);
    z->set.terrain = nullptr;
    ZnDestroy(z);
    TrnDestroy(t);
}

// The atlas takes each sprite's cluster model: its geometry, its flags and
// its texture copied into the atlas. The writer's sprite (pop.zn's size code
// 3: 32 x 16, so the atlas is 32 x 16 with the sprite at (0, 0)) is a
// cluster model with blend flags (cluster flags 2) whose DXT3 texture is red
// (RGB565 0xF800) in its left four block columns and green (0x07E0) in the
// right four; a sprite whose model is missing takes the white placeholder.
TEST_F(ZnClusterTest, SpritesTakeTheirModelsAndTexturesIntoTheAtlas) {
    const std::u16string model = Put(0x3601, MapZoneFixture("sprite.mdl"), 2);
    Put(0x3602, MapZoneFixture("sprite.dds"), 0);
    const struct {
        std::u16string name;
        uint32_t flags;
        uint16_t left, right;
    } cases[] = {{model, 2, 0xF800, 0x07E0}, {u"missing.mdl", 0, 0xFFFF, 0xFFFF}};
    const std::vector<uint8_t> bytes = MapZoneFixture("pop.zn");
    for (const auto& c : cases) {
        std::vector<char16_t> names(c.name.begin(), c.name.end());
        names.push_back(0);
        names.push_back(0);
        const char16_t* cursor = names.data();
        Zones* z = ZnImport(&kRect, MAP_FORM_CLIENT, static_cast<uint32_t>(bytes.size()),
                            bytes.data(), &cursor);
        ASSERT_NE(z, nullptr);
        ASSERT_NE(z->map.atlas, nullptr);
        ASSERT_GE(z->map.slots.Count(), 2u);
        const ZoneSpriteSlot& slot = z->map.slots[1];
        EXPECT_NE(slot.geometry, nullptr);
        EXPECT_EQ(slot.flags, c.flags);
        const float u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(slot.uRow[i], u[i]) << i;
            EXPECT_EQ(slot.vRow[i], v[i]) << i;
        }
        CIGrTexture2dData* atlas = IGrTexture2dGet(z->map.atlas);
        atlas->Flush();
        ASSERT_EQ(atlas->m_size[0], 32u);
        ASSERT_EQ(atlas->m_size[1], 16u);
        ASSERT_NE(atlas->m_levels, nullptr);
        const uint8_t* level = reinterpret_cast<uint8_t**>(atlas->m_levels)[0];
        // Blocks row by row, 8 across; colour 0 follows the 8 alpha bytes.
        for (uint32_t b = 0; b < 32; ++b) {
            const uint16_t colour = uint16_t(level[16 * b + 8] | level[16 * b + 9] << 8);
            EXPECT_EQ(colour, b % 8 < 4 ? c.left : c.right) << "block " << b;
            EXPECT_EQ(level[16 * b], 0xFF) << "block " << b;  // opaque
        }
        ZnDestroy(z);
    }
    // The loaded model data holds its geometry until the models module ends.
    ModelShutdown();
}

// ---- Through the map --------------------------------------------------------------------

class ZnMapTest : public MapTest {};

TEST_F(ZnMapTest, MapLoadsItsZones) {
    Map* map = Load(MapZoneFixture("zones.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->zones, nullptr);
    EXPECT_EQ(map->zones->set.zones.Count(), 1u);
    EXPECT_EQ(map->zones->set.zones[0]->seed, 77u);
    MapFree(map);

    // Refused zone data and a map without the chunk: loaded, no zones, logged.
    map = Load(MapZoneFixture("zones-refused.map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->zones, nullptr);
    EXPECT_EQ(MapLogCount("Map: the Zones chunk was refused, the map has no zones"), 1);
    MapFree(map);
    map = Load(MapZoneFixture("zones-none.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->zones, nullptr);
    EXPECT_EQ(map->zones->set.zones.Count(), 0u);
    EXPECT_EQ(MapLogCount("Map: no Zones chunk, the map has no zones"), 1);
    MapFree(map);
}
