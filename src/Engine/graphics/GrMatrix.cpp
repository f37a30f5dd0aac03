/*
 * Builds, multiplies, strips and inverts 3x4 affine transforms while carrying a flag word that
 * describes their linear part. The row-based builders measure the rows through pScaleFlags,
 * whereas the products in pMul merge the flags of their factors without looking at the result, so
 * the flags may claim more than the rows show. GrMatrixGetLargestScale goes by the flags first, so
 * code that writes rows directly must also leave matching flags.
 */
#include "Engine/graphics/GrMatrix.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"

namespace {

// Squared lengths within this of each other (or of 1) count as equal.
constexpr float kFlagTolerance = 0.01f;

float pRowLen2(const float r[4]) { return r[0] * r[0] + r[1] * r[1] + r[2] * r[2]; }

bool pUnit(float len2) { return std::fabs(len2 - 1.0f) <= kFlagTolerance; }

bool pEqual(float a, float b) { return std::fabs(a - b) <= kFlagTolerance; }

// Scale bits for the squared row lengths (rows 0..n-1).
uint32_t pScaleFlags(const float* len2, int n) {
    // Squared lengths {1, 1, 1} give 0, {4, 4, 4} give the scaled bit and {1, 1, 4} give both
    // bits. A row of length 1.004 squares to about 1.008 and still counts as unit.
    bool allUnit = true;
    for (int i = 0; i < n; ++i) allUnit = allUnit && pUnit(len2[i]);
    if (allUnit) return 0;
    bool uniform = true;
    for (int i = 1; i < n; ++i) uniform = uniform && pEqual(len2[0], len2[i]);
    return uniform ? uint32_t(GR_TRANS_SCALED) : uint32_t(GR_TRANS_SCALED | GR_TRANS_NONUNIFORM);
}

void pMul(GrTransform* out, const float a[3][4], uint32_t aFlags, const float b[3][4],
          uint32_t bFlags) {
    // The product is gathered in a local because out may be a or b, whose rows are read until the
    // last element is done.
    GrTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            float v = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
            // The implied fourth row is (0, 0, 0, 1), so a's translation enters the last column
            // alone.
            if (j == 3) v += a[i][3];
            r.rows[i][j] = v;
        }
    }
    r.flags = aFlags | bFlags;
    *out = r;
}

Vector3 pNormalized(const Vector3& v) {
    float len = std::sqrt(Vector3Dot(v, v));
    return len > 0.0f ? Vector3{v.x / len, v.y / len, v.z / len} : v;
}

float pFastSqrt(float x) {
    // Written as a negation so that NaN also returns 0 and does not reach the table root.
    if (!(x > 0.0f)) return 0.0f;
    MathFastSqrt(&x);
    return x;
}

}  // namespace

void GrMatrixIdentity(GrTransform* out) {
    *out = GrTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0};
}

void GrMatrixFromRows(GrTransform* out, const float row0[4], const float row1[4],
                      const float row2[4]) {
    const float* rows[3] = {row0, row1, row2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) out->rows[i][j] = rows[i][j];
    const float(*m)[4] = out->rows;
    uint32_t flags = 0;
    if (m[0][1] != 0 || m[0][2] != 0 || m[1][0] != 0 || m[1][2] != 0 || m[2][0] != 0 ||
        m[2][1] != 0)
        flags |= GR_TRANS_GENERAL;
    float len2[3] = {pRowLen2(m[0]), pRowLen2(m[1]), pRowLen2(m[2])};
    out->flags = flags | pScaleFlags(len2, 3);
}

void GrMatrixFrom2dRows(GrTransform* out, const float a[3], const float b[3]) {
    *out = GrTransform{{{a[0], a[1], 0, a[2]}, {b[0], b[1], 0, b[2]}, {0, 0, 1, 0}}, 0};
    // The fixed third row stays out of the scale test. Scaling both rows by 2 gives squared
    // lengths 4 and 4, hence uniform; a third length of 1 would add the non-uniform bit.
    uint32_t flags = (a[1] != 0 || b[0] != 0) ? uint32_t(GR_TRANS_GENERAL) : 0u;
    float len2[2] = {a[0] * a[0] + a[1] * a[1], b[0] * b[0] + b[1] * b[1]};
    out->flags = flags | pScaleFlags(len2, 2);
}

void GrMatrixFrame(GrTransform* out, const Vector3* origin, const Vector3* forward,
                   const Vector3* up) {
    Vector3 side, second;
    // If up is parallel to forward this cross product is zero, and pNormalized returns it
    // unchanged rather than divide by zero; side and second are then both zero rows.
    Vector3Cross(&side, *up, *forward);
    side = pNormalized(side);
    Vector3Cross(&second, *forward, side);
    second = pNormalized(second);
    const Vector3* rows[3] = {&side, &second, forward};
    for (int i = 0; i < 3; ++i) {
        out->rows[i][0] = rows[i]->x;
        out->rows[i][1] = rows[i]->y;
        out->rows[i][2] = rows[i]->z;
        out->rows[i][3] = -Vector3Dot(*rows[i], *origin);
    }
    out->flags = GR_TRANS_GENERAL;
}

