#pragma once
// The buffer layer that the Direct3D 9 and 8 back ends share. Geometry gets
// no Direct3D buffer of its own: allocation records are carved out of shared
// blocks (large ones get a dedicated buffer), dynamic buffers restart every
// frame, static blocks that are mostly dead are compacted, and buffers no
// draw has bound for 600 frames are dropped.
//
// GrDxBufLayer<Api> holds the bodies; each back end instantiates it with a
// traits struct that names its types and wraps its few Direct3D calls:
//
//   struct Dx9BufApi {
//       using Device = Dx9Device;  using IndexBuffer = IDirect3DIndexBuffer9;
//       using VertexBuffer = IDirect3DVertexBuffer9;
//       using Alloc = Dx9BufferAlloc; using Block = Dx9BufferBlock;
//       using Manager = Dx9BufferManager;
//       static constexpr uint32_t kBlockSize = ..., kDedicated = ...;
//       static constexpr const char* kSource = "Dx9Buffer";
//       static int32_t CreateIndexBuffer(Device*, capacity, usage, pool, IndexBuffer**);
//       static int32_t CreateVertexBuffer(Device*, capacity, usage, pool, VertexBuffer**);
//       static void Evict(Device*);   // between the first and second attempt
//       static int32_t Lock(IndexBuffer* or VertexBuffer*, offset, size, void**, flags);
//       static void ForgetInForce(Device*, Block*);  // a buffer about to be destroyed
//       // The geoset upload's version rules (GrDxGeosetApi):
//       static uint32_t GeosetTarget(uint32_t materialFlags, uint32_t source, uint32_t target);
//       static bool SkinsOnDevice(Device*, uint32_t largestMatrixIndex);
//       static Alloc* AllocVertices(Device*, uint32_t engineFormat, uint32_t count, bool dynamic);
//       static GrDxPaletteProc PaletteSeam();
//   };
//
// The device record must carry `buffers` (Manager*), `softwareVp`,
// `driverError`, `inBatch` and `adapter.compat`. Nothing here includes a
// Direct3D header: the numbers below are the published values, the same in
// both versions.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/GrDdi.h"
#include "Engine/graphics/GrFvf.h"

