// Vertex and index buffers over the recording Direct3D 9: placement in
// shared blocks and dedicated buffers, creation retries, lock flags, frame
// maintenance, geoset and dynaset residency, the skinning choice and the
// depth sort of triangles.

#include <cstring>
#include <map>

#include "Dx9Rec.h"
#include "Engine/graphics/DxCommon/GrDxResGeometry.h"
#include "Engine/graphics/Dx9/Dx9Buf.h"
#include "Engine/graphics/Dx9/Dx9Tex.h"

namespace {

struct CopyCall {
    uint32_t vertexCount, fvf, indexCount;
    bool vertexPtr, indexPtr;
    const GrTransform* palette;
};

std::vector<CopyCall> g_copies;
GrDxResGeometry& Geometry() {
    static GrDxResGeometry g;
    return g;
}
using GeometryCallbacks = GrDxResGeometryCallbacks<Geometry>;
const GrTransform* const kPalette = GrDxResPalette();
float g_planes[4][4];
std::vector<float> g_distances;  // per vertex, for the sort

void DepthRows(uint32_t, uint32_t, uint32_t, const float (**rows)[4]) { *rows = g_planes; }
void Distances(float* out, const void*, uint32_t, uint32_t count, const float (*)[4]) {
    for (uint32_t i = 0; i < count; ++i) out[i] = g_distances.at(i);
}
uint32_t DynFvf(uint32_t) { return 0x101; }
uint32_t DynIndexCount(uint32_t id) { return id == 1 ? 6 : 0; }
uint32_t DynVertexCount(uint32_t) { return 4; }
void DynCopy(uint32_t vertexCount, void* v, uint32_t fvf, uint32_t indexCount, uint16_t* i,
             uint32_t, uint32_t, const GrTransform* palette, uint32_t* pre, uint32_t) {
    g_copies.push_back({vertexCount, fvf, indexCount, v != nullptr, i != nullptr, palette});
    std::memset(v, 0x5A, size_t{vertexCount} * 20);  // x, y, z, u, v
    for (uint32_t k = 0; k < indexCount; ++k) i[k] = static_cast<uint16_t>(k + 100);
    *pre = 1;
}

class Dx9BufTest : public Dx9Test {
protected:
    void SetUp() override {
        Dx9Test::SetUp();
        Geometry() = GrDxResGeometry{};
        g_copies.clear();
        GeometryCallbacks::Install(&m_cb, &m_hooks);
        m_cb.cameraGetDepthRows = DepthRows;
        m_cb.vertexPlaneDistances = Distances;
        m_cb.geometryGetFvf = DynFvf;
        m_cb.geometryGetIndexCount = DynIndexCount;
        m_cb.geometryGetVertexCount = DynVertexCount;
        m_cb.geometryCopy = DynCopy;
        Dx9SetHooks(&m_hooks);
        m_d = CreateDevice();
        ASSERT_NE(m_d, nullptr);
        m_d->cb = &m_cb;
        m_d->boneCapacity = 10;
        RecCalls() = RecLog{};
        Front().counters.clear();
    }
    void TearDown() override {
        Destroy();
        // Every buffer made went back to Direct3D.
        EXPECT_EQ(Made(), RecCalls().bufferReleases.size());
        Dx9Test::TearDown();
    }
    size_t Made() const {
        size_t n = 0;
        for (const RecBufferCreate& c : RecCalls().bufferCreates) n += c.buffer != nullptr;
        return n;
    }
    bool Released(void* buffer) const {
        for (void* b : RecCalls().bufferReleases)
            if (b == buffer) return true;
        return false;
    }
    static void* Buffer(const Dx9BufferAlloc* a) {
        return a->owner->vertices ? static_cast<void*>(a->owner->vertices)
                                  : static_cast<void*>(a->owner->indices);
    }
    // A geoset draw record: model 7, part 0, geoset, vertex block, camera 3, flags.
    static std::vector<uint32_t> Draw(uint32_t geoset, uint32_t block, uint32_t flags = 0) {
        return {52, 24, 7, 0, geoset, block, 3, flags, 0, 0, 0, 0, 0};
    }
    DdiCallbacks m_cb{};
    Dx9Device* m_d = nullptr;
};

TEST_F(Dx9BufTest, SizeClassesPlaceInASharedBlockOrADedicatedBuffer) {
    // Class 1 starts at two thirds of 262144 (174762.67), rounded down: 174762.
    struct Case {
        uint32_t count;
        bool dynamic;
        bool software;
        UINT length;
        DWORD usage;
    } cases[] = {
        {174761, false, false, 262144, 0x208},
        {174762, false, false, 174762, 0x208},
        {174762, true, true, 174762, 0x218},
        {1, true, true, 262144, 0x218},
    };
    for (const Case& c : cases) {
        RecCalls() = RecLog{};
        m_d->softwareVp = c.software;
        // Vertices of stride 1: the count is the byte size.
        Dx9BufferAlloc* a = Dx9AllocVertices(m_d, 0x2, 1, c.count, c.dynamic);
        ASSERT_NE(a, nullptr) << c.count;
        ASSERT_EQ(RecCalls().bufferCreates.size(), 1u);
        const RecBufferCreate& made = RecCalls().bufferCreates[0];
        EXPECT_FALSE(made.index);
        EXPECT_EQ(made.length, c.length) << c.count;
        EXPECT_EQ(made.usage, c.usage) << c.count;
        EXPECT_EQ(made.pool, D3DPOOL_DEFAULT);
        uint32_t first = 9, count = 9;
        Dx9AllocRange(a, &first, &count);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(count, c.count);
        Dx9ReleaseBuffers(m_d);
        EXPECT_TRUE(Released(made.buffer));
    }
    RecCalls() = RecLog{};
}

TEST_F(Dx9BufTest, AllocationsShareABlockAlignedToTheirStride) {
    Dx9BufferAlloc* a = Dx9AllocVertices(m_d, 0x2, 12, 3, false);  // bytes 0..36
    Dx9BufferAlloc* b = Dx9AllocVertices(m_d, 0x12, 32, 2, false);
    Dx9BufferAlloc* dyn = Dx9AllocVertices(m_d, 0x2, 12, 1, true);
    Dx9BufferAlloc* idx = Dx9AllocIndices(m_d, 5, false);
    ASSERT_TRUE(a && b && dyn && idx);
    EXPECT_EQ(a->owner, b->owner);
    EXPECT_NE(a->owner, dyn->owner) << "static and dynamic data share no buffer";
    EXPECT_NE(a->owner, idx->owner);
    // 36 rounded up to a multiple of 32 is 64: element 2, and the padding counts as taken.
    uint32_t first = 0, count = 0;
    Dx9AllocRange(b, &first, &count);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(b->taken, 28u + 64u);
    EXPECT_EQ(a->owner->used, 36u + 28u + 64u);
    EXPECT_EQ(a->owner->live, 128u);
    EXPECT_EQ(RecCalls().bufferCreates.size(), 3u);
}

TEST_F(Dx9BufTest, CreationRetriesThenGivesUp) {
    const HRESULT oom = E_OUTOFMEMORY, fail = E_FAIL, internal = D3DERR_DRIVERINTERNALERROR;
    struct Case {
        std::deque<HRESULT> results;
        bool made;
        std::vector<D3DPOOL> pools;
        bool evicted;
        bool driverError;
    } cases[] = {
        {{fail}, true, {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT}, true, false},
        {{fail, oom}, true, {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM}, true, false},
        {{fail, fail, fail},
         false,
         {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM},
         true,
         false},
        {{internal}, false, {D3DPOOL_DEFAULT}, false, true},
        {{fail, internal}, false, {D3DPOOL_DEFAULT, D3DPOOL_DEFAULT}, true, true},
    };
    for (const Case& c : cases) {
        RecCalls() = RecLog{};
        RecD3D().bufferResults = c.results;
        m_d->driverError = false;
        Dx9BufferAlloc* a = Dx9AllocIndices(m_d, 3, false);
        EXPECT_EQ(a != nullptr, c.made);
        std::vector<D3DPOOL> pools;
        for (const RecBufferCreate& r : RecCalls().bufferCreates) pools.push_back(r.pool);
        EXPECT_EQ(pools, c.pools);
        bool evicted = false;
        for (const std::string& s : RecCalls().calls) evicted |= s == "EvictManagedResources";
        EXPECT_EQ(evicted, c.evicted);
        EXPECT_EQ(m_d->driverError, c.driverError);
        Dx9ReleaseBuffers(m_d);
    }
    m_d->driverError = false;
    RecCalls() = RecLog{};
}

TEST_F(Dx9BufTest, LockFlagsFollowTheFrameAndTheCompatibilityFlag) {
    constexpr DWORD kDiscard = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;          // 0x2800
    constexpr DWORD kNoOverwrite = D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK;  // 0x1800
    static_assert(kDiscard == 0x2800 && kNoOverwrite == 0x1800);
    auto lockOnce = [&](Dx9BufferAlloc* a) {
        void* p = Dx9LockAlloc(m_d, a);
        EXPECT_NE(p, nullptr);
        Dx9UnlockAlloc(m_d, a);
        return RecCalls().bufferLocks.back();
    };
    Dx9BufferAlloc* s = Dx9AllocVertices(m_d, 0x2, 12, 4, false);
    Dx9BufferAlloc* d1 = Dx9AllocVertices(m_d, 0x2, 12, 4, true);
    Dx9BufferAlloc* d2 = Dx9AllocVertices(m_d, 0x2, 20, 2, true);
    EXPECT_EQ(lockOnce(s).flags, kNoOverwrite);
    RecBufferLock first = lockOnce(d1);
    EXPECT_EQ(first.flags, kDiscard);
    EXPECT_EQ(first.offset, 0u);
    EXPECT_EQ(first.size, 48u);
    RecBufferLock second = lockOnce(d2);
    EXPECT_EQ(second.flags, kNoOverwrite);
    EXPECT_EQ(second.offset, 60u);  // 48 rounded up to a multiple of 20
    EXPECT_EQ(second.size, 40u);
    EXPECT_EQ(lockOnce(s).flags, kNoOverwrite);

    // The next frame starts the dynamic buffer over: its first lock discards again.
    Dx9BindStream(m_d, s);
    Dx9BufferFrame(m_d);
    Dx9BufferAlloc* d3 = Dx9AllocVertices(m_d, 0x2, 12, 1, true);
    RecBufferLock again = lockOnce(d3);
    EXPECT_EQ(again.flags, kDiscard);
    EXPECT_EQ(again.offset, 0u);
    EXPECT_EQ(again.buffer, first.buffer);

    m_d->adapter.compat |= 0x100;
    EXPECT_EQ(lockOnce(d3).flags, 0u);
    EXPECT_EQ(lockOnce(s).flags, 0u);

    // A failed lock gives no pointer; a driver internal error is remembered.
    m_d->adapter.compat &= ~0x100u;
    RecD3D().bufferLockResult = D3DERR_DRIVERINTERNALERROR;
    EXPECT_EQ(Dx9LockAlloc(m_d, s), nullptr);
    EXPECT_TRUE(m_d->driverError);
    RecD3D().bufferLockResult = S_OK;
    m_d->driverError = false;
}

TEST_F(Dx9BufTest, IdleBuffersDieAfter600FramesCountedFromCreation) {
    Dx9BufferManager* m = Dx9BufferManagerGet(m_d);
    m->frame = 5000;
    // Never bound: it must survive the maintenance right after its creation.
    Dx9BufferAlloc* fresh = Dx9AllocVertices(m_d, 0x2, 12, 1, false);
    Dx9BufferAlloc* drawn = Dx9AllocIndices(m_d, 3, false);
    void* freshBuffer = Buffer(fresh);
    void* drawnBuffer = Buffer(drawn);
    Dx9BufferFrame(m_d);
    EXPECT_FALSE(Released(freshBuffer));
    EXPECT_NE(fresh->owner, nullptr);

    Dx9BindIndices(m_d, drawn);  // drawn in frame 5001
    for (uint32_t f = 5001; f < 5601; ++f) Dx9BufferFrame(m_d);
    // Frame 5601: the created-in-5000 buffer is 601 frames idle, the drawn one 600.
    EXPECT_EQ(m->frame, 5601u);
    Dx9BufferFrame(m_d);
    EXPECT_TRUE(Released(freshBuffer));
    EXPECT_EQ(fresh->owner, nullptr) << "records of a destroyed buffer are orphaned";
    EXPECT_FALSE(Released(drawnBuffer));
    Dx9BufferFrame(m_d);
    EXPECT_TRUE(Released(drawnBuffer));
    EXPECT_EQ(m_d->indexBuffer, nullptr) << "a destroyed buffer is no longer in force";

    // The frame number skips 0 when it wraps.
    m->frame = 0xFFFFFFFFu;
    Dx9BufferFrame(m_d);
    EXPECT_EQ(m->frame, 1u);
}

TEST_F(Dx9BufTest, MostlyDeadStaticBlocksAreCompactedAndDedicatedBuffersFreed) {
    // Four 50000-byte records: used 200000 > 3/4 of 262144 (196608).
    Dx9BufferAlloc* r[4];
    for (Dx9BufferAlloc*& a : r) a = Dx9AllocVertices(m_d, 0x2, 4, 12500, false);
    Dx9BufferBlock* block = r[0]->owner;
    for (Dx9BufferAlloc* a : r) ASSERT_EQ(a->owner, block);
    Dx9BindStream(m_d, r[3]);
    for (int i = 0; i < 2; ++i) Dx9ReleaseAlloc(m_d, r[i]);
    Dx9DeferRelease(m_d, r[2]);
    // The frame end releases the deferred one first: live 50000 < 65536.
    Dx9BufferFrame(m_d);
    EXPECT_EQ(r[3]->owner, nullptr) << "released at the frame end, then compacted";
    EXPECT_EQ(block->used, 0u);
    EXPECT_EQ(block->live, 0u);
    const RecBufferLock& lock = RecCalls().bufferLocks.back();
    EXPECT_EQ(lock.offset, 0u);
    EXPECT_EQ(lock.size, 0u);
    EXPECT_EQ(lock.flags, DWORD{D3DLOCK_DISCARD});
    EXPECT_TRUE(RecCalls().bufferReleases.empty()) << "the block itself is kept";

    Dx9BufferAlloc* big = Dx9AllocIndices(m_d, 100000, false);  // 200000 bytes: dedicated
    void* bigBuffer = Buffer(big);
    Dx9ReleaseAlloc(m_d, big);
    EXPECT_TRUE(Released(bigBuffer));
    Dx9ReleaseAlloc(m_d, r[3]);
}

TEST_F(Dx9BufTest, StreamAndIndicesAreSetOnlyWhenTheyChange) {
    Dx9BufferAlloc* a = Dx9AllocVertices(m_d, 0x2, 12, 3, false);
    Dx9BufferAlloc* b = Dx9AllocVertices(m_d, 0x2, 12, 3, false);
    Dx9BufferAlloc* c = Dx9AllocVertices(m_d, 0x12, 24, 3, false);
    Dx9BufferAlloc* i = Dx9AllocIndices(m_d, 3, false);
    Dx9BindStream(m_d, a);
    Dx9BindStream(m_d, b);
    Dx9BindStream(m_d, c);
    Dx9BindIndices(m_d, i);
    Dx9BindIndices(m_d, i);
    std::vector<std::pair<void*, UINT>> expect = {{Buffer(a), 12}, {Buffer(a), 24}};
    EXPECT_EQ(RecCalls().streams, expect);
    EXPECT_EQ(RecCalls().indexBinds, std::vector<void*>{Buffer(i)});
    // Releasing everything forgets what is in force.
    Dx9ReleaseBuffers(m_d);
    a = Dx9AllocVertices(m_d, 0x2, 12, 3, false);
    Dx9BindStream(m_d, a);
    EXPECT_EQ(RecCalls().streams.size(), 3u);
}

TEST_F(Dx9BufTest, GeosetUploadsOnceUntilItsVertexBlockIsReleased) {
    Geometry().geosets[4] = {{0, 1, 2, 2, 1, 3}, 4};
    Geometry().blocks[9] = {std::vector<uint8_t>(4 * 20), 4, 0x101};
    Dx9Resident r1, r2;
    auto rec = Draw(4, 9);
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r1);
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r2);
    ASSERT_NE(r1.vertices, nullptr);
    ASSERT_NE(r1.indices, nullptr);
    EXPECT_EQ(r2.vertices, r1.vertices);
    EXPECT_EQ(r2.indices, r1.indices);
    EXPECT_EQ(r2.vertexCount, 4u);
    EXPECT_EQ(r1.code, 0x102u);  // position 0x2, one texture set 0x100
    EXPECT_EQ(RecCalls().bufferLocks.size(), 2u);
    EXPECT_EQ(Geometry().converts.size(), 1u);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{5, 9}, {4, 4}}), Geometry().resident);
    // Each draw counts its four vertices as not pre-transformed (counter 14).
    const std::vector<std::pair<uint32_t, uint32_t>> counted = {{14, 4}, {14, 4}};
    EXPECT_EQ(Front().counters, counted);
    // The data landed at the allocations' places.
    auto* vb = static_cast<CRecVertexBuffer*>(r1.vertices->owner->vertices);
    uint32_t tag = 0;
    std::memcpy(&tag, vb->memory.data() + r1.vertices->offset, 4);
    EXPECT_EQ(tag, 0xC0DE0004u);
    auto* ib = static_cast<CRecIndexBuffer*>(r1.indices->owner->indices);
    EXPECT_EQ(0, std::memcmp(ib->memory.data() + r1.indices->offset,
                             Geometry().geosets[4].indices.data(), 12));

    // The release notice of the vertex block (id type 5) through the executor.
    EXPECT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {5, 9}).Run(1), 0u);
    Dx9BufferFrame(m_d);
    Dx9Resident r3;
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r3);
    EXPECT_EQ(Geometry().converts.size(), 2u) << "vertices uploaded again";
    EXPECT_EQ(r3.indices, r1.indices) << "indices still cached";
}

