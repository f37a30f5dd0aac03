#include "Engine/model/MdlFx.h"

uint32_t pModelEmitterShape(uint32_t) { return 0; }
uint32_t pModelEndpointShape(uint32_t) { return 0; }
uint32_t pModelLightType(uint8_t) { return 1; }
uint32_t pModelFindTrack(uint32_t, const MdlTable&) { return 0; }
const HGrGeoset* pModelBuildGeosets(CMdlGeomData*) { return nullptr; }
void pModelFreeGeosets(CMdlGeomData*) {}
bool pModelBuildClouds(const CMdlGeomData*, const CMdlAnimData*, Array<ModelCloudSlot>*) {
    return true;
}
bool pModelBuildCloths(const CMdlGeomData*, Array<HGrCloth>*) { return true; }
bool pModelBuildLightnings(const CMdlGeomData*, const MdlTable&, Array<HGrLightning>*) {
    return true;
}
bool pModelBuildStreaks(const CMdlGeomData*, const MdlTable&, Array<HGrStreak>*,
                        Array<ModelStreakState>*) {
    return true;
}
bool pModelBuildLights(const CMdlGeomData*, Array<HGrLight>*) { return true; }
void pModelReleaseEffects(ModelEffectObjects*) {}
