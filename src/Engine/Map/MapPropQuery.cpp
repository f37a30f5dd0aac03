// The map facade's prop and sight calls.
#include "Engine/Map/MapPropQuery.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/Path.h"

namespace {

// Forwards calls on the current map to its props, path and sight data, asserting first that a map
// is loaded. Calls that take a prop id turn it into an index through pIndex and do nothing when
// the id is unknown; the sight call hands the id on as it is. The two picking calls walk a ray and
// shorten one shared distance as they go.
Map* pMap() {
    Map* map = MapGetCurrent();
    ASSERTMSG(map != nullptr, "Map: no map is loaded");
    return map;
}

// The prop index of the id in the current map, PROPS_NO_INDEX when none.
uint32_t pIndex(Map* map, uint32_t propId) {
    // A map without props answers like an unknown id, so a caller's one test against
    // PROPS_NO_INDEX also covers a null map->props.
    return map->props ? PropsFindById(map->props, propId) : PROPS_NO_INDEX;
}

}  // namespace

void MapPropResetTexture(uint32_t propId, uint32_t slot) {
    Map* map = pMap();
    const uint32_t i = pIndex(map, propId);
    if (i != PROPS_NO_INDEX) PropsResetTexture(map->props, i, slot);
}

void MapPropSetSequence(uint32_t propId, uint32_t animationId, uint32_t playFlags) {
    Map* map = pMap();
    const uint32_t i = pIndex(map, propId);
    if (i != PROPS_NO_INDEX) PropsSetSequence(map->props, i, animationId, playFlags);
}

void MapPropSetColor(uint32_t propId, const float color[5]) {
    Map* map = pMap();
    const uint32_t i = pIndex(map, propId);
    if (i != PROPS_NO_INDEX) PropsSetColor(map->props, i, color);
}

void MapPropSetTextureEffect(uint32_t propId, uint32_t parameter, PropsTextureEffectProc callback) {
    Map* map = pMap();
    const uint32_t i = pIndex(map, propId);
    if (i != PROPS_NO_INDEX) PropsSetTextureEffect(map->props, i, parameter, callback);
}

void MapPropsCycleDebugMode() {
    Map* map = pMap();
    if (map->props) PropsCycleDebugMode(map->props);
}

// Takes a prop index, not a prop id, so no lookup is done.
const char16_t* MapGetPropModelName(uint32_t propIndex) {
    Map* map = pMap();
    return map->props ? PropsGetModelName(map->props, propIndex) : nullptr;
}

uint32_t MapPickProp(const Vector3* origin, const Vector3* direction, float* distance,
                     uint32_t* propIndex) {
    ASSERT(origin && direction && distance && propIndex);
    Map* map = pMap();
    if (!map->props) return 0;
    uint32_t hit = 0;
    const uint32_t n = PropsGetCount(map->props);
    for (uint32_t i = 0; i < n; ++i) {
        // The cylinder test overwrites its distance on a hit, so it gets a copy; the model test
        // needs the ray's real remaining length.
        float bounds = *distance;
        if (!PropsTestBounds(map->props, i, origin, direction, &bounds)) continue;
        if (PropsIntersectModels(map->props, i, origin, direction, distance)) {
            *propIndex = i;
            hit = 1;
        }
    }
    return hit;
}

uint32_t MapPickRay(const Vector3* origin, const Vector3* direction, float hit[3],
                    uint32_t* plane) {
    ASSERT(origin && direction && hit && plane);
    Map* map = pMap();
    // The ray's reach, in units of direction's length.
    float distance = 25000.0f;
    bool found = false;
    *plane = 0;
    uint32_t index = 0, part = 0;
    if (map->props && PropsPickRay(map->props, origin, direction, &distance, &index, &part)) {
        // part is 1-based with 0 for no surface, while PathGetPlane takes a 0-based surface: part
        // 3 asks for surface 2.
        found = true;
        *plane = map->path && part ? PathGetPlane(map->path, index, part - 1) : 0;
    }
    // Terrain is tested second, with the distance a prop hit has left. A hit here replaces the
    // prop's, so the plane goes back to 0, the ground.
    if (MapIntersectTerrain(origin, direction, &distance)) {
        found = true;
        *plane = 0;
    }
    if (!found) {
        hit[0] = hit[1] = hit[2] = 0.0f;
        return 0;
    }
    hit[0] = origin->x + distance * direction->x;
    hit[1] = origin->y + distance * direction->y;
    hit[2] = origin->z + distance * direction->z;
    return 1;
}

void MapSetSightBlockerState(uint32_t propId, uint32_t state) {
    Map* map = pMap();
    if (map->sight) StSetBlockerState(static_cast<StHandle*>(map->sight), propId, state);
}

void MapSetPropPathEnabled(uint32_t propId, uint32_t surfaceIndex, uint32_t enable) {
    Map* map = pMap();
    const uint32_t i = pIndex(map, propId);
    if (i == PROPS_NO_INDEX || !map->path) return;
    const uint32_t plane = PathGetPlane(map->path, i, surfaceIndex);
    // Plane 0 means the prop has no such surface, and there is nothing to switch.
    if (!plane) return;
    // The plane's flag means disabled, so enabling clears it.
    if (enable)
        PathPlaneClearFlag(map->path, plane);
    else
        PathPlaneSetFlag(map->path, plane);
}
