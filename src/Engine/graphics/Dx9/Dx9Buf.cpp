#include "Engine/graphics/Dx9/Dx9Buf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Dx9/Dx9Decl.h"
#include "Engine/graphics/GrFvf.h"

namespace {

constexpr uint32_t kKindIndex = 0;
constexpr uint32_t kKindVertex = 1;
constexpr uint32_t kSortFlags = 0xE0000;
constexpr uint32_t kCompatNoLockFlags = 0x100;
constexpr uint32_t kCompatCpuSkinning = 0x20000;

struct Dx9BufState {
    Array<float> distances{ArrayStep{64}};
};

Dx9BufState& pState() {
    static Dx9BufState s;
    return s;
}

template <typename T>
T* pOwner(Dx9Link* l) {
    return static_cast<T*>(l->owner);
}

void pCheck(HRESULT hr) {
    if (SUCCEEDED(hr)) return;
    char message[64];
    std::snprintf(message, sizeof message, "!FAILED(result), result = 0x%x",
                  static_cast<unsigned>(hr));
    ASSERTMSG(false, message);
}

void pAssertLive(const Dx9BufferAlloc* a) {
    ASSERTMSG(a != nullptr && a->live == DX9_ALLOC_LIVE, "buffer allocation is not live");
}

void pForgetInForce(Dx9Device* d, Dx9BufferBlock* b) {
    if (b->vertices && d->streamBuffer == b->vertices) {
        d->streamBuffer = nullptr;
        d->streamStride = 0;
    }
    if (b->indices && d->indexBuffer == b->indices) d->indexBuffer = nullptr;
}

void pOrphan(Dx9BufferBlock* b) {
    while (b->ring.Linked()) {
        Dx9BufferAlloc* a = pOwner<Dx9BufferAlloc>(b->ring.next);
        a->owner = nullptr;
        a->ring.Unlink();
    }
}

void pDestroyBuffer(Dx9Device* d, Dx9BufferBlock* b) {
    pForgetInForce(d, b);
    if (b->indices) b->indices->Release();
    if (b->vertices) b->vertices->Release();
    pOrphan(b);
    b->list.Unlink();
    b->klass.Unlink();
    delete b;
}

Dx9BufferBlock* pCreateBuffer(Dx9Device* d, uint32_t kind, uint32_t capacity, bool dynamic) {
    Dx9BufferManager* m = d->buffers;
    auto* b = new Dx9BufferBlock;
    b->list.owner = b;
    b->klass.owner = b;
    b->ring.owner = b;
    b->capacity = capacity;
    b->dynamic = dynamic;
    // Counted as drawn when made: a buffer that no draw has bound yet lives
    // its full idle span instead of dying at the next maintenance.
    b->lastDraw = m->frame;
    b->list.InsertBefore(&m->buffers);
    DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (d->softwareVp) usage |= D3DUSAGE_SOFTWAREPROCESSING;
    const D3DPOOL pools[3] = {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM};
    HRESULT hr = E_FAIL;
    for (uint32_t attempt = 0; attempt < 3; ++attempt) {
        if (attempt == 1) d->d3d->EvictManagedResources();
        if (kind == kKindIndex)
            hr = d->d3d->CreateIndexBuffer(capacity, usage, D3DFMT_INDEX16, pools[attempt],
                                           &b->indices, nullptr);
        else
            hr = d->d3d->CreateVertexBuffer(capacity, usage, 0, pools[attempt], &b->vertices,
                                            nullptr);
        if (SUCCEEDED(hr)) return b;
        b->indices = nullptr;
        b->vertices = nullptr;
        if (hr == D3DERR_DRIVERINTERNALERROR) {
            pDestroyBuffer(d, b);
            d->driverError = true;
            return nullptr;
        }
    }
    pDestroyBuffer(d, b);
    if (hr == E_OUTOFMEMORY) MemOutOfMemory("Dx9Buffer", __LINE__);
    return nullptr;
}

Dx9BufferAlloc* pAlloc(Dx9Device* d, uint32_t kind, uint32_t code, uint32_t elementSize,
                       uint32_t count, bool dynamic) {
    Dx9BufferManager* m = Dx9BufferManagerGet(d);
    uint64_t bytes = uint64_t{elementSize} * count;
    if (elementSize == 0 || bytes > 0x7FFFFFFFu) return nullptr;
    uint32_t size = static_cast<uint32_t>(bytes);
    Dx9BufferAlloc* a;
    if (m->pool.Count()) {
        a = m->pool.Last();
        m->pool.Pop();
    } else {
        a = new Dx9BufferAlloc;
        a->ring.owner = a;
        a->pending.owner = a;
        a->all.owner = a;
    }
    a->owner = nullptr;
    a->code = code;
    a->live = DX9_ALLOC_LIVE;
    a->offset = 0;
    a->taken = 0;
    a->elementSize = elementSize;
    a->size = size;
    a->dynamic = dynamic;
    a->all.InsertBefore(&m->records);
    if (dynamic) a->pending.InsertBefore(&m->pending);

    Dx9BufferBlock* b = nullptr;
    if (size >= DX9_BUFFER_DEDICATED) {
        b = pCreateBuffer(d, kind, size, dynamic);
        if (b) {
            b->klass.InsertBefore(&m->classes[kind][1]);
            a->offset = 0;
            a->taken = size;
            b->live = size;
        }
    } else {
        Dx9Link* head = &m->classes[kind][0];
        for (Dx9Link* l = head->next; l != head && b == nullptr; l = l->next) {
            Dx9BufferBlock* c = pOwner<Dx9BufferBlock>(l);
            if (c->dynamic != dynamic) continue;
            uint32_t pad = (elementSize - c->used % elementSize) % elementSize;
            if (uint64_t{c->capacity} - c->used < uint64_t{size} + pad) continue;
            b = c;
            a->offset = c->used + pad;
            a->taken = size + pad;
            c->used += a->taken;
            c->live += a->taken;
        }
        if (b == nullptr) {
            b = pCreateBuffer(d, kind, DX9_BUFFER_BLOCK, dynamic);
            if (b) {
                b->klass.InsertBefore(head->next);
                a->offset = 0;
                a->taken = size;
                b->used = size;
                b->live = size;
            }
        }
    }
    if (b == nullptr) {
        a->live = DX9_ALLOC_DEAD;
        a->pending.Unlink();
        a->all.Unlink();
        m->pool.Append(a);
        return nullptr;
    }
    a->owner = b;
    a->ring.InsertBefore(&b->ring);
    return a;
}

void pFreeManager(Dx9BufferManager* m) {
    while (m->records.Linked()) {
        Dx9BufferAlloc* a = pOwner<Dx9BufferAlloc>(m->records.next);
        a->all.Unlink();
        a->pending.Unlink();
        a->ring.Unlink();
        delete a;
    }
    for (Dx9BufferAlloc* a : m->pool) delete a;
    m->pool.Free();
    m->indexCache.Free();
    m->vertexCache.Free();
    delete m;
}

// The largest matrix index word of the vertices (the word after the position).
uint32_t pLargestMatrixIndex(const void* vertices, uint32_t grFvf, uint32_t count) {
    uint32_t stride = GrFvfGetStride(grFvf);
    uint32_t at = (grFvf & GR_FVF_POSITION) ? 12 : 0;
    uint32_t largest = 0;
    const auto* p = static_cast<const uint8_t*>(vertices);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index;
        std::memcpy(&index, p + size_t{i} * stride + at, 4);
        largest = std::max(largest, index);
    }
    return largest;
}

