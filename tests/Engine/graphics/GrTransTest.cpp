#include "GrTestUtil.h"

#include <cmath>

namespace {

using GrTransTest = GrTest;

const Vector3 kOffset = {1.0f, 2.0f, 3.0f};

TEST_F(GrTransTest, PushPopRewindAndIdentityLevels) {
    GrTransPush(GR_STACK_WORLD);
    const GrTransform* pushed = GrTransGetTop(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 1u);  // a new level after the push
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 1u);  // then in place
    EXPECT_FLOAT_EQ(GrTransGetTop(GR_STACK_WORLD)->rows[2][3], 6.0f);
    GrTransPop(GR_STACK_WORLD, 1);
    EXPECT_EQ(GrTransGetTop(GR_STACK_WORLD), pushed);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_WORLD), 0u);

    GrTransPush(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    GrTransRewind(GR_STACK_WORLD, 1);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 0u);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_WORLD), 1u);  // the push is kept

    GrTransScale(GR_STACK_WORLD, 2.0f);
    GrTransScale(GR_STACK_WORLD, 3.0f);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 2u);
    EXPECT_FLOAT_EQ(GrTransGetTop(GR_STACK_WORLD)->rows[0][0], 6.0f);
    GrTransIdentity(GR_STACK_WORLD);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 1u);  // one above the last push's level 0
    EXPECT_FLOAT_EQ(GrTransGetTop(GR_STACK_WORLD)->rows[0][0], 1.0f);
    GrTransPop(GR_STACK_WORLD, 1);
}

TEST_F(GrTransTest, StackLimits) {
    for (uint32_t i = 0; i < 29; ++i) GrTransPush(GR_STACK_SPARE);
    EXPECT_DEATH(GrTransPush(GR_STACK_SPARE), "too many transform pushes");
    GrTransPop(GR_STACK_SPARE, 29);
    for (uint32_t i = 0; i < 95; ++i) GrTransScale(GR_STACK_WORLD, 1.0f);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 95u);
    EXPECT_DEATH(GrTransScale(GR_STACK_WORLD, 1.0f), "transform stack full");
    EXPECT_DEATH(GrTransPop(GR_STACK_VIEW, 1), "pop beyond");
    EXPECT_DEATH(GrTransScale(GR_STACK_VIEW, 2.0f), "view stack");
    EXPECT_DEATH(GrTransGetTop(5), "out of range");
}

TEST_F(GrTransTest, CompositionFlags) {
    const float centred[4] = {-1, -1, 1, 1};
    const float offCentre[4] = {0, -1, 2, 1};
    struct Case {
        int kind;
        uint32_t flags;
    } cases[] = {{0, 6}, {1, 14}, {2, 22}, {3, 2}, {4, 6}, {5, 1}};
    for (const Case& c : cases) {
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        const Vector3 uneven = {1, 2, 1};
        const Vector3 axis = {0, 0, 1};
        switch (c.kind) {
            case 0:
                GrTransPerspective(GR_STACK_TEXTURE, centred, 10.0f);
                break;
            case 1:
                GrTransPerspective(GR_STACK_TEXTURE, offCentre, 10.0f);
                break;
            case 2:
                GrTransOrtho(GR_STACK_TEXTURE, centred, 10.0f);
                break;
            case 3:
                GrTransScale(GR_STACK_TEXTURE, 2.0f);
                break;
            case 4:
                GrTransScale3(GR_STACK_TEXTURE, &uneven);
                break;
            case 5:
                GrTransRotate(GR_STACK_TEXTURE, &axis, 0.5f);
                break;
        }
        EXPECT_EQ(GrTransGetTop(GR_STACK_TEXTURE)->flags, c.flags) << c.kind;
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
}

// Perspective window {-1, -1, 1, 1} at distance 10, view from (1, 2, 3) along +z.
void SetCamera() {
    const float window[4] = {-1, -1, 1, 1};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, 10.0f);
    const Vector3 eye = {1, 2, 3}, target = {1, 2, 4}, up = {0, 1, 0};
    GrTransIdentity(GR_STACK_VIEW);
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
}

