// Line of sight: the expanded chunk's reader, the segment trace and the
// build from the collision pieces of the props and the zone models.
#include <fstream>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/Zn.h"
#include "MapTestFixture.h"

#ifndef ZV_PROP_FIXTURES
#error "ZV_PROP_FIXTURES names the folder of the props fixtures"
#endif

namespace {

std::string SightPath(const std::string& name) {
    return std::string(ZV_PROP_FIXTURES) + "/" + name;
}

const uint32_t kGuid[4] = {1, 2, 3, 4};
const MapRect kRect = {-6144.0f, -3072.0f, 6144.0f, 3072.0f};

StHandle* ImportSight(const std::vector<uint8_t>& d) {
    return StImport(kGuid, &kRect, uint32_t(d.size()), d.data());
}

// The three sections of an expanded chunk, by id.
struct Sections {
    std::vector<uint8_t> part[3];
};

Sections Split(const uint8_t* data, uint32_t size) {
    Sections s;
    ByteReader r(data, size);
    r.U32();
    r.U32();
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(r.U8(), uint32_t(id));
        const uint32_t n = r.U32();
        const uint8_t* p = r.Take(n);
        if (p) s.part[id].assign(p, p + n);
    }
    EXPECT_EQ(r.U8(), 255u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_TRUE(r.Ok() && r.AtEnd());
    return s;
}

// The hut's archive file: its collision stream is the writer's hut.col.
constexpr FileId kHutId = 0x5502;

std::u16string HutNames() {
    std::u16string out = MapU16(SightPath("rock.mdl"));
    out.push_back(0);
    char16_t hut[4];
    FileMakeName(kHutId, hut);
    out += hut;
    out.push_back(0);
    out += u"bark.tex";
    out.push_back(0);
    out.push_back(0);
    return out;
}

}  // namespace

class SightTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        Put(kHutId, MapPropFixture("hut.col"), 11);
        Put(kHutId, {1, 2, 3}, 0);
    }
};

