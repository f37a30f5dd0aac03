#pragma once
// Vertex and index buffers of the Direct3D 8 back end: the shared buffer
// layer (GrDxBuf.h) over Direct3D 8 buffers with 1 MB blocks, Direct3D 8 FVF
// codes, geoset and dynaset residency, stream and index binding. Indexed
// draws set their indices every time, since the base vertex travels with
// SetIndices in Direct3D 8.

#include <cstdint>

#include "Engine/graphics/DxCommon/GrDxBuf.h"

struct DxDevice;
struct DxDrawState;
struct DxBufferAlloc;
struct DxBufferBlock;
struct DxBufferManager;
struct IDirect3DIndexBuffer8;
struct IDirect3DVertexBuffer8;

// The Direct3D 8 FVF code and stride of an engine vertex format.
uint32_t DxFvfFromGrFvf(uint32_t grFvf);
uint32_t DxFvfStride(uint32_t fvf);

enum : uint32_t {
    DX_BUFFER_BLOCK = 1048576,
    DX_BUFFER_DEDICATED = 524288,  // half a block and more: a buffer of its own
    DX_SHADER_SKIN_LIMIT = 7,      // matrix indices below it skin in the vertex shader
};

struct DxBufApi {
    using Device = DxDevice;
    using IndexBuffer = IDirect3DIndexBuffer8;
    using VertexBuffer = IDirect3DVertexBuffer8;
    using Alloc = DxBufferAlloc;
    using Block = DxBufferBlock;
    using Manager = DxBufferManager;
    static constexpr uint32_t kBlockSize = DX_BUFFER_BLOCK;
    static constexpr uint32_t kDedicated = DX_BUFFER_DEDICATED;
    static constexpr const char* kSource = "DxBuffer";
    static int32_t CreateIndexBuffer(DxDevice* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                     IDirect3DIndexBuffer8** out);
    static int32_t CreateVertexBuffer(DxDevice* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                      IDirect3DVertexBuffer8** out);
    static void Evict(DxDevice* d);
    static int32_t Lock(IDirect3DIndexBuffer8* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags);
    static int32_t Lock(IDirect3DVertexBuffer8* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags);
    static void ForgetInForce(DxDevice* d, DxBufferBlock* b);
    static uint32_t GeosetTarget(uint32_t materialFlags, uint32_t source, uint32_t target);
    // Vertex shader 1.1 skins up to DX_SHADER_SKIN_LIMIT matrices.
    static bool SkinsOnDevice(DxDevice* d, uint32_t largestMatrixIndex);
    static DxBufferAlloc* AllocVertices(DxDevice* d, uint32_t grFvf, uint32_t count, bool dynamic);
    static GrDxPaletteProc PaletteSeam();
};

struct DxBufferAlloc : GrDxBufferAlloc<DxBufApi> {};
struct DxBufferBlock : GrDxBufferBlock<DxBufApi> {};
struct DxBufferManager : GrDxBufferManager<DxBufApi> {};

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

// Allocation steps, exposed for the tests.
DxBufferAlloc* DxAllocVertices(DxDevice* device, uint32_t fvf, uint32_t count, bool dynamic);
DxBufferAlloc* DxAllocIndices(DxDevice* device, uint32_t count, bool dynamic);
void* DxLockAlloc(DxDevice* device, DxBufferAlloc* alloc);
void DxUnlockAlloc(DxBufferAlloc* alloc);
void DxReleaseAlloc(DxDevice* device, DxBufferAlloc* alloc);
