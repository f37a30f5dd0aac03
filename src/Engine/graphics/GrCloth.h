#pragma once
// Cloth: model geometry whose free vertices hang from vertices pinned to
// bones, moved by a Verlet particle simulation at a fixed 30 steps per
// second in world space, held by distance constraints and pushed out of
// colliders that ride on the model's bones. Drawing interpolates between
// the last two steps and re-attaches the result to the current pose.
//
// Cloth records come from model files, so every creation call checks its
// record and refuses a bad one (0 handle or false) instead of failing.
//
//   HGrCloth c = GrClothCreate(1, n, verts, ni, idx, pinned, bones, 1, nullptr, 1, nullptr, 0);
//   GrClothSetConstraints(c, 0, count, pairs, lengths);
//   GrClothAddCollider(c, GR_CLOTH_SPHERE, bone, offset, axis, radius);
//   ... every frame: GrClothUpdate(c, 4, frameSeconds, &pose, accel, weight);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrTrans.h"

using HGrCloth = HHandle;

enum : uint32_t {
    GR_CLOTH_DOUBLE_SIDED = 0x1,
    GR_CLOTH_RENORMALISE = 0x2,
    GR_CLOTH_SKINNED = 0x4,  // per-vertex bones and skin weights
};

enum : uint32_t {
    GR_CLOTH_CYLINDER = 0,
    GR_CLOTH_PLANE = 1,
    GR_CLOTH_SPHERE = 2,
};

struct GrClothConstraint {
    uint32_t first;
    uint32_t second;
    float restLength;  // kept multiplied by the anchor's scale
};

struct GrClothCollider {
    uint32_t kind;
    uint32_t bone;
    float offset[3];
    float axis[3];
    float radius;
};

struct GrClothInterp {
    float weight[3];
    uint16_t vertex[3];
};

struct GrClothLevel {
    Array<Vector3> current;
    Array<Vector3> previous;
    uint32_t particleCount = 0;
    Array<GrClothConstraint> constraints{ArrayStep{21}};
    Array<Vector3> pinnedBind;
    Array<Vector3> pinnedWorld;
};

// What one step needs of the model that drives the cloth: its tag, the
// bone palette of the part that draws the cloth and the model's bone
// transforms (for the colliders).
struct GrClothPose {
    uint32_t tag;
    uint32_t paletteCount;
    const GrTransform* palette;
    uint32_t boneCount;
    const GrTransform* bones;
};

class GrCloth final : public GrGeometryBase {
public:
    GrCloth(uint32_t n, const uint32_t* counts, uint32_t boneEntries, const uint32_t* boneIds)
        : GrGeometryBase(n, counts, boneEntries, boneIds) {
        indices[0].SetStep(128);
        indices[1].SetStep(128);
    }

    uint32_t OwnerTag() const override { return ownerTag; }
    GrFvfCode GetFvf() const override { return fvf; }
    void OutputVertices(uint32_t vertexCount, void* vertexDestination, GrFvfCode format,
                        uint32_t indexCount, uint16_t* indexDestination, const GrTransform* palette,
                        const GrCamera* camera, uint32_t* outPreTransformed,
                        uint32_t drawFlags) override;
    uint32_t GetIndexCount() const override;
    uint32_t GetVertexCount() const override;

    GrClothLevel levels[2];
    uint32_t ownerTag = 0;
    uint32_t doubleSided = 0;
    uint32_t resetPending = 1;
    uint32_t flags = 0;
    GrFvfCode fvf = 0;
    Array<uint16_t> indices[2];
    GrTransform anchor{};
    GrTransform previousAnchor{};
    float anchorScale = 1.0f;
    uint32_t activeLevel = 0;
    float timeToStep = 0.0f;
    Array<Vector3> normals{ArrayStep{21}};
    Array<Vector3> previousNormals{ArrayStep{21}};
    uint32_t pinnedCount = 0;
    uint32_t levelCount = 1;
    Array<GrClothCollider> colliders{ArrayStep{7}};
    uint32_t vertexStride = 0;
    Array<float> uvs;
    uint32_t texCoordSets = 0;
    Array<GrClothInterp> interp{ArrayStep{12}};
    uint32_t vertexCount[2] = {0, 0};
    Array<uint32_t> boneIndices;
    Array<Vector3> bindPositions;
    Array<float> skinWeights;
};

// vertices: vertexCount records of a position (3 f32) and texCoordSets
// pairs of f32; indices: triangles; boneIndices: one palette index per
// pinned vertex (per vertex with GR_CLOTH_SKINNED), null for all 0. The last
// four arguments describe the palette (GrGeometryBase). 0 when the record
// is refused (sets outside 1..4, an index or count out of range, no bone).
HGrCloth GrClothCreate(uint32_t texCoordSets, uint32_t vertexCount, const void* vertices,
                       uint32_t indexCount, const uint16_t* indices, uint32_t pinnedCount,
                       const uint32_t* boneIndices, uint32_t countArrayLength,
                       const uint32_t* countArray, uint32_t boneIdCount, const uint32_t* boneIds,
                       uint32_t flags);
GrCloth* GrClothResolve(HGrCloth cloth);
// Replaces and sorts the constraints of a level; false (nothing changed)
// for a missing level, a particle index out of range or a rest length that
// is not a positive number.
bool GrClothSetConstraints(HGrCloth cloth, uint32_t level, uint32_t count, const uint16_t* pairs,
                           const float* restLengths);
// Level 1 from the first coarseVertexCount vertices; weights and vertices
// place each remaining level-0 vertex on a coarse triangle.
bool GrClothSetCoarseLevel(HGrCloth cloth, uint32_t coarseVertexCount, uint32_t indexCount,
                           const uint16_t* indices, const float* weights, const uint16_t* vertices);
// One weight per free vertex; sets GR_CLOTH_SKINNED.
bool GrClothSetSkinWeights(HGrCloth cloth, uint32_t count, const float* weights);
bool GrClothAddCollider(HGrCloth cloth, uint32_t kind, uint32_t bone, const float offset[3],
                        const float axis[3], float radius);
// min(level, levels - 1) becomes the active level.
void GrClothSelectLevel(HGrCloth cloth, uint32_t level);
// Advances by seconds of real time: at most one 1/30 s step per call. A
// palette too short for the cloth's bone indices skips the step; a
// collider whose bone the pose lacks is skipped.
void GrClothUpdate(HGrCloth cloth, uint32_t iterations, float seconds, const GrClothPose* pose,
                   const float acceleration[3], float weight);
// The module-wide switch (on at start): off freezes and hides every cloth.
void GrClothEnable(uint32_t on);

// Module state: the switch and the scratch arrays of the copy.
void GrClothInit();
void GrClothShutdown();
