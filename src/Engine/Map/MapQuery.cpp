// The map's query facade: each call finds the current map and hands the
// work to the sub-object that owns it.
#include "Engine/Map/MapQuery.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapCube.h"
#include "Engine/Map/MapPe.h"
#include "Engine/Map/MapProp.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Trn.h"
#include "Engine/Map/TrnQuery.h"
#include "Engine/Map/TrnUpdate.h"
#include <algorithm>
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/Map/MapWater.h"

namespace {

// For calls that make no sense without a map. Those that must also work between maps use
// MapGetCurrent and handle null themselves.
Map* pMap() {
    Map* map = MapGetCurrent();
    ASSERTMSG(map != nullptr, "Map: no map is loaded");
    return map;
}

PathContext* pPath(Map* map) {
    ASSERT(map->path != nullptr);
    return map->path;
}

// The path functions take the rectangle as a plain float pointer, so MapRect has to keep its four
// floats together and in order, starting with minX.
const float* pRect(const Map* map) { return &map->rect.minX; }

// The PathEngine bridge when it holds a mesh, else null.
PeObject* pPe(Map* map) {
    PeObject* pe = static_cast<PeObject*>(map->pathEngine);
    return PeHasMesh(pe) ? pe : nullptr;
}

// The terrain's altitude and normal at {x, y, start height}; without a
// terrain the ground is flat at height 0.
uint32_t pTerrainAltitude(Map* map, float x, float y, float startHeight, float* altitude,
                          Vector3* normal) {
    // Up is towards smaller z, hence the flat ground's normal of (0, 0, -1).
    if (!map->terrain) {
        *altitude = 0.0f;
        if (normal) *normal = Vector3{0.0f, 0.0f, -1.0f};
        return 1;
    }
    const float query[3] = {x, y, startHeight};
    return TrnQueryAltitude(map->terrain, query, altitude, normal);
}

// Moves a coordinate off the rectangle to just inside it.
float pClamp(float v, float lo, float hi) {
    // The margin is one unit, or the full width when the range is narrower. Between 0 and 100, -5
    // becomes 1 and 250 becomes 99. A value inside the range but within the margin moves as well,
    // so 0.3 becomes 1.
    const float m = hi - lo < 1.0f ? hi - lo : 1.0f;
    if (v <= lo + m) return lo + m;
    if (v >= hi - m) return hi - m;
    return v;
}

float pLength(float dx, float dy) {
    float s = dx * dx + dy * dy;
    MathFastSqrt(&s);
    return s;
}

}  // namespace

// ---- Altitude and surface ----------------------------------------------------------

uint32_t MapQueryAltitude(const MapPoint* point, float* altitude, float startHeight,
                          Vector3* normal) {
    // Sources are asked in order: the PathEngine bridge answers alone when it has a mesh, then
    // comes the terrain, then the prop surface that carries the point's plane. Both altitude and
    // normal may be null.
    ASSERT(point != nullptr);
    Map* map = pMap();
    if (PeObject* pe = pPe(map)) {
        if (normal) *normal = Vector3{0.0f, 0.0f, -1.0f};
        const float at[2] = {point->x, point->y};
        float z = 0.0f;
        const uint32_t found = PeQueryAltitude(pe, at, &z);
        if (altitude) *altitude = found ? z : 0.0f;
        return found;
    }
    const MapRect& r = map->rect;
    float x = point->x, y = point->y;
    // Written as a negated inside test so that a NaN coordinate is logged too. A point outside is
    // not refused: it is moved inside and the query goes on.
    if (!(x >= r.minX && x <= r.maxX && y >= r.minY && y <= r.maxY)) {
        LogPrintfA(kLogError,
                   "MapQueryAltitude() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)",
                   double(x), double(y), point->plane, double(r.minX), double(r.minY),
                   double(r.maxX), double(r.maxY));
        x = pClamp(x, r.minX, r.maxX);
        y = pClamp(y, r.minY, r.maxY);
    }
    float ground = altitude ? *altitude : 0.0f;
    uint32_t found = pTerrainAltitude(map, x, y, startHeight, &ground, normal);
    if (!found && ground != 0.0f) ground = 0.0f;
    if (altitude) *altitude = ground;
    // Plane 0 is the terrain itself, so its altitude and normal are the final answer.
    if (point->plane == 0) return found;
    if (normal) *normal = Vector3{0.0f, 0.0f, -1.0f};
    // Without an altitude to fill there is no need to ask the prop; the result tells just whether
    // the terrain was found.
    if (!altitude) return found;
    // The plane's own altitude comes from the prop that carries it; of the
    // two surfaces the higher one (the smaller z) is the answer.
    if (!map->path || !map->props || PropsGetCount(map->props) == 0) return 0;
    int32_t prop = -1, surface = -1;
    PathGetProp(map->path, point->plane, &prop, &surface);
    // The -1 values remain when PathGetProp finds no carrier for the plane. The failing returns
    // here leave the ground height in *altitude, so a caller must check the result before using
    // it.
    if (prop < 0 || surface < 0 || uint32_t(prop) >= PropsGetCount(map->props)) return 0;
    const float at[3] = {x, y, ground};
    float planeZ = 0.0f;
    if (!PropsQueryAltitude(map->props, uint32_t(prop), uint32_t(surface), at, startHeight,
                            &planeZ))
        return 0;
    *altitude = planeZ < ground ? planeZ : ground;
    return 1;
}

