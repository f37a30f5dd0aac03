// The path module's entry points toward the map: plane lookups, plane
// flags, the forwarded queries and the walkability grid.

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/PathData.h"

// Answers plane lookups straight from the context's data, hands traces, route searches and
// obstacle sweeps to the functions that do the work, and rasterises the ground plane into a grid
// of walkable cells. Plane flags live in the context itself, while the trapezoids, obstacles and
// plane keys are read through its data pointer. For the grid, one routine sizes the array and
// marks every cell blocked, then the flood clears the cells under ground trapezoids.
constexpr float kWalkCell = 96.0f;

uint32_t PathGetPlane(const PathContext* context, uint32_t propIndex, uint32_t surfaceIndex) {
    // Prop in the high half, surface in the low half: prop 3, surface 2 gives 0x00030002. The mask
    // keeps a surface index above 16 bits from spilling into the prop's half.
    uint32_t key = propIndex << 16 | (surfaceIndex & 0xFFFF);
    const PathPlaneKey* found = context->data->planeKeyIndex.Find(key);
    return found != nullptr ? found->plane : 0;
}

void PathGetProp(const PathContext* context, uint32_t plane, int32_t* propIndex,
                 int32_t* surfaceIndex) {
    ASSERT(propIndex != nullptr && surfaceIndex != nullptr);
    const PathData* d = context->data;
    if (plane >= d->maps.Count()) {
        LogPrintfA(1, "PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", int(plane), d->guid[0],
                   d->guid[1], d->guid[2], d->guid[3]);
        LogPrintfA(1, "PathGetProp: mission=%d map=%d", int(MapGetMissionId()), int(plane));
        ASSERTMSG(false, "PathGetProp: plane out of range");
        // Both outputs are left unwritten on this path.
        return;
    }
    *propIndex = d->maps[plane].propIndex;
    *surfaceIndex = d->maps[plane].surfaceIndex;
}

uint32_t PathIsChecksumValid(const PathContext* context) {
    return context->data->checksumMismatch ? 0 : 1;
}

void PathPlaneSetFlag(PathContext* context, uint32_t plane) {
    ASSERT(plane < context->planeFlags.Count());
    // A single bit, not a counter: however often a plane is closed, one clear reopens it. Other
    // flag bits are kept.
    context->planeFlags[plane] |= PATH_PLANE_CLOSED;
}

void PathPlaneClearFlag(PathContext* context, uint32_t plane) {
    ASSERT(plane < context->planeFlags.Count());
    context->planeFlags[plane] &= ~PATH_PLANE_CLOSED;
}

void PathTraceMove(PathContext* context, const PathPoint& start, const float direction[2],
                   float length, uint32_t mode, uint32_t capacity, uint32_t* count,
                   PathPoint* out) {
    ASSERT(count != nullptr && out != nullptr);
    PathDirTrace(context, start, direction, length, mode, capacity, count, out);
}

void PathFindPath(PathContext* context, const PathPoint& from, const PathPoint& to, float maxLength,
                  uint32_t capacity, uint32_t* count, PathPoint* out) {
    ASSERT(count != nullptr && out != nullptr);
    PathFindSearch(context, from, to, maxLength, capacity, count, out);
}

double PathObstacleQuery(const PathContext* context, const float mapRect[4], const float origin[2],
                         const float direction[2], float radius, const float queryRect[4],
                         float centre[2], float* hitRadius) {
    ASSERT(centre != nullptr && hitRadius != nullptr);
    return PathObstacleSweep(&context->data->obstacles, mapRect, origin, direction, radius,
                             queryRect, centre, hitRadius);
}

uint32_t PathIsPointWalkable(PathContext* context, const float mapRect[4], const MapPoint& p) {
    PathPoint located;
    if (PathFindLocate(context, p, &located) == nullptr) return 0;
    // Locating can succeed with a position other than the one asked for, so the exact comparison
    // rejects a point that was moved at all.
    if (located.x != p.x || located.y != p.y) return 0;
    const float point[2] = {p.x, p.y};
    return PathObstacleTest(&context->data->obstacles, mapRect, point) ? 0 : 1;
}

