#pragma once
// Small queries over the constant map table and the character's progress
// that the map windows share (where a map lies on the world map, how it
// shows there, which side holds it), the conversions between a map's world
// units and the world map's units (96 world units a map unit, y down), and
// the map window view's zoom, centre clamp and smooth follow.
//
//   uint32_t r[4];
//   MapGetWorldRect(r, MsCliGetMapId());
//   Vector2 p = GmMapWorldToMap(r, agentXY);   // map units of the world map

#include <cstdint>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/RtlMath.h"

constexpr uint32_t GM_MAP_NONE = 877;
constexpr float GM_MAP_WORLD_PER_UNIT = 96.0f;
constexpr float GM_MAP_ZOOM_MIN = 1.0f, GM_MAP_ZOOM_MAX = 3.5f;

// Flags of MapGetLocationFlags.
enum : uint32_t {
    GM_MAP_LOC_TRAVEL = 1,
    GM_MAP_LOC_ICON = 2,
    GM_MAP_LOC_LABEL = 4,
};

// The map's rectangle on the world map {left, top, right, bottom}.
void MapGetWorldRect(uint32_t out[4], uint32_t mapId);
uint32_t MapGetLocationFlags(uint32_t mapId);
// 0 or 1: the side holding the map; 4: none.
uint32_t MapGetFactionSide(uint32_t mapId);
uint32_t MapFactionSideToTeamColor(uint32_t side);
// The map of the active quest; 877 without one.
uint32_t MapGetActiveQuestMap();
// The ports the character may sail from on the world (below 8).
void MapGetPortMaps(uint32_t world, Array<uint32_t>* out);

// A point of the current map (world units, bounds from the map facade) in
// map units of the rectangle r {left, top, right, bottom}; (r.left, r.top)
// when r is empty.
Vector2 GmMapWorldToMap(const int32_t r[4], Vector2 world);
// The same with the current map's world bounds given {minX, minY, maxX, maxY}.
Vector2 GmMapWorldToMapIn(const int32_t r[4], const float bounds[4], Vector2 world);
// The inverse of GmMapWorldToMapIn.
Vector2 GmMapMapToWorldIn(const int32_t r[4], const float bounds[4], Vector2 map);
// Where a map shows on the current world map; (+inf, +inf) when nowhere.
Vector2 GmMapGetMapLocation(const int32_t r[4], uint32_t mapId);
uint32_t GmMapIsTrailShown(uint32_t instanceType, uint32_t mapFlags);
// The quest's two markers on the map view, map units, (+inf, +inf) when not
// placed: a quest on another map of the world (shown across maps) puts the
// direction arrow at its point here and the target icon on that map's place;
// otherwise only the target icon stands at its point.
struct MapQuestMarkers {
    Vector2 arrow, target;
};
MapQuestMarkers GmMapQuestMarkers(const int32_t r[4], uint32_t questMap, Vector2 here,
                                  bool acrossMaps);
// The footprint trail over the map rectangle r (cells of 12 map units from
// its lower-left corner): the cell of map point p, clamped to the cols x rows
// grid, and the dot centres (map units) of the grid's visited cells, whose
// low six bits place the dot across the cell and the next six up it.
void GmMapTrailCell(const int32_t r[4], Vector2 p, uint32_t cols, uint32_t rows, uint32_t out[2]);
void GmMapTrailPoints(const int32_t r[4], const uint16_t* grid, uint32_t cols, uint32_t rows,
                      std::vector<Vector2>* out);

// The map zoom clamped to 1.0 .. 3.5.
float GmMapClampZoom(float zoom);
// One axis of the view centre: the bounds' middle when the extent covers
// them, else the wanted value kept extent / 2 inside the bounds.
float GmMapClampAxis(float wanted, float low, float high, float extent);

// The view centre's smoothing (a critically damped spring).
struct MapSmoothFollow {
    float smoothTime;
    Vector2 current, target, velocity;
};
void MapSmoothFollowStep(MapSmoothFollow* f, float dt);
