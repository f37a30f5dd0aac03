// Collision chunks of the writer's collision streams and queries against
// the collision shapes of its 'collide' model (tools/mdlbuild/animmodels.py):
// shape 1 the square x, y in [-10, 10] at z = -10, shape 2 the square x, y
// in [20, 40] at z = -50.

#include <cmath>
#include <cstring>
#include <limits>

#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlCollide.h"
#include "Engine/model/Model.h"
#include "MdlGrFixture.h"

namespace {

// Gives each test collision streams built from fixtures and undoes them afterwards. Stream handles
// collect in m_files, so a test can pass Stream() straight into a reader and never close it
// itself. TearDown closes them first, then shuts the collision code down, and leaves the base
// fixture for last.
class MdlCollideTest : public MdlGrTest {
protected:
    void TearDown() override {
        for (HFile f : m_files) HandleClose(f);
        MdlCollideShutdown();
        MdlGrTest::TearDown();
    }
    // The fixture as stream 11 of id, opened for reading.
    HFile Stream(FileId id, const std::string& fixture) {
        std::vector<uint8_t> bytes = MdlFixtureBytes(fixture);
        uint32_t error = 0;
        HFile w = FileOpenStream(nullptr, id, 11, FILE_FLAG_WRITE, &error);
        EXPECT_EQ(FileWrite(w, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
        // The write handle is closed before the same stream is opened again for reading.
        HandleClose(w);
        HFile f = FileOpenStream(nullptr, id, 11, FILE_FLAG_READ, &error);
        EXPECT_NE(f, nullptr);
        m_files.push_back(f);
        return f;
    }
    // 16-byte records whose bytes count up from base (the writer's layout).
    static std::vector<uint8_t> Counting(uint32_t n, uint32_t base) {
        // The bytes run on across record borders: Counting(5, 0x40) is 80 bytes, 0x40 to 0x8F, so
        // a lost, doubled or shifted record shows up in the comparison.
        std::vector<uint8_t> out;
        for (uint32_t i = 0; i < 16 * n; ++i) out.push_back(static_cast<uint8_t>(base + i));
        return out;
    }
    static std::vector<uint8_t> Bytes(const Array<MdlCollideRecord>& a) {
        std::vector<uint8_t> out;
        for (const MdlCollideRecord& r : a) out.insert(out.end(), r.bytes, r.bytes + 16);
        return out;
    }

    std::vector<HFile> m_files;
};

// The hash as the format defines it, over the corners read back.
uint32_t HashOf(const std::vector<Vector3>& v) {
    // The seed is the corner count, so one triangle starts from 3. The floats enter as bit
    // patterns, which makes 0.0 and -0.0 hash differently.
    uint32_t h = static_cast<uint32_t>(v.size());
    for (const Vector3& p : v) {
        uint32_t x, y, z;
        std::memcpy(&x, &p.x, 4);
        std::memcpy(&y, &p.y, 4);
        std::memcpy(&z, &p.z, 4);
        // The shift by 4 before each corner makes the corner order count, while x, y and z of one
        // corner may swap without effect. From seed 3, the first corner is mixed with 0x30.
        h = y ^ (z ^ (h << 4) ^ x);
    }
    return h;
}

std::vector<Vector3> Corners(HGrGeoset mesh) {
    const GrGeoset* g = GrGeosetResolve(mesh);
    std::vector<Vector3> out;
    // Walks the vertex buffer and not the indices, taking the position from the first bytes of
    // each stride.
    for (uint32_t i = 0; i < g->vertices->vertexCount; ++i) {
        Vector3 p;
        std::memcpy(&p, g->VertexData() + i * g->stride, sizeof(p));
        out.push_back(p);
    }
    return out;
}

const float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST_F(MdlCollideTest, FileChunksAreReadWhenTheyFit) {
    // Starting values other than the expected ones prove that the call wrote them.
    uint32_t a = 7, b = 7;
    Array<MdlCollideRecord> c, d;
    ModelReadFileChunks(Stream(0x3201, "collide.s11"), &a, &b, &c, &d);
    EXPECT_EQ(a, 0x11u);
    EXPECT_EQ(b, 0x22u);
    EXPECT_EQ(Bytes(c), Counting(2, 0));
    // This array goes on at 0x20, right after the 32 bytes (0x00 to 0x1F) of the two records in c.
    EXPECT_EQ(Bytes(d), Counting(1, 0x20));
    // Outputs may be left out.
    ModelReadFileChunks(Stream(0x3202, "collide.s11"), nullptr, &b, nullptr, nullptr);
    EXPECT_EQ(b, 0x22u);
}

TEST_F(MdlCollideTest, DamagedChunksAndOtherRiffTypesYieldNothing) {
    // Version 2 of 4012, a 4004 count whose x 16 wraps to 16, a 4007 of
    // count 0: each is skipped, the arrays keep what they held.
    uint32_t a = 7, b = 7;
    Array<MdlCollideRecord> c, d;
    // One record is put in beforehand, so that an array left alone can be told from one that was
    // cleared. The two numbers behave otherwise: they go from 7 to 0 even when their chunk is
    // skipped.
    c.Append(MdlCollideRecord{});
    ModelReadFileChunks(Stream(0x3203, "collide-bad.s11"), &a, &b, &c, &d);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c.Count(), 1u);
    EXPECT_EQ(d.Count(), 0u);
    // A riff of type 5 is not read.
    a = b = 7;
    ModelReadFileChunks(Stream(0x3204, "collide-type5.s11"), &a, &b, &c, &d);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(c.Count(), 1u);
    Array<uint32_t> kinds, counts;
    Array<MdlCollideRecord> records;
    // m_files.back() is the type 5 stream opened just above.
    ModelReadGroupChunk(m_files.back(), &kinds, &counts, &records);
    EXPECT_EQ(kinds.Count(), 0u);
}

TEST_F(MdlCollideTest, GroupChunkMapsKindsSkipsUnknownOnesAndStopsAtADamagedGroup) {
    // Kinds 5 and 9 map to 0, and the group reader below leaves kind 9 out of its lists.
    const uint32_t table[][2] = {{0, 12}, {1, 13}, {2, 14}, {3, 4}, {4, 8}, {5, 0}, {9, 0}};
    for (const auto& k : table) EXPECT_EQ(MdlCollideMapGroupKind(k[0]), k[1]) << k[0];

    // Groups of kinds 0..4 with 1, 0, 2, 1, 1 records, then kind 9.
    Array<uint32_t> kinds, counts;
    Array<MdlCollideRecord> records;
    ModelReadGroupChunk(Stream(0x3205, "collide.s11"), &kinds, &counts, &records);
    EXPECT_EQ(std::vector<uint32_t>(kinds.begin(), kinds.end()),
              (std::vector<uint32_t>{12, 13, 14, 4, 8}));
    EXPECT_EQ(std::vector<uint32_t>(counts.begin(), counts.end()),
              (std::vector<uint32_t>{1, 0, 2, 1, 1}));
    // Records of all groups lie in one array, and the counts split it: 1 + 0 + 2 + 1 + 1 = 5, so
    // the group of kind 14 owns records 1 and 2. A group without records still has its entry.
    EXPECT_EQ(Bytes(records), Counting(5, 0x40));

    // The second group claims 3 records where one is left: the first stays.
    kinds.Clear();
    counts.Clear();
    records.Clear();
    ModelReadGroupChunk(Stream(0x3206, "collide-bad.s11"), &kinds, &counts, &records);
    EXPECT_EQ(std::vector<uint32_t>(kinds.begin(), kinds.end()), (std::vector<uint32_t>{12}));
    EXPECT_EQ(records.Count(), 1u);
}

TEST_F(MdlCollideTest, AltitudeCastsFromAboveThePoint) {
    CMdlGeomData* g = Load(0x3207, "collide").first;
    ASSERT_EQ(g->posGeometryCount, 2u);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    // Shape numbers start at 1, so 0 and 3 both miss in this model of two. The height of the point
    // does not matter: from z = -20, below the square, the answer is still -10.
    const struct {
        Vector3 point;
        uint32_t shape;
        uint32_t hit;
        float z;  // unchanged (99) without a hit
    } cases[] = {
        {{0, 0, 0}, 1, 1, -10.0f},   {{5, -5, 500}, 1, 1, -10.0f}, {{30, 30, 0}, 1, 0, 99.0f},
        {{30, 30, 0}, 2, 1, -50.0f}, {{0, 0, 0}, 3, 0, 99.0f},     {{0, 0, 0}, 0, 0, 99.0f},
        {{0, 0, -20}, 1, 1, -10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point.x + c.shape * 1000);
        float z = 99.0f;
        EXPECT_EQ(MdlCollideAltitude(g, &c.point, c.shape, 0.0f, &z), c.hit);
        EXPECT_FLOAT_EQ(z, c.z);
    }
    // The shapes follow the world transform.
    const Vector3 down = {0, 0, -100};
    GrTransTranslate(GR_STACK_WORLD, &down);
    float z = 0;
    const Vector3 p = {0, 0, 0};
    EXPECT_EQ(MdlCollideAltitude(g, &p, 1, 0.0f, &z), 1u);
    // The square at -10 moved by -100.
    EXPECT_FLOAT_EQ(z, -110.0f);
    GrTransPop(GR_STACK_WORLD, 1);
}

TEST_F(MdlCollideTest, HitTestNamesTheFirstShapeHitWithinTheDistance) {
    CMdlGeomData* g = Load(0x3208, "collide").first;
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 along = {0, 0, 1};
    // The distance goes in as the limit and comes out as the distance to the hit: from z = -1000
    // to shape 2 at -50 is 950. A limit of 500 falls short of the 990 to shape 1 and stays as it
    // was. The point (15, 15) lies between the two squares.
    const struct {
        Vector3 origin;
        float distance;
        uint32_t hit, shape;
        float after;
    } cases[] = {
        {{30, 30, -1000}, kInf, 1, 2, 950.0f},
        {{0, 0, -1000}, kInf, 1, 1, 990.0f},
        {{0, 0, -1000}, 500.0f, 0, 0, 500.0f},
        {{15, 15, -1000}, kInf, 0, 0, kInf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin.x);
        float d = c.distance;
        // A miss sets the shape to 0, which the 77 makes visible.
        uint32_t shape = 77;
        EXPECT_EQ(MdlCollideHitTest(g, &c.origin, &along, 0.0f, &d, &shape), c.hit);
        EXPECT_EQ(shape, c.shape);
        EXPECT_FLOAT_EQ(d, c.after);
    }
    GrTransPop(GR_STACK_WORLD, 1);
}

TEST_F(MdlCollideTest, MeshIsRenewedOnlyWhenItsTrianglesChange) {
    CMdlGeomData* g = Load(0x3209, "collide").first;
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 up = {0, 0, -5};
    GrTransTranslate(GR_STACK_WORLD, &up);
    HGrGeoset mesh = nullptr;
    uint32_t hash = 0, changed = 9;
    // Off both diagonals of the square, so the point lies inside just one of its two triangles,
    // whichever way the square is split.
    const Vector3 p = {1, -5, 0};
    MdlCollideBuildMesh(g, &p, 1, 0.0f, &mesh, &hash, &changed);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(changed, 1u);
    // One front-facing triangle of the square, in world space (z = -15).
    std::vector<Vector3> corners = Corners(mesh);
    ASSERT_EQ(corners.size(), 3u);
    for (const Vector3& c : corners) {
        EXPECT_FLOAT_EQ(c.z, -15.0f);
        // The corners are those of the square: the triangle comes whole, not cut down around the
        // point.
        EXPECT_EQ(std::fabs(c.x), 10.0f);
        EXPECT_EQ(std::fabs(c.y), 10.0f);
    }
    EXPECT_EQ(hash, HashOf(corners));
    const uint32_t h1 = hash;

    // The same place again: no change, the same mesh.
    HGrGeoset first = mesh;
    // Mesh and hash go back in as the last call left them.
    MdlCollideBuildMesh(g, &p, 1, 0.0f, &mesh, &hash, &changed);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(mesh, first);
    EXPECT_EQ(hash, h1);

    // No triangles under the point: the mesh goes.
    const Vector3 off = {30, 30, 0};
    // The point is outside shape 1, whose x and y end at 10. Losing the mesh counts as a change,
    // and no handle is left to close.
    MdlCollideBuildMesh(g, &off, 1, 0.0f, &mesh, &hash, &changed);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(hash, 0u);
    EXPECT_EQ(changed, 1u);
    GrTransPop(GR_STACK_WORLD, 1);
}

TEST_F(MdlCollideTest, InstanceQueriesRunInItsWorldTransform) {
    const std::vector<uint8_t> bytes = MdlFixtureBytes("collide");
    uint32_t error = 0;
    HFile w = FileOpenStream(nullptr, 0x320A, 2, FILE_FLAG_WRITE, &error);
    ASSERT_EQ(FileWrite(w, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(w);
    char16_t name[4];
    FileMakeName(0x320A, name);
    // Placed 100 lower and 30 along x: shape 1's square lies at z = 90 over
    // x in [20, 40].
    const Vector3 at = {30, 0, 100};
    HModel h = ModelCreate(name, &at, MDL_FLAG_NO_IMPOSTOR, nullptr);
    // This test pushes no transform itself; the depth is compared at the end to show that the
    // instance queries leave the stack balanced.
    const uint32_t marks = GrTransGetMarkCount(GR_STACK_WORLD);
    float z = 0;
    const Vector3 p = {30, 5, 0}, q = {0, 0, 0};
    EXPECT_EQ(ModelCollisionAltitude(h, &p, 1, 0.0f, &z), 1u);
    EXPECT_FLOAT_EQ(z, 90.0f);
    // The origin is under the square in model space but not once it is moved to x in [20, 40], so
    // a query that ignored the placement would hit here.
    EXPECT_EQ(ModelCollisionAltitude(h, &q, 1, 0.0f, &z), 0u);
    float d = kInf;
    uint32_t shape = 0;
    // Shape 2 now covers x in [50, 70] and y in [20, 40] at z = -50 + 100 = 50, which is 1050 away
    // from z = -1000.
    const Vector3 origin = {60, 30, -1000}, along = {0, 0, 1};
    EXPECT_EQ(ModelCollisionHitTest(h, &origin, &along, 0.0f, &d, &shape), 1u);
    EXPECT_EQ(shape, 2u);
    EXPECT_FLOAT_EQ(d, 1050.0f);
    HGrGeoset mesh = nullptr;
    uint32_t hash = 0, changed = 0;
    ModelBuildCollisionMesh(h, &p, 1, 0.0f, &mesh, &hash, &changed);
    ASSERT_NE(mesh, nullptr);
    for (const Vector3& c : Corners(mesh)) EXPECT_FLOAT_EQ(c.z, 90.0f);
    // The mesh handle belongs to the caller.
    HandleClose(mesh);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_WORLD), marks);
    HandleClose(h);
    ModelShutdown();
}