// Intrusive doubly linked list node; a list is a sentinel node.
struct GrDxLink {
    GrDxLink* prev = this;
    GrDxLink* next = this;
    void* owner = nullptr;
    GrDxLink() = default;
    GrDxLink(const GrDxLink&) = delete;
    GrDxLink& operator=(const GrDxLink&) = delete;
    bool Linked() const { return next != this; }
    void Unlink() {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
    // Links this node just before at (at the end when at is a sentinel).
    void InsertBefore(GrDxLink* at) {
        Unlink();
        prev = at->prev;
        next = at;
        at->prev->next = this;
        at->prev = this;
    }
};

enum : uint32_t {
    GRDX_ALLOC_LIVE = 0xbffbb0f0u,
    GRDX_ALLOC_DEAD = 0xdeadbeefu,
    GRDX_BUFFER_MAX_IDLE = 600,  // frames a buffer may go undrawn
    GRDX_KIND_INDEX = 0,
    GRDX_KIND_VERTEX = 1,
    GRDX_SORT_FLAGS = 0xE0000,  // draw flags asking for depth-sorted triangles
};

// Published Direct3D values the layer uses (equal in versions 8 and 9).
namespace IGrDx {
constexpr uint32_t kUsageWriteOnly = 0x8;
constexpr uint32_t kUsageSoftware = 0x10;
constexpr uint32_t kUsageDynamic = 0x200;
constexpr uint32_t kPoolDefault = 0;
constexpr uint32_t kPoolSystemMem = 2;
constexpr uint32_t kLockNoOverwrite = 0x1000;
constexpr uint32_t kLockDiscard = 0x2000;
constexpr uint32_t kLockNoSysLock = 0x800;
constexpr int32_t kDriverInternalError = static_cast<int32_t>(0x88760827u);
constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr uint32_t kCompatNoLockFlags = 0x100;
}  // namespace IGrDx

// One allocation: a range of a buffer holding elements of one size.
template <class Api>
struct GrDxBufferAlloc {
    GrDxLink ring;                         // in the owner's ring
    typename Api::Block* owner = nullptr;  // none once orphaned
    uint32_t code = 0;                     // the back end's vertex format code; 0 for indices
    uint32_t live = GRDX_ALLOC_LIVE;
    uint32_t offset = 0;
    uint32_t taken = 0;  // size plus alignment padding
    uint32_t elementSize = 0;
    uint32_t size = 0;
    bool dynamic = false;
    GrDxLink pending;  // in the pending-release list
    GrDxLink all;      // in the manager's record list
};

// One Direct3D buffer and its bookkeeping.
template <class Api>
struct GrDxBufferBlock {
    typename Api::IndexBuffer* indices = nullptr;
    typename Api::VertexBuffer* vertices = nullptr;
    uint32_t used = 0;
    uint32_t live = 0;
    bool dynamic = false;
    GrDxLink list;   // in the manager's buffer list (least recently drawn first)
    GrDxLink klass;  // in its size-class list
    uint32_t lastDraw = 0;
    uint32_t lastLock = 0;
    uint32_t capacity = 0;
    GrDxLink ring;  // sentinel of the records placed in it
};

template <class Api>
struct GrDxIndexCacheEntry {
    typename Api::Alloc* alloc;
    uint32_t vertexCount;
};

// The cached vertices of a vertex block; skinsOnDevice: skinned by the
// device's vertex processing (a skinned block that is not is never cached).
template <class Api>
struct GrDxVertexCacheEntry {
    typename Api::Alloc* alloc;
    uint32_t code;
    uint32_t preTransformed;
    uint32_t skinsOnDevice;
};

template <class Api>
struct GrDxBufferManager {
    GrDxLink records;
    GrDxLink buffers;
    GrDxLink classes[2][2];  // [0 index, 1 vertex][size class]
    GrDxLink pending;
    uint32_t frame = 1;
    Array<typename Api::Alloc*> pool;
    Array<GrDxIndexCacheEntry<Api>> indexCache;    // by geoset id
    Array<GrDxVertexCacheEntry<Api>> vertexCache;  // by vertex block id
};

// ---- Portable helpers (GrDxBuf.cpp) ----------------------------------------------------

// Sorts the triangles of indices in place by key, farthest (largest) first;
// equal keys by ascending indices. The key of a triangle from the distances
// of its vertices (mode 0x20000 the smallest, else 0x40000 the sum, else
// 0x80000 the largest); an index at or past distanceCount counts as 0.
void GrDxSortTriangles(uint16_t* indices, uint32_t indexCount, const float* distances,
                       uint32_t distanceCount, uint32_t mode);
// Depth-sorts a per-draw index copy of an opcode 24 record (far to near),
// using scratch for the per-vertex distances. Without the camera's planes
// (slot 39 unfilled) the order is kept.
void GrDxSortForDraw(const DdiCallbacks* cb, const uint32_t* record, uint16_t* indices,
                     uint32_t indexCount, uint32_t vertexCount, Array<float>& scratch);
// The largest matrix index word of the vertices (the word after the position).
uint32_t GrDxLargestMatrixIndex(const void* vertices, uint32_t grFvf, uint32_t count);
// Whether a matrix index names a matrix of the model part (unknown counts pass).
bool GrDxIndexInPalette(const DdiCallbacks* cb, uint32_t model, uint32_t part, uint32_t index);
// Hands out the bone matrices of a model part.
using GrDxPaletteProc = void (*)(uint32_t modelId, uint32_t part, const GrTransform** palette);
// The bone matrices of a model part: from the back end's palette seam when
// it has one, else from the model module (DdiModelGetPartPalette) when the
// device was made with the engine's callback table; null otherwise (a table
// of the tests has no models behind it).
const GrTransform* GrDxPartPalette(GrDxPaletteProc seam, const DdiCallbacks* cb, uint32_t model,
                                   uint32_t part);
// Where an allocation of size bytes fits at the end of a shared block's used
// bytes, aligned to its element size: false when the block lacks the room.
bool GrDxBlockPlace(uint32_t capacity, uint32_t used, uint32_t elementSize, uint32_t size,
                    uint32_t* offset, uint32_t* taken);

// ---- The shared layer ------------------------------------------------------------------

// The traits contract of the buffer layer (the example above): a missing or
// mistyped member fails the instantiation with its name.
template <class Api>
concept GrDxBufApi = requires(typename Api::Device* d, typename Api::Block* b,
                              typename Api::IndexBuffer* ib, typename Api::VertexBuffer* vb,
                              typename Api::IndexBuffer** ibOut, typename Api::VertexBuffer** vbOut,
                              uint32_t u, void** p) {
    typename Api::Device;
    typename Api::IndexBuffer;
    typename Api::VertexBuffer;
    typename Api::Alloc;
    typename Api::Block;
    typename Api::Manager;
    { Api::kBlockSize } -> std::convertible_to<uint32_t>;
    { Api::kDedicated } -> std::convertible_to<uint32_t>;
    { Api::kSource } -> std::convertible_to<const char*>;
    { Api::CreateIndexBuffer(d, u, u, u, ibOut) } -> std::convertible_to<int32_t>;
    { Api::CreateVertexBuffer(d, u, u, u, vbOut) } -> std::convertible_to<int32_t>;
    Api::Evict(d);
    { Api::Lock(ib, u, u, p, u) } -> std::convertible_to<int32_t>;
    { Api::Lock(vb, u, u, p, u) } -> std::convertible_to<int32_t>;
    Api::ForgetInForce(d, b);
};

// The version rules of the geoset upload: the vertex format the device takes
// for a block (after the shared normal rules), whether skinned vertices stay
// on the device, the allocation for a format, the bone matrix seam.
template <class Api>
concept GrDxGeosetApi = GrDxBufApi<Api> &&
    requires(typename Api::Device* d, uint32_t u, bool dynamic) {
    { Api::GeosetTarget(u, u, u) } -> std::convertible_to<uint32_t>;
    { Api::SkinsOnDevice(d, u) } -> std::convertible_to<bool>;
    { Api::AllocVertices(d, u, u, dynamic) } -> std::convertible_to<typename Api::Alloc*>;
    { Api::PaletteSeam() } -> std::convertible_to<GrDxPaletteProc>;
};

template <GrDxBufApi Api>
struct GrDxBufLayer {
    using Device = typename Api::Device;
    using Alloc = typename Api::Alloc;
    using Block = typename Api::Block;
    using Manager = typename Api::Manager;