float MapGetAltitude(const MapPoint* point, float startHeight) {
    float altitude = startHeight;
    // Failure is folded into height 0, which is also a valid ground height. A caller that must
    // tell them apart uses MapQueryAltitude.
    if (!MapQueryAltitude(point, &altitude, startHeight, nullptr)) altitude = 0.0f;
    return altitude;
}

// Asks the terrain alone, past the bridge and the prop planes, and treats a failed query as a
// programming error.
float MapGetTerrainAltitude(const float point[2], float startHeight) {
    ASSERT(point != nullptr);
    float altitude = 0.0f;
    const uint32_t ok =
        pTerrainAltitude(pMap(), point[0], point[1], startHeight, &altitude, nullptr);
    ASSERTMSG(ok, "MapGetTerrainAltitude: terrain query failed");
    return altitude;
}

void MapGetSurfaceNormal(const MapPoint* point, Vector3* normal, float startHeight) {
    ASSERT(point != nullptr && normal != nullptr);
    *normal = Vector3{0.0f, 0.0f, -1.0f};
    // A point on a prop's plane keeps the straight-up normal; terrain slopes apply to plane 0
    // alone.
    if (point->plane != 0) return;
    float altitude = 0.0f;
    // The query writes into a copy, so a failed one cannot leave a half-set normal with the
    // caller.
    Vector3 n = *normal;
    if (pTerrainAltitude(pMap(), point->x, point->y, startHeight, &altitude, &n)) *normal = n;
}

// ---- Path and movement -------------------------------------------------------------

float MapQueryPathLength(const PathPoint* a, const PathPoint* b, float maxLength,
                         uint32_t straightOnly) {
    ASSERT(a != nullptr && b != nullptr);
    Map* map = pMap();
    // The search runs from the point on the higher plane, else the one with the larger y.
    const bool aFirst = a->plane != b->plane ? a->plane > b->plane : a->y >= b->y;
    const PathPoint& first = aFirst ? *a : *b;
    const PathPoint& second = aFirst ? *b : *a;
    const float dx = first.x - second.x, dy = first.y - second.y;
    // An answer above maxLength means too far or no route. With maxLength 1000, a walk of 1800
    // units and a failed search both return 1001.
    const float cap = maxLength + 1.0f;
    const float s = dx * dx + dy * dy;
    // Points within one unit on the same plane need no search. With straightOnly set, planes and
    // obstacles are ignored and the direct distance counts.
    if ((first.plane == second.plane && s <= 1.0f) || straightOnly) {
        const float d = pLength(dx, dy);
        return d < cap ? d : cap;
    }
    PathPoint route[20];
    uint32_t count = 0;
    // The search may run 500 units past maxLength; the sum below is cut to the cap afterwards.
    PathFindPath(pPath(map), first, second, maxLength + 500.0f, 20, &count, route);
    if (count == 0) return cap;
    // The legs to the first route point and from the last one are added separately, as the route
    // need not start or end exactly on the two points. When it does, they add nothing.
    float length = pLength(route[0].x - first.x, route[0].y - first.y);
    for (uint32_t i = 1; i < count; ++i)
        length += pLength(route[i].x - route[i - 1].x, route[i].y - route[i - 1].y);
    length += pLength(second.x - route[count - 1].x, second.y - route[count - 1].y);
    return length < cap ? length : cap;
}

