// Geoset creation from model-file-shaped data: {u32 format, u16 vertex count,
// u16 index count, u8 group count, u8 bone-list length, u8 flags (1: bones
// per group given, 2: bone list given)}, then the bones per group (u8
// each), the bone list (u16 each), the indices (u16 each) and the vertex
// bytes. Whatever creation accepts must be consistent; the rest is refused.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/graphics/GrGeoset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    const uint32_t fvf = r.U32();
    const uint32_t vertexCount = r.U16() & 0x3FF;
    const uint32_t indexCount = r.U16() & 0x3FF;
    const uint32_t groupCount = r.U8();
    const uint32_t boneListLength = r.U8();
    const uint32_t flags = r.U8();
    std::vector<uint32_t> bonesPerGroup, bones;
    std::vector<uint16_t> indices;
    const uint32_t groups = groupCount ? groupCount : 1;
    if (flags & 1)
        for (uint32_t i = 0; i < groups; ++i) bonesPerGroup.push_back(r.U8());
    if (flags & 2)
        for (uint32_t i = 0; i < boneListLength; ++i) bones.push_back(r.U16());
    for (uint32_t i = 0; i < indexCount; ++i) indices.push_back(r.U16());
    if (!r.Ok()) return 0;
    // The vertex bytes: the rest, repeated to fill the format's stride.
    std::vector<uint8_t> vertices(size_t{vertexCount} * GrFvfGetStride(fvf));
    const uint8_t* rest = r.Cursor();
    for (size_t i = 0; i < vertices.size() && rest; ++i) vertices[i] = rest[i % r.Left()];

    GrGeoset* g = pGrGeosetCreate(vertexCount, fvf, vertices.data(), indexCount, indices.data(),
                                  groupCount, (flags & 1) ? bonesPerGroup.data() : nullptr,
                                  boneListLength, (flags & 2) ? bones.data() : nullptr, 0);
    if (!g) return 0;
    g->AddRef();
    uint32_t total = 0, references = 0;
    for (uint32_t k = 0; k < g->groupCount; ++k) {
        total += g->verticesPerGroup[k];
        ASSERT(g->bonesPerGroup[k] >= 1 && g->bonesPerGroup[k] <= 4);
        references += g->bonesPerGroup[k];
    }
    ASSERT(total == vertexCount);
    ASSERT(references <= g->bones.Count());
    ASSERT(g->boneCount >= 1 && g->boneCount <= kGrGeosetMaxBone + 1);
    for (uint16_t i : g->indices) ASSERT(i < vertexCount);
    std::vector<GrBoundingVolume> bounds(g->groupCount);
    pGrGeosetComputeGroupBounds(g, bounds.data());
    g->Release();
    return 0;
}
