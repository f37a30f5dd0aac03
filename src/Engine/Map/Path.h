#pragma once
// Path finding over the walkable areas of a map. Each plane (0 the ground,
// 1 and up the walking surfaces of pathable props) is a set of trapezoids
// with horizontal top and bottom edges, a point-location graph over them and
// portals to other planes. The map holds one PathContext, imported from its
// Path chunk (or a placeholder without planes); every query takes it.
//
//   PathContext* ctx = PathImport(guid, size, data);      // null: bad chunk
//   PathPoint out[32];
//   uint32_t n = 0;
//   PathFindPath(ctx, from, to, 5000.0f, 32, &n, out);
//   PathDestroy(ctx);
//
// The context is used by one caller at a time; queries keep their working
// state in it and leave it empty between calls.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"

struct Trapezoid;
struct PathContext;
struct MsProgress;
struct MapBloatContext;

// A point of a plane: plane 0 is the ground.
struct MapPoint {
    float x;
    float y;
    uint32_t plane;
};

// A located point: the trapezoid of its plane that holds it (null when the
// point was not located). Valid while the map is loaded.
struct PathPoint {
    float x;
    float y;
    uint32_t plane;
    const Trapezoid* trapezoid;
};

constexpr uint32_t PATH_CHUNK_MAGIC = 0xEEFE704Cu;

// The placeholder context: no planes, the points kept as seed points.
PathContext* PathCreate(const uint32_t guid[4], uint32_t count, const float* points);
// The context of an expanded Path chunk; null (logged) when the data is bad.
// The progress meter (optional) gets the shares of the chunk's parts.
PathContext* PathImport(const uint32_t guid[4], uint32_t size, const void* data,
                        MsProgress* progress = nullptr);
void PathDestroy(PathContext* context);

// The expansion of a stored Path chunk: the ground's outline flooded from the
// terrain's walk grid (flat ground without one), the collision chunk's path
// edges and the props' path blockers built into path maps, the zones'
// obstacle circles, written as the expanded chunk. 0 (logged) on failure.
uint32_t PathBloat(uint32_t version, MapBloatContext* bloatContext, uint32_t paramFlags,
                   uint32_t size, const void* data, Array<uint8_t>* out);

// The plane of a prop's surface; 0 (the ground) when the pair has none.
uint32_t PathGetPlane(const PathContext* context, uint32_t propIndex, uint32_t surfaceIndex);
// The owning prop and surface of a plane; (-1, -1) for the ground.
void PathGetProp(const PathContext* context, uint32_t plane, int32_t* propIndex,
                 int32_t* surfaceIndex);
uint32_t PathIsChecksumValid(const PathContext* context);
// Bit 0 of a plane's flags closes it to searches and traces.
void PathPlaneSetFlag(PathContext* context, uint32_t plane);
void PathPlaneClearFlag(PathContext* context, uint32_t plane);

// Straight move: mode 0 slides along walls, other modes stop at the first.
void PathTraceMove(PathContext* context, const PathPoint& start, const float direction[2],
                   float length, uint32_t mode, uint32_t capacity, uint32_t* count, PathPoint* out);
// Route from one point to another (points after the start, the goal last).
void PathFindPath(PathContext* context, const PathPoint& from, const PathPoint& to, float maxLength,
                  uint32_t capacity, uint32_t* count, PathPoint* out);
// Travel of a moving circle until it meets an obstacle circle (+inf: none).
double PathObstacleQuery(const PathContext* context, const float mapRect[4], const float origin[2],
                         const float direction[2], float radius, const float queryRect[4],
                         float centre[2], float* hitRadius);
uint32_t PathIsPointWalkable(PathContext* context, const float mapRect[4], const MapPoint& p);
uint32_t PathLocatePoint(PathContext* context, const MapPoint& p);
// One byte per 96-unit cell of the map rectangle {left, top, right, bottom}
// (bottom the larger y): 0 where a ground trapezoid lies, else 1.
void PathBuildWalkGrid(const PathContext* context, const float mapRect[4], uint32_t size[2],
                       Array<uint8_t>* cells);
// Clears every cell of the grid (rows from origin y downward) that a ground
// trapezoid covers; cells outside the grid are left alone.
void PathFloodRaster(const PathContext* context, const float origin[2], const uint32_t grid[2],
                     uint8_t* cells);

// The debug view of the ground plane's walls and the static obstacles, in a
// solid colour (0xAARRGGBB): shown (or recoloured) or hidden; toggled; its
// model appended to a draw list when it exists.
void PathDebugShow(PathContext* context, uint32_t show, uint32_t colour);
void PathDebugToggle(PathContext* context, uint32_t colour);
void PathDebugGetModels(const PathContext* context, Array<HHandle>* models);

// The queries behind the entry points.
void PathDirTrace(PathContext* context, const PathPoint& start, const float direction[2],
                  float length, uint32_t mode, uint32_t capacity, uint32_t* count, PathPoint* out);
void PathFindSearch(PathContext* context, const PathPoint& from, const PathPoint& to,
                    float maxLength, uint32_t capacity, uint32_t* count, PathPoint* out);
const Trapezoid* PathFindLocate(PathContext* context, const MapPoint& p, PathPoint* out);
const Trapezoid* FindTrapezoid(PathContext* context, const MapPoint& p);
const Trapezoid* FindBufferTrapezoid(PathContext* context, const MapPoint& p);
