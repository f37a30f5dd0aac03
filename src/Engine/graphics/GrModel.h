#pragma once
// Models: the unit everything visible is drawn as. A model is a fixed list
// of parts, each one piece of geometry (a geoset, or dynamic geometry such
// as a dynaset) drawn with one material, plus the per-model state that the
// draw pass and the back ends read: tag, layer, colours, camera, light zone
// and the transform slots. Slots are bones: each geoset group names one to
// four bones and is moved by the average of their transforms; the model's
// combiner keeps a precomputed list of combine instructions for that, and
// the world bounds of every group and part.
//
//   HGrModel m = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
//   GrTransLoad(GR_STACK_WORLD, &placement);
//   GrModelSetTransform(m, 0);
//   GrModelSetCamera(m);
//   GrDevDrawModels(0, 1, &m, 0);
//   HandleClose(m);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrBound.h"
#include "Engine/graphics/GrDyn.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTrans.h"

using HGrModel = HHandle;
using HGrLightZone = HHandle;

struct GrModelConstant {
    uint32_t id;
    float value[4];
};

struct GrModelPart {
    uint32_t modelId = 0;
    uint32_t partIndex = 0;
    uint32_t dynamicId = GR_ID_NONE;
    uint32_t geosetId = GR_ID_NONE;
    uint32_t vertexBlockId = GR_ID_NONE;
    uint32_t bucket = 0;
    float sortDistance = 0.0f;
    uint32_t stateKey = 0;
    uint32_t programFlags = 0;
    uint32_t texSetId = GR_ID_NONE;
    uint32_t materialFlags = 0;
    uint32_t cameraId = GR_ID_NONE;
    uint32_t color = 0xFFFFFFFFu;
    CRefObject* lightZone = nullptr;  // copied when queued (no reference)
    GrBoundingVolume bound{};
    uint32_t lights = 0;
    Array<GrModelConstant> constants{ArrayStep{12}};
    GrGeometryBase* dynamic = nullptr;
    GrGeoset* geoset = nullptr;
    GrGeoset* geosetBase = nullptr;
    GrMaterial* material = nullptr;
    uint32_t visible = 1;
};

struct GrSphere {
    float centre[3];
    float radius;
};

struct GrDynamicPair {
    GrGeometryBase* object;
    uint32_t firstGroup;
};

struct GrCombiner {
    Array<GrDynamicPair> dynamicPairs;
    Array<GrBoundingVolume> groupBounds;
    uint32_t dirty = 0;
    Array<uint32_t> partFirstGroup;
    Array<GrTransform> groupTransforms;
    Array<GrSphere> groupSpheres;
    Array<uint32_t> instructions;
    Array<uint32_t> boneToSlot;
};

class GrModel final : public GrIdObject {
public:
    GrModel() : GrIdObject(GR_ID_MODEL) {}
    ~GrModel() override;

    uint32_t cacheRefs = 0;
    GrCombiner combiner;
    uint32_t tag = 0;
    GrCamera* camera = nullptr;
    CRefObject* lightZone = nullptr;
    uint32_t layer = 0;
    Array<GrTransform> auxTransforms{ArrayStep{4}};
    uint32_t queueRefs = 0;
    Array<GrModelPart> parts;
    Array<GrTransform> texTransforms{ArrayStep{4}};
};

// A model of partCount parts (geometry handles tagged 'grgm', materials
// 'grmt'); 0 with a log line when an array or a handle is missing or the
// parts have no vertex group at all.
HGrModel GrModelCreate(uint32_t partCount, const HGrGeoset* geometry, const HGrMaterial* materials,
                       const uint32_t* visible, const uint32_t* colors);
// One part over a new geoset merged from single-group geosets, each placed
// by its rows {row0, row1, row2} and its texture rows (u' = U . (u, v, 1),
// v' = V . (u, v, 1)); texSetOps nibble k fills set k of a source without
// one: 1 with its translation (row0.w, row1.w), 2 with (0, 0). 0 with a log
// line when an array or a geoset is missing or the vertices pass 65536.
HGrModel GrModelCreateMerged(uint32_t count, const HGrGeoset* geosets, HGrMaterial material,
                             const float (*row0)[4], const float (*row1)[4], const float (*row2)[4],
                             const float (*texRowU)[3], const float (*texRowV)[3],
                             uint32_t texSetOps);
HGrModel GrModelClone(HGrModel model);
GrModel* GrModelResolve(HGrModel model);

void GrModelSetTransform(HGrModel model, uint32_t slot);
void GrModelLoadTransform(HGrModel model, uint32_t slot);
void GrModelSetAuxTransform(HGrModel model, uint32_t slot);
void GrModelSetTexTransform(HGrModel model, uint32_t slot);
void GrModelSetPartGeometry(HGrModel model, uint32_t part, HGrGeoset geometry);
void GrModelSetGeometry(HGrModel model, uint32_t count, const HGrGeoset* geometry);
void GrModelSetPartMaterial(HGrModel model, uint32_t part, HGrMaterial material);
void GrModelSetMaterial(HGrModel model, HGrMaterial material);
void GrModelSetPartColor(HGrModel model, uint32_t part, const uint32_t* color);
void GrModelSetColor(HGrModel model, const uint32_t* color);
void GrModelSetAlpha(HGrModel model, uint8_t alpha);
void GrModelSetPartVisible(HGrModel model, uint32_t part, uint32_t visible);
void GrModelSetVisible(HGrModel model, uint32_t visible);
void GrModelSetPartConstant(HGrModel model, uint32_t part, uint32_t constantId,
                            const float value[4]);
