#pragma once
// Ground questions about a terrain: the nearest sample to a world point, the
// samples a world rectangle covers, the altitude and normal under a disc,
// where a ray or segment first meets the ground, and the ground normal at a
// point or averaged over a disc.
//
// Every cell is two triangles split along the diagonal from its top-right to
// its bottom-left corner: {top-left, top-right, bottom-left} and {top-right,
// bottom-right, bottom-left} (top = the cell's sample row y). World z points
// down, so the altitude answered is the lowest z found; a terrain with
// creation flag bit 0 never answers an altitude above 0.
//   float z; Vector3 n;
//   const float q[3] = {x, y, radius};
//   if (TrnQueryAltitude(t, q, &z, &n)) place(z, n);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"

struct Terrain;
struct TrnChunkSet;

constexpr float kTrnRayMaxLength = 40000.0f;

// Kind 0: the chunk size (3072, 3072); kind 1: the cell size (96, 96).
void TrnQueryCellSize(uint32_t kind, float size[2]);
// {0, 0, width + 1, height + 1}, end exclusive.
void TrnQuerySampleRect(const Terrain* t, uint32_t rect[4]);
// The sample nearest to the point; 0 when the point lies 48 units or more
// outside the sample grid.
uint32_t TrnQueryNearestSample(const Terrain* t, const float point[2], uint32_t sample[2]);
// The samples {x0, y0, x1, y1} (end exclusive) of a world rectangle whose
// centre is snapped to the 96-unit world grid, widened to multiples of step
// (a power of two); center and size are optional. 1 when not empty.
uint32_t TrnQueryRectSamples(const Terrain* t, const float rect[4], uint32_t step,
                             uint32_t samples[4], uint32_t center[2], uint32_t size[2]);
// 1 when the point lies in the terrain rectangle, its chunk has a light map
// and the light map's texel there holds full light (255).
uint32_t TrnQueryIsLit(const Terrain* t, const float point[2]);
float TrnQuerySampleHeight(const Terrain* t, uint32_t x, uint32_t y);
// cy * chunksAcross + cx of a chunk inside the set.
uint32_t TrnQueryChunkIndex(const TrnChunkSet* set, uint32_t cx, uint32_t cy);

// {x, y, r}: the lowest ground under the disc of radius r (at least 1) and
// the normalised sum of the normals of the triangles under it; 1 when a
// triangle was found (altitude and normal may be null).
uint32_t TrnQueryAltitude(const Terrain* t, const float query[3], float* altitude, Vector3* normal);
// The same question over the mesh as drawn: loaded chunks answer with their
// built refinement (a block wholly inside the disc by its peak sample),
// other chunks with every cell.
uint32_t TrnQueryMeshAltitude(const Terrain* t, const float query[3], float* altitude);

// 1 on a hit; the length (limited to 40000) becomes the distance to the hit.
uint32_t TrnQueryRay(const Terrain* t, const Vector3& origin, const Vector3& direction,
                     float* length);
// 1 on a hit, with t the fraction of the segment (0 without a hit).
uint32_t TrnQuerySegment(const Terrain* t, const Vector3& from, const Vector3& to, float* at);

// Unit normal of the full-resolution triangle that holds the point (the
// point is clamped to the grid).
void TrnQueryNormal(const Terrain* t, const float point[2], Vector3* out);
// {x, y, r}: the normal averaged over the samples of the disc, weighted
// 1 - d^2 / r^2; below r = 96 the point normal.
void TrnQueryAverageNormal(const Terrain* t, const float disc[3], Vector3* out);

// Position-only geometry of the ground triangles under a circle {x, y, r}
// or a convex quadrilateral (four corners {x, y} in order), over the chunks
// of the update's active area: as drawn where a chunk is loaded, every cell
// elsewhere. The caller keeps the geoset and its signature between calls;
// changed is 1 when the set was replaced (or closed: no triangles, or more
// than 16383 points, which the index list cannot hold).
void TrnQueryCircleGeometry(const Terrain* t, const float circle[3], HHandle* geoset,
                            uint32_t* signature, uint32_t* changed);
void TrnQueryQuadGeometry(const Terrain* t, const float corners[4][2], HHandle* geoset,
                          uint32_t* signature, uint32_t* changed);
constexpr uint32_t kTrnGeometryMaxPoints = 16383;

// The profile of the ground as drawn along the segment from start to end
// {x, y}: the point where it enters the terrain, one point at every crossing
// of a drawn triangle's edge over loaded chunks, and the end; near-equal
// neighbours merged. 1 when traced; otherwise (and with fewer than two
// points) the two ends at height 0.
uint32_t TrnQueryLine(const Terrain* t, const float start[2], const float end[2],
                      Array<Vector3>* out);
// Steps of one chunk's walk after which the profile ends (logged).
constexpr uint32_t kTrnLineMaxSteps = 1000;
