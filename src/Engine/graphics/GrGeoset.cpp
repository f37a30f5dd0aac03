/*
 * Builds geosets from raw vertex, index and group arrays, refusing data that does not fit
 * together, and later swaps their index lists or reads them for bounds and back ends. Creation
 * runs its checks first, then fills a vertex block and a geoset, and the handle forms wrap the
 * resulting object. Geosets can share a block by reference count, so the block's vertexCount is
 * the full size while a geoset's own may be smaller. An array passed with its adopt bit stops
 * being the caller's, even when the call refuses the data.
 */
#include "Engine/graphics/GrGeoset.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"

namespace {

// Frees the blocks that were handed over when creation refuses the data.
void pFreeAdopted(uint32_t ownership, const void* vertices, const uint16_t* indices) {
    if ((ownership & GR_GEOSET_ADOPT_VERTICES) && vertices) MemFree(const_cast<void*>(vertices));
    if ((ownership & GR_GEOSET_ADOPT_INDICES) && indices) MemFree(const_cast<uint16_t*>(indices));
}

// An adopt bit with a null pointer takes the copying branch, which then just empties the list:
// pIndicesValid has already refused a null list with a nonzero count.
void pSetIndices(GrGeoset* g, uint32_t indexCount, const uint16_t* indices, uint32_t ownership) {
    if ((ownership & GR_GEOSET_ADOPT_INDICES) && indices) {
        g->indices.Attach(const_cast<uint16_t*>(indices), indexCount);
    } else {
        g->indices.Clear();
        if (indexCount) g->indices.Append(indices, indexCount);
    }
}

// Whether every index names one of the first vertexCount vertices.
bool pIndicesValid(uint32_t indexCount, const uint16_t* indices, uint32_t vertexCount) {
    // A null list passes only with a count of 0.
    if (indexCount && !indices) return false;
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount) return false;
    return true;
}