void GrModelSetTag(HGrModel model, uint32_t tag);
void GrModelSetLayer(HGrModel model, uint32_t layer);
void GrModelSetCamera(HGrModel model);
void GrModelListSetCamera(uint32_t count, const HGrModel* models);
// The bounds of drawn models around a point: the largest horizontal distance
// from centre that their visible parts reach and their z range {min, max};
// both untouched without a visible part.
void GrModelListGetBounds(const HGrModel* models, uint32_t count, const Vector2* centre,
                          float* radius, float zRange[2]);
void GrModelListSetLightZone(uint32_t count, const HGrModel* models, HGrLightZone zone);
// Gives each model the light module's current zone.
void GrModelListSetCurrentLightZone(uint32_t count, const HGrModel* models);
void GrModelListCacheAcquire(uint32_t count, const HGrModel* models);
void GrModelListCacheRelease(uint32_t count, const HGrModel* models);

// The part's group count and first group transform (combiner brought up to date).
const GrTransform* GrModelGetPartGroupTransforms(GrModel* model, uint32_t part, uint32_t* count);
// The group transform that holds the slot.
GrTransform* GrModelGetSlotTransform(GrModel* model, uint32_t slot);
// The groups' world spheres (combiner brought up to date).
const GrSphere* GrModelGetGroupSpheres(GrModel* model, uint32_t* count);
// Callback slot 19.
uint32_t DdiModelGetTag(uint32_t modelId);

// ---- Back-end queries (callback slots 39-43) ----------------------------------
// Each answers in a module-wide array that its next call overwrites; an
// unresolved model or camera id is fatal.

// Slot 39: the camera's depth plane {a, b, c, d} in the space of each of the
// part's matrices, one plane per matrix.
void DdiCameraGetDepthRows(uint32_t cameraId, uint32_t modelId, uint32_t part,
                           const float (**planes)[4]);
// Slot 40: the part's bone palette, as the geometry copy takes it.
void DdiModelGetPartPalette(uint32_t modelId, uint32_t part, const GrTransform** palette);
// The number of transforms of the part (the count slot 41 reports).
void DdiModelGetTransformCount(uint32_t modelId, uint32_t part, uint32_t* count);
// The part's transforms as 3x4 rows, for the back ends that take them so.
void DdiModelGetTransforms3x4(uint32_t modelId, uint32_t part, uint32_t* count,
                              const float (**rows)[12]);
// Slot 41: the part's matrices as 4x4 row-vector matrices (the first is its
// world matrix).
void DdiModelGetTransforms(uint32_t modelId, uint32_t part, uint32_t* count,
                           const float (**matrices)[16]);
// Slot 42: per stage with a source word other than 0xFFFFFFFF, auxiliary
// slot (word & 0xFF) as {row0.x, row1.x, row0.y, row1.y}; other stages keep
// their entries.
void DdiModelGetStageTransforms(uint32_t modelId, uint32_t count, const uint32_t* sources,
                                const float (**matrices)[4]);
// Slot 43: per stage with a source word other than 0xFFFFFFFF, texture slot
// (word & 0xFF) as a 4x4 row-vector matrix: whole with the stage's flag set,
// else the (u, v, 1) form; other stages keep their entries.
void DdiModelGetTextureTransforms(uint32_t modelId, uint32_t count, const uint32_t* sources,
                                  const uint32_t* flags, const float (**matrices)[16]);
// Frees the queries' arrays.
void GrModelDdiShutdown();

// ---- Combiner and render queue ------------------------------------------------

void GrCombinerBuild(GrCombiner* combiner, uint32_t partCount, GrModelPart* parts);
void GrCombinerUpdate(GrCombiner* combiner, uint32_t partCount, GrModelPart* parts, uint32_t tag);

constexpr uint32_t kGrBuckets = 17;

// Adds the model to the device's queue and its drawable parts to the buckets.
void GrModelQueue(uint32_t deviceId, GrModel* model, float layerTriangles[32], uint32_t layerMask,
                  uint32_t flags, Array<GrModelPart*> buckets[kGrBuckets]);
// Empties the device's model queue (the device's frame is over).
void GrModelQueueClear(uint32_t deviceId);

// The draw pass: queues the models' visible parts by bucket and writes the
// draw batches (records 21-25) into the device's queue. Flags bit 0: keep
// the previous call's group distances; bit 1: only bucket 16.
void GrDevDrawModels(HHandle device, uint32_t count, const HGrModel* models, uint32_t flags);

// Module state: the render queues, scratch arrays, buckets and distances.
void GrModelInit();
void GrModelShutdown();
// The draw pass's share of the shutdown (buckets and distances).
void GrDrawShutdown();
