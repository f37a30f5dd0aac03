#pragma once
// Visibility on the ground grid: the camera's view pyramid (apex and four
// far corners) projected onto the x-y plane, as one span of grid columns per
// row and the bounding rectangle of cells. At most five outline lines are
// found from the pyramid's edges; each row band is then clipped against them.
//
//   int32_t spans[16][2], bounds[4];
//   const int32_t rows[2] = {firstRow, firstRow + 16};
//   GrCullGridFromVolume(corners, planes, cell, rows, spans, bounds);
//   for (row j) for (i = spans[j - firstRow][0]; i < spans[j - firstRow][1]; ++i) draw(i, j);

#include <cstdint>

// corners: the apex, then the far corners 1-4; planes {a, b, c, d} with
// outward normals: plane k (0-3) through the apex and corners k and k + 1
// (corner 0 meaning 4), plane 4 the far face. cellSize {w, h} above 0.
// spans[j - firstRow] = {first column, end column} for rows firstRow to
// endRow - 1 ({0, 0}: none); bounds = {first column, first row, end column,
// end row}. Without spans the row range must be empty.
void GrCullGridFromVolume(const float corners[5][3], const float planes[5][4],
                          const float cellSize[2], const int32_t rows[2], int32_t (*spans)[2],
                          int32_t bounds[4]);

// The same for the current camera's volume.
void GrCullGrid(const float cellSize[2], const int32_t rows[2], int32_t (*spans)[2],
                int32_t bounds[4]);