TEST_F(GrTransTest, CameraViewForTheBackEnd) {
    Create();
    SetCamera();
    GrCamera* cam = GrCameraGetCurrent();
    EXPECT_EQ(GrCameraGetCurrent(), cam);
    float view[16], proj[16], pos[3];
    DdiCameraGetView(cam->Id(), view, proj, pos);
    EXPECT_FLOAT_EQ(pos[0], 1.0f);
    EXPECT_FLOAT_EQ(pos[1], 2.0f);
    EXPECT_FLOAT_EQ(pos[2], 3.0f);
    // View as 4 x 4 row-vector: the translation (-eye) in m[12..14].
    EXPECT_FLOAT_EQ(view[12], -1.0f);
    EXPECT_FLOAT_EQ(view[13], -2.0f);
    EXPECT_FLOAT_EQ(view[14], -3.0f);
    EXPECT_FLOAT_EQ(view[15], 1.0f);
    // Projection by hand: rows {1,0,0,0}, {0,1,0,0}, {0,0,0.1,0}; k = 1024/1023;
    // column 2 = k * {0, 0, 0.1, -1/1024}, column 3 = {0, 0, 0.1, 0}; all / 0.1.
    const float k = 1024.0f / 1023.0f;
    const float expected[16] = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, k, 1, 0, 0, -10.0f / 1023.0f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(proj[i], expected[i], 1e-5) << i;
    // Depth 10/1024 maps to 0 and depth 10 to 1.
    for (float z : {10.0f / 1024.0f, 10.0f}) {
        float zz = z * proj[10] + proj[14];
        float w = z * proj[11] + proj[15];
        EXPECT_NEAR(zz / w, z == 10.0f ? 1.0f : 0.0f, 1e-5);
    }
    // A change of the view drops the cached camera; its id is reused.
    uint32_t id = cam->Id();
    GrTransTranslate(GR_STACK_VIEW, &kOffset);
    GrCamera* next = GrCameraGetCurrent();
    EXPECT_EQ(next->Id(), id);
    EXPECT_FLOAT_EQ(next->view.rows[0][3], 0.0f);  // -1 + 1
}

TEST_F(GrTransTest, Unprojection) {
    Create();
    SetCamera();
    Vector3 nearPt, farPt, dir;
    GrTransUnproject(&nearPt, 0, 0.0f, 0.0f);
    GrTransUnproject(&farPt, 1, 1.0f, 1.0f);
    // Near plane at 1/1024 of the window distance, in front of the eye (1, 2, 3).
    EXPECT_NEAR(nearPt.x, 1.0f, 1e-5);
    EXPECT_NEAR(nearPt.y, 2.0f, 1e-5);
    EXPECT_NEAR(nearPt.z, 3.0f + 10.0f / 1024.0f, 1e-5);
    // The window corner (1, 1) at distance 10.
    EXPECT_NEAR(farPt.x, 2.0f, 1e-5);
    EXPECT_NEAR(farPt.y, 3.0f, 1e-5);
    EXPECT_NEAR(farPt.z, 13.0f, 1e-5);
    GrTransUnprojectDir(&dir, 1.0f, 0.0f);
    // Camera ray (1, 0, 10) normalised.
    const float n = std::sqrt(101.0f);
    EXPECT_NEAR(dir.x, 1.0f / n, 1e-5);
    EXPECT_NEAR(dir.z, 10.0f / n, 1e-5);
    float scale[2];
    GrTransGetProjScale(scale);
    EXPECT_NEAR(scale[0], 0.1f, 1e-6);
    // Points through the world stack and back.
    GrTransScale(GR_STACK_WORLD, 2.0f);
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    Vector3 p = {1, 1, 1};
    GrTransTransformPoints(GR_STACK_WORLD, 0, 1, &p);
    EXPECT_FLOAT_EQ(p.x, 4.0f);  // 2 * (1 + 1)
    EXPECT_FLOAT_EQ(p.z, 8.0f);  // 2 * (1 + 3)
    GrTransTransformPoints(GR_STACK_WORLD, 1, 1, &p);
    EXPECT_NEAR(p.x, 1.0f, 1e-5);
    EXPECT_NEAR(p.z, 1.0f, 1e-5);
}

}  // namespace