void pPerfAdd(Dx9Device* d, uint32_t counter, uint32_t amount) {
    if (d->cb && d->cb->perfAddCounter) d->cb->perfAddCounter(counter, amount);
}

const GrTransform* pPartPalette(Dx9Device* d, uint32_t model, uint32_t part) {
    const GrTransform* palette = nullptr;
    if (d->cb && d->cb->modelGetPartPalette)
        reinterpret_cast<Dx9PartPaletteProc>(d->cb->modelGetPartPalette)(model, part, &palette);
    return palette;
}

// Whether a matrix index stays inside the part's matrices (unknown counts pass).
bool pIndexInPalette(Dx9Device* d, uint32_t model, uint32_t part, uint32_t index) {
    if (!d->cb || !d->cb->modelGetTransforms) return true;
    uint32_t count = 0;
    const float(*matrices)[16] = nullptr;
    d->cb->modelGetTransforms(model, part, &count, &matrices);
    return index < count;
}

// Depth-sorts the triangles of a per-draw index copy (far to near).
void pSortForDraw(Dx9Device* d, const uint32_t* record, uint16_t* indices, uint32_t indexCount,
                  uint32_t vertexCount) {
    // Without the camera's planes (slot 39 unfilled) the draw keeps its order.
    if (indexCount / 3 < 2 || d->cb->cameraGetDepthRows == nullptr) return;
    uint32_t blockCount = 0;
    const void* vertices = nullptr;
    uint32_t fvf = 0;
    d->cb->vertexBlockGet(record[5], &blockCount, &vertices, &fvf);
    const float(*planes)[4] = nullptr;
    d->cb->cameraGetDepthRows(record[6], record[2], record[3], &planes);
    Array<float>& dist = pState().distances;
    uint32_t n = std::min(vertexCount, blockCount);
    dist.Clear();
    dist.GrowCount(n, true);
    if (n) d->cb->vertexPlaneDistances(dist.Data(), vertices, fvf, n, planes);
    Dx9SortTriangles(indices, indexCount, dist.Data(), n, record[7] & kSortFlags);
}

}  // namespace

