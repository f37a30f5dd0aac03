/*
 * Stores geometry that the engine rewrites at run time and copies it out on demand. An owner
 * reaches a dynaset by handle through pResolve, locks an array, writes into it and unlocks it;
 * unlocking the vertices also sets the bounding volume. At draw time the Ddi functions find the
 * object by id through pGeometry and use the virtual methods of GrGeometryBase, so other derived
 * geometry takes the same path. The format and counts passed to DdiGeometryCopy must be those the
 * object reports, which GrDynaset asserts.
 */
#include "Engine/graphics/GrDyn.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"

namespace {

constexpr float kBoundsLimit = 1000000.0f;

class GrDynaset final : public GrGeometryBase {
public:
    GrDynaset(GrFvfCode fvf, uint32_t boneId)
        : GrGeometryBase(boneId),
          m_indices(ArrayStep{128}),
          m_vertices(ArrayStep{256}),
          m_fvf(fvf),
          m_stride(GrFvfGetStride(fvf)) {}

    GrFvfCode GetFvf() const override { return m_fvf; }
    uint32_t GetIndexCount() const override { return m_indices.Count(); }
    uint32_t GetVertexCount() const override { return m_vertexCount; }

    void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                        uint32_t indexCount, uint16_t* indexDestination, const GrTransform*,
                        const GrCamera*, uint32_t* outPreTransformed, uint32_t) override {
        // The copy below is raw, with no conversion between formats, so the destination must be
        // laid out and sized for exactly this format and these counts.
        ASSERTMSG(format == m_fvf, "dynaset read in another format");
        ASSERTMSG(indexCount == m_indices.Count(), "dynaset index count differs");
        ASSERTMSG(vertexCount == m_vertexCount, "dynaset vertex count differs");
        // m_vertices counts bytes, so its count is the copy size as it stands: 4 vertices of
        // stride 24 give 96. The index array counts 16-bit elements, hence the factor 2 further
        // down.
        if (m_vertices.Count())
            std::memcpy(vertexDestination, m_vertices.Data(), m_vertices.Count());
        *outPreTransformed = 0;
        if (indexCount) std::memcpy(indexDestination, m_indices.Data(), indexCount * 2);
    }

    void* LockVertices(uint32_t count) {
        ASSERTMSG(!m_verticesLocked, "dynaset vertices already locked");
        m_verticesLocked = true;
        m_vertexCount = count;
        pResize(m_vertices, count * m_stride);
        // The pointer leads straight into the array, so a later lock that grows the array may move
        // the storage and leave an old pointer behind.
        return m_vertices.Data();
    }
    void UnlockVertices(const Vector3* min, const Vector3* max) {
        ASSERTMSG(m_verticesLocked, "dynaset vertices not locked");
        m_verticesLocked = false;
        SetBounds(min, max);
    }
    uint16_t* LockIndices(uint32_t count) {
        // Vertices and indices have separate flags, so both arrays may be locked at the same time,
        // but neither twice in a row.
        ASSERTMSG(!m_indicesLocked, "dynaset indices already locked");
        m_indicesLocked = true;
        pResize(m_indices, count);
        return m_indices.Data();
    }
    void UnlockIndices() {
        ASSERTMSG(m_indicesLocked, "dynaset indices not locked");
        m_indicesLocked = false;
    }
    void SetIndices(uint32_t count, const uint16_t* indices) {
        // Returning here also means that indices is not read, so it may be null when count is 0.
        if (count == 0) {
            m_indices.Free();
            return;
        }
        pResize(m_indices, count);
        std::memcpy(m_indices.Data(), indices, count * 2);
    }

private:
    // The capacity only grows; contents up to the old count survive.
    template <class T>
    static void pResize(Array<T>& a, uint32_t n) {
        if (n <= a.Count())
            a.SetCount(n);
        else
            a.GrowCount(n);
    }

    Array<uint16_t> m_indices;
    Array<uint8_t> m_vertices;
    // Kept apart from m_vertices, whose count is in bytes.
    uint32_t m_vertexCount = 0;
    GrFvfCode m_fvf;
    uint32_t m_stride;
    bool m_verticesLocked = false;
    bool m_indicesLocked = false;
};

// The cast is unchecked and geometry ids are shared by other classes derived from GrGeometryBase,
// so the handle must come from GrDynasetCreate.
GrDynaset* pResolve(HGrDynaset handle) {
    return static_cast<GrDynaset*>(GrIdLookupHandle(GR_ID_GEOMETRY, handle));
}

GrGeometryBase* pGeometry(uint32_t id) {
    return static_cast<GrGeometryBase*>(GrIdLookup(GR_ID_GEOMETRY, id));
}

}  // namespace

// ---- Base class -----------------------------------------------------------------

GrGeometryBase::GrGeometryBase(uint32_t boneId) : GrGeometryBase(1, nullptr, 1, &boneId) {}

