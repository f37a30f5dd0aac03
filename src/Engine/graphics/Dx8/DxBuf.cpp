/*
 * Converts engine vertex formats to Direct3D 8 FVF codes and strides, and supplies the Direct3D 8
 * calls through which the shared GrDxBufLayer creates, locks and fills buffers. A draw first makes
 * its geoset or dynaset resident, which yields allocations and an FVF code, then binds the vertex
 * stream and the indices. The device and the draw state remember what is bound so that repeated
 * stream calls can be skipped. Those records must be cleared whenever a block goes away, or a
 * later bind would trust a dead buffer.
 */
#include "Engine/graphics/Dx8/DxBuf.h"

#include <algorithm>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/Dx8/DxDev.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/GrFvf.h"

namespace {

using Layer = GrDxBufLayer<DxBufApi>;

// Pairs engine format bits with the FVF bits they become. An entry matches only when all its
// engine bits are present, so the two-bit 0x3 entry has to precede 0x1: otherwise 0x3 would match
// as a plain position and leave 0x2 over, which fails the final assertion in DxFvfFromGrFvf.
struct FvfMap {
    uint32_t gr;
    uint32_t dx;
};

// Applied in order; a matching entry's engine bits are removed.
const FvfMap kMap[] = {
    {0x3, 0x1006},  // D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4: the weight carries the index
    {0x1, 0x2},     // D3DFVF_XYZ
    {0x4, 0x10},    // D3DFVF_NORMAL
    {0x8, 0x40},    // D3DFVF_DIFFUSE
};

// The per-draw sort scratch of this back end, freed at process exit.
Array<float>& SortScratch() {
    // One array shared by all devices and handed to each geoset residency call; its contents mean
    // nothing between calls.
    static Array<float> s{ArrayStep{64}};
    return s;
}

// This layer logs the fault line once per process.
bool& WriteFaultLogged() {
    // Returned by reference because the shared layer receives its address and keeps the logged
    // state there.
    static bool logged = false;
    return logged;
}

// A write into locked memory under the guard; false on a fault.
template <class F>
bool GuardedWrite(DxBufferAlloc* a, bool dynaset, bool vertices, void* p, F&& write) {
    return Layer::GuardedWrite(&WriteFaultLogged(), a, dynaset, vertices, p, write);
}

void Check(HRESULT hr, int32_t line) { DxCheckResult(hr, "DxBuffer", line); }

}  // namespace

// Example: position, normal and diffuse (0xD) with texture bits 8 and 9 give 0x2, 0x10 and 0x40
// plus 2 << 8, so 0x252. DxFvfStride makes that 12 + 12 + 4 + 16 = 44 bytes.
uint32_t DxFvfFromGrFvf(uint32_t gr) {
    ASSERTMSG(!(gr & 0x70), "tangent, binormal or packed basis in a Direct3D 8 vertex format");
    uint32_t fvf = 0;
    // The texture bits are split off first, since they become a count and not flags; left in, they
    // would trip the leftover check below.
    uint32_t sets = gr & GR_FVF_TEX_MASK;
    gr &= ~GR_FVF_TEX_MASK;
    for (const FvfMap& m : kMap)
        if ((gr & m.gr) == m.gr) {
            fvf |= m.dx;
            gr &= ~m.gr;
        }
    ASSERTMSG(gr == 0, "vertex format bit without a Direct3D 8 form");
    if (sets) {
        // The highest texture bit alone decides the count: bit 8 means one set, bit 9 two, even if
        // bit 8 is clear. The loop ends because sets is not zero.
        uint32_t h = 15;
        while (!((sets >> h) & 1)) --h;
        fvf |= (h - 7) << 8;
    }
    return fvf;
}

uint32_t DxFvfStride(uint32_t fvf) {
    // This flag only says how the last blend weight is read and adds no bytes; left in, it would
    // fail the check at the end.
    fvf &= ~uint32_t{D3DFVF_LASTBETA_UBYTE4};
    uint32_t stride = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case 0:
            break;
        case D3DFVF_XYZ:
            stride += 12;
            break;
        case D3DFVF_XYZB1:
            // Three position floats and the 4-byte weight that carries the matrix index.
            stride += 16;
            break;
        default:
            ASSERTMSG(false, "Direct3D 8 position kind without a stride");
    }
    if (fvf & D3DFVF_NORMAL) stride += 12;
    if (fvf & D3DFVF_DIFFUSE) stride += 4;
    // 8 bytes per set is two floats, the default coordinate size. Codes that ask for another size
    // have bits outside the mask below and are rejected.
    stride += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    ASSERTMSG(!(fvf & ~uint32_t{D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
                                D3DFVF_TEXCOUNT_MASK}),
              "Direct3D 8 FVF bit without a stride");
    return stride;
}