void Dx9Link::Unlink() {
    prev->next = next;
    next->prev = prev;
    prev = next = this;
}

void Dx9Link::InsertBefore(Dx9Link* at) {
    Unlink();
    prev = at->prev;
    next = at;
    at->prev->next = this;
    at->prev = this;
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

Dx9BufferManager* Dx9BufferManagerGet(Dx9Device* d) {
    if (d->buffers == nullptr) d->buffers = new Dx9BufferManager;
    return d->buffers;
}

Dx9BufferAlloc* Dx9AllocVertices(Dx9Device* d, uint32_t code, uint32_t stride, uint32_t count,
                                 bool dynamic) {
    ASSERTMSG(code != 0, "vertex allocation without a format code");
    return pAlloc(d, kKindVertex, code, stride, count, dynamic);
}

Dx9BufferAlloc* Dx9AllocIndices(Dx9Device* d, uint32_t count, bool dynamic) {
    return pAlloc(d, kKindIndex, 0, 2, count, dynamic);
}

void* Dx9LockAlloc(Dx9Device* d, Dx9BufferAlloc* a) {
    pAssertLive(a);
    Dx9BufferBlock* b = a->owner;
    ASSERTMSG(b != nullptr, "locking an allocation without a buffer");
    uint32_t frame = d->buffers->frame;
    DWORD flags;
    if (d->adapter.compat & kCompatNoLockFlags)
        flags = 0;
    else if (b->dynamic && b->lastLock != frame)
        flags = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;
    else
        flags = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;
    void* p = nullptr;
    HRESULT hr = b->vertices ? b->vertices->Lock(a->offset, a->size, &p, flags)
                             : b->indices->Lock(a->offset, a->size, &p, flags);
    if (hr == D3DERR_DRIVERINTERNALERROR) d->driverError = true;
    if (FAILED(hr)) return nullptr;
    b->lastLock = frame;
    return p;
}

void Dx9UnlockAlloc(Dx9Device*, Dx9BufferAlloc* a) {
    pAssertLive(a);
    Dx9BufferBlock* b = a->owner;
    ASSERTMSG(b != nullptr, "unlocking an allocation without a buffer");
    if (b->vertices)
        b->vertices->Unlock();
    else
        b->indices->Unlock();
}

void Dx9ReleaseAlloc(Dx9Device* d, Dx9BufferAlloc* a) {
    pAssertLive(a);
    if (Dx9BufferBlock* b = a->owner) {
        if (b->capacity == a->taken)
            pDestroyBuffer(d, b);
        else
            b->live -= a->taken;
    }
    a->live = DX9_ALLOC_DEAD;
    a->owner = nullptr;
    a->ring.Unlink();
    a->pending.Unlink();
    a->all.Unlink();
    d->buffers->pool.Append(a);
}

void Dx9DeferRelease(Dx9Device* d, Dx9BufferAlloc* a) {
    pAssertLive(a);
    a->pending.InsertBefore(&d->buffers->pending);
}

void Dx9AllocRange(const Dx9BufferAlloc* a, uint32_t* first, uint32_t* count) {
    pAssertLive(a);
    ASSERTMSG(a->offset % a->elementSize == 0 && a->size % a->elementSize == 0,
              "allocation not a whole number of elements");
    *first = a->offset / a->elementSize;
    *count = a->size / a->elementSize;
}

void Dx9BindStream(Dx9Device* d, Dx9BufferAlloc* a) {
    pAssertLive(a);
    ASSERTMSG(d->buffers != nullptr, "binding without a buffer manager");
    Dx9BufferBlock* b = a->owner;
    ASSERTMSG(b != nullptr, "binding an allocation without a buffer");
    ASSERTMSG(a->code != 0, "vertex allocation without a format code");
    ASSERTMSG(b->vertices != nullptr, "stream bound from a buffer without vertices");
    b->lastDraw = d->buffers->frame;
    b->list.InsertBefore(&d->buffers->buffers);
    if (b->vertices != d->streamBuffer || a->elementSize != d->streamStride) {
        pCheck(d->d3d->SetStreamSource(0, b->vertices, 0, a->elementSize));
        d->streamBuffer = b->vertices;
        d->streamStride = a->elementSize;
    }
}

void Dx9BindIndices(Dx9Device* d, Dx9BufferAlloc* a) {
    pAssertLive(a);
    ASSERTMSG(d->buffers != nullptr, "binding without a buffer manager");
    Dx9BufferBlock* b = a->owner;
    ASSERTMSG(b != nullptr, "binding an allocation without a buffer");
    b->lastDraw = d->buffers->frame;
    b->list.InsertBefore(&d->buffers->buffers);
    if (b->indices != d->indexBuffer) {
        pCheck(d->d3d->SetIndices(b->indices));
        d->indexBuffer = b->indices;
    }
}

void Dx9BufferFrame(Dx9Device* d) {
    Dx9BufferManager* m = d->buffers;
    if (m == nullptr) return;
    while (m->pending.Linked()) Dx9ReleaseAlloc(d, pOwner<Dx9BufferAlloc>(m->pending.next));
    for (Dx9Link* l = m->buffers.next; l != &m->buffers;) {
        Dx9BufferBlock* b = pOwner<Dx9BufferBlock>(l);
        l = l->next;
        if (m->frame - b->lastDraw > DX9_BUFFER_MAX_IDLE) {
            pDestroyBuffer(d, b);
        } else if (b->dynamic) {
            b->used = 0;
            b->live = 0;
        } else if (b->used > b->capacity / 4 * 3 && b->live < b->capacity / 4) {
            pOrphan(b);
            b->used = 0;
            b->live = 0;
            void* p = nullptr;
            HRESULT hr = b->vertices ? b->vertices->Lock(0, 0, &p, D3DLOCK_DISCARD)
                                     : b->indices->Lock(0, 0, &p, D3DLOCK_DISCARD);
            if (SUCCEEDED(hr)) {
                if (b->vertices)
                    b->vertices->Unlock();
                else
                    b->indices->Unlock();
            }
        }
    }
    if (++m->frame == 0) m->frame = 1;
}

void Dx9ReleaseBuffers(Dx9Device* d) {
    ASSERTMSG(!d->inBatch, "buffers released inside a draw batch");
    Dx9BufferManager* m = d->buffers;
    d->streamBuffer = nullptr;
    d->streamStride = 0;
    d->indexBuffer = nullptr;
    if (m == nullptr) return;
    while (m->buffers.Linked()) pDestroyBuffer(d, pOwner<Dx9BufferBlock>(m->buffers.next));
    pFreeManager(m);
    d->buffers = nullptr;
}

void Dx9ReleaseGeosetIndices(Dx9Device* d, uint32_t id) {
    Dx9BufferManager* m = d->buffers;
    if (m == nullptr || id >= m->indexCache.Count() || m->indexCache[id].alloc == nullptr) return;
    Dx9DeferRelease(d, m->indexCache[id].alloc);
    m->indexCache[id] = {};
}

void Dx9ReleaseGeosetVertices(Dx9Device* d, uint32_t id) {
    Dx9BufferManager* m = d->buffers;
    if (m == nullptr || id >= m->vertexCache.Count() || m->vertexCache[id].alloc == nullptr) return;
    Dx9DeferRelease(d, m->vertexCache[id].alloc);
    m->vertexCache[id] = {};
}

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
        pAssertLive(ve.alloc);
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
    bool uploadIndices = true;
    Dx9IndexCacheEntry& ie = m->indexCache[geoset];
    if (ie.alloc) {
        pAssertLive(ie.alloc);
        ASSERTMSG(ie.alloc->code == 0, "cached indices with a format code");
        if (ie.alloc->owner == nullptr || perDraw) {
            Dx9DeferRelease(d, ie.alloc);
            ie = {};
        } else {
            out->indices = ie.alloc;
            out->vertexCount = ie.vertexCount;
            uploadIndices = false;
        }
    }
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
            uint32_t largest = pLargestMatrixIndex(data, source, count);
            valid = pIndexInPalette(d, model, part, largest);
            if (!valid)
                LogPrintfA(2, "Geoset %u: matrix index %u beyond its model part's matrices.\n",
                           geoset, largest);
            cpu = (d->adapter.compat & kCompatCpuSkinning) || largest >= d->boneCapacity;
            if (cpu) {
                target &= ~uint32_t{GR_FVF_MATRIX_INDEX};
                palette = pPartPalette(d, model, part);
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
            if (p) {
                d->cb->vertexConvert(p, target, data, source, allocCount, palette);
                Dx9UnlockAlloc(d, a);
            }
            if (!cpu && p) {
                if (d->cb->idSetResident) d->cb->idSetResident(d->id, 5, block);
                m->vertexCache[block] = {a, a->code, out->preTransformed};
            } else if (!cpu) {
                // Not cached: gone after this frame, uploaded again at the next draw.
                Dx9DeferRelease(d, a);
            }
        }
    }

    if (uploadIndices) {
        Array<uint16_t> sorted;
        const uint16_t* source = indices;
        if (perDraw) {
            sorted.Append(indices, indexCount);
            pSortForDraw(d, record, sorted.Data(), indexCount, out->vertexCount);
            source = sorted.Data();
        }
        Dx9BufferAlloc* a = Dx9AllocIndices(d, indexCount, perDraw);
        out->indices = a;
        if (a) {
            void* p = Dx9LockAlloc(d, a);
            if (p) {
                if (indexCount) std::memcpy(p, source, size_t{indexCount} * 2);
                Dx9UnlockAlloc(d, a);
            }
            if (!perDraw && p) {
                if (d->cb->idSetResident) d->cb->idSetResident(d->id, 4, geoset);
                m->indexCache[geoset] = {a, out->vertexCount};
            } else if (!perDraw) {
                Dx9DeferRelease(d, a);
            }
        }
    }

    if (out->vertices) {
        uint32_t first = 0, count = 0;
        Dx9AllocRange(out->vertices, &first, &count);
        pPerfAdd(d, out->preTransformed ? 15 : 14, count);
    }
}

