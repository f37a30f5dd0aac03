#pragma once
// Vertex formats of model files. A `ModelFvf` is the format word of an
// expanded mesh: bit 0 position, bit 1 matrix index, bit 2 normal, bit 3
// colour, bits 4-11 texture sets (contiguous from bit 4), bits 12 and 13 the
// two extra vectors. The engine's `GrFvfCode` keeps bits 0-3, moves the
// texture sets to bits 8-15 and the extra vectors to bits 4 and 5; a
// vertex is laid out as its `GrFvfCode` says, so the texture sets come last.
//
//   uint32_t fvf, stride;
//   ModelFvfForMesh(1, 0, 0, 0, 2, 1, &fvf, &stride);  // fvf 0x35
//   ModelVertexBuild(out, ModelFvfToGrFvf(fvf), stride, n, pos, nrm, 0, 0, uvs, 1, &n);

#include <cstdint>

#include "Engine/graphics/GrFvf.h"

using ModelFvf = uint32_t;

enum : uint32_t {
    MDL_FVF_POSITION = 0x1,
    MDL_FVF_MATRIX_INDEX = 0x2,
    MDL_FVF_NORMAL = 0x4,
    MDL_FVF_COLOR = 0x8,
    MDL_FVF_TEX0 = 0x10,
    MDL_FVF_TEX_MASK = 0xFF0,
    MDL_FVF_EXTRA1 = 0x1000,
    MDL_FVF_EXTRA2 = 0x2000,
    // At most this many texture sets fit in bits 4-11.
    MDL_FVF_MAX_TEX_SETS = 8,
};

// The engine's format of a model file's format.
GrFvfCode ModelFvfToGrFvf(ModelFvf v);

// The format of an expanded mesh: position, texSets sets, the normal,
// extra vectors and a matrix index (forced, or for two or more groups); and
// its vertex size. Returns 0 (and writes nothing) for more than 8 sets.
uint32_t ModelFvfForMesh(uint32_t withNormal, uint32_t extra1, uint32_t extra2,
                         uint32_t forceMatrixIndex, uint32_t texSets, uint32_t groupCount,
                         ModelFvf* fvf, uint32_t* vertexSize);

// Byte offset of component bit c inside a vertex of format f.
uint32_t ModelFvfComponentOffset(GrFvfCode f, uint32_t c);

// Interleaves packed streams into count vertices of format f. Missing
// streams of components the format holds are left untouched. Vertices of
// group k get k as matrix index (groups in order, sizes from groupSizes).
void ModelVertexBuild(void* destination, GrFvfCode f, uint32_t stride, uint32_t count,
                      const float* positions, const float* normals, const float* extra1,
                      const float* extra2, const float* const* texSets, uint32_t groupCount,
                      const uint32_t* groupSizes);

// Copies count items of size bytes from a packed source to offset of each
// vertex.
void ModelVertexCopyComponent(void* destination, uint32_t offset, uint32_t stride,
                              const void* source, uint32_t size, uint32_t count);

// 1 when every texture coordinate of a and b differs by at most 1/256.
uint32_t ModelVertexUvEqual(GrFvfCode f, uint32_t stride, const void* a, const void* b);
