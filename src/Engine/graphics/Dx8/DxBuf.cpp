// Placeholder bodies until the buffer module arrives.

#include "Engine/graphics/Dx8/DxBuf.h"

#include "Engine/graphics/Dx8/DxDev.h"

uint32_t DxFvfFromGrFvf(uint32_t grFvf) { return 0; }
uint32_t DxFvfStride(uint32_t fvf) { return 0; }
void DxMakeGeosetResident(DxDevice*, uint32_t, const uint32_t*, uint32_t*, DxResident* out) {
    *out = DxResident{};
}
void DxMakeDynasetResident(DxDevice*, const uint32_t*, DxResident* out) { *out = DxResident{}; }
void DxBindStream(DxDevice*, DxDrawState*, DxBufferAlloc*) {}
void DxBindIndices(DxDevice*, DxBufferAlloc*, DxBufferAlloc*) {}
void DxAllocRange(const DxBufferAlloc*, uint32_t* first, uint32_t* count) { *first = *count = 0; }
void DxBufferFrame(DxDevice*) {}
void DxReleaseBuffers(DxDevice*) {}
void DxReleaseGeosetIndices(DxDevice*, uint32_t) {}
void DxReleaseGeosetVertices(DxDevice*, uint32_t) {}
void DxBufDestroy(DxDevice*) {}