// A converter and a copier whose driver memory faults (an access violation).
void FaultingConvert(void*, uint32_t, const void*, uint32_t, uint32_t, const GrTransform*) {
    Geometry().converts.push_back({0, 0, 0, nullptr});
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
}
void FaultingCopy(uint32_t, void*, uint32_t, uint32_t, uint16_t*, uint32_t, uint32_t,
                  const GrTransform*, uint32_t*, uint32_t) {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
}

TEST_F(Dx9BufTest, AFaultWhileWritingLockedMemoryIsLoggedOnceAndTheDrawGoesOn) {
    Geometry().geosets[4] = {{0, 1, 2, 2, 1, 3}, 4};
    Geometry().blocks[9] = {std::vector<uint8_t>(4 * 20), 4, 0x101};
    m_cb.vertexConvert = FaultingConvert;
    m_cb.geometryCopy = FaultingCopy;
    RecLogLines().clear();
    auto rec = Draw(4, 9);
    Dx9Resident r1, r2, dyn;
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r1);
    // The allocation stays in the item and every lock was given back.
    ASSERT_NE(r1.vertices, nullptr);
    EXPECT_EQ(Dx9DdiGetDevice(1), m_d);
    // The interrupted upload is not cached: the next draw uploads again.
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r2);
    EXPECT_EQ(Geometry().converts.size(), 2u);
    const std::vector<uint32_t> dynRec = {52, 24, 7, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0};
    Dx9MakeDynasetResident(m_d, dynRec.data(), &dyn);
    // One line for the whole process run, naming the first fault.
    uint32_t lines = 0;
    for (const std::string& l : RecLogLines())
        lines += l.find("Exception while outputting") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    bool first = false;
    for (const std::string& l : RecLogLines())
        first = first || l.find("Exception while outputting static geoset vertices to 0x") !=
                             std::string::npos;
    EXPECT_TRUE(first);
    // The device goes on: the next upload with a working converter is cached.
    m_cb.vertexConvert = GeometryCallbacks::Convert;
    Dx9Resident r3, r4;
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r3);
    Dx9MakeGeosetResident(m_d, 0, rec.data(), &r4);
    EXPECT_EQ(r4.vertices, r3.vertices);
}