// ---- The Direct3D 8 calls of the shared layer ----------------------------------------

int32_t DxBufApi::CreateIndexBuffer(DxDevice* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                    IDirect3DIndexBuffer8** out) {
    // 16-bit indices agree with the element size of 2 in DxAllocIndices.
    return d->d3d->CreateIndexBuffer(capacity, usage, D3DFMT_INDEX16, static_cast<D3DPOOL>(pool),
                                     out);
}

int32_t DxBufApi::CreateVertexBuffer(DxDevice* d, uint32_t capacity, uint32_t usage, uint32_t pool,
                                     IDirect3DVertexBuffer8** out) {
    // The FVF argument is 0 so that the buffer is not tied to one format: format and stride belong
    // to each allocation.
    return d->d3d->CreateVertexBuffer(capacity, usage, 0, static_cast<D3DPOOL>(pool), out);
}

// A count of 0 asks Direct3D to discard all managed resources from video memory.
void DxBufApi::Evict(DxDevice* d) { d->d3d->ResourceManagerDiscardBytes(0); }

int32_t DxBufApi::Lock(IDirect3DIndexBuffer8* b, uint32_t offset, uint32_t size, void** p,
                       uint32_t flags) {
    // Direct3D 8 returns a BYTE pointer where the shared layer expects void, hence the local. The
    // result goes back unchecked for the caller to judge.
    BYTE* bytes = nullptr;
    HRESULT hr = b->Lock(offset, size, &bytes, flags);
    *p = bytes;
    return hr;
}

int32_t DxBufApi::Lock(IDirect3DVertexBuffer8* b, uint32_t offset, uint32_t size, void** p,
                       uint32_t flags) {
    BYTE* bytes = nullptr;
    HRESULT hr = b->Lock(offset, size, &bytes, flags);
    *p = bytes;
    return hr;
}

uint32_t DxBufApi::GeosetTarget(uint32_t, uint32_t, uint32_t target) {
    // Tangent, binormal and packed basis cannot reach a Direct3D 8 device.
    return target & ~uint32_t{GR_FVF_TANGENT | GR_FVF_BINORMAL | GR_FVF_PACKED_BASIS};
}

bool DxBufApi::SkinsOnDevice(DxDevice* d, uint32_t largest) {
    // The limit is exclusive: a largest index of 6, seven matrices, still skins on the device,
    // while 7 goes to the processor.
    return (d->adapter.caps & DX_CAP_VS_11) && !(d->adapter.compat & DX_COMPAT_CPU_SKINNING) &&
           largest < DX_SHADER_SKIN_LIMIT;
}

// Takes an engine format and converts it, unlike DxAllocVertices, which expects a finished FVF
// code.
DxBufferAlloc* DxBufApi::AllocVertices(DxDevice* d, uint32_t target, uint32_t count, bool dynamic) {
    return DxAllocVertices(d, DxFvfFromGrFvf(target), count, dynamic);
}

GrDxPaletteProc DxBufApi::PaletteSeam() { return DxGetHooks().partPalette; }

// Drops a block from the binding records. Without this, a new buffer created at the same address
// would compare equal in DxBindStream and never be set. The null tests keep a block that lacks one
// buffer kind from matching an empty record.
void DxBufApi::ForgetInForce(DxDevice* d, DxBufferBlock* b) {
    if (b->vertices && d->draw.vertexBuffer == b->vertices) {
        d->draw.vertexBuffer = nullptr;
        d->draw.stride = 0;
    }
    if (b->vertices && d->streamBuffer == b->vertices) {
        d->streamBuffer = nullptr;
        d->streamStride = 0;
    }
    if (b->indices && d->indexBuffer == b->indices) d->indexBuffer = nullptr;
}

// ---- Allocation ---------------------------------------------------------------------

DxBufferAlloc* DxAllocVertices(DxDevice* d, uint32_t fvf, uint32_t count, bool dynamic) {
    // Code 0 marks index allocations, and DxBindStream refuses it.
    ASSERTMSG(fvf != 0, "vertex allocation without an FVF code");
    return Layer::Allocate(d, GRDX_KIND_VERTEX, fvf, DxFvfStride(fvf), count, dynamic);
}

DxBufferAlloc* DxAllocIndices(DxDevice* d, uint32_t count, bool dynamic) {
    return Layer::Allocate(d, GRDX_KIND_INDEX, 0, 2, count, dynamic);
}

void* DxLockAlloc(DxDevice* d, DxBufferAlloc* a) { return Layer::Lock(d, a); }
void DxUnlockAlloc(DxBufferAlloc* a) { Layer::Unlock(a); }
void DxReleaseAlloc(DxDevice* d, DxBufferAlloc* a) { Layer::Release(d, a); }

