#include "Engine/graphics/GrCloth.h"

#include <cmath>

#include "Engine/graphics/GrMatrix.h"
#include "GrTestUtil.h"

namespace {

struct Vert {
    float p[3];
    float uv[2];
};

class GrClothTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrClothInit();
        for (GrTransform& t : m_palette) GrMatrixIdentity(&t);
        m_pose = {7, 2, m_palette, 2, m_palette};
    }
    void TearDown() override {
        for (HGrCloth c : m_cloths) HandleClose(c);
        GrClothShutdown();
        GrTest::TearDown();
    }
    HGrCloth Make(const std::vector<Vert>& v, uint32_t pinned, uint32_t flags = 0,
                  const std::vector<uint16_t>& idx = {}) {
        HGrCloth c = GrClothCreate(1, static_cast<uint32_t>(v.size()), v.data(),
                                   static_cast<uint32_t>(idx.size()), idx.data(), pinned, nullptr,
                                   1, nullptr, 1, nullptr, flags);
        if (c) m_cloths.push_back(c);
        return c;
    }
    void Move(float x, float y, float z) {
        m_palette[0].rows[0][3] = x;
        m_palette[0].rows[1][3] = y;
        m_palette[0].rows[2][3] = z;
    }
    void Update(HGrCloth c, float seconds, uint32_t iterations = 1, float weight = 1) {
        const float none[3] = {0, 0, 0};
        GrClothUpdate(c, iterations, seconds, &m_pose, none, weight);
    }
    GrTransform m_palette[2];
    GrClothPose m_pose;
    std::vector<HGrCloth> m_cloths;
};

void ExpectNear(const Vector3& v, float x, float y, float z, float tol) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST_F(GrClothTest, ConstraintRelaxationPullsTowardsRestLength) {
    // Two free particles 2 apart, rest length 1: S = 4 + 1 = 5, m = 2/5,
    // f = 0.5 (5/2 - 1) 0.4 = 0.3; each end moves 0.3 x 2 = 0.6 inwards.
    HGrCloth c =
        Make({{{0, 0, 0}, {0, 0}}, {{2, 0, 0}, {1, 0}}, {{0, 5, 0}, {0, 1}}, {{1, 5, 0}, {1, 1}}},
             0, GR_CLOTH_SKINNED);
    ASSERT_NE(c, nullptr);
    const uint16_t pairs[4] = {0, 1, 2, 3};
    const float rest[2] = {1.0f, 1.0f};  // the second pair is exactly at rest
    ASSERT_TRUE(GrClothSetConstraints(c, 0, 2, pairs, rest));
    Update(c, 0);
    const Array<Vector3>& p = GrClothResolve(c)->levels[0].current;
    // The approximate reciprocal is good to 0.2 %.
    ExpectNear(p[0], 0.6f, 0, 0, 0.005f);
    ExpectNear(p[1], 1.4f, 0, 0, 0.005f);
    ExpectNear(p[2], 0, 5, 0, 0.005f);
    ExpectNear(p[3], 1, 5, 0, 0.005f);
}

TEST_F(GrClothTest, StepsAtThirtyHertzAtMostOncePerUpdate) {
    HGrCloth c = Make({{{0, 0, 0}, {0, 0}}, {{0, -1, 0}, {0, 1}}}, 1);
    GrCloth* cloth = GrClothResolve(c);
    // Float32 replay (Python struct) of time_to_step -= 0.01; step when not
    // above 0, then += 1/30: the first call resets, then calls 3, 6 and 10.
    std::vector<uint32_t> stepped;
    for (uint32_t call = 0; call < 12; ++call) {
        m_pose.tag = 100 + call;
        Update(c, 0.01f);
        if (cloth->OwnerTag() == 100 + call) stepped.push_back(call);
    }
    EXPECT_EQ(stepped, (std::vector<uint32_t>{0, 3, 6, 10}));

    // 0.5 s: one step per call, no catch-up and no debt left.
    for (uint32_t call = 0; call < 3; ++call) {
        m_pose.tag = 200 + call;
        Update(c, 0.5f);
        EXPECT_EQ(cloth->OwnerTag(), 200 + call);
        EXPECT_EQ(cloth->timeToStep, 0.0f);
    }
    // Switched off: no step, and nothing to draw.
    GrClothEnable(0);
    m_pose.tag = 300;
    Update(c, 0.5f);
    EXPECT_EQ(cloth->OwnerTag(), 202u);
    EXPECT_EQ(cloth->GetVertexCount(), 0u);
    GrClothEnable(1);
    EXPECT_EQ(cloth->GetVertexCount(), 2u);
}