// Example: n = 2, counts {2, 1} and bone ids {4, 0, 7} with boneEntries 3 give two count entries,
// three bone ids and a bone limit of 8. An n of 0 is treated as 1, so an object has at least one
// part.
GrGeometryBase::GrGeometryBase(uint32_t n, const uint32_t* counts, uint32_t boneEntries,
                               const uint32_t* boneIds)
    : GrIdObject(GR_ID_GEOMETRY) {
    m_countEntries = n > 1 ? n : 1;
    for (uint32_t i = 0; i < m_countEntries; ++i) {
        uint32_t c = counts ? counts[i] : 1;
        ASSERTMSG(c != 0, "geometry part with no count");
        m_counts.Append(c);
    }
    // When boneIds is given it must hold m entries, which is more than boneEntries if there are
    // more parts than that.
    uint32_t m = boneEntries > m_countEntries ? boneEntries : m_countEntries;
    uint32_t largest = 0;
    for (uint32_t i = 0; i < m; ++i) {
        uint32_t b = boneIds ? boneIds[i] : 0;
        if (b > largest) largest = b;
        m_boneIds.Append(b);
    }
    // One past the largest id, so a palette of this many entries can be indexed by each stored
    // bone id.
    m_boneLimit = largest + 1;
}

void GrGeometryBase::SetBounds(const Vector3* min, const Vector3* max) {
    // Written as "accepted" tests so that a value that is not a number fails.
    bool ok = min->x >= -kBoundsLimit && max->x <= kBoundsLimit && min->y >= -kBoundsLimit &&
              max->y <= kBoundsLimit && min->z >= -kBoundsLimit && max->z <= kBoundsLimit;
    // One bad axis empties the whole volume: a min.x of -2000000 clears it even when y and z are
    // in range.
    if (ok)
        GrBoundFromBox(&m_bounds, min, max);
    else
        GrBoundClear(&m_bounds);
}

void GrGeometryBase::ClearBounds() { GrBoundClear(&m_bounds); }

// Both arrays stay owned by the object. The first holds CountEntries() values; the second may be
// longer.
void GrGeometryBase::GetParts(uint32_t** counts, uint32_t** boneIds) {
    *counts = m_counts.Data();
    *boneIds = m_boneIds.Data();
}

void GrGeometryBase::CopyBoundsToParts(GrBoundingVolume* out) const {
    for (uint32_t i = 0; i < m_countEntries; ++i) out[i] = m_bounds;
}

// ---- Dynasets -------------------------------------------------------------------

HGrDynaset GrDynasetCreate(GrFvfCode fvf, uint32_t boneId) {
    uint32_t tex = fvf & GR_FVF_TEX_MASK;
    // Adding the lowest texture bit carries through an unbroken run of set bits. In units of
    // GR_FVF_TEX0, sets 0 and 1 give 3 & 4 = 0 and pass, while sets 0 and 2 give 5 & 6 = 4 and
    // fail; no set at all passes as 0 & 1 = 0.
    ASSERTMSG((tex & (tex + GR_FVF_TEX0)) == 0, "texture sets must follow one another");
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    auto* d = new GrDynaset(fvf, boneId);
    return HandleCreate(d, "HGrDynaset", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr);
}

void* GrDynasetLockVertices(HGrDynaset dynaset, uint32_t count) {
    return pResolve(dynaset)->LockVertices(count);
}

void GrDynasetUnlockVertices(HGrDynaset dynaset, const Vector3* min, const Vector3* max) {
    pResolve(dynaset)->UnlockVertices(min, max);
}

uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, uint32_t count) {
    return pResolve(dynaset)->LockIndices(count);
}

void GrDynasetUnlockIndices(HGrDynaset dynaset) { pResolve(dynaset)->UnlockIndices(); }

void GrDynasetSetIndices(HGrDynaset dynaset, uint32_t count, const uint16_t* indices) {
    pResolve(dynaset)->SetIndices(count, indices);
}

GrGeometryBase* GrDynasetResolve(HGrDynaset dynaset) { return pResolve(dynaset); }

// ---- Callbacks ------------------------------------------------------------------

GrFvfCode DdiGeometryGetFvf(uint32_t geometryId) { return pGeometry(geometryId)->GetFvf(); }

uint32_t DdiGeometryGetIndexCount(uint32_t geometryId) {
    return pGeometry(geometryId)->GetIndexCount();
}

uint32_t DdiGeometryGetVertexCount(uint32_t geometryId) {
    return pGeometry(geometryId)->GetVertexCount();
}

void DdiGeometryCopy(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                     uint32_t indexCount, uint16_t* indexDestination, uint32_t geometryId,
                     uint32_t cameraId, const GrTransform* palette, uint32_t* outPreTransformed,
                     uint32_t drawFlags) {
    GrGeometryBase* g = pGeometry(geometryId);
    // The camera and the palette are handed on for geometry that depends on them; GrDynaset
    // ignores both.
    auto* camera = static_cast<const GrCamera*>(GrIdLookup(GR_ID_CAMERA, cameraId));
    g->OutputVertices(vertexCount, vertexDestination, format, indexCount, indexDestination, palette,
                      camera, outPreTransformed, drawFlags);
}
