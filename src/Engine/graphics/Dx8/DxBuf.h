#pragma once
// Vertex and index buffers of the Direct3D 8 back end: shared blocks and
// dedicated buffers, geoset and dynaset residency, stream and index binding.

#include <cstdint>

struct DxDevice;
struct DxDrawState;
struct DxBufferAlloc;
struct DxBufferManager;

// The Direct3D 8 FVF code and stride of an engine vertex format.
uint32_t DxFvfFromGrFvf(uint32_t grFvf);
uint32_t DxFvfStride(uint32_t fvf);

struct DxResident {
    uint32_t preTransformed = 0;
    uint32_t fvf = 0;
    DxBufferAlloc* vertices = nullptr;
    DxBufferAlloc* indices = nullptr;
    uint32_t vertexCount = 0;
};

// Geoset draw record (24) and dynaset draw record (23) made resident for a draw;
// the geoset may set the item's vertex-shader flag (shader skinning).
void DxMakeGeosetResident(DxDevice* device, uint32_t materialFlags, const uint32_t* record,
                          uint32_t* vertexShaderFlag, DxResident* out);
void DxMakeDynasetResident(DxDevice* device, const uint32_t* record, DxResident* out);
void DxBindStream(DxDevice* device, DxDrawState* state, DxBufferAlloc* vertices);
void DxBindIndices(DxDevice* device, DxBufferAlloc* indices, DxBufferAlloc* vertices);
// First element and element count of an allocation.
void DxAllocRange(const DxBufferAlloc* alloc, uint32_t* first, uint32_t* count);
void DxBufferFrame(DxDevice* device);
void DxReleaseBuffers(DxDevice* device);
void DxReleaseGeosetIndices(DxDevice* device, uint32_t geosetId);
void DxReleaseGeosetVertices(DxDevice* device, uint32_t blockId);
// Frees the device's buffer manager (device destroyed).
void DxBufDestroy(DxDevice* device);
