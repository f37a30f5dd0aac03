#pragma once
// Line of sight on a map: does a segment pass through a solid prop, and
// where does it first enter one. The map's Sight chunk (kind 17) holds a
// 2-D kd-tree over x and y whose nodes list blockers; a blocker is a placed
// set of convex collision pieces with its world-to-local transform. The
// delivered chunk carries only its header: StBuild computes the data from
// the props' collision pieces when the map is expanded, StImport reads it.
//
//   StHandle* sight = StImport(guid, &rect, size, data);
//   float f = 0;
//   if (StTraceRay(sight, &from, &to, 0, &f, 0.0f)) hitAt(f);
//   StDestroy(sight);
//
// A handle serves one query at a time (the visit stamps live in it); all
// callers run on the scheduler's worker.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapChunk.h"

struct StHandle;
struct Props;
struct ZnPlacement;

constexpr uint32_t ST_MAGIC = 0x53474854u;
constexpr uint32_t ST_VERSION = 2;
constexpr uint32_t ST_NO_PROP = 0xFFFFFFFFu;

// Piece flag bits.
enum : uint32_t {
    ST_PIECE_STATE1 = 1,  // present only in blocker state 1
    ST_PIECE_STATE2 = 2,  // present only in blocker state 2
    ST_PIECE_KIND4 = 4,   // blocking selected by mask bit 2
    ST_PIECE_KIND8 = 8,   // blocking selected by mask bit 3 (the default)
};

// An empty handle (no nodes): every trace misses.
StHandle* StCreate(const uint32_t guid[4], const MapRect* rect);
// The handle of an expanded chunk, or null when it is malformed (logged).
StHandle* StImport(const uint32_t guid[4], const MapRect* rect, uint32_t size, const uint8_t* data);
void StDestroy(StHandle* handle);
// Nonzero when the segment from -> to hits a blocker piece that the mask
// selects (0 means 8); *hit = the fraction of the first hit. radius > 0
// traces a thick segment.
uint32_t StTraceRay(StHandle* handle, const Vector3* from, const Vector3* to, uint32_t mask,
                    float* hit, float radius);
// The blocker of the prop id takes the state (1 or 2 switch its pieces);
// an unknown id is ignored.
void StSetBlockerState(StHandle* handle, uint32_t propId, uint32_t state);
uint32_t StGetBlockerCount(const StHandle* handle);

// Writes the expanded chunk of a packed one (header and end marker only)
// from the collision pieces of the props and of the zone population's
// models (zones may be null): 1 on success, 0 on a bad packed chunk.
uint32_t StBuild(const MapRect* rect, uint32_t size, const uint8_t* packed, Props* props,
                 Zones* zones, Array<uint8_t>* out);
// The same from the props and the given zone models (the zones' placements
// of level 1 up that have collision pieces).
uint32_t StBuildWith(const MapRect* rect, uint32_t size, const uint8_t* packed, Props* props,
                     uint32_t zoneCount, const ZnPlacement* zoneModels, Array<uint8_t>* out);

// ---- Chunk handlers (MapChunk.cpp's table)

void StChunkCreate(const float extent[2], uint32_t form, uint32_t stage, MsProgress* progress,
                   Map* map);
void StChunkFree(uint32_t stage, Map* map);
uint32_t StChunkImport(uint32_t stage, const char16_t* mapName, uint32_t form, uint32_t size,
                       const uint8_t* data, const char16_t* deps, MsProgress* progress, Map* map);
uint32_t StChunkBloat(uint32_t stage, uint32_t form, uint32_t size, const uint8_t* data,
                      const char16_t* deps, MapBloatContext* context, MsProgress* progress,
                      Array<uint8_t>* out);