TEST_F(Dx9BufTest, MaterialFlagsShapeTheTargetFormat) {
    struct Case {
        uint32_t source, materialFlags, target;
    } cases[] = {
        {0x101, 0x80000, 0x105},   // lit without colour adds the normal
        {0x109, 0x80000, 0x109},   // lit with colour keeps it
        {0x109, 0x100000, 0x10D},  // asked for a normal
        {0x105, 0x200000, 0x141},  // normal replaced by the packed basis
        {0x135, 0x200000, 0x141},  // full basis replaced
        {0x141, 0x200000, 0x141},  // already packed
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        Geometry().geosets[id] = {{0, 1, 2}, 3};
        Geometry().blocks[id] = {std::vector<uint8_t>(3 * 64), 3, c.source};
        Geometry().converts.clear();
        Dx9Resident r;
        auto rec = Draw(id, id);
        Dx9MakeGeosetResident(m_d, c.materialFlags, rec.data(), &r);
        ASSERT_EQ(Geometry().converts.size(), 1u);
        EXPECT_EQ(Geometry().converts[0].dstFvf, c.target) << std::hex << c.source;
        EXPECT_EQ(Geometry().converts[0].srcFvf, c.source);
        ++id;
    }
}

TEST_F(Dx9BufTest, SkinningChoiceLooksAtEveryVertexAndThePalette) {
    // Bone capacity 10. The last vertex alone would pick the GPU in every row.
    struct Case {
        std::initializer_list<uint32_t> indices;
        uint32_t partMatrices;
        bool drawn;
        bool cpu;
    } cases[] = {
        {{0, 9, 3}, 64, true, false},   {{0, 40, 3}, 64, true, true}, {{0, 10, 3}, 11, true, true},
        {{0, 70, 3}, 64, false, false},  // beyond the part's matrices: not drawn
        {{0, 9, 3}, 9, false, false},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        Geometry().partMatrices = c.partMatrices;
        Geometry().geosets[id] = {{0, 1, 2}, 3};
        Geometry().blocks[id] = GrDxResSkinnedBlock(c.indices);
        Geometry().converts.clear();
        Geometry().resident.clear();
        RecLogLines().clear();
        Dx9Resident r;
        auto rec = Draw(id, id);
        Dx9MakeGeosetResident(m_d, 0, rec.data(), &r);
        ++id;
        EXPECT_EQ(r.vertices != nullptr, c.drawn);
        EXPECT_EQ(RecLogLines().empty(), c.drawn);
        if (!c.drawn) continue;
        ASSERT_EQ(Geometry().converts.size(), 1u);
        const GrDxResConvert& cv = Geometry().converts[0];
        EXPECT_EQ(cv.dstFvf, c.cpu ? 0x101u : 0x103u);
        EXPECT_EQ(cv.palette, c.cpu ? kPalette : nullptr);
        EXPECT_EQ(r.preTransformed, c.cpu ? 1u : 0u);
        EXPECT_EQ(r.vertices->dynamic, c.cpu);
        // Pre-transformed vertices count under 15, the others under 14.
        ASSERT_FALSE(Front().counters.empty());
        EXPECT_EQ(Front().counters.back(), std::make_pair(c.cpu ? 15u : 14u, 3u));
        // Only GPU-skinned vertices stay cached.
        EXPECT_EQ(Geometry().resident.size(), c.cpu ? 1u : 2u);
    }
}