namespace {

TEST_F(GrTransTest, PopInvertAndNormalize) {
    // Push, translate by (1, 2, 3), scale by 2; PopInvert leaves the inverse
    // of that on top of the pushed level: T(p) = 2p + offset, so the top maps
    // p to (p - offset) / 2.
    GrTransPush(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &kOffset);
    GrTransScale(GR_STACK_WORLD, 2.0f);
    GrTransPopInvert(GR_STACK_WORLD);
    EXPECT_EQ(GrTransGetMarkCount(GR_STACK_WORLD), 0u);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), 1u);
    Vector3 p = {4, 4, 4};
    GrTransTransformPoints(GR_STACK_WORLD, 0, 1, &p);
    EXPECT_NEAR(p.x, 1.5f, 1e-5);  // (4 - 1) / 2
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    EXPECT_NEAR(p.z, 0.5f, 1e-5);
    // Normalising a level recorded by a push copies it first.
    GrTransPush(GR_STACK_WORLD);
    uint32_t depth = GrTransGetDepth(GR_STACK_WORLD);
    GrTransNormalize(GR_STACK_WORLD, 4);
    EXPECT_EQ(GrTransGetDepth(GR_STACK_WORLD), depth + 1);
    EXPECT_NEAR(GrTransGetTop(GR_STACK_WORLD)->rows[0][0], 1.0f, 1e-6);
    EXPECT_NEAR(GrTransGetTop(GR_STACK_WORLD)->rows[0][3], -0.5f, 1e-6);  // translation untouched
    GrTransPop(GR_STACK_WORLD, 1);
}

}  // namespace

namespace {

TEST_F(GrTransTest, RemapFlagsAndPlanes) {
    const float dst[4] = {0, 0, 2, 2};
    const float zero[2] = {0, 0}, one[2] = {1, 1}, shift[2] = {0.5f, 0};
    struct Case {
        float src[4];
        const float* offset;
        uint32_t zMode;
        uint32_t flags;
    } cases[] = {
        {{0, 0, 2, 2}, zero, 0, 0},   // same size: no scale
        {{0, 0, 4, 4}, zero, 0, 2},   // 2 x 2: uniform
        {{0, 0, 4, 2}, zero, 0, 6},   // 2 x 1: non-uniform
        {{0, 0, 2, 2}, shift, 1, 8},  // translation in the z column
        {{0, 0, 2, 2}, zero, 1, 0},   // z column without translation
    };
    for (const Case& c : cases) {
        GrTransPush(GR_STACK_TEXTURE);
        GrTransIdentity(GR_STACK_TEXTURE);
        GrTransRemapRect(GR_STACK_TEXTURE, dst, c.src, c.offset, one, c.zMode);
        EXPECT_EQ(GrTransGetTop(GR_STACK_TEXTURE)->flags, c.flags) << c.src[2] << " " << c.zMode;
        GrTransPop(GR_STACK_TEXTURE, 1);
    }
    // Planes through the transposed projection (rows {1,0,0,0}, {0,1,0,0},
    // {0,0,0.1,0}, then {0,0,0,1}): the plane z' = 1 of projected space is
    // 0.1 z - 1 = 0, the window plane z = 10 of camera space.
    const float window[4] = {-1, -1, 1, 1};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, window, 10.0f);
    float planes[2][4] = {{1, 0, 0, 0}, {0, 0, 1, -1}};
    GrTransTransformPlanes(2, planes);
    EXPECT_FLOAT_EQ(planes[0][0], 1.0f);
    EXPECT_FLOAT_EQ(planes[0][2], 0.0f);
    EXPECT_FLOAT_EQ(planes[1][2], 0.1f);
    EXPECT_FLOAT_EQ(planes[1][3], -1.0f);
}

}  // namespace
