/*
 * Supplies vertex and index buffer space to Direct3D 9 draws and binds it. The shared layer
 * GrDxBufLayer does the allocation, locking and residency, and calls back through Dx9BufApi for
 * the device calls and format rules. A draw makes its geometry resident, which yields allocations,
 * and then binds them as stream and indices. The device remembers the buffers in force so that
 * repeated binds cost no call, and each path that frees buffers has to clear that memory.
 */
#include "Engine/graphics/Dx9/Dx9Buf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/GrFvf.h"

namespace {

using Layer = GrDxBufLayer<Dx9BufApi>;

constexpr uint32_t kCompatCpuSkinning = 0x20000;

struct Dx9BufState {
    Array<float> distances{ArrayStep{64}};
    bool writeFaultLogged = false;  // the fault line is logged once per process
};

Dx9BufState& pState() {
    static Dx9BufState s;
    return s;
}

// A write into locked memory under the guard; false (logged once) on a fault.
template <class F>
bool pGuardedWrite(Dx9BufferAlloc* a, bool dynaset, bool vertices, void* p, F&& write) {
    // Geosets and dynasets pass the same flag, so a fault in one also silences the log line for
    // the other.
    return Layer::GuardedWrite(&pState().writeFaultLogged, a, dynaset, vertices, p, write);
}

void pCheck(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    char message[64];
    std::snprintf(message, sizeof message, "!FAILED(result), result = 0x%x",
                  static_cast<unsigned>(hr));
    ASSERTMSG(false, message);
}

}  // namespace

// ---- The Direct3D 9 calls of the shared layer ----------------------------------------

int32_t Dx9BufApi::CreateIndexBuffer(Dx9Device* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                     IDirect3DIndexBuffer9** out) {
    return d->d3d->CreateIndexBuffer(capacity, usage, D3DFMT_INDEX16, static_cast<D3DPOOL>(pool),
                                     out, nullptr);
}

int32_t Dx9BufApi::CreateVertexBuffer(Dx9Device* d, uint32_t capacity, uint32_t usage,
                                      uint32_t pool, IDirect3DVertexBuffer9** out) {
    // The zero is the FVF argument: the buffer itself carries no vertex format, so allocations of
    // different codes do not need different creation calls.
    return d->d3d->CreateVertexBuffer(capacity, usage, 0, static_cast<D3DPOOL>(pool), out, nullptr);
}

void Dx9BufApi::Evict(Dx9Device* d) { d->d3d->EvictManagedResources(); }

int32_t Dx9BufApi::Lock(IDirect3DIndexBuffer9* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags) {
    return b->Lock(offset, size, p, flags);
}

int32_t Dx9BufApi::Lock(IDirect3DVertexBuffer9* b, uint32_t offset, uint32_t size, void** p,
                        uint32_t flags) {
    return b->Lock(offset, size, p, flags);
}

uint32_t Dx9BufApi::GeosetTarget(uint32_t materialFlags, uint32_t source, uint32_t target) {
    // Normal, tangent and binormal travel packed when the material asks for it.
    constexpr uint32_t kBasis = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BINORMAL;
    // A source that already has the packed bit but lacks one of the three vectors keeps its target
    // unchanged. A source with only a plain normal, for example, still switches to the packed
    // form.
    if ((materialFlags & 0x200000) &&
        (!(source & GR_FVF_PACKED_BASIS) || (source & kBasis) == kBasis))
        target = (target & ~kBasis) | GR_FVF_PACKED_BASIS;
    return target;
}

bool Dx9BufApi::SkinsOnDevice(Dx9Device* d, uint32_t largest) {
    // The comparison is strict: with a boneCapacity of 30, a largest value of 29 is skinned on the
    // device and 30 is not.
    return !(d->adapter.compat & kCompatCpuSkinning) && largest < d->boneCapacity;
}

Dx9BufferAlloc* Dx9BufApi::AllocVertices(Dx9Device* d, uint32_t target, uint32_t count,
                                         bool dynamic) {
    return Dx9AllocVertices(d, Dx9FvfFromGrFvf(target), Dx9FvfStride(target), count, dynamic);
}

GrDxPaletteProc Dx9BufApi::PaletteSeam() { return Dx9GetHooks().partPalette; }

// Compares pointers, so it has to run while the block still holds its buffers. If a freed buffer
// stayed recorded, a new one at the same address would look already bound and Dx9BindStream or
// Dx9BindIndices would skip the device call.
void Dx9BufApi::ForgetInForce(Dx9Device* d, Dx9BufferBlock* b) {
    if (b->vertices && d->streamBuffer == b->vertices) {
        d->streamBuffer = nullptr;
        d->streamStride = 0;
    }
    if (b->indices && d->indexBuffer == b->indices) d->indexBuffer = nullptr;
}

// Bytes per vertex of a GR_FVF mask. Only the highest set bit among 8 to 15 counts for texture
// coordinates, at 8 bytes per set up to it. Position, normal, colour and bit 9 give 12 + 12 + 4 +
// 16 = 44.
uint32_t Dx9FvfStride(uint32_t gr) {
    uint32_t stride = 0;
    const uint32_t twelve[] = {GR_FVF_POSITION, GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BINORMAL,
                               GR_FVF_PACKED_BASIS};
    for (uint32_t bit : twelve)
        if (gr & bit) stride += 12;
    if (gr & GR_FVF_MATRIX_INDEX) stride += 4;
    if (gr & GR_FVF_COLOR) stride += 4;
    for (uint32_t h = 15; h >= 8; --h)
        if ((gr >> h) & 1) {
            stride += 8 * (h - 7);
            break;
        }
    return stride;
}