void DxAllocRange(const DxBufferAlloc* a, uint32_t* first, uint32_t* count) {
    Layer::Range(a, first, count);
}

// ---- Binding ------------------------------------------------------------------------

void DxBindStream(DxDevice* d, DxDrawState* state, DxBufferAlloc* a) {
    ASSERTMSG(a != nullptr && a->code != 0, "vertex allocation without an FVF code");
    // Marked as drawn even when the stream is already set, because the call below may be skipped.
    DxBufferBlock* b = Layer::MarkDrawn(d, a);
    ASSERTMSG(b->vertices != nullptr, "stream bound from a buffer without vertices");
    // The stride is compared too: allocations of different formats can share one buffer, so going
    // from 32 to 44 bytes needs a new call. The state passed in and the device's own record are
    // updated together.
    if (state->vertexBuffer != b->vertices || state->stride != a->elementSize) {
        Check(d->d3d->SetStreamSource(0, b->vertices, a->elementSize), __LINE__);
        state->vertexBuffer = b->vertices;
        state->stride = a->elementSize;
        d->streamBuffer = b->vertices;
        d->streamStride = a->elementSize;
    }
}

void DxBindIndices(DxDevice* d, DxBufferAlloc* indices, DxBufferAlloc* vertices) {
    // The vertex allocation is only checked here; DxBindStream is what marks it as drawn.
    Layer::AssertLive(vertices);
    ASSERTMSG(vertices->owner != nullptr, "binding an allocation without a buffer");
    // The offset is in bytes and becomes a base vertex by division: 880 with a stride of 44 gives
    // 20. A remainder would be cut off and shift every vertex of the draw.
    ASSERTMSG(vertices->offset % vertices->elementSize == 0,
              "vertex allocation not at a whole vertex");
    DxBufferBlock* b = Layer::MarkDrawn(d, indices);
    // The base vertex travels with the indices: set for every indexed draw.
    Check(d->d3d->SetIndices(b->indices, vertices->offset / vertices->elementSize), __LINE__);
    d->indexBuffer = b->indices;
}

// ---- Frame, release -----------------------------------------------------------------

void DxBufferFrame(DxDevice* d) { Layer::Frame(d); }

void DxReleaseBuffers(DxDevice* d) {
    // A batch relies on the buffers it has bound, so they may not vanish in the middle of it.
    ASSERTMSG(!d->inBatch, "buffers released inside a draw batch");
    Layer::ReleaseAll(d);
    // With the records cleared, the next DxBindStream on this state finds a difference and sets
    // its stream again.
    d->draw.fvf = 0;
    d->draw.vertexBuffer = nullptr;
    d->draw.stride = 0;
    d->streamBuffer = nullptr;
    d->streamStride = 0;
    d->indexBuffer = nullptr;
}

void DxBufDestroy(DxDevice* d) {
    Layer::ReleaseAll(d);
    d->streamBuffer = nullptr;
    d->streamStride = 0;
    d->indexBuffer = nullptr;
}

void DxReleaseGeosetIndices(DxDevice* d, uint32_t id) { Layer::ReleaseGeosetIndices(d, id); }
// The id here is a vertex block id, not a geoset id as in the function above.
void DxReleaseGeosetVertices(DxDevice* d, uint32_t id) { Layer::ReleaseGeosetVertices(d, id); }

// ---- Residency ----------------------------------------------------------------------

void DxMakeGeosetResident(DxDevice* d, uint32_t materialFlags, const uint32_t* record,
                          uint32_t* vertexShaderFlag, DxResident* out) {
    *out = DxResident{};
    // The item's flag is only ever raised, never cleared, so the caller must initialize it.
    bool skinsOnDevice = false;
    Layer::MakeGeosetResident(d, materialFlags, record, SortScratch(), &WriteFaultLogged(), out,
                              &out->fvf, &skinsOnDevice);
    if (skinsOnDevice) *vertexShaderFlag = 1;
}

void DxMakeDynasetResident(DxDevice* d, const uint32_t* record, DxResident* out) {
    *out = DxResident{};
    Layer::ManagerGet(d);
    // The format is used unmasked, unlike the geoset path with its GeosetTarget: tangent, binormal
    // or packed basis bits would stop in DxFvfFromGrFvf.
    const uint32_t gr = d->cb->geometryGetFvf(record[4]);
    const uint32_t fvf = DxFvfFromGrFvf(gr);
    ASSERTMSG(fvf != 0, "vertex allocation without an FVF code");
    // Gets both forms of the format, the engine bits and the FVF code with its stride.
    Layer::MakeDynasetResident(d, record, gr, fvf, DxFvfStride(fvf), DxGetHooks().partPalette,
                               &WriteFaultLogged(), out, &out->fvf);
}
