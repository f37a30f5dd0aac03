#pragma once
// What the path build tests and fuzz target share: a built path chunk
// written as the map's expansion lays it out, the area of a plane's
// trapezoids, and the length of a route the path finder gave, leg by leg.

#include <cmath>
#include <cstdint>

#include "Base/rtl/ByteIo.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/Path.h"
#include "Engine/Map/PathBuild.h"
#include "Engine/Map/PathData.h"

// A path chunk: the header (magic, 12, 0), tag 7 (no seeds), the path maps
// of the planes built from the segments, portals and points into tag 8, the
// owners (the ground, then prop 5 for every later plane), empty tags 13 and
// 14, and the end tag. What BuildPathMaps answered; a failed build stops
// after tag 8.
inline uint32_t PathTestChunkWrite(const Array<PathSegment>& segments,
                                   const Array<PathBuildPortal>& portals,
                                   const Array<PathBuildPoint>& points, uint32_t planes,
                                   Array<uint8_t>* chunk) {
    Array<uint8_t>& c = *chunk;
    ByteWriter w(&c);
    w.U32(PATH_CHUNK_MAGIC);
    w.U32(12);
    w.U32(0);
    MsChunkWriteTag(2, 7, 2, nullptr, c);
    w.U16(0);
    uint32_t at = 0;
    MsChunkWriteTag(2, 8, 0, &at, c);
    const uint32_t ok = BuildPathMaps(2, planes, segments, portals, points, &c);
    MsChunkPatchLength(2, at, c);
    if (!ok) return ok;
    MsChunkWriteTag(2, 12, 2 + 2 * (planes > 1 ? planes : 0), nullptr, c);
    w.U16(planes > 1 ? planes : 0);
    for (uint32_t p = 0; planes > 1 && p < planes; ++p) w.U16(p == 0 ? 0 : 5);
    MsChunkWriteTag(2, 13, 6, nullptr, c);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    MsChunkWriteTag(2, 14, 5, nullptr, c);
    w.U32(0);
    w.U8(0);
    MsChunkWriteTag(2, 255, 0, nullptr, c);
    return ok;
}

// The area the plane's trapezoids cover.
inline double PathTestArea(const PathMap& m) {
    double a = 0;
    for (uint32_t i = 0; i < m.trapezoidCount; ++i) {
        const Trapezoid& t = m.trapezoids[i];
        a += 0.5 * ((t.topRightX - t.topLeftX) + (t.bottomRightX - t.bottomLeftX)) *
             (t.topY - t.bottomY);
    }
    return a;
}

// The length of a route from the point through the n points found.
inline double PathTestRouteLength(const PathPoint& from, const PathPoint* route, uint32_t n) {
    double length = 0;
    float x = from.x, y = from.y;
    for (uint32_t i = 0; i < n; ++i) {
        length += std::hypot(route[i].x - x, route[i].y - y);
        x = route[i].x;
        y = route[i].y;
    }
    return length;
}
