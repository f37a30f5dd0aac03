#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/GrMatrix.h"

namespace {

// Rows of a rotation by 30 degrees about z: cos = 0.8660254, sin = 0.5.
const float kC = 0.8660254f, kS = 0.5f;

TEST(GrMatrixTest, RowsAreClassifiedByShape) {
    struct Case {
        float sx, sy, sz;  // scale applied to the rows of the rotation
        uint32_t flags;
    };
    // Rotation: off-diagonal terms (1); uniform x2: squared lengths 4, all
    // equal (3); (2, 1, 1): lengths 4, 1, 1 differ (7).
    const Case cases[] = {{1, 1, 1, 1}, {2, 2, 2, 3}, {2, 1, 1, 7}};
    for (const Case& c : cases) {
        const float r0[4] = {kC * c.sx, -kS * c.sx, 0, 5};
        const float r1[4] = {kS * c.sy, kC * c.sy, 0, 6};
        const float r2[4] = {0, 0, c.sz, 7};
        GrTransform m;
        GrMatrixFromRows(&m, r0, r1, r2);
        EXPECT_EQ(m.flags, c.flags) << c.sx << " " << c.sy << " " << c.sz;
    }
    // Diagonal rows within the 0.01 tolerance of unit length: a translation.
    const float d0[4] = {1.004f, 0, 0, 1}, d1[4] = {0, 1, 0, 2}, d2[4] = {0, 0, 0.996f, 3};
    GrTransform t;
    GrMatrixFromRows(&t, d0, d1, d2);
    EXPECT_EQ(t.flags, 0u);
    // 2-D rows: (2, 0) and (0, 3) are scaled non-uniformly without rotation.
    const float a[3] = {2, 0, 1}, b[3] = {0, 3, 1};
    GrMatrixFrom2dRows(&t, a, b);
    EXPECT_EQ(t.flags, 6u);
}

TEST(GrMatrixTest, ProductsCarryTheStackBitsByOr) {
    // An off-centre projection (0x8) times an orthographic rotation (0x10 | 0x1).
    GrTransform a = {{{2, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 2, 0}}, GR_TRANS_SCALED | 0x8};
    GrTransform b = {{{0, -1, 0, 3}, {1, 0, 0, 0}, {0, 0, 1, 0}}, GR_TRANS_GENERAL | 0x10};
    GrTransform p;
    GrMatrixMultiply(&p, &a, &b);
    EXPECT_EQ(p.flags, 0x1Bu);
    // a x b maps (1, 0, 0) through b to (3, 1, 0), then a to (7, 2, 0).
    EXPECT_FLOAT_EQ(p.rows[0][0] * 1 + p.rows[0][3], 7.0f);
    EXPECT_FLOAT_EQ(p.rows[1][0] * 1 + p.rows[1][3], 2.0f);
    GrMatrixMultiplyRows(&p, &a, b.rows, 0x10);
    EXPECT_EQ(p.flags, 0x1Au);
    GrMatrixRowsMultiply(&p, a.rows, 0, &b);
    EXPECT_EQ(p.flags, 0x11u);
}

TEST(GrMatrixTest, InversesUndoTheMatrix) {
    // Rotation about z scaled uniformly by 2, translated: rigid inverse.
    const float r0[4] = {2 * kC, -2 * kS, 0, 1}, r1[4] = {2 * kS, 2 * kC, 0, 2},
                r2[4] = {0, 0, 2, 3};
    GrTransform m, inv, id;
    GrMatrixFromRows(&m, r0, r1, r2);
    ASSERT_EQ(m.flags, 3u);
    inv = m;
    GrMatrixInvertRigid(&inv);
    GrMatrixMultiply(&id, &m, &inv);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.rows[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // General inverse of a shear.
    GrTransform s = {{{1, 2, 0, 4}, {0, 1, 0, 5}, {0, 0, 3, 6}}, 5};
    inv = s;
    GrMatrixInvert(&inv);
    GrMatrixMultiply(&id, &inv, &s);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(id.rows[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // A mirror (determinant -1) has no inverse here: all zeros.
    GrTransform mirror = {{{-1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}, 0};
    GrMatrixInvert(&mirror);
    for (auto& row : mirror.rows)
        for (float v : row) EXPECT_EQ(v, 0.0f);
    // Non-uniform or off-centre matrices have no rigid inverse.
    GrTransform ns = {{{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 7};
    EXPECT_DEATH(GrMatrixInvertRigid(&ns), "no rigid inverse");
    ns.flags = 0x8;
    EXPECT_DEATH(GrMatrixInvertRigid(&ns), "no rigid inverse");
}

TEST(GrMatrixTest, LargestScaleAndStrip) {
    // Flags 3 claim a uniform scale: only row 0 (length 2) is measured.
    GrTransform m = {{{2, 0, 0, 1}, {0, 5, 0, 2}, {0, 0, 1, 3}}, 3};
    EXPECT_NEAR(GrMatrixGetLargestScale(&m), 2.0f, 2.0f * 0.004f);
    m.flags = 7;
    EXPECT_NEAR(GrMatrixGetLargestScale(&m), 5.0f, 5.0f * 0.004f);
    m.flags = 1;
    EXPECT_EQ(GrMatrixGetLargestScale(&m), 1.0f);
    // Rotation x3 about z: strip the rotation keeps lengths (3) on the diagonal.
    GrTransform r = {{{3 * kC, -3 * kS, 0, 1}, {3 * kS, 3 * kC, 0, 2}, {0, 0, 3, 3}}, 3 | 0x10};
    GrTransform d = r;
    GrMatrixStrip(&d, GR_MATRIX_STRIP_ROTATION | GR_MATRIX_STRIP_TRANSLATION);
    EXPECT_EQ(d.flags, 0x12u);
    EXPECT_NEAR(d.rows[0][0], 3.0f, 0.012f);
    EXPECT_EQ(d.rows[0][1], 0.0f);
    EXPECT_EQ(d.rows[0][3], 0.0f);
    // Strip the scale: unit rows, rotation and translation kept.
    d = r;
    GrMatrixStrip(&d, GR_MATRIX_STRIP_SCALE);
    EXPECT_EQ(d.flags, 0x11u);
    EXPECT_NEAR(d.rows[0][0], kC, 0.004f);
    EXPECT_NEAR(d.rows[1][0], kS, 0.004f);
    EXPECT_EQ(d.rows[2][3], 3.0f);
}

TEST(GrMatrixTest, FrameMovesTheOriginToZero) {
    // Looking along +x from (1, 2, 3) with z up: side = z x x = y, second =
    // x x y = z, forward x; origin maps to 0 and (2, 2, 3) to (0, 0, 1).
    const Vector3 origin = {1, 2, 3}, forward = {1, 0, 0}, up = {0, 0, 1};
    GrTransform f;
    GrMatrixFrame(&f, &origin, &forward, &up);
    EXPECT_EQ(f.flags, 1u);
    const float expect[3][4] = {{0, 1, 0, -2}, {0, 0, 1, -3}, {1, 0, 0, -1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(f.rows[i][j], expect[i][j]);
    // Pre- and post-translation.
    const Vector3 p = {1, 0, 0};
    GrTransform t;
    GrMatrixPreTranslate(&t, &f, &p);
    EXPECT_FLOAT_EQ(t.rows[2][3], 0.0f);  // forward . (1, 0, 0) - 1
    GrMatrixPostTranslate(&t, &p, &f);
    EXPECT_FLOAT_EQ(t.rows[0][3], -1.0f);
}

}  // namespace
