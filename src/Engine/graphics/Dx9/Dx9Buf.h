#pragma once
// Vertex and index data on the Direct3D 9 device. Geometry does not get a
// Direct3D buffer of its own: allocations are carved out of shared 256 KB
// blocks (large ones get a dedicated buffer), static geosets stay resident
// across frames through two caches indexed by id, per-frame data (dynasets,
// CPU-skinned and depth-sorted geosets) is refilled into dynamic buffers that
// restart every frame, and buffers unused for 600 frames are dropped.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Dx9/Dx9Dev.h"
#include "Engine/graphics/DxCommon/GrDxBuf.h"

struct Dx9BufferAlloc;
struct Dx9BufferBlock;
struct Dx9BufferManager;

enum : uint32_t {
    DX9_BUFFER_BLOCK = 262144,
    DX9_BUFFER_DEDICATED = 174762,  // two thirds of a block, rounded down
};

// The Direct3D 9 calls of the shared buffer layer (GrDxBuf.h).
struct Dx9BufApi {
    using Device = Dx9Device;
    using IndexBuffer = IDirect3DIndexBuffer9;
    using VertexBuffer = IDirect3DVertexBuffer9;
    using Alloc = Dx9BufferAlloc;
    using Block = Dx9BufferBlock;
    using Manager = Dx9BufferManager;
    static constexpr uint32_t kBlockSize = DX9_BUFFER_BLOCK;
    static constexpr uint32_t kDedicated = DX9_BUFFER_DEDICATED;
    static constexpr const char* kSource = "Dx9Buffer";
    static int32_t CreateIndexBuffer(Dx9Device* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                     IDirect3DIndexBuffer9** out);
    static int32_t CreateVertexBuffer(Dx9Device* d, uint32_t capacity, uint32_t usage,
                                      uint32_t pool, IDirect3DVertexBuffer9** out);
    static void Evict(Dx9Device* d);
    static int32_t Lock(IDirect3DIndexBuffer9* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags);
    static int32_t Lock(IDirect3DVertexBuffer9* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags);
    static void ForgetInForce(Dx9Device* d, Dx9BufferBlock* b);
    static uint32_t GeosetTarget(uint32_t materialFlags, uint32_t source, uint32_t target);
    // Skinned on the device while the vertex program's bone registers hold the matrices.
    static bool SkinsOnDevice(Dx9Device* d, uint32_t largestMatrixIndex);
    static Dx9BufferAlloc* AllocVertices(Dx9Device* d, uint32_t grFvf, uint32_t count,
                                         bool dynamic);
    static GrDxPaletteProc PaletteSeam();
};

// One allocation: a range of a buffer holding elements of one size.
struct Dx9BufferAlloc : GrDxBufferAlloc<Dx9BufApi> {};
// One Direct3D buffer and its bookkeeping.
struct Dx9BufferBlock : GrDxBufferBlock<Dx9BufApi> {};
struct Dx9BufferManager : GrDxBufferManager<Dx9BufApi> {};

// The outcome of making a geoset or dynaset resident for one draw.
struct Dx9Resident {
    uint32_t preTransformed = 0;
    uint32_t code = 0;
    Dx9BufferAlloc* vertices = nullptr;
    Dx9BufferAlloc* indices = nullptr;
    uint32_t vertexCount = 0;
};

// The stride of an engine vertex format as the device lays it out: 12 bytes
// each for position, normal, tangent, binormal and packed basis, 4 for the
// matrix index and the colour, 8 per texture set up to the highest set bit.
uint32_t Dx9FvfStride(uint32_t grFvf);

// The geometry of an opcode 24 / 23 draw record (52 bytes).
void Dx9MakeGeosetResident(Dx9Device* device, uint32_t materialFlags, const uint32_t* record,
                           Dx9Resident* out);
void Dx9MakeDynasetResident(Dx9Device* device, const uint32_t* record, Dx9Resident* out);

// Bind for a draw (the stream and indices in force live on the device).
void Dx9BindStream(Dx9Device* device, Dx9BufferAlloc* vertices);
void Dx9BindIndices(Dx9Device* device, Dx9BufferAlloc* indices);
// The first element and the element count of an allocation.
void Dx9AllocRange(const Dx9BufferAlloc* alloc, uint32_t* first, uint32_t* count);

// Once per presented frame: releases the frame's records, drops idle
// buffers, restarts dynamic ones, compacts mostly dead static ones.
void Dx9BufferFrame(Dx9Device* device);
// Releases every buffer and both caches (before a reset and at destruction).
void Dx9ReleaseBuffers(Dx9Device* device);
// Release notices of a geoset's indices (id type 4) and vertex block (type 5).
void Dx9ReleaseGeosetIndices(Dx9Device* device, uint32_t geosetId);
void Dx9ReleaseGeosetVertices(Dx9Device* device, uint32_t blockId);

// Allocation steps, exposed for the tests.
Dx9BufferAlloc* Dx9AllocVertices(Dx9Device* device, uint32_t code, uint32_t stride, uint32_t count,
                                 bool dynamic);
Dx9BufferAlloc* Dx9AllocIndices(Dx9Device* device, uint32_t count, bool dynamic);
void* Dx9LockAlloc(Dx9Device* device, Dx9BufferAlloc* alloc);
void Dx9UnlockAlloc(Dx9Device* device, Dx9BufferAlloc* alloc);
void Dx9ReleaseAlloc(Dx9Device* device, Dx9BufferAlloc* alloc);
void Dx9DeferRelease(Dx9Device* device, Dx9BufferAlloc* alloc);
// Creates the device's manager when it has none.
Dx9BufferManager* Dx9BufferManagerGet(Dx9Device* device);

// Sorts the triangles of indices in place by key, farthest (largest) first;
// equal keys by ascending indices. The key of a triangle from the distances
// of its vertices (mode 0x20000 the smallest, else 0x40000 the sum, else
// 0x80000 the largest); an index at or past distanceCount counts as 0.
void Dx9SortTriangles(uint16_t* indices, uint32_t indexCount, const float* distances,
                      uint32_t distanceCount, uint32_t mode);

// Frees the process-wide sort scratch and the logged-once mark.
void Dx9BufShutdown();