TEST_F(Dx9BufTest, TrianglesSortFarthestFirstByTheChosenKey) {
    // Distances of vertices 0..5; triangles A = {0,1,2}, B = {3,4,5}, C = {0,4,5}.
    const float dist[6] = {1, 8, 2, 5, 4, 3};
    // A: min 1, sum 11, max 8.  B: min 3, sum 12, max 5.  C: min 1, sum 8, max 4.
    struct Case {
        uint32_t mode;
        std::vector<uint16_t> expect;
    } cases[] = {
        {0x20000, {3, 4, 5, 0, 1, 2, 0, 4, 5}},  // B 3; A and C tie at 1: A's indices first
        {0x40000, {3, 4, 5, 0, 1, 2, 0, 4, 5}},  // 12, 11, 8
        {0x80000, {0, 1, 2, 3, 4, 5, 0, 4, 5}},  // 8, 5, 4
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> idx = {0, 4, 5, 3, 4, 5, 0, 1, 2};
        Dx9SortTriangles(idx.data(), 9, dist, 6, c.mode);
        EXPECT_EQ(idx, c.expect) << std::hex << c.mode;
    }
    // Equal keys fall back to the second and third index.
    std::vector<uint16_t> tie = {0, 2, 1, 0, 1, 3, 0, 1, 2};
    const float flat[4] = {0, 0, 0, 0};
    Dx9SortTriangles(tie.data(), 9, flat, 4, 0x40000);
    EXPECT_EQ(tie, (std::vector<uint16_t>{0, 1, 2, 0, 1, 3, 0, 2, 1}));
    // An index past the distances counts as distance 0 instead of reading past them.
    std::vector<uint16_t> wild = {0, 1, 2, 0, 1, 900};
    const float three[3] = {-1, -1, -1};
    Dx9SortTriangles(wild.data(), 6, three, 3, 0x80000);
    EXPECT_EQ(wild, (std::vector<uint16_t>{0, 1, 900, 0, 1, 2}));
}