// The length of move is the distance to walk. The bridge gets the vector as it is, the path
// context gets a unit direction and a length.
void MapTraceMove(const PathPoint* start, const float move[2], uint32_t flags, uint32_t capacity,
                  uint32_t* count, PathPoint* out) {
    ASSERT(start != nullptr && move != nullptr);
    ASSERT(capacity != 0 && count != nullptr && out != nullptr);
    Map* map = pMap();
    if (PeObject* pe = pPe(map)) {
        const float at[2] = {start->x, start->y};
        PeTraceMove(pe, at, move, flags, capacity, count, out);
        return;
    }
    const float length = std::sqrt(move[0] * move[0] + move[1] * move[1]);
    // A zero move has no direction and would divide by zero below; the trace is then just the
    // start point.
    if (length == 0.0f) {
        out[0] = *start;
        *count = 1;
        return;
    }
    const float direction[2] = {move[0] / length, move[1] / length};
    PathTraceMove(pPath(map), *start, direction, length + 0.5f, flags, capacity, count, out);
    ASSERT(*count <= capacity);
}

// Tries the straight line first and searches just when that fails, so open ground costs one trace.
void MapFindPath(const PathPoint* from, const PathPoint* to, float maxLength, uint32_t capacity,
                 uint32_t* count, PathPoint* out) {
    ASSERT(from != nullptr && to != nullptr && count != nullptr && out != nullptr);
    Map* map = pMap();
    if (PeObject* pe = pPe(map)) {
        const float a[2] = {from->x, from->y}, b[2] = {to->x, to->y};
        // The bridge is given ground positions alone: the planes and maxLength play no part in its
        // search.
        PeFindPath(pe, a, b, capacity, count, out);
        return;
    }
    PathContext* ctx = pPath(map);
    const float dx = to->x - from->x, dy = to->y - from->y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // When both points coincide the direction stays (0, 0) instead of dividing by zero.
    const float direction[2] = {dist > 0.0f ? dx / dist : 0.0f, dist > 0.0f ? dy / dist : 0.0f};
    *count = 0;
    // The extra half unit lets the trace reach the length test below in spite of rounding. With
    // capacity 0 the trace is skipped, so out is not read.
    if (capacity != 0) PathTraceMove(ctx, *from, direction, dist + 0.5f, 1, capacity, count, out);
    if (*count != 0) {
        const PathPoint& last = out[*count - 1];
        const float lx = last.x - from->x, ly = last.y - from->y;
        const MapPoint target = {to->x, to->y, to->plane};
        // The trace counts when it got at least as far as the target, ended on its plane and the
        // target can be stood on. For a target 100 units away, an end at 100.5 passes (10100.25
        // against 10000), while a wall at 60 leaves 3600 and leads to the search.
        if (lx * lx + ly * ly >= dist * dist && last.plane == to->plane &&
            PathIsPointWalkable(ctx, pRect(map), target)) {
            // The straight line reaches the target: end exactly on it, and
            // fold trailing points at the same place into the last one.
            out[*count - 1] = *to;
            while (*count >= 2 && out[*count - 2].x == out[*count - 1].x &&
                   out[*count - 2].y == out[*count - 1].y) {
                // The last point is copied down rather than dropped, because it carries the
                // target's plane. Three points whose last two share a place become two, ending on
                // the target.
                out[*count - 2] = out[*count - 1];
                --*count;
            }
            return;
        }
    }
    // The search writes over the points and the count left by the failed trace.
    PathFindPath(ctx, *from, *to, maxLength, capacity, count, out);
}

float MapTraceObstacles(const float origin[2], const float direction[2], float radius,
                        const float queryRect[4], float centre[2], float* hitRadius) {
    ASSERT(centre != nullptr && hitRadius != nullptr);
    Map* map = pMap();
    return static_cast<float>(PathObstacleQuery(pPath(map), pRect(map), origin, direction, radius,
                                                queryRect, centre, hitRadius));
}

// Takes the map's rectangle into account, while MapIsPointOnPathMap asks just whether the path
// data can locate the point.
uint32_t MapIsPointWalkable(const MapPoint* point) {
    ASSERT(point != nullptr);
    Map* map = pMap();
    return PathIsPointWalkable(pPath(map), pRect(map), *point);
}

uint32_t MapIsPointOnPathMap(const MapPoint* point) {
    ASSERT(point != nullptr);
    return PathLocatePoint(pPath(pMap()), *point) ? 1u : 0u;
}

uint32_t MapIsPathValid() { return PathIsChecksumValid(pPath(pMap())); }

// ---- Rays --------------------------------------------------------------------------

