// In a file of its own: the game view's tests link their own ground in its place.
#include "Engine/Map/MapPick.h"

#include "Engine/Map/Map.h"
#include "Engine/Map/MapPropQuery.h"

uint32_t MapPickSegment(const Vector3* from, const Vector3* to, Vector3* hit, uint32_t* plane) {
    if (!MapIsLoaded()) return 0;
    Vector3 dir = {to->x - from->x, to->y - from->y, to->z - from->z};
    if (!dir.Normalize()) return 0;
    float point[3] = {};
    const uint32_t found = MapPickRay(from, &dir, point, plane);
    *hit = Vector3{point[0], point[1], point[2]};
    return found;
}
