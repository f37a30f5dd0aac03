// Placeholder bodies until the shader module arrives.

#include "Engine/graphics/Dx8/DxShader.h"

#include "Engine/graphics/Dx8/DxDev.h"

bool DxGetPass(DxDevice*, uint32_t, uint32_t, uint32_t, DxPassInfo*) { return false; }
uint32_t DxGetPassStageFlags(DxDevice*, uint32_t, uint32_t) { return 0; }
void DxGetPassTexWords(DxDevice*, uint32_t, uint32_t, uint32_t, const uint32_t** a,
                       const uint32_t** b) {
    *a = *b = nullptr;
}
const uint32_t* DxGetPixelProgramUses(DxDevice*, uint32_t, uint32_t* pairCount) {
    *pairCount = 0;
    return nullptr;
}
uint32_t DxGetPassPixelProgram(DxDevice*, uint32_t, uint32_t) { return 0xFFFFFFFFu; }
uint32_t DxPrecacheProgram(DxDevice*, const uint32_t*) { return 7; }
void DxReleaseStageProgram(DxDevice*, uint32_t) {}
void DxReleasePixelShader(DxDevice*, uint32_t) {}
void DxShadReleaseAll(DxDevice*) {}
void DxSetOverlayStates(DxDevice*) {}
void DxResetShadowStates(DxDevice*) {}
void DxShaderDestroy(DxDevice*) {}
