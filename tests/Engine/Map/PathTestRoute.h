#pragma once
// The length of a route the path finder gave, leg by leg.

#include <cmath>
#include <cstdint>

#include "Engine/Map/Path.h"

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
