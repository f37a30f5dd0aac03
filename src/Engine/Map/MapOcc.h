#pragma once
// Occluders: polygons placed in a map that hide what lies behind them
// ("Occluders" chunk). Each frame the map collects the occluders within
// 20000 units of the eye through a two-pivot ball tree and hands their
// points to the graphics engine.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

constexpr uint32_t MAP_OCC_MAGIC = 0x46554342u;  // "BCUF"
constexpr uint32_t MAP_OCC_VERSION = 1;
constexpr float MAP_OCC_NEAR = 20000.0f;

struct Occluder {
    uint32_t value;
    Array<Vector3> points{ArrayStep{21}};
    float centroid[3];
};

struct OccluderNode {
    Occluder* a;
    Occluder* b;
    float radiusA;
    float radiusB;
    OccluderNode* nearA;
    OccluderNode* nearB;
};

struct OccSet {
    Array<Occluder*> occluders{ArrayStep{64}};
    OccluderNode* root;
    uint32_t dirty;
};

OccSet* OccCreate();
// A set from the chunk, or null; records without points are dropped.
OccSet* OccImport(uint32_t size, const uint8_t* data, const char16_t* deps);
void OccFree(OccSet* set);
// Appends the points of every occluder within 20000 units of the eye.
void OccCollectNear(OccSet* set, const float eye[3], Array<Vector3>* points, uint32_t* count);
// The same query with any radius, listing the occluders found.
void OccQuery(OccSet* set, const float point[3], float radius, Array<const Occluder*>* found);

void MapOccChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress*, Map*);
void MapOccChunkFree(uint32_t stage, Map*);
uint32_t MapOccChunkImport(uint32_t stage, const char16_t* name, uint32_t form, uint32_t size,
                           const uint8_t* data, const char16_t* deps, MsProgress*, Map*);
