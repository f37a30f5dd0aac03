#include "Engine/graphics/GrLight.h"

namespace {

bool pNoLights(uint32_t, CRefObject*, CRefObject*, const GrBoundingVolume*, uint32_t,
               uint32_t* lightMask, uint32_t*) {
    *lightMask = 0;
    return true;
}

struct State {
    GrLightGatherProc gather = pNoLights;
    uint32_t ambient = 0xFF000000u;
};

State& pState() {
    static State s;
    return s;
}

}  // namespace

bool GrLightGather(uint32_t deviceId, CRefObject* zone, CRefObject* secondZone,
                   const GrBoundingVolume* bounds, uint32_t includePoint, uint32_t* lightMask,
                   uint32_t* batchMask) {
    return pState().gather(deviceId, zone, secondZone, bounds, includePoint, lightMask, batchMask);
}

uint32_t GrLightGetAmbient() { return pState().ambient; }

void GrLightSetGather(GrLightGatherProc gather, uint32_t ambient) {
    pState().gather = gather ? gather : pNoLights;
    pState().ambient = gather ? ambient : 0xFF000000u;
}