    static void AssertLive(const Alloc* a) {
        ASSERTMSG(a != nullptr && a->live == GRDX_ALLOC_LIVE, "buffer allocation is not live");
    }

    static Manager* ManagerGet(Device* d) {
        if (d->buffers == nullptr) d->buffers = new Manager;
        return d->buffers;
    }

    static void Orphan(Block* b) {
        while (b->ring.Linked()) {
            auto* a = static_cast<Alloc*>(b->ring.next->owner);
            a->owner = nullptr;
            a->ring.Unlink();
        }
    }

    static void DestroyBuffer(Device* d, Block* b) {
        Api::ForgetInForce(d, b);
        if (b->indices) b->indices->Release();
        if (b->vertices) b->vertices->Release();
        Orphan(b);
        b->list.Unlink();
        b->klass.Unlink();
        delete b;
    }

    // Three attempts: the default pool, the default pool after evicting
    // managed resources, system memory.
    static Block* CreateBuffer(Device* d, uint32_t kind, uint32_t capacity, bool dynamic) {
        Manager* m = d->buffers;
        auto* b = new Block;
        b->list.owner = b;
        b->klass.owner = b;
        b->ring.owner = b;
        b->capacity = capacity;
        b->dynamic = dynamic;
        // Counted as drawn when made: a buffer that no draw has bound yet
        // lives its full idle span instead of dying at the next maintenance.
        b->lastDraw = m->frame;
        b->list.InsertBefore(&m->buffers);
        uint32_t usage = IGrDx::kUsageWriteOnly | IGrDx::kUsageDynamic;
        if (d->softwareVp) usage |= IGrDx::kUsageSoftware;
        const uint32_t pools[3] = {IGrDx::kPoolDefault, IGrDx::kPoolDefault, IGrDx::kPoolSystemMem};
        int32_t hr = -1;
        for (uint32_t attempt = 0; attempt < 3; ++attempt) {
            if (attempt == 1) Api::Evict(d);
            if (kind == GRDX_KIND_INDEX)
                hr = Api::CreateIndexBuffer(d, capacity, usage, pools[attempt], &b->indices);
            else
                hr = Api::CreateVertexBuffer(d, capacity, usage, pools[attempt], &b->vertices);
            if (hr >= 0) return b;
            b->indices = nullptr;
            b->vertices = nullptr;
            if (hr == IGrDx::kDriverInternalError) {
                DestroyBuffer(d, b);
                d->driverError = true;
                return nullptr;
            }
        }
        DestroyBuffer(d, b);
        if (hr == IGrDx::kOutOfMemory) MemOutOfMemory(Api::kSource, __LINE__);
        return nullptr;
    }

