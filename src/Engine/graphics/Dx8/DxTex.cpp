// Placeholder bodies until the texture module arrives.

#include "Engine/graphics/Dx8/DxTex.h"

#include "Engine/graphics/Dx8/DxDev.h"

uint32_t DxTexMarkUsed(DxDevice*, const uint32_t*) { return 0; }
uint32_t DxTexUpdate(DxDevice*, const uint32_t*) { return 0; }
void DxTexDestroyId(DxDevice*, uint32_t) {}
void DxTexBindStages(DxDevice*, uint32_t, const uint32_t*) {}
void DxTexUnbindStages(DxDevice*) {}
uint32_t DxTexGetSurface(DxDevice*, uint32_t, uint32_t, uint32_t, uint32_t*, uint32_t*,
                         IDirect3DSurface8** surface) {
    *surface = nullptr;
    return 7;
}
void DxTexSetReduction(DxDevice*, uint32_t) {}
void DxTexBudget(DxDevice*, uint32_t) {}
void DxTexReleaseAll(DxDevice*, uint32_t) {}
void DxTexRebuild(DxDevice*) {}
void DxTexProbeFormats(DxDevice*) {}
void DxTexDestroy(DxDevice*) {}
