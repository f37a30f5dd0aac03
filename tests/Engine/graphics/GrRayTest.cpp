// Ray, cone and cylinder queries on geosets and models.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrRay.h"
#include "GrMatTestMaterial.h"
#include "GrTestUtil.h"

namespace {

class GrRayTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrMatInternInit();
        GrModelInit();
        GrTransIdentity(GR_STACK_WORLD);
    }
    void TearDown() override {
        for (HHandle h : m_handles) HandleClose(h);
        m_handles.clear();
        GrModelShutdown();
        GrMatInternShutdown();
        GrTest::TearDown();
    }
    // Triangles of format 0x1 given as corner lists; each index triple in order.
    HGrGeoset Mesh(const std::vector<float>& corners) {
        std::vector<uint16_t> ix;
        for (uint16_t i = 0; i < corners.size() / 3; ++i) ix.push_back(i);
        HGrGeoset g = GrGeosetCreate(uint32_t(ix.size()), 0x1, corners.data(), uint32_t(ix.size()),
                                     ix.data(), 0);
        m_handles.push_back(g);
        return g;
    }
    HGrMaterial Material(uint32_t descBits) {
        HGrMaterial m = GrTestMaterial(1, 1, 0, nullptr, descBits);
        m_handles.push_back(m);
        return m;
    }
    HGrModel Model(std::vector<HGrGeoset> g, std::vector<HGrMaterial> m) {
        HGrModel h = GrModelCreate(uint32_t(g.size()), g.data(), m.data(), nullptr, nullptr);
        m_handles.insert(m_handles.begin(), h);
        return h;
    }
    std::vector<HHandle> m_handles;
};

// Seen from the origin looking along +z (x right, y up), clockwise corners
// face the ray: (-1, -1), (0, 1), (1, -1).
std::vector<float> Facing(float z, float dx = 0) {
    return {dx - 1, -1, z, dx + 0, 1, z, dx + 1, -1, z};
}
std::vector<float> Away(float z) { return {-1, -1, z, 1, -1, z, 0, 1, z}; }

const Vector3 kOrigin = {0, 0, 0};
const Vector3 kAlongZ = {0, 0, 1};

TEST_F(GrRayTest, ThinRayHitsOnlyFacesTurnedTowardIt) {
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(Facing(5)), &kOrigin, &kAlongZ, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 5.0f);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(Away(5)), &kOrigin, &kAlongZ, 0, &d), 0u);
    EXPECT_EQ(d, 100.0f);
    // A nearer distance stays.
    d = 4;
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(Facing(5)), &kOrigin, &kAlongZ, 0, &d), 0u);
    // Grazing exactly through a corner counts: the corner (0, 1) on the ray.
    d = 100;
    const Vector3 up = {0, 1, 0};
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(Facing(7)), &up, &kAlongZ, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 7.0f);
    // The world stack places the geoset.
    const Vector3 t = {0, 0, 3};
    GrTransTranslate(GR_STACK_WORLD, &t);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(Facing(5)), &kOrigin, &kAlongZ, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 8.0f);
}

TEST_F(GrRayTest, ConeTakesTheNearestCornerWhenAllAreInside) {
    // A tilted small triangle near the axis at depths 10 to 12; slope 1 holds it all.
    const std::vector<float> tri = {-0.5f, -0.5f, 10, 0, 0.5f, 11, 0.5f, -0.5f, 12};
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(Mesh(tri), &kOrigin, &kAlongZ, 1.0f, &d), 1u);
    EXPECT_FLOAT_EQ(d, 10.0f);
}

