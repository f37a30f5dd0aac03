#pragma once
// Collision queries against a model's collision shapes, and the auxiliary
// chunks of its collision stream. The shapes are the position-only geometry
// sets of the geometry record, numbered from 1; the queries run against the
// world stack's top, on which the caller (the instance's query) has put the
// instance's world transform. The collision stream (stream 11 of an archive
// model, opened by ModelOpenCollisionStream of Model.h) holds chunks 4004,
// 4007, 4011 and 4012.
//
//   HFile f = ModelOpenCollisionStream(name, 0);
//   Array<MdlCollideRecord> points;
//   if (f) { ModelReadFileChunks(f, nullptr, nullptr, &points, nullptr); HandleClose(f); }
//
// The chunks are outside input: a chunk of another version, or whose
// counts do not fit its length, is skipped; a group chunk stops at the
// first group that does not fit, and skips groups of an unknown kind.
// Probes: the engine's ray queries take a thin ray, a cone (slope) or a
// cylinder (radius); the calls pass that probe value through.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/model/MdlData.h"

using HGrGeoset = HHandle;

// One 16-byte record of the collision chunks, as stored.
struct MdlCollideRecord {
    uint8_t bytes[16];
};

// The distance above a point from which the altitude ray starts (the
// world's up is negative z).
constexpr float kMdlCollideRayHeight = 12000.0f;

// Chunks 4012 (a and b), 4004 (records appended to c) and 4007 (records
// appended to d) of an open collision stream; a and b are set to 0 first.
// Any output may be null. Only a riff of type 2 is read.
void ModelReadFileChunks(HFile file, uint32_t* a, uint32_t* b, Array<MdlCollideRecord>* c,
                         Array<MdlCollideRecord>* d);
// Chunk 4011: per group its mapped kind, its record count and its records.
void ModelReadGroupChunk(HFile file, Array<uint32_t>* kinds, Array<uint32_t>* counts,
                         Array<MdlCollideRecord>* records);
// The kind chunk 4011 stores for a group kind (0 -> 12, 1 -> 13, 2 -> 14,
// 3 -> 4, 4 -> 8); 0 for a kind outside 0 to 4.
uint32_t MdlCollideMapGroupKind(uint32_t kind);

// The queries of an instance, with its world transform put on the world
// stack for the call (not applied to its graphics model). shape is 1-based.
uint32_t ModelCollisionAltitude(HHandle model, const Vector3* point, uint32_t shape, float radius,
                                float* z);
uint32_t ModelCollisionHitTest(HHandle model, const Vector3* origin, const Vector3* direction,
                               float slope, float* distance, uint32_t* shape);
void ModelBuildCollisionMesh(HHandle model, const Vector3* point, uint32_t shape, float radius,
                             HGrGeoset* mesh, uint32_t* hash, uint32_t* changed);

// The queries of one geometry record, against the world stack's top.
// The altitude under point offered by shape (1-based): 0 when the shape
// does not exist or is not hit, else 1 with *z the hit height.
uint32_t MdlCollideAltitude(const CMdlGeomData* geom, const Vector3* point, uint32_t shape,
                            float radius, float* z);
// The first shape (1-based, record order) that the ray hits within
// *distance, which is lowered to the hit; 0 and *shape 0 when none.
uint32_t MdlCollideHitTest(const CMdlGeomData* geom, const Vector3* origin,
                           const Vector3* direction, float slope, float* distance, uint32_t* shape);
// The mesh of shape's triangles under point, in world space, renewed only
// when their hash changes (*changed 1); no triangles close the mesh.
void MdlCollideBuildMesh(const CMdlGeomData* geom, const Vector3* point, uint32_t shape,
                         float radius, HGrGeoset* mesh, uint32_t* hash, uint32_t* changed);
// The hash of a triangle list's vertices: h = count, then for each vertex
// with coordinate bits x, y, z: h = y ^ (z ^ (h << 4) ^ x).
uint32_t MdlCollideHashVertices(const Vector3* vertices, uint32_t count);

// Frees the module's vertex and index lists.
void MdlCollideShutdown();
