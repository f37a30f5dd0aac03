// Overlay models: the hull faces clipped from their planes, the hull
// colours, the walls and bands of the path records, the extent ranges, and
// overlays of instances of the writer's models on the recording back end
// ('inst-sound' with the collision stream 'overlay.s11', see
// tools/mdlbuild/animmodels.py).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/model/MdlDebug.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

MdlHullPlane pPlane(float x, float y, float z, float d) { return {{x, y, z}, d}; }

// The six planes of the box [-h, h]^3.
std::vector<MdlHullPlane> pBox(float h) {
    return {pPlane(1, 0, 0, -h),  pPlane(-1, 0, 0, -h), pPlane(0, 1, 0, -h),
            pPlane(0, -1, 0, -h), pPlane(0, 0, 1, -h),  pPlane(0, 0, -1, -h)};
}

using Points = std::vector<std::vector<double>>;

// The polygon's points rounded to 1e-3, sorted, for comparing as sets.
Points pSorted(const Array<MdlPoint>& polygon) {
    Points out;
    for (const MdlPoint& p : polygon)
        out.push_back({std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000,
                       std::round(p.z * 1000) / 1000});
    std::sort(out.begin(), out.end());
    return out;
}
Points pSorted(Points p) {
    std::sort(p.begin(), p.end());
    return p;
}

