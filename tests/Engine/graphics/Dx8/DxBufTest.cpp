// Vertex and index buffers of the Direct3D 8 back end over the recording
// device: Direct3D 8 FVF codes and strides, 1 MB blocks, creation attempts,
// the skinning choice, dropped tangents, stream and index binding.

#include "DxResFixture.h"

namespace {

using Layer = GrDxBufLayer<DxBufApi>;

// Adds nothing of its own; m_dev and m_cb come from the base fixture.
class DxBufTest : public DxResTest {};

TEST(DxFvfTest, EngineFormatsMapToDirect3D8Codes) {
    struct Case {
        // The engine's format code, the Direct3D 8 code it maps to, and the bytes per vertex. For
        // 0x0152 that is position 12, normal 12, diffuse 4 and one coordinate pair 8, so 36.
        uint32_t gr, fvf, stride;
    } cases[] = {
        {0x0103, 0x1106, 24},                        // XYZB1 | UBYTE4, one set: 12 + 4 + 8
        {0x0001, 0x0002, 12}, {0x010D, 0x0152, 36},  // position, normal, diffuse, one set
        {0x000B, 0x1046, 20},                        // XYZB1 | UBYTE4 with diffuse: 16 + 4
        {0x8005, 0x0812, 88},                        // set 7 alone counts sets 0-7: 12 + 12 + 64
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DxFvfFromGrFvf(c.gr), c.fvf) << std::hex << c.gr;
        EXPECT_EQ(DxFvfStride(c.fvf), c.stride) << std::hex << c.fvf;
    }
    // A code without a position has no stride: 0x1000 only describes the last blend weight and so
    // also gives 0.
    EXPECT_EQ(DxFvfStride(0), 0u);
    EXPECT_EQ(DxFvfStride(0x1000), 0u);
}

// Blocks are 1048576 bytes. A request of 524287 still shares one, while 524288, exactly half, gets
// a buffer of its own length.
TEST_F(DxBufTest, HalfABlockAndMoreGetsADedicatedBuffer) {
    struct Case {
        uint32_t bytes;
        bool dynamic, software;
        UINT length;
        // 0x208 is write-only plus dynamic usage, present even where the request is not dynamic.
        // 0x218 adds software processing.
        DWORD usage;
    } cases[] = {
        {524287, false, false, 1048576, 0x208},
        {524288, false, false, 524288, 0x208},
        {524288, true, true, 524288, 0x218},
        {1, true, true, 1048576, 0x218},
    };
    for (const Case& c : cases) {
        RecCalls() = RecLog{};
        // Must be set before the allocation, since usage is fixed when the buffer is created.
        m_dev.softwareVp = c.software;
        // Element size 1: the count is the byte size.
        DxBufferAlloc* a = Layer::Allocate(&m_dev, GRDX_KIND_VERTEX, 0x2, 1, c.bytes, c.dynamic);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(RecCalls().bufferCreates.size(), 1u);
        const RecBufferCreate& made = RecCalls().bufferCreates[0];
        EXPECT_EQ(made.length, c.length) << c.bytes;
        EXPECT_EQ(made.usage, c.usage) << c.bytes;
        EXPECT_EQ(made.pool, D3DPOOL_DEFAULT);
        // Format 0 leaves the buffer free of any one vertex format.
        EXPECT_EQ(made.fvf, 0u);
        // Empties the device's blocks, so that the next round has to create a buffer. Otherwise a
        // small request could be served from a block left over, and no creation would be recorded.
        DxReleaseBuffers(&m_dev);
        EXPECT_EQ(RecCalls().bufferReleases, std::vector<void*>{made.buffer});
    }
}

