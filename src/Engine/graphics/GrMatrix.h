#pragma once
// Helpers over the engine's affine 3x4 transforms (`GrTransform`, three rows
// {x, y, z, translation}; a point maps to row . (p, 1)). Builders classify
// the linear part into the flag word (0x1 off-diagonal terms, 0x2 scaled,
// 0x4 non-uniform scale) so that consumers can take cheap paths; products
// OR the flags of both factors, so the stacks' own bits (0x8 off-centre
// projection, 0x10 orthographic) travel along.
//
//   GrTransform m;
//   GrMatrixFromRows(&m, row0, row1, row2);  // flags from the rows
//   GrMatrixMultiply(&world, &parent, &m);   // parent applied after m

#include <cstdint>

#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrTrans.h"

// Strip selectors.
enum : uint32_t {
    GR_MATRIX_STRIP_TRANSLATION = 0x1,
    GR_MATRIX_STRIP_ROTATION = 0x2,  // linear part becomes diagonal (row lengths)
    GR_MATRIX_STRIP_SCALE = 0x4,     // rows become unit length
};

void GrMatrixIdentity(GrTransform* out);
// The matrix with these rows, classified.
void GrMatrixFromRows(GrTransform* out, const float row0[4], const float row1[4],
                      const float row2[4]);
// Rows {a0, a1, 0, a2}, {b0, b1, 0, b2}, {0, 0, 1, 0}; classified over the two rows.
void GrMatrixFrom2dRows(GrTransform* out, const float a[3], const float b[3]);
// A view-style frame that moves origin to 0: rows side, second and forward
// (forward not normalised), each with -(row . origin) as translation.
void GrMatrixFrame(GrTransform* out, const Vector3* origin, const Vector3* forward,
                   const Vector3* up);

// out = a x b (b acts first); flags a | b. out may alias a or b.
void GrMatrixMultiply(GrTransform* out, const GrTransform* a, const GrTransform* b);
// out = a x m for the rows of m with its flags.
void GrMatrixMultiplyRows(GrTransform* out, const GrTransform* a, const float m[3][4],
                          uint32_t flags);
// out = m x b for the rows of m with its flags.
void GrMatrixRowsMultiply(GrTransform* out, const float m[3][4], uint32_t flags,
                          const GrTransform* b);
// m x translate(p): the translation becomes m applied to p.
void GrMatrixPreTranslate(GrTransform* out, const GrTransform* m, const Vector3* p);
// translate(t) x m: t added to the translation.
void GrMatrixPostTranslate(GrTransform* out, const Vector3* t, const GrTransform* m);

// 1 for an unscaled matrix, else the (table) root of the largest squared
// row length (row 0 alone for a uniform scale).
float GrMatrixGetLargestScale(const GrTransform* m);
// Removes the parts selected by GR_MATRIX_STRIP_* bits.
void GrMatrixStrip(GrTransform* m, uint32_t what);

// In place, for rotations with at most a uniform scale (no 0x4 or 0x8 flag).
void GrMatrixInvertRigid(GrTransform* m);
// In place by cofactors; a determinant not above 1e-8 gives all zeros.
void GrMatrixInvert(GrTransform* m);