TEST(MdlDebugOverlayHull, EachPlaneGivesTheFaceTheOtherPlanesLeave) {
    // The box [-1, 1]^3 cut by x + y <= 1 (n = (1, 1, 0)/sqrt2, d = -1/sqrt2):
    // the +x face keeps y in [-1, 0], the +y face x in [-1, 0], the -x and
    // -y faces stay whole squares, the top and bottom lose the corner
    // (1, 1) and become pentagons, and the cut is the rectangle from
    // (1, 0) to (0, 1) over z in [-1, 1].
    std::vector<MdlHullPlane> planes = pBox(1.0f);
    const float r = 0.70710678f;
    planes.push_back(pPlane(r, r, 0, -r));
    const Points want[7] = {
        {{1, -1, -1}, {1, -1, 1}, {1, 0, -1}, {1, 0, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {0, 1, -1}, {0, 1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1}},
        {{-1, -1, 1}, {1, -1, 1}, {1, 0, 1}, {0, 1, 1}, {-1, 1, 1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, 0, -1}, {0, 1, -1}, {-1, 1, -1}},
        {{1, 0, -1}, {1, 0, 1}, {0, 1, -1}, {0, 1, 1}},
    };
    Array<MdlPoint> polygon;
    for (uint32_t i = 0; i < planes.size(); ++i) {
        ASSERT_TRUE(pMdlTexHullPolygon(uint32_t(planes.size()), planes.data(), i, &polygon)) << i;
        EXPECT_EQ(pSorted(polygon), pSorted(want[i])) << "face " << i;
    }
    // A normal of length 2 leaves the plane's point -d n off the plane.
    const MdlHullPlane bad[2] = {pPlane(2, 0, 0, -1), pPlane(-1, 0, 0, -1)};
    EXPECT_FALSE(pMdlTexHullPolygon(2, bad, 0, &polygon));
    // Nor is a plane of a value that is no number.
    const MdlHullPlane nan[2] = {pPlane(1, 0, 0, std::nanf("")), pPlane(-1, 0, 0, -1)};
    EXPECT_FALSE(pMdlTexHullPolygon(2, nan, 0, &polygon));
    // A plane no other plane reaches past: a face outside the hull is empty.
    const MdlHullPlane apart[2] = {pPlane(1, 0, 0, -5), pPlane(1, 0, 0, -1)};
    ASSERT_TRUE(pMdlTexHullPolygon(2, apart, 0, &polygon));
    EXPECT_EQ(polygon.Count(), 0u);
}

TEST(MdlDebugOverlayHull, HullKindsHaveTheirColours) {
    // Kinds as the group reader maps them: 13 green, 14 blue, 12 the red
    // tone (207, 96, 96), 4 yellow, 8 cyan, all at alpha 96; 0 opaque black.
    const struct {
        uint32_t flags;
        GrColor want;
    } cases[] = {{13, 0x6000FF00u}, {14, 0x600000FFu}, {12, 0x60CF6060u},
                 {4, 0x60FFFF00u},  {8, 0x6000FFFFu},  {0, 0xFF000000u}};
    for (const auto& c : cases) EXPECT_EQ(pMdlTexHullColor(c.flags), c.want) << c.flags;
}

// 16-byte path records {byte 1 flags, byte 2 kind, f32 x, y, z}.
MdlCollideRecord pRecord(uint8_t flags, uint8_t kind, float x, float y, float z) {
    MdlCollideRecord r{};
    r.bytes[1] = flags;
    r.bytes[2] = kind;
    const float p[3] = {x, y, z};
    std::memcpy(r.bytes + 4, p, 12);
    return r;
}

// The points rounded to 1/scale.
Points pPoints(const Array<Vector3>& a, double scale = 100) {
    Points out;
    for (const Vector3& v : a)
        out.push_back({std::round(v.x * scale) / scale, std::round(v.y * scale) / scale,
                       std::round(v.z * scale) / scale});
    return out;
}

// R0 (0,0,0) kind 0, R1 (100,0,0) kind 0, R2 (100,100,0) flags 2, R3
// (5,5,5) alone, R4 (0,0,10) kind 1, R5 (0,50,10) flags 2: segments R0-R1
// and R1-R2 (kind 0; R2 ends the line, so the walk goes on after it), R3
// stands alone, R4-R5 (kind 1).
const MdlCollideRecord kRecords[] = {
    pRecord(0, 0, 0, 0, 0), pRecord(0, 0, 100, 0, 0), pRecord(2, 1, 100, 100, 0),
    pRecord(1, 0, 5, 5, 5), pRecord(0, 1, 0, 0, 10),  pRecord(2, 0, 0, 50, 10),
};

TEST(MdlDebugOverlayPath, RecordsChainIntoWallsAndBands) {
    Array<Vector3> walls[2];
    pMdlTexWallQuads(6, kRecords, walls);
    // Kind 0: 100 below (z - 100) to 100 above; kind 1: 25 below to the line.
    EXPECT_EQ(pPoints(walls[0]), (Points{{0, 0, -100},
                                         {0, 0, 100},
                                         {100, 0, 100},
                                         {100, 0, -100},
                                         {100, 0, -100},
                                         {100, 0, 100},
                                         {100, 100, 100},
                                         {100, 100, -100}}));
    EXPECT_EQ(pPoints(walls[1]), (Points{{0, 0, -15}, {0, 0, 10}, {0, 50, 10}, {0, 50, -15}}));

    Array<Vector3> bands[3];
    pMdlTexPathQuads(6, kRecords, bands);
    // The unit direction d; the corners A and B moved by +-w (-d.y, d.x, 0),
    // w 10 for kind 0 and 5 for others: R0-R1 d = (1, 0, 0) moves by (0, 10);
    // R1-R2 d = (0, 1, 0) by (-10, 0); R4-R5 by (-5, 0). R3: +-20 in x and y.
    // The direction comes from the fast reciprocal square root (about 0.2%
    // off), so the band corners are compared to 0.1.
    EXPECT_EQ(pPoints(bands[0], 10), (Points{{0, 10, 0},
                                             {0, -10, 0},
                                             {100, -10, 0},
                                             {100, 10, 0},
                                             {90, 0, 0},
                                             {110, 0, 0},
                                             {110, 100, 0},
                                             {90, 100, 0}}));
    EXPECT_EQ(pPoints(bands[1], 10), (Points{{-5, 0, 10}, {5, 0, 10}, {5, 50, 10}, {-5, 50, 10}}));
    EXPECT_EQ(pPoints(bands[2]), (Points{{-15, -15, 5}, {25, -15, 5}, {25, 25, 5}, {-15, 25, 5}}));
}

TEST(MdlDebugOverlayPath, ARecordThatCannotStartASegmentEndsTheWalk) {
    // A last record that does not stand alone, and a start that ends a line.
    const struct {
        const char* what;
        std::vector<MdlCollideRecord> records;
        uint32_t segments;
    } cases[] = {
        {"last", {pRecord(0, 0, 0, 0, 0), pRecord(0, 0, 10, 0, 0)}, 1},
        {"end first", {pRecord(2, 0, 0, 0, 0), pRecord(0, 0, 10, 0, 0)}, 0},
        {"after an end",
         {pRecord(0, 0, 0, 0, 0), pRecord(2, 0, 9, 0, 0), pRecord(2, 0, 1, 0, 0)},
         1},
    };
    for (const auto& c : cases) {
        Array<Vector3> walls[2];
        pMdlTexWallQuads(uint32_t(c.records.size()), c.records.data(), walls);
        EXPECT_EQ(walls[0].Count(), 4 * c.segments) << c.what;
    }
}

TEST(MdlDebugOverlayExtent, ThePrismSpansTopAndBottomAboveTheGround) {
    // (a, b) = (0, top) for top < 0; (top, bottom) for top >= 0 and bottom
    // > 0; else (top, 0); the range is {-a, -b}.
    const struct {
        MdlBounds e;
        float z0, z1;
    } cases[] = {{{36, -10, 5}, 0, 10},
                 {{36, 80, 20}, -80, -20},
                 {{36, 72, 0}, -72, 0},
                 {{36, 72, -5}, -72, 0}};
    for (const auto& c : cases) {
        float z[2];
        pMdlTexExtentZRange(c.e, z);
        EXPECT_EQ(z[0], c.z0) << c.e.top << " " << c.e.bottom;
        EXPECT_EQ(z[1], c.z1) << c.e.top << " " << c.e.bottom;
    }
}

TEST(MdlDebugOverlayParts, InfluenceColoursFollowTheBoneWord) {
    // 0xFF000000 >> ((8c - 8) mod 32) | 0xFF000000, white where that is
    // 0xFF000000: 1 white, 2 0xFFFF0000, 3 0xFF00FF00, 4 0xFF0000FF, 5 white.
    const struct {
        uint32_t c;
        GrColor want;
    } cases[] = {
        {1, 0xFFFFFFFFu}, {2, 0xFFFF0000u}, {3, 0xFF00FF00u}, {4, 0xFF0000FFu}, {5, 0xFFFFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(pMdlTexInfluenceColor(c.c), c.want) << c.c;
}

class MdlDebugOverlayGeoset : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        Create();
    }
    static std::vector<float> Floats(HGrGeoset g) {
        const GrGeoset* s = GrGeosetResolve(g);
        std::vector<float> out(s->vertexCount * s->stride / 4);
        std::memcpy(out.data(), s->VertexData(), out.size() * 4);
        return out;
    }
};

TEST_F(MdlDebugOverlayGeoset, NormalLinesRunFourUnitsAlongEachVector) {
    // Two vertices {position, normal, u, v} (format 0x105); the second set
    // of the same part with a tangent (0x115). Lines (a, b, b) from each
    // vertex to its copy moved by 4 along the vector.
    std::vector<float> v = {1, 2, 3, 0, 0, 1, 0.5f, 0.5f, -1, 0, 0, 1, 0, 0, 0.25f, 0.75f};
    uint16_t ix[3] = {0, 1, 1};
    ModelMesh m{};
    m.fvf = 0x105, m.vertexSize = 32, m.vertexCount = 2, m.indexCount = 3;
    m.vertices = reinterpret_cast<uint8_t*>(v.data()), m.indices = ix;
    HGrGeoset g = pMdlTexNormalGeoset(m);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Floats(g),
              (std::vector<float>{1, 2, 3, 0, 0, 1, 0.5f, 0.5f, -1, 0, 0, 1, 0, 0, 0.25f, 0.75f,
                                  1, 2, 7, 0, 0, 1, 0.5f, 0.5f, 3,  0, 0, 1, 0, 0, 0.25f, 0.75f}));
    const GrGeoset* s = GrGeosetResolve(g);
    EXPECT_EQ(std::vector<uint16_t>(s->indices.Data(), s->indices.Data() + s->indices.Count()),
              (std::vector<uint16_t>{0, 2, 2, 1, 3, 3}));
    HandleClose(g);

    // Position and tangent only: the first line goes down (0, 0, -1) by 4.
    std::vector<float> t = {0, 0, 0, 0, 1, 0};
    m.fvf = 0x11, m.vertexSize = 24, m.vertexCount = 1, m.indexCount = 0;
    m.vertices = reinterpret_cast<uint8_t*>(t.data()), m.indices = nullptr;
    g = pMdlTexNormalGeoset(m);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Floats(g),
              (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, -4, 0, 1, 0, 0, 4, 0, 0, 1, 0}));
    HandleClose(g);
}

