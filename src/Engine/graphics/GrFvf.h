#pragma once
// Vertex formats and their conversion. A `GrFvfCode` switches vertex
// elements on by bit; the elements follow one another without padding in bit
// order: position (3 f32), matrix index (u32, low byte used), normal (3 f32),
// colour (GrColor), tangent (3 f32), binormal (3 f32), packed basis (three
// u32 0x00XXYYZZ: normal, tangent, binormal), texture sets 0-7 (2 f32 each,
// bits 8 upwards without gaps). Bit 7 and bits 16-31 carry nothing.
//
// ConvertFvf copies a run of vertices between formats, optionally skinning
// them (each vertex by the matrix its index selects) or transforming them by
// one matrix. The frequent (destination, source, transform) keys have
// dedicated converters, registered by GrFvfRegisterConverters; every other
// key takes the generic element-by-element path, with the same result.
//
//   GrFvfRegisterConverters();  // once at start-up (GrDevInit does it)
//   ConvertFvf(buffer, 0, 0x105, vertices, 0x107, n, palette, 0);  // skinned

#include <cstdint>

#include "Engine/graphics/GrTrans.h"

using GrFvfCode = uint32_t;

enum : uint32_t {
    GR_FVF_POSITION = 0x1,
    GR_FVF_MATRIX_INDEX = 0x2,
    GR_FVF_NORMAL = 0x4,
    GR_FVF_COLOR = 0x8,
    GR_FVF_TANGENT = 0x10,
    GR_FVF_BINORMAL = 0x20,
    GR_FVF_PACKED_BASIS = 0x40,
    GR_FVF_TEX0 = 0x100,
    GR_FVF_TEX_MASK = 0xFF00,
};

// Bytes per vertex.
uint32_t GrFvfGetStride(GrFvfCode code);
// Number of texture-coordinate sets (set bits among bits 8-15).
uint32_t GrFvfGetTexSetCount(GrFvfCode code);
// Position | textureSetCount sets | normal when withNormal | matrix index
// when matrixCount > 1, and its stride.
void GrFvfMake(uint32_t withNormal, uint32_t textureSetCount, uint32_t matrixCount, GrFvfCode* code,
               uint32_t* stride);
// A unit vector as 0x00XXYYZZ (-1 -> 0, +1 -> 255 per component).
uint32_t GrFvfPackVector(const float v[3]);

// Writes count vertices of destinationCode from count source vertices,
// starting at vertex firstDestinationVertex of destination. A transform
// (asked for, or forced when a matrix index is dropped) transforms
// positions as points and normals, tangents and binormals as directions by
// matrices[low byte of the source's index] (matrices[0] without an index).
void ConvertFvf(void* destination, uint32_t firstDestinationVertex, GrFvfCode destinationCode,
                const void* source, GrFvfCode sourceCode, uint32_t count,
                const GrTransform* matrices, uint32_t transform);
// The element-by-element path for keys without a converter (transform the
// effective one, 0 or 1).
void GrFvfConvertGeneric(void* destination, GrFvfCode destinationCode, const void* source,
                         GrFvfCode sourceCode, uint32_t count, const GrTransform* matrices,
                         uint32_t transform);
// Transforms texture set `set` of count vertices in place by t.
void GrFvfTransformTexCoords(void* vertices, uint32_t firstVertex, GrFvfCode code, uint32_t set,
                             uint32_t count, const GrTransform* t);

// Callback slot 14: out[i] = plane . (position of vertex i, 1), the plane
// being planes[0], or planes[index word] for formats with a matrix index.
void DdiVertexPlaneDistances(float* out, const void* vertices, GrFvfCode code, uint32_t count,
                             const float (*planes)[4]);
// Callback slot 15: ConvertFvf into the start of destination, no transform asked.
void DdiVertexConvert(void* destination, GrFvfCode destinationCode, const void* source,
                      GrFvfCode sourceCode, uint32_t count, const GrTransform* matrices);

// A dedicated converter for one (destination, source, transform) key.
class FvfConverterRegistration {
public:
    // Links the converter into the registry (a key that drops a matrix
    // index without transform is refused).
    FvfConverterRegistration(GrFvfCode destination, GrFvfCode source, uint32_t transform);
    virtual ~FvfConverterRegistration();
    FvfConverterRegistration(const FvfConverterRegistration&) = delete;
    FvfConverterRegistration& operator=(const FvfConverterRegistration&) = delete;

    // Writes count vertices; the write position must end at destinationEnd.
    virtual void Convert(void* destination, void* destinationEnd, const void* source,
                         uint32_t count, const GrTransform* matrices) = 0;

    GrFvfCode Destination() const { return m_destination; }
    GrFvfCode Source() const { return m_source; }
    uint32_t Transform() const { return m_transform; }

private:
    GrFvfCode m_destination;
    GrFvfCode m_source;
    uint32_t m_transform;
};

// Registers the dedicated converters (later calls do nothing).
void GrFvfRegisterConverters();
// The converter for the key, or null.
FvfConverterRegistration* GrFvfFindConverter(GrFvfCode destination, GrFvfCode source,
                                             uint32_t transform);