TEST_F(Dx9BufTest, SortedDrawsUploadTheirIndicesEveryTime) {
    Geometry().geosets[2] = {{0, 1, 2, 3, 4, 5}, 6};
    Geometry().blocks[2] = {std::vector<uint8_t>(6 * 20), 6, 0x101};
    g_distances = {1, 1, 1, 9, 9, 9};
    auto rec = Draw(2, 2, 0x40000);
    for (int pass = 0; pass < 2; ++pass) {
        Dx9Resident r;
        Dx9MakeGeosetResident(m_d, 0, rec.data(), &r);
        ASSERT_NE(r.indices, nullptr);
        EXPECT_TRUE(r.indices->dynamic);
        auto* ib = static_cast<CRecIndexBuffer*>(r.indices->owner->indices);
        uint16_t got[6];
        std::memcpy(got, ib->memory.data() + r.indices->offset, 12);
        EXPECT_EQ(std::vector<uint16_t>(got, got + 6), (std::vector<uint16_t>{3, 4, 5, 0, 1, 2}));
    }
    EXPECT_EQ(Geometry().converts.size(), 1u) << "vertices stay cached";
    EXPECT_EQ(Geometry().geosets[2].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}))
        << "the engine's index data is left as it was";
}

TEST_F(Dx9BufTest, DynasetsCopyIntoDynamicBuffers) {
    for (uint32_t id : {1u, 2u}) {  // dynaset 1 has six indices, 2 none
        g_copies.clear();
        std::vector<uint32_t> rec = {52, 23, 7, 0, id, 0, 3, 0, 0, 0, 0, 0, 0};
        Dx9Resident r;
        Dx9MakeDynasetResident(m_d, rec.data(), &r);
        ASSERT_NE(r.vertices, nullptr);
        EXPECT_TRUE(r.vertices->dynamic);
        EXPECT_EQ(r.vertexCount, 4u);
        EXPECT_EQ(r.preTransformed, 1u);
        ASSERT_EQ(g_copies.size(), 1u);
        EXPECT_EQ(g_copies[0].palette, kPalette);
        EXPECT_EQ(g_copies[0].indexCount, id == 1 ? 6u : 0u);
        EXPECT_EQ(g_copies[0].indexPtr, id == 1);
        EXPECT_EQ(r.indices != nullptr, id == 1);
        auto* vb = static_cast<CRecVertexBuffer*>(r.vertices->owner->vertices);
        EXPECT_EQ(vb->memory[r.vertices->offset + 79], 0x5A);
        EXPECT_EQ(vb->locked, 0u);
    }
    // A dynaset whose index buffer cannot be made is not copied.
    g_copies.clear();
    Dx9ReleaseBuffers(m_d);
    RecD3D().bufferResults = {S_OK, E_FAIL, E_FAIL, E_FAIL};
    std::vector<uint32_t> rec = {52, 23, 7, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0};
    Dx9Resident r;
    Dx9MakeDynasetResident(m_d, rec.data(), &r);
    EXPECT_NE(r.vertices, nullptr);
    EXPECT_EQ(r.indices, nullptr);
    EXPECT_TRUE(g_copies.empty());
}

