#pragma once
// The map's query facade: the questions the rest of the client asks the
// current map (service slot 5) about altitudes, walkability, straight moves,
// paths, rays and the map's values. Each call finds the current map, checks
// its arguments and hands the work to the sub-object that owns it: the path
// context, the terrain (a map whose rectangle holds none has flat ground at
// height 0), the mission data, the cube maps. Unless a comment says
// otherwise a call needs a loaded map.
//
//   MapPoint p = {x, y, 0};
//   float z = MapGetAltitude(&p, 0.0f);
//   PathPoint route[32];
//   uint32_t n = 0;
//   MapFindPath(&from, &to, 5000.0f, 32, &n, route);
//
// Heights are z values growing downward: of two surfaces the smaller z is
// the higher.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Env.h"
#include "Engine/Map/MapChunk.h"
#include "Engine/Map/MapIter.h"
#include "Engine/Map/MapSmall.h"
#include "Engine/Map/Path.h"

// ---- Altitude and surface

// The altitude under the point into *altitude (the caller presets it) and,
// when asked, the up normal: nonzero when an altitude was found. A point off
// the map rectangle is logged and moved just inside it.
uint32_t MapQueryAltitude(const MapPoint* point, float* altitude, float startHeight,
                          Vector3* normal);
// MapQueryAltitude from the start height; 0 when the query failed.
float MapGetAltitude(const MapPoint* point, float startHeight);
// The terrain's altitude only; the query must succeed.
float MapGetTerrainAltitude(const float point[2], float startHeight);
// The ground's normal under a point of plane 0; (0, 0, -1) on prop planes.
void MapGetSurfaceNormal(const MapPoint* point, Vector3* normal, float startHeight);

// ---- Path and movement

// The walking distance from a to b, at most maxLength + 1.
float MapQueryPathLength(const PathPoint* a, const PathPoint* b, float maxLength,
                         uint32_t straightOnly);
// A straight move from start by move (x, y): the points reached (flags
// nonzero: stop at the first wall, else slide).
void MapTraceMove(const PathPoint* start, const float move[2], uint32_t flags, uint32_t capacity,
                  uint32_t* count, PathPoint* out);
// A route from one point to another: the straight line when it reaches the
// target, else a path search limited to maxLength.
void MapFindPath(const PathPoint* from, const PathPoint* to, float maxLength, uint32_t capacity,
                 uint32_t* count, PathPoint* out);
// Travel of a moving circle until it meets an obstacle circle, in lengths of
// the direction (+infinity: none); centre and hitRadius describe the one met.
float MapTraceObstacles(const float origin[2], const float direction[2], float radius,
                        const float queryRect[4], float centre[2], float* hitRadius);
uint32_t MapIsPointWalkable(const MapPoint* point);
uint32_t MapIsPointOnPathMap(const MapPoint* point);
// 1 when the path data found no checksum mismatch.
uint32_t MapIsPathValid();

// ---- Rays

// Mask bit 16: the terrain is traced. Nonzero on a hit, with the fraction of
// the segment from -> to where it lies.
constexpr uint32_t MAP_TRACE_TERRAIN = 16;
uint32_t MapTraceRay(const Vector3* from, const Vector3* to, uint32_t mask, float* fraction,
                     float radius);
// Shortens *distance to the first terrain hit along the ray: nonzero on a hit.
uint32_t MapIntersectTerrain(const Vector3* origin, const Vector3* direction, float* distance);
// The ground's profile along the segment from start to end {x, y} into *out
// (emptied first): points {x, y, ground z} from the start over every crossing
// to the end. 1 when the current map traced it (flat ground at height 0
// without a terrain); 0 without a map or when the terrain's trace failed.
uint32_t MapQueryGroundLine(const float start[2], const float end[2], Array<Vector3>* out);

// ---- Map values

// The map rectangle copied out; returns the out pointer.
MapRect* MapGetRect(MapRect* out);
// Level 0: a terrain chunk (3072 x 3072); level 1: a height cell (96 x 96).
void MapGetTerrainCellSize(float out[2], uint32_t level);
// {0, 0, grid width + 1, grid height + 1} of the terrain's height samples.
void MapGetTerrainGridRect(uint32_t out[4]);
// Grid walks over the terrain's heights and its per-cell texture bytes; the
// rectangle {left, top, right, bottom} lies within the samples and is ordered.
void MapIterHeights(MapIter* out, const uint32_t rect[4]);
void MapIterCells(MapIterBytes* out, const uint32_t rect[4]);
void MapGetOverviewCamera(Vector3* eye, Vector3* target);
// The entry of a mission point list (< 3), or null past its end.
const MissionPoint* MapGetMissionPoint(uint32_t list, uint32_t index);
uint32_t MapGetMissionPointCount(uint32_t list);
// The nearest cube map sample's texture (borrowed) or the grey default cube.
HHandle MapGetCubeMap(const Vector3* point);
// Kind 1: a new handle of the character lighting cube when the map has one,
// else null; null without a map.
HHandle MapGetCharacterCubeMap(uint32_t kind);
// The current map's environment cube texture for the composite characters
// (kind 1): the character lighting cube, a new handle; null without one.
HHandle MapGetEnvironmentTexture(uint32_t kind);

// The visibility bits of a layer (< 2) at a level (< 5), MapVis.h.
const uint32_t* MapGetVisBits(uint32_t layer, uint32_t level);
// Flips the use of the map's precomputed visibility data.
void MapToggleVisData();
// Shows the path map's debug view in a colour (0xAARRGGBB), or hides it.
void MapTogglePathDebug(uint32_t colour);

// ---- Environment and water

// The water object's surface height (0 without water).
float MapGetWaterLevel();
// The environment's operations on the current map's environment (nothing
// without one; MapGetLight fills zeros then).
void MapEnvFade(uint32_t sourceTag, uint32_t targetTag, float seconds);
void MapFireworksStart(const char16_t* const textures[4], const char16_t* skyTexture,
                       const char16_t* sound, uint32_t kind);
void MapFireworksStop();
// which 0: the current light, 1: the default's; other values are fatal.
void MapGetLight(uint32_t which, EnvLightGroup* out);
void MapSelectLightZone(uint32_t mode);
uint32_t MapGetWaterKind();

// ---- Terrain switches

// Lays the path map's walkable-area texture over the terrain (cells off the
// ground's trapezoids in red), or takes it away when it is shown.
void MapTogglePathOverlay();
// The overlay's pixels (RGB 565, side x side, side the next power of two of
// the larger grid side) from a walkability mask of size[0] x size[1] bytes:
// a nonzero cell is red; a mask smaller than the texture is box-filtered,
// each pixel the covered area's average scaled to 0..15 in the red bits.
void MapPathOverlayPixels(const uint32_t size[2], const uint8_t* cells, uint32_t* side,
                          Array<uint16_t>* pixels);
// Flips the terrain's debug display switch.
void MapToggleTerrainFlag();

// Sets the terrain's debug display switch (nonzero: on).
void MapSetTerrainFlag(int32_t shown);
// Drawing range: mode 0 = 3000, 1 = 5000, 2 = 5000000 units.
void MapSetTerrainRange(uint32_t mode);
