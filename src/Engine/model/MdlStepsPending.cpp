// The steps of MdlSteps.h for a model with nothing of their kind: no
// sequence runs (the bind pose), no effect animates, nothing is preloaded
// and no impostor is ever chosen. Each body goes when its module is built.

#include <cmath>

#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/model/MdlSteps.h"

void pModelAnimateMaterials(ModelInstance*) {}
void pModelStepCloths(ModelInstance*, int32_t, bool) {}
void pModelStepLightning(ModelInstance*, int32_t) {}
void pModelStepStreaks(ModelInstance*, int32_t) {}
void pModelAnimateLights(ModelInstance*) {}

// No overlay kind is ever set without the debug displays.
void MdlTexRebuildOverlay(ModelInstance*) {}

uint32_t MdlImpostorCreate(CMdlGeomData*, CMdlAnimData*, const Vector3*, Vector3, const Vector3*,
                           uint32_t, uint32_t) {
    return 0;
}
uint32_t MdlImpostorDestroy(uint32_t slot) { return slot != 0; }
void MdlImpostorMove(uint32_t, const Vector3*, float, float, float, const Vector3*) {}
uint32_t MdlImpostorChoose(uint32_t, const Vector3*, float, uint32_t, uint32_t, uint32_t* out) {
    if (out) *out = 0;
    return 0;
}
int32_t MdlImpostorGetFade(uint32_t) { return 0; }
HGrModel MdlImpostorGetModel(uint32_t) { return nullptr; }
void MdlImpostorSetTransform(uint32_t, float*, const float*, const float*) {}
uint32_t MdlImpostorSplitAlpha(uint32_t, uint8_t* modelAlpha, float alpha) {
    if (modelAlpha) *modelAlpha = static_cast<uint8_t>(alpha);
    return 0;
}
uint32_t MdlImpostorIsEnabled() { return 0; }
void MdlImpostorUpdate(uint32_t) {}