TEST_F(GrRayTest, WideProbesTouchTrianglesTheThinRayMisses) {
    // Moved 1.3 to the right, the triangle's left edge from (0.3, -1) to
    // (1.3, 1) passes |0.3 x 2 + 1 x 1| / sqrt 5 = 0.716 from the axis.
    HGrGeoset g = Mesh(Facing(5, 1.3f));
    float d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(g, &kOrigin, &kAlongZ, 0, &d), 0u);
    EXPECT_EQ(GrGeosetIntersectCylinder(g, &kOrigin, &kAlongZ, 0.7f, &d), 0u);
    EXPECT_EQ(GrGeosetIntersectCylinder(g, &kOrigin, &kAlongZ, 0.8f, &d), 1u);
    EXPECT_FLOAT_EQ(d, 5.0f);
    // A cone of slope 0.16 is 0.8 wide at depth 5: it reaches the same edge.
    d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(g, &kOrigin, &kAlongZ, 0.16f, &d), 1u);
    EXPECT_NEAR(d, 5.0f, 1e-4);
    d = 100;
    EXPECT_EQ(GrGeosetIntersectRay(g, &kOrigin, &kAlongZ, 0.14f, &d), 0u);
    // Radius 0 is the thin ray.
    d = 100;
    EXPECT_EQ(GrGeosetIntersectCylinder(Mesh(Facing(6)), &kOrigin, &kAlongZ, 0, &d), 1u);
    EXPECT_FLOAT_EQ(d, 6.0f);
}

TEST_F(GrRayTest, CollectGathersPiercedFrontFacesAtAnyDepth) {
    std::vector<float> corners = Facing(5);
    for (float v : Away(9)) corners.push_back(v);
    for (float v : Facing(5000)) corners.push_back(v);
    for (float v : Facing(-5)) corners.push_back(v);  // behind the origin
    Array<float> points;
    GrGeosetCollectTriangles(Mesh(corners), &kOrigin, &kAlongZ, 0, &points);
    ASSERT_EQ(points.Count(), 18u);
    EXPECT_EQ(points[2], 5.0f);
    EXPECT_EQ(points[8], 5.0f);
    EXPECT_EQ(points[11], 5000.0f);
}

TEST_F(GrRayTest, ModelQueryVisitsPickableGeosetParts) {
    HGrMaterial plain = Material(0);
    HGrMaterial unpickable = Material(0x4000000);
    HGrDynaset dyn = GrDynasetCreate(0x1, 0);
    m_handles.push_back(dyn);
    HGrModel model = Model({Mesh(Facing(5)), Mesh(Facing(5)), dyn}, {plain, plain, plain});
    GrModelSetTransform(model, 0);
    float d = 100;
    EXPECT_NE(GrModelIntersectRay(model, &kOrigin, &kAlongZ, 0, &d, 0), 0u);
    EXPECT_FLOAT_EQ(d, 5.0f);

    HGrModel flagged = Model({Mesh(Facing(7))}, {unpickable});
    GrModelSetTransform(flagged, 0);
    d = 100;
    EXPECT_EQ(GrModelIntersectRay(flagged, &kOrigin, &kAlongZ, 0, &d, 1), 0u);
    EXPECT_NE(GrModelIntersectRay(flagged, &kOrigin, &kAlongZ, 0, &d, 0), 0u);
    EXPECT_FLOAT_EQ(d, 7.0f);
    // Parts move with their slots.
    const Vector3 t = {0, 0, 10};
    GrTransTranslate(GR_STACK_WORLD, &t);
    GrModelSetTransform(flagged, 0);
    d = 100;
    EXPECT_NE(GrModelIntersectRay(flagged, &kOrigin, &kAlongZ, 0, &d, 0), 0u);
    EXPECT_FLOAT_EQ(d, 17.0f);

    // Squared length 1.015 passes; 1.03 is fatal.
    const Vector3 longish = {0, 0, std::sqrt(1.015f)}, tooLong = {0, 0, std::sqrt(1.03f)};
    d = 100;
    GrModelIntersectRay(flagged, &kOrigin, &longish, 0, &d, 0);
    EXPECT_DEATH(GrModelIntersectRay(flagged, &kOrigin, &tooLong, 0, &d, 0), "Invalid unit vector");
}

}  // namespace