void Dx9MakeDynasetResident(Dx9Device* d, const uint32_t* record, Dx9Resident* out) {
    *out = Dx9Resident{};
    Dx9BufferManagerGet(d);
    const uint32_t dynaset = record[4];
    uint32_t fvf = d->cb->geometryGetFvf(dynaset);
    uint32_t vertexCount = d->cb->geometryGetVertexCount(dynaset);
    out->vertexCount = vertexCount;
    Dx9BufferAlloc* va =
        Dx9AllocVertices(d, Dx9FvfFromGrFvf(fvf), Dx9FvfStride(fvf), vertexCount, true);
    out->vertices = va;
    out->code = va ? va->code : 0;
    void* vp = va ? Dx9LockAlloc(d, va) : nullptr;
    const GrTransform* palette = pPartPalette(d, record[2], record[3]);
    uint32_t indexCount = d->cb->geometryGetIndexCount(dynaset);
    Dx9BufferAlloc* ia = nullptr;
    void* ip = nullptr;
    if (indexCount) {
        ia = Dx9AllocIndices(d, indexCount, true);
        out->indices = ia;
        if (ia) ip = Dx9LockAlloc(d, ia);
    }
    if (vp && (indexCount == 0 || ip))
        d->cb->geometryCopy(vertexCount, vp, fvf, indexCount, static_cast<uint16_t*>(ip), dynaset,
                            record[6], palette, &out->preTransformed, record[7]);
    if (ip) Dx9UnlockAlloc(d, ia);
    if (vp) Dx9UnlockAlloc(d, va);
}