TEST_F(GrClothTest, AJumpOverFortyUnitsCarriesTheClothRigidly) {
    HGrCloth c = Make({{{0, 0, 0}, {0, 0}}, {{0, -10, 0}, {0, 1}}}, 1);
    const uint16_t pair[2] = {0, 1};
    const float rest = 10.0f;
    ASSERT_TRUE(GrClothSetConstraints(c, 0, 1, pair, &rest));
    const GrClothLevel& l = GrClothResolve(c)->levels[0];
    Update(c, 0);  // reset at the identity pose

    Move(50, 0, 0);  // beyond 40: carried along, no velocity kept
    Update(c, 0.5f);
    ExpectNear(l.current[1], 50, -10, 0, 0.05f);
    ExpectNear(l.previous[1], l.current[1].x, l.current[1].y, l.current[1].z, 0);

    // 30 more: left behind, with the motion wind -v/weight = -(30 / h) =
    // -900 in x; Verlet adds -900 h^2 = -1: (49, -10, 0). Relaxation runs
    // before the pin is put back, so the pin is still at (50, 0, 0):
    // d = (-1, -10, 0), S = 201, f = 0.5 (201/20 - 10)(20/201) = 0.0025,
    // within the error of the approximate reciprocal of nothing.
    Move(80, 0, 0);
    Update(c, 0.5f);
    ExpectNear(l.current[1], 49, -10, 0, 0.05f);
    ExpectNear(l.current[0], 80, 0, 0, 0);
    EXPECT_NE(l.previous[1].x, l.current[1].x);
}

TEST_F(GrClothTest, BoundsHoldTheRotatedBox) {
    // Anchor: 45 degrees about z and a translation. After the reset step the
    // particles sit at A . bind, so in the anchor's frame they are the bind
    // positions; the bounds must hold every one of them.
    const float h = 0.70710678f;
    const float r0[4] = {h, -h, 0, 3}, r1[4] = {h, h, 0, -2}, r2[4] = {0, 0, 1, 1};
    GrMatrixFromRows(&m_palette[0], r0, r1, r2);
    const std::vector<Vert> v = {
        {{0, 0, 0}, {0, 0}}, {{10, 0, 0}, {1, 0}}, {{0, 10, 0}, {0, 1}}, {{10, 10, 5}, {1, 1}}};
    HGrCloth c = Make(v, 1);
    Update(c, 0);
    const GrBoundingVolume& b = GrClothResolve(c)->Bounds();
    ASSERT_GT(b.radius, 0.0f);
    for (const Vert& x : v) {
        EXPECT_LE(std::fabs(x.p[0] - b.centre.x), b.half.x + 1e-3f);
        EXPECT_LE(std::fabs(x.p[1] - b.centre.y), b.half.y + 1e-3f);
        EXPECT_LE(std::fabs(x.p[2] - b.centre.z), b.half.z + 1e-3f);
    }
}

