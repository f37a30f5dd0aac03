#pragma once
// Mesh reduction: simpler index lists over the same vertices for the lower
// levels of detail of model and cloth expansion. Vertices are never moved
// or created; an edge collapse moves one vertex onto the other, chosen by
// quadric error (planes of the triangles, strong planes along borders and
// texture seams, a small quadric of texture-coordinate drift).
//
//   MeshAdjacency adj;
//   MeshBuildAdjacency(stride, n, vertices, indexCount, indices, 0.1f, &adj);
//   Array<uint16_t> lod;
//   MeshReduceToCount(fvf, vertices, n, indexCount, indices, 0, nullptr, &adj,
//                     indexCount / 6, 100.0f, 100.0f, &lod);
//
// The vertex array starts each vertex with f32 x, y, z; its stride is that of
// the `GrFvfCode` given to the reductions (the texture coordinates they read
// are the first set, at the size of the format without its texture bits).
// Every index must be below the vertex count (the callers check outside data).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"

constexpr uint32_t kMeshNoNeighbour = 0xFFFFFFFF;

// Neighbours of each triangle corner k: the triangle holding the edge from
// corner k to corner k + 1 in the opposite direction, by vertex index
// (exact) and by welded position (position); kMeshNoNeighbour when none.
// groups: for each welded position shared by two or more vertices, the
// member count followed by the members (most recently welded first).
struct MeshAdjacency {
    Array<uint32_t> exactNeighbour;
    Array<uint32_t> positionNeighbour;
    Array<uint16_t> groups;
};

// Welds vertices within tolerance of each other and fills out. Returns 1 when
// two triangles share the same directed edge between welded positions (a
// non-manifold mesh; the second is not recorded), else 0.
uint32_t MeshBuildAdjacency(uint32_t stride, uint32_t vertexCount, const void* vertices,
                            uint32_t indexCount, const uint16_t* indices, float tolerance,
                            MeshAdjacency* out);

// Collapses edges in cost order until the cheapest remaining collapse costs
// maxError or more, then appends the surviving triangles to out. Fixed
// vertices are never removed.
void MeshReduceByError(uint32_t fvf, const void* vertices, uint32_t vertexCount,
                       uint32_t indexCount, const uint16_t* indices, uint32_t fixedCount,
                       const uint16_t* fixedVertices, const MeshAdjacency* adjacency,
                       float maxError, float borderWeight, float seamWeight, Array<uint16_t>* out);

// Performs (indexCount / 3 - targetTriangles) / 2 collapses (fewer when no
// collapse is left), then appends the surviving triangles to out.
void MeshReduceToCount(uint32_t fvf, const void* vertices, uint32_t vertexCount,
                       uint32_t indexCount, const uint16_t* indices, uint32_t fixedCount,
                       const uint16_t* fixedVertices, const MeshAdjacency* adjacency,
                       uint32_t targetTriangles, float borderWeight, float seamWeight,
                       Array<uint16_t>* out);

// 0.5 * |(p1 - p0) x (p2 - p0)| with a true square root.
double MeshTriangleArea(const Vector3* p0, const Vector3* p1, const Vector3* p2);