HGrGeoset pHandle(GrGeoset* g) {
    if (!g) return nullptr;
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    return HandleCreate(g, "HGrGeoset", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

}  // namespace

// Gives back the reference taken at creation; the block lives on while another geoset shares it.
GrGeoset::~GrGeoset() {
    if (vertices) vertices->Release();
}

bool GrGeosetFormatValid(GrFvfCode fvf) {
    // Adding the lowest texture bit carries through an unbroken run of ones, leaving no bit in
    // common: 0x300 + 0x100 = 0x400 passes. With a gap, a higher bit survives: 0x500 + 0x100 =
    // 0x600 still shares 0x400 and is refused. No texture sets at all passes too.
    uint32_t tex = fvf & GR_FVF_TEX_MASK;
    return (fvf & GR_FVF_POSITION) && (tex & (tex + GR_FVF_TEX0)) == 0;
}

GrGeoset* pGrGeosetCreate(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                          uint32_t indexCount, const uint16_t* indices, uint32_t groupCount,
                          const uint32_t* bonesPerGroup, uint32_t boneListLength,
                          const uint32_t* bones, uint32_t ownership) {
    const uint32_t groups = groupCount ? groupCount : 1;
    const uint32_t stride = GrFvfGetStride(fvf);
    const char* refusal = nullptr;
    // The product is taken in 64 bits so that the size check sees the true value: 0x10000000
    // vertices of 16 bytes would wrap to 0 in 32 bits.
    uint64_t bytes = uint64_t{vertexCount} * stride;
    // The first failed check wins. The loops below run only while refusal is null, so the group
    // index scan can count on a vertex array and on a position at the front of each vertex.
    if (!GrGeosetFormatValid(fvf))
        refusal = "format without position or with gapped texture sets";
    else if (groups > 1 && !(fvf & GR_FVF_MATRIX_INDEX))
        refusal = "several groups without a group index";
    else if (bytes > 0x7FFFFFFFu || (vertexCount && !vertices))
        refusal = "vertex data missing or too large";
    else if (!pIndicesValid(indexCount, indices, vertexCount))
        refusal = "index beyond the vertices";
    // Group sizes, bones per group and the bone list.
    uint32_t boneEntries = boneListLength > groups ? boneListLength : groups;
    uint64_t references = 0;
    // Sums the bone list entries that the groups consume. Bones per group {1, 2, 1} need 4: a list
    // of 4 passes, while a list of 2 is counted as 3 entries, one per group, and is refused.
    for (uint32_t k = 0; !refusal && k < groups; ++k) {
        uint32_t n = bonesPerGroup ? bonesPerGroup[k] : 1;
        if (n < 1 || n > 4) refusal = "group with no bone or more than four";
        references += n;
    }
    if (!refusal && references > boneEntries) refusal = "bone list shorter than its groups";
    for (uint32_t i = 0; !refusal && bones && i < boneListLength; ++i)
        if (bones[i] > kGrGeosetMaxBone) refusal = "bone number out of range";
    // The group index is the 32-bit word after the three position floats, hence offset 12. It is
    // checked here because the counting loop further down uses it directly as an array index.
    if (!refusal && (fvf & GR_FVF_MATRIX_INDEX)) {
        const auto* v = static_cast<const uint8_t*>(vertices);
        for (uint32_t i = 0; i < vertexCount; ++i)
            if (ByteLoad32(v + size_t{i} * stride + 12) >= groups) {
                refusal = "group index beyond the groups";
                break;
            }
    }
    if (refusal) {
        LogPrintfA(kLogError, "Geoset refused: %s (format 0x%x, %u vertices, %u groups).\n",
                   refusal, fvf, vertexCount, groups);
        pFreeAdopted(ownership, vertices, indices);
        return nullptr;
    }

    // This reference belongs to the geoset and is the one its destructor releases.
    auto* block = new GrVertexBlock;
    block->AddRef();
    block->fvf = fvf;
    block->vertexCount = vertexCount;
    const uint32_t size = static_cast<uint32_t>(bytes);
    if ((ownership & GR_GEOSET_ADOPT_VERTICES) && vertices)
        block->data.Attach(static_cast<uint8_t*>(const_cast<void*>(vertices)), size);
    else if (size)
        block->data.Append(static_cast<const uint8_t*>(vertices), size);

    auto* g = new GrGeoset;
    g->vertices = block;
    g->stride = stride;
    g->vertexCount = vertexCount;
    pSetIndices(g, indexCount, indices, ownership);
    g->groupCount = groups;
    g->verticesPerGroup.GrowCount(groups, true);
    if (fvf & GR_FVF_MATRIX_INDEX) {
        // Reads the block's own data, which holds the vertices whether they were adopted or
        // copied.
        const uint8_t* v = block->data.Data();
        for (uint32_t i = 0; i < vertexCount; ++i)
            g->verticesPerGroup[ByteLoad32(v + size_t{i} * stride + 12)] += 1;
    } else {
        g->verticesPerGroup[0] = vertexCount;
    }
    for (uint32_t k = 0; k < groups; ++k)
        g->bonesPerGroup.Append(bonesPerGroup ? bonesPerGroup[k] : 1);
    // Entries past the passed list stay 0, so those groups use bone 0. boneEntries is at least
    // boneListLength, so the copy fits.
    g->bones.GrowCount(boneEntries, true);
    if (bones) std::memcpy(g->bones.Data(), bones, size_t{boneListLength} * 4);
    // boneCount is the highest bone number plus one, not the number of different bones: the list
    // {0, 7, 2} gives 8.
    uint32_t largest = 0;
    for (uint32_t b : g->bones)
        if (b > largest) largest = b;
    g->boneCount = largest + 1;
    return g;
}

HGrGeoset GrGeosetCreate(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                         uint32_t indexCount, const uint16_t* indices, uint32_t ownership) {
    return pHandle(pGrGeosetCreate(vertexCount, fvf, vertices, indexCount, indices, 1, nullptr, 0,
                                   nullptr, ownership));
}

HGrGeoset GrGeosetCreateEx(uint32_t vertexCount, GrFvfCode fvf, const void* vertices,
                           uint32_t indexCount, const uint16_t* indices, uint32_t groupCount,
                           const uint32_t* bonesPerGroup, uint32_t boneListLength,
                           const uint32_t* bones, uint32_t ownership) {
    return pHandle(pGrGeosetCreate(vertexCount, fvf, vertices, indexCount, indices, groupCount,
                                   bonesPerGroup, boneListLength, bones, ownership));
}

HGrGeoset GrGeosetCreateShared(HGrGeoset source, uint32_t indexCount, const uint16_t* indices,
                               uint32_t ownership) {
    GrGeoset* s = GrGeosetResolve(source);
    // The limit is the source's vertices in use, which GrGeosetSetIndices may have set below the
    // block's count.
    if (!pIndicesValid(indexCount, indices, s->vertexCount)) {
        LogPrintfA(kLogError, "Geoset refused: index beyond the %u vertices.\n", s->vertexCount);
        pFreeAdopted(ownership & GR_GEOSET_ADOPT_INDICES, nullptr, indices);
        return nullptr;
    }
    auto* g = new GrGeoset;
    g->vertices = s->vertices;
    g->vertices->AddRef();
    g->stride = s->stride;
    g->vertexCount = s->vertexCount;
    g->groupCount = s->groupCount;
    g->verticesPerGroup = s->verticesPerGroup;
    g->bonesPerGroup = s->bonesPerGroup;
    g->bones = s->bones;
    g->boneCount = s->boneCount;
    pSetIndices(g, indexCount, indices, ownership);
    return pHandle(g);
}

bool GrGeosetSetIndices(HGrGeoset geoset, uint32_t indexCount, const uint16_t* indices,
                        uint32_t vertexCount, uint32_t ownership) {
    GrGeoset* g = GrGeosetResolve(geoset);
    // The limit is the whole block, not the current vertexCount, so a geoset that was narrowed can
    // be widened again. Both tests come before any change, which leaves the geoset as it was on
    // refusal.
    if (vertexCount > g->vertices->vertexCount ||
        !pIndicesValid(indexCount, indices, vertexCount)) {
        LogPrintfA(kLogError, "Geoset indices refused: index beyond the %u vertices.\n",
                   vertexCount);
        pFreeAdopted(ownership & GR_GEOSET_ADOPT_INDICES, nullptr, indices);
        return false;
    }
    pSetIndices(g, indexCount, indices, ownership);
    g->vertexCount = vertexCount;
    // Groups are counted while the vertices before them do not exceed the count.
    uint32_t total = 0, n = 0;
    // verticesPerGroup itself is not cut down, so a later call with a larger vertexCount can bring
    // groups back.
    while (n < g->verticesPerGroup.Count() && total <= vertexCount)
        total += g->verticesPerGroup[n++];
    g->groupCount = n ? n : 1;
    // Back ends that built a resource from the old indices must drop it; the geoset keeps its id.
    GrIdNotifyRelease(GR_ID_GEOSET, g->Id());
    return true;
}

GrGeoset* GrGeosetResolve(HGrGeoset geoset) {
    return static_cast<GrGeoset*>(GrIdLookupHandle(GR_ID_GEOSET, geoset));
}

// Takes the vertices as stored group after group: counts {4, 2} bound vertices 0-3, then 4-5. out
// needs room for groupCount entries.
void pGrGeosetComputeGroupBounds(const GrGeoset* g, GrBoundingVolume* out) {
    const uint8_t* v = g->VertexData();
    uint32_t first = 0;
    for (uint32_t k = 0; k < g->groupCount; ++k) {
        uint32_t n = g->verticesPerGroup[k];
        // Clamps to the block rather than to the vertices in use, so a group that is only partly
        // in use still gets the bound of its full run.
        if (first + n > g->vertices->vertexCount) n = g->vertices->vertexCount - first;
        GrBoundFromPoints(&out[k], n, v + size_t{first} * g->stride, g->stride);
        first += n;
    }
}

// The pointer handed out leads into the geoset's own array, so it must not be kept once the
// indices are replaced or the geoset is gone.
void DdiGeosetGetIndices(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices,
                         uint32_t* vertexCount) {
    auto* g = static_cast<GrGeoset*>(GrIdLookup(GR_ID_GEOSET, geosetId));
    *indexCount = g->indices.Count();
    *indices = g->indices.Data();
    *vertexCount = g->vertexCount;
}

// Reports the block's full vertex count, which can exceed the count that DdiGeosetGetIndices gives
// for a geoset over it.
void DdiVertexBlockGet(uint32_t blockId, uint32_t* vertexCount, const void** vertices,
                       uint32_t* fvf) {
    auto* b = static_cast<GrVertexBlock*>(GrIdLookup(GR_ID_VERTEX_BLOCK, blockId));
    *vertexCount = b->vertexCount;
    *vertices = b->data.Data();
    *fvf = b->fvf;
}
