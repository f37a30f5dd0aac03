#pragma once
// 4x4 matrices and 4-vectors of f32 as the Direct3D back ends hand them to
// the device: row-vector convention (a point maps as p x M), rows stored one
// after another. Shader constants take them transposed.
//
//   float vp[16];
//   MatMultiply4(vp, view, projection);  // view first, then projection
//   MatTranspose4(vp);                   // register layout

#include <cstdint>

// out = a x b; out may alias a or b.
void MatMultiply4(float out[16], const float a[16], const float b[16]);
// Transposes m in place.
void MatTranspose4(float m[16]);
// Inverts m in place by cofactors; a determinant not above 1e-8 (negative
// ones included) leaves the all-zero matrix.
void MatInverse4(float m[16]);
// Whether the four words of a and b are equal bit for bit.
bool Vec4Equal(const float a[4], const float b[4]);
// Scales v in place by factor and copies the result to out.
void Vec4Scale(float v[4], float out[4], float factor);