    static Alloc* Allocate(Device* d, uint32_t kind, uint32_t code, uint32_t elementSize,
                           uint32_t count, bool dynamic) {
        Manager* m = ManagerGet(d);
        uint64_t bytes = uint64_t{elementSize} * count;
        if (elementSize == 0 || bytes > 0x7FFFFFFFu) return nullptr;
        uint32_t size = static_cast<uint32_t>(bytes);
        Alloc* a;
        if (m->pool.Count()) {
            a = m->pool.Last();
            m->pool.Pop();
        } else {
            a = new Alloc;
            a->ring.owner = a;
            a->pending.owner = a;
            a->all.owner = a;
        }
        a->owner = nullptr;
        a->code = code;
        a->live = GRDX_ALLOC_LIVE;
        a->offset = 0;
        a->taken = 0;
        a->elementSize = elementSize;
        a->size = size;
        a->dynamic = dynamic;
        a->all.InsertBefore(&m->records);
        if (dynamic) a->pending.InsertBefore(&m->pending);

        Block* b = nullptr;
        if (size >= Api::kDedicated) {
            b = CreateBuffer(d, kind, size, dynamic);
            if (b) {
                b->klass.InsertBefore(&m->classes[kind][1]);
                a->offset = 0;
                a->taken = size;
                b->live = size;
            }
        } else {
            GrDxLink* head = &m->classes[kind][0];
            for (GrDxLink* l = head->next; l != head && b == nullptr; l = l->next) {
                auto* c = static_cast<Block*>(l->owner);
                if (c->dynamic != dynamic) continue;
                if (!GrDxBlockPlace(c->capacity, c->used, elementSize, size, &a->offset, &a->taken))
                    continue;
                b = c;
                c->used += a->taken;
                c->live += a->taken;
            }
            if (b == nullptr) {
                b = CreateBuffer(d, kind, Api::kBlockSize, dynamic);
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
            a->live = GRDX_ALLOC_DEAD;
            a->pending.Unlink();
            a->all.Unlink();
            m->pool.Append(a);
            return nullptr;
        }
        a->owner = b;
        a->ring.InsertBefore(&b->ring);
        return a;
    }

    static void* Lock(Device* d, Alloc* a) {
        AssertLive(a);
        Block* b = a->owner;
        ASSERTMSG(b != nullptr, "locking an allocation without a buffer");
        uint32_t frame = d->buffers->frame;
        uint32_t flags;
        if (d->adapter.compat & IGrDx::kCompatNoLockFlags)
            flags = 0;
        else if (b->dynamic && b->lastLock != frame)
            flags = IGrDx::kLockDiscard | IGrDx::kLockNoSysLock;
        else
            flags = IGrDx::kLockNoOverwrite | IGrDx::kLockNoSysLock;
        void* p = nullptr;
        int32_t hr = b->vertices ? Api::Lock(b->vertices, a->offset, a->size, &p, flags)
                                 : Api::Lock(b->indices, a->offset, a->size, &p, flags);
        if (hr == IGrDx::kDriverInternalError) d->driverError = true;
        if (hr < 0) return nullptr;
        b->lastLock = frame;
        return p;
    }

    static void Unlock(Alloc* a) {
        AssertLive(a);
        Block* b = a->owner;
        ASSERTMSG(b != nullptr, "unlocking an allocation without a buffer");
        if (b->vertices)
            b->vertices->Unlock();
        else
            b->indices->Unlock();
    }

    static void Release(Device* d, Alloc* a) {
        AssertLive(a);
        if (Block* b = a->owner) {
            if (b->capacity == a->taken)
                DestroyBuffer(d, b);
            else
                b->live -= a->taken;
        }
        a->live = GRDX_ALLOC_DEAD;
        a->owner = nullptr;
        a->ring.Unlink();
        a->pending.Unlink();
        a->all.Unlink();
        d->buffers->pool.Append(a);
    }

    static void Defer(Device* d, Alloc* a) {
        AssertLive(a);
        a->pending.InsertBefore(&d->buffers->pending);
    }

    // A geoset's cached indices serve again while still placed and not copied
    // per draw: true with `out` filled. A stale entry is dropped (false: upload).
    template <class Resident>
    static bool ReuseIndices(Device* d, GrDxIndexCacheEntry<Api>& ie, bool perDraw, Resident* out) {
        if (ie.alloc == nullptr) return false;
        AssertLive(ie.alloc);
        ASSERTMSG(ie.alloc->code == 0, "cached indices with a vertex format code");
        if (ie.alloc->owner == nullptr || perDraw) {
            Defer(d, ie.alloc);
            ie = {};
            return false;
        }
        out->indices = ie.alloc;
        out->vertexCount = ie.vertexCount;
        return true;
    }

    // A write into locked memory under the driver guard: false when it
    // faulted, which is logged on the layer's first fault (loggedOnce).
    template <class F>
    static bool GuardedWrite(bool* loggedOnce, Alloc* a, bool dynaset, bool vertices, void* p,
                             F&& write) {
        if (GrDxGuard(write)) return true;
        GrDxLogWriteFault(loggedOnce, a->dynamic, dynaset, vertices, p, a->size);
        return false;
    }

    // Uploads a geoset's indices for a draw record: depth-sorted into a copy
    // when the draw asks for it (per draw, never cached), else kept in the
    // geoset's cache once written; an allocation whose write faulted goes
    // back after the frame.
    template <class Resident>
    static void UploadIndices(Device* d, const uint32_t* record, const uint16_t* indices,
                              uint32_t indexCount, bool perDraw, Array<float>& scratch,
                              bool* loggedOnce, Resident* out) {
        const uint32_t geoset = record[4];
        Array<uint16_t> sorted;
        const uint16_t* source = indices;
        if (perDraw) {
            sorted.Append(indices, indexCount);
            GrDxSortForDraw(d->cb, record, sorted.Data(), indexCount, out->vertexCount, scratch);
            source = sorted.Data();
        }
        Alloc* a = Allocate(d, GRDX_KIND_INDEX, 0, 2, indexCount, perDraw);
        out->indices = a;
        if (a == nullptr) return;
        void* p = Lock(d, a);
        bool written = false;
        if (p) {
            written = GuardedWrite(loggedOnce, a, false, false, p, [&] {
                if (indexCount) std::memcpy(p, source, size_t{indexCount} * 2);
            });
            Unlock(a);
        }
        if (!perDraw && written) {
            if (d->cb->idSetResident) d->cb->idSetResident(d->id, 4, geoset);
            ManagerGet(d)->indexCache[geoset] = {a, out->vertexCount};
        } else if (!perDraw) {
            Defer(d, a);
        }
    }

    // A dynaset draw record (23) made resident: the engine copies its vertices
    // (of the engine format, laid out in the version's format code and
    // stride) and indices into dynamic allocations; *code takes the vertex
    // format code.
    template <class Resident>
    static void MakeDynasetResident(Device* d, const uint32_t* record, uint32_t engineFormat,
                                    uint32_t formatCode, uint32_t stride,
                                    GrDxPaletteProc paletteSeam, bool* loggedOnce, Resident* out,
                                    uint32_t* code) {
        const uint32_t dynaset = record[4];
        const uint32_t vertexCount = d->cb->geometryGetVertexCount(dynaset);
        out->vertexCount = vertexCount;
        Alloc* va = Allocate(d, GRDX_KIND_VERTEX, formatCode, stride, vertexCount, true);
        out->vertices = va;
        *code = va ? va->code : 0;
        void* vp = va ? Lock(d, va) : nullptr;
        const GrTransform* palette = GrDxPartPalette(paletteSeam, d->cb, record[2], record[3]);
        const uint32_t indexCount = d->cb->geometryGetIndexCount(dynaset);
        Alloc* ia = nullptr;
        void* ip = nullptr;
        if (indexCount) {
            ia = Allocate(d, GRDX_KIND_INDEX, 0, 2, indexCount, true);
            out->indices = ia;
            if (ia) ip = Lock(d, ia);
        }
        if (vp && (indexCount == 0 || ip))
            GuardedWrite(loggedOnce, va, true, true, vp, [&] {
                d->cb->geometryCopy(vertexCount, vp, engineFormat, indexCount,
                                    static_cast<uint16_t*>(ip), dynaset, record[6], palette,
                                    &out->preTransformed, record[7]);
            });
        if (ip) Unlock(ia);
        if (vp) Unlock(va);
    }

    // A geoset draw record (24) made resident: the vertex block and the
    // geoset's indices from their caches, else converted and uploaded. A
    // skinned block whose matrices the device cannot take is posed on the CPU
    // into a per-frame allocation; a matrix index past the part's palette
    // draws nothing. *code takes the vertex format code, *skinsOnDevice
    // whether the block is skinned by the device.
    template <class Resident>
    requires GrDxGeosetApi<Api>
    static void MakeGeosetResident(Device* d, uint32_t materialFlags, const uint32_t* record,
                                   Array<float>& scratch, bool* loggedOnce, Resident* out,
                                   uint32_t* code, bool* skinsOnDevice) {
        *skinsOnDevice = false;
        Manager* m = ManagerGet(d);
        const uint32_t geoset = record[4], block = record[5];
        m->vertexCache.GrowCount(block + 1, true);
        m->indexCache.GrowCount(geoset + 1, true);

        bool uploadVertices = true;
        GrDxVertexCacheEntry<Api>& ve = m->vertexCache[block];
        if (ve.alloc) {
            AssertLive(ve.alloc);
            ASSERTMSG(ve.alloc->code != 0, "cached vertices without a format code");
            if (ve.alloc->owner == nullptr) {
                Defer(d, ve.alloc);
                ve = {};
            } else {
                out->vertices = ve.alloc;
                *code = ve.code;
                out->preTransformed = ve.preTransformed;
                *skinsOnDevice = ve.skinsOnDevice != 0;
                uploadVertices = false;
            }
        }
        const bool perDraw = (record[7] & GRDX_SORT_FLAGS) != 0;
        bool uploadIndices = !ReuseIndices(d, m->indexCache[geoset], perDraw, out);
        uint32_t indexCount = 0;
        const uint16_t* indices = nullptr;
        if (uploadVertices || uploadIndices) {
            uint32_t vertexCount = 0;
            d->cb->geosetGetIndices(geoset, &indexCount, &indices, &vertexCount);
            out->vertexCount = vertexCount;
        }
        if (uploadVertices)
            UploadVertices(d, materialFlags, record, loggedOnce, out, code, skinsOnDevice);
        if (uploadIndices)
            UploadIndices(d, record, indices, indexCount, perDraw, scratch, loggedOnce, out);
        CountVertices(d, *out);
    }

    // The vertex half of MakeGeosetResident.
    template <class Resident>
    requires GrDxGeosetApi<Api>
    static void UploadVertices(Device* d, uint32_t materialFlags, const uint32_t* record,
                               bool* loggedOnce, Resident* out, uint32_t* code,
                               bool* skinsOnDevice) {
        const uint32_t model = record[2], part = record[3], geoset = record[4], block = record[5];
        uint32_t count = 0;
        const void* data = nullptr;
        uint32_t source = 0;
        d->cb->vertexBlockGet(block, &count, &data, &source);
        uint32_t target = source;
        if ((materialFlags & 0x80000) && !(source & GR_FVF_COLOR)) target |= GR_FVF_NORMAL;
        if (materialFlags & 0x100000) target |= GR_FVF_NORMAL;
        target = Api::GeosetTarget(materialFlags, source, target);
        bool cpu = false, onDevice = false, valid = true;
        const GrTransform* palette = nullptr;
        if (target & GR_FVF_MATRIX_INDEX) {
            // The largest index of all vertices decides, and it must name a
            // matrix of the part: the indices come from model data.
            uint32_t largest = GrDxLargestMatrixIndex(data, source, count);
            valid = GrDxIndexInPalette(d->cb, model, part, largest);
            if (!valid)
                LogPrintfA(2, "Geoset %u: matrix index %u beyond its model part's matrices.\n",
                           geoset, largest);
            onDevice = Api::SkinsOnDevice(d, largest);
            cpu = !onDevice;
            if (cpu) {
                target &= ~uint32_t{GR_FVF_MATRIX_INDEX};
                palette = GrDxPartPalette(Api::PaletteSeam(), d->cb, model, part);
            }
        }
        // The index block's vertex count may not exceed the vertex block's.
        uint32_t allocCount = cpu ? std::min(out->vertexCount, count) : count;
        Alloc* a = valid ? Api::AllocVertices(d, target, allocCount, cpu) : nullptr;
        out->vertices = a;
        *code = a ? a->code : 0;
        out->preTransformed = (source & GR_FVF_MATRIX_INDEX) && !(target & GR_FVF_MATRIX_INDEX);
        if (a == nullptr) return;
        *skinsOnDevice = onDevice;
        void* p = Lock(d, a);
        bool written = false;
        if (p) {
            written = GuardedWrite(loggedOnce, a, false, true, p, [&] {
                d->cb->vertexConvert(p, target, data, source, allocCount, palette);
            });
            Unlock(a);
        }
        if (!cpu && written) {
            if (d->cb->idSetResident) d->cb->idSetResident(d->id, 5, block);
            ManagerGet(d)->vertexCache[block] = {a, a->code, out->preTransformed,
                                                 onDevice ? 1u : 0u};
        } else if (!cpu) {
            // Not cached: gone after this frame, uploaded again at the next draw.
            Defer(d, a);
        }
    }

    // Performance counter 15 (posed vertices) or 14 += the vertices of a draw.
    template <class Resident>
    static void CountVertices(Device* d, const Resident& out) {
        if (out.vertices == nullptr) return;
        uint32_t first = 0, count = 0;
        Range(out.vertices, &first, &count);
        if (d->cb && d->cb->perfAddCounter)
            d->cb->perfAddCounter(out.preTransformed ? 15 : 14, count);
    }

    static void Range(const Alloc* a, uint32_t* first, uint32_t* count) {
        AssertLive(a);
        ASSERTMSG(a->offset % a->elementSize == 0 && a->size % a->elementSize == 0,
                  "allocation not a whole number of elements");
        *first = a->offset / a->elementSize;
        *count = a->size / a->elementSize;
    }

    // Checks a record for a bind and marks its buffer drawn in this frame.
    static Block* MarkDrawn(Device* d, Alloc* a) {
        AssertLive(a);
        ASSERTMSG(d->buffers != nullptr, "binding without a buffer manager");
        Block* b = a->owner;
        ASSERTMSG(b != nullptr, "binding an allocation without a buffer");
        b->lastDraw = d->buffers->frame;
        b->list.InsertBefore(&d->buffers->buffers);
        return b;
    }

    static void Frame(Device* d) {
        Manager* m = d->buffers;
        if (m == nullptr) return;
        while (m->pending.Linked()) Release(d, static_cast<Alloc*>(m->pending.next->owner));
        for (GrDxLink* l = m->buffers.next; l != &m->buffers;) {
            auto* b = static_cast<Block*>(l->owner);
            l = l->next;
            if (m->frame - b->lastDraw > GRDX_BUFFER_MAX_IDLE) {
                DestroyBuffer(d, b);
            } else if (b->dynamic) {
                b->used = 0;
                b->live = 0;
            } else if (b->used > b->capacity / 4 * 3 && b->live < b->capacity / 4) {
                Orphan(b);
                b->used = 0;
                b->live = 0;
                void* p = nullptr;
                int32_t hr = b->vertices ? Api::Lock(b->vertices, 0, 0, &p, IGrDx::kLockDiscard)
                                         : Api::Lock(b->indices, 0, 0, &p, IGrDx::kLockDiscard);
                if (hr >= 0) {
                    if (b->vertices)
                        b->vertices->Unlock();
                    else
                        b->indices->Unlock();
                }
            }
        }
        if (++m->frame == 0) m->frame = 1;
    }

    // Destroys every buffer and frees every record and both caches.
    static void ReleaseAll(Device* d) {
        Manager* m = d->buffers;
        if (m == nullptr) return;
        while (m->buffers.Linked()) DestroyBuffer(d, static_cast<Block*>(m->buffers.next->owner));
        while (m->records.Linked()) {
            auto* a = static_cast<Alloc*>(m->records.next->owner);
            a->all.Unlink();
            a->pending.Unlink();
            a->ring.Unlink();
            delete a;
        }
        for (Alloc* a : m->pool) delete a;
        m->pool.Free();
        m->indexCache.Free();
        m->vertexCache.Free();
        delete m;
        d->buffers = nullptr;
    }

    static void ReleaseGeosetIndices(Device* d, uint32_t id) {
        Manager* m = d->buffers;
        if (m == nullptr || id >= m->indexCache.Count() || m->indexCache[id].alloc == nullptr)
            return;
        Defer(d, m->indexCache[id].alloc);
        m->indexCache[id] = {};
    }

    static void ReleaseGeosetVertices(Device* d, uint32_t id) {
        Manager* m = d->buffers;
        if (m == nullptr || id >= m->vertexCache.Count() || m->vertexCache[id].alloc == nullptr)
            return;
        Defer(d, m->vertexCache[id].alloc);
        m->vertexCache[id] = {};
    }
};