uint32_t MapIntersectTerrain(const Vector3* origin, const Vector3* direction, float* distance) {
    ASSERT(origin != nullptr && direction != nullptr && distance != nullptr);
    Map* map = pMap();
    if (map->terrain) return TrnQueryRay(map->terrain, *origin, *direction, distance);
    // Flat ground at height 0.
    if (direction->z == 0.0f) return 0;
    // The distance is in lengths of direction, so it is in map units for a unit vector. From z
    // -200 with direction z 0.5, t is 400, a hit when *distance is larger. A negative t means the
    // ground lies behind the origin.
    const float t = -origin->z / direction->z;
    if (!(t >= 0.0f && t < *distance)) return 0;
    *distance = t;
    return 1;
}

uint32_t MapQueryGroundLine(const float start[2], const float end[2], Array<Vector3>* out) {
    ASSERT(start != nullptr && end != nullptr && out != nullptr);
    out->Clear();
    // No map is an ordinary case here: the result is 0 and the list stays empty.
    Map* map = MapGetCurrent();
    if (!map) return 0;
    if (map->terrain) return TrnQueryLine(map->terrain, start, end, out);
    out->Append(Vector3{start[0], start[1], 0.0f});
    out->Append(Vector3{end[0], end[1], 0.0f});
    return 1;
}

uint32_t MapTraceRay(const Vector3* from, const Vector3* to, uint32_t mask, float* fraction,
                     float radius) {
    ASSERT(from != nullptr && to != nullptr && fraction != nullptr);
    Map* map = pMap();
    const Vector3 d = {to->x - from->x, to->y - from->y, to->z - from->z};
    // A ray without length has no direction and would divide by zero in the terrain part.
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return 0;
    uint32_t hit = 0;
    // The sight result goes to a local first, so *fraction is written on a hit and otherwise keeps
    // the caller's value.
    float sight = 1.0f;
    if (map->sight &&
        StTraceRay(static_cast<StHandle*>(map->sight), from, to, mask, &sight, radius)) {
        *fraction = sight;
        hit = 1;
    }
    if (mask & MAP_TRACE_TERRAIN) {
        // The terrain answers in units along a unit vector, so the distance is turned back into a
        // fraction of the ray before comparing. On a ray of 400 units, ground at 100 gives 0.25
        // and beats a blocker at 0.4. On a map without a terrain the flat ground at height 0 takes
        // part the same way.
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Vector3 unit = {d.x / length, d.y / length, d.z / length};
        float distance = length;
        if (MapIntersectTerrain(from, &unit, &distance) && distance < length) {
            const float f = distance / length;
            if (!hit || f < *fraction) *fraction = f;
            hit = 1;
        }
    }
    return hit;
}

// ---- Map values --------------------------------------------------------------------

MapRect* MapGetRect(MapRect* out) {
    ASSERT(out != nullptr);
    *out = pMap()->rect;
    return out;
}

void MapGetTerrainCellSize(float out[2], uint32_t level) {
    ASSERT(out != nullptr);
    ASSERTMSG(level < 2, "MapGetTerrainCellSize: level");
    // One cell of level 0 spans 32 cells of level 1 on each side.
    out[0] = out[1] = level == 0 ? 3072.0f : 96.0f;
}

namespace {

// The terrain's grid of the kind; a map needs one for a grid walk.
template <class G>
const G* pGrid(const G* (*get)(const Terrain*)) {
    // The getter chooses which grid is fetched, so the height and texture id walks share these
    // checks.
    const Map* map = pMap();
    ASSERTMSG(map->terrain != nullptr, "Map: no terrain");
    const G* grid = get(map->terrain);
    ASSERT(grid != nullptr);
    return grid;
}

template <class T>
void pIterFill(MapIterOf<T>* out, const MapCellGridOf<T>* grid, const uint32_t rect[4]) {
    ASSERT(out != nullptr && rect != nullptr);
    ASSERTMSG(rect[0] <= rect[2] && rect[1] <= rect[3], "MapIter: rectangle");
    // The rectangle is two corners, smaller first, and may reach one past the grid's width and
    // height. Those are the limits MapGetTerrainGridRect gives for the height grid.
    ASSERTMSG(rect[2] <= grid->width + 1 && rect[3] <= grid->height + 1, "MapIter: rectangle");
    *out =
        MapIterOf<T>{grid, rect[0], rect[1], rect[2], rect[3], 0, 0, nullptr, 0, nullptr, nullptr};
}

}  // namespace

