/*
 * Answers the engine callbacks of the buffer and texture modules from one shared record, and
 * builds a device over the recording Direct3D for a test. A test puts textures into
 * Engine().textures; the texture callbacks look them up by id and log the blits they receive in
 * the same record. SetUp replaces the record and clears the call log, so nothing carries over from
 * an earlier test.
 */
#include "DxResFixture.h"

const GrTransform* const kResPalette = GrDxResPalette();

ResEngine& Engine() {
    static ResEngine e;
    return e;
}

namespace {

GrDxResGeometry& pGeometry() { return Engine(); }
using Geometry = GrDxResGeometryCallbacks<pGeometry>;

uint32_t TexKind(uint32_t id) { return Engine().textures.at(id).kind; }
void TexDesc(uint32_t id, uint32_t size[2], uint32_t* levels, uint32_t* flags) {
    const ResTexture& t = Engine().textures.at(id);
    size[0] = t.width;
    size[1] = t.height;
    *levels = t.levels;
    *flags = t.flags;
}
// Returns 0 past the last candidate and leaves the outputs untouched, so a caller can count index
// up from 0 until it fails.
uint32_t TexFormat(uint32_t id, uint32_t index, uint32_t* format, uint32_t* bits) {
    const ResTexture& t = Engine().textures.at(id);
    if (index >= t.candidates.size()) return 0;
    *format = t.candidates[index].first;
    *bits = t.candidates[index].second;
    return 1;
}
void TexBlt(uint32_t id, void* dst, uint32_t, uint32_t pitch, uint32_t level) {
    Engine().blts.push_back({id, level});
    const ResTexture& t = Engine().textures.at(id);
    // A side stops at 1 when the shift would reach 0: a 64 by 16 texture at level 5 is 2 by 1.
    uint32_t w = std::max(t.width >> level, 1u), h = std::max(t.height >> level, 1u);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(static_cast<uint8_t*>(dst) + size_t{y} * pitch + x * 4, &t.fill, 4);
}
void TexBltRect(uint32_t, void* const*, uint32_t, const uint32_t*, const uint32_t*, const uint32_t*,
                const uint32_t* rect, uint32_t) {
    Engine().bltRects.push_back({rect[0], rect[1], rect[2], rect[3]});
}

}  // namespace

void DxResTest::SetUp() {
    DxTest::SetUp();
    Engine() = ResEngine{};
    Geometry::Install(&m_cb, &m_hooks);
    m_cb.textureGetKind = TexKind;
    m_cb.textureGetDesc = TexDesc;
    m_cb.textureGetUploadFormat = TexFormat;
    m_cb.textureBlt = TexBlt;
    m_cb.textureBltRect = TexBltRect;
    DxSetHooks(&m_hooks);
    m_d3d = RecDirect3DCreate8(120);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 64;
    pp.BackBufferHeight = 32;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &pp, &m_device),
              S_OK);
    m_dev.id = 1;
    m_dev.cb = &m_cb;
    m_dev.d3d = m_device;
    m_dev.adapter.caps = DX_CAP_VS_11 | DX_CAP_CUBE_MIP;
    m_dev.displayMode = {64, 32, 60, D3DFMT_X8R8G8B8};
    // Cleared last, so that creating the device does not show up in what a test sees.
    RecCalls() = RecLog{};
    RecTextureCreates().clear();
}

void DxResTest::TearDown() {
    m_dev.inBatch = false;
    DxBufDestroy(&m_dev);
    DxTexDestroy(&m_dev);
    // ASSERT_EQ in SetUp can return early and TearDown still runs, so either pointer may be null
    // here.
    if (m_device) m_device->Release();
    if (m_d3d) m_d3d->Release();
    DxTest::TearDown();
}

bool DxResTest::Called(const std::string& name) const {
    for (const std::string& s : RecCalls().calls)
        if (s == name) return true;
    return false;
}
