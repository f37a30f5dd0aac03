// Placeholder bodies until the executor and device modules arrive.

#include "Engine/graphics/Dx8/DxDev.h"

namespace {
DxHooks g_hooks;
}

void DxSetHooks(const DxHooks* hooks) { g_hooks = hooks ? *hooks : DxHooks{}; }
const DxHooks& DxGetHooks() { return g_hooks; }
uint32_t DxDdiExecute(uint32_t, uint32_t, const uint32_t*) { return 9; }
DxDevice* DxDdiGetDevice(uint32_t) { return nullptr; }
void DxShutdown() {}
void DxCheckResult(HRESULT, const char*, int32_t) {}
void DxSetPsConst(DxDevice*, uint32_t, const float*) {}
void DxSetVsConsts(DxDevice*, uint32_t, uint32_t, const float*) {}
void DxApplyFog(DxDevice*) {}
void DxSetClipPlaneSpace(DxDevice*, const float*, uint32_t) {}
uint32_t DxGetClipPlaneSpace(const DxDevice* device) { return device->clipSpace; }