// A height grid of 64 by 32 gives (0, 0, 65, 33), which MapIterHeights accepts as it is.
void MapGetTerrainGridRect(uint32_t out[4]) {
    ASSERT(out != nullptr);
    const MapCellGrid* grid = pGrid(TrnHeightGrid);
    out[0] = out[1] = 0;
    out[2] = grid->width + 1;
    out[3] = grid->height + 1;
}

void MapIterHeights(MapIter* out, const uint32_t rect[4]) {
    pIterFill(out, pGrid(TrnHeightGrid), rect);
}

void MapIterCells(MapIterBytes* out, const uint32_t rect[4]) {
    pIterFill(out, pGrid(TrnTextureIdGrid), rect);
}

void MapGetOverviewCamera(Vector3* eye, Vector3* target) {
    ASSERT(eye != nullptr && target != nullptr);
    // Called for its assertion alone: the mission data is not reached through the map object, so a
    // missing map would go unnoticed otherwise. The mission point calls below do the same.
    pMap();
    float e[3], t[3];
    MapMissionGetCamera(e, t);
    *eye = Vector3{e[0], e[1], e[2]};
    *target = Vector3{t[0], t[1], t[2]};
}

const MissionPoint* MapGetMissionPoint(uint32_t list, uint32_t index) {
    pMap();
    return MapMissionGetPoint(list, index);
}

uint32_t MapGetMissionPointCount(uint32_t list) {
    pMap();
    return MapMissionGetCount(list);
}

HHandle MapGetCubeMap(const Vector3* point) {
    ASSERT(point != nullptr);
    Map* map = pMap();
    ASSERT(map->cubeMaps != nullptr);
    const float p[3] = {point->x, point->y, point->z};
    return CubeMapGetNearest(map->cubeMaps, p);
}

// Returns null without a map instead of asserting, unlike MapGetCubeMap.
HHandle MapGetCharacterCubeMap(uint32_t kind) {
    Map* map = MapGetCurrent();
    return map ? CubeMapGetCharacter(map->cubeMaps, kind) : nullptr;
}

HHandle MapGetEnvironmentTexture(uint32_t kind) { return MapGetCharacterCubeMap(kind); }

const uint32_t* MapGetVisBits(uint32_t layer, uint32_t level) {
    return MapVisGetBits(layer, level);
}

void MapToggleVisData() { MapVisToggleVisData(); }

void MapTogglePathDebug(uint32_t colour) {
    if (Map* map = MapGetCurrent())
        if (map->path) PathDebugToggle(map->path, colour);
}

// ---- Environment and water ---------------------------------------------------------

namespace {

// Null without a map or without an environment. The calls below then do nothing or return their
// default, so they can be made at any time.
EnvState* pEnv() {
    Map* map = MapGetCurrent();
    return map ? static_cast<EnvState*>(map->environment) : nullptr;
}

}  // namespace

// 0 stands for no water as well as for a surface at height 0.
float MapGetWaterLevel() {
    Map* map = MapGetCurrent();
    return map && map->water ? WaterGetSurfaceZ(static_cast<const WaterState*>(map->water)) : 0.0f;
}

void MapEnvFade(uint32_t sourceTag, uint32_t targetTag, float seconds) {
    if (EnvState* env = pEnv()) EnvFade(env, sourceTag, targetTag, seconds);
}

void MapFireworksStart(const char16_t* const textures[4], const char16_t* skyTexture,
                       const char16_t* sound, uint32_t kind) {
    if (EnvState* env = pEnv()) EnvFireworksStart(env, textures, skyTexture, sound, kind);
}

void MapFireworksStop() {
    if (EnvState* env = pEnv()) EnvFireworksStop(env);
}

void MapGetLight(uint32_t which, EnvLightGroup* out) {
    // Cleared first, so that without an environment the caller gets an empty group and not old
    // values.
    ASSERTMSG(which < 2 && out != nullptr, "MapGetLight: which");
    *out = EnvLightGroup{};
    if (const EnvState* env = pEnv()) EnvGetLight(env, which, out);
}

void MapSelectLightZone(uint32_t mode) {
    if (EnvState* env = pEnv()) EnvSelectLightZone(env, mode);
}

uint32_t MapGetWaterKind() {
    const EnvState* env = pEnv();
    return env ? EnvGetWaterKind(env) : 0;
}

// ---- Terrain switches --------------------------------------------------------------

