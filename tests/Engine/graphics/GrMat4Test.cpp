/*
 * Checks the 4x4 matrix and four-float vector routines against values worked out in advance.
 * Matrices are 16 floats stored row by row, with element (i, j) at i * 4 + j. Transpose and
 * inverse overwrite their argument, so the tests hand them copies of the constants.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/graphics/GrMat4.h"

namespace {

// Expected values from an exact rational computation (Python fractions).
const float kA[16] = {2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, -2, 3, 1};
// The last column is (0, 3, 0, 1), unlike kA's (0, 0, 0, 1), so the product needs a full fourth
// column.
const float kB[16] = {1, 2, 0, 0, 0, 1, 0, 3, 4, 0, 1, 0, 0, 0, 2, 1};

TEST(GrMat4Test, ProductAndTransposeFollowTheRowConvention) {
    // First row: 2 x (1, 2, 0, 0) + 1 x (4, 0, 1, 0) = (6, 4, 1, 0).
    const float ab[16] = {6, 4, 1, 0, 1, 5, 0, 9, 16, 1, 4, 3, 17, 8, 5, -5};
    float out[16];
    MatMultiply4(out, kA, kB);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], ab[i]) << i;
    // The output may alias an input.
    float alias[16];
    std::memcpy(alias, kA, sizeof alias);
    MatMultiply4(alias, alias, kB);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(alias[i], ab[i]) << i;

    float t[16];
    std::memcpy(t, kA, sizeof t);
    MatTranspose4(t);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(t[i * 4 + j], kA[j * 4 + i]);
}

TEST(GrMat4Test, InverseByCofactorsAndItsDeterminantFloor) {
    // det(A) = 25; inverse = adj(A) / 25.
    const float inv[16] = {12, 1, -3, 0, -4, 8, 1, 0, 1, -2, 6, 0, -71, 17, -1, 25};
    float m[16];
    std::memcpy(m, kA, sizeof m);
    MatInverse4(m);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_NEAR(m[i], inv[i] / 25.0f, 1e-6f) << i;

    // Determinants at or below 1e-8 give zeros: a singular matrix, a tiny
    // scale (det 1e-12) and a mirror (det -1) alike.
    const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    const float tiny[16] = {1e-4f, 0, 0, 0, 0, 1e-4f, 0, 0, 0, 0, 1e-4f, 0, 0, 0, 0, 1};
    // Swapping x and y can be inverted, yet it gives zeros: the floor applies to the signed
    // determinant, not its magnitude.
    const float mirror[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const float* src : {singular, tiny, mirror}) {
        std::memcpy(m, src, sizeof m);
        MatInverse4(m);
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(m[i], 0.0f) << i;
    }
}

TEST(GrMat4Test, VectorsCompareByWordsAndScaleInPlace) {
    const float a[4] = {1, 2, 3, 4};
    float b[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Vec4Equal(a, b));
    b[3] = -0.0f;
    const float z[4] = {1, 2, 3, 0.0f};
    EXPECT_FALSE(Vec4Equal(z, b));  // -0 and +0 differ as words
    float v[4] = {1, -2, 0.5f, 8};
    float out[4] = {};
    // The result goes to both vectors, so v loses its old values. These numbers are exact in
    // binary, which permits EXPECT_EQ.
    Vec4Scale(v, out, 0.25f);
    const float want[4] = {0.25f, -0.5f, 0.125f, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i], want[i]);
        EXPECT_EQ(out[i], want[i]);
    }
}

}  // namespace
