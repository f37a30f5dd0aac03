#pragma once
// Dynamic geometry. GrGeometryBase is the base of every piece of geometry
// whose vertices the engine produces on the fly (id type 2): dynasets here,
// and the generated effects (cloth, clouds, lightning, streaks). A back end
// asks for such geometry by id through callback slots 10-13 each time it
// draws it, and copies the data into its own dynamic buffers.
//
// A dynaset is a vertex array of one fixed format and a 16-bit index array
// that its owner rewrites whenever it likes (lock, write, unlock):
//
//   HGrDynaset d = GrDynasetCreate(0x109, 0);
//   auto* v = static_cast<uint8_t*>(GrDynasetLockVertices(d, 4));
//   ... write 4 vertices of 24 bytes ...
//   GrDynasetUnlockVertices(d, &min, &max);     // bounds from the box
//   GrDynasetSetIndices(d, 6, indices);
//   HandleClose(d);                             // a model part may keep it alive

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrFvf.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrTrans.h"

using HGrDynaset = HHandle;

class GrGeometryBase : public GrIdObject {
public:
    // One bone: counts {1}, bone ids {boneId}.
    explicit GrGeometryBase(uint32_t boneId);
    // A palette description: max(n, 1) count entries (each non-zero; all 1
    // when counts is null) and max(boneEntries, that) bone ids (all 0 when
    // boneIds is null).
    GrGeometryBase(uint32_t n, const uint32_t* counts, uint32_t boneEntries,
                   const uint32_t* boneIds);

    // The model tag of the last model that drove the object (0: none).
    virtual uint32_t OwnerTag() const { return 0; }
    virtual GrFvfCode GetFvf() const = 0;
    // Writes the vertices (and indices when indexCount is not 0) for drawing
    // with the camera; *outPreTransformed set: the vertices come out posed.
    virtual void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                                uint32_t indexCount, uint16_t* indexDestination,
                                const GrTransform* palette, const GrCamera* camera,
                                uint32_t* outPreTransformed, uint32_t drawFlags) = 0;
    virtual uint32_t GetIndexCount() const { return 0; }
    virtual uint32_t GetVertexCount() const = 0;

    // Bounds by the box rule when min >= -1e6 and max <= 1e6 on every axis,
    // else the empty volume.
    void SetBounds(const Vector3* min, const Vector3* max);
    void ClearBounds();
    const GrBoundingVolume& Bounds() const { return m_bounds; }
    void GetParts(uint32_t** counts, uint32_t** boneIds);
    uint32_t BoneLimit() const { return m_boneLimit; }
    uint32_t CountEntries() const { return m_countEntries; }
    // Writes the bounds into out[0 .. CountEntries() - 1].
    void CopyBoundsToParts(GrBoundingVolume* out) const;

private:
    GrBoundingVolume m_bounds{};
    Array<uint32_t> m_counts;
    Array<uint32_t> m_boneIds;
    uint32_t m_boneLimit = 0;
    uint32_t m_countEntries = 1;
};

// A new empty dynaset of the format (texture sets without gaps) holding
// bone boneId; the handle holds one reference.
HGrDynaset GrDynasetCreate(GrFvfCode fvf, uint32_t boneId);
// Sizes the vertex array for count vertices (earlier contents up to the old
// size survive) and returns it for writing.
void* GrDynasetLockVertices(HGrDynaset dynaset, uint32_t count);
void GrDynasetUnlockVertices(HGrDynaset dynaset, const Vector3* min, const Vector3* max);
uint16_t* GrDynasetLockIndices(HGrDynaset dynaset, uint32_t count);
void GrDynasetUnlockIndices(HGrDynaset dynaset);
// Replaces the indices by a copy (count 0 frees them); the lock is untouched.
void GrDynasetSetIndices(HGrDynaset dynaset, uint32_t count, const uint16_t* indices);
// The geometry behind the handle.
GrGeometryBase* GrDynasetResolve(HGrDynaset dynaset);

// Callback slots 10-13 (geometry by id; the camera by id for slot 13).
GrFvfCode DdiGeometryGetFvf(uint32_t geometryId);
uint32_t DdiGeometryGetIndexCount(uint32_t geometryId);
uint32_t DdiGeometryGetVertexCount(uint32_t geometryId);
void DdiGeometryCopy(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                     uint32_t indexCount, uint16_t* indexDestination, uint32_t geometryId,
                     uint32_t cameraId, const GrTransform* palette, uint32_t* outPreTransformed,
                     uint32_t drawFlags);