TEST_F(DxBufTest, CreationDiscardsManagedResourcesThenFallsBackToSystemMemory) {
    // One result is used up per creation: the first two attempts fail, and the third finds the
    // list empty and succeeds.
    RecD3D().bufferResults = {E_FAIL, E_OUTOFMEMORY};
    DxBufferAlloc* a = DxAllocIndices(&m_dev, 3, false);
    ASSERT_NE(a, nullptr);
    std::vector<D3DPOOL> pools;
    for (const RecBufferCreate& r : RecCalls().bufferCreates) {
        pools.push_back(r.pool);
        EXPECT_TRUE(r.index);
        EXPECT_EQ(r.format, D3DFMT_INDEX16);
    }
    EXPECT_EQ(pools, (std::vector<D3DPOOL>{D3DPOOL_DEFAULT, D3DPOOL_DEFAULT, D3DPOOL_SYSTEMMEM}));
    // Two failures, but managed resources are discarded once; an argument of 0 asks for all of
    // them.
    EXPECT_EQ(RecCalls().calls, std::vector<std::string>{"ResourceManagerDiscardBytes 0"});
    // A driver internal error ends the attempts and is remembered.
    RecCalls() = RecLog{};
    RecD3D().bufferResults = {D3DERR_DRIVERINTERNALERROR};
    EXPECT_EQ(DxAllocVertices(&m_dev, 0x2, 1, true), nullptr);
    // One attempt only: neither the discard nor the system memory fallback follows this error.
    EXPECT_EQ(RecCalls().bufferCreates.size(), 1u);
    EXPECT_TRUE(m_dev.driverError);
    m_dev.driverError = false;
}

// The largest index over all vertices decides: up to 6 the shader skins, from 7 on the CPU does,
// wherever the 7 stands.
TEST_F(DxBufTest, ShaderSkinningFollowsTheLargestMatrixIndex) {
    struct Case {
        std::initializer_list<uint32_t> indices;
        uint32_t caps, compat;
        bool shader;
    } cases[] = {
        {{0, 6, 3}, DX_CAP_VS_11, 0, true},
        {{0, 3, 6}, DX_CAP_VS_11, 0, true},
        {{0, 3, 7}, DX_CAP_VS_11, 0, false},
        {{0, 7, 2}, DX_CAP_VS_11, 0, false},  // the last vertex alone would pick the shader
        {{0, 1, 2}, DX_CAP_VS_11, DX_COMPAT_CPU_SKINNING, false},
        {{0, 1, 2}, 0, 0, false},  // no vertex shaders
    };
    // Each case takes a new id, because a geoset cached by an earlier case would not be converted
    // again.
    uint32_t id = 1;
    for (const Case& c : cases) {
        m_dev.adapter.caps = c.caps;
        m_dev.adapter.compat = c.compat;
        Engine().geosets[id] = {{0, 1, 2}, 3};
        Engine().blocks[id] = GrDxResSkinnedBlock(c.indices);
        Engine().converts.clear();
        Engine().resident.clear();
        auto rec = Draw(id, id);
        uint32_t vsFlag = 0;
        DxResident r;
        DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r);
        ++id;
        ASSERT_NE(r.vertices, nullptr);
        ASSERT_EQ(Engine().converts.size(), 1u);
        const GrDxResConvert& cv = Engine().converts[0];
        EXPECT_EQ(vsFlag, c.shader ? 1u : 0u) << id - 1;
        // Bit 0x2 of the engine format holds the matrix indices. Kept, it leads to 0x1106; dropped
        // after CPU skinning, the rest becomes 0x102, position and one set.
        EXPECT_EQ(cv.dstFvf, c.shader ? 0x103u : 0x101u) << "matrix indices kept for the shader";
        // The converter gets the matrices only when it has to apply them itself.
        EXPECT_EQ(cv.palette, c.shader ? nullptr : kResPalette);
        EXPECT_EQ(r.fvf, c.shader ? 0x1106u : 0x102u);
        EXPECT_EQ(r.preTransformed, c.shader ? 0u : 1u);
        EXPECT_EQ(r.vertices->dynamic, !c.shader) << "CPU-skinned vertices upload every draw";
        // Shader-skinned vertices stay cached, so vertices and indices are both reported; on the
        // CPU path there is one report.
        EXPECT_EQ(Engine().resident.size(), c.shader ? 2u : 1u);
        // A second draw: the cached shader-skinned entry sets the flag again.
        vsFlag = 0;
        DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r);
        EXPECT_EQ(vsFlag, c.shader ? 1u : 0u);
        // The CPU path converts once per draw, so two draws make two conversions.
        EXPECT_EQ(Engine().converts.size(), c.shader ? 1u : 2u);
    }
}

