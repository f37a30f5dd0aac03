// Placeholder bodies until the draw module arrives.

#include "Engine/graphics/Dx8/DxDraw.h"

#include "Engine/graphics/Dx8/DxDev.h"

uint32_t DxDrawBatch(DxDevice*, const uint32_t*) { return 0; }
void DxResetDrawState(DxDevice* device) { device->draw = DxDrawState{}; }
void DxForgetFvf(DxDevice* device) { device->draw.fvf = 0; }
void DxClearLightMask(DxDevice* device, uint32_t light) {
    device->draw.enabledLights &= ~(1u << light);
}
void DxDrawShutdown() {}