TEST_F(GrClothTest, CollidersPushParticlesOut) {
    // Sphere of radius 2 at the origin: a particle at 1 goes to
    // 2 / ((1 + 4) / 4) = 1.6 = 0.8 R. Plane z = 0 (normal +z): a particle
    // at z = -1 comes up to 0 (up to the approximate normalisation of the
    // axis, 0.4 %); one on the plane stays.
    HGrCloth c = Make({{{0, 0, 9}, {0, 0}}, {{1, 0, 0}, {0, 1}}}, 1);
    HGrCloth d = Make({{{0, 0, 9}, {0, 0}}, {{5, 5, -1}, {0, 1}}, {{7, 7, 0}, {1, 1}}}, 1);
    const float zero[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_TRUE(GrClothAddCollider(c, GR_CLOTH_SPHERE, 1, zero, up, 2.0f));
    ASSERT_TRUE(GrClothAddCollider(d, GR_CLOTH_PLANE, 1, zero, up, 0.0f));
    Update(c, 0);
    Update(d, 0);
    ExpectNear(GrClothResolve(c)->levels[0].current[1], 1.6f, 0, 0, 1e-4f);
    ExpectNear(GrClothResolve(d)->levels[0].current[1], 5, 5, 0, 0.01f);
    ExpectNear(GrClothResolve(d)->levels[0].current[2], 7, 7, 0, 0);
}

TEST_F(GrClothTest, DoubleSidedOutputMirrorsTheFrontWithNegatedNormals) {
    HGrCloth c = Make({{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}}, 1,
                      GR_CLOTH_DOUBLE_SIDED, {0, 1, 2});
    GrCloth* cloth = GrClothResolve(c);
    Update(c, 0.5f);  // a full step interval: the copy shows the last step (t = 1)
    ASSERT_EQ(cloth->GetVertexCount(), 6u);
    ASSERT_EQ(cloth->GetIndexCount(), 6u);
    ASSERT_EQ(cloth->GetFvf(), 0x105u);
    float out[6][8];
    uint16_t idx[6];
    uint32_t pre = 0;
    cloth->OutputVertices(6, out, 0x105, 6, idx, m_palette, nullptr, &pre, 0);
    EXPECT_EQ(pre, 1u);
    const uint16_t expectIdx[6] = {0, 1, 2, 5, 4, 3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(idx[k], expectIdx[k]);
    // (1,0,0) x (0,1,0) = (0,0,1) on every corner of the one triangle.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out[k][5], 1.0f);
        EXPECT_EQ(out[k + 3][5], -1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(out[k][i], out[k + 3][i]);
        EXPECT_EQ(out[k][6], out[k + 3][6]);
    }
    EXPECT_EQ(out[1][0], 1.0f);
    EXPECT_EQ(out[2][7], 1.0f);
}

TEST_F(GrClothTest, RefusesBadRecords) {
    const Vert v[3] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t tri[3] = {0, 1, 2}, badTri[3] = {0, 1, 3};
    const uint32_t zeroCount = 0;
    const Vert nanVert[1] = {{{NAN, 0, 0}, {0, 0}}};
    EXPECT_EQ(GrClothCreate(0, 3, v, 3, tri, 1, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(5, 3, v, 3, tri, 1, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 3, v, 3, badTri, 1, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 3, v, 2, tri, 1, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 3, v, 3, tri, 4, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 3, v, 3, tri, 0, nullptr, 1, nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 3, v, 3, tri, 1, nullptr, 1, &zeroCount, 1, nullptr, 0), nullptr);
    EXPECT_EQ(GrClothCreate(1, 1, nanVert, 0, nullptr, 1, nullptr, 1, nullptr, 1, nullptr, 0),
              nullptr);

    HGrCloth c = Make({v[0], v[1], v[2]}, 1, 0, {0, 1, 2});
    ASSERT_NE(c, nullptr);
    const uint16_t pairs[2] = {0, 3}, good[2] = {0, 1};
    const float one = 1, zero = 0;
    EXPECT_FALSE(GrClothSetConstraints(c, 0, 1, pairs, &one));  // particle 3 of 3
    EXPECT_FALSE(GrClothSetConstraints(c, 1, 1, good, &one));   // no coarse level
    EXPECT_FALSE(GrClothSetConstraints(c, 0, 1, good, &zero));  // rest length 0
    EXPECT_EQ(GrClothResolve(c)->levels[0].constraints.Count(), 0u);

    const float o[3] = {0, 0, 0}, noAxis[3] = {0, 0, 0};
    EXPECT_FALSE(GrClothAddCollider(c, 3, 0, o, o, 1));
    EXPECT_FALSE(GrClothAddCollider(c, GR_CLOTH_PLANE, 0, o, noAxis, 1));
    EXPECT_FALSE(GrClothAddCollider(c, GR_CLOTH_SPHERE, 0, o, o, NAN));
    EXPECT_EQ(GrClothResolve(c)->colliders.Count(), 0u);

    const float w[3] = {0.5f, 0.5f, 0};
    const uint16_t badCorner[3] = {0, 1, 2};  // vertex 2 is not coarse
    EXPECT_FALSE(GrClothSetCoarseLevel(c, 0, 0, nullptr, nullptr, nullptr));  // below pinned
    EXPECT_FALSE(GrClothSetCoarseLevel(c, 2, 0, nullptr, w, badCorner));
    const uint16_t corner[3] = {0, 1, 1};
    EXPECT_TRUE(GrClothSetCoarseLevel(c, 2, 0, nullptr, w, corner));
    EXPECT_FALSE(GrClothSetCoarseLevel(c, 2, 0, nullptr, w, corner));  // level 1 exists

    // Skin weights need a bone for every vertex.
    const float weights[2] = {0.5f, 0.5f};
    EXPECT_FALSE(GrClothSetSkinWeights(c, 2, weights));

    // A palette shorter than the bone indices skips the step.
    m_pose.paletteCount = 0;
    m_pose.tag = 99;
    Update(c, 0);
    EXPECT_EQ(GrClothResolve(c)->OwnerTag(), 0u);
}

TEST_F(GrClothTest, CoarseLevelRoundTripRestoresInterpolatedVertices) {
    HGrCloth c = Make({{{0, 0, 0}, {0, 0}}, {{4, 0, 0}, {1, 0}}, {{1, 0, 0}, {0, 1}}}, 1);
    const float w[3] = {0.75f, 0.25f, 0};
    const uint16_t corner[3] = {0, 1, 1};
    ASSERT_TRUE(GrClothSetCoarseLevel(c, 2, 0, nullptr, w, corner));
    GrCloth* cloth = GrClothResolve(c);
    GrClothSelectLevel(c, 5);  // clamped to 1
    EXPECT_EQ(cloth->activeLevel, 1u);
    EXPECT_EQ(cloth->GetVertexCount(), 2u);
    cloth->levels[1].current[1] = {8, 0, 0};
    GrClothSelectLevel(c, 0);
    // 0.75 (0,0,0) + 0.25 (8,0,0) = (2,0,0).
    ExpectNear(cloth->levels[0].current[2], 2, 0, 0, 0);
    ExpectNear(cloth->levels[0].previous[2], 2, 0, 0, 0);
}

}  // namespace