TEST_F(MdlDebugOverlayGeoset, InfluenceVerticesTakeTheColourOfTheirBone) {
    // Three vertices {position, palette index} (format 0x3) in two groups
    // of one bone each, bones 2 and 4: group 0 red, group 1 blue.
    struct Vertex {
        float p[3];
        uint32_t index;
    } v[3] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{0, 1, 0}, 1}};
    uint16_t ix[3] = {0, 1, 2};
    uint32_t sizes[2] = {1, 1}, bones[2] = {2, 4};
    ModelMesh m{};
    m.fvf = 0x3, m.vertexSize = 16, m.vertexCount = 3, m.indexCount = 3;
    m.vertices = reinterpret_cast<uint8_t*>(v), m.indices = ix;
    m.groupCount = 2, m.groupSizes = sizes, m.groupBoneTotal = 2, m.bones = bones;
    HGrGeoset g = pMdlTexInfluenceGeoset(m);
    ASSERT_NE(g, nullptr);
    const GrGeoset* s = GrGeosetResolve(g);
    ASSERT_EQ(s->Fvf(), 0xBu);
    ASSERT_EQ(s->stride, 20u);
    const GrColor want[3] = {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
    for (uint32_t i = 0; i < 3; ++i) {
        uint32_t colour, index;
        std::memcpy(&index, s->VertexData() + 20 * i + 12, 4);
        std::memcpy(&colour, s->VertexData() + 20 * i + 16, 4);
        EXPECT_EQ(index, v[i].index) << i;
        EXPECT_EQ(colour, want[i]) << i;
    }
    HandleClose(g);
}

class MdlDebugOverlayTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (HModel h : m_models) HandleClose(h);
        m_models.clear();
        ModelShutdown();
        MdlGrTest::TearDown();
    }
    void Write(FileId id, uint32_t stream, const std::string& fixture) {
        const std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        HandleClose(f);
    }
    HModel Create(FileId id) {
        char16_t name[4];
        FileMakeName(id, name);
        const Vector3 origin = {0, 0, 0};
        HModel h = ModelCreate(name, &origin, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
        m_models.push_back(h);
        return h;
    }
    static uint32_t Parts(HModel h) {
        const ModelInstance* inst = MDL_RESOLVE(h);
        return inst->grOverlay ? GrModelResolve(inst->grOverlay)->parts.Count() : 0;
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlDebugOverlayTest, KindsBuildTheirModelsFromTheFile) {
    Write(0x3901, 2, "inst-sound");
    Write(0x3901, 11, "overlay.s11");
    HModel h = Create(0x3901);
    ASSERT_EQ(ModelIsReady(h), 1u);
    ModelInstance* inst = MDL_RESOLVE(h);
    const struct {
        uint32_t kind;
        uint32_t parts;  // 0: no model
    } cases[] = {
        {1, 2},   // the two hulls
        {2, 2},   // no collision shapes; wall 0 and wall 1
        {3, 4},   // kind 2's parts, then the hulls
        {4, 3},   // kind 0 bands, other bands, the square of the lone record
        {7, 1},   // the first extent's prism
        {8, 1},   // the second's
        {9, 0},   // no lights
        {10, 4},  // a box and a ring for each of the two sounds
        {5, 1},   // the quad with its normal lines
        {6, 1},   // the quad coloured by its bones
        {11, 0},  // no such kind
    };
    for (const auto& c : cases) {
        ModelSetOverlay(h, c.kind);
        EXPECT_EQ(inst->overlayKind, c.kind);
        EXPECT_EQ(Parts(h), c.parts) << "kind " << c.kind;
        // The copies of the main model follow its bones and part switches.
        EXPECT_EQ((inst->flags & MDL_FLAG_OVERLAY_FOLLOWS) != 0, c.kind == 5 || c.kind == 6)
            << "kind " << c.kind;
        if (c.parts) {
            EXPECT_EQ(GrModelResolve(inst->grOverlay)->tag, 0x3901u | 0xD0000000u);
        }
    }
    // The hulls' part colours: kind 0 groups are mapped to 12, kind 1 to 13.
    ModelSetOverlay(h, 1);
    ASSERT_NE(inst->grOverlay, nullptr);
    const GrModel* m = GrModelResolve(inst->grOverlay);
    EXPECT_EQ(m->parts[0].color, 0x60CF6060u);
    EXPECT_EQ(m->parts[1].color, 0x6000FF00u);
    // Kind 0 removes it.
    ModelSetOverlay(h, 0);
    EXPECT_EQ(inst->grOverlay, nullptr);
    EXPECT_EQ(inst->overlayKind, 0u);
}

TEST_F(MdlDebugOverlayTest, AModelWithoutACollisionStreamHasNoHullsWallsOrPaths) {
    Write(0x3902, 2, "inst-sound");
    HModel h = Create(0x3902);
    ASSERT_EQ(ModelIsReady(h), 1u);
    for (uint32_t kind : {1u, 2u, 3u, 4u}) {
        ModelSetOverlay(h, kind);
        EXPECT_EQ(Parts(h), 0u) << kind;
    }
    ModelSetOverlay(h, 10);
    EXPECT_EQ(Parts(h), 4u);
}

}  // namespace
