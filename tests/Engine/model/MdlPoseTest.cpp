// Key tracks of the writer's keyed skeleton (anim-tracks, see
// tools/mdlbuild/animmodels.py), the quaternion blend and its
// renormalisation, and bones composed onto the world stack.

#include <cmath>

#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlPose.h"
#include "MdlGrFixture.h"

namespace {

const float kS = 0.70710678f;  // sqrt(1/2)

class MdlPoseTest : public MdlGrTest {
protected:
    void SetUp() override {
        MdlGrTest::SetUp();
        m_anim = Load(0x3101, "anim-tracks").second;
        ASSERT_EQ(m_anim->boneCount, 4u);
    }
    MdlBoneTracks Bone(uint32_t k) const { return MdlBoneGetTracks(m_anim->bones[k]); }
    // The world stack's top applied to a point.
    static Vector3 Through(Vector3 p) {
        GrTransTransformPoints(GR_STACK_WORLD, 0, 1, &p);
        return p;
    }

    CMdlAnimData* m_anim = nullptr;
};

void ExpectVec(const Vector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

void ExpectQuat(const float q[4], float x, float y, float z, float w) {
    EXPECT_NEAR(q[0], x, 1e-5f);
    EXPECT_NEAR(q[1], y, 1e-5f);
    EXPECT_NEAR(q[2], z, 1e-5f);
    EXPECT_NEAR(q[3], w, 1e-5f);
}

}  // namespace

TEST_F(MdlPoseTest, VectorTrackClampsAtItsEndsAndBlendsBetween) {
    // Bone 0: (0, 0, 0) at 0 and (10, 20, 30) at 100000.
    const MdlTrack& t = Bone(0).translation;
    ASSERT_EQ(t.count, 2u);
    const struct {
        int32_t time;
        float f;  // share of the second key
    } cases[] = {{-5, 0.0f},    {0, 0.0f},      {25000, 0.25f},
                 {50000, 0.5f}, {100000, 1.0f}, {200000, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ExpectVec(pTrackVector(t, c.time), 10 * c.f, 20 * c.f, 30 * c.f);
    }
    EXPECT_EQ(MdlBoneGetFlags(m_anim->bones[1]), 1u);
    ExpectVec(MdlBoneGetPivot(m_anim->bones[0]), 1, 2, 3);
    // Scale: (1, 1, 1) at 0 and (3, 3, 3) at 50000.
    ExpectVec(pTrackVector(Bone(0).scale, 25000), 2, 2, 2);
    ExpectVec(pTrackVector(Bone(0).scale, 75000), 3, 3, 3);
}

TEST_F(MdlPoseTest, OneKeyHoldsAndEqualTimesTakeTheLaterKey) {
    // Bone 1 has one key of each kind at 500: it holds at every time.
    for (int32_t t : {0, 500, 100000}) {
        SCOPED_TRACE(t);
        ExpectVec(pTrackVector(Bone(1).translation, t), 4, 5, 6);
        float q[4];
        pTrackRotation(Bone(1).rotation, t, q);
        ExpectQuat(q, kS, 0, 0, kS);
    }
    // Bone 2: keys at 0, 10, 10, 20 with 0, 1, 5, 9 in each coordinate.
    const MdlTrack& t = Bone(2).translation;
    const struct {
        int32_t time;
        float value;
    } cases[] = {{5, 0.5f}, {10, 5.0f}, {15, 7.0f}, {20, 9.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        ExpectVec(pTrackVector(t, c.time), c.value, c.value, c.value);
    }
    MdlTrackPos p = pTrackFind(t, 10);
    EXPECT_EQ(p.k0, 2u);
    EXPECT_EQ(p.k1, 3u);
    EXPECT_EQ(p.f, 0.0f);
}

TEST_F(MdlPoseTest, RotationTrackBlendsAndRenormalises) {
    // Identity and 90 degrees about z half way: 45 degrees about z
    // (sin 22.5 = 0.3826834, cos 22.5 = 0.9238795).
    float q[4];
    pTrackRotation(Bone(0).rotation, 50000, q);
    ExpectQuat(q, 0, 0, 0.3826834f, 0.9238795f);
    // q at 0 and -q at 100: the same rotation at every time.
    for (int32_t t : {0, 30, 50, 100}) {
        SCOPED_TRACE(t);
        pTrackRotation(Bone(2).rotation, t, q);
        ExpectQuat(q, 0, kS, 0, kS);
    }
}

TEST_F(MdlPoseTest, NormalisationFactorUsesThePolynomialNearOne) {
    // (12 - s (3 - s)^2) (3 - s) / 16 for 0.9 <= s <= 1.1, else 1 / sqrt(s)
    // (values from Python).
    const struct {
        float s;
        float factor;
    } cases[] = {{1.0f, 1.0f},         {0.95f, 1.025976953f}, {1.05f, 0.975898828f},
                 {0.9f, 1.05406875f},  {1.1f, 0.95344375f},   {0.5f, 1.414213562f},
                 {1.2f, 0.912870929f}, {4.0f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_NEAR(pQuatNormFactor(c.s), c.factor, 2e-7f);
    }
    // The polynomial is not the exact root: 1/sqrt(0.95) = 1.0259784.
    EXPECT_GT(std::fabs(pQuatNormFactor(0.95f) - 1.0259784f), 1e-6f);

    // Blending q with -q keeps q; two halves of a blend come out unit length.
    const float a[4] = {0, 0, kS, kS}, b[4] = {kS, 0, 0, kS}, nb[4] = {0, 0, -kS, -kS};
    float out[4];
    pQuatBlend(a, nb, 0.3f, out);
    ExpectQuat(out, 0, 0, kS, kS);
    pQuatBlend(a, b, 0.5f, out);
    ExpectQuat(out, 0.4082483f, 0, 0.4082483f, 0.8164966f);
    float m[3][4];
    pQuatBlendMatrix(a, a, 0.5f, m);
    // 90 degrees about z: x goes to y, no translation.
    EXPECT_NEAR(m[0][0], 0, 1e-5f);
    EXPECT_NEAR(m[1][0], 1, 1e-5f);
    EXPECT_NEAR(m[0][1], -1, 1e-5f);
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[2][3], 0.0f);
}

TEST_F(MdlPoseTest, TextureAnimationAndListTracks) {
    ASSERT_EQ(m_anim->texAnimCount, 1u);
    const AnimStageRecord& rec = m_anim->texAnims[0];
    ExpectVec(MdlTexAnimGetOffset(rec), 0.25f, 0.5f, 0);
    EXPECT_EQ(MdlTexAnimGetFlags(rec), MDL_TEXANIM_CLOCK);
    MdlTexAnimTracks t = MdlTexAnimGetTracks(rec);
    ExpectVec(pTrackVector(t.translation, 500), 0.5f, 0, 0);
    ExpectVec(pTrackVector(t.scale, 500), 1.5f, 1.5f, 1);

    // Colour with alpha (list 3): (0,0,0,0) at 0 and (200,100,50,255) at
    // 1000; half way the bytes are 100, 50, 25 and trunc(127.5) = 127,
    // whose alpha factor 0.5 gives trunc(63.5) = 63.
    MdlTrack c = MdlTrackFromTable(m_anim->list3, 1);
    uint8_t bgra[4];
    pTrackColorAlpha(c, 500, 0.5f, bgra);
    EXPECT_EQ(bgra[0], 100);
    EXPECT_EQ(bgra[1], 50);
    EXPECT_EQ(bgra[2], 25);
    EXPECT_EQ(bgra[3], 63);
    pTrackColorAlpha(c, 1000, 1.0f, bgra);
    EXPECT_EQ(bgra[3], 255);
    // Scalar (list 4): 1 at 0, 3 at 100. Byte (list 5): 10 at 0, 20 at 10,
    // truncated. Vector4 (list 6): (0,0,0,0) at 0, (1,2,3,4) at 10.
    EXPECT_FLOAT_EQ(pTrackScalar(MdlTrackFromTable(m_anim->list4, 1), 25), 1.5f);
    EXPECT_EQ(pTrackByte(MdlTrackFromTable(m_anim->list5, 1), 5), 15);
    EXPECT_EQ(pTrackByte(MdlTrackFromTable(m_anim->list5, 1), 3), 13);
    Vector4 v = pTrackVector4(MdlTrackFromTable(m_anim->list6, 1), 5);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.w, 2.0f);
    // Past the table: an empty track with neutral values.
    EXPECT_EQ(MdlTrackFromTable(m_anim->list4, 2).count, 0u);
    EXPECT_EQ(pTrackScalar(MdlTrackFromTable(m_anim->list4, 2), 5), 0.0f);
}

TEST_F(MdlPoseTest, BonesComposeOntoTheWorldStack) {
    const MdlBillboards none = {nullptr, nullptr};
    // Bone 0 at 100000: translate to pivot + keys (11, 22, 33), rotate 90
    // degrees about z, scale 3: (1, 0, 0) -> (0, 3, 0) + (11, 22, 33).
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    pEvalBone(GR_STACK_WORLD, 100000, m_anim->bones[0], none);
    ExpectVec(Through({0, 0, 0}), 11, 22, 33);
    ExpectVec(Through({1, 0, 0}), 11, 25, 33);
    GrTransPop(GR_STACK_WORLD, 1);

    // Half of bone 0 at 100000 and half of bone 1 at 500: position
    // (1,2,3) + (5,10,15) + (2,2.5,3) = (8, 14.5, 21); rotation the blend of
    // 90 degrees about z and about x; scale (3 + 1) / 2 = 2. The image of
    // (1, 0, 0) is 2 x the first column of that rotation (Python).
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    pEvalBoneBlend(GR_STACK_WORLD, 100000, 500, 0.5f, m_anim->bones[0], m_anim->bones[1], none);
    ExpectVec(Through({0, 0, 0}), 8, 14.5f, 21);
    ExpectVec(Through({1, 0, 0}), 9.333333f, 15.833333f, 21.666667f);
    GrTransPop(GR_STACK_WORLD, 1);
}

TEST_F(MdlPoseTest, BillboardBonesTakeTheViewsRotation) {
    // The stack turned 45 degrees about z and scaled by 2; bone 3 (a
    // billboard) keeps the scale and the translation and takes the view's
    // rotation: here 90 degrees about x, (0, 1, 0) -> (0, 0, 1).
    const float full[3][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}};
    const float axial[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const MdlBillboards views = {full, axial};
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const float c = 0.70710678f;
    const float r0[4] = {c, -c, 0, 0}, r1[4] = {c, c, 0, 0}, r2[4] = {0, 0, 1, 0};
    GrTransMultiply(GR_STACK_WORLD, r0, r1, r2);
    GrTransScale(GR_STACK_WORLD, 2.0f);
    pEvalBone(GR_STACK_WORLD, 0, m_anim->bones[3], views);
    // The bone's translation (1, 2, 3) went through the turned, scaled stack
    // first: 2 x (cos45 - 2 sin45, sin45 + 2 cos45, 3).
    const Vector3 origin = Through({0, 0, 0});
    ExpectVec(origin, 2 * (0.70710678f - 1.41421356f), 2 * (0.70710678f + 1.41421356f), 6);
    const Vector3 y = Through({0, 1, 0});
    ExpectVec(y, origin.x, origin.y, origin.z + 2);
    GrTransPop(GR_STACK_WORLD, 1);
}