TEST_F(DxBufTest, TangentsBinormalsAndPackedBasisAreDropped) {
    struct Case {
        // For 0x141 with 0x80000, the packed basis bit 0x40 goes and the normal bit 0x4 comes in,
        // giving 0x105. Flag 0x100000 adds the normal even beside a colour: 0x109 becomes 0x10D.
        uint32_t source, materialFlags, target, fvf;
    } cases[] = {
        {0x115, 0, 0x105, 0x112},         // tangent dropped: position, normal, one set
        {0x135, 0x200000, 0x105, 0x112},  // no packed-basis rule here
        {0x141, 0x80000, 0x105, 0x112},   // packed basis dropped, lit adds the normal
        {0x109, 0x80000, 0x109, 0x142},   // lit with colour: no normal
        {0x109, 0x100000, 0x10D, 0x152},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        Engine().geosets[id] = {{0, 1, 2}, 3};
        Engine().blocks[id] = {std::vector<uint8_t>(3 * 64), 3, c.source};
        Engine().converts.clear();
        auto rec = Draw(id, id);
        uint32_t vsFlag = 0;
        DxResident r;
        DxMakeGeosetResident(&m_dev, c.materialFlags, rec.data(), &vsFlag, &r);
        ++id;
        ASSERT_EQ(Engine().converts.size(), 1u);
        EXPECT_EQ(Engine().converts[0].dstFvf, c.target) << std::hex << c.source;
        ASSERT_NE(r.vertices, nullptr);
        EXPECT_EQ(r.fvf, c.fvf);
        // The size follows the reduced format, not the source: 0x112 takes 12 + 12 + 8 = 32 bytes.
        EXPECT_EQ(r.vertices->elementSize, DxFvfStride(c.fvf));
    }
}

TEST_F(DxBufTest, EveryIndexedDrawSetsItsIndicesWithTheBaseVertex) {
    // Two geosets in the same blocks: the second one's vertices start at element 3.
    for (uint32_t id : {1u, 2u}) {
        Engine().geosets[id] = {{0, 1, 2}, 3};
        Engine().blocks[id] = {std::vector<uint8_t>(3 * 20), 3, 0x101};
    }
    DxResident r1, r2;
    uint32_t vsFlag = 0;
    auto rec1 = Draw(1, 1), rec2 = Draw(2, 2);
    DxMakeGeosetResident(&m_dev, 0, rec1.data(), &vsFlag, &r1);
    DxMakeGeosetResident(&m_dev, 0, rec2.data(), &vsFlag, &r2);
    // The bind counts below mean something only if both geosets share their blocks.
    ASSERT_EQ(r1.vertices->owner, r2.vertices->owner);
    ASSERT_EQ(r1.indices->owner, r2.indices->owner);
    DxDrawState& state = m_dev.draw;
    for (int draw = 0; draw < 2; ++draw) {
        DxBindStream(&m_dev, &state, r1.vertices);
        DxBindIndices(&m_dev, r1.indices, r1.vertices);
        DxBindStream(&m_dev, &state, r2.vertices);
        DxBindIndices(&m_dev, r2.indices, r2.vertices);
    }
    void* ib = r1.indices->owner->indices;
    void* vb = r1.vertices->owner->vertices;
    using Bind = std::pair<void*, UINT>;
    // The index buffer stays the same while the base vertex alternates. Skipping the call because
    // the buffer is already set would draw the second geoset with the vertices of the first.
    EXPECT_EQ(RecCalls().indexBinds, (std::vector<Bind>{{ib, 0}, {ib, 3}, {ib, 0}, {ib, 3}}));
    EXPECT_EQ(RecCalls().streams, (std::vector<Bind>{{vb, 20}})) << "one stream serves both";
    uint32_t first = 0, count = 0;
    // The range is counted in indices: the second geoset's three follow the first's three.
    DxAllocRange(r2.indices, &first, &count);
    EXPECT_EQ(first, 3u);
    EXPECT_EQ(count, 3u);

    // Releasing everything forgets the format, buffer and stride in force.
    state.fvf = 0x102;
    DxReleaseBuffers(&m_dev);
    EXPECT_EQ(state.fvf, 0u);
    EXPECT_EQ(state.vertexBuffer, nullptr);
    EXPECT_EQ(state.stride, 0u);
    EXPECT_EQ(m_dev.buffers, nullptr);
    // One vertex block and one index block.
    EXPECT_EQ(RecCalls().bufferReleases.size(), 2u);
}