Dx9BufferManager* Dx9BufferManagerGet(Dx9Device* d) { return Layer::ManagerGet(d); }

Dx9BufferAlloc* Dx9AllocVertices(Dx9Device* d, uint32_t code, uint32_t stride, uint32_t count,
                                 bool dynamic) {
    ASSERTMSG(code != 0, "vertex allocation without a format code");
    return Layer::Allocate(d, GRDX_KIND_VERTEX, code, stride, count, dynamic);
}

Dx9BufferAlloc* Dx9AllocIndices(Dx9Device* d, uint32_t count, bool dynamic) {
    // Element size 2 matches the D3DFMT_INDEX16 buffers created above.
    return Layer::Allocate(d, GRDX_KIND_INDEX, 0, 2, count, dynamic);
}

void* Dx9LockAlloc(Dx9Device* d, Dx9BufferAlloc* a) { return Layer::Lock(d, a); }
void Dx9UnlockAlloc(Dx9Device*, Dx9BufferAlloc* a) { Layer::Unlock(a); }
void Dx9ReleaseAlloc(Dx9Device* d, Dx9BufferAlloc* a) { Layer::Release(d, a); }
void Dx9DeferRelease(Dx9Device* d, Dx9BufferAlloc* a) { Layer::Defer(d, a); }

void Dx9AllocRange(const Dx9BufferAlloc* a, uint32_t* first, uint32_t* count) {
    Layer::Range(a, first, count);
}

void Dx9BindStream(Dx9Device* d, Dx9BufferAlloc* a) {
    ASSERTMSG(a != nullptr && a->code != 0, "vertex allocation without a format code");
    Dx9BufferBlock* b = Layer::MarkDrawn(d, a);
    ASSERTMSG(b->vertices != nullptr, "stream bound from a buffer without vertices");
    // The stream always starts at offset 0, so moving between allocations of one buffer with equal
    // element size needs no call. A different size does, even in the same buffer, because the
    // stride is part of the binding.
    if (b->vertices != d->streamBuffer || a->elementSize != d->streamStride) {
        pCheck(d->d3d->SetStreamSource(0, b->vertices, 0, a->elementSize));
        d->streamBuffer = b->vertices;
        d->streamStride = a->elementSize;
    }
}

void Dx9BindIndices(Dx9Device* d, Dx9BufferAlloc* a) {
    Dx9BufferBlock* b = Layer::MarkDrawn(d, a);
    if (b->indices != d->indexBuffer) {
        pCheck(d->d3d->SetIndices(b->indices));
        d->indexBuffer = b->indices;
    }
}

void Dx9BufferFrame(Dx9Device* d) { Layer::Frame(d); }

void Dx9ReleaseBuffers(Dx9Device* d) {
    // Draws of an open batch may still rely on these buffers. The remembered bindings are cleared
    // first, so the next bind after the release sets its buffer again.
    ASSERTMSG(!d->inBatch, "buffers released inside a draw batch");
    d->streamBuffer = nullptr;
    d->streamStride = 0;
    d->indexBuffer = nullptr;
    Layer::ReleaseAll(d);
}

void Dx9ReleaseGeosetIndices(Dx9Device* d, uint32_t id) { Layer::ReleaseGeosetIndices(d, id); }
void Dx9ReleaseGeosetVertices(Dx9Device* d, uint32_t id) { Layer::ReleaseGeosetVertices(d, id); }

void Dx9MakeGeosetResident(Dx9Device* d, uint32_t materialFlags, const uint32_t* record,
                           Dx9Resident* out) {
    *out = Dx9Resident{};
    // The layer reports this through a pointer; the answer is not passed on to the caller.
    bool skinsOnDevice = false;
    // The distance array is scratch space reused by later calls, so nothing may keep a pointer
    // into it.
    Layer::MakeGeosetResident(d, materialFlags, record, pState().distances,
                              &pState().writeFaultLogged, out, &out->code, &skinsOnDevice);
}

void Dx9MakeDynasetResident(Dx9Device* d, const uint32_t* record, Dx9Resident* out) {
    *out = Dx9Resident{};
    Dx9BufferManagerGet(d);
    // Word 4 of the record names the geometry. Its format is used as it stands, without the
    // packing that GeosetTarget can apply, and the stride comes from the same mask as the code.
    const uint32_t fvf = d->cb->geometryGetFvf(record[4]);
    const uint32_t code = Dx9FvfFromGrFvf(fvf);
    ASSERTMSG(code != 0, "vertex allocation without a format code");
    Layer::MakeDynasetResident(d, record, fvf, code, Dx9FvfStride(fvf), Dx9GetHooks().partPalette,
                               &pState().writeFaultLogged, out, &out->code);
}

void Dx9SortTriangles(uint16_t* indices, uint32_t indexCount, const float* dist, uint32_t distCount,
                      uint32_t mode) {
    GrDxSortTriangles(indices, indexCount, dist, distCount, mode);
}

// Frees the scratch array only. The logged flag stays set, which keeps the fault line to one per
// process.
void Dx9BufShutdown() { pState().distances.Free(); }