void GrMatrixMultiply(GrTransform* out, const GrTransform* a, const GrTransform* b) {
    pMul(out, a->rows, a->flags, b->rows, b->flags);
}

void GrMatrixMultiplyRows(GrTransform* out, const GrTransform* a, const float m[3][4],
                          uint32_t flags) {
    pMul(out, a->rows, a->flags, m, flags);
}

void GrMatrixRowsMultiply(GrTransform* out, const float m[3][4], uint32_t flags,
                          const GrTransform* b) {
    pMul(out, m, flags, b->rows, b->flags);
}

void GrMatrixPreTranslate(GrTransform* out, const GrTransform* m, const Vector3* p) {
    GrTransform r = *m;
    for (int i = 0; i < 3; ++i)
        r.rows[i][3] =
            m->rows[i][0] * p->x + m->rows[i][1] * p->y + m->rows[i][2] * p->z + m->rows[i][3];
    *out = r;
}

void GrMatrixPostTranslate(GrTransform* out, const Vector3* t, const GrTransform* m) {
    GrTransform r = *m;
    r.rows[0][3] += t->x;
    r.rows[1][3] += t->y;
    r.rows[2][3] += t->z;
    *out = r;
}

float GrMatrixGetLargestScale(const GrTransform* m) {
    if ((m->flags & GR_TRANS_SCALED) == 0) return 1.0f;
    float largest = pRowLen2(m->rows[0]);
    if (m->flags & GR_TRANS_NONUNIFORM) {
        for (int i = 1; i < 3; ++i) {
            float l = pRowLen2(m->rows[i]);
            if (l > largest) largest = l;
        }
    }
    return pFastSqrt(largest);
}

void GrMatrixStrip(GrTransform* m, uint32_t what) {
    if (what & GR_MATRIX_STRIP_ROTATION) {
        // With both bits set nothing needs measuring, as the diagonal becomes 1. With rotation
        // alone, a row 0 of (0, 3, 0) becomes about (3, 0, 0) and the scale flags stay.
        bool unit = (what & GR_MATRIX_STRIP_SCALE) != 0;
        for (int i = 0; i < 3; ++i) {
            float len = unit ? 1.0f : pFastSqrt(pRowLen2(m->rows[i]));
            for (int j = 0; j < 3; ++j) m->rows[i][j] = i == j ? len : 0.0f;
        }
        m->flags &= ~GR_TRANS_GENERAL;
    } else if (what & GR_MATRIX_STRIP_SCALE) {
        for (int i = 0; i < 3; ++i) {
            float r = pRowLen2(m->rows[i]);
            if (!(r > 0.0f)) continue;  // a zero row has no direction to keep
            MathFastRsqrt(&r);
            for (int j = 0; j < 3; ++j) m->rows[i][j] *= r;
        }
    }
    if (what & GR_MATRIX_STRIP_SCALE) m->flags &= ~(GR_TRANS_SCALED | GR_TRANS_NONUNIFORM);
    if (what & GR_MATRIX_STRIP_TRANSLATION) m->rows[0][3] = m->rows[1][3] = m->rows[2][3] = 0.0f;
}

void GrMatrixInvertRigid(GrTransform* m) {
    ASSERTMSG((m->flags & (GR_TRANS_NONUNIFORM | GR_TRANS_OFFCENTRE)) == 0,
              "transform has no rigid inverse");
    // The inverse of a rotation times s is its transpose divided by s squared: for s = 2, an entry
    // of 2 becomes 2 / 4 = 0.5. Row 0 stands for all three rows, hence the ban on non-uniform
    // scale, and it must not be zero.
    float s2 = pRowLen2(m->rows[0]);
    GrTransform r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.rows[i][j] = m->rows[j][i] / s2;
        r.rows[i][3] = -(r.rows[i][0] * m->rows[0][3] + r.rows[i][1] * m->rows[1][3] +
                         r.rows[i][2] * m->rows[2][3]);
    }
    r.flags = m->flags;
    *m = r;
}

void GrMatrixInvert(GrTransform* m) {
    const float(*a)[4] = m->rows;
    // These are the cofactors already transposed, so c[i][j] / det is entry (i, j) of the inverse.
    float c[3][3] = {
        {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2],
         a[0][1] * a[1][2] - a[0][2] * a[1][1]},
        {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0],
         a[0][2] * a[1][0] - a[0][0] * a[1][2]},
        {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1],
         a[0][0] * a[1][1] - a[0][1] * a[1][0]},
    };
    float det = a[0][0] * c[0][0] + a[0][1] * c[1][0] + a[0][2] * c[2][0];
    GrTransform r;
    r.flags = m->flags;
    // The negated test also catches NaN. A uniform scale of 0.002 has determinant 8e-9 and so ends
    // here; the flags are kept even though the rows become zero.
    if (!(det > 1e-8f)) {
        for (auto& row : r.rows)
            for (float& v : row) v = 0.0f;
        *m = r;
        return;
    }
    float inv = 1.0f / det;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.rows[i][j] = c[i][j] * inv;
        r.rows[i][3] = -(r.rows[i][0] * a[0][3] + r.rows[i][1] * a[1][3] + r.rows[i][2] * a[2][3]);
    }
    *m = r;
}