// Blocker 0 (prop 7) at x = 100: box A (kind 8) [-10, 10]^3, box B (kind 4,
// state 1 only) x in [20, 30]; blocker 1 at x = 200: box A. Fractions by
// hand: entering x = 90 of 0 -> 300 is 90 / 300.
TEST_F(SightTest, TraceFindsTheFirstBlockerPiece) {
    StHandle* h = ImportSight(MapPropFixture("sight-two.bin"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(StGetBlockerCount(h), 2u);
    struct Case {
        Vector3 from, to;
        uint32_t mask;
        float radius;
        uint32_t state;  // of prop 7's blocker
        uint32_t hit;
        float fraction;
    };
    const Case cases[] = {
        {{0, 0, 0}, {300, 0, 0}, 8, 0.0f, 0, 1, 0.3f},
        {{0, 0, 0}, {300, 0, 0}, 0, 0.0f, 0, 1, 0.3f},          // mask 0 is mask 8
        {{100, 0, 0}, {300, 0, 0}, 8, 0.0f, 0, 1, 0.45f},       // starts inside A: blocker 1 at 190
        {{100, 0, 0}, {300, 0, 0}, 8, 1.0f, 0, 1, 0.0f},        // thick: inside hits at 0
        {{0, 50, 0}, {300, 50, 0}, 8, 0.0f, 0, 0, 0.0f},        // passes beside
        {{0, 10.5f, 0}, {300, 10.5f, 0}, 8, 0.0f, 0, 0, 0.0f},  // grazes above y = 10
        {{0, 10.5f, 0}, {300, 10.5f, 0}, 8, 1.0f, 0, 1, 89.0f / 300.0f},  // radius 1 reaches it
        {{0, 0, 0}, {300, 0, 0}, 8, -1.0f, 0, 1, 91.0f / 300.0f},         // planes moved in
        {{0, 0, 0}, {300, 0, 0}, 4, 0.0f, 0, 0, 0.0f},                    // B waits for state 1
        {{0, 0, 0}, {300, 0, 0}, 4, 0.0f, 1, 1, 0.4f},                    // B at x = 120
        {{0, 0, 0}, {300, 0, 0}, 4, 0.0f, 2, 0, 0.0f},
        {{300, 0, 0}, {0, 0, 0}, 8, 0.0f, 0, 1, 90.0f / 300.0f},  // blocker 1 first from the right
    };
    for (const Case& c : cases) {
        StSetBlockerState(h, 7, c.state);
        float f = 5.0f;
        const uint32_t hit = StTraceRay(h, &c.from, &c.to, c.mask, &f, c.radius);
        EXPECT_EQ(hit, c.hit) << "from x " << c.from.x << " y " << c.from.y << " mask " << c.mask
                              << " radius " << c.radius << " state " << c.state;
        if (hit) {
            EXPECT_NEAR(f, c.fraction, 1e-5f);
        }
    }
    // An id no blocker carries changes nothing.
    StSetBlockerState(h, 12345, 1);
    StDestroy(h);
}

TEST_F(SightTest, EmptyAndDamagedChunks) {
    StHandle* empty = ImportSight(MapPropFixture("sight-empty-nodes.bin"));
    ASSERT_NE(empty, nullptr);
    float f = 5.0f;
    const Vector3 a = {0, 0, 0}, b = {300, 0, 0};
    EXPECT_EQ(StTraceRay(empty, &a, &b, 8, &f, 0.0f), 0u);
    EXPECT_EQ(f, 5.0f) << "no nodes: the fraction is not touched";
    StDestroy(empty);
    StHandle* created = StCreate(kGuid, &kRect);
    EXPECT_EQ(StTraceRay(created, &a, &b, 8, &f, 0.0f), 0u);
    StDestroy(created);
    // Offsets and indices that leave their blobs, children that do not lie
    // after their parent (a cycle), and format errors: refused at import.
    for (const char* name :
         {"bad-sight-magic.bin", "bad-sight-version.bin", "bad-sight-no-end.bin",
          "bad-sight-entry-55.bin", "bad-sight-cut.bin", "bad-sight-cycle.bin",
          "bad-sight-self.bin", "bad-sight-blocker-index.bin", "bad-sight-child-past.bin",
          "bad-sight-list-offset.bin", "bad-sight-piece-offset.bin", "bad-sight-piece-count.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ImportSight(MapPropFixture(name)), nullptr);
    }
}

// Without props: a root node without entries (split at the middle of the
// map's x extent, 0) and empty entry and piece sections. A wrong packed
// header fails.
TEST_F(SightTest, BuildWithoutPropsWritesAnEmptyRoot) {
    const std::vector<uint8_t> packed = MapPropFixture("sight-packed.bin");
    Array<uint8_t> out;
    ASSERT_EQ(StBuild(&kRect, uint32_t(packed.size()), packed.data(), nullptr, nullptr, &out), 1u);
    const uint8_t want[] = {0x54, 0x48, 0x47, 0x53, 2, 0, 0, 0, 0, 16,  0, 0, 0, 0, 0,
                            0,    0,    0,    0,    0, 0, 0, 0, 0, 0,   0, 0, 0, 0, 1,
                            0,    0,    0,    0,    2, 0, 0, 0, 0, 255, 0, 0, 0, 0};
    ASSERT_EQ(out.Count(), sizeof(want));
    EXPECT_EQ(std::memcmp(out.Data(), want, sizeof(want)), 0);
    const std::vector<uint8_t> v1 = MapPropFixture("sight-packed-v1.bin");
    Array<uint8_t> none;
    EXPECT_EQ(StBuild(&kRect, uint32_t(v1.size()), v1.data(), nullptr, nullptr, &none), 0u);
}

// Six huts along y = 1000: the sixth splits the root at x = 0 into three
// and three; the second child is written first. Both models' instances
// share one piece list, and each blocker is the inverse placement: local
// = (world - position) / 1.00390625.
TEST_F(SightTest, BuildSplitsAFullNodeAndSharesPieceLists) {
    const std::u16string names = HutNames();
    const std::vector<uint8_t> data = MapPropFixture("props-six.bin");
    Props* props = PropsImport(&kRect, uint32_t(data.size()), data.data(), names.c_str(), 0);
    ASSERT_NE(props, nullptr);
    const std::vector<uint8_t> packed = MapPropFixture("sight-packed.bin");
    Array<uint8_t> out;
    ASSERT_EQ(StBuild(&kRect, uint32_t(packed.size()), packed.data(), props, nullptr, &out), 1u);
    PropsDestroy(props);
    const Sections s = Split(out.Data(), out.Count());
    // Nodes: root (16 bytes, no entries), second child (16 + 3 x 4) at 16,
    // first child at 44.
    ASSERT_EQ(s.part[0].size(), 72u);
    EXPECT_EQ(ByteLoad32(&s.part[0][0]), 44u);
    EXPECT_EQ(ByteLoad32(&s.part[0][4]), 16u);
    EXPECT_EQ(ByteLoad32(&s.part[0][12]), 0u);
    EXPECT_EQ(ByteLoad32(&s.part[0][16 + 12]), 3u);
    EXPECT_EQ(ByteLoad32(&s.part[0][44 + 12]), 3u);
    // Entries: six, one piece list at offset 0 for all.
    ASSERT_EQ(s.part[1].size(), 6u * 56u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ByteLoad32(&s.part[1][56 * i]), 0u) << i;
        EXPECT_EQ(ByteLoad32(&s.part[1][56 * i + 52]), PROPS_NO_ID) << i;
    }
    // Piece list: one piece, its offset, flags 8, six planes.
    ASSERT_EQ(s.part[2].size(), 4u + 4u + 8u + 6u * 16u);
    EXPECT_EQ(ByteLoad32(&s.part[2][0]), 1u);
    EXPECT_EQ(ByteLoad32(&s.part[2][4]), 8u);
    EXPECT_EQ(ByteLoad32(&s.part[2][8]), 8u);
    EXPECT_EQ(ByteLoad32(&s.part[2][12]), 6u);
    // The second child's first entry is the hut at x = 1000: row 0 is
    // (1/s, 0, 0, -1000/s).
    const uint8_t* e = &s.part[1][0];
    float m00, t0;
    const uint32_t b00 = ByteLoad32(e + 4), bt0 = ByteLoad32(e + 16);
    std::memcpy(&m00, &b00, 4);
    std::memcpy(&t0, &bt0, 4);
    EXPECT_NEAR(m00, 1.0f / 1.00390625f, 1e-6f);
    EXPECT_NEAR(t0, -1000.0f / 1.00390625f, 1e-3f);

    // The built chunk reads back and blocks a segment through a hut.
    StHandle* h = StImport(kGuid, &kRect, out.Count(), out.Data());
    ASSERT_NE(h, nullptr);
    const Vector3 a = {-3100.0f, 1000.0f, -5.0f}, b = {-2900.0f, 1000.0f, -5.0f};
    float f = 0.0f;
    EXPECT_EQ(StTraceRay(h, &a, &b, 8, &f, 0.0f), 1u);
    // Enters at x = -3000 - 10.0390625: (100 - 10.0390625) / 200.
    EXPECT_NEAR(f, 0.44980469f, 1e-5f);
    StDestroy(h);
}

namespace {

char16_t g_hutName[4] = {};

// One hut model of the zone population at (500, -200, 0), scale 2, turned to
// face -x (the build ignores the forward vector of zone models).
ZnPlacement pZoneHut() {
    ZnPlacement p{};
    p.name = g_hutName;
    p.x = 500.0f;
    p.y = -200.0f;
    p.forward[0] = -1.0f;
    p.up[2] = -1.0f;
    p.radius = 20.0f;
    p.scale = 2.0f;
    return p;
}

}  // namespace

// A zone model becomes a blocker without a prop id, facing +y: with forward
// (0, 1, 0), up (0, 0, -1) and scale 2 its placement is x' = 2x + 500,
// y' = 2y - 200, z' = 2z, so the entry's first row is (1/2, 0, 0, -250) and
// the hut's box (x, y in [-10, 10], z in [-20, 0]) covers x in [480, 520]
// at z = -10: a segment from x = 400 to 600 enters at 80 / 200.
TEST_F(SightTest, BuildAddsTheZoneModels) {
    FileMakeName(kHutId, g_hutName);
    const std::vector<uint8_t> packed = MapPropFixture("sight-packed.bin");
    // Zones without a population add nothing.
    Zones* empty = ZnCreate(&kRect, MAP_FORM_CLIENT);
    Array<uint8_t> none, bare;
    ASSERT_EQ(StBuild(&kRect, uint32_t(packed.size()), packed.data(), nullptr, empty, &none), 1u);
    ASSERT_EQ(StBuild(&kRect, uint32_t(packed.size()), packed.data(), nullptr, nullptr, &bare), 1u);
    ZnDestroy(empty);
    EXPECT_EQ(std::vector<uint8_t>(none.begin(), none.end()),
              std::vector<uint8_t>(bare.begin(), bare.end()));
    const ZnPlacement hut = pZoneHut();
    Array<uint8_t> out;
    ASSERT_EQ(StBuildWith(&kRect, uint32_t(packed.size()), packed.data(), nullptr, 1, &hut, &out),
              1u);
    const Sections s = Split(out.Data(), out.Count());
    ASSERT_EQ(s.part[1].size(), 56u);
    EXPECT_EQ(ByteLoad32(&s.part[1][52]), 0xFFFFFFFFu);
    float row0[4];
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t bits = ByteLoad32(&s.part[1][4 + 4 * k]);
        std::memcpy(&row0[k], &bits, 4);
    }
    EXPECT_NEAR(row0[0], 0.5f, 1e-6f);
    EXPECT_NEAR(row0[1], 0.0f, 1e-6f);
    EXPECT_NEAR(row0[2], 0.0f, 1e-6f);
    EXPECT_NEAR(row0[3], -250.0f, 1e-3f);

    StHandle* h = StImport(kGuid, &kRect, out.Count(), out.Data());
    ASSERT_NE(h, nullptr);
    const Vector3 a = {400.0f, -200.0f, -10.0f}, b = {600.0f, -200.0f, -10.0f};
    float f = 0.0f;
    EXPECT_EQ(StTraceRay(h, &a, &b, 8, &f, 0.0f), 1u);
    EXPECT_NEAR(f, 0.4f, 1e-5f);
    StDestroy(h);
}
