/*
 * Plays the front end for the draw tests: free functions with the callback signatures answer from
 * one shared FixFront record, which a test fills before it runs a batch. FixFillCallbacks lays
 * them over the recording table, and DxDrawTestBase points its device record at the result. Some
 * callbacks also write back to the record, so a test can check what was asked for or reported.
 */
#include "DxDrawFixture.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t fBuildPass(uint32_t descId, uint32_t pass, uint32_t* counts, GrMatStage* out,
                    uint32_t* descFlags, uint32_t* isLast) {
    FixFront& f = Fix();
    auto it = f.materials.find(descId);
    // An unknown material or a pass past the end answers 0 before anything is logged in requested
    // or written to the outputs.
    if (it == f.materials.end() || pass >= it->second.passes.size()) return 0;
    const std::vector<GrMatStage>& recs = it->second.passes[pass];
    const uint32_t allowed = counts[pass];
    f.requested.push_back(allowed);
    // Fewer records allowed: the first stages and the pass end.
    uint32_t n = static_cast<uint32_t>(recs.size());
    if (n > allowed) n = allowed;
    // With four records and three allowed, out receives records 0, 1 and 3, and counts[pass]
    // becomes 3. The last record is copied separately because it ends the pass.
    for (uint32_t i = 0; i + 1 < n; ++i) out[i] = recs[i];
    out[n - 1] = recs.back();
    counts[pass] = n;
    *descFlags = it->second.descFlags;
    *isLast = pass + 1 == it->second.passes.size();
    return 1;
}

void fResident(uint32_t, uint32_t type, uint32_t id) { Fix().resident.push_back({type, id}); }

uint32_t fGeometryFvf(uint32_t id) {
    // Format 1, position only, is the default; count() comes first so that a lookup does not
    // insert an entry.
    return Fix().geometryFvf.count(id) ? Fix().geometryFvf[id] : 1;
}
uint32_t fVertexCount(uint32_t) { return Fix().vertexCount; }
uint32_t fIndexCount(uint32_t) { return 0; }
void fCopy(uint32_t count, void* vertices, uint32_t fvf, uint32_t, uint16_t*, uint32_t id, uint32_t,
           const GrTransform*, uint32_t* preTransformed, uint32_t) {
    const uint32_t size = DxFvfStride(DxFvfFromGrFvf(fvf));
    // Zeroing comes first, so vertexBytes shorter than the buffer leaves the remaining vertices
    // zero; longer data is cut to stride times count.
    std::memset(vertices, 0, size_t{size} * count);
    const std::vector<uint8_t>& bytes = Fix().vertexBytes;
    if (!bytes.empty())
        std::memcpy(vertices, bytes.data(), std::min<size_t>(bytes.size(), size_t{size} * count));
    *preTransformed = Fix().preTransformed.count(id) ? Fix().preTransformed[id] : 0;
}

void fCamera(uint32_t, float view[16], float projection[16], float position[3]) {
    // Indices 0, 5, 10 and 15 are the diagonal, so both matrices are the identity.
    for (uint32_t i = 0; i < 16; ++i) view[i] = projection[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    position[0] = 1;
    position[1] = 2;
    position[2] = 3;
}

void fTransforms(uint32_t, uint32_t, uint32_t* count, const float (**matrices)[16]) {
    *count = 1;
    *matrices = reinterpret_cast<const float(*)[16]>(Fix().part);
}

void fTexSet(uint32_t, uint32_t* count, const uint32_t** ids) {
    *count = 0;
    *ids = nullptr;
}

void fPixelProgram(uint32_t, uint32_t* bytes, const uint8_t** tokens, uint32_t* count,
                   const char* const** names) {
    *bytes = static_cast<uint32_t>(Fix().pixelTokens.size());
    *tokens = Fix().pixelTokens.data();
    *count = 0;
    *names = nullptr;
}

uint32_t fRegisterConst(const char*, uint32_t) { return 1; }

}  // namespace

FixFront& Fix() {
    // The callbacks carry no context pointer, so their state has to be reachable from a free
    // function.
    static FixFront f;
    return f;
}

void FixFillCallbacks(DdiCallbacks* cb) {
    DdiCallbacks& m_cb = *cb;
    // The whole table is copied first; done later, it would overwrite the slots set below.
    m_cb = *RecCallbacks();
    m_cb.materialBuildPass = fBuildPass;
    m_cb.idSetResident = fResident;
    m_cb.geometryGetFvf = fGeometryFvf;
    m_cb.geometryGetVertexCount = fVertexCount;
    m_cb.geometryGetIndexCount = fIndexCount;
    m_cb.geometryCopy = fCopy;
    m_cb.cameraGetView = fCamera;
    m_cb.modelGetTransforms = fTransforms;
    m_cb.textureSetGetTextures = fTexSet;
    m_cb.pixelProgramGet = fPixelProgram;
    m_cb.matConstRegister = fRegisterConst;
}

void DxDrawTestBase::SetUp() {
    DxTest::SetUp();
    // Drops materials and formats left by the previous test.
    Fix() = FixFront{};
    FixFillCallbacks(&m_cb);
    m_d3d8 = RecDirect3DCreate8(120);
    ASSERT_NE(m_d3d8, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(m_d3d8->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &m_dev.d3d), S_OK);
    m_dev.id = 1;
    m_dev.cb = &m_cb;
    m_dev.adapter.caps = DX_CAP_VS_11 | DX_CAP_PS_11 | DX_CAP_ANISOTROPY;
    m_dev.adapter.textureStages = 4;
    m_dev.inScene = true;
    DxResetDrawState(&m_dev);
    DxResetShadowStates(&m_dev);
    DxVsResetConsts(&m_dev);
    // Cleared last, so that tests count only the calls made by their own batches.
    RecCalls() = RecLog{};
}

// The modules clean up while the Direct3D device still exists. GoogleTest also runs this after a
// failed assertion in SetUp, hence the null checks.
void DxDrawTestBase::TearDown() {
    DxDrawShutdown();
    DxShaderDestroy(&m_dev);
    DxVsDestroy(&m_dev);
    DxBufDestroy(&m_dev);
    DxTexDestroy(&m_dev);
    if (m_dev.d3d) m_dev.d3d->Release();
    m_dev.d3d = nullptr;
    if (m_d3d8) m_d3d8->Release();
    DxTest::TearDown();
}