TEST_F(Dx9BufTest, ResetAndPresentReachTheBuffers) {
    Dx9BufferAlloc* a = Dx9AllocVertices(m_d, 0x2, 12, 3, true);
    void* buffer = Buffer(a);
    uint32_t frame = m_d->buffers->frame;
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_EQ(m_d->buffers->frame, frame + 1) << "the present runs the frame maintenance";
    // A reset loses the default pool: every buffer goes.
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {DX9_CHANGE_SIZE}).Run(1), 0u);
    EXPECT_EQ(m_d->buffers, nullptr);
    EXPECT_TRUE(Released(buffer));
}

TEST_F(Dx9BufTest, TextureReductionFollowsDisplaySetting13) {
    Front().Set(2, DX9_SET_REDUCTION, 2);
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {DX9_CHANGE_POSITION}).Run(1), 0u);
    EXPECT_EQ(Dx9Tex(m_d).reduction, 0u) << "only its change bit applies it";
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {DX9_CHANGE_REDUCTION}).Run(1), 0u);
    EXPECT_EQ(Dx9Tex(m_d).reduction, 2u);
    Front() = RecFront{};
    EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {DX9_CHANGE_REDUCTION}).Run(1), 0u);
    EXPECT_EQ(Dx9Tex(m_d).reduction, 0u) << "unset means 0";
}

}  // namespace