void MapPathOverlayPixels(const uint32_t size[2], const uint8_t* cells, uint32_t* side,
                          Array<uint16_t>* pixels) {
    // The mask pointer may be null just when the mask has no cells.
    ASSERT(size && side && pixels && (cells || size[0] * size[1] == 0));
    // The texture is square with a power-of-two side, the smallest that holds the mask: 300 by 200
    // gives 512.
    uint32_t t = 1;
    while (t < size[0] || t < size[1]) t <<= 1;
    ASSERTMSG(size[0] <= t && size[1] <= t, "MapPathOverlay: mask larger than the texture");
    *side = t;
    pixels->Clear();
    pixels->GrowCount(t * t, true);
    const uint32_t w = size[0], h = size[1];
    if (w == t && h == t) {
        // A mask that already fits maps one cell to one texel; 0xF800 is full red in RGB565.
        for (uint32_t i = 0; i < t * t; ++i) (*pixels)[i] = cells[i] ? 0xF800u : 0u;
        return;
    }
    // Each texel covers w / t by h / t mask cells: their area-weighted mean.
    const double sx = double(w) / t, sy = double(h) / t;
    for (uint32_t y = 0; y < t; ++y)
        for (uint32_t x = 0; x < t; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            double sum = 0.0;
            for (uint32_t cy = uint32_t(y0); cy < h && cy < y1; ++cy) {
                // The overlap of texel and cell along y. For a mask of 3 cells on 4 texels the
                // scale is 0.75: texel 1 spans 0.75 to 1.5, covering 0.25 of cell 0 and 0.5 of
                // cell 1.
                const double oy = std::min(y1, cy + 1.0) - std::max(y0, double(cy));
                for (uint32_t cx = uint32_t(x0); cx < w && cx < x1; ++cx) {
                    const double ox = std::min(x1, cx + 1.0) - std::max(x0, double(cx));
                    if (cells[cy * w + cx] && ox > 0 && oy > 0) sum += ox * oy;
                }
            }
            // Dividing by the texel's area gives a share from 0 to 1. If just column 0 of that 3
            // by 3 mask is set, texel column 1 gets 0.25 / 0.75, a third, which becomes red level
            // 5.
            const double mean = (sx * sy) > 0 ? sum / (sx * sy) : 0.0;
            (*pixels)[y * t + x] = uint16_t(uint32_t(std::lround(mean * 15.0)) << 11);
        }
}

// Switching on rebuilds the texture from the path data as it is at that moment, so plane changes
// made while the overlay was hidden show up. Each early return leaves pathOverlayShown at 0, and
// the next call tries again.
void MapTogglePathOverlay() {
    Map* map = pMap();
    if (!map->terrain) return;
    if (map->pathOverlayShown) {
        TrnSetOverlayMode(map->terrain, 0);
        map->pathOverlayShown = 0;
        return;
    }
    if (!map->path) return;
    const float rect[4] = {map->rect.minX, map->rect.minY, map->rect.maxX, map->rect.maxY};
    uint32_t size[2] = {0, 0};
    Array<uint8_t> cells;
    PathBuildWalkGrid(map->path, rect, size, &cells);
    if (!size[0] || !size[1]) return;
    uint32_t side = 0;
    Array<uint16_t> pixels;
    MapPathOverlayPixels(size, cells.Data(), &side, &pixels);
    // One mip level, followed by a null entry.
    const void* levels[2] = {pixels.Data(), nullptr};
    const uint32_t texSize[2] = {side, side};
    HGrTexture texture = GrTextureCreate(levels, IMG_FORMAT_RGB565, texSize, 1, 16);
    if (!texture) return;
    TrnSetOverlayTexture(map->terrain, texture);
    // Gives up the handle this function got from GrTextureCreate. It must come after the terrain
    // has been given the texture.
    HandleClose(texture);
    // Mode 1 draws the ground combined with the overlay texture.
    TrnSetOverlayMode(map->terrain, 1);
    map->pathOverlayShown = 1;
}

void MapToggleTerrainFlag() {
    Map* map = pMap();
    if (map->terrain) TrnToggleDisplay(map->terrain);
}

void MapSetTerrainFlag(int32_t shown) {
    Map* map = pMap();
    // Any nonzero value means shown; without a terrain the call does nothing.
    if (map->terrain) TrnSetDisplay(map->terrain, shown != 0);
}

void MapSetTerrainRange(uint32_t mode) {
    // The mode is checked before the terrain, so a bad value asserts even on a map that has none.
    ASSERTMSG(mode < 3, "MapSetTerrainRange: mode");
    Map* map = pMap();
    if (map->terrain) TrnUpdateSetMode(map->terrain, mode);
}