uint32_t PathLocatePoint(PathContext* context, const MapPoint& p) {
    PathPoint located;
    // Neither a moved position nor obstacles are checked here, so this can give 1 where
    // PathIsPointWalkable gives 0.
    return PathFindLocate(context, p, &located) != nullptr ? 1 : 0;
}

void PathBuildWalkGrid(const PathContext* context, const float mapRect[4], uint32_t size[2],
                       Array<uint8_t>* cells) {
    ASSERT(cells != nullptr);
    size[0] = MathRoundU((mapRect[2] - mapRect[0]) / kWalkCell);
    size[1] = MathRoundU((mapRect[3] - mapRect[1]) / kWalkCell);
    cells->Clear();
    uint32_t n = size[0] * size[1];
    cells->GrowCount(n, false);
    for (uint32_t i = 0; i < n; ++i) (*cells)[i] = 1;
    // The larger y is the origin, so row 0 is the map's top edge and rows run toward smaller y.
    const float origin[2] = {mapRect[0], mapRect[3]};
    if (n != 0) PathFloodRaster(context, origin, size, cells->Data());
}

void PathFloodRaster(const PathContext* context, const float origin[2], const uint32_t grid[2],
                     uint8_t* cells) {
    const PathData* d = context->data;
    if (d->maps.Count() == 0) return;  // the placeholder has no ground plane
    const PathMap& ground = d->maps[0];
    const double columns = grid[0], rows = grid[1];
    for (uint32_t i = 0; i < ground.trapezoidCount; ++i) {
        const Trapezoid& t = ground.trapezoids[i];
        // A trapezoid without height would divide by zero in the slopes below.
        if (t.topY == t.bottomY) continue;
        double height = double(t.topY) - t.bottomY;
        double dl = (double(t.bottomLeftX) - t.topLeftX) / height;
        double dr = (double(t.bottomRightX) - t.topRightX) / height;
        double xl = double(t.topLeftX) - origin[0], xr = double(t.topRightX) - origin[0];
        // Flips y into a distance below the origin. With origin y 960, a trapezoid from 900 down
        // to 700 gets yt 60 and yb 260, is sampled at 60, 156 and 252, and touches rows 0, 1 and
        // 2.
        double yt = double(origin[1]) - t.topY, yb = double(origin[1]) - t.bottomY;
        // Rows above the grid are stepped over at once; rows below end the
        // trapezoid, so every row drawn lies inside the grid.
        if (yt < 0.0) {
            // Rounding up lands on the first sample at or below the grid's top: yt -100 gives k 2
            // and yt 92. Both edges must move by the same distance to stay on their slopes.
            double k = std::ceil(-yt / kWalkCell);
            xl += k * kWalkCell * dl;
            xr += k * kWalkCell * dr;
            yt += k * kWalkCell;
        }
        // From the first row on, each step is the next row: at most `rows`
        // steps, which also ends coordinates too large to step precisely.
        for (uint32_t steps = 0; yt < yb && steps <= grid[1];
             yt += kWalkCell, xl += kWalkCell * dl, xr += kWalkCell * dr, ++steps) {
            double row = std::floor(yt / kWalkCell);
            if (row >= rows) break;
            if (!(row >= 0.0)) continue;  // precision lost above the grid
            if (xr - xl < 0.0) continue;
            double c0 = std::floor(xl / kWalkCell);
            // Must use c0 before it is clamped. For xl -200 and xr 100, c0 is -3 and c1 is 0, so
            // only column 0 is cleared; clamping first would make c1 3.
            double c1 = c0 + std::floor((xr - xl) / kWalkCell);
            if (c0 < 0.0) c0 = 0.0;
            if (c1 > columns - 1) c1 = columns - 1;
            uint32_t base = static_cast<uint32_t>(row) * grid[0];
            // A span wholly left or right of the grid ends up with c1 below c0 and clears nothing.
            for (double c = c0; c <= c1; c += 1.0) cells[base + static_cast<uint32_t>(c)] = 0;
        }
    }
}
