// Placeholder bodies until the vertex shader module arrives.

#include "Engine/graphics/Dx8/DxVs.h"

#include "Engine/graphics/Dx8/DxDev.h"

uint32_t DxSelectVertexShader(DxDevice*, DxDrawState*, uint32_t, uint32_t, uint32_t, uint32_t) {
    return 0;
}
void DxSetVsReg1(DxDevice*, uint32_t, const float*) {}
void DxSetVsReg3(DxDevice*, uint32_t, const float*) {}
void DxSetVsReg4(DxDevice*, uint32_t, const float*) {}
void DxUploadVsConsts(DxDevice*, DxDrawState*) {}
void DxUploadPsConsts(DxDevice*, uint32_t, uint32_t, uint32_t, const uint32_t*, uint32_t) {}
void DxReleaseVertexProgram(DxDevice*, uint32_t) {}
void DxVsReleaseAll(DxDevice*) {}
void DxVsResetConsts(DxDevice*) {}
void DxVsDestroy(DxDevice*) {}