uint32_t g_faultingConverts = 0;
// Raises a Win32 structured exception, not a C++ one, as a bad write into locked memory would. The
// counter is global because this plain function has no test object to keep it in.
void FaultingConvert(void*, uint32_t, const void*, uint32_t, uint32_t, const GrTransform*) {
    ++g_faultingConverts;
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
}

TEST_F(DxBufTest, AFaultWhileWritingLockedMemoryIsLoggedOnceAndTheDrawGoesOn) {
    Engine().geosets[4] = {{0, 1, 2}, 3};
    Engine().blocks[9] = {std::vector<uint8_t>(3 * 20), 3, 0x101};
    const auto convert = m_cb.vertexConvert;
    m_cb.vertexConvert = FaultingConvert;
    g_faultingConverts = 0;
    RecLogLines().clear();
    auto rec = Draw(4, 9);
    uint32_t vsFlag = 0;
    DxResident r1, r2;
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r1);
    ASSERT_NE(r1.vertices, nullptr);  // the allocation stays in the item
    // Not cached: the next draw uploads again, and the line is not repeated.
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r2);
    // Both draws reached the converter, so the failed upload was not taken for a finished one.
    EXPECT_EQ(g_faultingConverts, 2u);
    uint32_t lines = 0;
    for (const std::string& l : RecLogLines())
        lines +=
            l.find("Exception while outputting static geoset vertices to 0x") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    // The device goes on: with a working converter the upload is cached.
    m_cb.vertexConvert = convert;
    DxResident r3, r4;
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r3);
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r4);
    // Only the working converter adds to this list: the third draw uploads and the fourth uses the
    // cached copy.
    EXPECT_EQ(Engine().converts.size(), 1u);
    EXPECT_EQ(r4.vertices, r3.vertices);
}

TEST_F(DxBufTest, ReleaseNoticesEmptyTheCachesAtTheNextFrame) {
    Engine().geosets[4] = {{0, 1, 2}, 3};
    Engine().blocks[9] = {std::vector<uint8_t>(3 * 20), 3, 0x101};
    auto rec = Draw(4, 9);
    uint32_t vsFlag = 0;
    DxResident r;
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r);
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r);
    EXPECT_EQ(Engine().converts.size(), 1u);
    // Vertices are released by the block's id, 9, and indices by the geoset's id, 4, the two ids
    // given to Draw in reverse order.
    DxReleaseGeosetVertices(&m_dev, 9);
    DxReleaseGeosetIndices(&m_dev, 4);
    // Carries out the notices, so the draw after it has to upload again.
    DxBufferFrame(&m_dev);
    DxMakeGeosetResident(&m_dev, 0, rec.data(), &vsFlag, &r);
    EXPECT_EQ(Engine().converts.size(), 2u);
    using Res = std::pair<uint32_t, uint32_t>;
    // Two pairs for three draws: the second draw came from the cache and reported nothing.
    // Vertices of block 9 are reported before the indices of geoset 4.
    EXPECT_EQ(Engine().resident, (std::vector<Res>{{5, 9}, {4, 4}, {5, 9}, {4, 4}}));
}

}  // namespace
