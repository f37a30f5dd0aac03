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

constexpr uint32_t kSortFlags = GRDX_SORT_FLAGS;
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

void Dx9BufApi::ForgetInForce(Dx9Device* d, Dx9BufferBlock* b) {
    if (b->vertices && d->streamBuffer == b->vertices) {
        d->streamBuffer = nullptr;
        d->streamStride = 0;
    }
    if (b->indices && d->indexBuffer == b->indices) d->indexBuffer = nullptr;
}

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
    Dx9BufferManager* m = Dx9BufferManagerGet(d);
    const uint32_t model = record[2], part = record[3], geoset = record[4], block = record[5];
    const uint32_t drawFlags = record[7];
    m->vertexCache.GrowCount(block + 1, true);
    m->indexCache.GrowCount(geoset + 1, true);

    bool uploadVertices = true;
    Dx9VertexCacheEntry& ve = m->vertexCache[block];
    if (ve.alloc) {
        Layer::AssertLive(ve.alloc);
        ASSERTMSG(ve.alloc->code != 0, "cached vertices without a format code");
        if (ve.alloc->owner == nullptr) {
            Dx9DeferRelease(d, ve.alloc);
            ve = {};
        } else {
            out->vertices = ve.alloc;
            out->code = ve.code;
            out->preTransformed = ve.preTransformed;
            uploadVertices = false;
        }
    }
    const bool perDraw = (drawFlags & kSortFlags) != 0;
    bool uploadIndices = !Layer::ReuseIndices(d, m->indexCache[geoset], perDraw, out);
    uint32_t indexCount = 0;
    const uint16_t* indices = nullptr;
    if (uploadVertices || uploadIndices) {
        uint32_t vertexCount = 0;
        d->cb->geosetGetIndices(geoset, &indexCount, &indices, &vertexCount);
        out->vertexCount = vertexCount;
    }

    if (uploadVertices) {
        uint32_t count = 0;
        const void* data = nullptr;
        uint32_t source = 0;
        d->cb->vertexBlockGet(block, &count, &data, &source);
        uint32_t target = source;
        if ((materialFlags & 0x80000) && !(source & GR_FVF_COLOR)) target |= GR_FVF_NORMAL;
        if (materialFlags & 0x100000) target |= GR_FVF_NORMAL;
        if ((materialFlags & 0x200000) &&
            (!(source & GR_FVF_PACKED_BASIS) || (source & 0x34) == 0x34))
            target = (target & ~0x34u) | GR_FVF_PACKED_BASIS;
        bool cpu = false;
        const GrTransform* palette = nullptr;
        bool valid = true;
        if (target & GR_FVF_MATRIX_INDEX) {
            // The largest index of all vertices decides, and it must name a
            // matrix of the part: the indices come from model data.
            uint32_t largest = GrDxLargestMatrixIndex(data, source, count);
            valid = GrDxIndexInPalette(d->cb, model, part, largest);
            if (!valid)
                LogPrintfA(2, "Geoset %u: matrix index %u beyond its model part's matrices.\n",
                           geoset, largest);
            cpu = (d->adapter.compat & kCompatCpuSkinning) || largest >= d->boneCapacity;
            if (cpu) {
                target &= ~uint32_t{GR_FVF_MATRIX_INDEX};
                palette = GrDxPartPalette(Dx9GetHooks().partPalette, d->cb, model, part);
            }
        }
        // The index block's vertex count may not exceed the vertex block's.
        uint32_t allocCount = cpu ? std::min(out->vertexCount, count) : count;
        Dx9BufferAlloc* a = nullptr;
        if (valid)
            a = Dx9AllocVertices(d, Dx9FvfFromGrFvf(target), Dx9FvfStride(target), allocCount, cpu);
        out->vertices = a;
        out->code = a ? a->code : 0;
        out->preTransformed = (source & GR_FVF_MATRIX_INDEX) && !(target & GR_FVF_MATRIX_INDEX);
        if (a) {
            void* p = Dx9LockAlloc(d, a);
            bool written = false;
            if (p) {
                written = pGuardedWrite(a, false, true, p, [&] {
                    d->cb->vertexConvert(p, target, data, source, allocCount, palette);
                });
                Dx9UnlockAlloc(d, a);
            }
            if (!cpu && written) {
                if (d->cb->idSetResident) d->cb->idSetResident(d->id, 5, block);
                m->vertexCache[block] = {a, a->code, out->preTransformed};
            } else if (!cpu) {
                // Not cached: gone after this frame, uploaded again at the next draw.
                Dx9DeferRelease(d, a);
            }
        }
    }

    if (uploadIndices)
        Layer::UploadIndices(d, record, indices, indexCount, perDraw, pState().distances,
                             &pState().writeFaultLogged, out);
    Layer::CountVertices(d, *out);
}

void Dx9MakeDynasetResident(Dx9Device* d, const uint32_t* record, Dx9Resident* out) {
    *out = Dx9Resident{};
    Dx9BufferManagerGet(d);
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

void Dx9BufShutdown() { pState().distances.Free(); }