void Dx9SortTriangles(uint16_t* indices, uint32_t indexCount, const float* dist, uint32_t distCount,
                      uint32_t mode) {
    ASSERTMSG(mode & kSortFlags, "triangle sort without a sort mode");
    uint32_t triangles = indexCount / 3;
    if (triangles < 2) return;
    struct Tri {
        float key;
        uint16_t i[3];
    };
    Array<Tri> tris;
    tris.GrowCount(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        Tri& x = tris[t];
        float k[3];
        for (int j = 0; j < 3; ++j) {
            x.i[j] = indices[t * 3 + j];
            // An index past the vertices (model data) sorts as if on the plane.
            k[j] = x.i[j] < distCount ? dist[x.i[j]] : 0.0f;
        }
        if (mode & 0x20000)
            x.key = std::min({k[0], k[1], k[2]});
        else if (mode & 0x40000)
            x.key = k[0] + k[1] + k[2];
        else
            x.key = std::max({k[0], k[1], k[2]});
        if (std::isnan(x.key)) x.key = -INFINITY;  // keeps the order total
    }
    std::sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) {
        if (a.key != b.key) return a.key > b.key;
        if (a.i[0] != b.i[0]) return a.i[0] < b.i[0];
        if (a.i[1] != b.i[1]) return a.i[1] < b.i[1];
        return a.i[2] < b.i[2];
    });
    for (uint32_t t = 0; t < triangles; ++t)
        for (int j = 0; j < 3; ++j) indices[t * 3 + j] = tris[t].i[j];
}

void Dx9BufShutdown() { pState().distances.Free(); }
