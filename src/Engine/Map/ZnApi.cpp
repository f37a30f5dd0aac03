// The Zones object of a map: creation, destruction, links to the map's
// terrain and environment, and the placed objects the path build reads.
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Engine/Map/ZnTypes.h"

Zones* ZnCreate(const MapRect* rect, uint32_t form) {
    ASSERTMSG(rect != nullptr, "ZnApi: no rectangle");
    Zones* zones = new Zones;
    ZnDefSetConstruct(&zones->defs);
    ZnModelSetConstruct(&zones->models);
    ZnZoneMapConstruct(&zones->map, rect, form, 1);
    ZnZoneSetConstruct(&zones->set, rect, 1);
    zones->set.defs = &zones->defs;
    zones->set.models = &zones->models;
    zones->set.map = &zones->map;
    zones->map.set = &zones->set;
    return zones;
}

void ZnDestroy(Zones* zones) {
    ASSERTMSG(zones != nullptr, "ZnApi: no zones");
    ZnZoneSetDestroy(&zones->set);
    ZnZoneMapDestroy(&zones->map);
    ZnModelSetDestroy(&zones->models);
    ZnDefSetDestroy(&zones->defs);
    delete zones;
}

void ZnSetEnvironment(Zones* zones, void* environment) {
    ASSERTMSG(zones != nullptr, "ZnApi: no zones");
    zones->set.environment = environment;
}

void ZnSetTerrain(Zones* zones, Terrain* terrain) {
    ASSERTMSG(zones != nullptr, "ZnApi: no zones");
    zones->set.terrain = terrain;
}

// The placements as 12 words each; the first word (the model name) stays 0,
// as a pointer does not fit a word on every host and the obstacle builder
// reads only position and radius.
void ZnGetObjects(Zones* zones, uint32_t kind, uint32_t option, Array<uint32_t>* words) {
    Array<ZnPlacement> placements;
    ZnCollectPlacements(zones, kind, option, &placements);
    for (const ZnPlacement& p : placements) {
        const float f[11] = {p.x,     p.y,     p.z,     p.forward[0], p.forward[1], p.forward[2],
                             p.up[0], p.up[1], p.up[2], p.radius,     p.scale};
        words->Append(0u);
        for (float v : f) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            words->Append(bits);
        }
    }
}
