#pragma once
// Geosets: static indexed triangle lists. A geoset holds a reference to a
// vertex block (id type 5, shareable between geosets), its own 16-bit index
// list (three indices per triangle) and the vertex-group data with which
// models move groups of vertices by one matrix each: the vertices of a
// format with a matrix index are counted per group, and every group names
// one to four bones (slots of the model's transforms).
//
// Geoset data usually comes from model files, so creation checks it and
// returns 0 (with a log line) when it does not hold together: a format
// without a position or with gaps between its texture sets, several groups
// without a matrix index, a group index or a vertex index out of range, a
// group with no or more than four bones, or a bone list shorter than the
// groups need.
//
//   HGrGeoset g = GrGeosetCreate(n, GR_FVF_POSITION | GR_FVF_TEX0, vertices, 3 * t, indices, 0);
//   HGrModel m = GrModelCreate(1, &g, &material, nullptr, nullptr);
//   HandleClose(g);  // the model keeps its own references

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrId.h"

using HGrGeoset = HHandle;

// Ownership bits of the creation calls: the passed heap block (MemAlloc)
// becomes the geoset's and is freed with it; otherwise the bytes are copied.
enum : uint32_t {
    GR_GEOSET_ADOPT_INDICES = 0x1,
    GR_GEOSET_ADOPT_VERTICES = 0x2,
};

// Largest bone number that geoset data may name.
constexpr uint32_t kGrGeosetMaxBone = 0xFFFF;

class GrVertexBlock final : public GrIdObject {
public:
    GrVertexBlock() : GrIdObject(GR_ID_VERTEX_BLOCK) {}
    GrFvfCode fvf = 0;
    Array<uint8_t> data{ArrayStep{256}};
    uint32_t vertexCount = 0;
};

class GrGeoset final : public GrIdObject {
public:
    GrGeoset() : GrIdObject(GR_ID_GEOSET) {}
    ~GrGeoset() override;

    Array<uint16_t> indices{ArrayStep{128}};
    uint32_t groupCount = 1;
    uint32_t vertexCount = 0;  // vertices in use
    GrVertexBlock* vertices = nullptr;
    uint32_t stride = 0;
    Array<uint32_t> verticesPerGroup;
    Array<uint32_t> bonesPerGroup;
    Array<uint32_t> bones;  // the groups' bone lists, concatenated
    uint32_t boneCount = 1;

    const uint8_t* VertexData() const { return vertices->data.Data(); }
    GrFvfCode Fvf() const { return vertices->fvf; }
};

// Whether a format can be a geoset's: a position and texture sets without gaps.
bool GrGeosetFormatValid(GrFvfCode fvf);

// One group holding every vertex, bone 0.
HGrGeoset GrGeosetCreate(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                         uint32_t indexCount, const uint16_t* indices, uint32_t ownership);
// groupCount 0 means 1; bonesPerGroup null: one bone per group; bones null:
// zeros; the bone list holds max(groupCount, boneListLength) entries.
HGrGeoset GrGeosetCreateEx(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                           uint32_t indexCount, const uint16_t* indices, uint32_t groupCount,
                           const uint32_t* bonesPerGroup, uint32_t boneListLength,
                           const uint32_t* bones, uint32_t ownership);
// One quad over rect {left, top, right, bottom} at depth z (the primitive
// builders' rectangle): uvLayout 1 gives unit texture coordinates, else -1..1.
HGrGeoset GrGeosetCreateRect(const float rect[4], uint32_t uvLayout, float z);
// A geoset over the source's vertex block and group data with its own indices.
HGrGeoset GrGeosetCreateShared(HGrGeoset source, uint32_t indexCount, const uint16_t* indices,
                               uint32_t ownership);
// Replaces the indices and the number of vertices in use; the group count
// becomes the number of leading groups that start below vertexCount. False
// (nothing changed, adopted memory freed) when an index is not below
// vertexCount or vertexCount exceeds the block.
bool GrGeosetSetIndices(HGrGeoset geoset, uint32_t indexCount, const uint16_t* indices,
                        uint32_t vertexCount, uint32_t ownership);

// The object behind the handle (fatal when it is not a geoset).
GrGeoset* GrGeosetResolve(HGrGeoset geoset);
// The object form of GrGeosetCreateEx: null when the data is refused; the
// object has no reference yet.
GrGeoset* pGrGeosetCreate(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                          uint32_t indexCount, const uint16_t* indices, uint32_t groupCount,
                          const uint32_t* bonesPerGroup, uint32_t boneListLength,
                          const uint32_t* bones, uint32_t ownership);
// One bound per group from the positions of its run of vertices.
void pGrGeosetComputeGroupBounds(const GrGeoset* geoset, GrBoundingVolume* out);

// Callback slots 16 and 17.
void DdiGeosetGetIndices(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices,
                         uint32_t* vertexCount);
void DdiVertexBlockGet(uint32_t blockId, uint32_t* vertexCount, const void** vertices,
                       uint32_t* fvf);
