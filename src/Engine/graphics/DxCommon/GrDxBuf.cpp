/*
 * Sorts triangles by depth, checks matrix indices against a model part, and works out where an
 * allocation fits in a shared block. The functions keep no state of their own, and engine data
 * reaches them through the callback table. GrDxSortForDraw measures each vertex against the camera
 * planes and hands the distances to GrDxSortTriangles, which reorders the indices.
 */
#include "Engine/graphics/DxCommon/GrDxBuf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrModel.h"

void GrDxSortTriangles(uint16_t* indices, uint32_t indexCount, const float* dist,
                       uint32_t distCount, uint32_t mode) {
    ASSERTMSG(mode & GRDX_SORT_FLAGS, "triangle sort without a sort mode");
    uint32_t triangles = indexCount / 3;
    if (triangles < 2) return;
    struct Tri {
        float key;
        uint16_t i[3];
    };
    Array<Tri> tris;
    tris.GrowCount(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        Tri& x = tris[t];
        float k[3];
        for (int j = 0; j < 3; ++j) {
            x.i[j] = indices[t * 3 + j];
            // An index past the vertices (model data) sorts as if on the plane.
            k[j] = x.i[j] < distCount ? dist[x.i[j]] : 0.0f;
        }
        // Vertex distances 1, 2 and 6 give the key 1 here, 9 in the sum mode and 6 in the last;
        // the sum orders like the average without a division.
        if (mode & 0x20000)
            x.key = std::min({k[0], k[1], k[2]});
        else if (mode & 0x40000)
            x.key = k[0] + k[1] + k[2];
        else
            x.key = std::max({k[0], k[1], k[2]});
        // A NaN key would compare as equivalent to every other key, which breaks the ordering
        // std::sort requires; as -INFINITY it sorts last.
        if (std::isnan(x.key)) x.key = -INFINITY;  // keeps the order total
    }
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) {
        if (a.key != b.key) return a.key > b.key;
        if (a.i[0] != b.i[0]) return a.i[0] < b.i[0];
        if (a.i[1] != b.i[1]) return a.i[1] < b.i[1];
        return a.i[2] < b.i[2];
    });
    for (uint32_t t = 0; t < triangles; ++t)
        for (int j = 0; j < 3; ++j) indices[t * 3 + j] = tris[t].i[j];
}

void GrDxSortForDraw(const DdiCallbacks* cb, const uint32_t* record, uint16_t* indices,
                     uint32_t indexCount, uint32_t vertexCount, Array<float>& dist) {
    if (indexCount / 3 < 2 || cb->cameraGetDepthRows == nullptr) return;
    uint32_t blockCount = 0;
    const void* vertices = nullptr;
    uint32_t fvf = 0;
    cb->vertexBlockGet(record[5], &blockCount, &vertices, &fvf);
    const float(*planes)[4] = nullptr;
    cb->cameraGetDepthRows(record[6], record[2], record[3], &planes);
    // Only vertices the block really holds are measured; indices past n fall back to distance 0 in
    // the sort.
    uint32_t n = std::min(vertexCount, blockCount);
    dist.Clear();
    dist.GrowCount(n, true);
    if (n) cb->vertexPlaneDistances(dist.Data(), vertices, fvf, n, planes);
    GrDxSortTriangles(indices, indexCount, dist.Data(), n, record[7] & GRDX_SORT_FLAGS);
}

uint32_t GrDxLargestMatrixIndex(const void* vertices, uint32_t grFvf, uint32_t count) {
    uint32_t stride = GrFvfGetStride(grFvf);
    uint32_t at = (grFvf & GR_FVF_POSITION) ? 12 : 0;
    uint32_t largest = 0;
    const auto* p = static_cast<const uint8_t*>(vertices);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index;
        // Copied bytewise, so the vertex data needs no particular alignment.
        std::memcpy(&index, p + size_t{i} * stride + at, 4);
        largest = std::max(largest, index);
    }
    return largest;
}

bool GrDxIndexInPalette(const DdiCallbacks* cb, uint32_t model, uint32_t part, uint32_t index) {
    if (!cb || !cb->modelGetTransforms) return true;
    uint32_t count = 0;
    const float(*matrices)[16] = nullptr;
    cb->modelGetTransforms(model, part, &count, &matrices);
    return index < count;
}

const GrTransform* GrDxPartPalette(GrDxPaletteProc seam, const DdiCallbacks* cb, uint32_t model,
                                   uint32_t part) {
    const GrTransform* palette = nullptr;
    if (seam)
        seam(model, part, &palette);
    else if (cb == &GrDdiCallbackTable())
        DdiModelGetPartPalette(model, part, &palette);
    return palette;
}

bool GrDxBlockPlace(uint32_t capacity, uint32_t used, uint32_t elementSize, uint32_t size,
                    uint32_t* offset, uint32_t* taken) {
    if (elementSize == 0 || used > capacity) return false;
    // The offset must be a multiple of the element size because Range divides by it to get the
    // first element. With used 10 and elements of 12 bytes, pad is 2 and the offset 12; the outer
    // modulo gives 0 when used is already aligned.
    uint32_t pad = (elementSize - used % elementSize) % elementSize;
    // The sum is taken in 64 bits so a huge size cannot wrap and seem to fit.
    if (uint64_t{capacity} - used < uint64_t{size} + pad) return false;
    *offset = used + pad;
    *taken = size + pad;
    return true;
}
